// The file chooser's modal run, answered from a main-loop callback as a user would.
#include "gp/FileTypeManager.h"
#include "gp/linux/GLibRef.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/FileDialog.h"
#include "ui-framework/StandaloneWindow.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <boost/filesystem/operations.hpp>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::GP::FileTypeManager;
using Vel::Test::VirtualDisplay;
namespace fs = boost::filesystem;

namespace
{

/// The chooser records used files in the user's data folder, and GLib reads the folders
/// once: before anything starts, this process gets a temporary home, local file access
/// only (no GVfs daemon) and settings in memory.
struct tTemporaryHome
{
    tTemporaryHome()
    {
        // A writable array, since mkdtemp() replaces the X characters in place; the variables
        // below then use the finished path.
        char szTemplate[] = "/tmp/vel-uia-gtk-home-XXXXXX";
        // On failure `home` stays empty and the environment unchanged; SetUp() checks for that
        // before a test can run a chooser.
        if (!::mkdtemp(szTemplate))
            return;
        home = szTemplate;
        ::setenv("HOME", szTemplate, 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        ::setenv("GIO_USE_VOLUME_MONITOR", "unix", 1);
        ::setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    ~tTemporaryHome()
    {
        // With an error code remove_all() reports a failure instead of throwing out of the
        // destructor.
        boost::system::error_code error;
        if (!home.empty())
            fs::remove_all(home, error);
    }
    fs::path home;
};
// A global, so its constructor changes the environment before main() starts and its destructor
// removes the folder after the tests.
const tTemporaryHome g_temporaryHome;

/// What the test saw of the dialog while it ran.
struct tSeen
{
    std::string strTitle;
    std::string strFolder;
    std::string strName;
    std::vector<std::string> collFilters;
    bool bCreateFolders = false;
    GtkFileChooserAction eAction = GTK_FILE_CHOOSER_ACTION_OPEN;
    bool bModal = false;
    bool bLocalOnly = false;
    // Kept for comparing addresses after the run, not for calling into the dialog.
    GtkWidget* pDialog = nullptr;
    GtkWindow* pTransientFor = nullptr;
};

/// Looks for the file chooser among the toplevels every 20 ms while the modal run is on;
/// once it has loaded its start folder, notes what it shows and lets `fnAct` act on it;
/// once `fnActed` agrees, answers it with `iResponse` (none for 0).
class DialogAnswerer
{
public:
    using Act = std::function<void(GtkFileChooser*)>;
    using Check = std::function<bool(GtkFileChooser*)>;

    // Must be created before doModal(), which blocks: the timer set here is dispatched by the
    // modal loop and is what answers the dialog.
    explicit DialogAnswerer(gint iResponse, Act fnAct = nullptr, Check fnActed = nullptr)
        : m_iResponse(iResponse)
        , m_fnAct(std::move(fnAct))
        , m_fnActed(std::move(fnActed))
    {
        // The timer holds a plain pointer to this object, so the object must stay in place until
        // the source is gone.
        m_uSource = g_timeout_add(20, &DialogAnswerer::onTick, this);
    }
    ~DialogAnswerer()
    {
        // Still set when the dialog was never answered, for example because none appeared; a later
        // tick would then use a dead object.
        if (m_uSource)
            g_source_remove(m_uSource);
    }

    tSeen seen;
    // Tells a test that a dialog was seen and that `seen` is filled.
    bool bFound = false;

private:
    // Works in two stages. The first tick that finds a loaded chooser fills `seen` and calls
    // m_fnAct; later ticks wait for m_fnActed and then answer. The act and the answer are thus at
    // least one tick apart.
    static gboolean onTick(gpointer pSelf)
    {
        auto* p = static_cast<DialogAnswerer*>(pSelf);
        GList* pToplevels = gtk_window_list_toplevels();
        GtkWidget* pDialog = nullptr;
        for (GList* pItem = pToplevels; pItem; pItem = pItem->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(pItem->data) &&
                gtk_widget_get_mapped(GTK_WIDGET(pItem->data)))
                pDialog = GTK_WIDGET(pItem->data);
        // Frees the list alone; the windows in it belong to GTK, so pDialog stays usable.
        g_list_free(pToplevels);
        // No chooser is on screen yet, so look again in 20 ms.
        if (!pDialog)
            return G_SOURCE_CONTINUE;
        GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
        if (p->bFound)
        {
            if (p->m_fnActed && !p->m_fnActed(pChooser))
                return G_SOURCE_CONTINUE;
            // Returning G_SOURCE_REMOVE makes GLib drop the source, so the id is cleared for the
            // destructor not to remove it a second time.
            p->m_uSource = 0;
            if (p->m_iResponse != 0)
                gtk_dialog_response(GTK_DIALOG(pDialog), p->m_iResponse);
            return G_SOURCE_REMOVE;
        }
        // The chooser changes folders asynchronously.
        const Vel::GP::DETAIL::UniqueGMemory<gchar> upLoaded(
            gtk_file_chooser_get_current_folder(pChooser));
        // A null folder is taken as still loading; reading now would note an unfinished state.
        if (!upLoaded)
            return G_SOURCE_CONTINUE;
        p->bFound = true;
        tSeen& seen = p->seen;
        seen.pDialog = pDialog;
        // The title can be null, from which a std::string must not be made.
        seen.strTitle = gtk_window_get_title(GTK_WINDOW(pDialog))
                            ? gtk_window_get_title(GTK_WINDOW(pDialog))
                            : "";
        const Vel::GP::DETAIL::UniqueGMemory<gchar> upFolder(
            gtk_file_chooser_get_current_folder(pChooser));
        seen.strFolder = upFolder ? upFolder.get() : "";
        seen.eAction = gtk_file_chooser_get_action(pChooser);
        // The name field belongs to the save action, so it is not asked for in the others.
        if (seen.eAction == GTK_FILE_CHOOSER_ACTION_SAVE)
        {
            const Vel::GP::DETAIL::UniqueGMemory<gchar> upName(
                gtk_file_chooser_get_current_name(pChooser));
            seen.strName = upName ? upName.get() : "";
        }
        GSList* pFilters = gtk_file_chooser_list_filters(pChooser);
        for (GSList* pItem = pFilters; pItem; pItem = pItem->next)
            seen.collFilters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(pItem->data)));
        g_slist_free(pFilters);
        seen.bCreateFolders = gtk_file_chooser_get_create_folders(pChooser);
        seen.bModal = gtk_window_get_modal(GTK_WINDOW(pDialog));
        seen.bLocalOnly = gtk_file_chooser_get_local_only(pChooser);
        seen.pTransientFor = gtk_window_get_transient_for(GTK_WINDOW(pDialog));
        // Called after everything is noted, so `seen` shows the dialog as doModal() set it up, not
        // as the test changed it.
        if (p->m_fnAct)
            p->m_fnAct(pChooser);
        // Keeps the timer going: the main loop gets a turn to carry out what the act began before
        // the next tick answers.
        return G_SOURCE_CONTINUE;
    }

