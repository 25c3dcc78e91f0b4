/*
 * Draws on a page by adding a form XObject to its resources and then wrapping the page's content
 * streams with operators that paint the form. Bates text builds its form here from a standard
 * font, while a page of another document is first turned into a form and can then be stamped
 * repeatedly. In both cases the resource must be added first, because the drawing needs the name
 * chosen for it. The drawing step marks the document as changed.
 */
#include "host/engine/pdf/PageStamps.h"

#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "host/engine/content/ContentWriter.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/content/Standard14.h"
#include "host/engine/core/Error.h"
#include "host/engine/pdf/CosObjects.h"
#include "host/engine/pdf/Document.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace pdf {
namespace {

using content::FormatNumber;

// The page's own resources with a category dictionary of its own, so that names added for this page do
// not reach pages that shared them.
QPDFObjectHandle OwnCategory(QPDFObjectHandle page, const char* category) {
  // Finds resources inherited from an ancestor too; the shallow copy then becomes the page's own
  // entry, still pointing at the same fonts and images.
  QPDFObjectHandle resources = QPDFPageObjectHelper(page).getAttribute("/Resources", false);
  resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
  page.replaceKey("/Resources", resources);
  // The copied resources still share their category dictionaries, so the category needs a copy as
  // well before a name goes in.
  QPDFObjectHandle entries = resources.getKey(category);
  entries = entries.isDictionary() ? entries.shallowCopy() : QPDFObjectHandle::newDictionary();
  resources.replaceKey(category, entries);
  return entries;
}

std::string AddResource(QPDFObjectHandle page, const char* category, const std::string& stem, QPDFObjectHandle value) {
  QPDFObjectHandle entries = OwnCategory(page, category);
  std::string name;
  // The first pass makes a name ending in 0, and later passes count up while the category holds
  // it: with QvStamp0 and QvStamp1 taken, the result is /QvStamp2.
  for (int n = 0; name.empty() || entries.hasKey(name); ++n) name = "/" + stem + std::to_string(n);
  entries.replaceKey(name, value);
  return name;
}

// The drawing on top of the page's content (or behind it), the content kept apart in q/Q either way.
void AddDrawing(Document& doc, QPDFObjectHandle page, const std::string& drawing, bool behind = false) {
  QPDF& qpdf = doc.Qpdf();
  QPDFPageObjectHelper helper(page);
  // Behind, the order is q drawing Q, then q content Q, with the content's q at the end of the
  // prepended stream. On top, it is q content Q, then the drawing, which so starts without the
  // content's leftover matrix, colour or clip.
  if (behind) {
    helper.addPageContents(qpdf.newStream("q\n" + drawing + "\nQ\nq\n"), true);
    helper.addPageContents(qpdf.newStream("\nQ\n"), false);
  } else {
    helper.addPageContents(qpdf.newStream("q\n"), true);
    helper.addPageContents(qpdf.newStream("\nQ\n" + drawing + "\n"), false);
  }
  MarkChanged(doc);
}

// Writes a PDF hex string, in which parentheses and backslashes need no escaping: the two
// characters A( become <4128>.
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
    // Widths are in thousandths of the font size: three glyphs of 556 at size 10 add up to 16.68
    // points. A code without a glyph or a known width adds nothing.
    const int w = glyphs[c] ? font->Width(glyphs[c]) : -1;
    width += (w < 0 ? 0 : w) * stamp.size / 1000;
  }
  // The font's descent is negative, so this raises the baseline until the descenders rest on y 0.
  // With ascent 718 and descent -207 at size 10, the baseline is at 2.07 and the height is 9.25.
  const double descent = -font->descent * stamp.size / 1000;
  const double height = (font->ascent - font->descent) * stamp.size / 1000;
  QPDF& qpdf = doc.Qpdf();
  QPDFObjectHandle fontDict = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>");
  // Taken from the font found, not from the stamp, so that the name matches the measured widths
  // after the fallback too.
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
  // The name must stay the same as the one in the text operators above; it lives in the form's own
  // resources and cannot clash with the page's fonts.
  resources.getKey("/Font").replaceKey("/F0", qpdf.makeIndirectObject(fontDict));
  dict.replaceKey("/Resources", resources);
  // What readers of Bates numbers look for.
  dict.replaceKey("/PieceInfo", QPDFObjectHandle::parse("<< /ADBE_CompoundType << /Private /BatesN >> >>"));
  const QPDFObjectHandle::Rectangle crop = QPDFPageObjectHelper(page).getCropBox(false, false).getArrayAsRectangle();
  // With a crop box from 0 to 612, a width of 50 and margins of 36, x is 281 centred, 526 at the
  // right and 36 at the left. Other alignment values count as left.
  const double x = stamp.alignment == 1   ? (crop.llx + crop.urx - width) / 2
                   : stamp.alignment == 2 ? crop.urx - stamp.right - width
                                          : crop.llx + stamp.left;
  const double y = stamp.footer ? crop.lly + stamp.bottom : crop.ury - stamp.top - height;
  const std::string name = AddResource(page, "/XObject", "QvBates", form);
  AddDrawing(doc, page, "q 1 0 0 1 " + FormatNumber(x) + " " + FormatNumber(y) + " cm " + name + " Do Q");
}

