// This build's programs among the files of a POSIX system: the console as target, links and
// permissions of a replaced target, FIFOs, two runs on one target, a file-size limit and a full
// device, sources that are pipes (ending where the read window is filled again among them), and
// reads and writes that move only a few hundred bytes at a time.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Runs `script` with sh in `folder`; the script names the program "$0".
RunResult runScript(const std::string& program, const std::string& script, const std::filesystem::path& folder) {
    return runTool({"sh", "-c", script, program}, folder);
}

std::string textOf(const std::filesystem::path& file) {
    const Bytes bytes = readFile(file);
    return std::string(bytes.begin(), bytes.end());
}

Bytes sampleImage() {
    DskPlan plan{.tracks = 20, .sides = 2};
    for (int p = 0; p < 40; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return dskImage(plan);
}

// A folder with in.raw (20 x 2 x 5 x 256) and in.dsk (20 x 2 x 9 x 512).
void fillSources(const TempFolder& folder) {
    writeFile(folder / "in.raw", rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}));
    writeFile(folder / "in.dsk", sampleImage());
}

const std::vector<std::string> kPack{"-t20", "-s5", "-l1", "in.raw"};
const std::vector<std::string> kPeel{"in.dsk"};

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += word + " ";
    return text;
}

// --- The console as target ---

