// Reading sector order lists and the keep count, and checking the lists.
#include "cli/option_ranges.hpp"
#include "cli/skew_list_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::int32_t> numbersOf(const dsk::SkewList& list) {
    return {list.numbers.begin(), list.numbers.begin() + static_cast<std::ptrdiff_t>(list.count)};
}

std::string upTo(int last) {
    std::string text;
    for (int i = 1; i <= last; ++i) text += std::to_string(i) + ",";
    return text;
}

TEST(ParseSkewList, ReadsLenientlyAndNeverFails) {
    const std::vector<std::pair<std::string, std::vector<std::int32_t>>> cases = {
        {"1,2,3", {1, 2, 3}},
        {"9,8,7,", {9, 8, 7}},                  // a trailing comma ends the list cleanly
        {"1, +2,\t3", {1, 2, 3}},                // blanks and plus signs
        {"2x,3 junk,4", {2, 3, 4}},              // text after the digits is skipped
        {"1,2,,3", {1, 2}},                      // an empty segment ends the list
        {",1,2", {}},
        {"", {}},
        {"  ", {}},
        {"1,2,0,3", {1, 2}},                     // zero ends the list
        {"1,-2,3", {1}},                         // so does a negative number
        {"1,x,3", {1}},
        {"1,2147483647", {1, 2147483647}},
        {"1,2147483648,3", {1}},                 // too large for 32 bits: ends before it
        {"1,99999999999999999999,3", {1}},
    };
    for (const auto& [text, expected] : cases) {
        const dsk::SkewList list = cli::parseSkewList(text, cli::kSekpackListCapacity);
        EXPECT_TRUE(list.given);
        EXPECT_EQ(numbersOf(list), expected) << '"' << text << '"';
    }
}

TEST(ParseSkewList, StopsAtCapacityWithoutError) {
    EXPECT_EQ(cli::parseSkewList(upTo(35), 29).count, 29u);
    EXPECT_EQ(cli::parseSkewList(upTo(35), 29).numbers[28], 29);
    EXPECT_EQ(cli::parseSkewList(upTo(35), 28).count, 28u);
}

TEST(ParseKeepCount, AcceptsZeroTo204Only) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"0", 0}, {"204", 204}, {"+5", 5}, {"007", 7}, {"12 ", 12},
        {"-1", std::nullopt}, {"205", std::nullopt}, {"", std::nullopt}, {"5x", std::nullopt},
        {"5,6", std::nullopt}, {"x", std::nullopt}, {"4294967297", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(cli::parseKeepCount(text), expected) << '"' << text << '"';
    }
}

// sekpack: the first n numbers must be a permutation of 1..n; later numbers do not matter.
TEST(IsPermutationPrefix, ChecksOnlyTheFirstSectorsPerTrack) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"1,2,3,4,5,6,7,8,9", true},
        {"9,8,7,6,5,4,3,2,1,", true},
        {"1,2,3,4,5,6,7,8,9,10,11", true},
        {"1,2,3,4,5,6,7,8,9,0,5", true},
        {"1,2,3,4,5,6,7,8,9,9", true},   // a duplicate after the ninth number is not looked at
        {"1,2,3,4,5,6,7,8", false},       // too few
        {"1,2,0,3,4,5,6,7,8,9", false},   // reading ends after two numbers
        {"1,2,3,4,5,6,7,8,8", false},     // duplicate
        {"1,2,3,4,5,6,7,8,10", false},    // above the sector count
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(dsk::isPermutationPrefix(cli::parseSkewList(text, 29), 9), valid) << '"' << text << '"';
    }
    EXPECT_TRUE(dsk::isPermutationPrefix(cli::parseSkewList(upTo(29), 29), 29));
}

// sekpeel checks its list against the list's own count.
TEST(ValidateSkewList, NeedsAPermutationOfItsOwnCount) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"3,1,2", true}, {"1", true}, {"1,2,4", false}, {"1,2,2", false}, {"2,3", false},
        {"", false},  // given but empty: it could not order any track
        {upTo(28) + "29", true},  // the 29th number is never read
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(dsk::validateSkewList(cli::parseSkewList(text, cli::kSekpeelListCapacity)), valid)
            << '"' << text << '"';
    }
    EXPECT_TRUE(dsk::validateSkewList(dsk::SkewList{}));  // absent
}

}  // namespace
