// The process's font engine.
#include "ui-framework/FontEngine.h"

#include "ui-framework/FreeType.h"

namespace Vel::UIA
{

// Makes the implementation under a shared_ptr, which shared_from_this in generateFontFace needs,
// and keeps one process-wide engine in a function-local static.
FontEngine::FontEngine()
    : m_pImpl(std::make_shared<DETAIL::FontEngineImpl>())
{
}

FontEngine::~FontEngine()
{
    m_pImpl.reset();
}

FontEngine& getSystemFontEngine()
{
    static FontEngine s_engine;
    return s_engine;
}

} // namespace Vel::UIA
