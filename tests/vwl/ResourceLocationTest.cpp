// Where the resource manager finds the skin depends on where the running program lies and on
// the current folder, decided once per process: each case runs a copy of the probe program
// in a folder tree of its own (bin/, share/pq7r3-updater/, a working folder) and reads what
// the probe found.
#include "ResourceTestSupport.h"
#include "TestWidgets.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// POSIX leaves the declaration of `environ` to the program; posix_spawn needs it to pass this
// process's environment on.
extern char** environ;

using namespace Vel::VWL::TestSupport;
namespace fs = boost::filesystem;

namespace
{

struct tProbeRun
{
    // Stays -1 if the pipe or the spawn fails, or if the program ends by a signal, so a check for
    // 0 fails in each of these cases.
    int iExitStatus = -1;
    std::vector<std::string> collLines;
};

/// Runs `program` in `workFolder` with the arguments and collects its standard output.
tProbeRun runProbe(const fs::path& program, const fs::path& workFolder,
                   const std::vector<std::string>& collArguments)
{
    tProbeRun run;
    int aiPipe[2];
    // With O_CLOEXEC both pipe ends close in the child when the probe starts. The copy that
    // adddup2 places on standard output does not inherit the flag and stays open.
    if (::pipe2(aiPipe, O_CLOEXEC) != 0)
        return run;
    // These steps run in the child alone: its output goes to the pipe and its current folder
    // changes, while the test process keeps its own folder.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, aiPipe[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    std::vector<std::string> collArgv{program.string()};
    collArgv.insert(collArgv.end(), collArguments.begin(), collArguments.end());
    // posix_spawn wants a null-terminated array of char pointers. They point into the strings of
    // collArgv, which therefore has to be complete first and stay unchanged until the spawn.
    std::vector<char*> collPointers;
    for (std::string& strArgument : collArgv)
        collPointers.push_back(strArgument.data());
    collPointers.push_back(nullptr);
    pid_t pid = -1;
    const int iSpawn =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, collPointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(aiPipe[1]);

    // The parent's write end is closed by now; otherwise read() would never report the end of the
    // output. Reading comes before waitpid() because a child that fills the pipe blocks until
    // somebody empties it. After a failed spawn no writer is left, and the loop ends at once.
    std::string strOutput;
    char acBuffer[4096];
    for (;;)
    {
        const ssize_t iRead = ::read(aiPipe[0], acBuffer, sizeof(acBuffer));
        // A signal can interrupt read() without any data being lost, so the call is repeated.
        // Zero, the end of the output, and other errors leave the loop below.
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        strOutput.append(acBuffer, std::size_t(iRead));
    }
    ::close(aiPipe[0]);
    // There is no child to wait for, and `pid` names none.
    if (iSpawn != 0)
        return run;
    int iStatus = 0;
    while (::waitpid(pid, &iStatus, 0) < 0 && errno == EINTR)
    {
    }
    run.iExitStatus = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    // Splits at newlines and drops them. "a\nb\n" gives "a" and "b" with no empty line after them;
    // in "a\nb" the find returns npos, so substr takes the rest and the loop ends.
    for (std::size_t uStart = 0; uStart < strOutput.size();)
    {
        const std::size_t uEnd = strOutput.find('\n', uStart);
        run.collLines.push_back(strOutput.substr(uStart, uEnd - uStart));
        uStart = uEnd == std::string::npos ? strOutput.size() : uEnd + 1;
    }
    return run;
}

// Bits that a case combines to say which skins its tree holds. eBesideFolder and eBesideFile both
// claim the path bin/skin, once as a folder and once as a file, so a case uses at most one of
// them.
enum eSkin : unsigned
{
    eBesideFolder = 1,
    eBesideFile = 2,
    eCurrent = 4,
    eBundle = 8,
};

struct tLocationCase
{
    const char* pszName;
    // Reaches the probe as its first argument, "on" or "off".
    bool bSearch;
    unsigned uSkins;
    std::vector<std::string> collRequests;
    /// "<root>" stands for the tree's path.
    std::vector<std::string> collExpected;
};

// Ends in "<root>/", so a case appends the path relative to its tree, such as
// "bin/skin/fonts/where.txt".
const std::string kMissing =
    "text VWL::ManagerContainer::getResourceStream - can't find resource: <root>/";
const std::string kBundle = "text VWL::ManagerContainer::getResourceStream - warning: can't load "
                            "resource ";
const std::string kFromBundle = " from app bundle";
const std::string kLinked =
    "text VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource ";

class ResourceLocation : public ::testing::TestWithParam<tLocationCase>
{
protected:
    /// A skin folder with the type folder "pictures" that names the place in its files.
    void makeSkin(const std::string& strFolder, const std::string& strPlace)
    {
        // The skins share their file names, so the text inside is what tells which of them
        // answered a request.
        m_tree.writeFile(strFolder + "/pictures/where.txt", strPlace + "\n");
        m_tree.writeFile(strFolder + "/pictures/sub/deep.txt", "deep " + strPlace + "\n");
    }

