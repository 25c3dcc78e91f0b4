#include "page/Barcode.h"

#include "foundation/CabinetAccess.h"
#include "page/AcrobatPage.h"
#include "page/Pdf417.h"
#include "page/PathObjects.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Halves go up.
int WholePoints(ASFixed value) { return static_cast<int>((static_cast<long long>(value) + 0x8000) >> 16); }

void SetBlack(CPathObject& object, CosDoc cosDoc) {
  object.m_strokeColor.SetFromColorRef(0);
  object.m_fillColor.SetFromColorRef(0);
  object.m_cosDoc = cosDoc;
}

}  // namespace

CBarcode::CBarcode() : m_text("NO DATA"), m_type(kBarcodePdf417) {
  m_location.left = Int32ToFixed(10);
  m_location.top = Int32ToFixed(72);
  m_location.right = Int32ToFixed(144);
  m_location.bottom = Int32ToFixed(10);
}

bool CBarcode::Read(const char* key, ASCab cab) {
  ASCab own = ASCabGetCab(cab, key);
  if (!own) return false;
  m_type = ASCabGetInt(own, "Type", kBarcodePdf417);
  m_text = GetCabString("BarcodeText", own, "");
  GetCabRect("Location", own, m_location);
  return true;
}

bool CBarcode::Write(const char* key, ASCab cab) const {
  ASCab own = ASCabNew();
  ASCabPutInt(own, "Type", m_type);
  PutCabRect("Location", own, m_location);
  PutCabString("BarcodeText", own, m_text.GetString());
  ASCabPutCab(cab, key, own);
  return true;
}

bool CBarcode::Draw(CAcrobatPage& page) const {
  return m_type == kBarcodePdf417 ? DrawPdf417(page) : DrawLinear(page);
}

bool CBarcode::DrawLinear(CAcrobatPage& page) const {
  if (m_text.IsEmpty()) return false;
  int x = WholePoints(m_location.left);
  const int yBottom = WholePoints(m_location.bottom);
  const int yTop = WholePoints(m_location.top);
  CPathContainer container;
  container.m_tag = "BARCODE";
  const CosDoc cosDoc = page.GetCosDoc();
  container.m_cosDoc = cosDoc;

  CBarcodePattern pattern;
  pattern.wideFactor = 3;
  const char* text = m_text.GetString();
  bool encoded = true;
  switch (m_type) {
    case kBarcodeCode39: encoded = EncodeCode39(pattern, text); break;
    case kBarcodeCode93: encoded = EncodeCode93(pattern, text); break;
    case kBarcodeCode128: encoded = EncodeCode128(pattern, text, 1); break;
    case kBarcodeEan13: encoded = EncodeEan13(pattern, text); break;
    default: pattern.Clear(); break;  // no symbol: an empty container
  }
  if (!encoded) return false;

  for (int i = 0; i < pattern.count; ++i) {
    const unsigned char element = pattern.elements[i];
    const int modules = element & kBarcodeWide ? pattern.wideFactor : 1;
    for (int m = 0; m < modules; ++m, ++x) {
      if (!(element & kBarcodeDark)) continue;
      auto* line = new CPathLine(Int32ToFixed(x), Int32ToFixed(yBottom), Int32ToFixed(x), Int32ToFixed(yTop));
      line->m_lineWidth = 1;
      SetBlack(*line, cosDoc);
      container.Add(line);
    }
  }
  return page.AddPathObject(container);
}

void AddPdf417ModuleRect(CPathContainer& container, int column, int left, int y, int width) {
  auto* rect = new CPathRectangle();
  rect->m_x = Int32ToFixed(left + column * width);
  rect->m_y = Int32ToFixed(y);
  rect->m_width = Int32ToFixed(width);
  rect->m_height = Int32ToFixed(3 * width);
  container.Add(rect);
}

bool CBarcode::DrawPdf417(CAcrobatPage& page) const {
  if (m_text.IsEmpty()) return false;
  Pdf417Params params{};
  Pdf417InitParams(params);
  params.text = m_text.GetString();
  Pdf417Encode(params);
  if (params.error) {
    Pdf417FreeMatrix(params);
    return false;
  }
  CPathContainer container;
  container.m_tag = "BARCODE_PDF417";
  const CosDoc cosDoc = page.GetCosDoc();
  container.m_cosDoc = cosDoc;
  const int left = WholePoints(m_location.left);
  const int top = WholePoints(m_location.top);
  const int bytesPerRow = (params.bitColumns - 1) / 8 + 1;
  for (int r = 0; r < params.codeRows; ++r) {
    const unsigned char* row = params.bitMatrix + r * bytesPerRow;
    for (int c = 0; c < params.bitColumns; ++c) {
      if (!(row[c / 8] & (0x80 >> (c % 8)))) continue;
      AddPdf417ModuleRect(container, c, left, top - 3 * (r + 1), 1);
      CPathObject& module = *container.m_children[container.m_children.GetSize() - 1];
      module.m_fill = 1;
      module.m_stroke = 0;
      module.m_lineWidth = 0;
      SetBlack(module, cosDoc);
    }
  }
  Pdf417FreeMatrix(params);
  return page.AddPathObject(container);
}
