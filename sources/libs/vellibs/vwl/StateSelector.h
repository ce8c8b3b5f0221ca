// The state conditions of a selector's target.
#pragma once

#include "gp/Symbol.h"

#include <array>
#include <cstdint>

namespace Vel::VWL
{

class Widget;

class StateSelector
{
public:
    enum eState : std::uint32_t
    {
        eStateEnabled = 0,
        eStateSelected,
        eStateDown,
        eStateOver,
        eStateFocus,
        eStateInput,
        eStateDormant,
        eStateCount,
    };

    /// The value of one condition.
    enum eCondition : std::int32_t
    {
        eMustNotHold = 0,
        eMustHold = 1,
        eFree = 2,
    };

    /// One state and its test, in the order of the conditions.
    struct tDescriptor
    {
        vel::symbol symName;
        bool (*fnHolds)(const Widget& widget);
    };
    static const tDescriptor s_StateDescriptors[eStateCount];

    /// All seven conditions free.
    StateSelector();

    /// Makes the named state ("enabled", "selected", "down", "over", "focus", "input",
    /// "dormant") required or forbidden; any other name changes nothing.
    void setState(vel::symbol symName, bool bMustHold);

    std::int32_t getCondition(eState eWhich) const { return m_collConditions.at(eWhich); }

    /// Tests only the constrained states, in order; false at the first that fails.
    bool doesApply(const Widget& widget) const;
    /// How many of the seven are not free.
    std::uint32_t countConstrained() const noexcept;

private:
    std::array<std::int32_t, eStateCount> m_collConditions;
};

} // namespace Vel::VWL
