// The survey of a file through the same record and track block functions the converters use.
#include "image_survey.hpp"

#include "dsk/track_block.hpp"

#include <algorithm>

namespace sekinfo {

ReadOutcome readAt(dsk::ImageBytes& image, std::uint64_t offset, std::span<std::uint8_t> into) {
    const dsk::ImageBytes::Read read = image.readAt(offset, into);
    if (read.failed) return {true, false};
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(read.delivered), into.end(), std::uint8_t{0});
    return {false, read.delivered == into.size()};
}

bool SurveyVisitor::diskInfo(const dsk::Block& bytes, const dsk::DecodedDiskInfo& disk, bool inImage) {
    ImageSurvey& survey = survey_;
    survey.diskInfoInFile = inImage;
    survey.disk = disk;
    if (survey.disk.magicMatches) {
        survey.kind = ImageKind::ExtendedDsk;
    } else {
        survey.kind = survey.disk.standardMagicMatches ? ImageKind::StandardDsk : ImageKind::Raw;
        return true;
    }
    dsk::DiskInfoBlock named;
    named.creator = std::string_view(survey.disk.creator.data(), survey.disk.creator.size());
    named.tracks = survey.disk.tracks;
    named.sides = survey.disk.sides;
    // The entries after the last track block belong to no track: a writer leaves them zero.
    const std::size_t placed = std::min(dsk::trackBlockCount(survey.disk), dsk::kMaxTrackBlocks);
    std::copy_n(survey.disk.trackSizes.begin(), placed, named.trackSizes.begin());
    dsk::Block again{};
    dsk::encodeDiskInfo(named, again);
    survey.diskInfoOnlyNamedBytes = again == bytes;
    for (std::size_t i = 0; i < dsk::kBlockSize; ++i) survey.diskInfoOtherBytes[i] = again[i] != bytes[i];

    survey.blockCount = dsk::trackBlockCount(survey.disk);
    survey.surveyedBlocks = std::min(survey.blockCount, dsk::kMaxTrackBlocks);
    const dsk::TrackBlockOffsets offsets = dsk::trackBlockOffsets(survey.surveyedBlocks, survey.disk.trackSizes);
    survey.tableLength = dsk::kBlockSize;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        survey.tableLength += std::uint64_t{survey.disk.trackSizes[p]} * dsk::kBlockSize;
    }
    if (!survey.diskInfoInFile) return true;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        survey.blocks[p].offset = offsets[p];
        survey.blocks[p].tableEntry = survey.disk.trackSizes[p];
    }
    return true;
}

bool SurveyVisitor::trackBlock(const dsk::TrackBlockVisit& visit) {
    TrackBlockSurvey& block = survey_.blocks[visit.p];
    block.trackInfoInFile = visit.trackInfoInImage;
    if (!visit.trackInfoInImage) return true;
    block.track = visit.track;
    dsk::Block again{};
    dsk::encodeTrackInfo(block.track.fields, again);
    block.onlyNamedBytes = block.track.magicMatches && again == *visit.trackInfo;
    for (std::size_t i = 0; i < dsk::kBlockSize; ++i) block.otherBytes[i] = again[i] != (*visit.trackInfo)[i];
    block.plainReading = visit.reading;
    block.sectorsInFile = true;
    return true;
}

bool SurveyVisitor::sectorsEnd(std::size_t p, bool allInImage) {
    TrackBlockSurvey& block = survey_.blocks[p];
    block.sectorsInFile = allInImage;
    std::uint64_t used = dsk::kBlockSize;
    for (std::size_t place = 0; place < block.plainReading.count; ++place) {
        const dsk::SectorSpan& span = block.plainReading.sectors[place];
        used = std::max<std::uint64_t>(used, span.offset + span.size);
    }
    // Padding up to the table's length: at most 255 bytes when the sectors fit the block.
    const std::uint64_t length = std::uint64_t{block.tableEntry} * dsk::kBlockSize;
    block.paddingIsZero = false;
    if (length >= used && length - used < dsk::kBlockSize) {
        dsk::Block padding{};
        const auto tail = std::span(padding).first(static_cast<std::size_t>(length - used));
        const ReadOutcome read = readAt(image_, block.offset + used, tail);
        readFailed_ = read.failed;
        if (read.failed) return false;
        block.paddingIsZero = read.complete && std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
    }
    return true;
}

bool surveyStandardImage(dsk::ImageBytes& image, ImageSurvey& survey) {
    const std::uint64_t trackSize = survey.disk.standardTrackSize;
    survey.blockCount = dsk::trackBlockCount(survey.disk);
    survey.surveyedBlocks = std::min(survey.blockCount, dsk::kMaxTrackBlocks);
    survey.tableLength = dsk::kBlockSize + survey.blockCount * trackSize;
    if (!survey.diskInfoInFile || trackSize == 0) return true;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        TrackBlockSurvey& block = survey.blocks[p];
        block.offset = dsk::kBlockSize + p * trackSize;
        block.tableEntry = static_cast<std::uint8_t>(std::min<std::uint64_t>(dsk::trackSizeEntry(trackSize), 255));
        dsk::Block info{};
        const ReadOutcome read = readAt(image, block.offset, info);
        if (read.failed) return false;
        block.trackInfoInFile = read.complete;
        if (!read.complete) continue;
        block.track = dsk::decodeTrackInfo(info);
        const dsk::TrackInfoBlock& fields = block.track.fields;
        dsk::TrackReading& reading = block.plainReading;
        if (!block.track.magicMatches) {
            reading.verdict = dsk::TrackVerdict::BadMagic;
            continue;
        }
        if (fields.sectorCount > dsk::kMaxSectorsPerTrack) {
            reading.verdict = dsk::TrackVerdict::TooManySectors;
            continue;
        }
        const std::uint64_t size = dsk::sectorSizeOf(fields.sizeCode);
        const std::uint64_t used = dsk::kBlockSize + fields.sectorCount * size;
        if (fields.sizeCode > dsk::kMaxSizeCode || used > trackSize) {
            reading.verdict = dsk::TrackVerdict::Misfit;
            continue;
        }
        reading.count = fields.sectorCount;
        for (std::size_t j = 0; j < reading.count; ++j) {
            reading.sectors[j] = {static_cast<std::uint32_t>(dsk::kBlockSize + j * size), static_cast<std::uint32_t>(size)};
            reading.entries[j] = static_cast<std::uint8_t>(j);
        }
        std::array<std::uint8_t, 1> last{};
        const ReadOutcome end = readAt(image, block.offset + used - 1, last);
        if (end.failed) return false;
        block.sectorsInFile = end.complete;
    }
    return true;
}

}  // namespace sekinfo
