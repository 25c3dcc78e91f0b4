#include "platform/mfc/ui/CImage.h"

#include <strings.h>

#include <string>
#include <vector>

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

namespace {

BITMAP Describe(HBITMAP b) {
  BITMAP bm{};
  if (b != nullptr) ::GetObjectA(b, sizeof bm, &bm);
  return bm;
}

// True when one of the patterns ("*.BMP;*.DIB;*.RLE") names the file's extension, ignoring case.
bool PatternsHold(const std::string& patterns, const std::string& extension) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string pattern = patterns.substr(start, end - start);
    const size_t dot = pattern.rfind('.');
    if (dot != std::string::npos && strcasecmp(pattern.c_str() + dot, extension.c_str()) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void CImage::Attach(HBITMAP hBitmap, DIBOrientation) {
  Destroy();
  m_hBitmap = hBitmap;
}

HBITMAP CImage::Detach() {
  HBITMAP b = m_hBitmap;
  m_hBitmap = nullptr;
  return b;
}

void CImage::Destroy() {
  if (m_hBitmap != nullptr) ::DeleteObject(Detach());
}

int CImage::GetWidth() const { return Describe(m_hBitmap).bmWidth; }
int CImage::GetHeight() const { return Describe(m_hBitmap).bmHeight; }
int CImage::GetBPP() const { return Describe(m_hBitmap).bmBitsPixel; }

HRESULT CImage::Save(LPCSTR pszFileName, REFGUID guidFileType) const {
  if (m_hBitmap == nullptr || pszFileName == nullptr) return E_FAIL;
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok) return E_FAIL;
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return E_FAIL;
  const std::string path(pszFileName);
  const size_t dot = path.rfind('.');
  const size_t slash = path.find_last_of("\\/");
  const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                    ? path.substr(dot)
                                    : std::string();
  const Gdiplus::ImageCodecInfo* codec = nullptr;
  for (UINT i = 0; i < count && codec == nullptr; ++i) {
    const bool fits = guidFileType == GUID_NULL
                          ? !extension.empty() && PatternsHold(QvUtf16ToUtf8(codecs[i].FilenameExtension), extension)
                          : codecs[i].FormatID == guidFileType;
    if (fits) codec = &codecs[i];
  }
  if (codec == nullptr) return E_FAIL;
  Gdiplus::Bitmap image(m_hBitmap, nullptr);
  const std::u16string wide = QvUtf8ToUtf16(path);
  return image.Save(wide.c_str(), &codec->Clsid) == Gdiplus::Ok ? S_OK : E_FAIL;
}
