#include "PluginHost.h"

HostRun RunPdfHost(const std::vector<std::string>& args) { return RunPdfHostWith(args, {}); }

HostRun RunPdfHostWith(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/pdfhost"};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::RunProgram(argv, environment);
}
