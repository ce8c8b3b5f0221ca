/*
 * Runs the volume manager against a made-up machine: a mount table, a sysfs-like block device tree
 * and a home folder in a temporary directory. The fixture points the static paths of the OS layer
 * there, then start() brings up the device notifications and the volume manager on top of them.
 * Tests rewrite the mount table, send a notification and look at the stored volume list and at
 * what the listeners were told. The services keep their state in statics, so TearDown() has to
 * stop them and put back paths and HOME before the next test.
 */
#include "gp/VolumeManager.h"
#include "gp/VolumeManagerOSImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace Vel::GP;
using DETAIL::VolumeManagerOSImpl;
namespace fs = std::filesystem;

namespace Vel::GP
{
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VolumeInfo. PrintToString() uses it for single volumes and for the elements of a vector.
void PrintTo(const VolumeInfo& info, std::ostream* pStream)
{
    *pStream << "{" << info.strName << ", " << info.strPath << ", " << info.uKind << "}";
}
} // namespace Vel::GP

namespace
{
using ::testing::PrintToString;

// An exact comparison. The operator== of VolumeInfo ignores case and kind, so EXPECT_EQ would let
// a wrong kind or a wrongly cased path through.
bool same(const VolumeInfo& a, const VolumeInfo& b)
{
    return std::tie(a.strName, a.strPath, a.uKind) == std::tie(b.strName, b.strPath, b.uKind);
}

/// The mounts and block devices of a made-up machine, a home folder, and the volume
/// services running on them.
class VolumeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time apart. Ids are reused, so
        // a folder left by an earlier run is removed first.
        m_root = fs::temp_directory_path() / ("vel-volumes-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home" / "alice");
        // SCSI type 5 marks an optical drive and type 0 a disk; the tests for volume kinds rely on
        // these two devices.
        makeBlockDevice("vdz", "0");
        makeBlockDevice("sr7", "5");
        if (const char* pszHome = std::getenv("HOME"))
            m_strSavedHome = pszHome;
        ::setenv("HOME", (m_root / "home" / "alice").c_str(), 1);
        // Has to happen before start(), because the volume manager scans the mount table while it
        // starts.
        VolumeManagerOSImpl::s_strMountTablePath = (m_root / "mounts").string();
        VolumeManagerOSImpl::s_strBlockDevicesPath = (m_root / "block").string();
        writeMounts(kBaseMounts);
    }

    void TearDown() override
    {
        // Stops the services in the reverse order of start(). The listener list is static, so an
        // entry left by a failed test would point to an object that no longer exists.
        VolumeManager::deInit();
        DeviceNotification::deInit();
        DeviceNotification::m_collListeners.clear();
        VolumeManagerOSImpl::s_strMountTablePath = "/proc/self/mounts";
        VolumeManagerOSImpl::s_strBlockDevicesPath = "/sys/class/block";
        if (m_strSavedHome)
            ::setenv("HOME", m_strSavedHome->c_str(), 1);
        else
            ::unsetenv("HOME");
        fs::remove_all(m_root);
    }

    // The notifications come first: while they are not initialised they ignore new listeners, and
    // the volume manager registers one of its own there. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void start()
    {
        ASSERT_TRUE(DeviceNotification::init());
        ASSERT_TRUE(VolumeManager::init());
    }

    /// A disk with the SCSI type `pszType` and its first partition, linked as sysfs does.
    void makeBlockDevice(const std::string& strDisk, const char* pszType)
    {
        // The partition's folder lies inside the disk's folder and has no device/type of its own.
        // Through the resolved link in block/ the SCSI type of sr71 can be found only by way of
        // its parent, sr7.
        const fs::path disk = m_root / "devices" / strDisk;
        fs::create_directories(disk / "device");
        std::ofstream(disk / "device" / "type") << pszType << "\n";
        fs::create_directories(disk / (strDisk + "1"));
        std::ofstream(disk / (strDisk + "1") / "partition") << "1\n";
        fs::create_directories(m_root / "block");
        fs::create_directory_symlink(disk, m_root / "block" / strDisk);
        fs::create_directory_symlink(disk / (strDisk + "1"), m_root / "block" / (strDisk + "1"));
    }

    // Replaces the whole table. The temporary stream is closed at the end of the statement, so the
    // text is in the file before a notification is sent.
    void writeMounts(const std::string& strText) { std::ofstream(m_root / "mounts") << strText; }

    // Copies the list under its mutex, so that callers can look at the result without holding the
    // lock.
    std::vector<VolumeInfo> volumes()
    {
        std::lock_guard lock(volumeInfoMutex);
        return VolumeManager::s_collVolumeInfos;
    }

    std::string home() const { return (m_root / "home" / "alice").string(); }

    // Four of these lines become volumes: "/", USB STICK, team and HOLIDAY. The others are system
    // mounts, a mount with x-gvfs-hide, and /mnt/archive, where an autofs entry and an NFS share
    // have the same path. The table writes a space as the octal escape \040.
    static constexpr const char* kBaseMounts =
        "sysfs /sys sysfs rw,nosuid 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/vdz1 / ext4 rw,relatime 0 0\n"
        "/dev/vdz2 /boot/efi vfat rw 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "/dev/vdz3 /media/alice/USB\\040STICK vfat rw,nosuid 0 0\n"
        "//fileserver/team /mnt/team cifs rw,vers=3.0 0 0\n"
        "/dev/vdz4 /media/alice/Secret ext4 rw,x-gvfs-hide 0 0\n"
        "systemd-1 /mnt/archive autofs rw,fd=45 0 0\n"
        "nas:/archive /mnt/archive nfs4 rw 0 0\n"
        "/dev/sr7 /media/alice/HOLIDAY iso9660 ro 0 0\n";

    fs::path m_root;
    // Empty when HOME was not set at all, in which case TearDown() unsets it again.
    std::optional<std::string> m_strSavedHome;
};

