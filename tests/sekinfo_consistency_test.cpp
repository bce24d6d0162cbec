// sekinfo held to the truth: what it says sekpeel gives is what sekpeel gives, and every command
// it prints, run as printed, gives the status it predicts; where it says the sekpack command makes
// the image again, sekpeel and sekpack together give back the image byte for byte but for the
// creator; "the same disk" is the same bytes but for the creator and exactly the bytes it names;
// "the same geometry" gives the same RAW image through sekpeel again; and what it says a RAW image
// loses is what a reader written apart from the programs finds. Over the fuzz seed images, images
// built in code, and the images other programs wrote.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"


#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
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
    std::string makes;
    bool roundTrip = false;  // the printed commands gave the image back as claimed
    std::vector<std::string> reasons;
};

// The JSON names of the kinds of loss, as the second reader knows them.
std::string lossJsonName(LossKind kind) {
    switch (kind) {
    case LossKind::DataCrcError: return "data-crc-error";
    case LossKind::IdCrcError: return "id-crc-error";
    case LossKind::DeletedData: return "deleted-data";
    case LossKind::MissingAddressMark: return "missing-address-mark";
    case LossKind::OtherStatusBits: return "other-status-bits";
    case LossKind::WeakCopies: return "weak-copies";
    case LossKind::TrackIdDiffers: return "track-id-differs";
    case LossKind::SideIdDiffers: return "side-id-differs";
    case LossKind::SizeCodeDiffers: return "size-code-differs";
    case LossKind::StoredLengthDiffers: return "stored-length-differs";
    }
    return "?";
}

// Every sector that loses something, as one line of text, by sekinfo and by the second reader.
void lossesAgree(const Bytes& image, const nlohmann::json& json) {
    const auto reading = readImageLosses(image);
    if (!reading) {  // a Disk-Info block cut short: no sector is known
        EXPECT_TRUE(json.value("losses", nlohmann::json::array()).empty());
        EXPECT_FALSE(json.value("loses_only_headers", true));
        return;
    }
    std::vector<std::string> expected;
    bool any = false;
    for (const ImageSector& s : reading->sectors) {
        if (s.losses.empty()) continue;
        any = true;
        std::string kinds;
        for (const LossKind kind : s.losses) kinds += lossJsonName(kind) + " ";
        expected.push_back(std::to_string(s.track) + "/" + std::to_string(s.side) + "/" + std::to_string(s.index) + " " +
                           std::to_string(s.c) + "," + std::to_string(s.h) + "," + std::to_string(s.r) + "," + std::to_string(s.n) +
                           " st " + std::to_string(s.st1) + "," + std::to_string(s.st2) + " size " + std::to_string(s.size) +
                           " stored " + std::to_string(s.storedLength) + " copies " + std::to_string(s.copies) + " " + kinds);
    }
    std::vector<std::string> claimed;
    for (const auto& r : json.value("losses", nlohmann::json::array())) {
        std::string kinds;
        for (const auto& kind : r.at("kinds")) kinds += kind.get<std::string>() + " ";
        claimed.push_back(std::to_string(r.at("track").get<int>()) + "/" + std::to_string(r.at("side").get<int>()) + "/" +
                          std::to_string(r.at("entry").get<int>()) + " " + std::to_string(r.at("c").get<int>()) + "," +
                          std::to_string(r.at("h").get<int>()) + "," + std::to_string(r.at("r").get<int>()) + "," +
                          std::to_string(r.at("n").get<int>()) + " st " + std::to_string(r.at("st1").get<int>()) + "," +
                          std::to_string(r.at("st2").get<int>()) + " size " + std::to_string(r.at("size").get<int>()) +
                          " stored " + std::to_string(r.at("stored_length").get<int>()) + " copies " +
                          std::to_string(r.at("copies").get<int>()) + " " + kinds);
    }
    EXPECT_EQ(claimed, expected);
    if (json.value("loses_only_headers", false)) {
        EXPECT_FALSE(any);
        EXPECT_TRUE(reading->complete);
        EXPECT_EQ(reading->blocksWithoutMagic, 0u);
    }
}

