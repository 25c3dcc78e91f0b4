#include "host/engine/pdf/PageStamps.h"

#include <qpdf/QPDFPageObjectHelper.hh>

#include "host/engine/content/ContentWriter.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/content/Standard14.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace pdf {
namespace {

using content::FormatNumber;

// The page's own resources with a category dictionary of its own, so that names added for this page do
// not reach pages that shared them.
QPDFObjectHandle OwnCategory(QPDFObjectHandle page, const char* category) {
  QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
  resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
  page.replaceKey("/Resources", resources);
  QPDFObjectHandle entries = resources.getKey(category);
  entries = entries.isDictionary() ? entries.shallowCopy() : QPDFObjectHandle::newDictionary();
  resources.replaceKey(category, entries);
  return entries;
}

std::string AddResource(QPDFObjectHandle page, const char* category, const std::string& stem, QPDFObjectHandle value) {
  QPDFObjectHandle entries = OwnCategory(page, category);
  std::string name;
  for (int n = 0; name.empty() || entries.hasKey(name); ++n) name = "/" + stem + std::to_string(n);
  entries.replaceKey(name, value);
  return name;
}

// The drawing on top of the page's content, which is kept apart in q/Q.
void AddDrawing(Document& doc, QPDFObjectHandle page, const std::string& drawing) {
  QPDF& qpdf = doc.Qpdf();
  QPDFPageObjectHelper helper(page);
  helper.addPageContents(qpdf.newStream("q\n"), true);
  helper.addPageContents(qpdf.newStream("\nQ\n" + drawing + "\n"), false);
  MarkChanged(doc);
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out + ">";
}

}  // namespace

void StampBates(Document& doc, int pageIndex, const BatesStamp& stamp) {
  QPDFObjectHandle page = PageAt(doc, pageIndex);
  const content::Standard14Font* font = content::FindStandard14(stamp.fontName);
  if (!font) font = content::FindStandard14("Helvetica");
  const char* const* glyphs = content::FindNamedEncoding("WinAnsiEncoding");
  double width = 0;
  for (unsigned char c : stamp.text) {
    const int w = glyphs[c] ? font->Width(glyphs[c]) : -1;
    width += (w < 0 ? 0 : w) * stamp.size / 1000;
  }
  const double descent = -font->descent * stamp.size / 1000;
  const double height = (font->ascent - font->descent) * stamp.size / 1000;
  QPDF& qpdf = doc.Qpdf();
  QPDFObjectHandle fontDict = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
  fontDict.replaceKey("/BaseFont", QPDFObjectHandle::newName(std::string("/") + font->name));
  const std::string data = "BT /F0 " + FormatNumber(stamp.size) + " Tf " + FormatNumber(stamp.rgb[0]) + " " +
                           FormatNumber(stamp.rgb[1]) + " " + FormatNumber(stamp.rgb[2]) + " rg 0 " +
                           FormatNumber(descent) + " Td " + Hex(stamp.text) + " Tj ET";
  QPDFObjectHandle form = qpdf.newStream(data);
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, width, height)));
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  resources.getKey("/Font").replaceKey("/F0", qpdf.makeIndirectObject(fontDict));
  dict.replaceKey("/Resources", resources);
  // What readers of Bates numbers look for.
  dict.replaceKey("/PieceInfo", QPDFObjectHandle::parse("<< /ADBE_CompoundType << /Private /BatesN >> >>"));
  const QPDFObjectHandle::Rectangle crop = QPDFPageObjectHelper(page).getCropBox(false, false).getArrayAsRectangle();
  const double x = stamp.alignment == 1   ? (crop.llx + crop.urx - width) / 2
                   : stamp.alignment == 2 ? crop.urx - stamp.right - width
                                          : crop.llx + stamp.left;
  const double y = stamp.footer ? crop.lly + stamp.bottom : crop.ury - stamp.top - height;
  const std::string name = AddResource(page, "/XObject", "QvBates", form);
  AddDrawing(doc, page, "q 1 0 0 1 " + FormatNumber(x) + " " + FormatNumber(y) + " cm " + name + " Do Q");
}

}  // namespace pdf
}  // namespace host
