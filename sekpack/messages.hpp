// Every text sekpack prints, in one place.
#pragma once

#include "exit_status.hpp"
#include "io/target_fate.hpp"

#include <span>
#include <string_view>

namespace sekpack {

struct StatusText {
    std::string_view text;  // "%1" stands for the argument the status is about
};

[[nodiscard]] StatusText statusText(ExitStatus status);

// Lines of a successful run on the error stream, beside the status.
enum class Note {
    BytesLeftOut,      // %1 the source, %2 the bytes past the disk's last track
    TracksTakeThemIn,  // follows BytesLeftOut on its line; %1 the -t value
};
[[nodiscard]] StatusText noteText(Note note);

inline constexpr std::string_view kVersion = "Sekpack v1.2";  // also the image's creator field
[[nodiscard]] std::span<const std::string_view> bannerLines();
[[nodiscard]] std::span<const std::string_view> usageLines();
// What --help adds to the usage text: an option it leaves out and the long options.
[[nodiscard]] std::span<const std::string_view> moreOptionLines();

// What became of the target, on standard error: when a signal ends the run, and after a failure
// where the status alone does not say it. "%1" stands for the target, "%2" for the file that
// holds its old bytes; empty where there is nothing to say.
[[nodiscard]] std::string_view fateText(io::TargetFate fate);

}  // namespace sekpack