    TemporaryTree m_tree;
};

TEST_P(ResourceLocation, FindsWhatTheSearchOrderGives)
{
    const tLocationCase& c = GetParam();
    const fs::path program = m_tree.path() / "bin" / "vwl_resource_probe";
    m_tree.makeFolder("bin");
    m_tree.makeFolder("work");
    // The probe is copied because the place of the running program is part of what is tested: the
    // copy's own folder has to be this tree's bin/. The permissions make sure that the copy can be
    // executed.
    fs::copy_file(VWL_RESOURCE_PROBE, program);
    fs::permissions(program, fs::owner_all);
    // A target outside every skin folder. From bin/skin/pictures, "../../secret.txt" leads to it;
    // from share/pq7r3-updater/skin/pictures it takes four steps up and then bin/. If such a name
    // were followed, the probe would report "found" with the text "secret".
    m_tree.writeFile("bin/secret.txt", "secret\n");
    if (c.uSkins & eBesideFolder)
        makeSkin("bin/skin", "beside");
    if (c.uSkins & eBesideFile)
        m_tree.writeFile("bin/skin", "a plain file\n");
    if (c.uSkins & eCurrent)
        makeSkin("work/skin", "current");
    if (c.uSkins & eBundle)
        makeSkin("share/pq7r3-updater/skin", "bundle");

    std::vector<std::string> collArguments{c.bSearch ? "on" : "off"};
    collArguments.insert(collArguments.end(), c.collRequests.begin(), c.collRequests.end());
    const tProbeRun run = runProbe(program, m_tree.path() / "work", collArguments);

    std::vector<std::string> collExpected = c.collExpected;
    // The tree's path is random, so it is put in here. An expected line holds the mark at most
    // once, and 6 is the length of "<root>".
    for (std::string& strLine : collExpected)
    {
        if (const std::size_t uAt = strLine.find("<root>"); uAt != std::string::npos)
            strLine.replace(uAt, 6, m_tree.path().string());
    }
    EXPECT_EQ(run.iExitStatus, 0);
    // Compares the whole output in order, so an additional, absent or misplaced diagnostic fails
    // the case as much as a wrong file does.
    EXPECT_EQ(run.collLines, collExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ResourceLocation,
    ::testing::Values(
        tLocationCase{"SkinBesideTheProgramComesFirst",
                      true,
                      eBesideFolder | eCurrent | eBundle,
                      {"pictures:where.txt", "pictures:sub/deep.txt", "fonts:where.txt",
                       "pictures:missing.txt"},
                      {"found where.txt: beside", "found sub/deep.txt: deep beside",
                       kMissing + "bin/skin/fonts/where.txt", "missing where.txt",
                       kMissing + "bin/skin/pictures/missing.txt", "missing missing.txt"}},
        tLocationCase{"SkinInTheCurrentFolderNext",
                      true,
                      eCurrent | eBundle,
                      {"pictures:where.txt", "pictures:missing.txt"},
                      {"found where.txt: current", kMissing + "work/skin/pictures/missing.txt",
                       "missing missing.txt"}},
        // Nothing is taken from elsewhere, not even the linked where.txt.
        tLocationCase{"PlainFileBesideTheProgramIsTheOnlySource",
                      true,
                      eBesideFile | eCurrent | eBundle,
                      {"pictures:where.txt"},
                      {kMissing + "bin/skin/pictures/where.txt", "missing where.txt"}},
        tLocationCase{"SearchOffTakesTheBundleThenTheLinked",
                      false,
                      eBesideFolder | eCurrent | eBundle,
                      {"pictures:where.txt", "pictures:missing.txt"},
                      {"found where.txt: bundle", kBundle + "missing.txt" + kFromBundle,
                       kLinked + "missing.txt", "missing missing.txt"}},
        tLocationCase{"SearchOffTriesTheBundleEvenWithoutItsSkin",
                      false,
                      eBesideFolder | eCurrent,
                      {"pictures:where.txt"},
                      {kBundle + "where.txt" + kFromBundle, "found where.txt: linked"}},
        tLocationCase{"NoSkinAnywhereSkipsTheBundle",
                      true,
                      0,
                      {"pictures:where.txt", "pictures:missing.txt"},
                      {"found where.txt: linked", kLinked + "missing.txt", "missing missing.txt"}},
        // Each of these names, taken as given, reaches bin/secret.txt.
        tLocationCase{
            "NamesLeavingTheSkinFolderAreMissing",
            true,
            eBesideFolder,
            {"pictures:../../secret.txt", "pictures:sub/../../../secret.txt", "pictures:"},
            {kMissing + "bin/skin/pictures/../../secret.txt", "missing ../../secret.txt",
             kMissing + "bin/skin/pictures/sub/../../../secret.txt",
             "missing sub/../../../secret.txt", kMissing + "bin/skin/pictures/", "missing "}},
        tLocationCase{"NamesLeavingTheBundleSkinAreMissing",
                      false,
                      eBundle,
                      {"pictures:../../../../bin/secret.txt"},
                      {kBundle + "../../../../bin/secret.txt" + kFromBundle,
                       kLinked + "../../../../bin/secret.txt",
                       "missing ../../../../bin/secret.txt"}}),
    caseName<tLocationCase>);

} // namespace
