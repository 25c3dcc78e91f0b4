// Fonts of the content editing tables (PDEFont...), system fonts and encodings (PDSysFont table)
// and fonts of a document (PDFont... of the PDModel table).
#include "host/api/HostImpl.h"

#include "host/api/content/PDEConvert.h"
#include "host/api/content/PDEHandles.h"
#include "host/api/core/Atoms.h"
#include "host/api/pdf/CosTable.h"
#include "host/engine/content/CMap.h"
#include "host/engine/content/FontFactory.h"
#include "host/engine/content/GlyphList.h"
#include "host/engine/content/NamedEncoding.h"
#include "host/engine/content/Standard14.h"
#include "host/engine/content/SystemFonts.h"
#include "host/engine/core/Error.h"
#include "host/engine/core/FixedPoint.h"

#include <unicode/unistr.h>

#include <cstring>
#include <map>
#include <mutex>

using namespace host::content;

struct _t_PDSysFont {
  SystemFontInfo info;
};

struct _t_PDFont {
  std::shared_ptr<Font> font;
  CosDoc cosDoc = nullptr;
};

namespace {

// Fonts this program makes live in a document of their own until text that uses them is written
// into a page, which copies them there.
QPDF& FontStore() {
  static QPDF* store = [] {
    auto* q = new QPDF();
    q->emptyPDF();
    return q;
  }();
  return *store;
}

std::string Text(ASAtom atom) { return atom == ASAtomNull ? std::string() : host::AtomText(atom); }

ASAtom AtomOrNull(const std::string& s) { return s.empty() ? ASAtomNull : host::Atom(s); }

void FillAttrs(const Font& f, PDEFontAttrs& a) {
  std::memset(&a, 0, sizeof(a));
  a.name = AtomOrNull(f.BaseFont());
  a.type = AtomOrNull(f.Subtype());
  a.charSet = f.Composite() ? AtomOrNull(f.Ordering()) : host::Atom("Roman");
  a.encoding = AtomOrNull(f.EncodingName());
  a.ascent = static_cast<ASInt32>(f.Ascent() * 1000);
  a.descent = static_cast<ASInt32>(f.Descent() * 1000);
  QPDFObjectHandle dict = f.Dict();
  QPDFObjectHandle desc = dict.isDictionary() ? dict.getKey("/FontDescriptor") : QPDFObjectHandle::newNull();
  if (f.Composite() && dict.isDictionary()) {
    QPDFObjectHandle d = dict.getKey("/DescendantFonts");
    if (d.isArray() && d.getArrayNItems() > 0 && d.getArrayItem(0).isDictionary()) desc = d.getArrayItem(0).getKey("/FontDescriptor");
  }
  if (desc.isDictionary()) {
    auto num = [&](const char* key) {
      QPDFObjectHandle v = desc.getKey(key);
      return v.isNumber() ? static_cast<ASInt32>(v.getNumericValue()) : 0;
    };
    a.flags = static_cast<ASUns32>(num("/Flags"));
    a.missingWidth = num("/MissingWidth");
    a.stemV = num("/StemV");
    a.stemH = num("/StemH");
    a.capHeight = num("/CapHeight");
    a.xHeight = num("/XHeight");
    a.leading = num("/Leading");
    a.maxWidth = num("/MaxWidth");
    a.avgWidth = num("/AvgWidth");
    a.italicAngle = num("/ItalicAngle");
    QPDFObjectHandle bbox = desc.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      a.fontBBox = ToFixed(Rect{bbox.getArrayItem(0).getNumericValue(), bbox.getArrayItem(1).getNumericValue(),
                                bbox.getArrayItem(2).getNumericValue(), bbox.getArrayItem(3).getNumericValue()});
    }
  } else if (const Standard14Font* s = FindStandard14(f.BaseFont())) {
    a.flags = static_cast<ASUns32>(s->flags);
    a.capHeight = s->capHeight;
    a.xHeight = s->xHeight;
    a.italicAngle = static_cast<ASInt32>(s->italicAngle);
    a.fontBBox = ToFixed(Rect{static_cast<double>(s->bbox[0]), static_cast<double>(s->bbox[1]), static_cast<double>(s->bbox[2]),
                              static_cast<double>(s->bbox[3])});
  }
}

// Unicode in the host's narrow encoding, UTF-8 on this platform, as every narrow text of the host is.
std::string ToHostText(const std::u32string& text) {
  std::string out;
  icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()))
      .toUTF8String(out);
  return out;
}

PDFont CheckFont(PDFont font) {
  if (!font || !font->font) throw host::Error(genErrBadParm);
  return font;
}

}  // namespace

