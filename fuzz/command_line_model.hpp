// What each program's command line must come to before any file is touched: an independent
// model of the option syntax, the number readers, the list reader and the order of the checks.
#pragma once

#include "expected_dsk.hpp"
#include "expected_raw.hpp"

#include <string>
#include <vector>

namespace fuzzing {

struct CommandLineOutcome {
    int status = 0;              // 0: the run goes on to the banner and the conversion
    std::string namedArgument;   // the refused argument of status 99
    std::string source;
    std::string target;
};

struct SekpackCommandLine {
    CommandLineOutcome outcome;
    bool listsFormats = false;  // --format=list: status 0, the list, no file touched
    bool showsHelp = false;     // --help: status 0, the usage text and more, no file touched
    PackSettings settings;  // complete when the status is 0
};

struct SekpeelCommandLine {
    CommandLineOutcome outcome;
    ListInForce list;
    int keepCount = 0;
    bool standard = false;   // --standard
    bool showsHelp = false;  // --help, on a command line otherwise accepted
};

[[nodiscard]] SekpackCommandLine modelSekpack(const std::vector<std::string>& arguments);
[[nodiscard]] SekpeelCommandLine modelSekpeel(const std::vector<std::string>& arguments);

}  // namespace fuzzing