/// Records what a volume listener is told.
struct RecordedChange
{
    eVolumeChange eChange;
    VolumeInfo info;
};
} // namespace

TEST_F(VolumeManagerTest, ScanListsTheHomeFolderFirstThenTheShownVolumes)
{
    start();
    const std::vector<VolumeInfo> expected = {
        {"alice", home(), eVolumeHomeFolder},
        {"/", "/", eVolumeLocalDisk},
        {"USB STICK", "/media/alice/USB STICK", eVolumeLocalDisk},
        {"team", "/mnt/team", eVolumeNetwork},
        {"HOLIDAY", "/media/alice/HOLIDAY", eVolumeOpticalDisc},
    };
    const std::vector<VolumeInfo> actual = volumes();
    // Sizes are compared first, since the loop indexes both lists. The position counts as well:
    // the home folder leads and the rest follow in mount table order.
    ASSERT_EQ(actual.size(), expected.size()) << PrintToString(actual);
    for (std::size_t u = 0; u < expected.size(); ++u)
        EXPECT_TRUE(same(actual[u], expected[u]))
            << PrintToString(actual[u]) << " != " << PrintToString(expected[u]);
}

TEST_F(VolumeManagerTest, KindsOfMountedFileSystems)
{
    const std::vector<DETAIL::tMountEntry> none;
    // The device can outweigh the file system: ext4 on sr7 is an optical disc because the drive
    // has type 5. A device without an entry in the block folder, such as /dev/mapper/vg-home,
    // still counts as a local disk. The hide option turns an otherwise listed ext4 mount into
    // eVolumeNone.
    struct
    {
        DETAIL::tMountEntry entry;
        std::uint32_t uKind;
    } const cases[] = {
        {{"/dev/vdz1", "/data", "ext4", "rw"}, eVolumeLocalDisk},
        {{"/dev/sr7", "/media/a/DISC", "ext4", "ro"}, eVolumeOpticalDisc}, // a drive of type 5
        {{"/dev/sr71", "/media/a/DISC", "udf", "ro"}, eVolumeOpticalDisc},
        {{"/dev/mapper/vg-home", "/home", "xfs", "rw"}, eVolumeLocalDisk}, // unknown device
        {{"srv:/x", "/mnt/x", "nfs", "rw"}, eVolumeNetwork},
        {{"//srv/x", "/mnt/y", "smb3", "rw"}, eVolumeNetwork},
        {{"/dev/vdz1", "/data", "ext4", "rw,x-gvfs-hide"}, eVolumeNone},
        {{"overlay", "/", "overlay", "rw"}, eVolumeNone},
        {{"tmpfs", "/tmp", "tmpfs", "rw"}, eVolumeNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeManagerOSImpl::getTypeOfMount(c.entry, none), c.uKind)
            << c.entry.strDevice << " " << c.entry.strType << " " << c.entry.strOptions;
}

TEST_F(VolumeManagerTest, MissingHomeFolderIsLeftOut)
{
    // Too long to be a home folder: the folder lookup throws, the start goes on.
    ::setenv("HOME", ("/" + std::string(1100, 'h')).c_str(), 1);
    start();
    const std::vector<VolumeInfo> actual = volumes();
    // The four are the volumes of the base table, without the home folder that normally comes
    // first.
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual.front().strPath, "/");
    EXPECT_EQ(actual.size(), 4u);
}

