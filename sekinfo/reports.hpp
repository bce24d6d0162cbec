// The two forms of what sekinfo says about a file: lines of text, or one JSON object per line.
#pragma once

#include "describe.hpp"

#include <ostream>

namespace sekinfo {

void writeTextReport(std::ostream& out, const FileReport& report);
void writeJsonReport(std::ostream& out, const FileReport& report);
// The line of a file that could not be read: {"file":...,"error":...}.
void writeJsonError(std::ostream& out, const char* file, std::string_view error);

// The creator field as stored, without the zero bytes that pad it.
[[nodiscard]] std::string_view creatorText(const ImageSurvey& survey);

// sekpeel's result line for a status, with the file name in it, without empty lines.
[[nodiscard]] std::string peelMessage(sekpeel::ExitStatus status, const std::string& source, const std::string& target);

}  // namespace sekinfo
