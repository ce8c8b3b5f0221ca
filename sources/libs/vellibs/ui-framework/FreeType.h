// The engine's implementation over FreeType: registered font data by key and the faces
// opened over it.
#pragma once

#include "ui-framework/FTRenderCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Vel::UIA::DETAIL
{

/// A resource id (not 0), or the name a font was registered under.
using FontKey = std::variant<std::uint32_t, std::string>;

struct tFaceKey
{
    std::int32_t iPixelSize = 0;
    bool bHinting = false;
    bool operator==(const tFaceKey&) const = default;
};

struct tFaceKeyHash
{
    std::size_t operator()(const tFaceKey& key) const noexcept
    {
        return std::hash<std::int64_t>()(std::int64_t{key.iPixelSize} << 1 | key.bHinting);
    }
};

/// One registered font: its bytes (kept as long as the engine's implementation lives) and
/// its render caches by size and hinting.
struct FTFontData
{
    std::vector<unsigned char> collBytes;
    std::unordered_map<tFaceKey, std::weak_ptr<FTRenderCache>, tFaceKeyHash> mapCaches;
};

/// Shared by the engine and every render cache; the last owner releases the library.
struct FontEngineImpl : std::enable_shared_from_this<FontEngineImpl>
{
    FontEngineImpl();
    ~FontEngineImpl();
    FontEngineImpl(const FontEngineImpl&) = delete;
    FontEngineImpl& operator=(const FontEngineImpl&) = delete;

    FT_Library library = nullptr;
    std::unordered_map<FontKey, FTFontData> mapFonts;
};

namespace FreeType
{

/// Pixel sizes outside 1 to this open no face: a glyph of this size already takes a quarter
/// of a megabyte.
constexpr std::int32_t kMaxPixelSize = 512;

/// Registers the bytes under the key; a key registered already keeps its bytes and the new
/// ones are dropped.
FTFontData& addFont(FontEngineImpl& rEngine, const FontKey& key,
                    std::vector<unsigned char> collBytes);
/// The key's entry, registered with `collBytes` when there is none (null then for no bytes),
/// and its face for (size, hinting).
std::shared_ptr<FTRenderCache> createRenderCache(FontEngineImpl& rEngine, const FontKey& key,
                                                 const tFaceKey& faceKey,
                                                 std::vector<unsigned char> collBytes);
/// The live cache for (size, hinting), else a new face over the entry's bytes; null when
/// FreeType cannot open it, it has no Unicode map or no units per EM (bitmap-only), or the
/// size is out of range.
std::shared_ptr<FTRenderCache> generateFontFace(FontEngineImpl& rEngine, FTFontData& rEntry,
                                                const tFaceKey& faceKey);

} // namespace FreeType

} // namespace Vel::UIA::DETAIL
