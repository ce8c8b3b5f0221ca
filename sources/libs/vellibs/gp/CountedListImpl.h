// Intrusive doubly linked list with an item count, the storage of rectangle regions.
#pragma once

#include <cstdint>

namespace Vel::GP::DETAIL
{

/// One list item: the links and the value. Items are raw storage of an allocator; the list
/// that holds an item owns it.
template <typename T>
struct ListItem
{
    ListItem* pPrev;
    ListItem* pNext;
    T value;
};

/// The list part of a container: first and last item and their count. The items belong to
/// the list; `TOwner::implDeleteItem(TItem*)` (static) returns one to wherever it came from,
/// and the destructor returns every item left.
template <typename TItem, typename TOwner>
class CountedListImpl
{
public:
    constexpr CountedListImpl() noexcept = default;
    CountedListImpl(const CountedListImpl&) = delete;
    CountedListImpl& operator=(const CountedListImpl&) = delete;
    ~CountedListImpl() { deleteAll(); }

    TItem* getFirst() const noexcept { return m_pFirst; }
    TItem* getLast() const noexcept { return m_pLast; }
    std::int32_t getCount() const noexcept { return m_iCount; }

protected:
    /// Links `pItem` before `pBefore`, or at the end when `pBefore` is null.
    void linkBefore(TItem* pItem, TItem* pBefore) noexcept
    {
        pItem->pNext = pBefore;
        TItem* pPrev = pBefore ? pBefore->pPrev : m_pLast;
        pItem->pPrev = pPrev;
        if (pPrev)
            pPrev->pNext = pItem;
        else
            m_pFirst = pItem;
        if (pBefore)
            pBefore->pPrev = pItem;
        else
            m_pLast = pItem;
        ++m_iCount;
    }
    void linkLast(TItem* pItem) noexcept
    {
        pItem->pNext = nullptr;
        pItem->pPrev = m_pLast;
        if (m_pLast)
            m_pLast->pNext = pItem;
        else
            m_pFirst = pItem;
        m_pLast = pItem;
        ++m_iCount;
    }
    void unlink(TItem* pItem) noexcept
    {
        if (pItem->pPrev)
            pItem->pPrev->pNext = pItem->pNext;
        else
            m_pFirst = pItem->pNext;
        if (pItem->pNext)
            pItem->pNext->pPrev = pItem->pPrev;
        else
            m_pLast = pItem->pPrev;
        --m_iCount;
    }
    /// Unlinks and returns every item; the count becomes 0.
    void deleteAll() noexcept
    {
        TItem* pItem = m_pFirst;
        m_pFirst = m_pLast = nullptr;
        m_iCount = 0;
        while (pItem)
        {
            TItem* pNext = pItem->pNext;
            TOwner::implDeleteItem(pItem);
            pItem = pNext;
        }
    }
    /// Takes over the whole list of `other`, which is left without items; this list must be
    /// empty.
    void takeList(CountedListImpl& other) noexcept
    {
        m_pFirst = other.m_pFirst;
        m_pLast = other.m_pLast;
        m_iCount = other.m_iCount;
        other.m_pFirst = other.m_pLast = nullptr;
        other.m_iCount = 0;
    }

    TItem* m_pFirst = nullptr;
    TItem* m_pLast = nullptr;
    std::int32_t m_iCount = 0;
};

} // namespace Vel::GP::DETAIL
