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

private:
    ClassSelector m_target;
    AttibuteSelector m_targetAttributes;
    std::vector<tParentSelector> m_collParents;
    StateSelector m_states;
    vel::symbol m_symSourceName;
    std::int32_t m_iLine;
};

} // namespace Vel::VWL
