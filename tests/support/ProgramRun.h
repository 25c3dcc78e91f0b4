// Other programs run from a test (qpdf, pdftotext, the host program): argument vector, no shell, and
// everything they printed.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ProgramRun {
  int exitCode = -1;  // 128 + signal when the program was killed; -1 when it did not start
  std::string output;  // standard output and standard error together
};

// args[0] is searched on PATH unless it holds a slash. `environment` entries ("NAME=value") replace or
// add to the test's own environment.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// `qpdf --check`, opened with the password when one is given: true when qpdf finds no errors.
bool QpdfCheck(const std::string& path, const std::string& password = std::string());

}  // namespace qvtest
