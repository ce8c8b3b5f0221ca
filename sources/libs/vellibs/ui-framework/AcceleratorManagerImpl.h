// The application's map from shortcut keys to commands.
#pragma once

#include <cstdint>

namespace Vel::UIA
{

/// Keys carry the framework's modifier bits in their high byte (KeyCodes.h).
class AcceleratorManagerImpl
{
public:
    AcceleratorManagerImpl() = default;
    virtual ~AcceleratorManagerImpl() = default;
    AcceleratorManagerImpl(const AcceleratorManagerImpl&) = delete;
    AcceleratorManagerImpl& operator=(const AcceleratorManagerImpl&) = delete;

    /// Inserts or overwrites.
    virtual void add(std::uint32_t uKey, std::int32_t iCommand) = 0;
    virtual void removeAll() = 0;
    /// The command of `uKey`, else that of the same key without the keypad flag, else 0.
    virtual std::int32_t getCommand(std::uint32_t uKey) = 0;
};

} // namespace Vel::UIA
