// The process-wide registry of file types and groups of file types, filled with the standard
// table by the library start-up and read by the file dialogs.
#pragma once

#include "gp/FileTypeMacMagic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vel::GP
{

class FileTypeGroupDescr;

/// One file type: names, extensions without the dot, Mac codes, and the group it belongs to.
/// Owned by the FileTypeManager.
class FileTypeDescr
{
public:
    FileTypeDescr(std::string strName, std::string strPluralName, FileTypeGroupDescr* pGroup);

    /// Appends the extension unless it holds a byte above 0x7F.
    void addExtension(std::string strExtension);
    void addMacMagic(const FileTypeMacMagic& code);

    const std::string& getName() const noexcept { return m_strName; }
    const std::string& getPluralName() const noexcept { return m_strPluralName; }
    FileTypeGroupDescr* getGroup() const noexcept { return m_pGroup; }
    const std::vector<std::string>& getExtensions() const noexcept { return m_collExtensions; }
    const std::vector<FileTypeMacMagic>& getMacMagics() const noexcept { return m_collMacMagics; }

private:
    std::string m_strName;
    std::string m_strPluralName;
    FileTypeGroupDescr* m_pGroup;
    std::vector<std::string> m_collExtensions;
    std::vector<FileTypeMacMagic> m_collMacMagics;
};

/// A named group of file types; it refers to the types, the FileTypeManager owns both.
class FileTypeGroupDescr
{
public:
    FileTypeGroupDescr(std::string strName, std::string strPluralName);

    void addFileType(const FileTypeDescr& type);

    const std::string& getName() const noexcept { return m_strName; }
    const std::string& getPluralName() const noexcept { return m_strPluralName; }
    const std::vector<const FileTypeDescr*>& getFileTypes() const noexcept
    {
        return m_collFileTypes;
    }

private:
    std::string m_strName;
    std::string m_strPluralName;
    std::vector<const FileTypeDescr*> m_collFileTypes;
};

/// The registry. Types and groups are registered only while a registration is open, which is
/// only during `init`; a registration is undone as a whole, the latest first. Returned
/// pointers stay valid until their registration is undone or `deInit` runs.
class FileTypeManager
{
public:
    enum eStdGroupType : int
    {
        eStdGroupUnknown = 0,
        eStdGroupAudio = 1,
        eStdGroupSample = 2,
        eStdGroupBitmap = 3,
        eStdGroupMidi = 4,
    };
    static constexpr std::size_t kStdTypeCount = 16;
    static constexpr std::size_t kStdGroupCount = 5;

    /// One registration: its id and the numbers of types and groups before it; all -1 when
    /// not in use.
    struct RegistrationHandle
    {
        bool isValid() const noexcept { return m_iId >= 0; }

        std::int32_t m_iId = -1;
        std::int32_t m_iTypeCount = -1;
        std::int32_t m_iGroupCount = -1;
    };

    /// Fills the standard table once; always true.
    static bool init();
    /// Empties the registry; the standard types and groups read null afterwards.
    static void deInit();

    /// Registers a type in a new group of the same names; null unless a registration is open.
    static FileTypeDescr* registerType(const char* pszName, const char* pszPluralName,
                                       const char* pszExtension, const FileTypeMacMagic& code);
    /// Registers an empty group; null unless a registration is open.
    static FileTypeGroupDescr* registerGroup(const char* pszName, const char* pszPluralName);
    /// Adds an extension to a registered type; nothing for another pointer.
    static void registerExtensionForType(const char* pszExtension, const FileTypeDescr* pType);
    /// Undoes the latest registration; a stale or out-of-order handle does nothing.
    static void unregister(RegistrationHandle& handle);

    /// The standard group, or null out of range or while not initialised.
    static const FileTypeGroupDescr* getStdGroup(eStdGroupType eGroup);
    /// The group itself, or the standard group of the Unknown type for null.
    static const FileTypeGroupDescr* getGroupDescrFor(const FileTypeGroupDescr* pGroup);
    /// One of the 16 standard types in table order (0 Unknown ... 15 XML File), or null.
    static const FileTypeDescr* getStdType(std::size_t uIndex);

private:
    static std::vector<std::unique_ptr<FileTypeDescr>> s_registeredTypes;
    static std::vector<std::unique_ptr<FileTypeGroupDescr>> s_registeredGroups;
    static bool s_initialized;
    static std::int32_t s_registrationCount;
    static std::int32_t s_currentRegistrationPosType;
    static std::int32_t s_currentRegistrationPosGroup;
    static RegistrationHandle s_stdRegistration;
    static std::array<FileTypeDescr*, kStdTypeCount> s_stdTypes;
    static std::array<FileTypeGroupDescr*, kStdGroupCount> s_stdGroups;
};

namespace DETAIL
{
/// Guards the lists of registered types and groups.
extern std::mutex s_mtxTypesGroups;
} // namespace DETAIL

} // namespace Vel::GP
