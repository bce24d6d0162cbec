// What became of a conversion's target: said on standard error when a signal ends the run, and
// asked by the program's report after a failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace io {

enum class TargetFate {
    NotOpened,
    KeptAsItWas,      // an existing target, untouched so far or put back whole
    HoldsPart,        // a new target (or a device) with what was written so far
    HoldsWholeImage,  // written or replaced whole
    NameTaken,        // the target's name was given to another file during the run
    OldBytesKept,     // a failed write into the old target could not be undone; its bytes are kept aside
};

struct TargetNews {
    TargetFate fate = TargetFate::NotOpened;
    std::string keptIn;  // the file holding the old bytes (OldBytesKept)
};

// The program's sentence for a fate, `keptIn` naming the file of the old bytes; empty where there
// is nothing to say.
using FateSentence = std::function<std::string(TargetFate fate, std::string_view keptIn)>;

// From now on a catchable signal that ends the run first writes the sentence for the target's
// fate at that moment, as one line on standard error.
void sayFateWhenInterrupted(FateSentence sentence);

// The fates a failed write can leave that its status does not tell: the name gone to another
// file, or the old bytes kept aside in another file.
[[nodiscard]] constexpr bool failedWriteNeedsSaying(TargetFate fate) {
    return fate == TargetFate::NameTaken || fate == TargetFate::OldBytesKept;
}

// The target's fate so far in this run.
[[nodiscard]] const TargetNews& targetNews();

// Set by the file layer as the target goes from one fate to the next.
void setTargetFate(TargetFate fate, std::string keptIn = {});

}  // namespace io
