#include "host/engine/conversion/TextToPdf.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "host/engine/content/FontFactory.h"
#include "host/engine/content/SystemFonts.h"
#include "platform/win/Utf.h"

namespace host {
namespace conversion {

namespace {

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 54;
constexpr double kFontSize = 10;
constexpr double kLeading = 12;
constexpr int kTabStop = 8;
constexpr char32_t kReplacement = 0xFFFD;
constexpr size_t kMaxPages = 10000;

// Windows-1252 at 0x80-0x9F; 0 where the code page leaves a code unused.
const char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// UTF-16 units as characters; a lone surrogate becomes U+FFFD.
std::u32string Utf16ToUtf32(const std::u16string& units) {
  std::u32string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out += 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else {
      out += (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit;
    }
  }
  return out;
}

// The bytes after a byte-order mark as UTF-16 units.
std::u16string Utf16Units(const std::string& bytes, bool bigEndian) {
  std::u16string units;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[i]);
    const unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  }
  return units;
}

std::u32string DecodeCp1252(const std::string& bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b < 0xA0) {
      out += kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : kReplacement;
    } else {
      out += b;
    }
  }
  return out;
}

// Lines of one page at most; a page break closes the page early.
struct Page {
  std::vector<std::string> lines;  // UTF-16BE bytes for the font
};

class Layout {
 public:
  Layout(const content::FontEmbedding& font, std::vector<Page>& pages) : m_font(font), m_pages(pages) {
    m_rows = static_cast<size_t>(std::floor((kPageHeight - 2 * kMargin) / kLeading));
    NewPage();
  }

  void AddChar(char32_t c) {
    if (c > 0xFFFF || !m_font.HasChar(c)) c = '?';
    const double width = m_font.Width(c) * kFontSize / 1000.0;
    if (!m_line.empty() && m_width + width > kPageWidth - 2 * kMargin) EndLine();
    m_line += c;
    m_width += width;
    ++m_column;
  }
  void AddTab() {
    do {
      AddChar(' ');
    } while (m_column % kTabStop != 0);
  }
  void EndLine() {
    if (m_pages.back().lines.size() >= m_rows) NewPage();
    m_pages.back().lines.push_back(content::FontFactory::EncodeUtf16(m_line));
    m_line.clear();
    m_width = 0;
  }
  void NewLine() {
    EndLine();
    m_column = 0;
  }
  // A break on a page that holds nothing yet (form feeds in a row, one at the start) makes no empty page.
  void PageBreak() {
    if (!m_line.empty()) EndLine();
    m_column = 0;
    if (!m_pages.back().lines.empty()) NewPage();
  }
  void Finish() {
    if (!m_line.empty()) EndLine();
    if (m_pages.size() > 1 && m_pages.back().lines.empty()) m_pages.pop_back();  // a closing form feed
  }

 private:
  void NewPage() {
    if (m_pages.size() >= kMaxPages)
      throw std::runtime_error("The text needs more than " + std::to_string(kMaxPages) +
                               " pages; it is not converted.");
    m_pages.emplace_back();
  }

  const content::FontEmbedding& m_font;
  std::vector<Page>& m_pages;
  size_t m_rows = 1;
  std::u32string m_line;
  double m_width = 0;
  int m_column = 0;
};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const unsigned char b = static_cast<unsigned char>(ch);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string PageContent(const Page& page) {
  char start[96];
  std::snprintf(start, sizeof start, "BT\n/F1 %g Tf\n%g TL\n%g %g Td\n", kFontSize, kLeading, kMargin,
                kPageHeight - kMargin - kFontSize);
  std::string content = start;
  for (const std::string& line : page.lines) content += line.empty() ? "T*\n" : "<" + Hex(line) + "> Tj T*\n";
  content += "ET\n";
  return content;
}

}  // namespace

std::u32string DecodePlainText(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return Utf16ToUtf32(Utf16Units(bytes, false));
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
    return Utf16ToUtf32(Utf16Units(bytes, true));
  const std::string_view utf8 =
      bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? std::string_view(bytes).substr(3) : std::string_view(bytes);
  if (QvUtf8IsValid(utf8)) return Utf16ToUtf32(QvUtf8ToUtf16(utf8));
  return DecodeCp1252(bytes);
}

void WriteTextAsPdf(const std::u32string& text, const std::string& output) {
  QPDF pdf;
  pdf.emptyPDF();
  content::SystemFontInfo info;
  std::shared_ptr<content::Font> font;
  if (content::FindSystemFont("DejaVu Sans Mono", info)) font = content::FontFactory::CreateFromSystemFont(pdf, info);
  if (!font || !font->Embedding()) throw std::runtime_error("No TrueType font is installed to write the text with.");
  content::FontEmbedding& embedding = *font->Embedding();

  std::vector<Page> pages;
  Layout layout(embedding, pages);
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      layout.NewLine();
    } else if (c == '\n') {
      layout.NewLine();
    } else if (c == '\f') {
      layout.PageBreak();
    } else if (c == '\t') {
      layout.AddTab();
    } else if (c >= 0x20 && c != 0x7F && c != 0xFEFF) {
      layout.AddChar(c);
    }
  }
  layout.Finish();

  QPDFPageDocumentHelper pageHelper(pdf);
  for (const Page& page : pages) {
    for (const std::string& line : page.lines) embedding.Use(line);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font->Dict());
    resources.replaceKey("/Font", fonts);
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    dict.replaceKey("/MediaBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                                             QPDFObjectHandle::newReal(kPageWidth, 0),
                                                             QPDFObjectHandle::newReal(kPageHeight, 0)}));
    dict.replaceKey("/Resources", resources);
    dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, PageContent(page)));
    pageHelper.addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
  }
  embedding.Finish();
  QPDFWriter writer(pdf, output.c_str());
  writer.setCompressStreams(true);
  writer.write();
}

}  // namespace conversion
}  // namespace host
