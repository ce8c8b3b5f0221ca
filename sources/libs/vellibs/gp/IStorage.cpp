// The storage interface: its out-of-line destructor anchors the virtual table, and the
// bounded seek of the storages over a block of known size.
#include "gp/IStorage.h"

namespace Vel::GP
{

IStorage::~IStorage() = default;

void IStorage::seekInside(std::int64_t offset, eSeekMode eMode, std::int64_t iSize,
                          std::int64_t& rPosition)
{
    std::int64_t iBase = 0;
    if (eMode == eFromCurrent)
    {
        if (!canTransfer())
            return;
        iBase = rPosition;
    }
    else if (eMode == eFromEnd)
    {
        iBase = iSize;
    }
    std::int64_t iTarget = 0;
    if (__builtin_add_overflow(iBase, offset, &iTarget) || iTarget < 0 || iTarget > iSize)
    {
        m_eState = eFailed;
        return;
    }
    rPosition = iTarget;
    m_eState = iTarget == iSize ? eEnd : eGood;
}

} // namespace Vel::GP
