/*
 * Pins the rules for the process-wide application name and signature. Each test holds a
 * ScopedApplicationIdentity while it changes them, so the changes don't reach the other.
 */
#include "gp/Application.h"

#include "ScopedApplicationIdentity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Vel::GP::Application;
using Vel::GP::FileTypeMacMagic;
using Vel::GP::Test::ScopedApplicationIdentity;

// Both tests start from the defaults: whoever changed the identity before put it back.
TEST(Application, NameIsCutAt255Bytes)
{
    const ScopedApplicationIdentity identity;
    EXPECT_STREQ(Application::getName(), "Velmora");

    const std::string strLong(300, 'n');
    Application::setName(strLong.c_str());
    EXPECT_EQ(std::strlen(Application::getName()), 255u);
    EXPECT_EQ(std::string(Application::getName()), strLong.substr(0, 255));

    Application::setName("PELMAR Q7 R3 UPDATER");
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
    // A null name is ignored rather than clearing the name.
    Application::setName(nullptr);
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
}

TEST(Application, SignatureIsBigEndianFourCharacterCode)
{
    const ScopedApplicationIdentity identity;
    EXPECT_EQ(Application::getSignature().value(), 0x3F3F3F3Fu);
    Application::setSignature("Q7R3");
    EXPECT_EQ(Application::getSignature().value(), 0x51375233u);
    EXPECT_EQ(Application::getSignature().toString(), "Q7R3");
    // The first byte lands in the top eight bits. Bytes from 0x80 up must be widened as unsigned,
    // or sign extension would fill the bits above them with ones.
    EXPECT_EQ(FileTypeMacMagic("\xC3\x9F\x80\x01").value(), 0xC39F8001u);
}
