// Message boxes: the button sets, their translated titles and the fallback without a
// display; the platform half shows the box.
#include "gp/Message.h"

#include "gp/Application.h"
#include "gp/GetTextDomain.h"
#include "gp/UTFConversion.h"

#include <iostream>

namespace Vel::GP
{

// Shows a message box and returns the button that answers it. show first offers the call to
// s_showMessageFunctor; otherwise makeAlert turns the type into translated buttons, a default and
// a close button, and the platform function displays them. If that gives no answer, the text goes
// to the error stream and a button is chosen without the user.
Message::ShowMessageFunctor Message::s_showMessageFunctor;

namespace
{
struct tButtonSpec
{
    const char* pszTitle;
    Message::eButton eTag;
};

// The English titles are literals: the text domain caches by their addresses.
constexpr tButtonSpec kOK = {"OK", Message::eButtonOK};
constexpr tButtonSpec kCancel = {"Cancel", Message::eButtonCancel};
constexpr tButtonSpec kYes = {"Yes", Message::eButtonYes};
constexpr tButtonSpec kNo = {"No", Message::eButtonNo};
constexpr tButtonSpec kRetry = {"Retry", Message::eButtonRetry};
constexpr tButtonSpec kAbort = {"Abort", Message::eButtonAbort};
constexpr tButtonSpec kIgnore = {"Ignore", Message::eButtonIgnore};

// The order matters: makeAlert keeps it, and show falls back to the first button when there is no
// default.
std::vector<tButtonSpec> buttonsOf(Message::eType type)
{
    switch (type)
    {
    case Message::eOK:
        return {kOK};
    case Message::eOKCancel:
        return {kOK, kCancel};
    case Message::eYesNo:
        return {kYes, kNo};
    case Message::eYesNoCancel:
        return {kYes, kNo, kCancel};
    case Message::eRetryCancel:
        return {kRetry, kCancel};
    case Message::eAbortRetryIgnore:
        return {kAbort, kRetry, kIgnore};
    }
    // Reached for a value that matches no case; makeAlert takes the empty set as a sign that no
    // alert can be built.
    return {};
}

std::string validUtf8(const CharSequence<char>& text)
{
    return details::utf_to_utf<char, char, true>::apply(text.data(), text.size());
}
} // namespace

namespace DETAIL
{
std::optional<tAlert> makeAlert(const CharSequence<char>& text, Message::eType type,
                                Message::eButton defaultButton, Message::eIcon icon,
                                const char* title)
{
    const std::vector<tButtonSpec> collSpecs = buttonsOf(type);
    if (collSpecs.empty())
        return std::nullopt;
    tAlert alert;
    alert.strTitle = validUtf8(CharSequence<char>(title ? title : Application::getName()));
    alert.strText = validUtf8(text);
    alert.eIcon = icon;
    auto& domain = GetLibraryTextDomain();
    bool bHasCancel = false;
    bool bHasNo = false;
    for (const tButtonSpec& spec : collSpecs)
    {
        // The literal's own pointer is passed on, so repeated alerts find the cached translation
        // by address.
        alert.collButtons.emplace_back(validUtf8(domain.get(spec.pszTitle)), spec.eTag);
        bHasCancel |= spec.eTag == Message::eButtonCancel;
        bHasNo |= spec.eTag == Message::eButtonNo;
        // A default outside the set is ignored, such as eButtonCancel for eYesNo, and the field
        // keeps its initial value.
        if (spec.eTag == defaultButton)
            alert.eDefaultButton = defaultButton;
    }
    // Cancel goes before No: eYesNoCancel closes as Cancel, eYesNo as No and eOK as OK.
    alert.eCloseButton = bHasCancel ? Message::eButtonCancel
                         : bHasNo   ? Message::eButtonNo
                                    : Message::eButtonOK;
    return alert;
}
} // namespace DETAIL

Message::eButton Message::show(const CharSequence<char>& text, eType type, eButton defaultButton,
                               eIcon icon, const char* title)
{
    // A set functor replaces everything below and receives the arguments unchanged, including a
    // null title.
    if (s_showMessageFunctor)
        return s_showMessageFunctor(text, type, defaultButton, icon, title);
    const std::optional<DETAIL::tAlert> alert =
        DETAIL::makeAlert(text, type, defaultButton, icon, title);
    if (!alert)
        return defaultButton;
    // An empty result means that the platform gave no answer, which leads to the fallback below.
    if (const std::optional<eButton> pressed = DETAIL::showAlertOSImpl(*alert))
        return *pressed;

    std::cerr << alert->strTitle << ": " << alert->strText << std::endl;
    // front() has an element because makeAlert returns no alert for an empty set. Without a
    // default, eOKCancel answers OK and eYesNo answers Yes.
    return alert->eDefaultButton != eButtonNone ? alert->eDefaultButton
                                                : alert->collButtons.front().second;
}

} // namespace Vel::GP
