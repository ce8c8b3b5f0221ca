// A storage over a block of memory, either the caller's or an owned one that grows.
#pragma once

#include "gp/IStorage.h"

namespace Vel::GP
{

/// A storage over a memory block. Over the caller's block (`init`) it neither owns nor
/// grows it; an owned block (`initOwned`) grows on writes past its end by a fixed step or
/// by a factor of its size. Writes need write access: a block given for reading may be
/// constant data.
class MemoryStorage : public IStorage
{
public:
    MemoryStorage() = default;
    ~MemoryStorage() override;

    /// A storage over the caller's block, which must outlive it; position 0, state eGood.
    bool init(eAccessMode eAccess, void* pData, std::size_t size);
    /// An owned, zeroed block of `size` bytes for reading and writing that grows by
    /// `growthStep` bytes, else by `growthFactor` times its size. False when the block
    /// cannot be allocated.
    bool initOwned(std::size_t size, std::size_t growthStep, float growthFactor);
    /// Frees owned data and returns to the closed state.
    void close();

    std::size_t read(void* pBuffer, std::size_t count) override;
    std::size_t write(const void* pData, std::size_t count) override;
    std::int64_t getPos64() override;
    void seek64(std::int64_t offset, eSeekMode eMode) override;

    /// Makes room for `count` bytes at the position; returns how many fit. When nothing
    /// can grow the state becomes eFailed and the room left is returned.
    std::size_t growFor(std::size_t count);

    const void* getData() const { return m_pData; }
    std::int64_t getSize() const { return m_iSize; }

private:
    std::size_t roomLeft() const;

    bool m_bOwnsData = false;
    bool m_bFixedSize = true;
    unsigned char* m_pData = nullptr;
    std::int64_t m_iSize = 0;
    std::size_t m_uGrowthStep = 0;
    float m_fGrowthFactor = 0.0f;
    std::int64_t m_iPosition = 0;
};

} // namespace Vel::GP
