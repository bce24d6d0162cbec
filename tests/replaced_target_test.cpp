// A replaced target keeps everything the old file had, whoever runs the conversion and wherever
// the file lives: owner, group, permissions, ACL, extended attributes, links and, where it must be
// written in place, its identity; no run leaves a file behind, even one ended by a signal. Run as
// root and as two users the test creates (sekalice and sekbob, both of the group sekshare).
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

enum class Runner { Root, Alice, Bob };

struct ReplacementCase {
    std::string name;
    Runner runner;
    // Shell code run as root in the case's folder before the run. The folder holds in.raw, in.dsk,
    // t (an old target of the root's), bin/ with both programs, and tmp/ (the runner's TMPDIR).
    std::string setup;
    // The run, as `runner` (bash, whose cd goes below PATH_MAX): "$0" is sekpack, "$1" sekpeel; its exit status is the run's.
    std::string run;
    std::string checked = "t";  // the target looked at, before and after
    int status = 0;             // 0: the new image; otherwise the old target as it was
    std::optional<bool> sameInode;  // true where the image must have been written in place
    std::string after;              // shell code run as root after the run, before the checks
    std::string cleanup;            // shell code run as root after the checks
};

void PrintTo(const ReplacementCase& c, std::ostream* os) { *os << c.name; }

const char* userOf(Runner runner) {
    switch (runner) {
    case Runner::Alice: return "sekalice";
    case Runner::Bob: return "sekbob";
    default: return "root";
    }
}

// Everything about a file that a replacement must keep.
struct Kept {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    ino_t inode = 0;
    std::string acl;
    std::map<std::string, std::string> attributes;  // the user namespace's
};

std::string aclOf(const std::filesystem::path& folder, const std::string& file) {
    return runTool({"getfacl", "-c", "-p", file}, folder).out;
}

Kept keptOf(const std::filesystem::path& folder, const std::string& file) {
    Kept kept;
    struct stat status {};
    EXPECT_EQ(stat((folder / file).c_str(), &status), 0) << file;
    kept.owner = status.st_uid;
    kept.group = status.st_gid;
    kept.mode = status.st_mode & 07777;
    kept.links = status.st_nlink;
    kept.inode = status.st_ino;
    kept.acl = aclOf(folder, file);
    std::string names(4096, '\0');
    const ssize_t length = listxattr((folder / file).c_str(), names.data(), names.size());
    for (std::size_t at = 0; length > 0 && at < static_cast<std::size_t>(length);) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (!name.starts_with("user.")) continue;
        std::string value(4096, '\0');
        const ssize_t size = getxattr((folder / file).c_str(), name.c_str(), value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        kept.attributes[name] = value;
    }
    return kept;
}

std::set<std::string> everyName(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return names;
}

bool usersReady() {
    static const bool ready = [] {
        TempFolder folder;
        return runTool({"sh", "-c",
                        "getent group sekshare > /dev/null || groupadd sekshare || exit 1; "
                        "for u in sekalice sekbob; do id $u > /dev/null 2>&1 || useradd -M -G sekshare $u || exit 1; done"},
                       folder.path())
                   .exitStatus == 0;
    }();
    return ready;
}