TEST_F(VolumeManagerTest, MountAndUnmountReachTheListeners)
{
    start();
    std::vector<RecordedChange> collAll, collFiltered, collOther;
    // An empty name or path in a filter matches any volume. The second listener asks for one path
    // and the third for one name, so a change to NEW has to reach the first two and not the third.
    VolumeManager::addListener("", "",
                               [&](eVolumeChange e, const VolumeInfo& info) {
                                   collAll.push_back({e, info});
                               });
    VolumeManager::addListener("", "/media/alice/NEW",
                               [&](eVolumeChange e, const VolumeInfo& info) {
                                   collFiltered.push_back({e, info});
                               });
    VolumeManager::addListener("HOLIDAY", "",
                               [&](eVolumeChange e, const VolumeInfo& info) {
                                   collOther.push_back({e, info});
                               });

    // The notification carries only a state and a path. Name and kind come from the mount table,
    // so the new line has to be written before the notification is sent.
    writeMounts(std::string(kBaseMounts) + "/dev/vdz5 /media/alice/NEW ext4 rw 0 0\n");
    DeviceNotification::onVolumeChanged(DeviceNotificationListener::eMounted, "/media/alice/NEW");
    const VolumeInfo added{"NEW", "/media/alice/NEW", eVolumeLocalDisk};
    ASSERT_EQ(collAll.size(), 1u);
    EXPECT_EQ(collAll[0].eChange, eVolumeMounted);
    EXPECT_TRUE(same(collAll[0].info, added)) << PrintToString(collAll[0].info);
    EXPECT_EQ(collFiltered.size(), 1u);
    EXPECT_TRUE(collOther.empty());
    EXPECT_TRUE(same(volumes().back(), added));

    // The table no longer has the line when the unmount is reported, so the name and kind the
    // listeners get have to come from the stored list.
    writeMounts(kBaseMounts);
    DeviceNotification::onVolumeChanged(DeviceNotificationListener::eUnmounted, "/media/alice/NEW");
    ASSERT_EQ(collAll.size(), 2u);
    EXPECT_EQ(collAll[1].eChange, eVolumeUnmounted);
    EXPECT_TRUE(same(collAll[1].info, added)) << PrintToString(collAll[1].info);
    EXPECT_EQ(collFiltered.size(), 2u);
    EXPECT_EQ(volumes().size(), 5u);

    // A mount the desktop does not show changes nothing.
    writeMounts(std::string(kBaseMounts) + "/dev/vdz6 /var/lib/x ext4 rw 0 0\n");
    DeviceNotification::onVolumeChanged(DeviceNotificationListener::eMounted, "/var/lib/x");
    EXPECT_EQ(collAll.size(), 2u);
}

TEST_F(VolumeManagerTest, UnmountWithoutANameIsMatchedByItsPath)
{
    start();
    std::vector<RecordedChange> collChanges;
    VolumeManager::addListener("", "",
                               [&](eVolumeChange e, const VolumeInfo& info) {
                                   collChanges.push_back({e, info});
                               });
    // Only the path is filled in, yet the listener must receive the stored entry with its name and
    // kind. Removing it takes the list from five volumes to four.
    VolumeManager::onVolumeChange(eVolumeUnmounted, {"", "/mnt/team", eVolumeNone});
    ASSERT_EQ(collChanges.size(), 1u);
    EXPECT_TRUE(same(collChanges[0].info, {"team", "/mnt/team", eVolumeNetwork}))
        << PrintToString(collChanges[0].info);
    EXPECT_EQ(volumes().size(), 4u);

    // Paths are case-sensitive: another path is not that volume.
    VolumeManager::onVolumeChange(eVolumeUnmounted, {"", "/MEDIA/alice/HOLIDAY", eVolumeNone});
    EXPECT_EQ(volumes().size(), 4u);
}

