// Matching an image against everything sekpack writes: one geometry on every track, IDs 1 to n
// with C and H of their track, no status bytes, data lengths of the sector size, one GAP 3 and
// filler, nothing in the records but their fields, zero padding, and sector orders that -q, -w,
// -r, -x and -k can give.
#include "cli/hex_text.hpp"
#include "joined.hpp"
#include "pack_reproduction.hpp"

#include "cli/option_ranges.hpp"
#include "sekpack/command_line.hpp"
#include "sekpack/raw_layout.hpp"
#include "sekpack/settings.hpp"
#include "dsk/sector_order.hpp"
#include "dsk/track_block.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace sekinfo {
namespace {

using Order = std::vector<std::uint8_t>;

struct Geometry {
    std::size_t sectors = 0;
    std::uint8_t sizeCode = 0;
    std::uint8_t gap3Length = 0;
    std::uint8_t fillerByte = 0;
};

std::string listText(char letter, const Order& order) {
    return std::string{'-', letter} + joined(order, ",");
}

Order naturalOrder(std::size_t count) {
    Order order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint8_t>(i + 1);
    return order;
}

class Matcher {
public:
    Matcher(const ImageSurvey& survey, const PeelPrediction& peel) : survey_(survey), peel_(peel) {}

    PackReproduction run() {
        if (survey_.kind != ImageKind::ExtendedDsk) return result_;
        if (peel_.status != sekpeel::ExitStatus::Converted) note(PackObstacle::SekpeelFails);
        if (!survey_.diskInfoInFile) return finish();  // nothing beyond the header was read
        const auto first = std::find_if(survey_.blocks.begin(), survey_.blocks.begin() + static_cast<std::ptrdiff_t>(survey_.surveyedBlocks), hasSectors);
        if (first == survey_.blocks.begin() + static_cast<std::ptrdiff_t>(survey_.surveyedBlocks)) {
            note(PackObstacle::NoSectors);
            return finish();
        }
        const dsk::TrackInfoBlock& model = first->track.fields;
        geometry_ = {model.sectorCount, model.sizeCode, model.gap3Length, model.fillerByte};
        const auto& disk = survey_.disk;
        if (disk.sides != 1 && disk.sides != 2) note(PackObstacle::Sides);
        if (!cli::kTracksPerSide.holds(disk.tracks)) note(PackObstacle::TrackCount);
        if (!cli::kSectorsPerTrack.holds(static_cast<std::int64_t>(geometry_.sectors))) note(PackObstacle::SectorCount);
        if (geometry_.sizeCode > dsk::kMaxSizeCode) note(PackObstacle::SizeCodes);
        if (!survey_.diskInfoOnlyNamedBytes) note(PackObstacle::OtherBytes);
        if (survey_.fileLength != survey_.tableLength) note(PackObstacle::FileLength);
        for (std::size_t p = 0; p < survey_.surveyedBlocks; ++p) matchBlock(p);
        if (result_.obstacles.empty()) matchOrders();
        return finish();
    }

private:
    void note(PackObstacle obstacle) {
        if (std::find(result_.obstacles.begin(), result_.obstacles.end(), obstacle) == result_.obstacles.end()) {
            result_.obstacles.push_back(obstacle);
        }
    }

    bool twoSided() const { return survey_.disk.sides == 2; }

    void matchBlock(std::size_t p) {
        const TrackBlockSurvey& block = survey_.blocks[p];
        if (block.tableEntry == 0) {
            note(PackObstacle::Unformatted);
            return;
        }
        if (!block.trackInfoInFile || block.plainReading.verdict != dsk::TrackVerdict::Readable) {
            note(PackObstacle::SekpeelFails);
            return;
        }
        const dsk::TrackInfoBlock& track = block.track.fields;
        if (track.sectorCount != geometry_.sectors || track.sizeCode != geometry_.sizeCode) {
            note(PackObstacle::GeometryDiffers);
            return;
        }
        const dsk::TrackAndSide place = dsk::trackAndSideOf(p, sides());
        if (track.track != place.track || track.side != place.side) note(PackObstacle::TrackAndSideIds);
        if (track.gap3Length != geometry_.gap3Length || track.fillerByte != geometry_.fillerByte) {
            note(PackObstacle::GapOrFiller);
        }
        std::array<bool, 256> seen{};
        const std::size_t size = dsk::sectorSizeOf(geometry_.sizeCode);
        for (std::size_t j = 0; j < track.sectorCount; ++j) {
            const dsk::SectorInfo& entry = track.sectors[j];
            if (entry.sector < 1 || entry.sector > track.sectorCount || seen[entry.sector]) note(PackObstacle::SectorNumbers);
            seen[entry.sector] = true;
            if (entry.sizeCode != track.sizeCode) note(PackObstacle::SizeCodes);
            if (entry.track != place.track || entry.side != place.side) note(PackObstacle::TrackAndSideIds);
            if (entry.status1 != 0 || entry.status2 != 0) note(PackObstacle::StatusBytes);
            if (entry.dataLength != size) note(PackObstacle::DataLengths);
        }
        if (!block.onlyNamedBytes) note(PackObstacle::OtherBytes);
        if (!block.paddingIsZero) note(PackObstacle::Padding);
    }