namespace host {
namespace api {

// --- PDE fonts ---

PDEFont PDEFontCreate(const PDEFontAttrs* attrsP, ASUns32 attrsSize, ASInt32 firstChar, ASInt32 lastChar, const ASInt16* widthsP,
                      char** encodingP, ASAtom encBaseName, ASStm fontStm, ASInt32, ASInt32, ASInt32) {
  if (!attrsP || attrsSize < 8) throw host::Error(genErrBadParm);
  PDEFontAttrs a;
  std::memset(&a, 0, sizeof(a));
  std::memcpy(&a, attrsP, std::min<size_t>(attrsSize, sizeof(a)));
  if (fontStm) throw host::Error(genErrNotImplemented);  // fonts from caller-supplied programs are not made here
  std::string name = Text(a.name);
  std::string encoding = Text(encBaseName);
  if (encoding.empty()) encoding = Text(a.encoding);
  if (!encoding.empty() && !FindNamedEncoding(encoding)) encoding.clear();
  std::shared_ptr<Font> font = FontFactory::CreateStandard14(FontStore(), name, encoding);
  if (!font) throw host::Error(peErrFontNotFound);
  QPDFObjectHandle dict = font->Dict();
  if (encodingP) {
    // Glyph names for single codes make a Differences array over the base encoding.
    QPDFObjectHandle diffs = QPDFObjectHandle::newArray();
    for (int code = 0; code < 256; ++code) {
      if (!encodingP[code]) continue;
      diffs.appendItem(QPDFObjectHandle::newInteger(code));
      diffs.appendItem(QPDFObjectHandle::newName(std::string("/") + encodingP[code]));
    }
    QPDFObjectHandle enc = QPDFObjectHandle::newDictionary();
    enc.replaceKey("/Type", QPDFObjectHandle::newName("/Encoding"));
    if (!encoding.empty()) enc.replaceKey("/BaseEncoding", QPDFObjectHandle::newName("/" + encoding));
    enc.replaceKey("/Differences", diffs);
    dict.replaceKey("/Encoding", enc);
  }
  if (widthsP && firstChar >= 0 && lastChar >= firstChar && lastChar < 256) {
    QPDFObjectHandle widths = QPDFObjectHandle::newArray();
    for (ASInt32 c = firstChar; c <= lastChar; ++c) widths.appendItem(QPDFObjectHandle::newInteger(widthsP[c - firstChar]));
    dict.replaceKey("/FirstChar", QPDFObjectHandle::newInteger(firstChar));
    dict.replaceKey("/LastChar", QPDFObjectHandle::newInteger(lastChar));
    dict.replaceKey("/Widths", widths);
  }
  if (encodingP || widthsP) font = Font::Load(dict);
  PDEObject h = NewHandle(kPDEFont);
  h->font = font;
  return h;
}

PDEFont PDEFontCreateFromSysFontAndEncoding(PDSysFont sysFont, PDSysEncoding sysEnc, ASAtom, ASUns32) {
  if (!sysFont) throw host::Error(genErrBadParm);
  PDEObject enc = CheckKind(sysEnc, kPDESysEncoding);
  std::shared_ptr<Font> font;
  if (enc->name == "Identity-H") {
    font = FontFactory::CreateFromSystemFont(FontStore(), sysFont->info);
  } else {
    // Single-byte encodings: the standard font that the system font stands in for.
    font = FontFactory::CreateStandard14(FontStore(), sysFont->info.requested, enc->name);
  }
  if (!font) throw host::Error(peErrFontNotFound);
  PDEObject h = NewHandle(kPDEFont);
  h->font = font;
  return h;
}

void PDEFontGetAttrs(PDEFont font, PDEFontAttrs* attrsP, ASUns32 attrsSize) {
  PDEObject h = CheckKind(font, kPDEFont);
  if (!attrsP) return;
  PDEFontAttrs a;
  FillAttrs(*h->font, a);
  std::memcpy(attrsP, &a, std::min<size_t>(attrsSize, sizeof(a)));
}

CosObj PDEFontGetCosObj(PDEFont font) {
  PDEObject h = CheckKind(font, kPDEFont);
  QPDFObjectHandle dict = h->font->Dict();
  if (!h->cosDoc || !dict.isIndirect() || dict.getOwningQPDF() == &FontStore()) return host::NullCosObj();
  return host::CosFromQpdf(h->cosDoc, dict);
}

// --- system fonts and encodings ---

PDSysFont PDFindSysFont(PDEFontAttrs* attrs, ASUns32 attrsSize, ASUns32) {
  if (!attrs || attrsSize < 2) throw host::Error(genErrBadParm);
  std::string name = Text(attrs->name);
  if (name.empty()) return nullptr;
  static std::mutex mutex;
  static auto& found = *new std::map<std::string, _t_PDSysFont*>();  // system fonts stay for the process
  std::lock_guard<std::mutex> lock(mutex);
  auto it = found.find(name);
  if (it != found.end()) return it->second;
  SystemFontInfo info;
  _t_PDSysFont* result = nullptr;
  if (FindSystemFont(name, info)) result = new _t_PDSysFont{info};
  found[name] = result;
  return result;
}

void PDSysFontGetAttrs(PDSysFont sysFont, PDEFontAttrs* attrsP, ASUns32 attrsSize) {
  if (!sysFont) throw host::Error(genErrBadParm);
  if (!attrsP) return;
  PDEFontAttrs a;
  std::memset(&a, 0, sizeof(a));
  a.name = host::Atom(sysFont->info.postscriptName);
  a.type = host::Atom("TrueType");
  a.charSet = host::Atom("Roman");
  a.flags = (sysFont->info.fixedPitch ? 1u : 0u) | 32u | (sysFont->info.italic ? 64u : 0u);
  std::memcpy(attrsP, &a, std::min<size_t>(attrsSize, sizeof(a)));
}

PDSysEncoding PDSysEncodingCreateFromCMapName(ASAtom cmapName) {
  std::string name = Text(cmapName);
  if (name != "Identity-H") throw host::Error(peErrBadParam);  // fonts are made for horizontal Identity-H text
  PDEObject h = NewHandle(kPDESysEncoding);
  h->name = name;
  return h;
}

PDSysEncoding PDSysEncodingCreateFromBaseName(ASAtom baseEncName, const char**) {
  std::string name = Text(baseEncName);
  if (!FindNamedEncoding(name)) throw host::Error(peErrBadParam);
  PDEObject h = NewHandle(kPDESysEncoding);
  h->name = name;
  return h;
}

// --- fonts of a document ---

PDFont PDFontFromCosObj(CosObj fontObj) {
  QPDFObjectHandle dict = host::CosToQpdf(fontObj);
  if (!dict.isDictionary()) throw host::Error(peErrBadParam);
  CosDoc doc = host::CosDocOf(fontObj);
  // One per font object of a document (by its serial, never reused), kept as the host keeps fonts.
  static auto& fonts = *new std::map<std::pair<ASUns32, QPDFObjGen>, PDFont>();
  auto key = std::make_pair(doc->serial, dict.isIndirect() ? dict.getObjGen() : QPDFObjGen());
  if (dict.isIndirect()) {
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
  }
  PDFont f = new _t_PDFont{Font::Load(dict), doc};
  if (dict.isIndirect()) fonts[key] = f;
  return f;
}

ASInt32 PDFontGetName(PDFont font, char* nameBuf, ASInt32 bufSize) {
  const std::string& name = CheckFont(font)->font->BaseFont();
  if (nameBuf && bufSize > 0) {
    size_t n = std::min<size_t>(name.size(), static_cast<size_t>(bufSize - 1));
    std::memcpy(nameBuf, name.data(), n);
    nameBuf[n] = '\0';
  }
  return static_cast<ASInt32>(name.size());
}

ASAtom PDFontGetCharSet(PDFont font) {
  const Font& f = *CheckFont(font)->font;
  if (f.Composite()) return AtomOrNull(f.Ordering());
  return host::Atom(f.Symbolic() ? "Unknown" : "Roman");
}

ASAtom PDFontGetSubtype(PDFont font) { return AtomOrNull(CheckFont(font)->font->Subtype()); }

CosObj PDFontGetCosObj(PDFont font) { return host::CosFromQpdf(CheckFont(font)->cosDoc, font->font->Dict()); }

ASInt32 PDFontXlateToHost(PDFont font, const ASUns8* in, ASInt32 inLen, ASUns8* out, ASInt32 outLen) {
  const Font& f = *CheckFont(font)->font;
  if (inLen < 0 || (inLen > 0 && !in)) throw host::Error(genErrBadParm);
  std::string host = ToHostText(f.UnicodeOf(std::string(reinterpret_cast<const char*>(in), static_cast<size_t>(inLen))));
  if (out && outLen > 0) {
    // Whole characters only.
    size_t n = std::min<size_t>(host.size(), static_cast<size_t>(outLen));
    while (n > 0 && n < host.size() && (static_cast<unsigned char>(host[n]) & 0xC0) == 0x80) --n;
    std::memcpy(out, host.data(), n);
  }
  return static_cast<ASInt32>(host.size());
}

ASInt32 PDFontXlateToUCS(PDFont font, const ASUns8* in, ASInt32 inLen, ASUns8* out, ASInt32 outLen) {
  const Font& f = *CheckFont(font)->font;
  if (inLen < 0 || (inLen > 0 && !in)) throw host::Error(genErrBadParm);
  std::u32string u = f.UnicodeOf(std::string(reinterpret_cast<const char*>(in), static_cast<size_t>(inLen)));
  std::string ucs = FontFactory::EncodeUtf16(u);  // big-endian UTF-16
  if (out && outLen > 0) {
    // Whole code units only.
    size_t n = std::min<size_t>(ucs.size(), static_cast<size_t>(outLen) & ~static_cast<size_t>(1));
    std::memcpy(out, ucs.data(), n);
  }
  return static_cast<ASInt32>(ucs.size());
}

ASInt32 PDFontGetWidths(PDFont font, ASInt16* widths) {
  const Font& f = *CheckFont(font)->font;
  if (f.Composite()) return 0;
  if (widths) {
    for (int code = 0; code < 256; ++code) {
      CharInfo c;
      std::string b(1, static_cast<char>(code));
      f.Next(b, 0, c);
      widths[code] = static_cast<ASInt16>(c.width * 1000 + (c.width >= 0 ? 0.5 : -0.5));
    }
  }
  return 256;
}

}  // namespace api
}  // namespace host
