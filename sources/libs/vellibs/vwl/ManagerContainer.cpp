// The resource manager: the skin-folder search, resource streams, and the font and picture
// caches.
#include "vwl/ManagerContainer.h"

#include "gp/Bundle.h"
#include "gp/DebugTrace.h"
#include "gp/Endian.h"
#include "gp/FileStream.h"
#include "gp/Filesystem.h"
#include "gp/ResourceStream.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/HiDPIUrl.h"
#include "ui-framework/Picture.h"
#include "vwl/Lib.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/StyleSheetManager.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <fmt/format.h>

#include <cmath>
#include <string_view>
#include <tuple>
#include <utility>

namespace Vel::VWL
{

namespace
{

namespace fs = boost::filesystem;

/// Any kind of entry counts, a plain file or a dangling link included.
bool entryExists(const fs::path& path)
{
    // The error code keeps a failed look-up from throwing; an entry that cannot be examined then
    // counts as absent.
    boost::system::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

/// Names come from the skin's sheets and may name sub-folders, but must stay inside the
/// type's folder; the linked look-up takes a terminated name, so a NUL byte would cut it.
bool isAcceptableName(std::string_view name)
{
    // The empty test must come first, because `front` needs at least one character.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    // Checks the name one "/"-separated part at a time. "a/../b.png" is refused at its second
    // part, while "a..b.png" passes because only a part that is exactly ".." counts.
    for (std::size_t uStart = 0;;)
    {
        const std::size_t uEnd = name.find('/', uStart);
        // In the last part `uEnd` is npos, so the count is far too large and `substr` cuts it at
        // the end of the name.
        if (name.substr(uStart, uEnd - uStart) == "..")
            return false;
        if (uEnd == std::string_view::npos)
            return true;
        uStart = uEnd + 1;
    }
}

// Guards the index into `s_pResTypePath`. The enumeration is unsigned, so one comparison covers
// both ends of the range.
bool isKnownType(ManagerContainer::eResourceType eType)
{
    return eType <= ManagerContainer::eFont;
}

/// The type's sub-folder joined with the name; "/" is the separator of both.
std::string skinRelativePath(std::string_view name, ManagerContainer::eResourceType eType)
{
    // `eType` must have passed `isKnownType`: the table's last entry is null and no string can be
    // made from it. "a/b.png" as `ePicture` gives "pictures/a/b.png".
    std::string strPath = ManagerContainer::s_pResTypePath[eType];
    strPath += '/';
    strPath += name;
    return strPath;
}

} // namespace

// Indexed by `eResourceType`, so the order here must follow the enumeration's values.
const char* const ManagerContainer::s_pResTypePath[4] = {"pictures", "stylesheets", "fonts",
                                                         nullptr};
const char* const ManagerContainer::s_pResTypes[4] = {"PICTURE", "STYLESHEET", "TTFd", nullptr};

// Compares field by field and reaches the name only when the three numbers are equal. Both tuples
// must list the same fields in the same order, or the map's ordering breaks. The id is compared as
// unsigned, so negative ids sort after the positive ones.
bool ManagerContainer::tCompareFontCreateData::operator()(const UIA::Font::CreateData& a,
                                                          const UIA::Font::CreateData& b) const
{
    return std::forward_as_tuple(static_cast<std::uint32_t>(a.iResourceId), a.iPixelSize,
                                 a.uOptions, a.strName) <
           std::forward_as_tuple(static_cast<std::uint32_t>(b.iResourceId), b.iPixelSize,
                                 b.uOptions, b.strName);
}

bool ManagerContainer::tPictureKey::operator<(const tPictureKey& other) const
{
    // One lambda builds the tuple for both sides, so the field order cannot differ between them.
    // The name goes in as a view into the key, which avoids copying a string at each comparison.
    // Of the resizable bits only the two that `loadImage` applies take part.
    const auto fields = [](const tPictureKey& key)
    {
        const UIA::PictureProperties& p = key.m_properties;
        return std::make_tuple(std::string_view(key.m_strName), p.getNumAnimations(),
                               p.getFixedTop(), p.getFixedBottom(), p.getFixedLeft(),
                               p.getFixedRight(), p.getAnimationOrientation(),
                               p.getResizableBits() & 3u, key.m_fScale);
    };
    return fields(*this) < fields(other);
}

ManagerContainer::ManagerContainer()
{
    // In the body: parsing the built-in sheet may reach the caches, which are made by now.
    m_upStyleSheetManager = std::make_unique<StyleSheetManager>(*this);
}

// The members go in reverse order: the caches first, the sheets that refer to them last.
ManagerContainer::~ManagerContainer() = default;

ManagerContainer* ManagerContainer::get()
{
    return Lib::getManagerContainer();
}

const UIA::Font::CreateData& ManagerContainer::getDefaultFontData() const
{
    // The lambda runs at the first call only, so the hinting flag and the engine handle are the
    // ones of that moment.
    static const UIA::Font::CreateData s_data = []
    {
        UIA::Font::CreateData data;
        data.iResourceId = 1;
        data.iPixelSize = 12;
        data.uOptions = Lib::isFontHintingEnabled() ? UIA::Font::eOptionHinting : 0;
        data.pEngine = UIA::getSystemFontEngine().handle();
        return data;
    }();
    return s_data;
}

UIA::Font* ManagerContainer::getFont(const UIA::Font::CreateData& data)
{
    // A new record gets an empty entry, a known one gives the entry it has. When no font can be
    // made the entry stays empty, and the test below treats it like a new one at the next request.
    // The reference stays valid while a stream is opened, since map entries do not move.
    auto& spFont = m_mapFonts.try_emplace(data).first->second;
    if (!spFont)
    {
        // A font by resource id or by family needs no file; with id 0 the family font's
        // creation fails and it stays without glyphs.
        if (data.iResourceId != 0 || (data.uOptions & UIA::Font::eOptionFamily) != 0)
            spFont = std::make_shared<UIA::Font>(data);
        else if (const auto spStream = getResourceStream(data.strName, eFont, true))
            spFont = std::make_shared<UIA::Font>(*spStream, data);
    }
    return spFont.get();
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(const GP::CharSequence<char>& name,
                                                                eResourceType eType, bool bReport)
{
    // Deciding this late lets `Lib::setSearchSkinDirectory` take effect up to the first request;
    // later changes are ignored.
    if (m_iLocationMode == eLocationUndecided)
        checkResourcesLocation();
    // Comes before the type is used as a table index. An unknown type gives null without a report,
    // even with `bReport` set.
    if (!isKnownType(eType))
        return {};

    switch (m_iLocationMode)
    {
    case eLocationSkinFolder:
    {
        // Built before the name is checked because the report below quotes it; a refused name is
        // never opened. With the folder "/app/skin", the picture "a.png" becomes
        // "/app/skin/pictures/a.png".
        const std::string strPath = m_strSkinFolder + '/' + skinRelativePath(name.view(), eType);
        if (isAcceptableName(name.view()))
        {
            if (auto spStream = openSkinFile(strPath))
                return spStream;
        }
        if (bReport)
            StyleSheetErrorsLogSource::send(fmt::format(
                "VWL::ManagerContainer::getResourceStream - can't find resource: {0}", strPath));
        // No fallback in this mode: a file absent from the skin folder is not looked for in the
        // bundle or among the linked resources.
        return {};
    }
    case eLocationBundleAndLinked:
        // Set once by `checkResourcesLocation`, this flag saves a useless file access, and its
        // warning, at each request.
        if (!m_bBundleSkinMissing)
        {
            // With `bReport` set, a miss here sends its own warning even when the linked resources
            // then supply the stream.
            if (auto spStream = getStreamFromBundleResources(name, eType, bReport))
                return spStream;
        }
        return getStreamFromGPResources(name, eType, bReport);
    default:
        if (GP::DebugTrace::isGroupEnabled(""))
            GP::DebugTrace::printLine(
                "",
                "VWL::ManagerContainer::getResourceStream - can't determin proper resource path");
        return {};
    }
}

void ManagerContainer::checkResourcesLocation()
{
    // The first decision stands, even if a skin folder appears or goes away afterwards.
    if (m_iLocationMode != eLocationUndecided)
        return;
    // With the search off no folder is examined and `m_bBundleSkinMissing` stays false, so each
    // request tries the bundle before the linked resources.
    if (!Lib::getSearchSkinDirectory())
    {
        m_iLocationMode = eLocationBundleAndLinked;
        return;
    }

    const std::string& strBundle = vel::system::get_current_bundle_path();
    if (!strBundle.empty())
    {
        // The folder beside the program wins over the one in the current folder. For the bundle
        // "/opt/app/main" it is "/opt/app/skin".
        const fs::path besideBundle =
            vel::filesystem::from_utf8_string(strBundle).parent_path() / "skin";
        if (entryExists(besideBundle))
        {
            m_iLocationMode = eLocationSkinFolder;
            m_strSkinFolder = vel::filesystem::to_utf8_string(besideBundle);
            return;
        }
    }

    // A current folder that cannot be determined is passed over instead of throwing.
    boost::system::error_code error;
    const fs::path currentFolder = fs::current_path(error);
    if (!error && entryExists(currentFolder / "skin"))
    {
        m_iLocationMode = eLocationSkinFolder;
        // The folder's path is stored, not just "skin", so a later change of the current folder
        // does not move the skin.
        m_strSkinFolder = vel::filesystem::to_utf8_string(currentFolder / "skin");
        return;
    }

    m_iLocationMode = eLocationBundleAndLinked;
    const std::string& strResources = vel::system::get_current_bundle_resources_path();
    // The empty test must come first: an empty path joined with "skin" would name an entry in the
    // current folder instead.
    if (strResources.empty() ||
        !entryExists(vel::filesystem::from_utf8_string(strResources) / "skin"))
        m_bBundleSkinMissing = true;
}

std::shared_ptr<GP::Stream>
ManagerContainer::getStreamFromBundleResources(const GP::CharSequence<char>& name,
                                               eResourceType eType, bool bReport)
{
    // These two early returns and the one for an empty resources folder send no report; only a
    // refused name or a file that cannot be opened does.
    if (!GP::getCurrentDSOHandle() || !isKnownType(eType))
        return {};
    const std::string& strResources = vel::system::get_current_bundle_resources_path();
    if (strResources.empty())
        return {};

    if (isAcceptableName(name.view()))
    {
        if (auto spStream =
                openSkinFile(strResources + "/skin/" + skinRelativePath(name.view(), eType)))
            return spStream;
    }
    if (bReport)
        StyleSheetErrorsLogSource::send(fmt::format(
            "VWL::ManagerContainer::getResourceStream - warning: can't load resource {} from app "
            "bundle",
            name.view()));
    return {};
}

std::shared_ptr<GP::Stream>
ManagerContainer::getStreamFromGPResources(const GP::CharSequence<char>& name, eResourceType eType,
                                           bool bReport)
{
    // No bundle resource map here: the compiled-resource table is the only linked source.
    if (isAcceptableName(name.view()) && isKnownType(eType))
    {
        // The look-up takes the name alone, without the type's sub-folder, so a picture and a
        // style sheet of the same name reach the same linked resource. The type is only checked
        // for being known.
        auto spStream = std::make_shared<GP::ResourceStream>();
        if (spStream->initWithCompiledResource(name.str().c_str()))
            return spStream;
    }
    if (bReport)
        StyleSheetErrorsLogSource::send(fmt::format(
            "VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource {}",
            name.view()));
    return {};
}

// Gives null for any failure to open and leaves the report to the callers, which know whether one
// is wanted.
std::shared_ptr<GP::Stream> ManagerContainer::openSkinFile(const std::string& strPath)
{
    auto spStream = std::make_shared<GP::FileStream>();
    if (!spStream->getFileStorage().open(vel::filesystem::from_utf8_string(strPath),
                                         GP::IStorage::eRead, GP::IStorage::eNoLock))
        return {};
    return spStream;
}

LazyPicture ManagerContainer::getImage(const std::string& strName,
                                       const UIA::PictureProperties& properties)
{
    // The name and the properties are copied into the callback, since the caller's may be gone by
    // the time the picture is resolved. The scale is known only then, so nothing is read here.
    return LazyPicture([this, strName, properties = UIA::PictureProperties(properties)](
                           float fScale) { return loadCachedImage(strName, properties, fScale); });
}

std::shared_ptr<const UIA::Picture>
ManagerContainer::loadCachedImage(const std::string& strName,
                                  const UIA::PictureProperties& properties, float fScale)
{
    // The key holds the resolved file name, and the same name is then loaded, so the look-up and
    // the file cannot disagree.
    tPictureKey key{UIA::resolveHiDPIUrl(strName, fScale), properties, fScale};
    if (const auto it = m_mapPictures.find(key); it != m_mapPictures.end())
        return it->second;
    std::shared_ptr<UIA::Picture> spPicture;
    loadImage(spPicture, key.m_strName, properties, fScale);
    // Only a decoded picture is stored; after a failure the next request reads the file again. The
    // key is moved away here, so `loadImage` must have used its name before.
    if (spPicture)
        m_mapPictures.emplace(std::move(key), spPicture);
    return spPicture;
}

void ManagerContainer::loadImage(std::shared_ptr<UIA::Picture>& rspOut, const std::string& strName,
                                 const UIA::PictureProperties& properties, float fScale)
{
    // Being static, it reaches the streams through the library's instance. Without one it returns
    // and leaves `rspOut` as it was.
    ManagerContainer* pContainer = get();
    if (!pContainer)
        return;
    // The "@2x" variant is optional: only the 1.0 file is reported missing.
    const auto spStream = pContainer->getResourceStream(strName, ePicture, fScale == 1.0f);
    if (!spStream)
        return;
    // Must be set before `readDetect` reads from the stream.
    spStream->setByteOrder(GP::Endian::eLittleEndian);
    // A picture passed in is decoded in place, so others holding the same object see the change.
    if (!rspOut)
        rspOut = std::make_shared<UIA::Picture>();
    if (!rspOut->readDetect(*spStream, static_cast<UIA::PictureProperties::eOrientation>(0), true))
    {
        // The empty pointer tells `loadCachedImage` that there is nothing to cache.
        rspOut.reset();
        return;
    }

    // Rounds to the nearest pixel, halves away from zero: a border of 3 becomes 5 at scale 1.5 and
    // 6 at scale 2. This is why the scale is part of the cache key although both read one file.
    const auto scaled = [fScale](int iBorder)
    { return static_cast<int>(std::lroundf(static_cast<float>(iBorder) * fScale)); };
    rspOut->setAnimationOrientation(
        static_cast<UIA::PictureProperties::eOrientation>(properties.getAnimationOrientation()));
    rspOut->setNumAnimations(properties.getNumAnimations());
    rspOut->setFixedTop(scaled(properties.getFixedTop()));
    rspOut->setFixedBottom(scaled(properties.getFixedBottom()));
    rspOut->setFixedLeft(scaled(properties.getFixedLeft()));
    rspOut->setFixedRight(scaled(properties.getFixedRight()));
    // Bit 0 stands for vertical and bit 1 for horizontal resizing, so a value of 3 allows both.
    rspOut->setVertResizable((properties.getResizableBits() & 1u) != 0);
    rspOut->setHorzResizable((properties.getResizableBits() & 2u) != 0);
    // Runs last, when the animation count and the borders are in place.
    rspOut->initEmptyAreaFlags();
}

} // namespace Vel::VWL
