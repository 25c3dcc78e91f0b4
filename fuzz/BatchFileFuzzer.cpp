// Batch files of "pdfhost --run-bat", read as the host program reads them before it starts the program of
// their last line (nothing is started here): every line expanded with two arguments, SET lines taken
// apart. A file read without complaint names a program to start.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/program/BatchFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> arguments = {"/data/run.bat", "/data/in dir", "Z:\\out"};
  host::program::BatchFile file;
  std::string error;
  const bool read = host::program::ParseBatchFile(qvfuzz::Text(data, size), arguments, file, error);
  if (read == file.command.empty() || read == !error.empty()) __builtin_trap();
  for (const auto& variable : file.variables)
    if (variable.first.empty() || variable.first.find('=') != std::string::npos) __builtin_trap();
  return 0;
}
