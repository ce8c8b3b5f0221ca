// Making selectors, matching them against widgets, and their specificity.
#include "vwl/Selector.h"

#include "vwl/Widget.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Vel::VWL
{

namespace
{

// The weights are summed without a cap, so many small parts can reach the next larger one: 16
// attributes weigh 0x100, as much as one constrained state.
constexpr std::uint32_t kIdWeight = 0x1000000;
constexpr std::uint32_t kStyleWeight = 0x10000;
constexpr std::uint32_t kStateWeight = 0x100;
constexpr std::uint32_t kAttributeWeight = 0x10;
constexpr std::uint32_t kTypeWeight = 1;

std::uint32_t classWeight(vel::symbol symType, vel::symbol symStyle, vel::symbol symId,
                          const AttibuteSelector& attributes)
{
    std::uint32_t u = 0;
    if (symId != emptyStdString)
        u += kIdWeight;
    if (symStyle != emptyStdString)
        u += kStyleWeight;
    u += kAttributeWeight * static_cast<std::uint32_t>(attributes.getAttributes().size());
    if (symType != emptyStdString)
        u += kTypeWeight;
    return u;
}

// An empty part of the link sets no condition. Attributes are compared only on request, so that
// `mayApply` can leave them out.
bool doesLinkApply(const Selector::tParentSelector& link, const Widget& widget, bool bAttributes)
{
    if (link.symId != emptyStdString && link.symId != widget.getId())
        return false;
    if (link.symStyle != emptyStdString && link.symStyle != widget.getStyle())
        return false;
    if (!ClassSelector::doesTypeApply(link.symType, widget.getClass()))
        return false;
    return !bAttributes || link.attributes.doesApply(widget);
}

} // namespace

Selector::tParentSelector::tParentSelector(const std::string& strType, const std::string& strStyle,
                                           const std::string& strId, bool bDirect)
    : bDirectParent(bDirect)
{
    // Goes through `ClassSelector::set`, so the parts of a link are made in the same way as those
    // of a target.
    ClassSelector parts;
    parts.set(strType, strStyle, strId);
    symType = parts.m_symType;
    symStyle = parts.m_symStyle;
    symId = parts.m_symId;
}

Selector::Selector(int iLine, std::string strSourceName)
    : m_symSourceName(strSourceName.empty() ? emptyStdString : vel::symbol(strSourceName))
    , m_iLine(iLine)
{
}

// Sums the target, the constrained states and every parent link. A type with an id (0x1000001),
// one state (0x100) and a parent with a style and one attribute (0x10010) give 0x1010111.
std::uint32_t Selector::getSpecifity() const noexcept
{
    std::uint32_t u =
        classWeight(m_target.m_symType, m_target.m_symStyle, m_target.m_symId, m_targetAttributes);
    u += kStateWeight * m_states.countConstrained();
    for (const tParentSelector& link : m_collParents)
        u += classWeight(link.symType, link.symStyle, link.symId, link.attributes);
    return u;
}

// Tests the widget alone; neither its ancestors nor the states are looked at here.
bool Selector::doesTargetApply(const Widget& widget, bool bAttributes) const
{
    if (m_target.m_symId != emptyStdString && m_target.m_symId != widget.getId())
        return false;
    if (m_target.m_symStyle != emptyStdString && m_target.m_symStyle != widget.getStyle())
        return false;
    if (!m_target.doesClassIDapply(widget.getClass()))
        return false;
    return !bAttributes || m_targetAttributes.doesApply(widget);
}

bool Selector::doesWidgetApply(const Widget& widget, bool bAttributes) const
{
    if (!doesTargetApply(widget, bAttributes))
        return false;
    for (const Widget* pStart = &widget;;)
    {
        const Widget* pPosition = pStart;
        // Moves `pPosition` along, which is why it is a copy of `pStart`. Without parent links
        // this returns true at once, so `front()` below is reached only when there is a link.
        if (doesClassChainApply(pPosition, bAttributes))
            return true;
        // A null position means the chain ran past the root. A direct first link is tied to the
        // widget's own parent, so a higher start cannot satisfy it.
        if (!pPosition || m_collParents.front().bDirectParent)
            return false;
        pStart = pStart->getParent();
        if (!pStart)
            return false;
    }
}

// Climbs from the given position, each link going on where the previous one matched. The position
// is left null when the ancestors ran out, or at the ancestor that a direct link refused, and the
// caller tells the two apart by it.
bool Selector::doesClassChainApply(const Widget*& rpPosition, bool bAttributes) const
{
    for (const tParentSelector& link : m_collParents)
    {
        for (;;)
        {
            rpPosition = rpPosition->getParent();
            if (!rpPosition)
                return false;
            if (doesLinkApply(link, *rpPosition, bAttributes))
                break;
            if (link.bDirectParent)
                return false;
        }
    }
    return true;
}

// A test by type, style and id only. True means that the selector can match once attributes and
// states fit; false rules it out.
bool Selector::mayApply(const Widget& widget) const
{
    if (!doesTargetApply(widget, false))
        return false;
    if (m_collParents.empty())
        return true;
    // The ancestors, nearest first, and per ancestor whether the links so far can end there.
    // A link by any ancestor can follow from the nearest such place, a direct one only from
    // the place just below it; so each link is one pass over the ancestors, whatever the
    // number of ways a sheet's chain could be laid onto the tree.
    std::vector<const Widget*> collAncestors;
    for (const Widget* p = widget.getParent(); p; p = p->getParent())
        collAncestors.push_back(p);
    const std::size_t uDepth = collAncestors.size();
    // Index 0 is the widget itself; ancestor i sits at index i + 1.
    std::vector<char> collReached(uDepth + 1, 0);
    std::vector<char> collNext(uDepth + 1, 0);
    collReached[0] = 1;
    // For ancestors A, C, A, B, nearest first, and the links "any A", then "direct B", the first
    // pass marks indices 1 and 3. The second marks 4, because index 3 just below it was reached.
    for (const tParentSelector& link : m_collParents)
    {
        std::fill(collNext.begin(), collNext.end(), 0);
        bool bAny = false;
        bool bAfterReached = false;
        for (std::size_t u = 1; u <= uDepth; ++u)
        {
            // Once set it stays set for the rest of the pass, so a link by any ancestor can match
            // at every place above the nearest one reached.
            bAfterReached = bAfterReached || collReached[u - 1] != 0;
            const bool bFollows = link.bDirectParent ? collReached[u - 1] != 0 : bAfterReached;
            if (bFollows && doesLinkApply(link, *collAncestors[u - 1], false))
            {
                collNext[u] = 1;
                bAny = true;
            }
        }
        // With no place left for this link, the later ones have nothing to follow. This also
        // covers a widget without ancestors.
        if (!bAny)
            return false;
        collReached.swap(collNext);
    }
    return true;
}

} // namespace Vel::VWL
