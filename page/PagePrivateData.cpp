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
