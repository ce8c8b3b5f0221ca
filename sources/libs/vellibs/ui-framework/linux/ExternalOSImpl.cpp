// Handing addresses to the desktop's default handlers through GIO, never a shell.
#include "ui-framework/External.h"

#include <gio/gio.h>

namespace Vel::UIA
{

bool External::openPreprocessedURL(const char* pszUrl)
{
    // Only an absolute address with a scheme: anything else would be taken as a path. GLib's
    // parser lets spaces and control characters through, which no address may hold.
    for (const char* p = pszUrl; *p; ++p)
    {
        if (static_cast<unsigned char>(*p) <= 0x20 || *p == 0x7F)
            return false;
    }
    if (!g_uri_is_valid(pszUrl, G_URI_FLAGS_NONE, nullptr))
        return false;
    GError* pError = nullptr;
    const gboolean bLaunched = g_app_info_launch_default_for_uri(pszUrl, nullptr, &pError);
    g_clear_error(&pError);
    return bLaunched;
}

} // namespace Vel::UIA
