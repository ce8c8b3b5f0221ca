// The application's drag-and-drop delegate.
#include "ui-framework/WindowingDragDropDelegate.h"

#include "ui-framework/DragDropData.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/EventData.h"
#include "ui-framework/ExchangeData.h"
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/InternalClipBoardFormat.h"
#include "ui-framework/TextClipBoardFormat.h"

namespace Vel::UIA
{

namespace
{
// Asks the platform's exchange data for the in-process format and returns the object it carries.
// Null means there is no drag data or the drag does not carry that format. The pointer is
// borrowed: callers must not delete it or keep it past the drag.
DragDropData* readInternalData(const DragEventData& data)
{
    InternalClipBoardFormat format;
    if (!data.pDragData || !data.pDragData->getFormat(format))
        return nullptr;
    // The manager holds the data while the drag runs; the format's reference goes now.
    return format.getData();
}
} // namespace

// The null check comes first, so an event without drag data reads as a missing format and leaves
// the caller's format untouched.
bool WindowingDragDropDelegate::getFormat(const DragEventData& data, ClipBoardFormat& format) const
{
    return data.pDragData && data.pDragData->getFormat(format);
}

bool WindowingDragDropDelegate::containsFormat(const DragEventData& data,
                                               const ClipBoardFormatHandle& handle) const
{
    return data.pDragData && data.pDragData->containsFormat(handle);
}

// Matches on the id, not on the C++ type: data whose id is 7 is returned for a format with id 7
// and gives null for one with id 8. A caller that casts the result relies on each id standing for
// one data type.
DragDropData* WindowingDragDropDelegate::getFormat(const DragEventData& data,
                                                   const DragDropFormat& format) const
{
    DragDropData* pData = readInternalData(data);
    return pData && pData->getFormatId() == format.getId() ? pData : nullptr;
}

bool WindowingDragDropDelegate::containsFormat(const DragEventData& data,
                                               const DragDropFormat& format) const
{
    return getFormat(data, format) != nullptr;
}

std::optional<std::vector<boost::filesystem::path>>
WindowingDragDropDelegate::getExternalFileList(const DragEventData& data) const
{
    FileListClipBoardFormat format;
    // A failed read gives nullopt, which callers must tell apart from a list that was read; the
    // list itself is passed on without a check for being empty.
    if (!getFormat(data, format))
        return std::nullopt;
    return format.getFiles();
}

std::optional<std::string>
WindowingDragDropDelegate::getExternalText(const DragEventData& data) const
{
    TextClipBoardFormat format;
    if (!getFormat(data, format))
        return std::nullopt;
    return format.getValue();
}

// Unlike the overload of getFormat that takes a DragDropFormat, this compares no id, so the caller
// has to look at getFormatId() before treating the data as a particular type.
DragDropData* WindowingDragDropDelegate::getInternalDragDropData(const DragEventData& data) const
{
    return readInternalData(data);
}

// Asks only whether the format is offered and reads nothing. getExternalText does its own read, so
// its optional still needs checking after a true here.
bool WindowingDragDropDelegate::isExternalText(const DragEventData& data) const
{
    return containsFormat(data, s_TextClipboardFormat_UIA);
}

bool WindowingDragDropDelegate::isExternalFileList(const DragEventData& data) const
{
    return containsFormat(data, s_FileListClipboardFormat_UIA);
}

std::uint32_t WindowingDragDropDelegate::registerDNDFormat(const char* pszName) const
{
    return DragDropManager::registerFormat(pszName);
}

void WindowingDragDropDelegate::DoAsyncDragText(const std::string& strText, DropEffect allowed,
                                                std::shared_ptr<DragImage> spImage,
                                                FinishedCallback fnFinished)
{
    // The format is a local that ends with this function, while the drag it describes is started
    // asynchronously.
    TextClipBoardFormat format;
    format.setValue(strText);
    DragDropManager::DoDragAsync(format, allowed, std::move(spImage), std::move(fnFinished));
}

void WindowingDragDropDelegate::DoAsyncDrag(std::shared_ptr<DragDropData> spData,
                                            DropEffect allowed, WindowBase* pSource,
                                            std::shared_ptr<DragImage> spImage,
                                            FinishedCallback fnFinished)
{
    // The caller's share of the data moves on to the manager, whose hold keeps the raw pointers
    // from readInternalData valid during the drag. pSource is passed as a plain pointer, with no
    // ownership taken here.
    DragDropManager::DoDragAsync(std::move(spData), allowed, pSource, std::move(spImage),
                                 std::move(fnFinished));
}

void WindowingDragDropDelegate::DoAsyncDragWithCallback(EventTarget* pResultReceiver,
                                                        std::shared_ptr<DragDropData> spData,
                                                        DropEffect allowed, WindowBase* pSource,
                                                        std::shared_ptr<DragImage> spImage,
                                                        FinishedCallback fnFinished)
{
    DragDropManager::DoDragAsyncWithCallback(pResultReceiver, std::move(spData), allowed, pSource,
                                             std::move(spImage), std::move(fnFinished));
}

void* WindowingDragDropDelegate::getOSHandle(const DragEventData& data) const
{
    return data.pDragData ? data.pDragData->getOSHandle() : nullptr;
}

} // namespace Vel::UIA
