// The engine's implementation over FreeType.
#include "ui-framework/FreeType.h"

namespace Vel::UIA::DETAIL
{

// Keeps font bytes by key and opens FreeType faces over them, each wrapped in a render cache.
// createRenderCache finds or registers the entry, and generateFontFace then answers its live cache
// for the size and hinting or opens a new face. Entries hold weak pointers, so the fonts decide
// how long a cache lives, while the bytes stay for later sizes.
FontEngineImpl::FontEngineImpl()
{
    mapFonts.max_load_factor(1.0f);
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr; // every face then fails to open
}

FontEngineImpl::~FontEngineImpl()
{
    // Each render cache is handed shared ownership of this object, so their faces are gone before
    // the library is closed.
    mapFonts.clear();
    if (library)
        FT_Done_FreeType(library);
}

namespace FreeType
{

FTFontData& addFont(FontEngineImpl& rEngine, const FontKey& key,
                    std::vector<unsigned char> collBytes)
{
    // The reference returned stays valid when later fonts are added, since unordered_map does not
    // move its elements.
    const auto [it, bAdded] = rEngine.mapFonts.try_emplace(key);
    if (bAdded)
    {
        it->second.collBytes = std::move(collBytes);
        it->second.mapCaches.max_load_factor(1.0f);
    }
    return it->second;
}

std::shared_ptr<FTRenderCache> createRenderCache(FontEngineImpl& rEngine, const FontKey& key,
                                                 const tFaceKey& faceKey,
                                                 std::vector<unsigned char> collBytes)
{
    const auto it = rEngine.mapFonts.find(key);
    if (it != rEngine.mapFonts.end())
        return generateFontFace(rEngine, it->second, faceKey);
    if (collBytes.empty())
        return nullptr;
    return generateFontFace(rEngine, addFont(rEngine, key, std::move(collBytes)), faceKey);
}

std::shared_ptr<FTRenderCache> generateFontFace(FontEngineImpl& rEngine, FTFontData& rEntry,
                                                const tFaceKey& faceKey)
{
    const auto it = rEntry.mapCaches.find(faceKey);
    if (it != rEntry.mapCaches.end())
    {
        if (auto pCache = it->second.lock())
            return pCache;
        // The expired entry has to go, or try_emplace below would keep it and the new cache would
        // never be shared.
        rEntry.mapCaches.erase(it);
    }
    if (!rEngine.library || faceKey.iPixelSize < 1 || faceKey.iPixelSize > kMaxPixelSize)
        return nullptr;

    FT_Face face = nullptr;
    // FreeType reads from this buffer for as long as the face is open, so the entry's bytes must
    // not change or move.
    if (FT_New_Memory_Face(rEngine.library, rEntry.collBytes.data(),
                           static_cast<FT_Long>(rEntry.collBytes.size()), 0, &face) != 0)
        return nullptr;
    // Every metric divides by the units per EM, which a bitmap-only face leaves at 0.
    if (face->units_per_EM == 0 || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(faceKey.iPixelSize)) != 0)
    {
        // No cache owns the face yet, so it is released here.
        FT_Done_Face(face);
        return nullptr;
    }
    auto pCache = std::make_shared<FTRenderCache>(rEngine.shared_from_this(), face,
                                                  faceKey.iPixelSize, faceKey.bHinting);
    rEntry.mapCaches.try_emplace(faceKey, pCache);
    return pCache;
}

} // namespace FreeType

} // namespace Vel::UIA::DETAIL
