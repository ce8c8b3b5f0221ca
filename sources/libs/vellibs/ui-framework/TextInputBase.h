// What the platform's text input talks to while a text input of the window is active.
#pragma once

#include "gp/Rect.h"

#include <cstdint>

namespace Vel::UIA
{

/// Set on a framework window by the widget library while one of its text inputs is active;
/// the platform view asks it for ranges and places the input method's window by it. Ranges
/// count characters of the input's text. Main thread only.
class TextInputBase
{
public:
    struct tRange
    {
        /// kNoLocation when there is no range.
        std::int64_t iLocation = kNoLocation;
        std::int64_t iLength = 0;

        static constexpr std::int64_t kNoLocation = -1;
    };

    TextInputBase() = default;
    virtual ~TextInputBase() = default;
    TextInputBase(const TextInputBase&) = delete;
    TextInputBase& operator=(const TextInputBase&) = delete;

    /// Not called by the platform view.
    virtual void textInputReserved() {}
    virtual tRange getSelectedRange() const = 0;
    /// Select-all discarded the marked text; the input selects its whole text.
    virtual void onSelectAll() = 0;
    /// The rectangle of the characters of `range`, in screen coordinates.
    virtual GP::Rect getRangeRect(const tRange& range) const = 0;
    virtual void setMarkedRange(const tRange& range) = 0;
    virtual tRange getMarkedRange() const = 0;
};

} // namespace Vel::UIA
