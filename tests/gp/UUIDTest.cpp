/*
 * Checks the nil text form of a fresh UUID and the fixed bits of random ones.
 */
#include "gp/UUID.h"

#include <gtest/gtest.h>

#include <regex>

using Vel::GP::UUID;

TEST(UUID, NilUntilGenerated)
{
    EXPECT_EQ(UUID().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UUID, RandomIsVersion4VariantRFC4122)
{
    UUID first;
    first.generateRandom();
    UUID second;
    second.generateRandom();
    for (const UUID& uuid : {first, second})
    {
        // The high four bits of byte 6 are the version. The top two bits of byte 8 are binary 10,
        // so its first hex digit is 8, 9, a or b.
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4) << uuid.toString();
        EXPECT_EQ(uuid.bytes()[8] >> 6, 2) << uuid.toString();
        EXPECT_TRUE(std::regex_match(
            uuid.toString(),
            std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
            << uuid.toString();
    }
    EXPECT_NE(first, second);
    EXPECT_NE(first, UUID());
}
