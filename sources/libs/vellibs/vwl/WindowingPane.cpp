// The windowing pane: forwarding to the window and the framework, drag requests into the tree.
#include "vwl/WindowingPane.h"

#include "ui-framework/ClipBoard.h"
#include "ui-framework/Cursor.h"
#include "ui-framework/CursorManager.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/FileDialog.h"
#include "ui-framework/InputState.h"
#include "ui-framework/TextClipBoardFormat.h"
#include "ui-framework/WindowBase.h"
#include "vwl/Widget.h"

#include <memory>

namespace Vel::VWL
{

// Serves the widget tree's requests to the outside by asking getWindow() on each request, so a
// pane without a window drops the request or hands back an empty or unchanged value. Cursor shape,
// key focus and text input go to that window object; cursor position, clipboard and modal key
// input go to framework-wide calls, for which the window is only a precondition. In the other
// direction onEvent sorts window events: drag ids go to onDragDrop, lost key states clear the
// tree's focus or hover, and the rest reaches Pane.
void WindowingPane::setCursor(eStdCursor eCursor)
{
    // A number outside the table would read past it.
    const auto uIndex = static_cast<std::size_t>(eCursor);
    // A negative value becomes huge in the unsigned cast, so one comparison rejects both ends: -1
    // turns into the largest std::size_t and the cursor stays as it is.
    if (getWindow() && uIndex < UIA::CursorManager::kStdCursorCount)
        setCursor(UIA::CursorManager::s_hStdCursors[uIndex]);
}

void WindowingPane::setCursorPos(const GP::Point& screenPoint)
{
    if (getWindow())
        UIA::Cursor::setCursorPos(screenPoint);
}

void WindowingPane::setCursor(void* pCursor)
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->setCursor(pCursor);
}

void WindowingPane::resetCursor()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->resetCursor();
}

GP::Point WindowingPane::translateToScreen(GP::Point point) const
{
    // getWindow only answers the window this pane belongs to; it changes nothing.
    UIA::WindowBase* pWindow = const_cast<WindowingPane*>(this)->getWindow();
    if (!pWindow)
        return point;
    // The order is fixed: toScreen works on window coordinates and changes the point in place, so
    // the pane's own offset has to be applied first.
    point = translateToWindow(point);
    pWindow->toScreen(point);
    return point;
}

void WindowingPane::startRelativeMouseMove()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->startRelativeMouseMove();
}

void WindowingPane::stopRelativeMouseMove()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->stopRelativeMouseMove();
}

std::u16string WindowingPane::getTextFromClipboard()
{
    if (!getWindow())
        return {};
    UIA::TextClipBoardFormat format;
    if (!UIA::ClipBoard::getFormat(format))
        return {};
    return format.getText();
}

void WindowingPane::copyToClipboard(const std::string& strText)
{
    if (!getWindow())
        return;
    UIA::TextClipBoardFormat format;
    format.setValue(strText);
    UIA::ClipBoard::setFormat(format);
}

void WindowingPane::textInputStart(UIA::TextInputBase* pClient)
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->setTextInputClient(pClient);
}

// Ending input means setting a null client, whichever client was set before; the call is not
// matched to the widget that started the input.
void WindowingPane::textInputEnd()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->setTextInputClient(nullptr);
}

void WindowingPane::textInputResetMarkedRange()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->textInputResetMarkedRange();
}

void WindowingPane::openFileDialog(bool bSave, const std::string& strCaption,
                                   const boost::filesystem::path& initialFile,
                                   std::function<void(boost::filesystem::path)> fnChosen)
{
    UIA::WindowBase* pWindow = getWindow();
    if (!pWindow || !fnChosen)
        return;
    UIA::FileDialog dialog;
    dialog.setCaption(strCaption);
    dialog.setInitialFile(initialFile);
    // The answer comes back from doModal itself, so fnChosen runs before this method returns,
    // while the dialog object still exists.
    if (dialog.doModal(bSave ? UIA::FileDialog::eFileActionSave : UIA::FileDialog::eFileActionOpen,
                       pWindow))
        fnChosen(dialog.getFileName());
}

bool WindowingPane::onEvent(std::uint32_t uId, UIA::EventData* pData)
{
    // The whole range ends here, even for ids that onDragDrop turns down: 1301 answers false and
    // does not go on to Pane::onEvent.
    if (uId >= 1300 && uId <= 1399)
        return onDragDrop(uId, pData);
    if (uId == UIA::eEventWindowResignedKeyFocus)
    {
        // Invalidated before it is forgotten, since afterwards the pane can no longer name the
        // widget that has to be redrawn without focus. Unlike killFocus, nothing is released: the
        // window has already lost the key focus.
        if (Widget* pFocus = getFocusWidget())
            pFocus->setInvalid();
        forgetFocusWidget();
        return true;
    }
    if (uId == UIA::eEventWindowResignedKeyMouse)
    {
        setOver(nullptr);
        setDown(nullptr);
        return true;
    }
    return Pane::onEvent(uId, pData);
}

void WindowingPane::setModalKeyInput(bool bModal)
{
    if (getWindow())
        UIA::InputState::setModalKeyInput(bModal);
}

void WindowingPane::setKeyFocus()
{
    if (UIA::WindowBase* pWindow = getWindow())
        pWindow->setKeyFocus();
}

void WindowingPane::killFocus()
{
    UIA::WindowBase* pWindow = getWindow();
    Widget* pFocus = getFocusWidget();
    if (!pWindow || !pFocus)
        return;
    // The widget is forgotten before the window releases the focus, so a resign event raised by
    // that release finds no focus widget left to handle.
    pFocus->setInvalid();
    forgetFocusWidget();
    pWindow->releaseKeyFocus();
}

bool WindowingPane::onDragDrop(std::uint32_t uId, UIA::EventData* pData)
{
    if (uId != UIA::eEventDragOver || !pData)
        return false;
    auto* pRequest = static_cast<UIA::DragDropRequestEventData*>(pData);
    setPointerPosition(pRequest->position);
    const tTarget target = filterDragDropRequestEventAndLocateTarget(uId, pRequest);
    if (target.first)
        return true;
    // Kept in pane coordinates as the base for each receiver. With a request at (120, 80), a
    // widget at (100, 50) sees (20, 30) and its parent at (40, 10) sees (80, 70).
    const GP::Point position = pRequest->position;
    // Each receiver is held while it runs: a handler may take it out of the tree, which
    // also ends the walk (a detached widget has no parent).
    for (std::shared_ptr<Widget> spWidget = target.second; spWidget;)
    {
        const GP::Point& abs = spWidget->getAbsolutePos();
        pRequest->position = {position.x - abs.x, position.y - abs.y};
        const bool bTaken = spWidget->onEvent(uId, pRequest);
        // Restored before the answer is looked at, so the caller gets the request back in pane
        // coordinates whether or not it was taken.
        pRequest->position = position;
        if (bTaken)
            return true;
        Widget* pParent = spWidget->getParent();
        spWidget = pParent ? pParent->weak_from_this().lock() : nullptr;
    }
    return false;
}

} // namespace Vel::VWL