QPDFObjectHandle PageAsForm(Document& doc, const std::shared_ptr<QPDF>& source, int sourcePage,
                            QPDFObjectHandle::Rectangle& box) {
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*source).getAllPages();
  if (sourcePage < 0 || sourcePage >= static_cast<int>(pages.size())) throw Error(pdErrBadFile);
  // Rotation and user unit of the source page go into the form's matrix.
  QPDFObjectHandle form = pages[sourcePage].getFormXObjectForPage(true);
  // What the page shows is its crop box; qpdf bounds the form by the trim box, which producers often set
  // to the whole sheet.
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(pages[sourcePage].getCropBox().getArrayAsRectangle()));
  // The copy comes after the /BBox change, so that it carries the crop box along.
  QPDFObjectHandle copy = CopyForeignObject(doc.Qpdf(), form);
  KeepSource(doc, source);
  const QPDFObjectHandle::Rectangle bbox = copy.getDict().getKey("/BBox").getArrayAsRectangle();
  QPDFObjectHandle::Matrix m(1, 0, 0, 1, 0, 0);  // qpdf's default matrix is all zeros
  if (copy.getDict().getKey("/Matrix").isMatrix()) m = copy.getDict().getKey("/Matrix").getArrayAsMatrix();
  // The rectangle around the transformed box: a 612 by 792 page turned by 90 degrees gives one 792
  // wide and 612 high.
  box = QPDFMatrix(m).transformRectangle(bbox);
  return copy;
}

void StampForm(Document& doc, int pageIndex, QPDFObjectHandle form, const double matrix[6], bool behind,
               double opacity) {
  // A bad index throws here, before the page's resources or content are touched.
  QPDFObjectHandle page = PageAt(doc, pageIndex);
  const std::string name = AddResource(page, "/XObject", "QvStamp", form);
  std::string state;
  // Nearly full opacity needs no graphics state. Below that, /ca covers fills and /CA strokes, and
  // the state ends with the Q that closes the stamp.
  if (opacity < 0.9999) {
    QPDFObjectHandle gs = QPDFObjectHandle::newDictionary();
    gs.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    gs.replaceKey("/ca", QPDFObjectHandle::newReal(opacity, 4));
    gs.replaceKey("/CA", QPDFObjectHandle::newReal(opacity, 4));
    state = AddResource(page, "/ExtGState", "QvStampGS", gs) + " gs ";
  }
  std::string cm;
  for (int i = 0; i < 6; ++i) cm += FormatNumber(matrix[i]) + " ";
  // The q and Q pair lies wholly inside BMC and EMC, so the marked content and the graphics state
  // nest properly.
  AddDrawing(doc, page, "/Watermark BMC q " + state + cm + "cm " + name + " Do Q EMC", behind);
}

}  // namespace pdf
}  // namespace host
