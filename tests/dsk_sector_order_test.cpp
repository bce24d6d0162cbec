// Resolution of the sekpack lists, the lookups of both programs, and the keep count.
#include "cli/skew_list_text.hpp"
#include "dsk/sector_order.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using dsk::SideLayout;
using dsk::SkewListRole;

// Copies the sector numbers targetOrder gives for track block p into a vector of int for
// comparison.
std::vector<int> targetOf(const dsk::SectorOrder& order, std::size_t p) {
    const auto numbers = dsk::targetOrder(order, p);
    return {numbers.begin(), numbers.end()};
}

// Element i is the raw position rawPosition reports, in block p, for the i-th sector of the target
// order.
std::vector<int> positionsOf(const dsk::SectorOrder& order, std::size_t p) {
    std::vector<int> positions;
    for (int l : targetOf(order, p)) positions.push_back(static_cast<int>(dsk::rawPosition(order, p, static_cast<std::uint8_t>(l))));
    return positions;
}

// Parses the four texts in the order q, w, r, x; "-" gives an empty list, and every other text is
// parsed with 29 as the second argument.
dsk::SkewLists lists(std::string q, std::string w, std::string r, std::string x) {
    auto parse = [](const std::string& text) {
        return text == "-" ? dsk::SkewList{} : cli::parseSkewList(text, 29);
    };
    return {parse(q), parse(w), parse(r), parse(x)};
}

