// The application's identity.
#include "gp/Application.h"

#include <cstring>

namespace Vel::GP
{

// Keeps the process's name and signature in static storage, with defaults that hold until a setter
// runs.
char Application::s_pAppName[Application::kNameCapacity] = "Velmora";
FileTypeMacMagic Application::s_appSignature{0x3F3F3F3Fu};

void Application::setName(const char* pszName)
{
    if (!pszName)
        return;
    // The bound leaves room for the terminator: a 300-byte name copies 255 bytes and index 255
    // becomes zero.
    const std::size_t uLength = ::strnlen(pszName, kNameCapacity - 1);
    std::memcpy(s_pAppName, pszName, uLength);
    s_pAppName[uLength] = '\0';
}

} // namespace Vel::GP
