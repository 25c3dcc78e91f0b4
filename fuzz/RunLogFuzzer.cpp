// What pdfhost reads back at the end of a run: the lines the plug-in wrote into its processing log (the
// failures that name no file) and the rows of the results note (the files the plug-in refused). The same
// bytes serve as both; rows fail only files of the run, and the log's failures are only the known kinds.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "host/program/RunReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = qvfuzz::Text(data, size);
  for (const std::string& error : host::program::RunErrorsInLog(text)) {
    if (error.rfind("the sequence file ", 0) != 0 && error.rfind("the run ended early", 0) != 0) __builtin_trap();
  }
  host::program::RunReport report;
  report.Opening("/data/in/a.pdf", u"Z:\\data\\in\\a.pdf");
  report.Opening("/data/in/b.pdf", u"Z:\\data\\in\\b.pdf");
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  report.ResultsListed(rows);
  if (report.Files().size() != 2 || !report.RunErrors().empty()) __builtin_trap();
  for (const auto& file : report.Files()) {
    if (file.state == host::program::RunReport::State::Failed && file.reason.find(" | ") != std::string::npos) __builtin_trap();
  }
  return 0;
}