    Order storedOrder(std::size_t p) const {
        const dsk::TrackInfoBlock& track = survey_.blocks[p].track.fields;
        Order order;
        for (std::size_t j = 0; j < track.sectorCount; ++j) order.push_back(track.sectors[j].sector);
        return order;
    }

    // The sector numbers in the order the RAW image holds them.
    Order rawOrder(std::size_t p) const {
        const dsk::TrackReading& reading = peel_.readings[p];
        const dsk::TrackInfoBlock& track = survey_.blocks[p].track.fields;
        Order order;
        for (std::size_t place = 0; place < reading.count; ++place) order.push_back(track.sectors[reading.entries[place]].sector);
        return order;
    }

    // sekpack makes one or two sides; a block of any other disk is taken as a one-sided one's.
    std::size_t sides() const { return twoSided() ? 2 : 1; }
    std::size_t sideOf(std::size_t p) const { return dsk::trackAndSideOf(p, sides()).side; }

    // The lists of each side are those of its last track block; the keep count is the fewest
    // leading blocks after which every block follows its side's lists, and those must be natural.
    void matchOrders() {
        const std::size_t count = survey_.surveyedBlocks;
        const Order natural = naturalOrder(geometry_.sectors);
        std::array<Order, 2> stored{natural, natural};
        std::array<Order, 2> raw{natural, natural};
        for (std::size_t p = count - std::min<std::size_t>(count, twoSided() ? 2 : 1); p < count; ++p) {
            stored[sideOf(p)] = storedOrder(p);
            raw[sideOf(p)] = rawOrder(p);
        }
        std::size_t keep = count;
        while (keep > 0 && storedOrder(keep - 1) == stored[sideOf(keep - 1)] && rawOrder(keep - 1) == raw[sideOf(keep - 1)]) --keep;
        for (std::size_t p = 0; p < keep; ++p) {
            if (storedOrder(p) != natural || rawOrder(p) != natural) {
                note(PackObstacle::SectorOrder);
                return;
            }
        }
        if (stored[0] != natural) lists_.push_back(listText('q', stored[0]));
        if (twoSided() && stored[1] != stored[0]) lists_.push_back(listText('w', stored[1]));
        if (keep > 0) lists_.push_back("-k" + std::to_string(keep));
        if (raw[0] != natural) lists_.push_back(listText('r', raw[0]));
        if (twoSided() && raw[1] != raw[0]) lists_.push_back(listText('x', raw[1]));
        if (!sekpackPlacesEverySector()) note(PackObstacle::SectorOrder);
    }

    std::vector<std::string> commandOptions() const {
        std::vector<std::string> options;
        if (!twoSided()) options.push_back("-o");
        options.push_back("-t" + std::to_string(survey_.disk.tracks));
        options.push_back("-s" + std::to_string(geometry_.sectors));
        options.push_back("-l" + std::to_string(geometry_.sizeCode));
        options.insert(options.end(), lists_.begin(), lists_.end());
        if (geometry_.gap3Length != cli::kDefaultGap3Length) options.push_back("-g" + cli::hexByte(geometry_.gap3Length));
        if (geometry_.fillerByte != cli::kDefaultFillerByte) options.push_back("-f" + cli::hexByte(geometry_.fillerByte));
        return options;
    }

    // The command as sekpack reads it: every track block gets its stored order from -q/-w and
    // finds each sector where the RAW image holds it.
    bool sekpackPlacesEverySector() const {
        std::vector<std::string> arguments = commandOptions();
        arguments.insert(arguments.end(), {"in.raw", "out.dsk"});
        std::vector<const char*> pointers;
        for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
        sekpack::SekpackSettings settings;
        if (sekpack::scanArguments(pointers, settings) != sekpack::ExitStatus::Converted) return false;
        if (sekpack::checkSettings(settings) != sekpack::ExitStatus::Converted) return false;
        for (std::size_t p = 0; p < survey_.surveyedBlocks; ++p) {
            const Order stored = storedOrder(p);
            const Order raw = rawOrder(p);
            const auto target = dsk::targetOrder(settings.order, p);
            if (!std::equal(target.begin(), target.end(), stored.begin(), stored.end())) return false;
            for (std::size_t position = 0; position < raw.size(); ++position) {
                if (dsk::rawPosition(settings.order, p, raw[position]) != position) return false;
            }
        }
        return true;
    }

    PackReproduction finish() {
        std::sort(result_.obstacles.begin(), result_.obstacles.end());
        result_.reproduces = result_.obstacles.empty();
        const bool geometryFits = cli::kSectorsPerTrack.holds(static_cast<std::int64_t>(geometry_.sectors)) &&
                                  cli::kSizeCode.holds(geometry_.sizeCode) && cli::kTracksPerSide.holds(survey_.disk.tracks) &&
                                  (survey_.disk.sides == 1 || survey_.disk.sides == 2);
        if (geometryFits) {
            if (!result_.reproduces) lists_.clear();
            result_.options = commandOptions();
        }
        return result_;
    }

    const ImageSurvey& survey_;
    const PeelPrediction& peel_;
    Geometry geometry_;
    std::vector<std::string> lists_;
    PackReproduction result_;
};

}  // namespace

PackReproduction packReproduction(const ImageSurvey& survey, const PeelPrediction& peel) {
    return Matcher(survey, peel).run();
}

}  // namespace sekinfo
