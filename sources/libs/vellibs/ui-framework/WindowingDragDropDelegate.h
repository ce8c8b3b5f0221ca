// The drag-and-drop delegate of a running application: answers from the platform's data.
#pragma once

#include "ui-framework/IDragDropDelegate.h"

namespace Vel::UIA
{

/// Reads the dragged data through the platform and starts drags through the manager.
class WindowingDragDropDelegate : public IDragDropDelegate
{
public:
    // Fills the passed format from the platform's data; on false its contents must not be used.
    bool getFormat(const DragEventData& data, ClipBoardFormat& format) const override;
    bool containsFormat(const DragEventData& data,
                        const ClipBoardFormatHandle& handle) const override;
    // Finds only data dragged as an in-process object. The result is borrowed from the running
    // drag and null when the ids differ.
    DragDropData* getFormat(const DragEventData& data, const DragDropFormat& format) const override;
    bool containsFormat(const DragEventData& data, const DragDropFormat& format) const override;
    // Both external readers return copies by value, so the result may outlive the event, unlike
    // the pointers of the in-process readers.
    std::optional<std::vector<boost::filesystem::path>>
    getExternalFileList(const DragEventData& data) const override;
    std::optional<std::string> getExternalText(const DragEventData& data) const override;
    DragDropData* getInternalDragDropData(const DragEventData& data) const override;
    bool isExternalText(const DragEventData& data) const override;
    bool isExternalFileList(const DragEventData& data) const override;
    // Const because the delegate keeps no table of its own: the manager registers the name and
    // supplies the id.
    std::uint32_t registerDNDFormat(const char* pszName) const override;
    // The three drag starters return nothing; the outcome has to come through fnFinished, or also
    // through pResultReceiver in the last one.
    void DoAsyncDragText(const std::string& strText, DropEffect allowed,
                         std::shared_ptr<DragImage> spImage, FinishedCallback fnFinished) override;
    void DoAsyncDrag(std::shared_ptr<DragDropData> spData, DropEffect allowed, WindowBase* pSource,
                     std::shared_ptr<DragImage> spImage, FinishedCallback fnFinished) override;
    void DoAsyncDragWithCallback(EventTarget* pResultReceiver, std::shared_ptr<DragDropData> spData,
                                 DropEffect allowed, WindowBase* pSource,
                                 std::shared_ptr<DragImage> spImage,
                                 FinishedCallback fnFinished) override;
    // The platform object behind the exchange data, null without drag data; ownership stays where
    // it was.
    void* getOSHandle(const DragEventData& data) const override;
};

} // namespace Vel::UIA
