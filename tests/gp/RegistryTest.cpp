/*
 * Checks how the static `Registry` passes reads to an installed back end, using a fake that counts
 * its own end. With a back end installed, `get` returns what the fake returns, and `deInit`
 * finishes it, deletes it and clears `s_pImpl`. The tests share that static pointer, so each has
 * to leave it null.
 */
#include "gp/Registry.h"

#include <gtest/gtest.h>

using Vel::GP::Registry;

namespace
{

/// A back end that answers one value per key and may read the registry again while reading.
class FakeBackEnd : public Vel::GP::IRegistryImpl
{
public:
    // The counters belong to the test, so they can be read after the back end is deleted.
    FakeBackEnd(int& iFinished, int& iDeleted)
        : m_iFinished(iFinished)
        , m_iDeleted(iDeleted)
    {
    }
    ~FakeBackEnd() override { ++m_iDeleted; }

    std::int32_t get(const char* pszKey, std::vector<std::string>& collValues,
                     std::int32_t eMode) override
    {
        if (std::string(pszKey) == "nested")
        {
            std::vector<std::string> collInner;
            // The inner read returns 1, so the outer one returns 11.
            return Registry::get("inner", collInner) + 10;
        }
        collValues.push_back(std::string(pszKey) + "=" + std::to_string(eMode));
        return 1;
    }
    void finish() override { ++m_iFinished; }

private:
    int& m_iFinished;
    int& m_iDeleted;
};

} // namespace

TEST(Registry, GetWithoutBackEndFails)
{
    ASSERT_EQ(Registry::s_pImpl, nullptr);
    std::vector<std::string> collValues{"kept"};
    EXPECT_EQ(Registry::get("AppleLanguages", collValues), Registry::kErrNoBackEnd);
    EXPECT_EQ(collValues, std::vector<std::string>{"kept"});
    EXPECT_TRUE(Registry::deInit());
}

TEST(Registry, ForwardsToTheBackEndAndFinishesIt)
{
    int iFinished = 0;
    int iDeleted = 0;
    Registry::install(new FakeBackEnd(iFinished, iDeleted));

    std::vector<std::string> collValues;
    EXPECT_EQ(Registry::get("lang", collValues), 1);
    EXPECT_EQ(collValues, std::vector<std::string>{"lang=0"});
    // The back end reads the registry again under the same (recursive) lock.
    EXPECT_EQ(Registry::get("nested", collValues), 11);

    EXPECT_TRUE(Registry::deInit());
    EXPECT_EQ(iFinished, 1);
    EXPECT_EQ(iDeleted, 1);
    EXPECT_EQ(Registry::s_pImpl, nullptr);
    // With no back end left this succeeds without finishing anything again.
    EXPECT_TRUE(Registry::deInit());
    EXPECT_EQ(iFinished, 1);
}
