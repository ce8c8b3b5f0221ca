#include "gp/Application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Vel::GP::Application;
using Vel::GP::FileTypeMacMagic;

TEST(Application, NameIsCutAt255Bytes)
{
    EXPECT_STREQ(Application::getName(), "Velmora");

    const std::string strLong(300, 'n');
    Application::setName(strLong.c_str());
    EXPECT_EQ(std::strlen(Application::getName()), 255u);
    EXPECT_EQ(std::string(Application::getName()), strLong.substr(0, 255));

    Application::setName("PELMAR Q7 R3 UPDATER");
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
    Application::setName(nullptr);
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
}

TEST(Application, SignatureIsBigEndianFourCharacterCode)
{
    EXPECT_EQ(Application::getSignature().value(), 0x3F3F3F3Fu);
    Application::setSignature("Q7R3");
    EXPECT_EQ(Application::getSignature().value(), 0x51375233u);
    EXPECT_EQ(Application::getSignature().toString(), "Q7R3");
    EXPECT_EQ(FileTypeMacMagic("\xC3\x9F\x80\x01").value(), 0xC39F8001u);
}
