// The application's shortcut map over an ordered map.
#include "ui-framework/AcceleratorManagerImplMap.h"

namespace Vel::UIA
{

namespace
{
/// Clears bits 17 to 23, among them the keypad flag: a keypad key falls back to its
/// main-keyboard twin.
constexpr std::uint32_t kWithoutKeypadBits = 0xFF01FFFF;
} // namespace

void AcceleratorManagerImplMap::add(std::uint32_t uKey, std::int32_t iCommand)
{
    m_mapCommands[uKey] = iCommand;
}

void AcceleratorManagerImplMap::removeAll()
{
    m_mapCommands.clear();
}

std::int32_t AcceleratorManagerImplMap::getCommand(std::uint32_t uKey)
{
    if (auto it = m_mapCommands.find(uKey); it != m_mapCommands.end())
        return it->second;
    if (auto it = m_mapCommands.find(uKey & kWithoutKeypadBits); it != m_mapCommands.end())
        return it->second;
    return 0;
}

} // namespace Vel::UIA
