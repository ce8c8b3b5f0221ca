// The identifier of a clipboard and drag-and-drop format, and the framework's three formats.
#pragma once

#include <string>

namespace Vel::UIA
{

/// What the platform does with a format: text and file lists map to the system's own text
/// and URI-list data, in-process data stays inside this process, the rest is raw bytes.
enum eClipBoardFlavor : int
{
    eClipBoardFlavorOther = 0,
    eClipBoardFlavorText = 1,
    eClipBoardFlavorFileList = 2,
    eClipBoardFlavorInProcess = 3,
};

/// A format's name. Handles are equal when their names are, wherever the text came from.
class ClipBoardFormatHandle
{
public:
    static constexpr const char* s_StdTextFormat = "velmora.unicodetext";
    static constexpr const char* s_StdFileListFormat = "velmora.filelist";

    explicit ClipBoardFormatHandle(std::string strName);

    const std::string& getName() const noexcept { return m_strName; }

    friend bool operator==(const ClipBoardFormatHandle& a,
                           const ClipBoardFormatHandle& b) noexcept = default;

private:
    std::string m_strName;
};

/// The prefix of the framework's own format names.
extern const std::string s_stdFormatPrefix;

/// UTF-16 text, "velmora.unicodetext".
extern const ClipBoardFormatHandle s_TextClipboardFormat_UIA;
/// File-system paths, "velmora.filelist".
extern const ClipBoardFormatHandle s_FileListClipboardFormat_UIA;
/// In-process drag data: "velmora." and a random UUID, new for every process.
extern const ClipBoardFormatHandle s_InternalClipboardFormat_UIA;

/// By content: the two standard names, then any other name with the framework's prefix.
eClipBoardFlavor flavorFromFormatType(const std::string& strName);
eClipBoardFlavor flavorFromFormatHandle(const ClipBoardFormatHandle& handle);

} // namespace Vel::UIA