// The text report's summary of losses counts, kind by kind, the sectors of the JSON records.
void textLossesAgree(const std::string& text, const nlohmann::json& json) {
    const std::vector<std::pair<std::string, std::string>> words = {
        {"data-crc-error", "with a data CRC error"},
        {"id-crc-error", "with an ID CRC error"},
        {"deleted-data", "with deleted data"},
        {"missing-address-mark", "with a missing address mark"},
        {"other-status-bits", "with other status bits"},
        {"weak-copies", "copies (weak)"},
        {"track-id-differs", "whose C differs from the track"},
        {"side-id-differs", "whose H differs from the side"},
        {"size-code-differs", "whose N differs from the track's size code"},
        {"stored-length-differs", "stored in a length other than their size"},
    };
    std::map<std::string, std::size_t> inText;
    std::map<std::string, std::size_t> inJson;
    std::istringstream lines(text);
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "  a RAW image does not keep:") {
            inside = true;
            continue;
        }
        if (line.rfind("    ", 0) != 0) inside = false;
        if (!inside) continue;
        const std::size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const std::size_t count = std::stoul(line.substr(colon + 2));
        for (const auto& [kind, phrase] : words) {
            if (line.find(phrase) != std::string::npos) inText[kind] += count;
        }
    }
    for (const auto& record : json.value("losses", nlohmann::json::array())) {
        for (const auto& kind : record.at("kinds")) ++inJson[kind.get<std::string>()];
    }
    EXPECT_EQ(inText, inJson) << text;
    EXPECT_EQ(text.find("it loses nothing but the headers") != std::string::npos, json.value("loses_only_headers", false)) << text;
}

// Each run's sector IDs, sizes and stored lengths are those of every track it names, as the
// second reader finds them.
void layoutsAgree(const Bytes& image, const nlohmann::json& json) {
    const auto reading = readImageLosses(image);
    if (!reading) return;
    for (const auto& run : json.value("runs", nlohmann::json::array())) {
        if (run.value("state", "") != "formatted") continue;
        const auto ids = run.at("sector_ids").get<std::vector<int>>();
        const auto sizes = run.at("sector_sizes").get<std::vector<std::size_t>>();
        const auto stored = run.value("stored_lengths", sizes);
        for (int track = run.at("tracks")[0]; track <= run.at("tracks")[1].get<int>(); ++track) {
            for (int side = run.at("sides")[0]; side <= run.at("sides")[1].get<int>(); ++side) {
                std::vector<int> foundIds;
                std::vector<std::size_t> foundSizes;
                std::vector<std::size_t> foundStored;
                for (const ImageSector& s : reading->sectors) {
                    if (s.track != track || s.side != side) continue;
                    foundIds.push_back(s.r);
                    foundSizes.push_back(s.size);
                    foundStored.push_back(s.storedLength);
                }
                EXPECT_EQ(foundIds, ids) << "track " << track << " side " << side;
                EXPECT_EQ(foundSizes, sizes) << "track " << track << " side " << side;
                EXPECT_EQ(foundStored, stored) << "track " << track << " side " << side;
            }
        }
    }
}

// The tracks said to break the first track's geometry are those, up to the last track that holds
// sectors, that hold another count or size, or sectors stored otherwise than at their size.
void geometryBreaksAgree(const Bytes& image, const nlohmann::json& json, const nlohmann::json& breaks) {
    const auto reading = readImageLosses(image);
    ASSERT_TRUE(reading.has_value());
    const std::size_t sides = std::max(1, json.value("sides", 1));
    std::set<std::size_t> said;
    for (const auto& span : breaks.at("places")) {
        for (std::size_t track = span.at("tracks")[0]; track <= span.at("tracks")[1].get<std::size_t>(); ++track) {
            said.insert(track * sides + span.at("side").get<std::size_t>());
        }
    }
    std::map<std::size_t, std::vector<const ImageSector*>> byBlock;
    for (const ImageSector& s : reading->sectors) byBlock[s.block].push_back(&s);
    std::size_t last = 0;
    for (const auto& [block, sectors] : byBlock) last = block;
    for (std::size_t p = 0; p <= last; ++p) {
        const auto& sectors = byBlock[p];
        bool holds = sectors.size() == breaks.at("sectors").get<std::size_t>();
        // The track size table must give the block its sectors' bytes, rounded up to 256.
        std::size_t taken = 256;
        for (const ImageSector* s : sectors) taken += s->storedLength;
        holds = holds && p < 204 && std::size_t{image.at(0x34 + p)} * 256 == (taken + 255) / 256 * 256;
        for (const ImageSector* s : sectors) {
            holds = holds && s->size == breaks.at("sector_size").get<std::size_t>() && s->storedLength == s->size &&
                    !s->loses(LossKind::SizeCodeDiffers);
        }
        // A track whose code is 0 is read at its entries' sizes: it may hold the geometry with
        // N differing from its code; every other track said to hold it must.
        if (!holds && said.count(p) == 0) {
            bool codeZero = !sectors.empty();
            for (const ImageSector* s : sectors) codeZero = codeZero && s->loses(LossKind::SizeCodeDiffers) && s->storedLength == s->size;
            EXPECT_TRUE(codeZero) << "block " << p << " breaks the geometry but is not named";
        }
        if (said.count(p) != 0) {
            EXPECT_FALSE(holds) << "block " << p << " holds the geometry but is named";
        }
    }
}

