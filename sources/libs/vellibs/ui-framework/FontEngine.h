// The process's font engine: the FreeType library object, the registered font data and the
// shared render caches.
#pragma once

#include <memory>

namespace Vel::UIA
{

namespace DETAIL
{
struct FontEngineImpl;
} // namespace DETAIL

/// Owns the engine's implementation. Render caches share it too, so a font that outlives
/// the engine (a static object at exit) still releases its face before the library.
class FontEngine
{
public:
    FontEngine();
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    /// What creation records carry; null after destruction.
    DETAIL::FontEngineImpl* handle() const { return m_pImpl.get(); }

private:
    std::shared_ptr<DETAIL::FontEngineImpl> m_pImpl;
};

/// The process-wide engine, made on first use from any thread; destroyed at exit.
FontEngine& getSystemFontEngine();

} // namespace Vel::UIA