class ReplacedTarget : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacedTarget, KeepsEverythingTheOldFileHad) {
    const ReplacementCase& c = GetParam();
    if (geteuid() != 0) SEK_CANNOT_RUN("only root can create the users and files of these cases");
    if (runTool({"sh", "-c", "command -v setfacl && command -v getfacl && command -v setpriv"}, ".").exitStatus != 0) {
        SEK_CANNOT_RUN("setfacl and getfacl (Debian package acl) or setpriv (util-linux) missing");
    }
    if (!usersReady()) SEK_CANNOT_RUN("groupadd and useradd (Debian package passwd) could not create the users");
    TempFolder top;
    const std::filesystem::path folder = top / "case";
    std::filesystem::create_directories(folder / "bin");
    std::filesystem::create_directories(folder / "tmp");
    ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod((folder / "tmp").c_str(), 01777), 0);
    for (const char* program : {"SEKPACK", "SEKPEEL"}) {
        const std::filesystem::path built = builtProgramPath(program);
        std::filesystem::copy_file(built, folder / "bin" / built.filename());
    }
    writeFile(folder / "in.raw", rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2}));
    ASSERT_EQ(runTool({"bin/sekpack", "-t40", "-s9", "-l2", "in.raw", "in.dsk"}, folder).exitStatus, 0);
    const Bytes packed = readFile(folder / "in.dsk");
    const Bytes peeled = readFile(folder / "in.raw");
    writeFile(folder / "t", Bytes(70000, 0x5A));
    // Where the file system takes no such attribute, the cases check the rest.
    (void)setxattr((folder / "t").c_str(), "user.origin", "kept", 4, 0);
    // Every case's shell code may use these.
    const std::string prelude =
        // A folder whose absolute name is longer than PATH_MAX, beside the case's folder, and the
        // way back from it.
        "set -e; n=$(printf 'd%.0s' $(seq 250)); up=$(printf '../%.0s' $(seq 18))case/; "
        "deep() { mkdir -p ../long; cd ../long; for i in $(seq 17); do mkdir -p $n; cd $n; done; }; "
        // Waits until run $1 holds its new file, which may have no name.
        "holding() { i=0; until ls -l /proc/$1/fd 2>/dev/null | grep -q -e '(deleted)' -e '/[.]t[.]'; do "
        "i=$((i + 1)); [ $i -lt 500 ] || return 1; sleep 0.02; done; }; "
        // A FIFO source that gives its first 100000 bytes (past the first read window, which the run
        // reads before it creates the target), then the rest once `release` is called.
        "held() { mkfifo f gate; { head -c 100000 in.raw; cat gate > /dev/null; tail -c +100001 in.raw; } > f & }; "
        "release() { echo > gate; }; ";
    ASSERT_EQ(runTool({"bash", "-c", prelude + c.setup}, folder).exitStatus, 0) << c.setup;
    const Kept before = keptOf(folder, c.checked);
    const Bytes old = readFile(folder / c.checked);
    std::set<std::string> names = everyName(folder);

    std::vector<std::string> command{"env", "TMPDIR=" + (folder / "tmp").string(), "bash", "-c", prelude + "set +e; " + c.run,
                                     (folder / "bin" / "sekpack").string(), (folder / "bin" / "sekpeel").string()};
    if (c.runner != Runner::Root) {
        command.insert(command.begin(), {"setpriv", std::string("--reuid=") + userOf(c.runner),
                                         std::string("--regid=") + userOf(c.runner), "--init-groups", "--"});
    }
    const RunResult result = runTool(command, folder);
    EXPECT_EQ(result.exitStatus, c.status) << result.out << result.err;
    if (!c.after.empty()) {
        ASSERT_EQ(runTool({"bash", "-c", prelude + c.after}, folder).exitStatus, 0) << c.after;
    }

    const Kept now = keptOf(folder, c.checked);
    EXPECT_EQ(now.owner, before.owner);
    EXPECT_EQ(now.group, before.group);
    EXPECT_EQ(now.mode, before.mode) << std::oct << now.mode << " was " << before.mode;
    EXPECT_EQ(now.links, before.links);
    EXPECT_EQ(now.acl, before.acl);
    EXPECT_EQ(now.attributes, before.attributes);
    if (c.sameInode) {
        EXPECT_EQ(now.inode == before.inode, *c.sameInode) << "the route taken";
    }
    const Bytes got = readFile(folder / c.checked);
    if (c.status != 0) {
        EXPECT_TRUE(got == old) << "the old target changed";
    } else {
        EXPECT_TRUE(got == (c.run.find("\"$1\"") != std::string::npos ? peeled : packed)) << got.size() << " bytes";
    }
    // The run may add only a FIFO of its own making.
    std::set<std::string> after = everyName(folder);
    after.erase("f");
    after.erase("gate");
    EXPECT_EQ(after, names) << "a file was left behind or lost";
    if (!c.cleanup.empty()) {
        EXPECT_EQ(runTool({"bash", "-c", prelude + c.cleanup}, folder).exitStatus, 0) << c.cleanup;
    }
}

const std::string kPack = "\"$0\" -t40 -s9 -l2 in.raw ";
const std::string kPeel = "\"$1\" in.dsk ";
// Runs sekpack from the held FIFO into `target` in the background, waits until it holds its new
// file, then does `meanwhile`; the run's status is the script's.
std::string heldRun(const std::string& target, const std::string& meanwhile) {
    return "held; \"$0\" -t40 -s9 -l2 f " + target + " > /dev/null & p=$!; holding $p || exit 99; " + meanwhile +
           "; wait $p";
}
// The FIFO's writer, let go, ends at once: nothing reads the FIFO any more.
std::string killed(const std::string& signal) { return heldRun("t", "kill -s " + signal + " $p; release"); }

