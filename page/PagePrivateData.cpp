#include "page/PagePrivateData.h"

#include <string>

#include "platform/hostapi/HostFrame.h"

bool SetPagePrivateString(PDPage page, const char* key, const CStringW& value) {
  bool ok = true;
  DURING
    CosObj pageDict = PDPageGetCosObj(page);
    const CosDoc doc = CosObjGetDoc(pageDict);
    const ASAtom store = ASAtomFromString("ZENDRIK");
    if (!CosDictKnown(pageDict, store)) CosDictPut(pageDict, store, CosNewDict(doc, true, 2));
    std::string units;
    for (int i = 0; i < value.GetLength(); ++i) {
      const unsigned long c = static_cast<unsigned long>(value[i]);
      units.push_back(static_cast<char>(c & 0xFF));
      units.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    CosDictPut(CosDictGet(pageDict, store), ASAtomFromString(key),
               CosNewString(doc, false, units.data(), static_cast<ASTArraySize>(units.size())));
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

bool GetPagePrivateString(PDPage page, const char* key, CStringW& value) {
  value.Empty();
  bool found = false;
  DURING
    const CosObj pageDict = PDPageGetCosObj(page);
    const ASAtom store = ASAtomFromString("ZENDRIK");
    const ASAtom name = ASAtomFromString(key);
    if (CosDictKnown(pageDict, store)) {
      const CosObj entries = CosDictGet(pageDict, store);
      if (CosDictKnown(entries, name)) {
        ASTArraySize length = 0;
        const char* bytes = CosStringValue(CosDictGet(entries, name), &length);
        CStringW text;
        for (ASTArraySize i = 0; bytes && i + 1 < length; i += 2)
          text.AppendChar(static_cast<WCHAR>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
        value = text;
        found = true;
      }
    }
  HANDLER
    value.Empty();
    found = false;
  END_HANDLER
  return found;
}
