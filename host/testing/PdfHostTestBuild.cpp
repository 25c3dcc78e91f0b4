// What pdfhost-test adds to the host program: the host's test commands and a worker that dies on a file.
#include <csignal>

#include "host/program/TestBuild.h"
#include "host/testing/TestCommands.h"

namespace {

bool g_testCommands = false;
std::string g_crashOnFile;

bool Parse(int argc, char** argv, int& i, std::string& error) {
  const std::string arg = argv[i];
  if (arg == "--test-commands") {
    g_testCommands = true;
    return true;
  }
  if (arg != "--crash-on-file") return false;
  if (i + 1 >= argc) {
    error = arg + " needs a value";
  } else {
    g_crashOnFile = argv[++i];
  }
  return true;
}

void Configure() {
  if (g_testCommands) host::api::RegisterTestCommands();
}

void Opening(const std::string& linuxPath) {
  const size_t slash = linuxPath.find_last_of('/');
  if (g_crashOnFile.empty() || linuxPath.substr(slash + 1) != g_crashOnFile) return;
  std::signal(SIGSEGV, SIG_DFL);  // past any handler a sanitizer installed: the process dies of it
  std::raise(SIGSEGV);
}

const host::program::TestBuildHooks kHooks{
    "Options of this test build:\n"
    "  --test-commands            registers the host's batch commands for tests (QvTest:SetInfo,\n"
    "                             QvTest:EndInError, QvTest:RaiseError, QvTest:StayWorking)\n"
    "  --crash-on-file NAME       the worker of an unattended run dies of SIGSEGV when it reads a file\n"
    "                             named NAME\n"
    "\n",
    &Parse, &Configure, &Opening};

struct Install {
  Install() { host::program::SetTestBuild(&kHooks); }
} g_install;

}  // namespace
