// Fuzz target: the message file reader and what is made of a read message (header blocks, attachment
// summary, the RTF body) on any bytes given as a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "library/CompressedRtf.h"
#include "library/MSGFile.h"

namespace {

// The fuzzed bytes as a file of their own, removed afterwards.
class InputFile {
 public:
  InputFile(const uint8_t* data, size_t size) {
    const char* folder = std::getenv("TMPDIR");
    m_path = std::string(folder && *folder ? folder : "/tmp") + "/msg-fuzz-XXXXXX";
    const int fd = mkstemp(m_path.data());
    if (fd < 0) {
      m_path.clear();
      return;
    }
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  }
  ~InputFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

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
  InputFile input(data, size);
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
