// What a signal that ends the run does first on POSIX: remove a named new file, say what became of
// the target. The handler uses only what is safe in one: write, unlinkat, sigaction, raise.
#include "interruption_posix.hpp"
#include "platform_file.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace io::platform {
namespace {

// Every signal whose default ends the run without a core.
constexpr std::array kEndingSignals{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                                    SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU};

std::array<char, 256> pendingName{};
volatile std::sig_atomic_t pendingFolder = -1;

// Two lines, so that the handler always finds a whole one: the other is written meanwhile.
std::array<std::array<char, 8192>, 2> lines{};
std::array<std::size_t, 2> lineLengths{};
volatile std::sig_atomic_t currentLine = 0;

bool handlersInstalled = false;
sigset_t heldBefore;

extern "C" void endRun(int signal) {
    const int folder = pendingFolder;
    if (folder >= 0) (void)::unlinkat(folder, pendingName.data(), 0);
    const int line = currentLine;
    for (std::size_t done = 0; done < lineLengths[line];) {
        const ssize_t put = ::write(STDERR_FILENO, lines[line].data() + done, lineLengths[line] - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    (void)::signal(signal, SIG_DFL);
    (void)::raise(signal);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void removeWhenInterrupted(int folder, const std::string& name) {
    if (name.size() >= pendingName.size()) return;
    pendingFolder = -1;
    std::memcpy(pendingName.data(), name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingFolder = folder;
    endRunsWithTheLine();
}

void forgetNamedNewFile() { pendingFolder = -1; }

void setInterruptionLine(std::string_view line) {
    const int next = 1 - currentLine;
    const std::size_t length = std::min(line.size(), lines[next].size());
    std::memcpy(lines[next].data(), line.data(), length);
    lineLengths[next] = length;
    // The handler must find the line whole before it finds its number.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    currentLine = next;
}

void endRunsWithTheLine() {
    if (handlersInstalled) return;
    handlersInstalled = true;
    // A signal the caller chose to ignore or to handle stays as it was.
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction ending {};
        ending.sa_handler = endRun;
        (void)::sigaction(signal, &ending, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = endingSignals();
    (void)::sigprocmask(SIG_BLOCK, &held, &heldBefore);
}

SignalsHeld::~SignalsHeld() { (void)::sigprocmask(SIG_SETMASK, &heldBefore, nullptr); }

}  // namespace io::platform
