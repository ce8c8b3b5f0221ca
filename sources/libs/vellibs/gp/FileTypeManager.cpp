// The file-type registry and its standard table.
#include "gp/FileTypeManager.h"

#include <algorithm>
#include <utility>

namespace Vel::GP
{

namespace DETAIL
{
// Keeps process-wide lists that own the file types and groups, and fills them from a fixed table.
// init opens a registration by noting the current list sizes, registers the table rows and some
// further groups, then closes it; registerType and registerGroup refuse outside that window. The
// saved handle lets deInit cut the lists back to the noted sizes. The standard arrays hold plain
// pointers into the lists, so deInit clears them too. The mutex guards the lists and is not
// recursive: a method must not hold it while calling another that takes it.
std::mutex s_mtxTypesGroups;
} // namespace DETAIL

std::vector<std::unique_ptr<FileTypeDescr>> FileTypeManager::s_registeredTypes;
std::vector<std::unique_ptr<FileTypeGroupDescr>> FileTypeManager::s_registeredGroups;
bool FileTypeManager::s_initialized = false;
// Number of registrations not yet undone, which is also the id of the next one.
std::int32_t FileTypeManager::s_registrationCount = 0;
// The two positions hold the list sizes at the start of the open registration; -1 in both means
// that none is open.
std::int32_t FileTypeManager::s_currentRegistrationPosType = -1;
std::int32_t FileTypeManager::s_currentRegistrationPosGroup = -1;
FileTypeManager::RegistrationHandle FileTypeManager::s_stdRegistration;
std::array<FileTypeDescr*, FileTypeManager::kStdTypeCount> FileTypeManager::s_stdTypes{};
std::array<FileTypeGroupDescr*, FileTypeManager::kStdGroupCount> FileTypeManager::s_stdGroups{};

FileTypeDescr::FileTypeDescr(std::string strName, std::string strPluralName,
                             FileTypeGroupDescr* pGroup)
    : m_strName(std::move(strName))
    , m_strPluralName(std::move(strPluralName))
    , m_pGroup(pGroup)
{
}

void FileTypeDescr::addExtension(std::string strExtension)
{
    // The cast matters where plain char is signed: byte 0xC3 would be -61 there and pass as ASCII.
    if (std::any_of(strExtension.begin(), strExtension.end(),
                    [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
        return;
    m_collExtensions.push_back(std::move(strExtension));
}

void FileTypeDescr::addMacMagic(const FileTypeMacMagic& code)
{
    m_collMacMagics.push_back(code);
}

FileTypeGroupDescr::FileTypeGroupDescr(std::string strName, std::string strPluralName)
    : m_strName(std::move(strName))
    , m_strPluralName(std::move(strPluralName))
{
}

void FileTypeGroupDescr::addFileType(const FileTypeDescr& type)
{
    // Only the address is stored, so the type must outlive its use here. Registered types are
    // separate heap objects, whose addresses stay fixed while the registry's vector grows.
    m_collFileTypes.push_back(&type);
}

namespace
{

struct StdType
{
    const char* pszName;
    const char* pszPluralName;
    std::vector<const char*> collExtensions;
    std::vector<FileTypeMacMagic> collCodes;
};

// The row order is the index that getStdType and the constants below use. Each row needs at least
// one extension and one code, because init takes the front of both.
const StdType kStdTypes[FileTypeManager::kStdTypeCount] = {
    {"Unknown", "All Files", {"*"}, {"????"}},
    {"Directory", "Directories", {"*"}, {"????"}},
    {"Volume", "Volumes", {"*"}, {"????"}},
    {"WAV File", "WAV Files", {"wav"}, {"WAVE", "WAV ", ".WAV"}},
    {"AIFF File", "AIFF Files", {"aif", "aiff"}, {"AIFF"}},
    {"SD2 File", "SD2 Files", {"sd2"}, {"Sd2f"}},
    {"MIDI File", "MIDI Files", {"mid"}, {"Midi"}},
    {"Executable File", "Executable Files", {"app"}, {"APPL"}},
    {"Dynamic Link Library", "Dynamic Link Libraries", {"dylib"}, {"BNDL", "aPcs"}},
    {"GIF File", "GIF Files", {"gif"}, {"GIF "}},
    {"Bitmap File", "Bitmap Files", {"bmp"}, {"BMPf"}},
    {"Picture File", "Picture Files", {"pic"}, {"PICT"}},
    {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {"JPEG"}},
    {"PNG File", "PNG Files", {"png"}, {"PNGf"}},
    {"True Type Font", "True Type Fonts", {"ttf"}, {"tfil"}},
    {"XML File", "XML Files", {"xml"}, {"????"}},
};

enum : std::size_t
{
    eWavType = 3,
    eAiffType = 4,
    eSd2Type = 5,
    eMidiType = 6,
};

} // namespace

bool FileTypeManager::init()
{
    if (s_initialized)
        return true;
    // Set before anything is registered, since registerType and registerGroup return null while it
    // is false.
    s_initialized = true;

    RegistrationHandle handle;
    if (s_currentRegistrationPosType == -1 && s_currentRegistrationPosGroup == -1)
    {
        std::lock_guard lock(DETAIL::s_mtxTypesGroups);
        s_currentRegistrationPosType = static_cast<std::int32_t>(s_registeredTypes.size());
        s_currentRegistrationPosGroup = static_cast<std::int32_t>(s_registeredGroups.size());
        handle.m_iId = s_registrationCount++;
        handle.m_iTypeCount = s_currentRegistrationPosType;
        handle.m_iGroupCount = s_currentRegistrationPosGroup;
    }
    s_stdRegistration = handle;

    for (std::size_t i = 0; i < kStdTypeCount; ++i)
    {
        const StdType& std = kStdTypes[i];
        FileTypeDescr* pType = registerType(std.pszName, std.pszPluralName,
                                            std.collExtensions.front(), std.collCodes.front());
        s_stdTypes[i] = pType;
        if (!pType)
            continue;
        // The first extension went in with registerType. For JPEG that was "jpeg", which leaves
        // "jpg", "jpe", "jfif" and "jif" for this loop.
        for (std::size_t e = 1; e < std.collExtensions.size(); ++e)
            registerExtensionForType(std.collExtensions[e], pType);
        for (std::size_t c = 1; c < std.collCodes.size(); ++c)
            pType->addMacMagic(std.collCodes[c]);
    }

    // Reuses the group that registerType made for row 0 instead of registering another.
    s_stdGroups[eStdGroupUnknown] = s_stdTypes[0] ? s_stdTypes[0]->getGroup() : nullptr;
    s_stdGroups[eStdGroupAudio] = registerGroup("Audio File", "Audio Files");
    s_stdGroups[eStdGroupSample] = registerGroup("Sample File", "Sample Files");
    s_stdGroups[eStdGroupBitmap] = registerGroup("Bitmap File", "Bitmap Files");
    s_stdGroups[eStdGroupMidi] = registerGroup("Midi Sequence", "Midi Sequences");
    if (FileTypeGroupDescr* pAudio = s_stdGroups[eStdGroupAudio])
    {
        // The types are listed here in addition to their own groups; getGroup on the WAV type
        // still gives the "WAV File" group.
        for (std::size_t i : {eWavType, eAiffType, eSd2Type})
            if (s_stdTypes[i])
                pAudio->addFileType(*s_stdTypes[i]);
    }
    if (FileTypeGroupDescr* pMidi = s_stdGroups[eStdGroupMidi]; pMidi && s_stdTypes[eMidiType])
        pMidi->addFileType(*s_stdTypes[eMidiType]);

    // Closes only the registration opened above: with id 0 the count must be 1, and the positions
    // must still match the handle. As long as one is open, unregister does nothing.
    if (handle.isValid() && s_currentRegistrationPosType == handle.m_iTypeCount &&
        s_currentRegistrationPosGroup == handle.m_iGroupCount &&
        s_registrationCount == handle.m_iId + 1)
    {
        s_currentRegistrationPosType = -1;
        s_currentRegistrationPosGroup = -1;
    }
    return true;
}

void FileTypeManager::deInit()
{
    if (!s_initialized)
        return;
    // Undoing the registration also lowers the count, so a later init can use the same id again.
    // Entries that remain are dropped by the clears below.
    unregister(s_stdRegistration);
    {
        std::lock_guard lock(DETAIL::s_mtxTypesGroups);
        s_registeredTypes.clear();
        s_registeredGroups.clear();
    }
    // The standard entries are gone with the lists; keep no pointers to them.
    s_stdTypes.fill(nullptr);
    s_stdGroups.fill(nullptr);
    s_initialized = false;
}

FileTypeDescr* FileTypeManager::registerType(const char* pszName, const char* pszPluralName,
                                             const char* pszExtension, const FileTypeMacMagic& code)
{
    if (!s_initialized || s_currentRegistrationPosType == -1)
        return nullptr;
    // Must come before the lock below, because registerGroup takes the same mutex. Names are not
    // looked up, so equal names make separate groups.
    FileTypeGroupDescr* pGroup = registerGroup(pszName, pszPluralName);
    if (!pGroup)
        return nullptr;

    auto type = std::make_unique<FileTypeDescr>(pszName ? pszName : "",
                                                pszPluralName ? pszPluralName : "", pGroup);
    if (pszExtension)
        type->addExtension(pszExtension);
    type->addMacMagic(code);
    pGroup->addFileType(*type);

    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    s_registeredTypes.push_back(std::move(type));
    return s_registeredTypes.back().get();
}

FileTypeGroupDescr* FileTypeManager::registerGroup(const char* pszName, const char* pszPluralName)
{
    if (!s_initialized || s_currentRegistrationPosGroup == -1)
        return nullptr;
    auto group = std::make_unique<FileTypeGroupDescr>(pszName ? pszName : "",
                                                      pszPluralName ? pszPluralName : "");
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    s_registeredGroups.push_back(std::move(group));
    return s_registeredGroups.back().get();
}

void FileTypeManager::registerExtensionForType(const char* pszExtension, const FileTypeDescr* pType)
{
    if (!pszExtension || !pType)
        return;
    std::lock_guard lock(DETAIL::s_mtxTypesGroups);
    // Only addresses are compared, so a pointer that is not in the list is never dereferenced.
    for (const std::unique_ptr<FileTypeDescr>& type : s_registeredTypes)
    {
        if (type.get() == pType)
        {
            type->addExtension(pszExtension);
            return;
        }
    }
}

void FileTypeManager::unregister(RegistrationHandle& handle)
{
    // Refuses while a registration is open or a later one exists, as cutting the lists would then
    // remove entries that are not this handle's.
    if (!handle.isValid() || s_currentRegistrationPosType != -1 ||
        s_currentRegistrationPosGroup != -1 || s_registrationCount != handle.m_iId + 1)
        return;
    {
        std::lock_guard lock(DETAIL::s_mtxTypesGroups);
        // Shrinking destroys the entries at the tail. After init on an empty registry, 16 types go
        // down to 0, and so do 20 groups: one per type and four more.
        if (s_registeredTypes.size() > static_cast<std::size_t>(handle.m_iTypeCount))
            s_registeredTypes.resize(static_cast<std::size_t>(handle.m_iTypeCount));
        if (s_registeredGroups.size() > static_cast<std::size_t>(handle.m_iGroupCount))
            s_registeredGroups.resize(static_cast<std::size_t>(handle.m_iGroupCount));
    }
    --s_registrationCount;
    handle = RegistrationHandle();
}

const FileTypeGroupDescr* FileTypeManager::getStdGroup(eStdGroupType eGroup)
{
    // A negative value becomes a huge index in this cast, so the single comparison below covers
    // both ends.
    const auto uIndex = static_cast<std::size_t>(eGroup);
    return uIndex < kStdGroupCount ? s_stdGroups[uIndex] : nullptr;
}

const FileTypeGroupDescr* FileTypeManager::getGroupDescrFor(const FileTypeGroupDescr* pGroup)
{
    return pGroup ? pGroup : s_stdGroups[eStdGroupUnknown];
}

const FileTypeDescr* FileTypeManager::getStdType(std::size_t uIndex)
{
    return uIndex < kStdTypeCount ? s_stdTypes[uIndex] : nullptr;
}

} // namespace Vel::GP