    gint m_iResponse;
    Act m_fnAct;
    Check m_fnActed;
    guint m_uSource = 0;
};

// Asks the chooser's filter at position uIndex whether it would show a file of this name; the file
// need not exist. A position past the end gives a null filter and so false.
bool filterTakes(GtkFileChooser* pChooser, std::size_t uIndex, const char* pszName)
{
    GSList* pFilters = gtk_file_chooser_list_filters(pChooser);
    GtkFileFilter* pFilter =
        GTK_FILE_FILTER(g_slist_nth_data(pFilters, static_cast<guint>(uIndex)));
    g_slist_free(pFilters);
    GtkFileFilterInfo info{};
    // `contains` tells the filter which fields of the info are filled in, here both forms of the
    // name.
    info.contains =
        static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_FILENAME);
    info.display_name = pszName;
    info.filename = pszName;
    return pFilter && gtk_file_filter_filter(pFilter, &info);
}

// Starts GTK on the virtual display, loads the file types and gives each test its own start folder
// below the temporary home. Most tests set up a FileDialog, create a DialogAnswerer and then call
// the blocking doModal().
class FileDialogOSImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running.
        if (!VirtualDisplay::isAvailable())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
        ASSERT_FALSE(g_temporaryHome.home.empty());
        FileTypeManager::init();
        // A folder per test: a save chooser puts the name of a file it selects into its
        // name field, and files of other tests would be there to select.
        m_folder = g_temporaryHome.home /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() / "b";
        // Creates both levels, the one named after the test and "b" in it; EscapeCancels, for
        // instance, gets EscapeCancels/b.
        fs::create_directories(m_folder);
    }

    fs::path m_folder;
    /// Ends the process should a modal run never end.
    VirtualDisplay::Deadline m_deadline{60s};
};

} // namespace

