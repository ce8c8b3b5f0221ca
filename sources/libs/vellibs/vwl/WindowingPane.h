// The pane that knows its window: window services for the tree, drag requests into it.
#pragma once

#include "vwl/Pane.h"

#include <cstdint>

namespace Vel::VWL
{

/// Forwards cursors, key focus, text input and relative mouse mode to `getWindow()`, and
/// clipboard text and file choosers to the framework's services; every forwarding does
/// nothing while `getWindow()` answers null. Main thread only.
class WindowingPane : public Pane
{
public:
    WindowingPane() = default;

    void setCursor(eStdCursor eCursor) override;
    void setCursorPos(const GP::Point& screenPoint) override;
    void setCursor(void* pCursor) override;
    void resetCursor() override;
    GP::Point translateToScreen(GP::Point point) const override;
    void startRelativeMouseMove() override;
    void stopRelativeMouseMove() override;
    /// Empty when the clipboard holds no text.
    std::u16string getTextFromClipboard() override;
    void copyToClipboard(const std::string& strText) override;
    void textInputStart(UIA::TextInputBase* pClient) override;
    void textInputEnd() override;
    void textInputResetMarkedRange() override;
    /// Runs the chooser modally; `fnChosen` gets the file only when the user confirmed. An
    /// empty `fnChosen` shows no chooser: nothing could take the answer, and a call of it
    /// would throw out of the platform's signal handler.
    void openFileDialog(bool bSave, const std::string& strCaption,
                        const boost::filesystem::path& initialFile,
                        std::function<void(boost::filesystem::path)> fnChosen) override;
    /// Drag events (1300 to 1399) to `onDragDrop`; losing the key window drops the focus
    /// widget (1000009) or the hover and pressed widgets (1000007); the rest to the pane.
    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override;
    void setModalKeyInput(bool bModal) override;
    void setKeyFocus() override;
    void killFocus() override;

    /// Only drag requests (1300): a widget filter that claims the request answers true at
    /// once; else the target and then its parents get the request with the position made
    /// relative to each, until one answers true. False without a taker.
    bool onDragDrop(std::uint32_t uId, UIA::EventData* pData);
};

} // namespace Vel::VWL
