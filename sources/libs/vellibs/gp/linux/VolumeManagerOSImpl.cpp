// The Linux half of the volume list.
#include "gp/VolumeManagerOSImpl.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace Vel::GP::DETAIL
{

// Reads the mount table and decides, for a mount path, whether it is shown as a volume and of
// which kind. readMountTable passes the file's text through parseMountTable, and the resulting
// table is handed to the query functions, which never read it again themselves. getTypeOfPath
// finds the entry and leaves the kind to getTypeOfMount, which looks into the block device folder
// for disk file systems; isValidExistentVolume applies the separate visibility rules of isShown.
// Both paths are shared, changeable statics read at each use, so a change affects later calls.
std::string VolumeManagerOSImpl::s_strMountTablePath = "/proc/self/mounts";
std::string VolumeManagerOSImpl::s_strBlockDevicesPath = "/sys/class/block";

namespace
{
// These tables are matched against the whole type name, case included. A type found in none of the
// three is no volume to getTypeOfMount.
constexpr std::array<std::string_view, 9> kNetworkTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "afpfs", "ncpfs", "fuse.sshfs", "davfs",
};
constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};
constexpr std::array<std::string_view, 19> kDiskTypes = {
    "ext2",  "ext3", "ext4",  "xfs",     "btrfs", "jfs",     "reiserfs", "f2fs", "vfat", "msdos",
    "exfat", "ntfs", "ntfs3", "fuseblk", "hfs",   "hfsplus", "apfs",     "ufs",  "zfs",
};
/// Folders of the system itself, whose mounts the desktop does not show.
constexpr std::array<std::string_view, 9> kSystemFolders = {
    "/boot", "/efi", "/dev", "/proc", "/sys", "/run", "/snap", "/var", "/tmp",
};

template <std::size_t N>
bool isOneOf(std::string_view value, const std::array<std::string_view, N>& names)
{
    return std::find(names.begin(), names.end(), value) != names.end();
}

bool hasOption(std::string_view options, std::string_view option)
{
    while (!options.empty())
    {
        const std::size_t uComma = options.find(',');
        // Compares whole options, so "x-gvfs-hide" is found in "rw,x-gvfs-hide" but not in
        // "rw,x-gvfs-hidden".
        if (options.substr(0, uComma) == option)
            return true;
        if (uComma == std::string_view::npos)
            break;
        options.remove_prefix(uComma + 1);
    }
    return false;
}

/// `path` is `folder` or lies inside it.
bool isInside(std::string_view path, std::string_view folder)
{
    // The character after the prefix must be a slash: "/var/lib" is inside "/var", "/variety" is
    // not. The size test comes first, so the index stays within the path.
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

/// The mount table's fields escape space, tab, newline and backslash as \ooo.
std::string unescape(std::string_view field)
{
    std::string strText;
    strText.reserve(field.size());
    for (std::size_t u = 0; u < field.size(); ++u)
    {
        // An escape needs three characters after the backslash; a shorter or non-octal sequence is
        // copied unchanged.
        if (field[u] == '\\' && u + 3 < field.size())
        {
            const std::string_view digits = field.substr(u + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; }))
            {
                // For example \040 is 0 * 64 + 4 * 8 + 0 = 32, a space, and \134 is 64 + 24 + 4 =
                // 92, a backslash.
                strText += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 +
                                             (digits[2] - '0'));
                // Skips the three digits; the loop's own step then moves past the backslash.
                u += 3;
                continue;
            }
        }
        strText += field[u];
    }
    return strText;
}

// The tests run from strongest to weakest: the hide option beats the show option, and either one
// beats the rules about the path.
bool isShown(const tMountEntry& entry)
{
    if (hasOption(entry.strOptions, "x-gvfs-hide"))
        return false;
    if (hasOption(entry.strOptions, "x-gvfs-show"))
        return true;
    const std::string_view path = entry.strPath;
    if (path.find("/.") != std::string_view::npos) // inside a hidden folder
        return false;
    // Has to precede the system folder test, because "/run" is in that list:
    // "/run/media/user/stick" is shown, "/run/user/1000" is not.
    if (isInside(path, "/run/media"))
        return true;
    return std::none_of(kSystemFolders.begin(), kSystemFolders.end(),
                        [&](std::string_view folder) { return isInside(path, folder); });
}

std::string readFirstLine(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::string strLine;
    // If the file cannot be opened the line stays empty, which diskKind then treats as not
    // optical.
    std::getline(file, strLine);
    return strLine;
}

