// The one walk of an image: the order it reads in, where it stops, and, when asked, its visits to
// every block after the first fault, which it still reports.
#include "support/fixtures.hpp"

#include "dsk/image_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// An image in memory that can fail the read that reaches one offset.
class MemoryImage final : public dsk::ImageBytes {
public:
    explicit MemoryImage(Bytes bytes, std::optional<std::uint64_t> failAt = std::nullopt)
        : bytes_(std::move(bytes)), failAt_(failAt) {}
    Read readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        if (failAt_ && offset <= *failAt_ && *failAt_ < offset + into.size()) return {true, 0};
        const std::size_t delivered = offset >= bytes_.size() ? 0 : std::min<std::size_t>(into.size(), bytes_.size() - offset);
        if (delivered > 0) std::memcpy(into.data(), bytes_.data() + offset, delivered);
        return {false, delivered};
    }

private:
    Bytes bytes_;
    std::optional<std::uint64_t> failAt_;
};

// Writes down what the walk shows it: "T0" a track block ("t0" when its Track-Info block is not
// all in the image), "S0" each of its sectors, "E0" or "e0" the end of its sectors, all or not all
// in the image.
class Recorder final : public dsk::TrackVisitor {
public:
    std::optional<std::size_t> stopAtSectorOf;
    std::string seen;
    bool trackBlock(const dsk::TrackBlockVisit& visit) override {
        note(visit.trackInfoInImage ? 'T' : 't', visit.p);
        return true;
    }
    bool sector(std::size_t p, const dsk::SectorSpan&, std::span<const std::uint8_t>) override {
        note('S', p);
        return stopAtSectorOf != p;
    }
    bool sectorsEnd(std::size_t p, bool allInImage) override {
        note(allInImage ? 'E' : 'e', p);
        return true;
    }

private:
    void note(char what, std::size_t p) {
        seen.push_back(what);
        seen.append(std::to_string(p));
        seen.push_back(' ');
    }
};

TEST(ImageWalk, StopsAtTheFirstFaultOrVisitsEveryBlock) {
    // Three one-sided tracks of two 512-byte sectors; the table gives 5 x 256 bytes a block.
    const DskPlan plain = numberedImage(20, 1, {1, 2});
    const Bytes whole = dskImage(plain);
    Bytes badMagicAt1 = whole;
    badMagicAt1[256 + 1280] ^= 0xFF;
    Bytes tooShort = whole;
    tooShort.resize(256 + 1280 + 256 + 100);  // inside block 1's first sector
    DskPlan unformatted = plain;
    unformatted.trackSizeTable = std::vector<std::uint8_t>(20, 5);
    (*unformatted.trackSizeTable)[0] = 0;
    unformatted.trackBlocks.erase(unformatted.trackBlocks.begin());

    struct Case {
        std::string name;
        Bytes image;
        std::optional<std::size_t> stopAtSectorOf;
        std::optional<std::uint64_t> failAt;
        dsk::WalkEnd end;
        std::optional<std::size_t> block;
        std::string stopping;     // the first three blocks of what a stopping walk shows
        std::string everyBlock;   // the same of a walk that visits every block
    };
    const std::vector<Case> cases{
        {"whole", whole, {}, {}, dsk::WalkEnd::Finished, {}, "T0 S0 S0 E0 T1 S1 S1 E1 T2 S2 S2 E2 ", "T0 S0 S0 E0 T1 S1 S1 E1 T2 S2 S2 E2 "},
        {"bad magic", badMagicAt1, {}, {}, dsk::WalkEnd::TrackFault, 1, "T0 S0 S0 E0 T1 ", "T0 S0 S0 E0 T1 T2 S2 S2 E2 "},
        {"cut short", tooShort, {}, {}, dsk::WalkEnd::ImageEnded, 1, "T0 S0 S0 E0 T1 e1 ", "T0 S0 S0 E0 T1 e1 t2 "},
        {"unformatted first", dskImage(unformatted), {}, {}, dsk::WalkEnd::Finished, {}, "T1 S1 S1 E1 T2 S2 S2 E2 T3 ", "T1 S1 S1 E1 T2 S2 S2 E2 T3 "},
        {"visitor stops", whole, 1, {}, dsk::WalkEnd::Stopped, 1, "T0 S0 S0 E0 T1 S1 ", "T0 S0 S0 E0 T1 S1 "},
        {"read error", whole, {}, 256 + 1280 + 300, dsk::WalkEnd::ReadError, 1, "T0 S0 S0 E0 T1 ", "T0 S0 S0 E0 T1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const dsk::WalkMode mode : {dsk::WalkMode::StopAtFault, dsk::WalkMode::VisitEveryBlock}) {
            MemoryImage image(c.image, c.failAt);
            Recorder recorder;
            recorder.stopAtSectorOf = c.stopAtSectorOf;
            const dsk::WalkResult result = dsk::walkImage(image, dsk::SkewList{}, 0, recorder, mode);
            EXPECT_EQ(result.end, c.end);
            EXPECT_EQ(result.block, c.block);
            const std::string& expected = mode == dsk::WalkMode::StopAtFault ? c.stopping : c.everyBlock;
            EXPECT_EQ(recorder.seen.substr(0, expected.size()), expected);
            if (mode == dsk::WalkMode::StopAtFault && c.end != dsk::WalkEnd::Finished) {
                EXPECT_EQ(recorder.seen, expected) << "nothing after the fault";
            }
        }
    }
}

// The header ends the walk when it is short or no Extended DSK's; a table that cannot place every
// block the header claims is a fault, after which a walk that visits every block goes on.
TEST(ImageWalk, HeaderFaults) {
    Bytes notDsk(4096, 0xE5);
    Bytes shortHeader = dskImage(numberedImage(20, 1, {1}));
    shortHeader.resize(200);
    const DskPlan tooMany = numberedImage(103, 2, {1});
    for (const dsk::WalkMode mode : {dsk::WalkMode::StopAtFault, dsk::WalkMode::VisitEveryBlock}) {
        Recorder recorder;
        MemoryImage raw(notDsk);
        EXPECT_EQ(dsk::walkImage(raw, dsk::SkewList{}, 0, recorder, mode).end, dsk::WalkEnd::NotExtendedDsk);
        MemoryImage cut(shortHeader);
        EXPECT_EQ(dsk::walkImage(cut, dsk::SkewList{}, 0, recorder, mode).end, dsk::WalkEnd::ImageEnded);
        EXPECT_EQ(recorder.seen, "");
        MemoryImage large(dskImage(tooMany));
        const dsk::WalkResult result = dsk::walkImage(large, dsk::SkewList{}, 0, recorder, mode);
        EXPECT_EQ(result.end, dsk::WalkEnd::NotExtendedDsk);
        EXPECT_EQ(result.block, std::nullopt);
        EXPECT_EQ(recorder.seen.empty(), mode == dsk::WalkMode::StopAtFault) << recorder.seen;
    }
}

}  // namespace
