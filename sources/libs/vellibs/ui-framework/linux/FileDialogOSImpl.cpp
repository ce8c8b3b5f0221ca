// The file chooser's modal run on GtkFileChooserDialog.
#include "ui-framework/FileDialog.h"

#include "gp/FileTypeManager.h"
#include "gp/linux/GLibRef.h"
#include "ui-framework/WindowBase.h"

#include <gtk/gtk.h>

#include <boost/filesystem/operations.hpp>

#include <string>

namespace Vel::UIA
{

namespace
{

/// "*.png" matching any case: "*.[pP][nN][gG]".
std::string patternOfExtension(const std::string& strExtension)
{
    // For "mp3" this gives "*.[mM][pP]3": a digit has no case, so it stands bare.
    std::string strPattern = "*.";
    for (const char c : strExtension)
    {
        // The g_ascii functions ignore the locale and leave bytes above 0x7F alone, so the parts
        // of a multi-byte UTF-8 character pass through whole; such characters match only in the
        // case given.
        const char cLower = g_ascii_tolower(c);
        const char cUpper = g_ascii_toupper(c);
        if (cLower == cUpper)
        {
            // Glob specials stand for themselves inside brackets.
            if (c == '*' || c == '?' || c == '[' || c == ']')
                strPattern += std::string("[") + c + "]";
            else
                strPattern += c;
        }
        else
        {
            strPattern += std::string("[") + cLower + cUpper + "]";
        }
    }
    return strPattern;
}

/// One filter of every extension of the groups (not for the standard group 0, which means
/// any file), then "all files" exactly when that group is among them.
void addFilters(GtkFileChooser* pChooser,
                const std::vector<const GP::FileTypeGroupDescr*>& collGroups)
{
    // The group is recognised by its address, so the null test below keeps a null entry from
    // counting as "any file" when there is no such group.
    const GP::FileTypeGroupDescr* pAnyGroup =
        GP::FileTypeManager::getStdGroup(GP::FileTypeManager::eStdGroupUnknown);
    GtkFileFilter* pFilter = nullptr;
    std::string strName;
    bool bAnyFile = false;
    for (const GP::FileTypeGroupDescr* pEntry : collGroups)
    {
        if (pAnyGroup && pEntry == pAnyGroup)
        {
            bAnyFile = true;
            continue;
        }
        // The entry is only a key here: extensions and names come from the descriptor the manager
        // returns for it, and an entry without one is skipped.
        const GP::FileTypeGroupDescr* pGroup = GP::FileTypeManager::getGroupDescrFor(pEntry);
        if (!pGroup)
            continue;
        for (const GP::FileTypeDescr* pType : pGroup->getFileTypes())
        {
            for (const std::string& strExtension : pType->getExtensions())
            {
                // Made on the first extension, so groups without any extension add no filter at
                // all, and the name gathered for them is dropped.
                if (!pFilter)
                    pFilter = gtk_file_filter_new();
                gtk_file_filter_add_pattern(pFilter, patternOfExtension(strExtension).c_str());
            }
        }
        if (!strName.empty())
            strName += ", ";
        strName += pGroup->getPluralName().empty() ? pGroup->getName() : pGroup->getPluralName();
    }
    // Added ahead of "all files", so the specific filter comes first in the chooser's list.
    if (pFilter)
    {
        gtk_file_filter_set_name(pFilter, strName.c_str());
        // The chooser takes the floating reference.
        gtk_file_chooser_add_filter(pChooser, pFilter);
    }
    if (bAnyFile)
    {
        GtkFileFilter* pAll = gtk_file_filter_new();
        gtk_file_filter_set_name(pAll, "all files");
        gtk_file_filter_add_pattern(pAll, "*");
        gtk_file_chooser_add_filter(pChooser, pAll);
    }
}

GtkWindow* nativeWindowOf(WindowBase* pParent)
{
    // The handle is an untyped pointer, so its type is checked before the cast. Null is a valid
    // result: the dialog then opens without a parent.
    void* pHandle = pParent ? pParent->getOSHandle() : nullptr;
    return pHandle && GTK_IS_WINDOW(pHandle) ? GTK_WINDOW(pHandle) : nullptr;
}

} // namespace

// Builds a new dialog for each call, runs it until it is answered and returns true only when a
// path was stored in m_fileName.
bool FileDialog::doModal(eFileAction eAction, WindowBase* pParent)
{
    // Cleared before anything can fail, so a cancelled or refused run never leaves the path of an
    // earlier one behind.
    m_fileName.clear();
    m_eAction = eAction;

    GtkFileChooserAction eChooserAction = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* pszAccept = "_Open";
    switch (eAction)
    {
    case eFileActionOpen:
        break;
    case eFileActionSave:
        eChooserAction = GTK_FILE_CHOOSER_ACTION_SAVE;
        pszAccept = "_Save";
        break;
    case eFileActionChooseFolder:
        eChooserAction = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        pszAccept = "Choose";
        break;
    // Left before the dialog exists, so there is nothing to destroy on this path.
    default:
        return false;
    }

    // The buttons are pairs of label and response, ended by the null; an underscore marks the
    // mnemonic letter.
    GtkWidget* pDialog = gtk_file_chooser_dialog_new(
        m_strCaption.empty() ? nullptr : m_strCaption.c_str(), nativeWindowOf(pParent),
        eChooserAction, "_Cancel", GTK_RESPONSE_CANCEL, pszAccept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
    gtk_window_set_modal(GTK_WINDOW(pDialog), TRUE);
    // The result is read as a file name, which exists only for local files.
    gtk_file_chooser_set_local_only(pChooser, TRUE);
    gtk_file_chooser_set_select_multiple(pChooser, FALSE);
    // New folders can be made whenever saving, on request when choosing a folder, and never when
    // opening.
    gtk_file_chooser_set_create_folders(
        pChooser,
        eAction == eFileActionSave || (eAction == eFileActionChooseFolder && m_bCanCreateFolders));
    if (eAction == eFileActionSave)
        gtk_file_chooser_set_do_overwrite_confirmation(pChooser, TRUE);

    if (!m_initialFile.empty())
    {
        // An initial "/tmp/a.txt" opens "/tmp" and, when saving, proposes "a.txt". A bare "a.txt"
        // has an empty parent path, so no folder is set.
        const boost::filesystem::path folder =
            m_bInitialFileIsFolder ? m_initialFile : m_initialFile.parent_path();
        if (!folder.empty())
            gtk_file_chooser_set_current_folder(pChooser, folder.c_str());
        if (eAction == eFileActionSave && !m_bInitialFileIsFolder &&
            !m_initialFile.filename().empty())
            gtk_file_chooser_set_current_name(pChooser, m_initialFile.filename().c_str());
    }

    if (eAction != eFileActionChooseFolder && !m_collFilters.empty())
        addFilters(pChooser, m_collFilters);
    // Runs after all the settings above, so the callback sees the configured chooser and can still
    // change it before it is shown.
    if (eAction == eFileActionSave && m_fnPanelCallback)
        m_fnPanelCallback(pChooser);

    // Runs a nested main loop, so timers and other events are still handled meanwhile. Closing the
    // window gives a different response from the accept button and so counts as a cancel.
    const gint iResponse = gtk_dialog_run(GTK_DIALOG(pDialog));
    bool bConfirmed = false;
    if (iResponse == GTK_RESPONSE_ACCEPT)
    {
        const GP::DETAIL::UniqueGMemory<gchar> upPath(gtk_file_chooser_get_filename(pChooser));
        // A confirmed chooser without a local path has chosen nothing we could use.
        if (upPath && *upPath)
        {
            m_fileName = upPath.get();
            bConfirmed = true;
        }
    }
    // GTK keeps a toplevel alive until it is destroyed, so each path after its creation must reach
    // this call; the file name has to be read before it.
    gtk_widget_destroy(pDialog);
    return bConfirmed;
}

} // namespace Vel::UIA