TEST(ResolveSkewLists, WorkedExample) {
    const dsk::ResolvedSkew resolved =
        dsk::resolveSkewLists(lists("1,3,5,2,4", "-", "3,1,4,5,2", "-"), 5, 2, SideLayout::Alternated);
    ASSERT_FALSE(resolved.badList);
    for (std::size_t p : {0u, 1u}) {
        EXPECT_EQ(targetOf(resolved.order, p), (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(positionsOf(resolved.order, p), (std::vector<int>{0, 1, 2, 3, 4}));
    }
    for (std::size_t p : {2u, 3u, 203u}) {
        EXPECT_EQ(targetOf(resolved.order, p), (std::vector<int>{1, 3, 5, 2, 4}));
        // Source list 3,1,4,5,2 holds sector 1 at position 1, 3 at 0, 5 at 3, 2 at 4 and 4 at 2,
        // so target 1,3,5,2,4 maps to 1,0,3,4,2.
        EXPECT_EQ(positionsOf(resolved.order, p), (std::vector<int>{1, 0, 3, 4, 2}));
    }
}

TEST(ResolveSkewLists, NineSectorExamples) {
    const auto target = dsk::resolveSkewLists(lists("1,3,5,7,9,2,4,6,8", "-", "-", "-"), 9, 0, SideLayout::Alternated);
    EXPECT_EQ(targetOf(target.order, 0)[1], 3);
    // With no source list the source is in plain order, so sector 3 sits at position 2 and sector
    // 2 at position 1.
    EXPECT_EQ(positionsOf(target.order, 0)[1], 2);
    EXPECT_EQ(targetOf(target.order, 0)[5], 2);
    EXPECT_EQ(positionsOf(target.order, 0)[5], 1);
    const auto source = dsk::resolveSkewLists(lists("-", "-", "1,6,2,7,3,8,4,9,5", "-"), 9, 0, SideLayout::Alternated);
    // With only a source list the target is plain order; sector 2 is at index 2 of
    // 1,6,2,7,3,8,4,9,5 and sector 6 at index 1.
    EXPECT_EQ(targetOf(source.order, 0)[1], 2);
    EXPECT_EQ(positionsOf(source.order, 0)[1], 2);
    EXPECT_EQ(targetOf(source.order, 0)[5], 6);
    EXPECT_EQ(positionsOf(source.order, 0)[5], 1);
}

TEST(ResolveSkewLists, SecondSideListsServeOddBlocksOfTwoSidedDisksOnly) {
    const auto given = lists("5,4,3,2,1", "2,1,3,4,5", "1,2,3,5,4", "5,1,2,3,4");
    // Both two-sided layouts send even blocks to q and r and odd blocks to w and x.
    for (SideLayout layout : {SideLayout::Alternated, SideLayout::Continuous}) {
        const auto resolved = dsk::resolveSkewLists(given, 5, 0, layout);
        EXPECT_EQ(targetOf(resolved.order, 0), (std::vector<int>{5, 4, 3, 2, 1}));
        EXPECT_EQ(targetOf(resolved.order, 1), (std::vector<int>{2, 1, 3, 4, 5}));
        // Target 5,4,3,2,1 in source 1,2,3,5,4 gives positions 3,4,2,1,0.
        EXPECT_EQ(positionsOf(resolved.order, 2), (std::vector<int>{3, 4, 2, 1, 0}));
        // Target 2,1,3,4,5 in source 5,1,2,3,4 gives positions 2,1,3,4,0.
        EXPECT_EQ(positionsOf(resolved.order, 3), (std::vector<int>{2, 1, 3, 4, 0}));
    }
    // On one side block 1 uses q and r like every other block, and w and x go unused.
    const auto oneSided = dsk::resolveSkewLists(given, 5, 0, SideLayout::SingleSided);
    EXPECT_EQ(targetOf(oneSided.order, 1), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(positionsOf(oneSided.order, 1), (std::vector<int>{3, 4, 2, 1, 0}));
}

TEST(ResolveSkewLists, SecondSideDefaultsToTheResolvedFirstSide) {
    const auto resolved = dsk::resolveSkewLists(lists("2,1,3,4,5", "-", "5,1,2,3,4", "-"), 5, 0, SideLayout::Alternated);
    EXPECT_EQ(targetOf(resolved.order, 1), targetOf(resolved.order, 0));
    EXPECT_EQ(positionsOf(resolved.order, 1), positionsOf(resolved.order, 0));
}

TEST(ResolveSkewLists, ReportsTheFirstBadListInOrderRXQW) {
    struct Case {
        dsk::SkewLists given;
        std::optional<SkewListRole> bad;
    };
    // Any list naming sector 9 is bad for 5 sectors; when several are bad, r is reported before x,
    // then q, then w, and the second-side lists are still checked on a one-sided disk.
    const std::vector<Case> cases = {
        {lists("9", "9", "9", "9"), SkewListRole::Source},
        {lists("9", "9", "-", "9"), SkewListRole::SecondSource},
        {lists("9", "9", "-", "-"), SkewListRole::Target},
        {lists("-", "9", "-", "-"), SkewListRole::SecondTarget},
        {lists("", "-", "-", "-"), SkewListRole::Target},
        {lists("-", "-", "-", "-"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dsk::resolveSkewLists(c.given, 5, 0, SideLayout::SingleSided).badList, c.bad);
    }
}

TEST(ResolveSkewLists, TwentyNineSectorsUseEveryBit) {
    std::string reversed;
    for (int i = 29; i >= 1; --i) reversed += std::to_string(i) + ",";
    // Each reversed text ends in a comma, and badList stays clear.
    const auto resolved = dsk::resolveSkewLists(lists(reversed, "-", reversed, "-"), 29, 0, SideLayout::Alternated);
    ASSERT_FALSE(resolved.badList);
    EXPECT_EQ(targetOf(resolved.order, 0).front(), 29);
    EXPECT_EQ(dsk::rawPosition(resolved.order, 0, 29), 0u);
    EXPECT_EQ(dsk::rawPosition(resolved.order, 0, 1), 28u);
}

// One entry per number, each of size code 2 and length 512, with other fields zero.
std::vector<dsk::SectorInfo> entries(std::vector<int> numbers) {
    std::vector<dsk::SectorInfo> result;
    for (int n : numbers) result.push_back({0, 0, static_cast<std::uint8_t>(n), 2, 0, 0, 512});
    return result;
}

// The list is parsed with 28 rather than 29; an unfitting list gives nullopt, and otherwise the
// first count entry indices are returned.
std::optional<std::vector<int>> outputOf(const std::string& list, int keep, std::size_t p, std::vector<int> numbers) {
    const auto track = entries(numbers);
    const dsk::SkewList parsed = list == "-" ? dsk::SkewList{} : cli::parseSkewList(list, 28);
    const dsk::OutputOrder order = dsk::outputOrder(parsed, keep, p, track);
    if (!order.listFits) return std::nullopt;
    return std::vector<int>(order.entries.begin(), order.entries.begin() + static_cast<std::ptrdiff_t>(order.count));
}

// Entry indices, not sector numbers: each place names the entry whose data goes there.
TEST(OutputOrder, StoredOrderOrTheList) {
    using V = std::vector<int>;
    EXPECT_EQ(outputOf("-", 0, 5, {1, 3, 5, 2, 4}), (V{0, 1, 2, 3, 4}));
    // Sector 1 is entry 0, 2 entry 3, 3 entry 1, 4 entry 4 and 5 entry 2.
    EXPECT_EQ(outputOf("1,2,3,4,5", 0, 5, {1, 3, 5, 2, 4}), (V{0, 3, 1, 4, 2}));
    // A keep count of 6 covers block 5, so the stored order stays; at 5 it no longer does.
    EXPECT_EQ(outputOf("1,2,3,4,5", 6, 5, {1, 3, 5, 2, 4}), (V{0, 1, 2, 3, 4}));  // kept
    EXPECT_EQ(outputOf("1,2,3,4,5", 5, 5, {1, 3, 5, 2, 4}), (V{0, 3, 1, 4, 2}));
    EXPECT_EQ(outputOf("-", 0, 0, {3, 3, 1}), (V{0, 1, 2}));            // no data lost
    EXPECT_EQ(outputOf("2,1,3", 0, 0, {3, 2, 3}), std::nullopt);        // no sector 1
    EXPECT_EQ(outputOf("2,1", 0, 0, {1, 2, 3}), std::nullopt);          // list too short
    EXPECT_EQ(outputOf("3,1,2", 0, 0, {1, 2}), std::nullopt);           // names sector 3
    EXPECT_EQ(outputOf("2,1,3", 0, 0, {1, 2}), (V{1, 0}));              // first two numbers suffice
    EXPECT_EQ(outputOf("2,1", 0, 0, {}), (V{}));
}

// On a track not numbered from 1 the list counts the sectors from the lowest number.
TEST(OutputOrder, CountsFromTheLowestNumberOfAConsecutiveTrack) {
    using V = std::vector<int>;
    EXPECT_EQ(outputOf("1,2,3,4", 0, 0, {0xC1, 0xC3, 0xC2, 0xC4}), (V{0, 2, 1, 3}));
    EXPECT_EQ(outputOf("2,1,3", 0, 0, {0x43, 0x41, 0x42}), (V{2, 1, 0}));
    // List number k names the track's lowest sector plus k - 1, here 0 plus k - 1.
    EXPECT_EQ(outputOf("1,2,3", 0, 0, {2, 0, 1}), (V{1, 2, 0}));                       // from 0
    EXPECT_EQ(outputOf("1,2,3", 0, 0, {0xFD, 0xFF, 0xFE}), (V{0, 2, 1}));              // up to 255
    EXPECT_EQ(outputOf("3,2,1", 0, 0, {1, 2, 3}), (V{2, 1, 0}));                       // numbers first
    // Without sector 1 the track counts from 2, so 1,2,3 name sectors 2,3,4.
    EXPECT_EQ(outputOf("1,2,3", 0, 0, {2, 3, 4}), (V{0, 1, 2}));  // lacks 1: counted from 2
    EXPECT_EQ(outputOf("1,2,3", 0, 0, {0xC1, 0xC3, 0xC5}), std::nullopt);              // a gap
    EXPECT_EQ(outputOf("1,2,3", 0, 0, {0xC1, 0xC2, 0xC2}), std::nullopt);              // a repeat
    EXPECT_EQ(outputOf("1,2,3,4", 0, 0, {0xC1, 0xC2, 0xC3}), (V{0, 1, 2}));            // first three
    // 4 is neither a sector on the track nor within its three consecutive numbers.
    EXPECT_EQ(outputOf("4,1,2,3", 0, 0, {0xC1, 0xC2, 0xC3}), std::nullopt);            // 4 fits neither
    EXPECT_EQ(outputOf("1,2", 0, 0, {0xC1, 0xC2, 0xC3}), std::nullopt);                // too short
    EXPECT_EQ(outputOf("2,1", 1, 0, {0xC1, 0xC2}), (V{0, 1}));                         // kept
}

}  // namespace
