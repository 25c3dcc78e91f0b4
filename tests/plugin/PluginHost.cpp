#include "PluginHost.h"

#include <unistd.h>

bool PdfHostBuilt() {
  std::string bin = std::string(QV_BINARY_DIR) + "/bin/";
  return access((bin + "pdfhost").c_str(), X_OK) == 0 && access((bin + "Quorvanta.api").c_str(), R_OK) == 0;
}

HostRun RunPdfHost(const std::vector<std::string>& args) { return RunPdfHostWith(args, {}); }

HostRun RunPdfHostWith(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/pdfhost"};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::RunProgram(argv, environment);
}