TEST_F(FileDialogOSImplTest, SaveStartsInTheFolderProposesTheNameAndFiltersTheGroups)
{
    const Vel::GP::FileTypeGroupDescr* pAudio =
        FileTypeManager::getStdGroup(FileTypeManager::eStdGroupAudio);
    ASSERT_NE(pAudio, nullptr);
    ASSERT_FALSE(pAudio->getFileTypes().empty());
    ASSERT_FALSE(pAudio->getFileTypes().back()->getExtensions().empty());
    // The last type's: every type of the group counts.
    const std::string strExtension = pAudio->getFileTypes().back()->getExtensions().front();

    FileDialog dialog;
    dialog.setCaption("Save the picture");
    dialog.setInitialFile(m_folder / "c.txt");
    // The two groups become filters 0 and 1 in this order, which the positions given to
    // filterTakes() rely on; the unknown group appears as "all files".
    dialog.setFilters({pAudio, FileTypeManager::getStdGroup(FileTypeManager::eStdGroupUnknown)});
    void* pSeenByCallback = nullptr;
    dialog.setPanelCallback([&](void* pChooser) { pSeenByCallback = pChooser; });
    // Each flag starts as the opposite of what is expected, so the checks also fail if the hook
    // never runs. That is why bOther alone starts true.
    bool bUpper = false;
    bool bLower = false;
    bool bOther = true;
    bool bAll = false;
    DialogAnswerer answerer(GTK_RESPONSE_ACCEPT,
                            [&](GtkFileChooser* pChooser)
                            {
                                std::string strUpper = strExtension;
                                // An extension "abc" is tried as "x.ABC" and then as "x.abc"; both
                                // must pass the same filter.
                                for (char& c : strUpper)
                                    c = g_ascii_toupper(c);
                                bUpper = filterTakes(pChooser, 0, ("x." + strUpper).c_str());
                                bLower = filterTakes(pChooser, 0, ("x." + strExtension).c_str());
                                bOther = filterTakes(pChooser, 0, "x.txt");
                                bAll = filterTakes(pChooser, 1, "x.txt");
                            });

    EXPECT_TRUE(dialog.doModal(FileDialog::eFileActionSave, nullptr));
    ASSERT_TRUE(answerer.bFound);
    const tSeen& seen = answerer.seen;
    EXPECT_EQ(seen.strTitle, "Save the picture");
    EXPECT_EQ(seen.eAction, GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_EQ(seen.strFolder, m_folder.string());
    EXPECT_EQ(seen.strName, "c.txt");
    ASSERT_EQ(seen.collFilters.size(), 2u);
    EXPECT_EQ(seen.collFilters[1], "all files");
    EXPECT_TRUE(bUpper) << "extensions in any case";
    EXPECT_TRUE(bLower);
    EXPECT_FALSE(bOther);
    EXPECT_TRUE(bAll);
    EXPECT_TRUE(seen.bModal);
    EXPECT_TRUE(seen.bLocalOnly);
    EXPECT_EQ(pSeenByCallback, seen.pDialog) << "the callback gets the chooser";
    // The file was never created: the answer is made of the start folder and the proposed name.
    EXPECT_EQ(dialog.getFileName(), m_folder / "c.txt");
}

TEST_F(FileDialogOSImplTest, AFolderAsInitialFileProposesNoNameAndCancelLeavesThePathEmpty)
{
    FileDialog dialog;
    dialog.setCaption("Save here");
    // Without the folder flag set below, the last part of this path could be taken for a file
    // name.
    dialog.setInitialFile(m_folder);
    dialog.setInitialFileIsFolder(true);
    // Only the group that means any file: no filter of extensions.
    dialog.setFilters({FileTypeManager::getStdGroup(FileTypeManager::eStdGroupUnknown)});
    DialogAnswerer answerer(GTK_RESPONSE_CANCEL);
    EXPECT_FALSE(dialog.doModal(FileDialog::eFileActionSave, nullptr));
    ASSERT_TRUE(answerer.bFound);
    EXPECT_EQ(answerer.seen.strFolder, m_folder.string());
    EXPECT_EQ(answerer.seen.strName, "");
    EXPECT_EQ(answerer.seen.collFilters, std::vector<std::string>{"all files"});
    EXPECT_TRUE(dialog.getFileName().empty());
}

TEST_F(FileDialogOSImplTest, OpenAnswersTheChosenFile)
{
    const fs::path file = m_folder / "pick.txt";
    {
        // An empty file is enough, but it must exist for the chooser to select it.
        std::FILE* pFile = std::fopen(file.c_str(), "w");
        ASSERT_NE(pFile, nullptr);
        std::fclose(pFile);
    }
    FileDialog dialog;
    dialog.setCaption("Open one");
    dialog.setInitialFile(file);
    // Selecting is asynchronous, so the second function holds back the answer until the chooser
    // reports this very file. Accepting earlier could return another choice or none.
    DialogAnswerer answerer(
        GTK_RESPONSE_ACCEPT,
        [&](GtkFileChooser* pChooser) { gtk_file_chooser_select_filename(pChooser, file.c_str()); },
        [&](GtkFileChooser* pChooser)
        {
            const Vel::GP::DETAIL::UniqueGMemory<gchar> upChosen(
                gtk_file_chooser_get_filename(pChooser));
            return upChosen && file == upChosen.get();
        });
    EXPECT_TRUE(dialog.doModal(FileDialog::eFileActionOpen, nullptr));
    ASSERT_TRUE(answerer.bFound);
    EXPECT_EQ(answerer.seen.eAction, GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_FALSE(answerer.seen.bCreateFolders);
    EXPECT_EQ(dialog.getFileName(), file);
}

TEST_F(FileDialogOSImplTest, ChoosingAFolderIgnoresFiltersAndFollowsTheCreateFlag)
{
    // Runs both values in one test, so a flag that is ignored fails in one of the two rounds; the
    // trace names the round.
    for (const bool bCreate : {true, false})
    {
        SCOPED_TRACE(bCreate);
        FileDialog dialog;
        dialog.setCaption("Pick a folder");
        dialog.setInitialFile(m_folder);
        dialog.setInitialFileIsFolder(true);
        dialog.setCanCreateFolders(bCreate);
        // A real group is set on purpose, so the empty filter list expected below shows that the
        // action leaves filters out.
        dialog.setFilters({FileTypeManager::getStdGroup(FileTypeManager::eStdGroupBitmap)});
        DialogAnswerer answerer(GTK_RESPONSE_CANCEL);
        EXPECT_FALSE(dialog.doModal(FileDialog::eFileActionChooseFolder, nullptr));
        ASSERT_TRUE(answerer.bFound);
        EXPECT_EQ(answerer.seen.eAction, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        EXPECT_TRUE(answerer.seen.collFilters.empty());
        EXPECT_EQ(answerer.seen.bCreateFolders, bCreate);
    }
}

TEST_F(FileDialogOSImplTest, EscapeCancels)
{
    FileDialog dialog;
    dialog.setCaption("Escape me");
    dialog.setInitialFile(m_folder / "c.txt");
    // Started before doModal(), which blocks this thread, and collected after it. The caption must
    // match the title given here, as that is how the window is found.
    std::future<bool> pressed = VirtualDisplay::pressKeyIn("Escape me", "Escape");
    EXPECT_FALSE(dialog.doModal(FileDialog::eFileActionSave, nullptr));
    // Shows that the key was really sent, so the false result above is not taken for a cancel when
    // nothing was pressed.
    EXPECT_TRUE(pressed.get());
    EXPECT_TRUE(dialog.getFileName().empty());
}

TEST_F(FileDialogOSImplTest, AnUnknownActionShowsNothing)
{
    FileDialog dialog;
    dialog.setInitialFile(m_folder / "c.txt");
    DialogAnswerer answerer(GTK_RESPONSE_ACCEPT);
    // The value 3 is cast in as an action with no dialog of its own, so the call must return false
    // without a modal run.
    EXPECT_FALSE(dialog.doModal(static_cast<FileDialog::eFileAction>(3), nullptr));
    // The condition is never true, so the loop runs the full 100 ms. That is time for several of
    // the answerer's 20 ms ticks to find a dialog, if one had been shown.
    VirtualDisplay::pumpUntil([] { return false; }, 100ms);
    EXPECT_FALSE(answerer.bFound);
}

TEST_F(FileDialogOSImplTest, AConfirmedOpenWithoutAFileAnswersFalse)
{
    FileDialog dialog;
    dialog.setCaption("Open nothing");
    dialog.setInitialFile(m_folder);
    dialog.setInitialFileIsFolder(true);
    gint iResponse = 0;
    // With a response of 0 the answerer sends nothing; the hook confirms the dialog itself.
    DialogAnswerer answerer(
        0,
        [&](GtkFileChooser* pChooser)
        {
            gtk_file_chooser_unselect_all(pChooser);
            // Records the response that comes through, to tell a confirmation from a cancel, since
            // doModal() gives false for both here. Its data is &iResponse, not the chooser, so the
            // block by data below does not silence it.
            g_signal_connect(
                pChooser, "response",
                G_CALLBACK(+[](GtkDialog*, gint iId, gpointer p) { *static_cast<gint*>(p) = iId; }),
                &iResponse);
            // The chooser's own check would keep it open without a file: its handler (bound by
            // its template, with the dialog as data) is held back, so the confirmation comes
            // through with nothing chosen.
            g_signal_handlers_block_matched(
                pChooser, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                g_signal_lookup("response", GTK_TYPE_DIALOG), 0, nullptr, nullptr, pChooser);
            // Sent after the block is in place and the recorder connected; in the other order the
            // chooser's check would act first.
            gtk_dialog_response(GTK_DIALOG(pChooser), GTK_RESPONSE_ACCEPT);
        });
    EXPECT_FALSE(dialog.doModal(FileDialog::eFileActionOpen, nullptr));
    ASSERT_TRUE(answerer.bFound);
    EXPECT_EQ(iResponse, GTK_RESPONSE_ACCEPT) << "confirmed, not cancelled";
    EXPECT_TRUE(dialog.getFileName().empty());
}

TEST_F(FileDialogOSImplTest, TheChooserIsTransientForItsParentWindow)
{
    StandaloneWindow parent;
    WindowCreateData createData;
    createData.setTitle("Chooser parent");
    parent.create(createData);
    // Without a handle the comparison below could pass with null on both sides.
    ASSERT_NE(parent.getOSHandle(), nullptr);
    FileDialog dialog;
    dialog.setInitialFile(m_folder);
    dialog.setInitialFileIsFolder(true);
    DialogAnswerer answerer(GTK_RESPONSE_CANCEL);
    EXPECT_FALSE(dialog.doModal(FileDialog::eFileActionOpen, &parent));
    ASSERT_TRUE(answerer.bFound);
    // Compares the chooser's transient parent with the native window of `parent`, which must live
    // through the modal run and is destroyed afterwards.
    EXPECT_EQ(answerer.seen.pTransientFor, parent.getOSHandle());
    parent.destroy();
}
