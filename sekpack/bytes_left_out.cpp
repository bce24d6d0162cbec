// The bytes of a RAW image that lie past the disk, and the -t that would take them.
#include "bytes_left_out.hpp"

#include "cli/option_ranges.hpp"

namespace sekpack {

std::optional<BytesLeftOut> bytesLeftOut(const SekpackSettings& settings, std::optional<std::uint64_t> rawLength) {
    if (!rawLength) return std::nullopt;
    const std::uint64_t rawTrackLength =
        static_cast<std::uint64_t>(settings.sectorsPerTrack) * static_cast<std::uint64_t>(settings.sectorSize);
    // One more track per side takes a track of every side; the continuous layout's second side
    // then begins further on too, so only a RAW image of whole cylinders fits some -t exactly.
    const std::uint64_t cylinderLength = rawTrackLength * static_cast<std::uint64_t>(dsk::sidesOf(*settings.sideLayout));
    const std::uint64_t diskLength = cylinderLength * static_cast<std::uint64_t>(settings.tracksPerSide);
    if (*rawLength <= diskLength) return std::nullopt;
    BytesLeftOut leftOut{*rawLength - diskLength, std::nullopt};
    const std::uint64_t cylinders = *rawLength / cylinderLength;
    if (*rawLength % cylinderLength == 0 && cli::kTracksPerSide.holds(static_cast<std::int64_t>(cylinders))) {
        leftOut.tracksTakingAll = static_cast<std::int32_t>(cylinders);
    }
    return leftOut;
}

}  // namespace sekpack