struct ConsoleCase {
    std::string name;
    const char* program;
    std::string script;   // "$0 ARGS" stands for the program and its arguments up to the target
    int status;
    std::string message;  // the result line that console.txt ends in; empty: not looked at
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleAsTarget : public ::testing::TestWithParam<ConsoleCase> {};

// The image must never land among the console text: the run is refused before anything is written.
TEST_P(ConsoleAsTarget, IsRefusedUnlessADevice) {
    const ConsoleCase& c = GetParam();
    TempFolder folder;
    fillSources(folder);
    std::string script = c.script;
    const std::string words = "\"$0\" " + joined(std::string(c.program) == "SEKPACK" ? kPack : kPeel);
    script.replace(script.find("$0 ARGS "), 8, words);
    const RunResult result = runScript(builtProgramPath(c.program), script, folder.path());
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(textOf(folder / "status.txt"), std::to_string(c.status) + "\n");
    if (!c.message.empty()) {
        const std::string console = textOf(folder / "console.txt");
        EXPECT_TRUE(console.ends_with("\n" + c.message + "\n\n")) << console;
        EXPECT_LT(console.size(), 300u) << "more than the console text";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ConsoleAsTarget, ::testing::Values(
    ConsoleCase{"SekpackStdoutToAFile", "SEKPACK", "$0 ARGS /dev/stdout > console.txt; echo $? > status.txt", 3,
                "Can't create target file: /dev/stdout"},
    ConsoleCase{"SekpackStdoutToAPipe", "SEKPACK", "{ $0 ARGS /dev/stdout; echo $? > status.txt; } | cat > console.txt",
                3, "Can't create target file: /dev/stdout"},
    ConsoleCase{"SekpackStderrToAFile", "SEKPACK", "$0 ARGS /dev/stderr > console.txt 2> err.txt; echo $? > status.txt",
                3, "Can't create target file: /dev/stderr"},
    ConsoleCase{"SekpackTargetIsTheRedirection", "SEKPACK", "$0 ARGS console.txt > console.txt; echo $? > status.txt",
                3, "Can't create target file: console.txt"},
    ConsoleCase{"SekpackDevNull", "SEKPACK", "$0 ARGS /dev/null > console.txt; echo $? > status.txt", 0,
                "Conversion finished."},
    ConsoleCase{"SekpackDevNullAsConsoleToo", "SEKPACK", "$0 ARGS /dev/null > /dev/null; echo $? > status.txt", 0, ""},
    ConsoleCase{"SekpeelStdoutToAPipe", "SEKPEEL", "{ $0 ARGS /dev/stdout; echo $? > status.txt; } | cat > console.txt",
                3, "Can't create target file: /dev/stdout"},
    ConsoleCase{"SekpeelStdoutToAFile", "SEKPEEL", "$0 ARGS /dev/stdout > console.txt; echo $? > status.txt", 3,
                "Can't create target file: /dev/stdout"}),
    [](const auto& info) { return info.param.name; });

// --- Kinds of target ---

// Through a symbolic link the file it points to is replaced, keeping its permission bits; the
// link stays a link and neither folder keeps another file.
TEST(ReplacedTarget, KeepsTheLinkAndThePermissions) {
    TempFolder folder;
    fillSources(folder);
    std::filesystem::create_directory(folder / "images");
    writeFile(folder / "images" / "disk.dsk", Bytes(90000, 0x33));
    ASSERT_EQ(chmod((folder / "images" / "disk.dsk").c_str(), 0640), 0);
    std::filesystem::create_symlink("images/disk.dsk", folder / "link.dsk");
    const std::set<std::string> names = namesIn(folder.path());

    std::vector<std::string> arguments = kPack;
    arguments.push_back("link.dsk");
    ASSERT_EQ(runProgram(builtProgramPath("SEKPACK"), arguments, folder.path()).exitStatus, 0);
    arguments.back() = "fresh.dsk";
    ASSERT_EQ(runProgram(builtProgramPath("SEKPACK"), arguments, folder.path()).exitStatus, 0);

    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.dsk"));
    EXPECT_TRUE(sameBytes(readFile(folder / "images" / "disk.dsk"), readFile(folder / "fresh.dsk")));
    struct stat status {};
    ASSERT_EQ(stat((folder / "images" / "disk.dsk").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    std::filesystem::remove(folder / "fresh.dsk");
    EXPECT_EQ(namesIn(folder.path()), names);
    EXPECT_EQ(namesIn(folder / "images"), std::set<std::string>{"disk.dsk"});
}

// The new file's hidden name cannot be made in advance: files under fixed guesses of it beside the
// target keep the rename route open (a new inode) and stay as they were.
TEST(ReplacedTarget, FilesUnderGuessesOfTheHiddenNameChangeNothing) {
    TempFolder folder;
    fillSources(folder);
    writeFile(folder / "out.dsk", Bytes(90000, 0x33));
    const std::vector<std::string> guesses{".out.dsk.", ".out.dsk.0", ".out.dsk.aaaaaa", ".out.dsk.tmp"};
    for (const std::string& guess : guesses) writeFile(folder / guess, Bytes{'g'});
    struct stat before {};
    ASSERT_EQ(stat((folder / "out.dsk").c_str(), &before), 0);
    const std::set<std::string> names = namesIn(folder.path());

    std::vector<std::string> arguments = kPack;
    arguments.push_back("out.dsk");
    ASSERT_EQ(runProgram(builtProgramPath("SEKPACK"), arguments, folder.path()).exitStatus, 0);

    struct stat after {};
    ASSERT_EQ(stat((folder / "out.dsk").c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place: the rename route was closed";
    EXPECT_EQ(namesIn(folder.path()), names);
    for (const std::string& guess : guesses) EXPECT_EQ(readFile(folder / guess), Bytes{'g'}) << guess;
}

// A FIFO is written in place, front to back, whichever program reads it.
TEST(FifoTarget, IsWrittenInPlace) {
    TempFolder folder;
    fillSources(folder);
    ASSERT_EQ(runProgram(builtProgramPath("SEKPEEL"), {"in.dsk", "file.raw"}, folder.path()).exitStatus, 0);
    const RunResult result = runScript(builtProgramPath("SEKPEEL"),
                                       "mkfifo fifo && { cat fifo > got.raw & } && \"$0\" in.dsk fifo > console.txt; "
                                       "status=$?; wait; exit $status",
                                       folder.path());
    EXPECT_EQ(result.exitStatus, 0) << textOf(folder / "console.txt");
    EXPECT_TRUE(sameBytes(readFile(folder / "got.raw"), readFile(folder / "file.raw")));
}

// A run ended by a signal while it replaces a target: the new file goes, the old target stays.
// The source is a FIFO that holds the run mid-way, after the new file (which may have no name)
// was created: past the first bytes, which the run reads before it creates the target, and the
// window they come in.
TEST(ReplacedTarget, SurvivesARunEndedBySignal) {
    TempFolder folder;
    fillSources(folder);
    writeFile(folder / "large.raw", rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2}));
    const Bytes old(70000, 0x44);
    writeFile(folder / "out.dsk", old);
    const RunResult result = runScript(builtProgramPath("SEKPACK"),
                                       "mkfifo fifo && { (head -c 100000 large.raw; sleep 2) > fifo & } && "
                                       "{ \"$0\" -t40 -s9 -l2 fifo out.dsk > /dev/null & } && p=$! && "
                                       "i=0; until ls -l /proc/$p/fd 2>/dev/null | grep -q -e '(deleted)' -e '/[.]out[.]dsk[.]' "
                                       "|| [ $i -ge 500 ]; do "
                                       "sleep 0.02; i=$((i + 1)); done; "
                                       "kill -TERM $p; wait $p; echo $?",
                                       folder.path());
    EXPECT_EQ(result.out, "143\n") << "ended by SIGTERM";
    // The shell may add its own word on how its job ended.
    EXPECT_TRUE(result.err.starts_with("sekpack: interrupted; out.dsk is kept as it was\n")) << result.err;
    EXPECT_TRUE(sameBytes(readFile(folder / "out.dsk"), old));
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"in.raw", "in.dsk", "large.raw", "fifo", "out.dsk"}));
}

// --- Two runs on one target ---

// Two runs that write different images to one target at the same time: one is refused with
// status 3 or each finishes; the target is one whole image, never a mixture.
TEST(ConcurrentRuns, LeaveOneWholeImage) {
    TempFolder folder;
    const std::vector<std::string> geometry{"-t80", "-s18", "-l2"};
    writeFile(folder / "a.raw", Bytes(80 * 2 * 18 * 512, 0xAA));
    writeFile(folder / "b.raw", Bytes(80 * 2 * 18 * 512, 0xBB));
    const std::string sekpack = builtProgramPath("SEKPACK");
    std::vector<std::string> arguments = geometry;
    arguments.insert(arguments.end(), {"a.raw", "a.dsk"});
    ASSERT_EQ(runProgram(sekpack, arguments, folder.path()).exitStatus, 0);
    arguments.end()[-2] = "b.raw";
    arguments.back() = "b.dsk";
    ASSERT_EQ(runProgram(sekpack, arguments, folder.path()).exitStatus, 0);
    const Bytes imageA = readFile(folder / "a.dsk");
    const Bytes imageB = readFile(folder / "b.dsk");

    const std::string run = "\"$0\" " + joined(geometry);
    const std::string script = run + "a.raw out.dsk > /dev/null & a=$!; " + run +
                               "b.raw out.dsk > /dev/null & b=$!; wait $a; sa=$?; wait $b; echo $sa $?";
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2 == 0) std::filesystem::remove(folder / "out.dsk");  // a new target, then an existing one
        const RunResult result = runScript(sekpack, script, folder.path());
        std::istringstream statuses(result.out);
        int first = -1;
        int second = -1;
        statuses >> first >> second;
        EXPECT_TRUE((first == 0 || first == 3) && (second == 0 || second == 3)) << result.out;
        EXPECT_TRUE(first == 0 || second == 0) << result.out;
        const Bytes got = readFile(folder / "out.dsk");
        EXPECT_TRUE(got == imageA || got == imageB) << "a mixture of " << got.size() << " bytes";
        EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"a.raw", "b.raw", "a.dsk", "b.dsk", "out.dsk"}));
    }
}

