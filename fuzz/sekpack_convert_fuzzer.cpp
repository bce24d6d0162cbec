// sekpack on a small RAW image with geometry, sector order lists, keep count, filler and GAP 3
// taken from the input, through runSekpack as main() calls it. The status, both console streams
// and every byte of the image must be what an independent model says; the RAW must be unchanged.
//
// Input: side layout, tracks, sectors, size code, which options are given (-k, -f, -g, the four
// lists, --standard), keep count, filler, GAP 3, RAW length, then for -q, -w, -r and -x a kind
// byte and 29 list bytes, then the RAW image's bytes.
#include "expected_dsk.hpp"
#include "support/input_bytes.hpp"
#include "support/invariant.hpp"
#include "support/program_runs.hpp"
#include "support/scratch_folder.hpp"
#include "cli/option_ranges.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

namespace {

using namespace fuzzing;

constexpr std::size_t kListBytes = 29;

struct TypedList {
    std::string argument;
    std::vector<int> numbers;  // as the program reads them
};

// An even kind byte gives a permutation of 1..sectors ordered by the list bytes; an odd one
// types the list bytes as they come, as many as the kind says, a 0 ending the list.
TypedList listFrom(InputBytes& input, char letter, int sectors) {
    const std::uint8_t kind = input.take();
    const auto bytes = input.take(kListBytes);
    std::vector<std::uint8_t> keys(bytes.begin(), bytes.end());
    keys.resize(kListBytes, 0);
    std::vector<int> typed;
    if (kind % 2 == 0) {
        typed.resize(static_cast<std::size_t>(sectors));
        std::iota(typed.begin(), typed.end(), 1);
        std::stable_sort(typed.begin(), typed.end(),
                         [&](int a, int b) { return keys[static_cast<std::size_t>(a - 1)] < keys[static_cast<std::size_t>(b - 1)]; });
    } else {
        typed.assign(keys.begin(), keys.begin() + (kind >> 1) % (kListBytes + 1));
    }
    TypedList list{std::string("-") + letter, {}};
    for (std::size_t i = 0; i < typed.size(); ++i) list.argument += (i ? "," : "") + std::to_string(typed[i]);
    for (const int number : typed) {
        if (number == 0) break;
        list.numbers.push_back(number);
    }
    return list;
}

// Below 128 the RAW image is the input's bytes as they are, mostly far shorter than the disk.
// Otherwise it is that fraction of the disk's length in 120ths (247 the whole disk, the values
// above it a little more), the input's bytes repeated with every 128 bytes made different, so
// that a sector taken from the wrong place shows.
Bytes rawImage(std::uint8_t length, std::span<const std::uint8_t> bytes, const PackSettings& g) {
    if (length < 128) return Bytes(bytes.begin(), bytes.end());
    const std::size_t tracks = static_cast<std::size_t>(g.disk.tracks) * (g.disk.layout == dsk::SideLayout::SingleSided ? 1 : 2);
    const std::size_t full = tracks * static_cast<std::size_t>(g.disk.sectors) * (std::size_t{128} << g.disk.sizeCode);
    Bytes raw(full * (length - 127u) / 120u);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto chunk = static_cast<std::uint32_t>(i / 128);
        const std::uint8_t base = bytes.empty() ? static_cast<std::uint8_t>(i) : bytes[i % bytes.size()];
        raw[i] = static_cast<std::uint8_t>(base ^ ((chunk * 2654435761u) >> 24) ^ (i & 0x7F));
    }
    return raw;
}

bool isPermutation(const std::vector<int>& numbers, int sectors) {
    if (numbers.size() < static_cast<std::size_t>(sectors)) return false;
    std::vector<int> first(numbers.begin(), numbers.begin() + sectors);
    std::sort(first.begin(), first.end());
    for (int i = 0; i < sectors; ++i) {
        if (first[static_cast<std::size_t>(i)] != i + 1) return false;
    }
    return true;
}

