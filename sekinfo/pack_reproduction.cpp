// Matching an image against everything sekpack writes: one geometry on every track, IDs b to
// b+n-1 with C and H of their track, no status bytes, data lengths of the sector size, one GAP 3
// and filler, and sector orders that -q, -w, -r, -x and -k can give. Bytes the records hold
// beyond their fields, padding that is not zero and bytes after the last track block leave the
// disk the same: they are named, not obstacles.
#include "cli/hex_text.hpp"
#include "joined.hpp"
#include "pack_reproduction.hpp"
#include "track_layouts.hpp"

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
    std::optional<std::uint8_t> sizeCode;  // none when the first track's entries differ in size
    std::uint8_t gap3Length = 0;
    std::uint8_t fillerByte = 0;
    std::uint8_t firstSector = 1;  // the lowest sector number of the first track
};

std::string listText(char letter, const Order& order) {
    return std::string{'-', letter} + joined(order, ",");
}

Order naturalOrder(std::size_t count) {
    Order order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint8_t>(i + 1);
    return order;
}

// Adds block p's track to the spans, extending the last span of its side where it follows it.
void addPlace(std::vector<TrackSpan>& places, std::size_t track, std::size_t side) {
    for (auto span = places.rbegin(); span != places.rend(); ++span) {
        if (span->side != side) continue;
        if (span->lastTrack + 1 == track || span->lastTrack == track) {
            span->lastTrack = track;
            return;
        }
        break;
    }
    places.push_back({track, track, side});
}

void addPlaces(std::vector<TrackSpan>& places, const std::vector<TrackSpan>& more) {
    for (const TrackSpan& span : more) {
        for (std::size_t track = span.firstTrack; track <= span.lastTrack; ++track) addPlace(places, track, span.side);
    }
}

class Matcher {
public:
    Matcher(const ImageSurvey& survey, const PeelPrediction& peel) : survey_(survey), peel_(peel) {}

    PackReproduction run() {
        if (survey_.kind == ImageKind::Raw) return result_;
        if (peel_.status != sekpeel::ExitStatus::Converted) note(PackObstacle::SekpeelFails);
        if (!survey_.diskInfoInFile) return finish();  // nothing beyond the header was read
        const auto end = survey_.blocks.begin() + static_cast<std::ptrdiff_t>(survey_.surveyedBlocks);
        // The first track whose sectors are known, whether sekpeel reads it or not.
        const auto first = std::find_if(survey_.blocks.begin(), end, [](const TrackBlockSurvey& block) {
            return block.length != 0 && block.trackInfoInFile && block.track.magicMatches &&
                   block.track.fields.sectorCount > 0 && block.track.fields.sectorCount <= dsk::kMaxSectorsPerTrack;
        });
        if (first == end) {
            // Tracks whose Track-Info block cannot be read may hold sectors.
            for (std::size_t p = 0; p < survey_.surveyedBlocks; ++p) {
                if (survey_.blocks[p].length == 0) {
                    note(PackObstacle::Unformatted, p);
                } else if (!survey_.blocks[p].trackInfoInFile || !survey_.blocks[p].track.magicMatches ||
                           survey_.blocks[p].plainReading.verdict != dsk::TrackVerdict::Readable) {
                    note(PackObstacle::UnreadableTracks, p);
                }
            }
            if (!obstacleAt(PackObstacle::UnreadableTracks)) note(PackObstacle::NoSectors);
            return finish();
        }
        const dsk::TrackInfoBlock& model = first->track.fields;
        geometry_ = {model.sectorCount, model.sectors[0].sizeCode, model.gap3Length, model.fillerByte, 0xFF};
        for (std::size_t j = 0; j < model.sectorCount; ++j) {
            if (model.sectors[j].sizeCode != *geometry_.sizeCode) geometry_.sizeCode.reset();
            geometry_.firstSector = std::min(geometry_.firstSector, model.sectors[j].sector);
        }
        const auto& disk = survey_.disk;
        if (disk.sides != 1 && disk.sides != 2) note(PackObstacle::Sides);
        if (!cli::kTracksPerSide.holds(disk.tracks) || survey_.blockCount > survey_.surveyedBlocks) note(PackObstacle::TrackCount);
        if (!cli::kSectorsPerTrack.holds(static_cast<std::int64_t>(geometry_.sectors))) note(PackObstacle::SectorCount);
        // sekpack gives a standard image the length of its geometry's track block, padded to 256.
        if (survey_.kind == ImageKind::StandardDsk && geometry_.sizeCode &&
            disk.standardTrackSize != std::size_t{dsk::trackSizeEntry(dsk::kBlockSize + geometry_.sectors * dsk::sectorSizeOf(*geometry_.sizeCode))} * dsk::kBlockSize) {
            note(PackObstacle::TrackSize);
        }
        if (!survey_.diskInfoOnlyNamedBytes) {
            DifferingBytes bytes;
            bytes.offsets = survey_.diskInfoOtherBytes;
            result_.differingBytes.push_back(bytes);
        }
        for (std::size_t p = 0; p < survey_.surveyedBlocks; ++p) matchBlock(p);
        if (!survey_.fileLength || *survey_.fileLength < survey_.tableLength) {
            note(PackObstacle::FileLength);
        } else if (*survey_.fileLength > survey_.tableLength) {
            DifferingBytes bytes;
            bytes.where = DifferingBytes::Where::AfterLastTrack;
            bytes.count = *survey_.fileLength - survey_.tableLength;
            result_.differingBytes.push_back(bytes);
        }
        if (result_.obstacles.empty()) matchOrders();
        return finish();
    }

private:
    ObstacleAt& note(PackObstacle obstacle) {
        auto found = std::find_if(result_.obstacles.begin(), result_.obstacles.end(),
                                  [&](const ObstacleAt& at) { return at.obstacle == obstacle; });
        if (found != result_.obstacles.end()) return *found;
        result_.obstacles.push_back({obstacle, {}});
        return result_.obstacles.back();
    }
    void note(PackObstacle obstacle, std::size_t p) {
        addPlace(note(obstacle).places, trackOf(survey_, p), sideOf(survey_, p));
    }

