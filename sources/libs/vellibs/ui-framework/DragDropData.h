// In-process drag data and the registered formats that tell such data apart.
#pragma once

#include <cstdint>

namespace Vel::UIA
{

/// A registered in-process format (`DragDropManager::registerFormat`).
class DragDropFormat
{
public:
    explicit DragDropFormat(std::uint32_t uId)
        : m_uId(uId)
    {
    }
    std::uint32_t getId() const noexcept { return m_uId; }

private:
    std::uint32_t m_uId;
};

/// Data a drag carries inside this process; a source derives its own record from it. The
/// drag-and-drop manager holds it while the drag runs.
class DragDropData
{
public:
    explicit DragDropData(std::uint32_t uFormatId)
        : m_uFormatId(uFormatId)
    {
    }
    DragDropData(const DragDropData&) = default;
    DragDropData& operator=(const DragDropData&) = default;
    virtual ~DragDropData() = default;

    std::uint32_t getFormatId() const noexcept { return m_uFormatId; }

private:
    std::uint32_t m_uFormatId;
};

} // namespace Vel::UIA
