// Handing addresses to the system's default handlers.
#include "ui-framework/External.h"

namespace Vel::UIA::External
{

bool openURL(const char* pszUrl)
{
    return pszUrl && openPreprocessedURL(pszUrl);
}

} // namespace Vel::UIA::External
