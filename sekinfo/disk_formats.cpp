// The sekpack command line of a geometry, and the geometries a RAW image's size fits.
#include "disk_formats.hpp"

#include "cli/hex_text.hpp"
#include "cli/option_ranges.hpp"

#include <algorithm>
#include <array>

namespace sekinfo {
namespace {

// Sides are compared through sides() rather than the layout, so two layouts with the same side
// count match.
bool sameGeometry(const dsk::DiskGeometry& a, const dsk::DiskGeometry& b) {
    return a.tracks == b.tracks && a.sides() == b.sides() && a.sectors == b.sectors && a.sizeCode == b.sizeCode;
}

}  // namespace

// Options come in a fixed order. For example, 40 one-sided tracks of 9 sectors at size code 2 give
// -o -t40 -s9 -l2. -g is added only for a GAP 3 length that differs from the default.
std::vector<std::string> sekpackOptions(const dsk::DiskGeometry& geometry, std::optional<std::uint8_t> gap3Length) {
    std::vector<std::string> options;
    if (geometry.layout == dsk::SideLayout::SingleSided) options.push_back("-o");
    options.push_back("-t" + std::to_string(geometry.tracks));
    options.push_back("-s" + std::to_string(geometry.sectors));
    options.push_back("-l" + std::to_string(geometry.sizeCode));
    if (gap3Length && *gap3Length != cli::kDefaultGap3Length) options.push_back("-g" + cli::hexByte(*gap3Length));
    return options;
}

// Copies the row's geometry and replaces only the track count, so sides, sectors and size stay
// those of the row.
std::uint64_t FormatWithTracks::rawSize() const {
    dsk::DiskGeometry geometry = format->geometry;
    geometry.tracks = tracks;
    return geometry.rawSize();
}

RawSizeFacts rawSizeFacts(std::uint64_t size) {
    RawSizeFacts facts;
    for (const DiskFormat& format : dsk::diskFormats()) {
        if (format.geometry.rawSize() == size) facts.common.push_back(&format);
    }
    // Walks every geometry in sekpack's ranges, two sides before one, keeping those of exactly
    // this size. Geometries equal to a common format are left out so they are not listed twice.
    for (int sides = 2; sides >= 1; --sides) {
        const dsk::SideLayout layout = sides == 2 ? dsk::SideLayout::Alternated : dsk::SideLayout::SingleSided;
        for (int tracks = cli::kTracksPerSide.low; tracks <= cli::kTracksPerSide.high; ++tracks) {
            for (int sizeCode = cli::kSizeCode.low; sizeCode <= cli::kSizeCode.high; ++sizeCode) {
                for (int sectors = cli::kSectorsPerTrack.low; sectors <= cli::kSectorsPerTrack.high; ++sectors) {
                    const dsk::DiskGeometry geometry{tracks, sectors, sizeCode, layout};
                    if (geometry.rawSize() != size) continue;
                    const bool common = std::any_of(facts.common.begin(), facts.common.end(), [&](const DiskFormat* f) {
                        return sameGeometry(f->geometry, geometry);
                    });
                    if (!common) facts.others.push_back(geometry);
                }
            }
        }
    }
    // The other-track counts, the shorter-than-every flag and the nearest formats are worked out
    // only when no common format fits.
    if (facts.common.empty()) {
        for (const DiskFormat& format : dsk::diskFormats()) {
            // The track size is the bytes of one track across all sides. For a 40-track row of
            // 4608 bytes per track, a 193536-byte image divides into 42 tracks and is kept if 42
            // lies in sekpack's range.
            const std::uint64_t track = format.geometry.rawSize() / static_cast<std::uint64_t>(format.geometry.tracks);
            const std::uint64_t tracks = size / track;
            if (size != 0 && size % track == 0 && cli::kTracksPerSide.holds(static_cast<std::int64_t>(tracks))) {
                facts.otherTracks.push_back({&format, static_cast<int>(tracks)});
            }
        }
        facts.shorterThanEvery = std::all_of(dsk::diskFormats().begin(), dsk::diskFormats().end(),
                                             [&](const DiskFormat& format) { return size < format.geometry.rawSize(); });
        // An image shorter than every format returns here, before the nearest formats are sought.
        if (facts.shorterThanEvery) return facts;
        // below is the largest row size under the image and above the smallest over it. Every row
        // of either size is then added, so several rows can share one of the two sizes.
        std::optional<std::uint64_t> below;
        std::optional<std::uint64_t> above;
        for (const DiskFormat& format : dsk::diskFormats()) {
            const std::uint64_t formatSize = format.geometry.rawSize();
            if (formatSize < size && (!below || formatSize > *below)) below = formatSize;
            if (formatSize > size && (!above || formatSize < *above)) above = formatSize;
        }
        for (const DiskFormat& format : dsk::diskFormats()) {
            const std::uint64_t formatSize = format.geometry.rawSize();
            if (formatSize == below || formatSize == above) facts.nearest.push_back(&format);
        }
    }
    return facts;
}

}  // namespace sekinfo
