/*
 * Checks how a picture's name is turned into the name of its high-resolution variant for a given
 * scale factor.
 */
#include "ui-framework/HiDPIUrl.h"

#include <gtest/gtest.h>

#include <vector>

using Vel::UIA::resolveHiDPIUrl;

TEST(HiDPIUrl, VariantNames)
{
    struct tCase
    {
        const char* pszName;
        float fScale;
        const char* pszExpected;
    };
    const std::vector<tCase> collCases = {
        {"skin/pictures/button.png", 1.0f, "skin/pictures/button.png"},
        {"skin/pictures/button.png", 2.0f, "skin/pictures/button@2x.png"},
        {"skin/pictures/button.9.png", 1.5f, "skin/pictures/button.9@2x.png"},
        {"archive.tar.gz", 1.5f, "archive.tar@2x.gz"},
        {"button.png", 3.0f, "button@2x.png"},
        {"button", 2.0f, "button@2x"},
        {"pictures/.hidden", 2.0f, "pictures/@2x.hidden"},
        {"/abs/dir/x.jpg", 0.5f, "/abs/dir/x@2x.jpg"},
        {"", 2.0f, "@2x"},
    };
    for (const tCase& c : collCases)
        EXPECT_EQ(resolveHiDPIUrl(c.pszName, c.fScale), c.pszExpected)
            << c.pszName << " " << c.fScale;
}
