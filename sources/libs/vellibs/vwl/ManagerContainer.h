// The widget library's resource manager: where the skin's pictures, style sheets and fonts
// come from, and the caches of the fonts and pictures made from them.
#pragma once

#include "gp/CharSequence.h"
#include "ui-framework/Font.h"
#include "ui-framework/PictureProperties.h"
#include "vwl/LazyPicture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vel::GP
{
class Stream;
} // namespace Vel::GP

namespace Vel::UIA
{
class Picture;
} // namespace Vel::UIA

namespace Vel::VWL
{

class StyleSheetManager;

/// One instance, made by `Lib::init` and deleted by `Lib::deInit`. Resources come either
/// from a folder "skin" beside the program or in the current folder (only there), or from the
/// program's resources folder "skin" and then the resources linked into the program; the
/// choice is made at the first request and kept. Missing resources give empty results and,
/// when asked for, a text to the diagnostic sinks; nothing missing is remembered, so every
/// request tries again. Main thread only.
class ManagerContainer
{
public:
    enum eResourceType : std::uint32_t
    {
        ePicture = 0,
        eStyleSheet = 1,
        eFont = 2,
    };
    /// Sub-folder of each type in a skin folder; the fourth entry is never read.
    static const char* const s_pResTypePath[4];
    /// Kind of each type among the linked resources; the fourth entry is never read.
    static const char* const s_pResTypes[4];

    enum eLocationMode : std::int32_t
    {
        eLocationUndecided = 0,
        eLocationBundleAndLinked = 1,
        eLocationSkinFolder = 2,
    };

    /// Orders font records by resource id, pixel size, options and name; the engine is not
    /// compared, so records that differ only there share one font.
    struct tCompareFontCreateData
    {
        bool operator()(const UIA::Font::CreateData& a, const UIA::Font::CreateData& b) const;
    };

    /// A picture cache entry: the file name, the properties applied to it and the scale its
    /// borders were multiplied by (1.5 and 2 read the same "@2x" file). The alpha flag is not
    /// compared: the reader sets the picture's own.
    struct tPictureKey
    {
        std::string m_strName;
        UIA::PictureProperties m_properties;
        float m_fScale = 1.0f;

        bool operator<(const tPictureKey& other) const;
    };

    ManagerContainer();
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;
    /// Fonts and pictures still held elsewhere live on.
    ~ManagerContainer();

    /// The library's instance; null outside `Lib::init` ... `Lib::deInit`.
    static ManagerContainer* get();
    /// The default style sheet's owner, made with this container.
    StyleSheetManager& getStyleSheetManager() const noexcept { return *m_upStyleSheetManager; }

    /// Empty name, resource id 1, 12 pixels, hinting as the library says, the system engine.
    /// Made once per process.
    const UIA::Font::CreateData& getDefaultFontData() const;
    /// Owned by the cache until the container goes; null when the font cannot be made.
    UIA::Font* getFont(const UIA::Font::CreateData& data);

    /// A stream at the resource's first byte, or null. `name` may hold sub-folders ("a/b.png");
    /// an empty or absolute name, one with a ".." part or a NUL byte is missing everywhere.
    std::shared_ptr<GP::Stream> getResourceStream(const GP::CharSequence<char>& name,
                                                  eResourceType eType, bool bReport);
    /// Decides where resources come from; the first `getResourceStream` calls it.
    void checkResourcesLocation();
    /// From the folder "skin" in the program's resources folder.
    std::shared_ptr<GP::Stream> getStreamFromBundleResources(const GP::CharSequence<char>& name,
                                                             eResourceType eType, bool bReport);
    /// From the resources linked into the program, by name.
    std::shared_ptr<GP::Stream> getStreamFromGPResources(const GP::CharSequence<char>& name,
                                                         eResourceType eType, bool bReport);

    /// A lazy picture that reads the file (its "@2x" variant at other scales) when first
    /// resolved. It refers to this container, which must outlive it.
    LazyPicture getImage(const std::string& strName, const UIA::PictureProperties& properties);
    /// Reads one picture file through the library's instance into `rspOut` (made when
    /// empty; emptied when the file cannot be decoded) and applies the properties, borders
    /// times `fScale`. Reports a missing file only at a scale of exactly 1.0. Nothing changes
    /// when the file is missing.
    static void loadImage(std::shared_ptr<UIA::Picture>& rspOut, const std::string& strName,
                          const UIA::PictureProperties& properties, float fScale);

private:
    std::shared_ptr<GP::Stream> openSkinFile(const std::string& strPath);
    std::shared_ptr<const UIA::Picture> loadCachedImage(const std::string& strName,
                                                        const UIA::PictureProperties& properties,
                                                        float fScale);

    std::unique_ptr<StyleSheetManager> m_upStyleSheetManager;
    std::int32_t m_iLocationMode = eLocationUndecided;
    std::string m_strSkinFolder;
    bool m_bBundleSkinMissing = false;
    std::map<UIA::Font::CreateData, std::shared_ptr<UIA::Font>, tCompareFontCreateData> m_mapFonts;
    std::map<tPictureKey, std::shared_ptr<UIA::Picture>> m_mapPictures;
};

} // namespace Vel::VWL
