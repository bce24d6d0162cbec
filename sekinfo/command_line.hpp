// The command line of sekinfo: GNU-style long options, then the files to describe. No I/O.
#pragma once

#include <span>
#include <vector>

namespace sekinfo {

struct InfoSettings {
    bool json = false;
    bool brief = false;  // one line per file, under one header line
    bool help = false;
    bool version = false;
    std::vector<const char*> files;
    const char* offendingArgument = nullptr;  // an unknown option
};

enum class CommandLine { Accepted, UnknownOption, NoFile, BriefAndJson };

// Options are --json, --brief, --help and --version, or any unambiguous start of one (--j); "--"
// ends the options, and every other argument names a file. --help and --version need no file;
// --brief and --json exclude each other.
[[nodiscard]] CommandLine scanArguments(std::span<const char* const> arguments, InfoSettings& settings);

}  // namespace sekinfo
