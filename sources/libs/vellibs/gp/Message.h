// Modal message boxes with a fixed set of button combinations.
#pragma once

#include "gp/CharSequence.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vel::GP
{

/// Modal message boxes. Button titles are translated through the library's text domain.
class Message
{
public:
    /// The button sets, left to right as added.
    enum eType : std::uint32_t
    {
        eOK = 0,
        eOKCancel = 1,
        eYesNo = 2,
        eYesNoCancel = 3,
        eRetryCancel = 4,
        eAbortRetryIgnore = 5,
    };

    /// A button's identity; what `show` answers.
    enum eButton : std::uint32_t
    {
        eButtonOK = 0,
        eButtonCancel = 1,
        eButtonYes = 2,
        eButtonNo = 3,
        eButtonAbort = 4,
        eButtonRetry = 5,
        eButtonIgnore = 6,
        /// As a default button: leave the platform's default.
        eButtonNone = 7,
    };

    /// The alert style: critical, warning, or informational for 0, 3 and 4; above 4 the
    /// platform's default style.
    enum eIcon : std::uint32_t
    {
        eIconNone = 0,
        eIconCritical = 1,
        eIconWarning = 2,
        eIconQuestion = 3,
        eIconInformation = 4,
    };

    using ShowMessageFunctor =
        std::function<eButton(const CharSequence<char>& text, eType type, eButton defaultButton,
                              eIcon icon, const char* title)>;
    /// When set, `show` answers through it instead of showing a box.
    static ShowMessageFunctor s_showMessageFunctor;

    /// Shows a modal box on the calling thread and answers the pressed button. A null
    /// title stands for the application's name; a type outside eOK to eAbortRetryIgnore
    /// shows nothing and answers `defaultButton`. Closing the box answers Cancel when it
    /// has one, else No, else OK. Without a display, or off the main thread, the message
    /// goes to standard error and the answer is the default button (the first button when
    /// the default is eButtonNone or not in the set).
    static eButton show(const CharSequence<char>& text, eType type,
                        eButton defaultButton = eButtonNone, eIcon icon = eIconNone,
                        const char* title = nullptr);
};

namespace DETAIL
{
/// Everything the platform needs to show one box; texts are valid UTF-8.
struct tAlert
{
    std::string strTitle;
    std::string strText;
    /// Translated title and tag, left to right.
    std::vector<std::pair<std::string, Message::eButton>> collButtons;
    /// eButtonNone, or a tag of one of the buttons.
    Message::eButton eDefaultButton = Message::eButtonNone;
    Message::eIcon eIcon = Message::eIconNone;
    /// What closing the box (Escape, the close box) answers.
    Message::eButton eCloseButton = Message::eButtonOK;
};

/// The box `show` would present; nullopt for a type outside the table.
std::optional<tAlert> makeAlert(const CharSequence<char>& text, Message::eType type,
                                Message::eButton defaultButton, Message::eIcon icon,
                                const char* title);

/// Runs the alert modally; nullopt when it cannot be shown here (no display, or not the
/// main thread). Implemented by the platform half.
std::optional<Message::eButton> showAlertOSImpl(const tAlert& alert);
} // namespace DETAIL

} // namespace Vel::GP
