// Lists of files on the clipboard and in drags.
#pragma once

#include "ui-framework/ClipBoardFormat.h"

#include <boost/filesystem/path.hpp>

#include <vector>

namespace Vel::UIA
{

/// File-system paths, several items; each travels as one "file://" URI.
class FileListClipBoardFormat : public ClipBoardFormat
{
public:
    FileListClipBoardFormat();
    explicit FileListClipBoardFormat(std::vector<boost::filesystem::path> collFiles);

    /// False: the items arrive through `addItemFromDataBytes`.
    bool readFromContext(IOContext& context) override;
    /// One block per path: its "file://" URI (absolute, percent-encoded, no terminator).
    bool writeToContext(IOContext& context) const override;
    bool canAddItemsFromDataBytes() const override { return true; }
    /// Appends the local path of a "file:" URI whose percent escapes decode to UTF-8 without
    /// zero bytes; anything else is skipped. Always true.
    bool addItemFromDataBytes(const void* pBytes, std::size_t uLength) override;
    bool supportsMultipleItems() const override { return true; }
    void reserveItems(std::size_t uCount) override;

    const std::vector<boost::filesystem::path>& getFiles() const noexcept { return m_collFiles; }
    void setFiles(std::vector<boost::filesystem::path> collFiles)
    {
        m_collFiles = std::move(collFiles);
    }

    /// The "file://" URI of an absolute path.
    static std::string fileURIFromPath(const boost::filesystem::path& path);

private:
    std::vector<boost::filesystem::path> m_collFiles;
};

} // namespace Vel::UIA