    bool twoSided() const { return survey_.disk.sides == 2; }

    void differs(DifferingBytes::Where where, std::size_t p, const std::bitset<256>& offsets = {}) {
        const std::size_t track = trackOf(survey_, p);
        const std::size_t side = sideOf(survey_, p);
        for (auto other = result_.differingBytes.rbegin(); other != result_.differingBytes.rend(); ++other) {
            if (other->where != where || other->offsets != offsets || other->places.empty()) continue;
            if (other->places.back().side == side && other->places.back().lastTrack + 1 == track) {
                other->places.back().lastTrack = track;
                return;
            }
        }
        DifferingBytes bytes;
        bytes.where = where;
        bytes.places.push_back({track, track, side});
        bytes.offsets = offsets;
        result_.differingBytes.push_back(bytes);
    }

    void matchBlock(std::size_t p) {
        const TrackBlockSurvey& block = survey_.blocks[p];
        if (block.length == 0) {
            note(PackObstacle::Unformatted, p);
            return;
        }
        const dsk::TrackInfoBlock& track = block.track.fields;
        if (!block.trackInfoInFile || !block.track.magicMatches || track.sectorCount > dsk::kMaxSectorsPerTrack) {
            note(PackObstacle::UnreadableTracks, p);
            holdsSectors_[p] = true;  // for all one knows
            return;
        }
        // A track sekpeel cannot read still tells what else keeps sekpack from making it.
        const bool readable = block.plainReading.verdict == dsk::TrackVerdict::Readable;
        if (!readable) note(PackObstacle::UnreadableTracks, p);
        bool geometryHolds = readable && track.sectorCount == geometry_.sectors && geometry_.sizeCode.has_value();
        const std::size_t place = trackOf(survey_, p);
        const std::size_t side = sideOf(survey_, p);
        if (track.track != place || track.side != side) note(PackObstacle::TrackAndSideIds, p);
        if (track.gap3Length != geometry_.gap3Length || track.fillerByte != geometry_.fillerByte) note(PackObstacle::GapOrFiller, p);
        if (track.sizeCode > dsk::kMaxSizeCode) note(PackObstacle::SizeCodes, p);
        std::array<bool, 256> seen{};
        bool numbers = true;
        for (std::size_t j = 0; j < track.sectorCount; ++j) {
            const dsk::SectorInfo& entry = track.sectors[j];
            // sekpeel must read each sector at the size it has, or the RAW image holds other bytes.
            geometryHolds = geometryHolds && entry.sizeCode == geometry_.sizeCode &&
                            dsk::placedSectorSize(track, j, formatOf(survey_)) == dsk::statedSectorSize(entry.sizeCode);
            const int number = int{entry.sector} - int{geometry_.firstSector};
            numbers = numbers && number >= 0 && static_cast<std::size_t>(number) < track.sectorCount && !seen[entry.sector];
            seen[entry.sector] = true;
            if (entry.sizeCode != track.sizeCode) note(PackObstacle::SizeCodes, p);
            if (entry.track != place || entry.side != side) note(PackObstacle::TrackAndSideIds, p);
            if (entry.status1 != 0 || entry.status2 != 0) note(PackObstacle::StatusBytes, p);
            if (storedLength(survey_, track, j) != dsk::statedSectorSize(entry.sizeCode)) note(PackObstacle::DataLengths, p);
        }
        if (!geometryHolds) note(PackObstacle::GeometryDiffers, p);
        geometryAt_[p] = geometryHolds;
        holdsSectors_[p] = !readable || track.sectorCount > 0;
        if (!numbers) note(PackObstacle::SectorNumbers, p);
        if (!block.onlyNamedBytes) differs(DifferingBytes::Where::TrackInfo, p, block.otherBytes);
        // Padding the file cuts short is no padding that holds other bytes.
        const bool paddingInFile = survey_.fileLength && *survey_.fileLength >= block.offset + std::uint64_t{block.length};
        if (readable && paddingInFile && !block.paddingIsZero) differs(DifferingBytes::Where::Padding, p);
    }