// --- A full disk ---

struct FullDiskCase {
    std::string name;
    const char* program;
    std::vector<std::string> arguments;  // up to the target, out.img
    bool existingTarget;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// A file-size limit of 20000 bytes makes the first flush of the output buffer fail; with 40 x 2
// tracks of 8 x 512 bytes that flush falls on the write of a Track-Info block. The run reports a
// write failure, a new target keeps what reached it, and an existing one stays as it was.
TEST_P(FullDisk, GivesStatus7AndLosesNothing) {
    const FullDiskCase& c = GetParam();
    TempFolder folder;
    writeFile(folder / "in.raw", rawImage({.tracks = 40, .sectors = 8, .sizeCode = 2}));
    ASSERT_EQ(runProgram(builtProgramPath("SEKPACK"), {"-t40", "-s8", "-l2", "in.raw", "in.dsk"}, folder.path()).exitStatus, 0);
    const std::string program = builtProgramPath(c.program);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("whole.img");
    ASSERT_EQ(runProgram(program, arguments, folder.path()).exitStatus, 0);
    const Bytes whole = readFile(folder / "whole.img");
    const Bytes old(150000, 0x77);
    if (c.existingTarget) writeFile(folder / "out.img", old);
    const std::set<std::string> names = namesIn(folder.path());

    std::vector<std::string> command{"prlimit", "--fsize=20000", program};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    command.push_back("out.img");
    const RunResult result = runTool(command, folder.path());
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_TRUE(result.out.ends_with("\nError on write to target file: out.img\n\n")) << result.out;
    const Bytes target = readFile(folder / "out.img");
    if (c.existingTarget) {
        EXPECT_TRUE(sameBytes(target, old));
        EXPECT_EQ(namesIn(folder.path()), names) << "a file was left behind";
    } else {
        EXPECT_LE(target.size(), 20000u);
        EXPECT_TRUE(std::equal(target.begin(), target.end(), whole.begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullDisk, ::testing::Values(
    FullDiskCase{"SekpackNewTarget", "SEKPACK", {"-t40", "-s8", "-l2", "in.raw"}, false},
    FullDiskCase{"SekpackExistingTarget", "SEKPACK", {"-t40", "-s8", "-l2", "in.raw"}, true},
    FullDiskCase{"SekpeelExistingTarget", "SEKPEEL", {"in.dsk"}, true}),
    [](const auto& info) { return info.param.name; });

// A write that fails ends sekpeel's run there: it reports the write, never a track it would have
// read later. The image's last track block is corrupted, after the first flush of the output
// buffer, which /dev/full or a file-size limit makes fail.
TEST(FailedWrite, EndsSekpeelBeforeALaterCorruptTrack) {
    TempFolder folder;
    Bytes image = sampleImage();
    image.at(256 + 39 * 19 * 256) = 'x';  // the magic of track block 39
    writeFile(folder / "bad.dsk", image);
    const std::string sekpeel = builtProgramPath("SEKPEEL");
    ASSERT_EQ(runProgram(sekpeel, {"bad.dsk", "whole.raw"}, folder.path()).exitStatus, 6) << "the track is corrupt";
    struct Way {
        std::vector<std::string> command;
        std::string target;
    };
    const std::vector<Way> ways{
        {{sekpeel, "bad.dsk", "/dev/full"}, "/dev/full"},
        {{"prlimit", "--fsize=20000", sekpeel, "bad.dsk", "limited.raw"}, "limited.raw"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.target);
        const RunResult result = runTool(way.command, folder.path());
        EXPECT_EQ(result.exitStatus, 7);
        EXPECT_TRUE(result.out.ends_with("\nError on write to target file: " + way.target + "\n\n")) << result.out;
    }
}

// --- Sources that cannot be positioned, and transfers cut short ---

struct StreamCase {
    std::string name;
    const char* program;
    std::vector<std::string> options;
    std::function<Bytes()> source;
    int status;        // from a file
    int streamStatus;  // from a pipe or a FIFO
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StreamSource : public ::testing::TestWithParam<StreamCase> {};

// From a pipe, from a FIFO, and with every read and write cut to a few hundred bytes, a program
// gives byte for byte the target and the console text it gives from a file.
TEST_P(StreamSource, GivesWhatAFileGives) {
    const StreamCase& c = GetParam();
    TempFolder folder;
    writeFile(folder / "in", c.source());
    const std::string program = builtProgramPath(c.program);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"in", "out"});
    const RunResult fromFile = runProgram(program, arguments, folder.path());
    ASSERT_EQ(fromFile.exitStatus, c.status) << fromFile.out;
    const Bytes expected = readFile(folder / "out");
    std::filesystem::remove(folder / "out");

    const std::string options = joined(c.options);
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The sanitizers' runtime wants to be loaded first, and it may come second here.
    const std::string shortTransfers = "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                       ":verify_asan_link_order=0 LD_PRELOAD=" SEK_SHORT_TRANSFERS " ";
    struct Way {
        std::string name;
        std::string script;
        bool stream;
    };
    const std::vector<Way> ways{
        {"pipe", "cat in | \"$0\" " + options + "/dev/stdin out", true},
        {"fifo", "mkfifo fifo && { cat in > fifo 2> /dev/null & } && \"$0\" " + options + "fifo out; s=$?; wait; exit $s", true},
        {"short transfers", shortTransfers + "\"$0\" " + options + "in out", false},
        {"short transfers from a pipe", "cat in | " + shortTransfers + "\"$0\" " + options + "/dev/stdin out", true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const RunResult result = runScript(program, way.script, folder.path());
        const int status = way.stream ? c.streamStatus : c.status;
        EXPECT_EQ(result.exitStatus, status) << result.out << result.err;
        if (!way.stream) {
            EXPECT_EQ(result.out, fromFile.out);
        }
        if (status == 2 || status == 15) {
            EXPECT_FALSE(std::filesystem::exists(folder / "out")) << "a refused run created its target";
        } else {
            EXPECT_TRUE(sameBytes(readFile(folder / "out"), expected));
        }
        std::filesystem::remove(folder / "out");
        std::filesystem::remove(folder / "fifo");
    }
}

std::vector<int> descending(int count) {
    std::vector<int> numbers;
    for (int n = count; n >= 1; --n) numbers.push_back(n);
    return numbers;
}

std::string listOf(const std::vector<int>& numbers) {
    std::string text;
    for (const int n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
}

Bytes largestImage() {
    DskPlan plan{.tracks = 102, .sides = 2};
    for (int p = 0; p < 204; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 29, 3));
    return dskImage(plan);
}

// Tracks 3 and 7 unformatted, and 128 bytes of padding after the nine 128-byte sectors of every
// other track, which fill its block only to the next 256 bytes.
Bytes unformattedAndPadded() {
    DskPlan plan{.tracks = 10, .sides = 1};
    std::vector<std::uint8_t> table;
    for (int t = 0; t < 10; ++t) {
        const bool unformatted = t == 3 || t == 7;
        table.push_back(unformatted ? 0 : (256 + 9 * 128 + 255) / 256);
        if (!unformatted) plan.trackBlocks.push_back(uniformTrack(t, 0, 9, 0));
    }
    plan.trackSizeTable = table;
    return dskImage(plan);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StreamSource, ::testing::Values(
    StreamCase{"PackAlternated", "SEKPACK", {"-t40", "-s9", "-l2"},
               [] { return rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2}); }, 0, 0},
    StreamCase{"PackOneSideWithLists", "SEKPACK", {"-o", "-t40", "-s9", "-l2", "-k3", "-q1,3,5,7,9,2,4,6,8", "-r2,1,3,4,5,6,7,8,9"},
               [] { return rawImage({.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided},
                                     .sourceOrder = {2, 1, 3, 4, 5, 6, 7, 8, 9}}); }, 0, 0},
    // Each track's last sector is read first: the whole track must still be at hand.
    StreamCase{"PackLargestInReverse", "SEKPACK", {"-t102", "-s29", "-l3", "-r" + listOf(descending(29))},
               [] { return rawImage({.geometry = {.tracks = 102, .sectors = 29, .sizeCode = 3}, .sourceOrder = descending(29)}); }, 0, 0},
    StreamCase{"PackShortRaw", "SEKPACK", {"-t40", "-s9", "-l2"},
               [] { Bytes raw = rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2}); raw.erase(raw.end() - 1000, raw.end()); return raw; },
               0, 0},
    // Side 1 lies in the second half of the RAW image, which a pipe gives only after the first.
    StreamCase{"PackContinuousRefused", "SEKPACK", {"-e", "-t40", "-s9", "-l2"},
               [] { return rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::Continuous}); },
               0, 2},
    // The first bytes tell a DSK image, and the conversion still reads them from the same pipe.
    StreamCase{"PackDskImageRefused", "SEKPACK", {"-t40", "-s9", "-l2"}, sampleImage, 15, 15},
    // A pipe that ends where the read window is filled again: nothing, exactly one window, and
    // one window and the part of it kept.
    StreamCase{"PackEmpty", "SEKPACK", {"-t20", "-s5", "-l2"}, [] { return Bytes(); }, 0, 0},
    StreamCase{"PackOneWindow", "SEKPACK", {"-t20", "-s5", "-l2"},
               [] { Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 2}); raw.resize(65536); return raw; },
               0, 0},
    StreamCase{"PackWindowAndKept", "SEKPACK", {"-t20", "-s5", "-l2"},
               [] { Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 2}); raw.resize(98304); return raw; },
               0, 0},
    StreamCase{"PeelTwoSided", "SEKPEEL", {}, sampleImage, 0, 0},
    StreamCase{"PeelListReversingTracks", "SEKPEEL", {"-q9,8,7,6,5,4,3,2,1"}, sampleImage, 0, 0},
    StreamCase{"PeelLargest", "SEKPEEL", {"-q" + listOf(descending(28)), "-k204"}, largestImage, 0, 0},
    StreamCase{"PeelUnformattedAndPadded", "SEKPEEL", {}, unformattedAndPadded, 0, 0},
    StreamCase{"PeelTruncated", "SEKPEEL", {},
               [] { Bytes image = sampleImage(); image.resize(image.size() / 2); return image; }, 4, 4}),
    [](const auto& info) { return info.param.name; });

}  // namespace
