// In-process drag data as a format.
#pragma once

#include "ui-framework/RawDataClipBoardFormat.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Vel::UIA
{

class DragDropData;
class WindowBase;

/// The in-process data of a drag started here and its source window. Its 16 raw bytes are
/// the running drag's random token, never pointers: reading takes the data only from the
/// drag this process runs now, when the token matches and the source window still lives,
/// so bytes from anywhere else yield nothing.
class InternalClipBoardFormat : public RawDataClipBoardFormat
{
public:
    using Token = std::array<std::uint8_t, 16>;

    /// Empty, for reading.
    InternalClipBoardFormat();
    /// For the running drag of `token`.
    InternalClipBoardFormat(const Token& token, std::shared_ptr<DragDropData> spData,
                            WindowBase* pSource);

    static const ClipBoardFormatHandle& FormatHandle() { return s_InternalClipboardFormat_UIA; }

    /// False, taking nothing, unless the bytes are the running drag's token.
    bool readRawData(const void* pBytes, std::size_t uLength) override;
    bool writeRawData(void* pBytes) const override;
    /// 16.
    std::size_t getRawDataSize() const override { return sizeof(Token); }

    DragDropData* getData() const noexcept { return m_spData.get(); }
    WindowBase* getSourceWindow() const noexcept { return m_pSource; }

private:
    Token m_token{};
    std::shared_ptr<DragDropData> m_spData;
    WindowBase* m_pSource = nullptr;
};

} // namespace Vel::UIA