/// 2 when the device is (a partition of) an optical drive, else 1; 1 when unknown.
std::uint32_t diskKind(const std::string& strDevice)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path device(strDevice);
    if (strDevice.starts_with("/dev/"))
    {
        // /dev/disk/by-label/... and the like are links to the kernel's name.
        fs::path canonical = fs::canonical(device, ec);
        // If the link cannot be resolved, the name is taken from the device text as given.
        if (!ec)
            device = canonical;
    }
    const fs::path name = device.filename();
    if (name.empty())
        return eVolumeLocalDisk;
    // Entries of this folder are links into the device tree, where a partition's folder lies
    // inside that of its disk. Only the resolved path makes the step to the parent below
    // meaningful.
    fs::path disk = fs::canonical(fs::path(VolumeManagerOSImpl::s_strBlockDevicesPath) / name, ec);
    if (ec)
        return eVolumeLocalDisk;
    // Only a partition has this file, and the drive's type is found at the disk:
    // ".../block/sda/sda1" becomes ".../block/sda".
    if (fs::exists(disk / "partition", ec))
        disk = disk.parent_path();
    // SCSI peripheral type 5 is a CD or DVD drive.
    return readFirstLine(disk / "device" / "type") == "5" ? eVolumeOpticalDisc : eVolumeLocalDisk;
}

std::string displayName(const std::string& strPath)
{
    const std::size_t uSlash = strPath.rfind('/');
    // "/media/USB" gives "USB". The root "/" has nothing after its slash and is returned whole.
    if (uSlash == std::string::npos || uSlash + 1 == strPath.size())
        return strPath;
    return strPath.substr(uSlash + 1);
}
} // namespace

// Entries keep the order of the text, which getTypeOfPath relies on to find the topmost mount.
std::vector<tMountEntry> VolumeManagerOSImpl::parseMountTable(std::string_view text)
{
    std::vector<tMountEntry> collEntries;
    while (!text.empty())
    {
        const std::size_t uEnd = text.find('\n');
        std::string_view line = text.substr(0, uEnd);
        text = uEnd == std::string_view::npos ? std::string_view() : text.substr(uEnd + 1);

        std::array<std::string_view, 4> fields;
        std::size_t uField = 0;
        while (uField < fields.size())
        {
            const std::size_t uStart = line.find_first_not_of(" \t");
            if (uStart == std::string_view::npos)
                break;
            line.remove_prefix(uStart);
            const std::size_t uStop = line.find_first_of(" \t");
            fields[uField++] = line.substr(0, uStop);
            // Emptying the line after its last field makes the next search find nothing, which
            // ends the loop.
            line.remove_prefix(uStop == std::string_view::npos ? line.size() : uStop);
        }
        // Lines with fewer than four fields are dropped; fields after the fourth are ignored.
        if (uField < fields.size())
            continue;
        // Unescaping waits until the line is split, since an escaped space inside a path would
        // otherwise divide it into two fields. It also copies the text, so the entries do not
        // depend on the buffer the views point into.
        collEntries.push_back(
            {unescape(fields[0]), unescape(fields[1]), unescape(fields[2]), unescape(fields[3])});
    }
    return collEntries;
}

std::vector<tMountEntry> VolumeManagerOSImpl::readMountTable()
{
    std::ifstream file(s_strMountTablePath, std::ios::binary);
    if (!file)
        return {};
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    return parseMountTable(strText);
}

std::uint32_t VolumeManagerOSImpl::getTypeOfMount(const tMountEntry& entry,
                                                  const std::vector<tMountEntry>& table)
{
    if (hasOption(entry.strOptions, "x-gvfs-hide"))
        return eVolumeNone;
    // An automounted file system sits on the autofs trigger of the same mount path.
    if (entry.strType == "autofs" ||
        std::any_of(table.begin(), table.end(),
                    [&](const tMountEntry& other)
                    { return other.strType == "autofs" && other.strPath == entry.strPath; }))
        return eVolumeNone;
    if (isOneOf(entry.strType, kNetworkTypes))
        return eVolumeNetwork;
    if (isOneOf(entry.strType, kOpticalTypes))
        return eVolumeOpticalDisc;
    // The file system alone does not tell the drive, so the device decides between local disk and
    // optical disc.
    if (isOneOf(entry.strType, kDiskTypes))
        return diskKind(entry.strDevice);
    return eVolumeNone;
}

std::uint32_t VolumeManagerOSImpl::getTypeOfPath(const std::string& path,
                                                 const std::vector<tMountEntry>& table)
{
    // Searches from the end because a later mount covers an earlier one on the same path: with
    // ext4 and then nfs mounted at "/mnt", the answer is the network kind.
    auto it = std::find_if(table.rbegin(), table.rend(),
                           [&](const tMountEntry& entry) { return entry.strPath == path; });
    return it == table.rend() ? eVolumeNone : getTypeOfMount(*it, table);
}

bool VolumeManagerOSImpl::isValidExistentVolume(const std::string& path, VolumeInfo& info,
                                                const std::vector<tMountEntry>& table)
{
    // Any shown entry at this path is enough, even if another entry there is hidden. When none is
    // found, info is left untouched.
    auto it = std::find_if(table.begin(), table.end(),
                           [&](const tMountEntry& entry)
                           { return entry.strPath == path && isShown(entry); });
    if (it == table.end())
        return false;
    info.strPath = path;
    info.strName = displayName(path);
    return true;
}

} // namespace Vel::GP::DETAIL
