// The platform seam of the volume list, which gp/linux/ implements: the mount table, the
// kinds of mounted file systems and which mounts the desktop shows.
#pragma once

#include "gp/VolumeManager.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vel::GP::DETAIL
{

/// One line of the mount table, its octal escapes decoded.
struct tMountEntry
{
    std::string strDevice;
    std::string strPath;
    std::string strType;
    std::string strOptions; ///< comma-separated
};

/// The operations the portable volume list asks of the platform. The paths are process-wide
/// and not guarded: set them only while no scan runs.
struct VolumeManagerOSImpl
{
    /// The mount table read on every scan. Reading it never touches the mounted file
    /// systems, so a dead network share cannot block. Tests point it elsewhere.
    static std::string s_strMountTablePath;
    /// The kernel's block devices, for telling optical drives from disks.
    static std::string s_strBlockDevicesPath;

    static std::vector<tMountEntry> parseMountTable(std::string_view text);
    /// The table at `s_strMountTablePath`; empty when it cannot be read.
    static std::vector<tMountEntry> readMountTable();

    /// The volume kind of a mounted file system: 0 for hidden and automounted mounts and
    /// for file systems that are not volumes, 16 network, 2 optical, else the disk check.
    static std::uint32_t getTypeOfMount(const tMountEntry& entry,
                                        const std::vector<tMountEntry>& table);
    /// The kind of the file system mounted exactly at `path` (the topmost one); 0 when
    /// nothing is mounted there.
    static std::uint32_t getTypeOfPath(const std::string& path,
                                       const std::vector<tMountEntry>& table);
    /// Whether a mount the desktop shows has the mount path `path` (exactly); then sets
    /// info's path and name.
    static bool isValidExistentVolume(const std::string& path, VolumeInfo& info,
                                      const std::vector<tMountEntry>& table);
};

} // namespace Vel::GP::DETAIL
