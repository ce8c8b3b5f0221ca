// Format identifiers.
#include "ui-framework/ClipBoardFormatHandle.h"

#include "gp/UUID.h"

#include <utility>

namespace Vel::UIA
{

namespace
{
// The prefix makes flavorFromFormatType class the name as in-process data. The random part keeps
// it from matching a name made by another process.
std::string makeInternalName()
{
    GP::UUID uuid;
    uuid.generateRandom();
    return "velmora." + uuid.toString();
}
} // namespace

const std::string s_stdFormatPrefix = "velmora.";

const ClipBoardFormatHandle s_TextClipboardFormat_UIA{ClipBoardFormatHandle::s_StdTextFormat};
const ClipBoardFormatHandle s_FileListClipboardFormat_UIA{
    ClipBoardFormatHandle::s_StdFileListFormat};
const ClipBoardFormatHandle s_InternalClipboardFormat_UIA{makeInternalName()};

ClipBoardFormatHandle::ClipBoardFormatHandle(std::string strName)
    : m_strName(std::move(strName))
{
}

eClipBoardFlavor flavorFromFormatType(const std::string& strName)
{
    // Both standard names carry the framework's prefix too, so they must be compared before the
    // prefix test. Otherwise "velmora.filelist" would come out as in-process data.
    if (strName == ClipBoardFormatHandle::s_StdTextFormat)
        return eClipBoardFlavorText;
    if (strName == ClipBoardFormatHandle::s_StdFileListFormat)
        return eClipBoardFlavorFileList;
    // The literal, not s_stdFormatPrefix: handles are made during static initialisation.
    if (strName.starts_with("velmora."))
        return eClipBoardFlavorInProcess;
    // The prefix includes its dot, so a name such as "velmorax" ends here as well.
    return eClipBoardFlavorOther;
}

eClipBoardFlavor flavorFromFormatHandle(const ClipBoardFormatHandle& handle)
{
    return flavorFromFormatType(handle.getName());
}

} // namespace Vel::UIA