std::string hexByte(std::uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputBytes input({data, size});
    PackSettings geometry;
    std::vector<std::string> arguments;
    const int layout = input.take() % 4;
    if (layout == 0) arguments.push_back("-d");
    if (layout == 1) arguments.push_back("-e");
    if (layout == 2) arguments.push_back("-o");
    geometry.disk.layout = layout == 1 ? dsk::SideLayout::Continuous : layout == 2 ? dsk::SideLayout::SingleSided : dsk::SideLayout::Alternated;
    // Half the values give 20 to 27 tracks: a small disk converts many times faster, and only the
    // bounds need the large ones.
    const std::uint8_t tracks = input.take();
    constexpr cli::Range kTracks = cli::kTracksPerSide;
    geometry.disk.tracks = tracks < 128 ? kTracks.low + tracks % 8 : kTracks.low + (tracks - 128) % (kTracks.high - kTracks.low + 1);
    geometry.disk.sectors = cli::kSectorsPerTrack.low + input.take() % (cli::kSectorsPerTrack.high - cli::kSectorsPerTrack.low + 1);
    geometry.disk.sizeCode = input.take() % (cli::kSizeCode.high + 1);
    arguments.push_back("-t" + std::to_string(geometry.disk.tracks));
    arguments.push_back("-s" + std::to_string(geometry.disk.sectors));
    arguments.push_back("-l" + std::to_string(geometry.disk.sizeCode));

    const std::uint8_t given = input.take();
    const int keep = input.take();
    const std::uint8_t filler = input.take();
    const std::uint8_t gap3 = input.take();
    const std::uint8_t rawLength = input.take();
    std::string refusedArgument;
    if (given & 1) {
        arguments.push_back("-k" + std::to_string(keep));
        if (!cli::kKeepCount.holds(keep)) refusedArgument = arguments.back();
        geometry.keepCount = keep;
    }
    if (given & 2) {
        arguments.push_back("-f" + hexByte(filler));
        geometry.filler = filler;
    }
    if (given & 4) {
        arguments.push_back("-g" + hexByte(gap3));
        geometry.gap3 = gap3;
    }
    if (given & 0x80) {
        arguments.push_back("--standard");
        geometry.standard = true;
    }

    struct ListOption {
        char letter;
        int status;
        std::optional<std::vector<int>>& into;
    };
    const ListOption lists[] = {{'q', 11, geometry.target[0]}, {'w', 13, geometry.target[1]},
                                {'r', 12, geometry.source[0]}, {'x', 14, geometry.source[1]}};
    std::array<TypedList, 4> typed;
    for (std::size_t i = 0; i < 4; ++i) {
        typed[i] = listFrom(input, lists[i].letter, geometry.disk.sectors);
        if (!(given & (8u << i))) continue;
        arguments.push_back(typed[i].argument);
        lists[i].into = typed[i].numbers;
    }
    // Checked in the order -r, -x, -q, -w; the first bad one gives its own status.
    int badListStatus = 0;
    for (const std::size_t i : {2u, 3u, 0u, 1u}) {
        if (lists[i].into && !isPermutation(*lists[i].into, geometry.disk.sectors)) {
            badListStatus = lists[i].status;
            break;
        }
    }

    const Bytes raw = rawImage(rawLength, input.rest(), geometry);
    const auto source = scratchFolder() / "in.raw";
    const auto target = scratchFolder() / "out.dsk";
    writeBytes(source, raw);
    std::filesystem::remove(target);
    arguments.push_back(source.string());
    arguments.push_back(target.string());

    const CapturedRun run = runSekpackCaptured(arguments);
    expectTrue(isSekpackStatus(run.status), "a status of sekpack's table", std::to_string(run.status));
    expectEqualBytes("the source is unchanged", readBytes(source), raw);

    if (!refusedArgument.empty() || badListStatus != 0) {
        const int status = refusedArgument.empty() ? badListStatus : 99;
        expectEqualStatus("refused before the banner", run.status, status);
        expectConsole(run, sekpackConsole(status, false, refusedArgument));
        expectTrue(!std::filesystem::exists(target), "no target before the banner");
        return 0;
    }
    if (beginsAsDskImage(raw)) {
        expectEqualStatus("a DSK image refused after the banner", run.status, 15);
        expectConsole(run, sekpackConsole(15, true, source.string()));
        expectTrue(!std::filesystem::exists(target), "no target for a DSK image");
        return 0;
    }
    expectEqualStatus("converted", run.status, 0);
    ConsoleText expected = sekpackConsole(0, true, "");
    expected.err = expectedLeftOutLine(raw.size(), geometry, source.string());
    expectConsole(run, expected);
    expectEqualBytes("the image, byte for byte", readBytes(target), expectedDsk(raw, geometry));
    return 0;
}
