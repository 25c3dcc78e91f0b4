// The resource compiler over any script: the input is the script itself (so that it can include itself),
// every other file it names (a header, a file resource) holds a #define.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "cmake/QvRc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script = qvfuzz::Text(data, size);
  try {
    qvrc::CompileResourceScripts("fuzz", {"in/script.rc"}, [&](const std::string& path) {
      return path == "in/script.rc" || path == "in/./script.rc" ? script : std::string("#define FROM_HEADER 7\n");
    });
  } catch (const std::runtime_error&) {
    // A mistake in the script: the compiler's one way of refusing it.
  }
  return 0;
}
