// In-process drag data format.
#include "ui-framework/InternalClipBoardFormat.h"

#include "ui-framework/DragDropManager.h"

#include <cstring>

namespace Vel::UIA
{

// Carries a running drag across a raw byte channel as its token alone, while the data pointer and
// source window stay in the process. Writing copies out the token; reading hands it to
// DragDropManager, which looks up the matching drag.
InternalClipBoardFormat::InternalClipBoardFormat()
    : RawDataClipBoardFormat(s_InternalClipboardFormat_UIA)
{
}

InternalClipBoardFormat::InternalClipBoardFormat(const Token& token,
                                                 std::shared_ptr<DragDropData> spData,
                                                 WindowBase* pSource)
    : RawDataClipBoardFormat(s_InternalClipboardFormat_UIA)
    , m_token(token)
    , m_spData(std::move(spData))
    , m_pSource(pSource)
{
}

bool InternalClipBoardFormat::readRawData(const void* pBytes, std::size_t uLength)
{
    // Cleared before any check, so a failed read into a reused object cannot leave the previous
    // drag's data behind.
    m_spData.reset();
    m_pSource = nullptr;
    if (!pBytes || uLength != sizeof(Token))
        return false;
    Token token;
    std::memcpy(token.data(), pBytes, token.size());
    if (!DragDropManager::findRunningDrag(token, m_spData, m_pSource))
        return false;
    // Stored only after a match; a failed read keeps the old token.
    m_token = token;
    return true;
}

// The caller provides room for getRawDataSize() bytes.
bool InternalClipBoardFormat::writeRawData(void* pBytes) const
{
    std::memcpy(pBytes, m_token.data(), m_token.size());
    return true;
}

} // namespace Vel::UIA
