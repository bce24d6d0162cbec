// Opening, replacing and closing a conversion's target on Windows, and what Ctrl+C does meanwhile.
#define _CRT_RAND_S  // rand_s, before anything includes stdlib.h
#include <stdlib.h>

#include "in_place.hpp"
#include "target_fate.hpp"
#include "windows_handles.hpp"

#include <array>
#include <atomic>
#include <cstring>
#include <string>

namespace io::platform {
using namespace windows;
namespace {

// Whether the file is the one standard output or standard error writes to: then the image and
// the console text would end up in one file. The console itself and NUL are no such file.
bool isConsoleStream(HANDLE target) {
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE console = GetStdHandle(stream);
        if (console != nullptr && console != INVALID_HANDLE_VALUE && isDisk(console) && sameFile(console, target).value_or(false)) {
            return true;
        }
    }
    return false;
}

// The attributes a replacement takes over from the file it replaces.
DWORD keptAttributes(HANDLE existing) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(existing, &information)) return FILE_ATTRIBUTE_NORMAL;
    const DWORD kept = information.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

// An existing file opened to be written, and read where the runner may: its old bytes are copied
// before the image is written into it.
HANDLE openExistingTarget(const char* path) {
    HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, kNoSharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        handle = CreateFileA(path, GENERIC_WRITE, kNoSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    return handle;
}

// A suffix no other program can guess, from the system's source of randomness.
std::string unguessableSuffix() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned int high = 0;
    unsigned int low = 0;
    if (rand_s(&high) != 0 || rand_s(&low) != 0) {
        high = GetCurrentProcessId();
        low = GetTickCount();
    }
    std::uint64_t number = (std::uint64_t{high} << 32) | low;
    std::string suffix;
    for (int i = 0; i < 10; ++i, number /= 62) suffix += kLetters[number % 62];
    return suffix;
}

// Creates a file under a fresh hidden name in `folder` (which ends in a separator), readable and
// writable; its full name goes to `created`.
OwnedHandle createHiddenFile(const std::string& folder, const std::string& base, DWORD attributes, std::string& created) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        created = folder + "." + base.substr(0, 200) + "." + unguessableSuffix();
        const HANDLE handle = CreateFileA(created.c_str(), GENERIC_READ | GENERIC_WRITE, kNoSharing, nullptr, CREATE_NEW,
                                          attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return OwnedHandle(portable(handle));
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    created.clear();
    return {};
}

std::string folderOf(const std::string& file) {
    const std::size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

std::string nameOf(const std::string& file) {
    const std::size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? file : file.substr(separator + 1);
}

// Creates the file the new image goes into: beside `existing` where its folder takes a new file,
// so that ReplaceFile can put it there, else in the system's temporary folder.
bool createReplacement(const char* path, HANDLE existing, Target& target) {
    std::array<char, MAX_PATH> full{};
    char* name = nullptr;
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), &name);
    if (length == 0 || length >= full.size() || name == nullptr) return false;
    target.place = full.data();
    target.image = createHiddenFile(std::string(full.data(), name), name, keptAttributes(existing), target.newFile);
    if (target.image) {
        target.besideTarget = true;
        return true;
    }
    std::array<char, MAX_PATH + 1> temporary{};
    const DWORD folderLength = GetTempPathA(static_cast<DWORD>(temporary.size()), temporary.data());
    if (folderLength == 0 || folderLength >= temporary.size()) return false;
    target.image = createHiddenFile(temporary.data(), name, keptAttributes(existing), target.newFile);
    return static_cast<bool>(target.image);
}

std::uint32_t linkCount(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handle, &information) ? information.nNumberOfLinks : 0;
}

// Ctrl+C and the other console events: held while the target changes, then the run ends as it
// would have; otherwise the line is written and the run ends at once.
std::array<char, 8192> interruptionLine{};
std::atomic<std::size_t> interruptionLength{0};
std::atomic<bool> holding{false};
std::atomic<bool> heldEvent{false};

void writeInterruptionLine() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        (void)WriteFile(error, interruptionLine.data(), static_cast<DWORD>(interruptionLength.load()), &written, nullptr);
    }
}

BOOL WINAPI onConsoleEvent(DWORD) {
    if (holding) {
        heldEvent = true;
        return TRUE;
    }
    writeInterruptionLine();
    return FALSE;  // the next handler, the system's, ends the run
}

}  // namespace

void setInterruptionLine(std::string_view line) {
    // Console lines end in CR LF.
    std::size_t length = 0;
    for (const char c : line) {
        if (length + 2 > interruptionLine.size()) break;
        if (c == '\n') interruptionLine[length++] = '\r';
        interruptionLine[length++] = c;
    }
    interruptionLength = length;
}

