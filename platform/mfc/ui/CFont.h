// Fonts over the Windows layer's font handles: a handle stands for its logical-font record, which the
// graphics layer (WinGdi.h) draws text with.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/win/WinControls.h"

class QV_MFC_API CFont : public CObject {
 public:
  CFont() = default;
  ~CFont() override;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  HFONT m_hObject = nullptr;
  operator HFONT() const { return m_hObject; }

  BOOL CreateFontIndirect(const LOGFONTA* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename);
  // Size in tenths of a point, as the class library takes it (96 dots per inch).
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName);
  int GetLogFont(LOGFONTA* pLogFont) const;
  BOOL Attach(HFONT hFont);
  HFONT Detach();
  BOOL DeleteObject();

  // A temporary object for a handle (null for a null handle).
  static CFont* FromHandle(HFONT hFont);
};
