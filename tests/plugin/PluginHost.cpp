#include "PluginHost.h"

namespace {

HostRun RunProgramWith(const char* name, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
  std::vector<std::string> argv{std::string(QV_BINARY_DIR) + "/bin/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  return qvtest::RunProgram(argv, environment);
}

}  // namespace

HostRun RunPdfHost(const std::vector<std::string>& args) { return RunPdfHostWith(args, {}); }

HostRun RunPdfHostWith(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return RunProgramWith("pdfhost", args, environment);
}

HostRun RunPdfHostTestBuildWith(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return RunProgramWith("pdfhost-test", args, environment);
}
