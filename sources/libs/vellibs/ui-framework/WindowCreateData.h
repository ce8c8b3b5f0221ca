// The description of a window to create (reached as WindowBase::CreateData).
#pragma once

#include "gp/Rect.h"

#include <cstdint>
#include <vector>

namespace Vel::UIA
{

class WindowBase;

struct WindowCreateData
{
    // Bits of `uGivenFields`; 0x04 has no meaning here.
    static constexpr std::uint32_t kSizeGiven = 0x01;
    static constexpr std::uint32_t kPositionGiven = 0x02;
    static constexpr std::uint32_t kTitleGiven = 0x10;
    static constexpr std::uint32_t kBackgroundGiven = 0x20;
    static constexpr std::uint32_t kParentGiven = 0x40;

    std::uint32_t uGivenFields = 0;
    /// Interpreted by the platform window.
    std::uint32_t uStyle = 0;
    // Not read in this program.
    bool bFlag1 = false;
    bool bFlag2 = true;
    bool bFlag3 = false;
    bool bAllowResourceScaling = false;
    /// Position (left, top) and size (right - left, bottom - top) of the content.
    GP::Rect rect;
    /// Zero-terminated UTF-8; empty until a title is set.
    std::vector<char> title;
    std::uint32_t uBackgroundColour = 0; ///< 0xAARRGGBB
    WindowBase* pParent = nullptr;

    /// Copies the text with its terminator into the title and marks the title given.
    void setTitle(const char* pszText);
    /// The title, or "" when none was set.
    const char* getTitle() const { return title.empty() ? "" : title.data(); }
    bool getAllowResourceScaling() const { return bAllowResourceScaling; }
};

} // namespace Vel::UIA