// Where two images of the same disk differ, in words the report's "differing_bytes" use:
// ("disk-info", -1, offset), ("track-info", block, offset), ("padding", block, -1).
using Place = std::tuple<std::string, long, long>;

std::set<Place> differingPlaces(const Bytes& image, const Bytes& again) {
    std::set<Place> places;
    const std::size_t blocks = std::min<std::size_t>(std::size_t{image[0x30]} * image[0x31], 204);
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // start, length of each block
    std::size_t at = 256;
    // A standard image ("MV - CPC") gives every block the one length at 0x32; an Extended one lists each.
    const bool standard = std::equal(image.begin(), image.begin() + 8, std::string_view("MV - CPC").begin());
    for (std::size_t p = 0; p < blocks; ++p) {
        spans.emplace_back(at, standard ? std::size_t{image[0x32]} | std::size_t{image[0x33]} << 8 : std::size_t{image[0x34 + p]} * 256);
        at += spans.back().second;
    }
    for (std::size_t i = 0; i < std::min(image.size(), again.size()); ++i) {
        if (image[i] == again[i]) continue;
        if (i < 256) {
            places.insert({"disk-info", -1, static_cast<long>(i)});
            continue;
        }
        for (std::size_t p = 0; p < spans.size(); ++p) {
            if (i < spans[p].first || i >= spans[p].first + spans[p].second) continue;
            if (i < spans[p].first + 256) {
                places.insert({"track-info", static_cast<long>(p), static_cast<long>(i - spans[p].first)});
            } else {
                places.insert({"padding", static_cast<long>(p), -1});
            }
        }
    }
    return places;
}

