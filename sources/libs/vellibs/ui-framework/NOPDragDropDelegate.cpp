// The do-nothing drag-and-drop delegate.
#include "ui-framework/NOPDragDropDelegate.h"

namespace Vel::UIA
{

// Answers every question about dragged data with "nothing there" and ignores requests to start a
// drag, so callers can use a delegate without testing for its presence.
bool NOPDragDropDelegate::getFormat(const DragEventData&, ClipBoardFormat&) const
{
    return false;
}

bool NOPDragDropDelegate::containsFormat(const DragEventData&, const ClipBoardFormatHandle&) const
{
    return false;
}

DragDropData* NOPDragDropDelegate::getFormat(const DragEventData&, const DragDropFormat&) const
{
    return nullptr;
}

bool NOPDragDropDelegate::containsFormat(const DragEventData&, const DragDropFormat&) const
{
    return false;
}

// An absent optional, not an empty list: callers can tell "no file list" from "a list without
// files".
std::optional<std::vector<boost::filesystem::path>>
NOPDragDropDelegate::getExternalFileList(const DragEventData&) const
{
    return std::nullopt;
}

std::optional<std::string> NOPDragDropDelegate::getExternalText(const DragEventData&) const
{
    return std::nullopt;
}

DragDropData* NOPDragDropDelegate::getInternalDragDropData(const DragEventData&) const
{
    return nullptr;
}

bool NOPDragDropDelegate::isExternalText(const DragEventData&) const
{
    return false;
}

bool NOPDragDropDelegate::isExternalFileList(const DragEventData&) const
{
    return false;
}

// Every name gets 0, so results from this delegate cannot tell formats apart.
std::uint32_t NOPDragDropDelegate::registerDNDFormat(const char*) const
{
    return 0;
}

// The finished callback is dropped without being called, so a caller must not wait for it.
void NOPDragDropDelegate::DoAsyncDragText(const std::string&, DropEffect,
                                          std::shared_ptr<DragImage>, FinishedCallback)
{
}

// The shared references passed in are released on return; nothing is kept, and the callback does
// not run here either.
void NOPDragDropDelegate::DoAsyncDrag(std::shared_ptr<DragDropData>, DropEffect, WindowBase*,
                                      std::shared_ptr<DragImage>, FinishedCallback)
{
}

// The result receiver is not touched, so it gets no result from this call.
void NOPDragDropDelegate::DoAsyncDragWithCallback(EventTarget*, std::shared_ptr<DragDropData>,
                                                  DropEffect, WindowBase*,
                                                  std::shared_ptr<DragImage>, FinishedCallback)
{
}

void* NOPDragDropDelegate::getOSHandle(const DragEventData&) const
{
    return nullptr;
}

} // namespace Vel::UIA