void endRunsWithTheLine() {
    static bool installed = false;
    if (!installed) installed = SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

SignalsHeld::SignalsHeld() { holding = true; }

SignalsHeld::~SignalsHeld() {
    holding = false;
    if (heldEvent) {
        writeInterruptionLine();
        ExitProcess(STATUS_CONTROL_C_EXIT);
    }
}

std::optional<Target> openTarget(const char* path, std::optional<Handle> source) {
    // Open without creating or cutting first: an existing file is replaced only at the end.
    bool created = false;
    HANDLE handle = openExistingTarget(path);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = CreateFileA(path, GENERIC_WRITE, kNoSharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        created = handle != INVALID_HANDLE_VALUE;
    }
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    OwnedHandle opened(portable(handle));
    Target target;
    // Devices such as NUL have neither an index nor anything to replace: they are written in place.
    if (isDisk(handle)) {
        if (isFolder(handle) || (source && sameFile(native(*source), handle).value_or(true)) || isConsoleStream(handle)) {
            return std::nullopt;
        }
        if (!created) {
            if (!createReplacement(path, handle, target)) return std::nullopt;
            target.replaced = std::move(opened);
            setTargetFate(TargetFate::KeptAsItWas);
            return target;
        }
    }
    target.image = std::move(opened);
    setTargetFate(TargetFate::HoldsPart);
    return target;
}

// A file opened with no sharing can be neither renamed nor removed while it is open.
bool nameLeadsTo(const Target&, Handle) { return true; }

CommitResult commitTarget(Target& target) {
    const SignalsHeld held;
    // Data the system still holds can fail to reach the disk (a full volume, a lost network
    // share) after every WriteFile succeeded; only a flush brings that out. Devices such as NUL
    // have nothing to flush.
    bool done = !isDisk(native(target.image.get())) || flushToDisk(target.image.get());
    if (!target.replaced) {
        done = target.image.close() && done;
        setTargetFate(done ? TargetFate::HoldsWholeImage : TargetFate::HoldsPart);
        return {done ? Committed::Done : Committed::Failed, {}};
    }
    CommitResult result;
    // ReplaceFile keeps the old file's attributes, security and streams, but not its other names.
    if (done && target.besideTarget && linkCount(native(target.replaced.get())) == 1) {
        // A file that is open cannot be replaced: both are let go only now.
        done = target.image.close();
        target.replaced.reset();
        if (done && ReplaceFileA(target.place.c_str(), target.newFile.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr)) {
            setTargetFate(TargetFate::HoldsWholeImage);
            return {Committed::Done, {}};
        }
        // Refused: the image goes into the old file itself.
        const HANDLE old = openExistingTarget(target.place.c_str());
        if (old != INVALID_HANDLE_VALUE) target.replaced = OwnedHandle(portable(old));
        const HANDLE image = CreateFileA(target.newFile.c_str(), GENERIC_READ, kNoSharing, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (image != INVALID_HANDLE_VALUE) target.image = OwnedHandle(portable(image));
        done = done && target.replaced && target.image;
    }
    if (done) {
        result = committedInPlace(writeInPlace(target, target.image.get(), target.replaced.get()));
    }
    target.image.reset();
    if (target.replaced && !target.replaced.close() && result.outcome == Committed::Done) result.outcome = Committed::Failed;
    (void)DeleteFileA(target.newFile.c_str());
    noteReplacement(result);
    return result;
}

void abandonTarget(Target& target) {
    target.image.reset();
    if (!target.replaced) {
        setTargetFate(TargetFate::HoldsPart);
        return;
    }
    (void)DeleteFileA(target.newFile.c_str());
    target.replaced.reset();
    setTargetFate(TargetFate::KeptAsItWas);
}

Backup backUp(const Target& target, std::uint64_t size) {
    Backup backup;
    // Beside the new file, whose folder is known to take one.
    backup.file = createHiddenFile(folderOf(target.newFile), nameOf(target.place), FILE_ATTRIBUTE_NORMAL, backup.name);
    if (!backup.file) return backup;
    if (!copyBytes(target.replaced.get(), backup.file.get(), size) || !flushToDisk(backup.file.get())) {
        // A target opened only to be written cannot be read.
        std::array<std::uint8_t, 1> probe{};
        backup.made = size > 0 && readAt(target.replaced.get(), 0, probe) < 0 ? Backup::Made::Unreadable : Backup::Made::Failed;
        backup.file.reset();
        (void)DeleteFileA(backup.name.c_str());
        backup.name.clear();
        return backup;
    }
    backup.shown = backup.name;
    backup.made = Backup::Made::Yes;
    return backup;
}

void dropBackup(const Target&, Backup& backup) {
    if (backup.name.empty()) return;
    // An open file cannot be removed.
    backup.file.reset();
    (void)DeleteFileA(backup.name.c_str());
    backup.name.clear();
}

}  // namespace io::platform
