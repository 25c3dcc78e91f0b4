// The ATL image class over a GDI bitmap: attach a bitmap, save it through the GDI+ encoders, detach it.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/win/WinGdiPlus.h"

class QV_MFC_API CImage {
 public:
  enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };

  CImage() = default;
  ~CImage() { Destroy(); }
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Takes ownership of the bitmap: Destroy (or the destructor) deletes it unless it is detached first.
  void Attach(HBITMAP hBitmap, DIBOrientation eOrientation = DIBOR_DEFAULT);
  HBITMAP Detach();
  void Destroy();
  bool IsNull() const { return m_hBitmap == nullptr; }
  operator HBITMAP() const { return m_hBitmap; }
  int GetWidth() const;
  int GetHeight() const;
  int GetBPP() const;

  // Saves through the encoder of the file format (ImageFormatBMP, ...) or, with GUID_NULL, of the file
  // name's extension. `pszFileName` is a Windows-form path. S_OK, or E_FAIL when no encoder fits or the
  // encoder failed (the BMP encoder is the one that writes; see WinGdiPlus.h).
  HRESULT Save(LPCSTR pszFileName, REFGUID guidFileType = GUID_NULL) const;

 private:
  HBITMAP m_hBitmap = nullptr;
};
