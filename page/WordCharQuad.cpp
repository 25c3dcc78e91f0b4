#include "page/WordCharQuad.h"

#include "platform/hostapi/HostFrame.h"

bool GetWordCharQuad(PDWord word, ASInt32 charIndex, ASFixedQuad& quad) {
  bool found = false;
  DURING
    const ASInt32 length = PDWordGetLength(word);
    ASInt32 offset = 0;
    while (offset < length) {
      ASInt32 index = 0, bytes = 0;
      PDWordGetCharAtOffset(word, offset, &index, &bytes);
      if (index >= charIndex) {
        found = PDWordGetCharQuad(word, offset, &quad) != 0;
        break;
      }
      offset += bytes > 0 ? bytes : 1;
    }
  HANDLER
    found = false;
  END_HANDLER
  return found;
}
