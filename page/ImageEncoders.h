// Choosing a GDI+ image encoder by a file's extension.
#pragma once
#include "platform/win/WinGdiPlus.h"

// The class identifier of the first codec whose patterns ("*.BMP;*.DIB;*.RLE") hold the extension
// (".bmp", narrow, case ignored); GUID_NULL when none does.
CLSID FindEncoderForExtension(const char* extension, const Gdiplus::ImageCodecInfo* codecs, UINT count);
