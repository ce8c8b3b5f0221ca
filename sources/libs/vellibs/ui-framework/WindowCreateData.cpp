// The description of a window to create.
#include "ui-framework/WindowCreateData.h"

#include <cstring>

namespace Vel::UIA
{

void WindowCreateData::setTitle(const char* pszText)
{
    const std::size_t uLength = std::strlen(pszText);
    // Only grows: a shorter title keeps the old bytes behind its terminator.
    if (title.size() < uLength + 1)
        title.resize(uLength + 1, '\0');
    std::memcpy(title.data(), pszText, uLength + 1);
    uGivenFields |= kTitleGiven;
}

} // namespace Vel::UIA
