// sekinfo held to the truth: what it says sekpeel gives is what sekpeel gives, and every command
// it prints, run as printed, gives the status it predicts; where it says the sekpack command makes
// the image again, sekpeel and sekpack together give back the image byte for byte but for the
// creator. Over the fuzz seed images, images built in code, and the images other programs wrote.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

RunResult runBuilt(const char* program, const std::vector<std::string>& arguments, const std::filesystem::path& folder) {
    std::vector<std::string> command{builtProgramPath(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runTool(command, folder);
}

// Runs a printed command, whose first word names the program.
RunResult runPrinted(const std::vector<std::string>& words, const std::filesystem::path& folder) {
    const char* program = words.at(0) == "sekpeel" ? "SEKPEEL" : "SEKPACK";
    EXPECT_TRUE(words[0] == "sekpeel" || words[0] == "sekpack") << words[0];
    return runBuilt(program, std::vector<std::string>(words.begin() + 1, words.end()), folder);
}

struct Verdict {
    int sekpeelStatus = -1;
    bool reproduces = false;
};

// Checks every claim sekinfo makes about `image`, stored as `name`.
Verdict holdToTheTruth(const Bytes& image, const std::string& name = "image.dsk") {
    TempFolder folder;
    writeFile(folder / name, image);
    const RunResult info = runBuilt("SEKINFO", {"--json", name}, folder.path());
    EXPECT_EQ(info.exitStatus, 0);
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '\n'), 1) << info.out;
    const nlohmann::json json = nlohmann::json::parse(info.out, nullptr, false);
    if (json.is_discarded()) {
        ADD_FAILURE() << "not JSON: " << info.out;
        return {};
    }
    const nlohmann::json peel = json.value("sekpeel", nlohmann::json::object());
    const nlohmann::json pack = json.value("sekpack", nlohmann::json::object());
    Verdict verdict{peel.value("status", -1), pack.value("reproduces", false)};

    const auto packCommand = pack.value("command", std::vector<std::string>{});
    // Plain sekpeel writes the RAW image the sekpack command reads, unless a sekpeel command is
    // printed to write it.
    const std::string raw = packCommand.size() >= 2 && !peel.contains("command") ? packCommand[packCommand.size() - 2] : "plain.raw";
    const RunResult plain = runBuilt("SEKPEEL", {name, raw}, folder.path());
    EXPECT_EQ(plain.exitStatus, verdict.sekpeelStatus) << "plain sekpeel";
    if (plain.exitStatus == 0) {
        EXPECT_EQ(readFile(folder / raw).size(), peel.value("raw_size", std::size_t{0}));
    }
    if (peel.contains("command")) {
        const RunResult listed = runPrinted(peel.at("command").get<std::vector<std::string>>(), folder.path());
        EXPECT_EQ(listed.exitStatus, peel.value("command_status", -1)) << info.out;
        EXPECT_NE(listed.exitStatus, 10) << "a list offered for numeric order must fit";
    }
    if (!packCommand.empty()) {
        const RunResult packed = runPrinted(packCommand, folder.path());
        EXPECT_EQ(packed.exitStatus, 0) << info.out;
        if (verdict.reproduces) {
            const Bytes again = readFile(folder / packCommand.back());
            EXPECT_TRUE(sameBytes(withCreatorOf(again, image), image)) << info.out;
        }
    }
    if (json.value("kind", std::string()) == "extended-dsk") {
        EXPECT_EQ(verdict.reproduces, !pack.contains("why_not"));
    }
    return verdict;
}

std::vector<std::string> reversedList(int count) {
    std::string text = "-q";
    for (int n = count; n >= 1; --n) text += std::to_string(n) + (n > 1 ? "," : "");
    return {text};
}

// Images sekpack writes are made again by the command sekinfo prints for them.
TEST(SekinfoConsistency, SekpackImagesAreMadeAgain) {
    const std::vector<std::vector<std::string>> commands = {
        {"-t40", "-s9", "-l2"},
        {"-o", "-t40", "-s9", "-l2", "-g52", "-q1,3,5,7,9,2,4,6,8"},
        {"-t20", "-s9", "-l2", "-k3", "-q9,8,7,6,5,4,3,2,1", "-w1,3,5,7,9,2,4,6,8", "-g2A", "-f00"},
        {"-e", "-t21", "-s5", "-l3", "-r2,1,3,4,5", "-x5,4,3,2,1"},
        {"-o", "-t20", "-s7", "-l0", "-q7,1,6,2,5,3,4"},
        {"-o", "-t20", "-s29", "-l0", reversedList(29)[0]},
        {"-o", "-t20", "-s28", "-l1", reversedList(28)[0], "-k5"},
        {"-t102", "-s29", "-l3"},
    };
    for (const auto& options : commands) {
        std::string label;
        for (const auto& option : options) label += option + " ";
        SCOPED_TRACE(label);
        TempFolder folder;
        writeFile(folder / "in.raw", Bytes(1000, 0x5A));
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"in.raw", "made.dsk"});
        // Sector data of every kind: the RAW image's bytes, then the filler past its end.
        writeFile(folder / "in.raw", rawImage({.tracks = 102, .sectors = 29, .sizeCode = 3}));
        ASSERT_EQ(runBuilt("SEKPACK", arguments, folder.path()).exitStatus, 0);
        const Verdict verdict = holdToTheTruth(readFile(folder / "made.dsk"));
        EXPECT_EQ(verdict.sekpeelStatus, 0);
        EXPECT_TRUE(verdict.reproduces);
    }
}

