// One selector of a style rule: the target's class parts, attribute and state conditions,
// and the chain of ancestors it must sit under.
#pragma once

#include "gp/Symbol.h"
#include "vwl/AttibuteSelector.h"
#include "vwl/ClassSelector.h"
#include "vwl/StateSelector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vel::VWL
{

class Widget;

class Selector
{
public:
    /// One ancestor the target must sit under.
    struct tParentSelector
    {
        /// Three texts interned as by `ClassSelector::set`; no attribute conditions.
        tParentSelector(const std::string& strType, const std::string& strStyle,
                        const std::string& strId, bool bDirect);

        vel::symbol symType;
        vel::symbol symStyle;
        vel::symbol symId;
        AttibuteSelector attributes;
        /// True: the very next ancestor ("::"); false: any ancestor (whitespace).
        bool bDirectParent;
    };

    /// An empty target without conditions or links, all states free.
    Selector(int iLine, std::string strSourceName);

    ClassSelector& getTarget() noexcept { return m_target; }
    const ClassSelector& getTarget() const noexcept { return m_target; }
    AttibuteSelector& getTargetAttributes() noexcept { return m_targetAttributes; }
    const AttibuteSelector& getTargetAttributes() const noexcept { return m_targetAttributes; }
    /// Nearest ancestor first.
    std::vector<tParentSelector>& getParents() noexcept { return m_collParents; }
    const std::vector<tParentSelector>& getParents() const noexcept { return m_collParents; }
    StateSelector& getStates() noexcept { return m_states; }
    const StateSelector& getStates() const noexcept { return m_states; }
    vel::symbol getSourceName() const noexcept { return m_symSourceName; }
    std::int32_t getLine() const noexcept { return m_iLine; }

    /// Ids 0x1000000, styles 0x10000, constrained target states 0x100, attribute names 0x10
    /// and types 1, over the target and every link, modulo 2^32.
    std::uint32_t getSpecifity() const noexcept;
    /// The target's class parts, its attributes when `bAttributes`, then the parent chain,
    /// whose first link is retried further up unless it is a direct one. States are not
    /// tested.
    bool doesWidgetApply(const Widget& widget, bool bAttributes) const;
    /// Walks the links from `rpPosition` upwards; leaves it where the walk stopped, or null
    /// when it ran out of ancestors.
    bool doesClassChainApply(const Widget*& rpPosition, bool bAttributes) const;
    /// `doesWidgetApply` without any attribute condition.
    bool doClassIdsApply(const Widget& widget) const { return doesWidgetApply(widget, false); }
    /// Whether some values of the attributes could make `doesWidgetApply` hold: attribute
    /// conditions count as holding and every link may take any ancestor that fits, not only
    /// the nearest. The style caches keep the rules that pass this, so that they never lose
    /// one that applies.
    bool mayApply(const Widget& widget) const;

private:
    bool doesTargetApply(const Widget& widget, bool bAttributes) const;

    ClassSelector m_target;
    AttibuteSelector m_targetAttributes;
    std::vector<tParentSelector> m_collParents;
    StateSelector m_states;
    vel::symbol m_symSourceName;
    std::int32_t m_iLine;
};

} // namespace Vel::VWL
