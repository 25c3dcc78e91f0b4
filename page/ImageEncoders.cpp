#include "page/ImageEncoders.h"

#include <cstring>

#include "foundation/TextEncoding.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinPath.h"

CLSID FindEncoderForExtension(const char* extension, const Gdiplus::ImageCodecInfo* codecs, UINT count) {
  // A pattern without an extension must not match a name without one.
  if (count == 0 || !codecs || !extension || !*extension) return GUID_NULL;
  CStringW wanted;
  Utf8ToWide(extension, static_cast<int>(std::strlen(extension)), wanted);
  for (UINT i = 0; i < count; ++i) {
    if (!codecs[i].FilenameExtension) continue;
    const CStringW patterns(codecs[i].FilenameExtension);
    int start = 0;
    while (start <= patterns.GetLength()) {
      int end = patterns.Find(u';', start);
      if (end < 0) end = patterns.GetLength();
      const CStringW pattern = patterns.Mid(start, end - start);
      if (_wcsicmp(PathFindExtensionW(pattern.GetString()), wanted.GetString()) == 0) return codecs[i].Clsid;
      start = end + 1;
    }
  }
  return GUID_NULL;
}
