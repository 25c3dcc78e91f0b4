// Running a converter program: started from an argument vector (never through a shell), with no input,
// its standard output dropped and its error output kept for the reports, stopped when it runs too long.
#pragma once

#include <string>
#include <vector>

namespace host {
namespace conversion {

struct ProgramRun {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;        // -1 when it did not end normally
  std::string errorOutput;  // at most the first 64 KiB
};

// argv[0] is the program's path.
ProgramRun RunProgram(const std::vector<std::string>& argv, int timeoutSeconds);

}  // namespace conversion
}  // namespace host
