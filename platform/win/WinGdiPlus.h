// The imaging part of GDI+ that callers use: the list of image encoders with GDI+'s own descriptions, and
// bitmaps made from GDI bitmaps saved through an encoder.
//
// Linux deviations: the BMP encoder is the only one that writes; it always writes 32 bits per pixel,
// bottom-up, at 96 dots per inch. Saving through another listed encoder answers NotImplemented.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinTypes.h"

#include <string>

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const GUID& REFCLSID;
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

extern __attribute__((visibility("default"))) const GUID GUID_NULL;
// Image file formats (the FormatID of the codecs).
extern __attribute__((visibility("default"))) const GUID ImageFormatBMP;
extern __attribute__((visibility("default"))) const GUID ImageFormatJPEG;
extern __attribute__((visibility("default"))) const GUID ImageFormatGIF;
extern __attribute__((visibility("default"))) const GUID ImageFormatTIFF;
extern __attribute__((visibility("default"))) const GUID ImageFormatPNG;

namespace Gdiplus {

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
};

#define ImageCodecFlagsEncoder 0x00000001
#define ImageCodecFlagsDecoder 0x00000002
#define ImageCodecFlagsSupportBitmap 0x00000004
#define ImageCodecFlagsBuiltin 0x00010000

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

QV_WINAPI Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
QV_WINAPI void GdiplusShutdown(ULONG_PTR token);

// The encoders in GDI+'s order (BMP, JPEG, GIF, TIFF, PNG). GetImageEncoders fills `size` bytes: the
// records, followed by the texts and signatures they point to.
QV_WINAPI Status GetImageEncodersSize(UINT* count, UINT* size);
QV_WINAPI Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);

struct EncoderParameters;

// A copy of a GDI bitmap's pixels.
class __attribute__((visibility("default"))) Bitmap {
 public:
  Bitmap(HBITMAP bitmap, HPALETTE palette);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
  Status GetLastStatus() const { return m_status; }
  UINT GetWidth() const { return static_cast<UINT>(m_width); }
  UINT GetHeight() const { return static_cast<UINT>(m_height); }
  // `filename` is a Windows-form path; the file is created or replaced.
  Status Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params = nullptr);

 private:
  Status m_status = Ok;
  int m_width = 0;
  int m_height = 0;
  std::basic_string<BYTE> m_bgrx;  // rows bottom-up, 4 bytes a pixel
};

}  // namespace Gdiplus
