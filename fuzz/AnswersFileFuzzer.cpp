// The host program's answers file: the parser over any text, its answers queued and then dropped.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/ui/AnswersFile.h"
#include "platform/win/WinUiAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  host::ui::LoadAnswersText(qvfuzz::Text(data, size), &error);
  QvUiReset();
  return 0;
}
