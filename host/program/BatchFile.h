// Batch files the plug-in writes for unattended runs: "SET" lines, then the line that starts the host.
// Read as the command interpreter reads them: "%%" is a percent sign, %0 to %9 the batch file and its
// arguments, %NAME% an environment variable (empty when unset), a lone "%" dropped; SET "NAME=value" takes
// what stands between the first and the last double quote, SET NAME=value the rest of the line. Lines
// starting with REM, "::" or "@" are skipped.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host {
namespace program {

struct BatchFile {
  std::vector<std::pair<std::string, std::string>> variables;  // in file order
  std::vector<std::string> command;  // the last other line: program (quotes removed) and its arguments
};

// `arguments`: the batch file's path, then its arguments (%0, %1, ...).
std::string ExpandBatchLine(const std::string& line, const std::vector<std::string>& arguments);
// False, with the reason, when no line is left to run.
bool ParseBatchFile(const std::string& text, const std::vector<std::string>& arguments, BatchFile& file,
                    std::string& error);
// Sets the variables and replaces this process with the program (a Windows-form path is mapped); answers
// only on failure, with the reason.
std::string RunBatchFile(const BatchFile& file);

}  // namespace program
}  // namespace host