    // Sector numbers as list numbers: k for sector b+k-1.
    Order listNumbers(Order ids) const {
        for (std::uint8_t& id : ids) id = static_cast<std::uint8_t>(id - geometry_.firstSector + 1);
        return ids;
    }

    Order storedOrder(std::size_t p) const {
        const dsk::TrackInfoBlock& track = survey_.blocks[p].track.fields;
        Order order;
        for (std::size_t j = 0; j < track.sectorCount; ++j) order.push_back(track.sectors[j].sector);
        return listNumbers(order);
    }

    // The sector numbers in the order the RAW image holds them.
    Order rawOrder(std::size_t p) const {
        const dsk::TrackReading& reading = peel_.readings[p];
        const dsk::TrackInfoBlock& track = survey_.blocks[p].track.fields;
        Order order;
        for (std::size_t place = 0; place < reading.count; ++place) order.push_back(track.sectors[reading.entries[place]].sector);
        return listNumbers(order);
    }

    // sekpack makes one or two sides; a block of any other disk is taken as a one-sided one's.
    std::size_t sides() const { return twoSided() ? 2 : 1; }
    std::size_t listSideOf(std::size_t p) const { return dsk::trackAndSideOf(p, sides()).side; }

    // The lists of each side are those of its last track block; the keep count is the fewest
    // leading blocks after which every block follows its side's lists, and those must be natural.
    void matchOrders() {
        const std::size_t count = survey_.surveyedBlocks;
        const Order natural = naturalOrder(geometry_.sectors);
        std::array<Order, 2> stored{natural, natural};
        std::array<Order, 2> raw{natural, natural};
        for (std::size_t p = count - std::min<std::size_t>(count, twoSided() ? 2 : 1); p < count; ++p) {
            stored[listSideOf(p)] = storedOrder(p);
            raw[listSideOf(p)] = rawOrder(p);
        }
        std::size_t keep = count;
        while (keep > 0 && storedOrder(keep - 1) == stored[listSideOf(keep - 1)] && rawOrder(keep - 1) == raw[listSideOf(keep - 1)]) --keep;
        for (std::size_t p = 0; p < keep; ++p) {
            if (storedOrder(p) != natural || rawOrder(p) != natural) note(PackObstacle::SectorOrder, p);
        }
        if (!result_.obstacles.empty()) return;
        if (stored[0] != natural) lists_.push_back(listText('q', stored[0]));
        if (twoSided() && stored[1] != stored[0]) lists_.push_back(listText('w', stored[1]));
        if (keep > 0) lists_.push_back("-k" + std::to_string(keep));
        if (raw[0] != natural) lists_.push_back(listText('r', raw[0]));
        if (twoSided() && raw[1] != raw[0]) lists_.push_back(listText('x', raw[1]));
        if (!sekpackPlacesEverySector()) note(PackObstacle::SectorOrder);
    }

    std::vector<std::string> commandOptions(bool numbered, std::size_t tracks = 0) const {
        std::vector<std::string> options;
        if (survey_.kind == ImageKind::StandardDsk) options.push_back("--standard");
        if (!twoSided()) options.push_back("-o");
        options.push_back("-t" + std::to_string(tracks != 0 ? tracks : survey_.disk.tracks));
        options.push_back("-s" + std::to_string(geometry_.sectors));
        options.push_back("-l" + std::to_string(geometry_.sizeCode.value_or(0)));
        if (numbered && geometry_.firstSector != cli::kDefaultFirstSector) options.push_back("-b" + cli::hexByte(geometry_.firstSector));
        if (numbered) options.insert(options.end(), lists_.begin(), lists_.end());
        if (geometry_.gap3Length != cli::kDefaultGap3Length) options.push_back("-g" + cli::hexByte(geometry_.gap3Length));
        if (geometry_.fillerByte != cli::kDefaultFillerByte) options.push_back("-f" + cli::hexByte(geometry_.fillerByte));
        return options;
    }

