// Resolution of the sekpack lists and the per-track lookups of both programs.
#include "sector_order.hpp"

#include "track_block.hpp"

#include <algorithm>
#include <numeric>

namespace dsk {
namespace {

SectorNumbers naturalOrder() {
    SectorNumbers numbers{};
    std::iota(numbers.begin(), numbers.end(), std::uint8_t{1});
    return numbers;
}

SectorNumbers asTyped(const SkewList& list, std::size_t sectorsPerTrack) {
    SectorNumbers numbers{};
    for (std::size_t i = 0; i < sectorsPerTrack; ++i) numbers[i] = static_cast<std::uint8_t>(list.numbers[i]);
    return numbers;
}

// The user types what sits at each RAW position; the conversion asks where a sector lies.
SectorNumbers invertedToPositions(const SkewList& list, std::size_t sectorsPerTrack) {
    SectorNumbers positions{};
    for (std::size_t j = 0; j < sectorsPerTrack; ++j) {
        positions[static_cast<std::size_t>(list.numbers[j] - 1)] = static_cast<std::uint8_t>(j);
    }
    return positions;
}

SectorNumbers naturalPositions() {
    SectorNumbers positions{};
    std::iota(positions.begin(), positions.end(), std::uint8_t{0});
    return positions;
}

std::size_t listSide(const SectorOrder& order, std::size_t p) { return trackAndSideOf(p, order.twoSided ? 2 : 1).side; }

bool keepsNaturalOrder(const SectorOrder& order, std::size_t p) {
    return p < static_cast<std::size_t>(order.keepCount);
}

// Fills each place with the entry whose R is the list's number there plus `offset`; false when
// a place names no sector of the track.
bool placeByNumbers(const SkewList& list, std::span<const SectorInfo> track, int offset, OutputOrder& output) {
    for (std::size_t place = 0; place < track.size(); ++place) {
        const std::int64_t wanted = std::int64_t{list.numbers[place]} + offset;
        bool found = false;
        // A sector number that the track repeats takes the data of its later entry.
        for (std::size_t j = track.size(); j-- > 0;) {
            if (track[j].sector == wanted) {
                output.entries[place] = static_cast<std::uint8_t>(j);
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// The lowest sector number when the track's numbers are distinct and run without a gap.
std::optional<std::uint8_t> consecutiveBase(std::span<const SectorInfo> track) {
    std::array<bool, 256> present{};
    std::uint8_t lowest = 0xFF;
    for (const SectorInfo& entry : track) {
        if (present[entry.sector]) return std::nullopt;
        present[entry.sector] = true;
        lowest = std::min(lowest, entry.sector);
    }
    for (std::size_t k = 0; k < track.size(); ++k) {
        if (lowest + k > 0xFF || !present[lowest + k]) return std::nullopt;
    }
    return lowest;
}

}  // namespace

ResolvedSkew resolveSkewLists(const SkewLists& lists, std::size_t sectorsPerTrack,
                              std::int32_t keepCount, SideLayout layout) {
    ResolvedSkew resolved;
    SectorOrder& order = resolved.order;
    order.sectorsPerTrack = sectorsPerTrack;
    order.keepCount = keepCount;
    order.twoSided = sidesOf(layout) == 2;

    // Each step uses the list of the step before it as its default, in this order.
    auto resolveOne = [&](const SkewList& list, SkewListRole role, SectorNumbers& into,
                          const SectorNumbers& fallback, bool inverted) {
        if (!list.given) {
            into = fallback;
            return true;
        }
        if (!isPermutationPrefix(list, sectorsPerTrack)) {
            resolved.badList = role;
            return false;
        }
        into = inverted ? invertedToPositions(list, sectorsPerTrack) : asTyped(list, sectorsPerTrack);
        return true;
    };
    const bool ok =
        resolveOne(lists.source, SkewListRole::Source, order.rawPosition[0], naturalPositions(), true) &&
        resolveOne(lists.secondSource, SkewListRole::SecondSource, order.rawPosition[1],
                   order.rawPosition[0], true) &&
        resolveOne(lists.target, SkewListRole::Target, order.target[0], naturalOrder(), false) &&
        resolveOne(lists.secondTarget, SkewListRole::SecondTarget, order.target[1], order.target[0],
                   false);
    (void)ok;  // badList already tells which list failed
    return resolved;
}

std::span<const std::uint8_t> targetOrder(const SectorOrder& order, std::size_t p) {
    static const SectorNumbers kNatural = naturalOrder();
    const SectorNumbers& numbers = keepsNaturalOrder(order, p) ? kNatural : order.target[listSide(order, p)];
    return std::span<const std::uint8_t>(numbers).first(order.sectorsPerTrack);
}

std::size_t rawPosition(const SectorOrder& order, std::size_t p, std::uint8_t sector) {
    if (keepsNaturalOrder(order, p)) return std::size_t{sector} - 1u;
    return order.rawPosition[listSide(order, p)][std::size_t{sector} - 1u];
}

OutputOrder outputOrder(const SkewList& list, std::int32_t keepCount, std::size_t p,
                        std::span<const SectorInfo> entries) {
    OutputOrder output;
    output.count = std::min(entries.size(), output.entries.size());
    const auto track = entries.first(output.count);
    const bool listInForce = list.given && p >= static_cast<std::size_t>(keepCount);
    if (!listInForce) {
        std::iota(output.entries.begin(), output.entries.begin() + static_cast<std::ptrdiff_t>(output.count),
                  std::uint8_t{0});
        return output;
    }
    if (list.count < output.count) {
        output.listFits = false;
        return output;
    }
    // The list names the track's sectors by their numbers; failing that, on a track numbered
    // b, b+1, ... (0xC1 to 0xC9 on a CPC data disk) it counts them from the lowest number.
    if (placeByNumbers(list, track, 0, output)) return output;
    const std::optional<std::uint8_t> base = consecutiveBase(track);
    output.listFits = base && placeByNumbers(list, track, *base - 1, output);
    return output;
}

}  // namespace dsk