INSTANTIATE_TEST_SUITE_P(Cases, ReplacedTarget, ::testing::Values(
    // A member of the target's group, not its owner: the image is written in place.
    ReplacementCase{"GroupMemberOnAnothersFile", Runner::Alice, "chown sekbob:sekshare t; chmod 664 t",
                    kPack + "t", "t", 0, true},
    ReplacementCase{"GroupMemberOnAnothersFileSekpeel", Runner::Alice, "chown sekbob:sekshare t; chmod 664 t",
                    kPeel + "t", "t", 0, true},
    // The owner, whose own group is not the file's: a rename, with the group set on its own.
    ReplacementCase{"OwnerWithAnotherGroup", Runner::Bob, "chown sekbob:sekshare t; chmod 640 t", kPack + "t", "t", 0,
                    false},
    ReplacementCase{"RootOnAUsersFile", Runner::Root, "chown sekbob:sekshare t; chmod 2755 t", kPack + "t", "t", 0, false},
    ReplacementCase{"AclAndAttributes", Runner::Root, "setfacl -m u:sekalice:rw,g:sekshare:r t", kPack + "t", "t", 0,
                    false},
    ReplacementCase{"AclOfTheOwner", Runner::Alice, "chown sekalice:sekalice t; setfacl -m u:sekbob:rw t", kPeel + "t", "t", 0,
                    false},
    // An ACL entry lets a user who neither owns the file nor shares its group write it.
    ReplacementCase{"WriterByAcl", Runner::Bob, "chown sekalice:sekalice t; setfacl -m u:sekbob:rw t", kPack + "t", "t", 0,
                    true},
    ReplacementCase{"ClosedStandardStreams", Runner::Alice, "chown sekalice:sekalice t",
                    "exec 0<&- 1>&- 2>&-; " + kPack + "t", "t", 0, false},
    ReplacementCase{"ClosedOutputOnly", Runner::Root, "", kPeel + "t >&-", "t", 0, false},
    ReplacementCase{"FolderMovedDuringTheRun", Runner::Alice, "mkdir -m 777 a; mv t a/t; chown sekalice:sekalice a/t",
                    heldRun("a/t", "mv a b; release") + "; s=$?; mv b a; exit $s", "a/t", 0, false},
    // The folder's owner and the file's may rename it; another user writes it in place.
    ReplacementCase{"StickyFolderOfAnotherUser", Runner::Alice, "mkdir -m 1777 s; chown sekbob s; mv t s/t; "
                    "chown sekbob s/t; chmod 666 s/t", kPack + "s/t", "s/t", 0, true},
    ReplacementCase{"BindMountedTarget", Runner::Root, "cp t mounted; mount --bind mounted t",
                    kPack + "t", "mounted", 0, true, "umount t"},
    ReplacementCase{"UnsearchableFolderAbove", Runner::Alice,
                    "mkdir -p x/y; cp in.raw x/y/; mv t x/y/t; chown -R sekalice:sekalice x",
                    "cd x/y && chmod 0 ../../x && " + kPack + "t",
                    "x/y/t", 0, false, "chmod 755 x"},
    ReplacementCase{"FolderPathLongerThanPathMax", Runner::Root, "deep",
                    "deep; mv ${up}t t; \"$0\" -t40 -s9 -l2 ${up}in.raw t; s=$?; mv t ${up}t; exit $s", "t", 0, false},
    ReplacementCase{"KilledBySigkill", Runner::Alice, "chown sekalice t", killed("KILL"), "t", 128 + 9},
    ReplacementCase{"KilledBySigusr1", Runner::Alice, "chown sekalice t", killed("USR1"), "t", 128 + 10},
    ReplacementCase{"KilledBySigalrm", Runner::Root, "", killed("ALRM"), "t", 128 + 14},
    // A folder the runner cannot write: the new image is made in the temporary folder.
    ReplacementCase{"FolderNotWritable", Runner::Alice, "mkdir w; mv t w/t; chown sekalice w/t; chmod 755 w",
                    kPack + "w/t", "w/t", 0, true},
    // Nowhere to make a new file at all: refused before anything is touched.
    ReplacementCase{"NowhereForANewFile", Runner::Alice, "mkdir w; mv t w/t; chown sekalice w/t; chmod 755 w tmp",
                    kPack + "w/t", "w/t", 3, true, "chmod 1777 tmp"},
    // A target its owner may write but not read, in a folder the owner cannot write, on a full
    // file system: no copy of its old bytes can be made, so it is not written into at all (and
    // nothing else, such as standard input, is ever taken for that copy).
    ReplacementCase{"WriteOnlyTargetOnAFullFileSystem", Runner::Alice,
                    "mkdir full; mount -t tmpfs -o size=64k,mode=755 sekfull full; "
                    "head -c 1024 /dev/zero | tr '\\0' A > full/t; chown sekalice full/t; chmod 200 full/t; "
                    "cat /dev/zero > full/fill 2>/dev/null || true; head -c 300000 /dev/zero | tr '\\0' B > bees",
                    kPack + "full/t < bees", "full/t", 7, true, "", "umount full"},
    ReplacementCase{"HardLinked", Runner::Root, "ln t second", kPack + "t", "t", 0, true},
    ReplacementCase{"HardLinkedSekpeel", Runner::Bob, "chown sekbob t; ln t second", kPeel + "t", "second", 0, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
