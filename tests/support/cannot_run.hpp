// A case that cannot run on this machine, for want of a tool or a setting.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testing_support {

// Under continuous integration (CI=true) every check must run.
[[nodiscard]] inline bool everyCheckMustRun() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace testing_support

// Skips the case, or fails it under continuous integration; `why` (streamed) says what is missing.
#define SEK_CANNOT_RUN(why)                                                      \
    do {                                                                         \
        if (::testing_support::everyCheckMustRun()) {                            \
            GTEST_FAIL() << why << "; under CI=true every check must run";       \
        }                                                                        \
        GTEST_SKIP() << why;                                                     \
    } while (false)
