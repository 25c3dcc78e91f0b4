#include "platform/mfc/ui/CFont.h"

#include "platform/win/WinGdi.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex g_mutex;

std::map<HFONT, std::unique_ptr<CFont>>& Temporary() {
  static auto* temporary = new std::map<HFONT, std::unique_ptr<CFont>>;
  return *temporary;
}

}  // namespace

CFont::~CFont() { DeleteObject(); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* lpLogFont) {
  if (lpLogFont == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = ::CreateFontIndirectA(lpLogFont);
  return m_hObject != nullptr;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
  if (m_hObject != nullptr) return FALSE;
  m_hObject = ::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                            nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename);
  return m_hObject != nullptr;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName) {
  LOGFONTA lf{};
  // Tenths of a point to pixels at 96 dots per inch, as a character height (negative).
  lf.lfHeight = -((nPointSize * 96 / 72 + 5) / 10);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  if (lpszFaceName != nullptr) std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA* pLogFont) const {
  return QvGetFontRecord(m_hObject, pLogFont) ? static_cast<int>(sizeof(LOGFONTA)) : 0;
}

BOOL CFont::Attach(HFONT hFont) {
  if (hFont == nullptr || m_hObject != nullptr) return FALSE;
  m_hObject = hFont;
  return TRUE;
}

HFONT CFont::Detach() {
  HFONT h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CFont::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  QvDeleteFontHandle(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

CFont* CFont::FromHandle(HFONT hFont) {
  if (hFont == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& slot = Temporary()[hFont];
  if (!slot) {
    slot.reset(new CFont);
    slot->m_hObject = hFont;
  }
  return slot.get();
}
