// The application's shortcut map over an ordered map.
#pragma once

#include "ui-framework/AcceleratorManagerImpl.h"

#include <map>

namespace Vel::UIA
{

class AcceleratorManagerImplMap : public AcceleratorManagerImpl
{
public:
    void add(std::uint32_t uKey, std::int32_t iCommand) override;
    void removeAll() override;
    std::int32_t getCommand(std::uint32_t uKey) override;

    std::size_t size() const { return m_mapCommands.size(); }

private:
    std::map<std::uint32_t, std::int32_t> m_mapCommands;
};

} // namespace Vel::UIA
