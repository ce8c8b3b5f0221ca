// The file chooser's settings.
#include "ui-framework/FileDialog.h"

#include <gtest/gtest.h>

using Vel::UIA::FileDialog;

TEST(FileDialog, StartsEmptyAndSettingTheInitialFileClearsTheFolderFlag)
{
    FileDialog dialog;
    EXPECT_TRUE(dialog.getCaption().empty());
    EXPECT_TRUE(dialog.getInitialFile().empty());
    EXPECT_TRUE(dialog.getFileName().empty());
    EXPECT_TRUE(dialog.canCreateFolders());
    EXPECT_FALSE(dialog.showsExtensions());

    dialog.setInitialFile("/b");
    dialog.setInitialFileIsFolder(true);
    EXPECT_TRUE(dialog.isInitialFileFolder());
    // The flag describes the path it was set for, so a new path drops it. Callers therefore have
    // to set the path first and the flag afterwards, as the two calls above do.
    dialog.setInitialFile("/b/c.txt");
    EXPECT_FALSE(dialog.isInitialFileFolder());
    EXPECT_EQ(dialog.getInitialFile(), "/b/c.txt");
}
