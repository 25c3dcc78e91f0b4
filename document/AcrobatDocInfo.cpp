// Document information entries and page labels of a document.
#include <vector>

#include "document/AcrobatDoc.h"
#include "foundation/HostText.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The host answers with what fits; most entries are short, long ones are read whole with a second call.
const ASInt32 kInfoBufferSize = 1024;

}  // namespace

bool CAcrobatDoc::GetInfoText(const char* key, CStringW& value) const {
  value.Empty();
  if (!m_pdDoc || key == nullptr) return false;
  bool found = false;
  DURING
    std::vector<char> buffer(kInfoBufferSize);
    ASInt32 length = PDDocGetInfo(m_pdDoc, key, buffer.data(), kInfoBufferSize);
    if (length >= kInfoBufferSize - 1) {
      // Cut values would be written back cut by the metadata editor: read the whole entry.
      const ASInt32 needed = PDDocGetInfo(m_pdDoc, key, nullptr, 0);
      buffer.resize(static_cast<size_t>(needed) + 1);
      length = PDDocGetInfo(m_pdDoc, key, buffer.data(), needed + 1);
    }
    if (length > 0) {
      const CASText text(buffer.data(), length);
      value = text.GetUnicode();
      found = true;
    }
  HANDLER
    value.Empty();
    found = false;
  END_HANDLER
  return found;
}

bool CAcrobatDoc::GetPageLabel(int pageIndex, CStringW& label) const {
  label.Empty();
  if (!m_pdDoc) return false;
  DURING
    const CASText text;
    PDDocGetLabelForPageNum(m_pdDoc, pageIndex, text);
    label = text.GetUnicode();
  HANDLER
    label.Empty();
  END_HANDLER
  return !label.IsEmpty();
}