TEST_F(VolumeManagerTest, ListenersMayRemoveThemselvesWhileCalled)
{
    start();
    int iSelfRemoving = 0, iOther = 0;
    // The lambda captures this variable by reference, because the id exists only once
    // addListener() has returned.
    VolumeManager::ListenerId uSelf = 0;
    VolumeManager::addListener("", "", [&](eVolumeChange, const VolumeInfo&) { ++iOther; });
    uSelf = VolumeManager::addListener("", "",
                                       [&](eVolumeChange, const VolumeInfo&)
                                       {
                                           ++iSelfRemoving;
                                           VolumeManager::removeListener(uSelf);
                                       });
    // The first change reaches both listeners and the second only the one that stayed, which gives
    // the counts 1 and 2.
    VolumeManager::onVolumeChange(eVolumeUnmounted, {"", "/mnt/team", eVolumeNone});
    VolumeManager::onVolumeChange(eVolumeUnmounted, {"", "/media/alice/HOLIDAY", eVolumeNone});
    EXPECT_EQ(iSelfRemoving, 1);
    EXPECT_EQ(iOther, 2);

    // The same for device-notification listeners.
    struct Counter : DeviceNotificationListener
    {
        int iCalls = 0;
        bool bLeave = false;
        void onVolumeChanged(eState, const std::string&) override
        {
            ++iCalls;
            if (bLeave)
                DeviceNotification::removeListener(this);
        }
    } leaving, staying;
    leaving.bLeave = true;
    // The leaving listener is registered ahead of the staying one, so its removal during the first
    // round must not make that round skip its successor.
    DeviceNotification::addListener(&leaving);
    DeviceNotification::addListener(&staying);
    DeviceNotification::onVolumeChanged(DeviceNotificationListener::eUnmounted, "/nowhere");
    DeviceNotification::onVolumeChanged(DeviceNotificationListener::eUnmounted, "/nowhere");
    EXPECT_EQ(leaving.iCalls, 1);
    EXPECT_EQ(staying.iCalls, 2);
    // The listener is a local object and has to be taken off the static list before it goes out of
    // scope.
    DeviceNotification::removeListener(&staying);
}

TEST_F(VolumeManagerTest, StoppingLeavesTheNotificationsAlone)
{
    start();
    // The one entry is the volume manager's own. Its deInit() must take out that entry while the
    // notifications themselves stay initialised.
    ASSERT_EQ(DeviceNotification::m_collListeners.size(), 1u);
    VolumeManager::deInit();
    EXPECT_TRUE(DeviceNotification::m_collListeners.empty());
    EXPECT_TRUE(volumes().empty());
    EXPECT_TRUE(VolumeManager::s_collListeners.empty());

    // Not initialised: changes are ignored, and so are listeners added meanwhile.
    VolumeManager::onVolumeChange(eVolumeMounted, {"x", "/x", eVolumeLocalDisk});
    EXPECT_TRUE(volumes().empty());
    DeviceNotification::deInit();
    struct Ignored : DeviceNotificationListener
    {
        void onVolumeChanged(eState, const std::string&) override {}
    } ignored;
    DeviceNotification::addListener(&ignored);
    EXPECT_TRUE(DeviceNotification::m_collListeners.empty());
}

TEST(VolumeInfo, EqualityIgnoresCaseAndKind)
{
    // The kinds 1 and 16 differ and are ignored. An empty name is an ordinary value here, not the
    // wildcard it is in a listener's filter.
    EXPECT_EQ((VolumeInfo{"Disk", "/Media/Disk", 1}), (VolumeInfo{"DISK", "/media/disk", 16}));
    EXPECT_FALSE((VolumeInfo{"Disk", "/media/a", 1}) == (VolumeInfo{"Disk", "/media/b", 1}));
    EXPECT_FALSE((VolumeInfo{"", "/media/a", 1}) == (VolumeInfo{"a", "/media/a", 1}));
}

TEST(MountTable, DecodesEscapesAndSkipsShortLines)
{
    // \040, \011 and \134 are octal for space, tab and backslash. The backslash in "back\slash"
    // has no octal digits after it and stays as it is. The line with two words and the empty line
    // give no entry, while the last line counts although no newline ends it.
    const auto table =
        VolumeManagerOSImpl::parseMountTable("/dev/a /media/My\\040Disk\\011x vfat rw 0 0\n"
                                             "broken line\n"
                                             "\n"
                                             "srv:/a\\134b /mnt/back\\slash nfs rw 0 0");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].strPath, "/media/My Disk\tx");
    EXPECT_EQ(table[0].strType, "vfat");
    EXPECT_EQ(table[1].strDevice, "srv:/a\\b");
    EXPECT_EQ(table[1].strPath, "/mnt/back\\slash");
}
