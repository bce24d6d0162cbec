// Comparing whole images in tests.
#pragma once

#include "support/fixtures.hpp"

#include <gtest/gtest.h>

namespace testing_support {

// A byte-for-byte comparison that names the first difference rather than printing megabytes.
[[nodiscard]] ::testing::AssertionResult sameBytes(const Bytes& got, const Bytes& want);

}  // namespace testing_support
