// The test build of the host program (pdfhost-test) adds options for tests through these hooks; the
// installed pdfhost is linked without them and knows none of their names.
#pragma once

#include <string>

namespace host {
namespace program {

struct TestBuildHooks {
  const char* usage;  // the options' lines of --help
  // Takes the option at argv[i] (and its value, moving i on to it): true. False when it is no option of
  // the test build, or with `error` set when its value is missing.
  bool (*parse)(int argc, char** argv, int& i, std::string& error);
  void (*configure)();  // once the command line is read, before the plug-in is loaded
  // In a worker of an unattended run, once the supervisor knows the worker is reading the file.
  void (*opening)(const std::string& linuxPath);
};

// Null in the installed host.
const TestBuildHooks* TestBuild();
// The test build's own source sets them while the program starts.
void SetTestBuild(const TestBuildHooks* hooks);

}  // namespace program
}  // namespace host