Bytes truncated(Bytes image, std::size_t length) {
    image.resize(length);
    return image;
}

// Images of every shape other programs write, and broken ones: the prediction holds for each.
TEST(SekinfoConsistency, ImagesBuiltInCode) {
    const std::vector<int> cpcData{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
    DskPlan unformatted = numberedImage(40, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    unformatted.trackBlocks.pop_back();
    std::vector<std::uint8_t> table(40, 19);
    table[39] = 0;
    unformatted.trackSizeTable = table;
    DskPlan misfit = numberedImage(20, 1, {1, 2, 3});
    misfit.trackBlocks[4].sectors[1].data.resize(1024, 0xAA);  // a 1024-byte sector under code 2
    DskPlan firstTrackDiffers = numberedImage(20, 2, {5, 1, 4, 2, 3});
    firstTrackDiffers.trackBlocks[0] = numberedTrack(0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 0);
    DskPlan mixedNumbers = numberedImage(20, 1, {1, 2, 3, 5});
    mixedNumbers.trackBlocks[3] = numberedTrack(3, 0, {0x43, 0x41, 0x42, 0x44});
    DskPlan tooMany = numberedImage(20, 1, {1, 2, 3});
    tooMany.trackBlocks[2].claimedSectorCount = 30;
    Bytes badMagic = dskImage(numberedImage(20, 2, {1, 2, 3}));
    badMagic[256 + 5 * 7 * 256 + 2] = 'x';
    Bytes standard = dskImage(numberedImage(20, 1, {1, 2, 3}));
    const std::string standardMagic = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(standardMagic.begin(), standardMagic.end(), standard.begin());
    DskPlan entryAfterLast = numberedImage(20, 1, {1, 2, 3, 4, 5});
    std::vector<std::uint8_t> longerTable(20, 11);
    longerTable.push_back(0xFF);  // an entry for a track block the image does not have
    entryAfterLast.trackSizeTable = longerTable;
    DskPlan tooManyBlocks = numberedImage(20, 2, {1, 2});
    tooManyBlocks.tracks = 103;  // 206 track blocks

    const std::vector<std::pair<std::string, Bytes>> images = {
        {"Regular", dskImage(numberedImage(40, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9}))},
        {"CpcData", dskImage(numberedImage(40, 1, cpcData))},
        {"CpcSystemTwoSides", dskImage(numberedImage(20, 2, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49}))},
        {"NumberedFromZero", dskImage(numberedImage(20, 2, {3, 0, 4, 1, 2}, 1))},
        {"NotConsecutive", dskImage(mixedNumbers)},
        {"RepeatedNumbers", dskImage(numberedImage(20, 1, {1, 3, 3, 2}))},
        {"FirstTrackDiffers", dskImage(firstTrackDiffers)},
        {"Unformatted", dskImage(unformatted)},
        {"Misfit", dskImage(misfit)},
        {"TooManySectors", dskImage(tooMany)},
        {"BadTrackMagic", badMagic},
        {"TooManyTrackBlocks", dskImage(tooManyBlocks)},
        {"TruncatedInSector", truncated(dskImage(numberedImage(20, 1, cpcData)), 256 + 3 * 19 * 256 + 1000)},
        {"TruncatedInTrackInfo", truncated(dskImage(numberedImage(20, 1, cpcData)), 256 + 3 * 19 * 256 + 100)},
        {"TruncatedDiskInfo", truncated(dskImage(numberedImage(20, 1, cpcData)), 100)},
        {"TableEntryAfterTheLastBlock", dskImage(entryAfterLast)},
        {"TrailingBytes", concat({dskImage(numberedImage(20, 1, {2, 1, 3})), Bytes(7, 0)})},
        {"Standard", standard},
        {"Empty", {}},
        {"Raw720K", Bytes(737280, 0xE5)},
        {"RawOdd", Bytes(1001, 0)},
    };
    for (const auto& [name, image] : images) {
        SCOPED_TRACE(name);
        holdToTheTruth(image);
    }
}

// The seeds of the sekpeel fuzz target: its options (33 bytes) and then the image.
TEST(SekinfoConsistency, FuzzSeedImages) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SEK_FUZZ_SEEDS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes seed = readFile(entry.path());
        holdToTheTruth(Bytes(seed.begin() + std::min<std::ptrdiff_t>(33, static_cast<std::ptrdiff_t>(seed.size())), seed.end()));
        ++count;
    }
    EXPECT_GT(count, 0);
}

// Images written by emulators, disk imagers and libraries; never copied into the project.
TEST(SekinfoConsistency, ImagesOtherProgramsWrote) {
    const std::filesystem::path corpus = SEK_DSK_CORPUS;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << corpus << " is missing: the images other programs wrote are not checked";
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        holdToTheTruth(readFile(entry.path()));
    }
}

}  // namespace
