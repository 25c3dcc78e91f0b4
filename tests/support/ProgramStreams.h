// Another program run from a test with its standard output and standard error kept apart.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ProgramStreams {
  int exitCode = -1;  // as ProgramRun's
  std::string standardOutput, standardError;
  std::string output;  // the one after the other, for failure messages
};

ProgramStreams RunProgramApart(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

}  // namespace qvtest
