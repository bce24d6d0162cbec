// What kind of image a file is, its Disk-Info block, and each track block's Track-Info block with
// what a plain reading of it meets: gathered while the walk of the image visits every block.
// Fixed memory, whatever the file.
#pragma once

#include "dsk/disk_info.hpp"
#include "dsk/limits.hpp"
#include "dsk/track_info.hpp"
#include "dsk/track_reading.hpp"
#include "dsk/image_walk.hpp"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sekinfo {

enum class ImageKind { ExtendedDsk, StandardDsk, Raw };

struct TrackBlockSurvey {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;        // as the header gives it; 0: unformatted, no block in the file
    bool trackInfoInFile = false;    // all 256 bytes of its Track-Info block are there
    dsk::DecodedTrackInfo track;
    bool onlyNamedBytes = false;     // the block holds nothing its fields do not say
    std::bitset<dsk::kBlockSize> otherBytes;  // the offsets where it holds more
    dsk::TrackReading plainReading;  // without a sector order list
    bool sectorsInFile = false;      // every sector of the plain reading ends within the file
    bool paddingIsZero = false;      // the bytes after the sectors, up to the table's length, are zero
};

struct ImageSurvey {
    ImageKind kind = ImageKind::Raw;
    std::optional<std::uint64_t> fileLength;  // none for a file without a length (a pipe, a device)
    bool diskInfoInFile = false;              // all 256 bytes of the Disk-Info block are there
    dsk::DecodedDiskInfo disk;
    bool diskInfoOnlyNamedBytes = false;
    std::bitset<dsk::kBlockSize> diskInfoOtherBytes;  // the offsets where it holds more than its fields say
    std::size_t blockCount = 0;     // tracks x sides, as the header claims
    std::size_t surveyedBlocks = 0;  // those the track size table places, at most 204
    std::uint64_t tableLength = 0;   // the length of the image by its header
    std::vector<TrackBlockSurvey> blocks = std::vector<TrackBlockSurvey>(dsk::kMaxTrackBlocks);
};

// The record layout of a DSK image's survey.
[[nodiscard]] inline dsk::ImageFormat formatOf(const ImageSurvey& survey) {
    return survey.kind == ImageKind::StandardDsk ? dsk::ImageFormat::Standard : dsk::ImageFormat::Extended;
}

// A block that a plain reading takes sectors from: formatted, its Track-Info block in the file and
// readable, with at least one sector.
[[nodiscard]] inline bool hasSectors(const TrackBlockSurvey& block) {
    return block.length != 0 && block.trackInfoInFile && block.plainReading.verdict == dsk::TrackVerdict::Readable &&
           block.track.fields.sectorCount > 0;
}

// Fills a survey from a walk of the image with no list that visits every block; reads the bytes
// after each block's sectors itself, from the same image.
class SurveyVisitor : public dsk::TrackVisitor {
public:
    SurveyVisitor(dsk::ImageBytes& image, ImageSurvey& survey) : image_(image), survey_(survey) {}
    bool diskInfo(const dsk::Block& bytes, const dsk::DecodedDiskInfo& disk, bool inImage) override;
    bool layout(const dsk::ImageLayout& layout) override;
    bool trackBlock(const dsk::TrackBlockVisit& visit) override;
    bool sectorsEnd(std::size_t p, bool allInImage) override;
    // The system reported an error on a read of the visitor's own; the walk stopped there.
    [[nodiscard]] bool readFailed() const { return readFailed_; }

private:
    dsk::ImageBytes& image_;
    ImageSurvey& survey_;
    bool readFailed_ = false;
};

// Reads into `into` at `offset`, the rest zero where the image ends: false on a read error;
// `complete` tells whether every byte came.
struct ReadOutcome {
    bool failed = false;
    bool complete = false;
};
[[nodiscard]] ReadOutcome readAt(dsk::ImageBytes& image, std::uint64_t offset, std::span<std::uint8_t> into);

}  // namespace sekinfo
