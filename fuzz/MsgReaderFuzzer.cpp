// Fuzz target: the message file reader and what is made of a read message (header blocks, attachment
// summary, the RTF body) on any bytes given as a file.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "library/CompressedRtf.h"
#include "library/MSGFile.h"

namespace {

void Exercise(const CMSGFile& message) {
  CStringW text;
  message.GetBodyText(text);
  text = message.Body;
  message.GetMessageText(text, true);
  message.GetAttachmentSummary(text);
  CByteArray rtf;
  DecompressRtf(message.RtfCompressed, rtf);
  for (INT_PTR i = 0; i < message.Attachments.GetSize(); ++i)
    if (message.Attachments[i].EmbeddedMessage) Exercise(*message.Attachments[i].EmbeddedMessage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::InputFile input(data, size, ".msg");
  if (input.Path().empty()) return 0;
  CMSGFile message;
  CString error;
  try {
    if (message.Open(CString(QvLinuxToWindowsPathA(input.Path()).c_str()), error)) Exercise(message);
  } catch (const CMSGFileException&) {
    // A storage that cannot be opened or enumerated is reported this way.
  }
  return 0;
}
