// The application's identity: its name and four-character signature, process-wide.
#pragma once

#include "gp/FileTypeMacMagic.h"

#include <cstddef>

namespace Vel::GP
{

/// Process-wide identity, set by the library start-up and read by message boxes and the
/// drag-and-drop formats. Not locked: it is set once before other threads start.
class Application
{
public:
    /// Room of the name, terminator included.
    static constexpr std::size_t kNameCapacity = 256;

    /// Copies at most 255 bytes of `pszName` (a longer name is cut, even inside a UTF-8
    /// sequence) and terminates it. Null leaves the name unchanged.
    static void setName(const char* pszName);
    static const char* getName() { return s_pAppName; }

    static void setSignature(FileTypeMacMagic signature) { s_appSignature = signature; }
    static FileTypeMacMagic getSignature() { return s_appSignature; }

    /// UTF-8, always terminated; "Velmora" until `setName`.
    static char s_pAppName[kNameCapacity];
    /// '????' until `setSignature`.
    static FileTypeMacMagic s_appSignature;
};

} // namespace Vel::GP
