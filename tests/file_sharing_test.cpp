// Files in use by another run: a converter holds its two files for the whole conversion (on
// Windows by asking for them with no sharing, on POSIX systems with an exclusive advisory lock),
// so a source held elsewhere gives status 2 and such a target status 3, and neither file changes.
// A Windows build's files are held by its hold_file program, a POSIX build's by this test.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// The lock a run of either program takes, taken by this process.
class LockedHere {
public:
    explicit LockedHere(const std::filesystem::path& file) : fd_(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~LockedHere() {
        if (fd_ >= 0) close(fd_);
    }
    LockedHere(const LockedHere&) = delete;
    LockedHere& operator=(const LockedHere&) = delete;
    [[nodiscard]] bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

struct InUseCase {
    std::string name;
    const char* program;  // SEKPACK or SEKPEEL
    std::vector<std::string> arguments;
    std::string held;     // the file the other program has open
    int status;
    std::string message;  // the result line, without its line end
};

void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

class FileInUse : public ::testing::TestWithParam<InUseCase> {};

TEST_P(FileInUse, IsRefusedAndLeftAsItWas) {
    const std::string holder = fileHolderPath();
    if (holder.empty() && underRunner()) SEK_CANNOT_RUN("no program to hold a file open (SEK_FILE_HOLDER)");
    const InUseCase& c = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1});
    DskPlan plan{.tracks = 20, .sides = 1};
    for (int t = 0; t < 20; ++t) plan.trackBlocks.push_back(uniformTrack(t, 0, 9, 2));
    const Bytes image = dskImage(plan);
    const Bytes earlier(3000, 0x55);  // a target from an earlier run
    writeFile(folder / "in.raw", raw);
    writeFile(folder / "in.dsk", image);
    writeFile(folder / "out.img", earlier);

    std::optional<HeldFile> heldElsewhere;
    std::optional<LockedHere> lockedHere;
    if (holder.empty()) {
        lockedHere.emplace(folder / c.held);
    } else {
        heldElsewhere.emplace(holder, folder.path(), c.held);
    }
    ASSERT_TRUE(heldElsewhere ? heldElsewhere->held() : lockedHere->held()) << "could not hold " << c.held;
    const RunResult result = runProgram(programPath(c.program), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_TRUE(result.out.ends_with("\n" + c.message + "\n\n")) << result.out;
    EXPECT_EQ(readFile(folder / "in.raw"), raw);
    EXPECT_EQ(readFile(folder / "in.dsk"), image);
    EXPECT_EQ(readFile(folder / "out.img"), earlier);
}

const std::vector<std::string> kPack{"-t20", "-s5", "-l1", "in.raw", "out.img"};
const std::vector<std::string> kPeel{"in.dsk", "out.img"};

INSTANTIATE_TEST_SUITE_P(Held, FileInUse, ::testing::Values(
    InUseCase{"SekpackSource", "SEKPACK", kPack, "in.raw", 2, "Can't open source file: in.raw"},
    InUseCase{"SekpackTarget", "SEKPACK", kPack, "out.img", 3, "Can't create target file: out.img"},
    InUseCase{"SekpeelSource", "SEKPEEL", kPeel, "in.dsk", 2, "Can't open source file: in.dsk"},
    InUseCase{"SekpeelTarget", "SEKPEEL", kPeel, "out.img", 3, "Can't create target file: out.img"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
