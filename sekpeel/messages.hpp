// Every text sekpeel prints, in one place.
#pragma once

#include "exit_status.hpp"
#include "io/target_fate.hpp"
#include "refusal.hpp"

#include <span>
#include <string_view>

namespace sekpeel {

struct StatusText {
    std::string_view text;  // "%1" stands for the argument the status is about
};

[[nodiscard]] StatusText statusText(ExitStatus status);
[[nodiscard]] std::span<const std::string_view> bannerLines();
[[nodiscard]] std::span<const std::string_view> usageLines();
// The long options, a line each, that --help shows after the usage text.
[[nodiscard]] std::span<const std::string_view> longOptionLines();
// The line on standard error that says why an image was refused. "%1" is the source as typed,
// "%2" the track, "%3" the side, "%4" the count, "%5" the block's offset, "%6" the bytes its
// sectors take, "%7" the length its header gives it.
[[nodiscard]] std::string_view refusalText(RefusalKind kind);

// What became of the target, on standard error: when a signal ends the run, and after a failure
// where the status alone does not say it. "%1" stands for the target, "%2" for the file that
// holds its old bytes; empty where there is nothing to say.
[[nodiscard]] std::string_view fateText(io::TargetFate fate);

}  // namespace sekpeel
