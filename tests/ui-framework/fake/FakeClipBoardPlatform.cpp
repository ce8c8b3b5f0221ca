// The tests' clipboard and drag source.
#include "fake/FakeClipBoardPlatform.h"

#include "ui-framework/ClipBoardOSImpl.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/DragDropOSImpl.h"

namespace Vel::UIA
{

namespace Fake
{

// Keeps one clipboard and one latest drag in function-local statics, which are made at first use
// and shared by every caller until the process ends. Clipboard writes and drag starts both turn a
// format into an ExchangeData, and reads go back through its getFormat. What one test leaves here
// is still there for the next.
ExchangeData& ClipBoardPlatform::contents()
{
    static ExchangeData s_contents;
    return s_contents;
}

DragPlatform::tDrag& DragPlatform::latest()
{
    static tDrag s_drag;
    return s_drag;
}

} // namespace Fake

bool DETAIL::setClipBoardFormat(const ClipBoardFormat& format)
{
    Fake::ClipBoardPlatform::contents().setFrom(format);
    // setFrom drops the old offers first, so a format that writes nothing leaves the clipboard
    // empty and answers false.
    return !Fake::ClipBoardPlatform::contents().getOffers().empty();
}

bool DETAIL::getClipBoardFormat(ClipBoardFormat& format)
{
    ++Fake::ClipBoardPlatform::s_iReads;
    // The hook runs before the contents are looked up, so this read already sees what the hook
    // changed.
    if (Fake::ClipBoardPlatform::s_fnDuringRead)
        Fake::ClipBoardPlatform::s_fnDuringRead();
    return Fake::ClipBoardPlatform::contents().getFormat(format);
}

void DETAIL::performDragDropOperation(const ClipBoardFormat& format,
                                      DragDropSupport::DropEffect effects,
                                      std::shared_ptr<DragDropSupport::DragImage> spImage)
{
    Fake::DragPlatform::tDrag& drag = Fake::DragPlatform::latest();
    // Replaces the previous drag's data, so pointers into that data end here.
    drag.upData = std::make_unique<Fake::ExchangeData>(format);
    drag.effects = effects;
    drag.spImage = std::move(spImage);
    ++Fake::DragPlatform::s_iStarted;
    // Returns with the drag still marked as in progress; nothing here waits for a drop.
    DragDropManager::setDragInProgress(true);
}

} // namespace Vel::UIA