std::set<Place> claimedPlaces(const nlohmann::json& differing, std::size_t sides) {
    std::set<Place> places;
    for (const auto& bytes : differing) {
        const std::string where = bytes.at("where");
        if (where == "disk-info") {
            for (const auto& offset : bytes.at("offsets")) places.insert({where, -1, offset.get<long>()});
        }
        if (where != "track-info" && where != "padding") continue;
        for (const auto& span : bytes.at("places")) {
            for (long track = span.at("tracks")[0]; track <= span.at("tracks")[1].get<long>(); ++track) {
                const long p = track * static_cast<long>(sides) + span.at("side").get<long>();
                if (where == "padding") {
                    places.insert({where, p, -1});
                } else {
                    for (const auto& offset : bytes.at("offsets")) places.insert({where, p, offset.get<long>()});
                }
            }
        }
    }
    return places;
}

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
    // A standard image is read with the options the report names.
    std::vector<std::string> plainCommand = peel.value("plain_command", std::vector<std::string>{"sekpeel", name, raw});
    if (json.value("kind", std::string()) == "standard-dsk") {
        EXPECT_EQ(plainCommand, (std::vector<std::string>{"sekpeel", "--standard", name, plainCommand.back()}));
    }
    plainCommand.back() = raw;
    const RunResult plain = runPrinted(plainCommand, folder.path());
    EXPECT_EQ(plain.exitStatus, verdict.sekpeelStatus) << "plain sekpeel";
    if (plain.exitStatus == 0) {
        EXPECT_EQ(readFile(folder / raw).size(), peel.value("raw_size", std::size_t{0}));
    }
    if (peel.contains("command")) {
        const RunResult listed = runPrinted(peel.at("command").get<std::vector<std::string>>(), folder.path());
        EXPECT_EQ(listed.exitStatus, peel.value("command_status", -1)) << info.out;
        EXPECT_EQ(listed.exitStatus, 0) << "a list is offered for numeric order only where sekpeel converts with it";
    }
    verdict.makes = pack.value("makes", std::string());
    for (const auto& why : pack.value("why_not", nlohmann::json::array())) verdict.reasons.push_back(why.value("reason", ""));
    if (!packCommand.empty()) {
        const Bytes rawRead = readFile(folder / packCommand[packCommand.size() - 2]);
        const RunResult packed = runPrinted(packCommand, folder.path());
        EXPECT_EQ(packed.exitStatus, 0) << info.out;
        const Bytes again = readFile(folder / packCommand.back());
        if (verdict.makes == "image") {
            verdict.roundTrip = sameBytes(withCreatorOf(again, image), image);
            EXPECT_TRUE(verdict.roundTrip) << info.out;
        } else if (verdict.makes == "same-disk") {
            // The same bytes but for the creator and exactly the bytes named; bytes after the
            // last track block are the image's alone.
            const Bytes mine = withCreatorOf(again, image);
            std::uint64_t after = 0;
            for (const auto& bytes : pack.at("differing_bytes")) {
                if (bytes.at("where") == "after-last-track") after = bytes.at("count");
            }
            EXPECT_EQ(mine.size() + after, image.size()) << info.out;
            EXPECT_EQ(differingPlaces(image, mine), claimedPlaces(pack.at("differing_bytes"), json.value("sides", 1))) << info.out;
            verdict.roundTrip = mine.size() + after == image.size() &&
                                differingPlaces(image, mine) == claimedPlaces(pack.at("differing_bytes"), json.value("sides", 1));
        } else if (verdict.makes == "same-geometry") {
            // sekpeel of the new image gives the RAW image the command read.
            EXPECT_EQ(runBuilt("SEKPEEL", {"--standard", packCommand.back(), "again.raw"}, folder.path()).exitStatus, 0);
            EXPECT_TRUE(sameBytes(readFile(folder / "again.raw"), rawRead)) << info.out;
        } else {
            ADD_FAILURE() << "a sekpack command that makes nothing named: " << info.out;
        }
    } else {
        EXPECT_TRUE(verdict.makes.empty() || verdict.makes == "none") << info.out;
    }
    // A standard image's layout too: its sectors are stored at the track's size, whatever their IDs say.
    if (json.value("kind", std::string()) != "raw") layoutsAgree(image, json);
    if (json.value("kind", std::string()) != "raw") {
        textLossesAgree(runBuilt("SEKINFO", {name}, folder.path()).out, json);
        EXPECT_EQ(verdict.reproduces, verdict.makes == "image");
        EXPECT_EQ(pack.contains("why_not"), verdict.makes != "image" && verdict.makes != "same-disk") << info.out;
        lossesAgree(image, json);
        if (pack.contains("geometry_breaks")) geometryBreaksAgree(image, json, pack.at("geometry_breaks"));
        // The tracks up to the last that holds sectors, where the second reader reads every block.
        const auto reading = readImageLosses(image);
        if (pack.contains("tracks_with_sectors") && reading && reading->blocksWithoutMagic == 0 && reading->complete &&
            !reading->sectors.empty()) {
            EXPECT_EQ(pack.at("tracks_with_sectors").get<int>(), reading->sectors.back().track + 1) << info.out;
        }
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

DskPlan nineSectors() { return numberedImage(20, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }

Bytes poked(Bytes image, std::size_t at, std::uint8_t value) {
    image.at(at) = value;
    return image;
}

// Each thing that keeps sekpack from making an image again is named as itself, and nothing else
// is; bytes sekpack writes otherwise on the same disk are named instead of an obstacle.
TEST(SekinfoConsistency, EachObstacleNamedAsItself) {
    DskPlan entryTrack = nineSectors();
    entryTrack.trackBlocks[5].sectors[2].idTrack = 9;
    DskPlan entrySide = nineSectors();
    entrySide.trackBlocks[6].sectors[0].idSide = 1;
    DskPlan dataLength = nineSectors();
    dataLength.trackBlocks[3].sectors[4].dataLength = 500;
    DskPlan deleted = nineSectors();
    deleted.trackBlocks[2].sectors[0].status2 = 0x40;
    DskPlan gap = nineSectors();
    gap.trackBlocks[4].gap3Length = 0x52;
    DskPlan numbers = nineSectors();
    numbers.trackBlocks[7] = numberedTrack(7, 0, {2, 3, 4, 5, 6, 7, 8, 9, 10});
    DskPlan unformatted = nineSectors();
    unformatted.trackBlocks.pop_back();
    std::vector<std::uint8_t> table(20, 19);
    table[19] = 0;
    unformatted.trackSizeTable = table;
    DskPlan trackCodeZero = nineSectors();
    for (TrackPlan& track : trackCodeZero.trackBlocks) track.sizeCode = 0;
    DskPlan shorter = nineSectors();
    shorter.trackBlocks[9] = numberedTrack(9, 0, {1, 2, 3, 4, 5, 6, 7, 8});
    DskPlan emptyTrack = nineSectors();
    emptyTrack.trackBlocks[1] = numberedTrack(1, 0, {});
    DskPlan rotated = nineSectors();
    for (int t = 0; t < 20; ++t) {
        std::vector<int> ids;
        for (int k = 0; k < 9; ++k) ids.push_back((k + 9 - t % 9) % 9 + 1);
        rotated.trackBlocks[t] = numberedTrack(t, 0, ids);
    }
    DskPlan noSectors = numberedImage(20, 1, {});
    DskPlan trailingEmpty = numberedImage(22, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    trailingEmpty.trackBlocks[20] = numberedTrack(20, 0, {});
    trailingEmpty.trackBlocks[21] = numberedTrack(21, 0, {});
    DskPlan weak = nineSectors();
    weak.trackBlocks[0].sectors[7].data.resize(1536, 0xAA);  // three copies of a weak sector
    weak.trackBlocks[0].sectors[7].status1 = 0x20;
    weak.trackBlocks[0].sectors[7].status2 = 0x20;
    const Bytes plain = dskImage(nineSectors());
    const Bytes nineteen = dskImage(numberedImage(19, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Five 128-byte sectors leave 128 bytes of padding in each 1024-byte track block.
    const Bytes padded = dskImage(numberedImage(20, 1, {1, 2, 3, 4, 5}, 0));
    const Bytes paddedNineteen = dskImage(numberedImage(19, 1, {1, 2, 3, 4, 5}, 0));

    struct Case {
        std::string name;
        Bytes image;
        std::string makes;
        std::vector<std::string> reasons;
    };
    const std::vector<Case> cases = {
        {"TooFewTracks", dskImage(numberedImage(19, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9})), "none", {"tracks"}},
        {"CInAnEntry", dskImage(entryTrack), "same-geometry", {"track-side-ids"}},
        {"HInAnEntry", dskImage(entrySide), "same-geometry", {"track-side-ids"}},
        {"DataLength", dskImage(dataLength), "same-geometry", {"data-lengths"}},
        {"DeletedData", dskImage(deleted), "same-geometry", {"status-bytes"}},
        {"Gap", dskImage(gap), "same-geometry", {"gap-or-filler"}},
        {"SectorNumbers", dskImage(numbers), "same-geometry", {"sector-numbers"}},
        {"Unformatted", dskImage(unformatted), "none", {"unformatted-tracks"}},
        {"TrackSizeCodeZero", dskImage(trackCodeZero), "same-geometry", {"size-codes"}},
        {"FewerSectors", dskImage(shorter), "none", {"tracks-differ"}},
        {"EmptyTrackShiftsTheRest", dskImage(emptyTrack), "none", {"tracks-differ"}},
        {"EmptyTracksAtTheEnd", dskImage(trailingEmpty), "same-geometry", {"tracks-differ"}},
        {"RotatedOrders", dskImage(rotated), "same-geometry", {"sector-order"}},
        {"NoSectors", dskImage(noSectors), "none", {"no-sectors"}},
        {"WeakSector", dskImage(weak), "none", {"sekpeel-fails", "unreadable-tracks", "tracks-differ", "status-bytes", "data-lengths"}},
        {"CpcData", dskImage(numberedImage(20, 1, {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5})), "image", {}},
        {"NumberedFromZeroTwoSides", dskImage(numberedImage(20, 2, {3, 0, 4, 1, 2}, 1)), "image", {}},
        {"DataRate", poked(plain, 256 + 5 * 19 * 256 + 0x12, 1), "same-disk", {}},
        {"RecordingMode", poked(poked(plain, 256 + 0x13, 2), 256 + 19 * 256 + 0x13, 2), "same-disk", {}},
        {"DiskInfoByte", poked(plain, 0x33, 0x13), "same-disk", {}},
        {"BytesAfterTheLastTrack", concat({plain, Bytes(7, 0x1A)}), "same-disk", {}},
        {"Padding", poked(poked(padded, 256 + 3 * 1024 + 896 + 5, 0x55), 256 + 4 * 1024 + 1000, 1), "same-disk", {}},
        {"TooFewTracksAndDataRate", poked(nineteen, 256 + 0x12, 1), "none", {"tracks", "other-bytes"}},
        {"TooFewTracksAndPadding", poked(paddedNineteen, 256 + 896, 0x55), "none", {"tracks", "padding"}},
        {"TooFewTracksAndBytesAfter", concat({nineteen, Bytes(5, 1)}), "none", {"tracks", "trailing-bytes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = holdToTheTruth(c.image);
        EXPECT_EQ(verdict.makes, c.makes);
        EXPECT_EQ(verdict.reasons, c.reasons);
        if (c.makes == "image" || c.makes == "same-disk") {
            EXPECT_TRUE(verdict.roundTrip);
        }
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
    // The seeds of the sekinfo fuzz target are whole files.
    count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SEK_SEKINFO_FUZZ_SEEDS)) {
        SCOPED_TRACE(entry.path().filename().string());
        holdToTheTruth(readFile(entry.path()));
        ++count;
    }
    EXPECT_GT(count, 0);
}

// Standard images as libdsk's dskform writes them in each of its formats but myz80 (a hard disk):
// every claim holds, and sekpeel --standard reads every one.
TEST(SekinfoConsistency, StandardImagesDskformWrites) {
    if (std::system("command -v dskform > /dev/null 2>&1") != 0) {
        SEK_CANNOT_RUN("not installed: dskform (Debian package libdsk-utils)");
    }
    for (const char* format : {"pcw180", "cpcsys", "cpcdata", "pcw720", "pcw1440", "ibm160", "ibm320", "ibm360", "ibm720",
                               "ibm1200", "ibm1440", "acorn160", "acorn320", "acorn640", "acorn800", "acorn1600", "pcw800",
                               "pcw200", "bbc100", "bbc200", "mbee400", "mgt800", "trdos640", "ampro200", "ampro400d",
                               "ampro400s", "ampro800", "pcw1200", "pcpm320"}) {
        SCOPED_TRACE(format);
        TempFolder folder;
        ASSERT_EQ(runTool({"dskform", "-type", "dsk", "-format", format, "formatted.dsk"}, folder.path()).exitStatus, 0);
        EXPECT_EQ(holdToTheTruth(readFile(folder / "formatted.dsk")).sekpeelStatus, 0);
    }
}

// Images written by emulators, disk imagers and libraries; never copied into the project.
TEST(SekinfoConsistency, ImagesOtherProgramsWrote) {
    const std::filesystem::path corpus = SEK_DSK_CORPUS;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << corpus << " is missing: the images other programs wrote are not checked";
    std::size_t converted = 0;
    std::size_t madeAgain = 0;
    std::size_t sameDisk = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        const Verdict verdict = holdToTheTruth(readFile(entry.path()));
        converted += verdict.sekpeelStatus == 0 ? 1 : 0;
        madeAgain += verdict.makes == "image" && verdict.roundTrip ? 1 : 0;
        sameDisk += verdict.makes == "same-disk" && verdict.roundTrip ? 1 : 0;
    }
    std::cout << "corpus: " << madeAgain << " of the " << converted
              << " images sekpeel converts made again byte for byte but for the creator; " << sameDisk
              << " more the same disk but for the header bytes named\n";
}

}  // namespace
