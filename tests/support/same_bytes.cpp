/*
 * Compares two byte images and, on a mismatch, reports both lengths and the first differing
 * offset.
 */
#include "support/same_bytes.hpp"

namespace testing_support {

::testing::AssertionResult sameBytes(const Bytes& got, const Bytes& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << "lengths " << got.size() << " and " << want.size()
                                         << ", first difference at byte " << at;
}

}  // namespace testing_support
