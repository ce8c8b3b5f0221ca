// Handing addresses to the system's default handlers.
#pragma once

namespace Vel::UIA::External
{

/// Asks the system to open `pszUrl` (UTF-8) with its default handler; false for a null
/// pointer, a text that is no valid absolute address, or a refusal. Nothing is logged.
bool openURL(const char* pszUrl);

/// `openURL` past its null check. The platform half defines it; it never runs a shell.
bool openPreprocessedURL(const char* pszUrl);

} // namespace Vel::UIA::External
