// The replaceable answerer of questions about dragged data, and the installed one.
#pragma once

#include "ui-framework/DragDropSupport.h"

#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vel::UIA
{

class ClipBoardFormat;
class ClipBoardFormatHandle;
class DragDropData;
class DragDropFormat;
class EventTarget;
class WindowBase;
struct DragEventData;

/// Answers questions about the data of a drag payload and starts drags; one is installed
/// at any time (`setDragDropDelegate`). Main thread.
class IDragDropDelegate
{
public:
    using DropEffect = DragDropSupport::DropEffect;
    using DragImage = DragDropSupport::DragImage;
    using FinishedCallback = std::function<void()>;

    IDragDropDelegate() = default;
    IDragDropDelegate(const IDragDropDelegate&) = delete;
    IDragDropDelegate& operator=(const IDragDropDelegate&) = delete;
    virtual ~IDragDropDelegate() = default;

    virtual bool getFormat(const DragEventData& data, ClipBoardFormat& format) const = 0;
    virtual bool containsFormat(const DragEventData& data,
                                const ClipBoardFormatHandle& handle) const = 0;
    /// The in-process data when it is of the registered format; not owned.
    virtual DragDropData* getFormat(const DragEventData& data,
                                    const DragDropFormat& format) const = 0;
    virtual bool containsFormat(const DragEventData& data, const DragDropFormat& format) const = 0;
    virtual std::optional<std::vector<boost::filesystem::path>>
    getExternalFileList(const DragEventData& data) const = 0;
    /// UTF-8.
    virtual std::optional<std::string> getExternalText(const DragEventData& data) const = 0;
    /// Not owned; null without in-process data of a running drag.
    virtual DragDropData* getInternalDragDropData(const DragEventData& data) const = 0;
    virtual bool isExternalText(const DragEventData& data) const = 0;
    virtual bool isExternalFileList(const DragEventData& data) const = 0;
    virtual std::uint32_t registerDNDFormat(const char* pszName) const = 0;
    /// `strText` is UTF-8.
    virtual void DoAsyncDragText(const std::string& strText, DropEffect allowed,
                                 std::shared_ptr<DragImage> spImage,
                                 FinishedCallback fnFinished) = 0;
    virtual void DoAsyncDrag(std::shared_ptr<DragDropData> spData, DropEffect allowed,
                             WindowBase* pSource, std::shared_ptr<DragImage> spImage,
                             FinishedCallback fnFinished) = 0;
    virtual void DoAsyncDragWithCallback(EventTarget* pResultReceiver,
                                         std::shared_ptr<DragDropData> spData, DropEffect allowed,
                                         WindowBase* pSource, std::shared_ptr<DragImage> spImage,
                                         FinishedCallback fnFinished) = 0;
    /// The platform's handle of the drag; not owned.
    virtual void* getOSHandle(const DragEventData& data) const = 0;
};

/// Installs the delegate (a do-nothing one for null) and deletes the previous one.
void setDragDropDelegate(std::unique_ptr<IDragDropDelegate> upDelegate);
/// The installed delegate; a do-nothing one until another is installed.
IDragDropDelegate& getDragDropDelegate();

namespace DNDDelegate
{
DragDropData* getInternalDragDropData(const DragEventData& data);
} // namespace DNDDelegate

} // namespace Vel::UIA
