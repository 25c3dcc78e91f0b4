#include "page/AnnotHelpers.h"

#include <algorithm>
#include <string>

#include "foundation/FixedGeometry.h"
#include "foundation/HostText.h"
#include "page/CosObjectXml.h"
#include "page/CosValueText.h"
#include "platform/hostapi/HostCalls.h"

bool WriteAnnotAsXml(PDAnnot annot, CString& text) {
  text.Empty();
  const CosObj dict = PDAnnotGetCosObj(annot);
  if (CosObjGetType(dict) == CosNull) return false;
  static const char* const kAnnotKeys[] = {"Subtype", "Contents", "Rect", "NM", "M",   "F",  "BS", "C",  "CA", "T",
                                           "TU",      "TM",       "H",    "R",  "RC",  "AC", "OC", "Border", "DA", "BC",
                                           "BG",      "MK",       "FT",   "Ff", "V",   "DV", "Opt", "AS", "AP", "Kids"};
  CStringArray keys;
  for (const char* key : kAnnotKeys) keys.Add(key);
  return WriteDictKeysAsXml(dict, keys, text, true);
}

bool GetAnnotRects(PDAnnot annot, CFixedRectArray& rects) {
  rects.RemoveAll();
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  const bool markup = subtype == ASAtomFromString("Highlight") || subtype == ASAtomFromString("StrikeOut") ||
                      subtype == ASAtomFromString("Underline") || subtype == ASAtomFromString("Squiggly");
  if (!markup) {
    ASFixedRect r;
    PDAnnotGetRect(annot, &r);
    rects.Add(r);
    return true;
  }
  const CosObj dict = PDAnnotGetCosObj(annot);
  const ASAtom key = ASAtomFromString("QuadPoints");
  if (!CosDictKnown(dict, key)) return true;
  const CosObj points = CosDictGet(dict, key);
  const ASTArraySize quads = CosArrayLength(points) / 8;
  for (ASTArraySize q = 0; q < quads; ++q) {
    ASFixed v[8];
    for (int i = 0; i < 8; ++i) v[i] = CosFixedValue(CosArrayGet(points, 8 * q + i));
    const ASFixedQuad quad{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    ASFixedRect r;
    GetQuadBoundingFixedRect(quad, r);
    rects.Add(r);
  }
  return true;
}

bool CreateTextAnnot(PDPage page, const char*, PDAnnot& annot) {
  ASFixedRect undefined;
  SetFixedRectUndefined(undefined);
  annot = PDPageCreateAnnot(page, ASAtomFromString("Text"), &undefined);
  return true;
}

CosObj GetAnnotDictEntry(PDAnnot annot, const char* key) {
  if (!key) return CosNewNull();
  const CosObj dict = PDAnnotGetCosObj(annot);
  if (CosObjGetType(dict) != CosDict) return CosNewNull();
  return CosDictGet(dict, ASAtomFromString(key));
}

bool GetAnnotFilePath(PDAnnot annot, CStringW& path) {
  path.Empty();
  const CosObj fs = GetAnnotDictEntry(annot, "FS");
  CosObj value = fs;
  if (CosObjGetType(fs) == CosDict) {
    for (const char* key : {"F", "DOS", "Mac", "Unix", "UF"}) {
      value = CosDictGet(fs, ASAtomFromString(key));
      if (CosObjGetType(value) != CosNull) break;
    }
  }
  if (CosObjGetType(value) != CosString) return false;
  CASText text(value);
  if (!text.Get()) return false;
  path = text.GetUnicode();
  return true;
}

namespace {

// The raw "Contents" bytes of a valid annotation; empty when there are none.
std::string ReadContents(PDAnnot annot) {
  if (!PDAnnotIsValid(annot)) return std::string();
  const ASInt32 n = PDTextAnnotGetContents(annot, nullptr, 0);
  if (n <= 0) return std::string();
  std::string bytes(static_cast<size_t>(n) + 4, '\0');
  const ASInt32 read = PDTextAnnotGetContents(annot, &bytes[0], n + 3);
  if (read < 1) return std::string();
  bytes.resize(static_cast<size_t>(std::min(read, n)));
  return bytes;
}

}  // namespace

CString GetAnnotContentsText(PDAnnot annot, bool replaceControlChars) {
  const std::string raw = ReadContents(annot);
  if (raw.empty()) return CString();
  std::string host(4 * (raw.size() + 4), '\0');
  PDXlateToHostEx(raw.data(), static_cast<ASUns32>(raw.size()), &host[0], static_cast<ASUns32>(host.size() - 1));
  CString result(host.c_str());
  if (replaceControlChars)
    for (int i = 0; i < result.GetLength(); ++i)
      if (IsControlChar(static_cast<unsigned char>(result[i]))) result.SetAt(i, ' ');
  result.Trim();
  return result;
}

ASText GetAnnotContentsASText(PDAnnot annot) {
  const std::string raw = ReadContents(annot);
  if (raw.empty()) return nullptr;
  return ASTextFromSizedPDText(raw.data(), static_cast<ASInt32>(raw.size()));
}
