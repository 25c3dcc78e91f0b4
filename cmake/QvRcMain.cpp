// qv_rc MODULE OUTPUT.cpp SCRIPT.rc...   compiles the scripts into OUTPUT.cpp; errors fail the build.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cmake/QvRc.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_rc MODULE OUTPUT.cpp [SCRIPT.rc...]\n");
    return 2;
  }
  try {
    const std::string text = qvrc::CompileResourceScripts(argv[1], std::vector<std::string>(argv + 3, argv + argc));
    const std::string output = argv[2];
    // Rewrite only on change, so that an unchanged script does not rebuild its module.
    std::ifstream old(output, std::ios::binary);
    std::ostringstream previous;
    if (old) previous << old.rdbuf();
    if (!old || previous.str() != text) {
      std::ofstream out(output, std::ios::binary | std::ios::trunc);
      out << text;
      if (!out) throw std::runtime_error("cannot write " + output);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qv_rc: %s\n", e.what());
    return 1;
  }
  return 0;
}
