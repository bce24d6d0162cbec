// A program with one deliberate fault, chosen on its command line. The sanitized build runs it
// to show that each kind of fault is caught and stops the process instead of letting it run on.
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

// Volatile, so that the compiler cannot see the faults coming and fold them away.
volatile int largestInt = 0x7fffffff;
volatile std::size_t pastTheEnd = 8;
char* volatile forgotten = nullptr;

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    if (kind == "overflow") {
        const int sum = largestInt + argc;
        std::printf("%d\n", sum);
    } else if (kind == "out-of-bounds") {
        const auto bytes = std::make_unique<char[]>(8);
        bytes[pastTheEnd] = 1;
        std::printf("%d\n", bytes[0]);
    } else if (kind == "leak") {
        forgotten = new char[64];
        forgotten = nullptr;
    }
    std::puts("ran on past the fault");
    return 0;
}
