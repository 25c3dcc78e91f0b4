// Another program run from a test with its standard output and standard error kept apart.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qvtest {

struct ProgramStreams {
  int exitCode = -1;  // as ProgramRun's
  std::string standardOutput, standardError;
  std::string output;  // the one after the other, for failure messages
  bool timedOut = false;  // RunProgramWithin: the limit passed and the program was killed
};

ProgramStreams RunProgramApart(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// The same within `limit`: past it the program and every process it started (its process group) are
// killed, and the run says so.
ProgramStreams RunProgramWithin(std::chrono::seconds limit, const std::vector<std::string>& args,
                                const std::vector<std::string>& environment = {});

}  // namespace qvtest