    // The command as sekpack reads it: every track block gets its stored order from -q/-w and
    // finds each sector where the RAW image holds it.
    bool sekpackPlacesEverySector() const {
        std::vector<std::string> arguments = commandOptions(true);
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

    bool obstacleAt(PackObstacle obstacle) const {
        return std::any_of(result_.obstacles.begin(), result_.obstacles.end(), [&](const ObstacleAt& at) { return at.obstacle == obstacle; });
    }

    PackReproduction finish() {
        std::sort(result_.obstacles.begin(), result_.obstacles.end(),
                  [](const ObstacleAt& a, const ObstacleAt& b) { return a.obstacle < b.obstacle; });
        if (result_.obstacles.empty()) {
            result_.command = result_.differingBytes.empty() ? PackReproduction::Command::Reproduces : PackReproduction::Command::SameDisk;
            result_.reproduces = result_.differingBytes.empty();
            result_.options = commandOptions(true);
            return result_;
        }
        // Where sekpack cannot make the disk, the bytes it would write otherwise are reasons too.
        for (const DifferingBytes& bytes : result_.differingBytes) {
            switch (bytes.where) {
            case DifferingBytes::Where::DiskInfo: note(PackObstacle::OtherBytes); break;
            case DifferingBytes::Where::TrackInfo: addPlaces(note(PackObstacle::OtherBytes).places, bytes.places); break;
            case DifferingBytes::Where::Padding: addPlaces(note(PackObstacle::Padding).places, bytes.places); break;
            case DifferingBytes::Where::AfterLastTrack: note(PackObstacle::TrailingBytes); break;
            }
        }
        std::sort(result_.obstacles.begin(), result_.obstacles.end(),
                  [](const ObstacleAt& a, const ObstacleAt& b) { return a.obstacle < b.obstacle; });
        for (ObstacleAt& at : result_.obstacles) {
            std::stable_sort(at.places.begin(), at.places.end(), [](const TrackSpan& a, const TrackSpan& b) {
                return a.side != b.side ? a.side < b.side : a.firstTrack < b.firstTrack;
            });
            std::vector<TrackSpan> merged;
            for (const TrackSpan& span : at.places) {
                if (!merged.empty() && merged.back().side == span.side && merged.back().lastTrack + 1 >= span.firstTrack) {
                    merged.back().lastTrack = std::max(merged.back().lastTrack, span.lastTrack);
                } else {
                    merged.push_back(span);
                }
            }
            at.places = merged;
        }
        result_.differingBytes.clear();
        // The same geometry: sekpeel's RAW image of the new image is the one the command read,
        // so every track block must hold the geometry, read at its sizes, at its place.
        // Tracks after the last that holds sectors give the RAW image nothing: the command makes
        // the tracks up to that one. Every block before it must hold the geometry, or the RAW
        // image's sectors would land on other tracks.
        std::size_t made = 0;
        for (std::size_t p = 0; p < survey_.surveyedBlocks; ++p) {
            if (holdsSectors_[p]) made = p + 1;
        }
        for (std::size_t p = 0; p < made; ++p) {
            if (!geometryAt_[p]) addPlace(result_.geometryBreaks, trackOf(survey_, p), sideOf(survey_, p));
        }
        result_.geometrySectors = geometry_.sectors;
        result_.geometrySize = geometry_.sizeCode ? dsk::statedSectorSize(*geometry_.sizeCode) : 0;
        const bool everyBlockHolds = made > 0 && made % sides() == 0 &&
                                     std::all_of(geometryAt_.begin(), geometryAt_.begin() + static_cast<std::ptrdiff_t>(made), [](bool holds) { return holds; });
        const std::size_t tracks = made / sides();
        result_.tracksWithSectors = (made + sides() - 1) / sides();
        const bool geometryFits = everyBlockHolds && geometry_.sizeCode && cli::kSectorsPerTrack.holds(static_cast<std::int64_t>(geometry_.sectors)) &&
                                  cli::kSizeCode.holds(*geometry_.sizeCode) && cli::kTracksPerSide.holds(static_cast<std::int64_t>(tracks)) &&
                                  !obstacleAt(PackObstacle::Sides) && !obstacleAt(PackObstacle::SekpeelFails) &&
                                  !obstacleAt(PackObstacle::NoSectors);
        if (geometryFits) {
            result_.command = PackReproduction::Command::SameGeometry;
            result_.geometryTracks = tracks;
            result_.options = commandOptions(false, tracks);
        }
        return result_;
    }

    const ImageSurvey& survey_;
    const PeelPrediction& peel_;
    Geometry geometry_;
    std::vector<std::string> lists_;
    std::vector<bool> geometryAt_ = std::vector<bool>(dsk::kMaxTrackBlocks);    // the block holds the first track's geometry
    std::vector<bool> holdsSectors_ = std::vector<bool>(dsk::kMaxTrackBlocks);  // it has sectors, or may have
    PackReproduction result_;
};

}  // namespace

PackReproduction packReproduction(const ImageSurvey& survey, const PeelPrediction& peel) {
    return Matcher(survey, peel).run();
}

}  // namespace sekinfo
