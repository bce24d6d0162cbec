// The survey of a file through the same record and track block functions the converters use.
#include "image_survey.hpp"

#include "dsk/track_block.hpp"

#include <algorithm>

namespace sekinfo {

ReadOutcome readAt(io::InputFile& file, std::uint64_t offset, std::span<std::uint8_t> into) {
    file.seek(offset);
    const io::ReadResult read = file.read(into);
    if (read.failed) return {true, false};
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(read.delivered), into.end(), std::uint8_t{0});
    return {false, read.delivered == into.size()};
}

namespace {

// True when the byte before `end` is in the file: for a file read at positions, every byte
// before it is then there too.
[[nodiscard]] std::optional<bool> reaches(io::InputFile& file, std::uint64_t end) {
    if (end == 0) return true;
    std::array<std::uint8_t, 1> last{};
    const ReadOutcome outcome = readAt(file, end - 1, last);
    if (outcome.failed) return std::nullopt;
    return outcome.complete;
}

[[nodiscard]] bool surveyTrackBlock(io::InputFile& file, std::size_t p, TrackBlockSurvey& block) {
    dsk::Block bytes{};
    const ReadOutcome header = readAt(file, block.offset, bytes);
    if (header.failed) return false;
    block.trackInfoInFile = header.complete;
    if (!header.complete) return true;
    block.track = dsk::decodeTrackInfo(bytes);
    dsk::Block again{};
    dsk::encodeTrackInfo(block.track.fields, again);
    block.onlyNamedBytes = block.track.magicMatches && again == bytes;

    block.plainReading = dsk::readTrackBlock(block.track, block.tableEntry, dsk::SkewList{}, 0, p);
    block.sectorsInFile = true;
    std::uint64_t used = dsk::kBlockSize;
    for (std::size_t place = 0; place < block.plainReading.count; ++place) {
        const dsk::SectorSpan& span = block.plainReading.sectors[place];
        const auto present = reaches(file, block.offset + span.offset + span.size);
        if (!present) return false;
        block.sectorsInFile = block.sectorsInFile && *present;
        used = std::max<std::uint64_t>(used, span.offset + span.size);
    }
    // Padding up to the table's length: at most 255 bytes when the sectors fit the block.
    const std::uint64_t length = std::uint64_t{block.tableEntry} * dsk::kBlockSize;
    block.paddingIsZero = false;
    if (block.plainReading.verdict == dsk::TrackVerdict::Readable && length >= used && length - used < dsk::kBlockSize) {
        dsk::Block padding{};
        const auto tail = std::span(padding).first(static_cast<std::size_t>(length - used));
        const ReadOutcome read = readAt(file, block.offset + used, tail);
        if (read.failed) return false;
        block.paddingIsZero = read.complete && std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; });
    }
    return true;
}

}  // namespace

bool surveyImage(io::InputFile& file, ImageSurvey& survey) {
    survey = ImageSurvey{};
    survey.fileLength = file.length();
    dsk::Block bytes{};
    const ReadOutcome header = readAt(file, 0, bytes);
    if (header.failed) return false;
    survey.diskInfoInFile = header.complete;
    survey.disk = dsk::decodeDiskInfo(bytes);
    if (survey.disk.magicMatches) {
        survey.kind = ImageKind::ExtendedDsk;
    } else if (survey.disk.standardMagicMatches) {
        survey.kind = ImageKind::StandardDsk;
        return true;
    } else {
        survey.kind = ImageKind::Raw;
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

    survey.blockCount = dsk::trackBlockCount(survey.disk);
    survey.surveyedBlocks = std::min(survey.blockCount, dsk::kMaxTrackBlocks);
    const dsk::TrackBlockOffsets offsets = dsk::trackBlockOffsets(survey.surveyedBlocks, survey.disk.trackSizes);
    survey.tableLength = dsk::kBlockSize;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        survey.tableLength += std::uint64_t{survey.disk.trackSizes[p]} * dsk::kBlockSize;
    }
    if (!survey.diskInfoInFile) return true;
    for (std::size_t p = 0; p < survey.surveyedBlocks; ++p) {
        TrackBlockSurvey& block = survey.blocks[p];
        block.offset = offsets[p];
        block.tableEntry = survey.disk.trackSizes[p];
        if (block.tableEntry == 0) continue;
        if (!surveyTrackBlock(file, p, block)) return false;
    }
    return true;
}

}  // namespace sekinfo
