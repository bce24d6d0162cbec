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
    const std::optional<dsk::ImageFormat> format = dsk::imageFormatOf(disk);
    if (!format) {
        survey.kind = ImageKind::Raw;
        return true;
    }
    survey.kind = *format == dsk::ImageFormat::Standard ? ImageKind::StandardDsk : ImageKind::ExtendedDsk;
    // The blocks a header cut short would place are not looked for.
    const dsk::ImageLayout layout = dsk::imageLayout(disk, *format);
    survey.blockCount = layout.blockCount;
    survey.surveyedBlocks = layout.placedBlocks;
    survey.tableLength = layout.length;
    dsk::DiskInfoBlock named;
    named.creator = std::string_view(survey.disk.creator.data(), survey.disk.creator.size());
    named.tracks = survey.disk.tracks;
    named.sides = survey.disk.sides;
    if (*format == dsk::ImageFormat::Standard) {
        named.standardTrackSize = survey.disk.standardTrackSize;
    } else {
        // The entries after the last track block belong to no track: a writer leaves them zero.
        std::copy_n(survey.disk.trackSizes.begin(), layout.placedBlocks, named.trackSizes.begin());
    }
    dsk::Block again{};
    dsk::encodeDiskInfo(named, again);
    survey.diskInfoOnlyNamedBytes = again == bytes;
    for (std::size_t i = 0; i < dsk::kBlockSize; ++i) survey.diskInfoOtherBytes[i] = again[i] != bytes[i];
    return true;
}

bool SurveyVisitor::layout(const dsk::ImageLayout& layout) {
    for (std::size_t p = 0; p < layout.placedBlocks; ++p) {
        survey_.blocks[p].offset = layout.blocks[p].offset;
        survey_.blocks[p].length = layout.blocks[p].length;
    }
    return true;
}

bool SurveyVisitor::trackBlock(const dsk::TrackBlockVisit& visit) {
    TrackBlockSurvey& block = survey_.blocks[visit.p];
    block.trackInfoInFile = visit.trackInfoInImage;
    if (!visit.trackInfoInImage) return true;
    block.track = visit.track;
    dsk::TrackInfoBlock named = block.track.fields;
    // A standard image stores no data lengths: a writer leaves those bytes zero.
    if (survey_.kind == ImageKind::StandardDsk) {
        for (dsk::SectorInfo& entry : named.sectors) entry.dataLength = 0;
    }
    dsk::Block again{};
    dsk::encodeTrackInfo(named, again);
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
    // Padding up to the header's length: at most 255 bytes in an Extended image whose sectors fit
    // the block; in a standard image, the room of every track shorter than the longest.
    const std::uint64_t length = std::uint64_t{block.length};
    block.paddingIsZero = false;
    if (length < used || (length - used >= dsk::kBlockSize && survey_.kind != ImageKind::StandardDsk)) return true;
    block.paddingIsZero = true;
    dsk::Block padding{};
    for (std::uint64_t at = used; at < length && block.paddingIsZero; at += padding.size()) {
        const auto tail = std::span(padding).first(static_cast<std::size_t>(std::min<std::uint64_t>(length - at, padding.size())));
        const ReadOutcome read = readAt(image_, block.offset + at, tail);
        readFailed_ = read.failed;
        if (read.failed) return false;
        block.paddingIsZero = read.complete && std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
    }
    return true;
}

}  // namespace sekinfo
