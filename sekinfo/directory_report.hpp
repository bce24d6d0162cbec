// The CP/M directory in either report: the writers render what the directory reader decided.
#pragma once

#include "describe.hpp"
#include "json_writer.hpp"

#include <ostream>

namespace sekinfo {

// The listing, totals, deleted files, faults and the cpmcp line; nothing without a directory.
void writeDirectoryText(std::ostream& out, const FileReport& report);
// "directory": {...} inside the report's object; nothing without a directory.
void writeDirectoryJson(JsonWriter& json, const FileReport& report);

}  // namespace sekinfo
