#include "platform/win/WinGdiPlus.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID ImageFormatBMP = {0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatJPEG = {0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatPNG = {0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatGIF = {0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const GUID ImageFormatTIFF = {0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace Gdiplus {

namespace {

struct Codec {
  DWORD clsid1;  // the encoders' class identifiers differ in their first field only
  const GUID* format;
  const char16_t* name;
  const char16_t* description;
  const char16_t* extensions;
  const char16_t* mime;
  DWORD sigCount;
  DWORD sigSize;
  const char* signatures;  // sigCount patterns of sigSize bytes
};

const Codec kCodecs[] = {
    {0x557CF400, &ImageFormatBMP, u"Built-in BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE", u"image/bmp", 1, 2, "BM"},
    {0x557CF401, &ImageFormatJPEG, u"Built-in JPEG Codec", u"JPEG", u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", 1, 2,
     "\xFF\xD8"},
    {0x557CF402, &ImageFormatGIF, u"Built-in GIF Codec", u"GIF", u"*.GIF", u"image/gif", 2, 6, "GIF89aGIF87a"},
    {0x557CF405, &ImageFormatTIFF, u"Built-in TIFF Codec", u"TIFF", u"*.TIF;*.TIFF", u"image/tiff", 2, 4,
     "II*\0MM\0*"},
    {0x557CF406, &ImageFormatPNG, u"Built-in PNG Codec", u"PNG", u"*.PNG", u"image/png", 1, 8,
     "\x89PNG\r\n\x1A\n"},
};
const UINT kCodecCount = sizeof kCodecs / sizeof kCodecs[0];

CLSID ClassOf(const Codec& c) {
  return CLSID{c.clsid1, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

size_t Units(const char16_t* s) { return std::char_traits<char16_t>::length(s) + 1; }

size_t ExtraBytes(const Codec& c) {
  return (Units(c.name) + Units(c.description) + Units(c.extensions) + Units(c.mime)) * sizeof(char16_t) +
         2 * static_cast<size_t>(c.sigCount) * c.sigSize;
}

void PutLe(std::vector<BYTE>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void*) {
  if (token == nullptr || input == nullptr) return InvalidParameter;
  *token = 1;
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

Status GetImageEncodersSize(UINT* count, UINT* size) {
  if (count == nullptr || size == nullptr) return InvalidParameter;
  size_t total = 0;
  for (const Codec& c : kCodecs) total += sizeof(ImageCodecInfo) + ExtraBytes(c);
  *count = kCodecCount;
  *size = static_cast<UINT>(total);
  return Ok;
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders) {
  UINT needCount = 0, needSize = 0;
  GetImageEncodersSize(&needCount, &needSize);
  if (encoders == nullptr || count != needCount || size < needSize) return InvalidParameter;
  // Texts are kept 2-byte aligned after the records (ImageCodecInfo's size keeps that alignment).
  BYTE* extra = reinterpret_cast<BYTE*>(encoders + kCodecCount);
  auto text = [&extra](const char16_t* s) {
    const size_t bytes = Units(s) * sizeof(char16_t);
    std::memcpy(extra, s, bytes);
    const WCHAR* at = reinterpret_cast<const WCHAR*>(extra);
    extra += bytes;
    return at;
  };
  for (UINT i = 0; i < kCodecCount; ++i) {
    const Codec& c = kCodecs[i];
    ImageCodecInfo& info = encoders[i];
    info = ImageCodecInfo{};
    info.Clsid = ClassOf(c);
    info.FormatID = *c.format;
    info.CodecName = text(c.name);
    info.DllName = nullptr;
    info.FormatDescription = text(c.description);
    info.FilenameExtension = text(c.extensions);
    info.MimeType = text(c.mime);
    info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsDecoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
    info.Version = 1;
    info.SigCount = c.sigCount;
    info.SigSize = c.sigSize;
    const size_t sigBytes = static_cast<size_t>(c.sigCount) * c.sigSize;
    std::memcpy(extra, c.signatures, sigBytes);
    info.SigPattern = extra;
    extra += sigBytes;
    std::memset(extra, 0xFF, sigBytes);
    info.SigMask = extra;
    extra += sigBytes;
  }
  return Ok;
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  BITMAP bm{};
  if (GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
    m_status = InvalidParameter;
    return;
  }
  m_width = bm.bmWidth;
  m_height = bm.bmHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = m_width;
  info.bmiHeader.biHeight = m_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  m_bgrx.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(m_height), m_bgrx.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines != m_height) m_status = GenericError;
}

Status Bitmap::Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters*) {
  if (m_status != Ok) return m_status;
  if (filename == nullptr || encoder == nullptr) return InvalidParameter;
  const Codec* codec = nullptr;
  for (const Codec& c : kCodecs) {
    if (ClassOf(c) == *encoder) codec = &c;
  }
  if (codec == nullptr) return InvalidParameter;
  if (codec->format != &ImageFormatBMP) return NotImplemented;
  const uint32_t image = static_cast<uint32_t>(m_bgrx.size());
  std::vector<BYTE> header;
  header.push_back('B');
  header.push_back('M');
  PutLe(header, 54 + image, 4);
  PutLe(header, 0, 4);
  PutLe(header, 54, 4);
  PutLe(header, 40, 4);
  PutLe(header, static_cast<uint32_t>(m_width), 4);
  PutLe(header, static_cast<uint32_t>(m_height), 4);
  PutLe(header, 1, 2);
  PutLe(header, 32, 2);
  PutLe(header, BI_RGB, 4);
  PutLe(header, image, 4);
  PutLe(header, 3780, 4);  // 96 dots per inch
  PutLe(header, 3780, 4);
  PutLe(header, 0, 4);
  PutLe(header, 0, 4);
  HANDLE f = CreateFileW(filename, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return Win32Error;
  DWORD written = 0, written2 = 0;
  const bool ok = WriteFile(f, header.data(), static_cast<DWORD>(header.size()), &written, nullptr) &&
                  WriteFile(f, m_bgrx.data(), image, &written2, nullptr) && written2 == image;
  const bool closed = CloseHandle(f);
  if (!ok || !closed) {
    DeleteFileW(filename);  // no half-written picture is left behind
    return Win32Error;
  }
  return Ok;
}

}  // namespace Gdiplus
