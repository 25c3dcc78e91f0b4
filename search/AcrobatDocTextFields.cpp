// CAcrobatDoc: form fields added by script at the matches of text search rules, placed by each rule's
// offset and anchor corner.
#include <ctime>

#include "document/AcrobatDoc.h"
#include "document/TextSearchRule.h"
#include "foundation/CabinetAccess.h"
#include "foundation/DateTimeText.h"
#include "foundation/Escaping.h"
#include "foundation/FixedGeometry.h"
#include "foundation/HostPaths.h"
#include "platform/hostapi/HostCalls.h"

namespace {

// Whole points, to the nearest.
int RoundedPoints(ASFixed value) { return static_cast<int>((static_cast<long long>(value) + 0x8000) >> 16); }

// The corner of the match's box an offset starts from (0 top left, 1 top right, 2 bottom left, 3 bottom
// right; top left for any other value).
void AnchorPoint(const ASFixedRect& box, int anchor, ASFixed& x, ASFixed& y) {
  x = anchor == 1 || anchor == 3 ? box.right : box.left;
  y = anchor == 2 || anchor == 3 ? box.bottom : box.top;
}

CStringW TodayByLocale() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  const bool known = localtime_r(&now, &local) != nullptr;
  CString text;
  FormatDateByLocale(text, known ? local.tm_year + 1900 : 0, known ? local.tm_mon + 1 : 0,
                     known ? local.tm_wday + 1 : 0, known ? local.tm_mday : 0);
  return CStringW(text);
}

// The field's type, value and extra script for a rule's description; false: no field.
bool FieldKind(const CStringW& description, CStringW& type, CStringW& value, CStringW& extra) {
  if (description.CompareNoCase(u"signature") == 0) {
    type = u"signature";
  } else if (description.CompareNoCase(u"datestamp") == 0) {
    type = u"text";
    value = TodayByLocale();
  } else if (description.Find(u"text:") == 0) {
    type = u"text";
    value = description.Mid(5);
  } else if (description.Find(u"image:") == 0) {
    const CStringW path = description.Mid(6);
    if (path.IsEmpty()) return false;
    type = u"button";
    CStringW portable;
    if (GetDeviceIndependentPath(path, nullptr, portable)) {
      extra = u"f.buttonPosition = position.overlay;\nf.buttonImportIcon(\"" + ScriptStringEscapeW(portable) + u"\");\n";
    }
  }
  return !type.IsEmpty();
}

}  // namespace

bool CAcrobatDoc::AddFieldsAtTextMatches(CTextSearchRuleArray& rules) {
  if (PermRequestDoc(4) != 0) return false;
  CStringW script = u"var aRect = this.getPageBox(\"Media\");";
  if (!SearchText(rules, true)) return false;
  int counter = 1;
  for (INT_PTR r = 0; r < rules.GetSize(); ++r) {
    const CTextSearchRule& rule = rules[r];
    if (!rule.CustomFields || !ASCabKnown(rule.CustomFields, "Offset")) continue;
    ASFixedRect offset{};
    GetCabRect("Offset", rule.CustomFields, offset);
    const int anchor = ASCabGetInt(rule.CustomFields, "AnchorPoint", 0);
    for (INT_PTR m = 0; m < rule.Matches.GetSize(); ++m) {
      const CFindTextEntryW& match = rule.Matches[m];
      CStringW type, value, extra;
      if (!FieldKind(rule.Description, type, value, extra)) continue;
      ASFixed x = 0, y = 0;
      AnchorPoint(match.BoundingRect, anchor, x, y);
      ASFixedRect place = offset;
      OffsetFixedRect(place, x, y);
      CStringW name, line;
      name.Format(u"_%s%d", type.GetString(), ++counter);
      line.Format(u"aRect[0] = %d; aRect[1] = %d; aRect[2] = %d; aRect[3] = %d;\n", RoundedPoints(place.left),
                  RoundedPoints(place.top), RoundedPoints(place.right), RoundedPoints(place.bottom));
      script += line;
      line.Format(u"var f = this.addField(\"%s\", \"%s\", %d, aRect );\nif (f != null) {\nf.readonly = true; \n",
                  name.GetString(), type.GetString(), match.Page);
      script += line;
      if (!value.IsEmpty()) script += u"f.value = \"" + ScriptStringEscapeW(value) + u"\";";
      script += extra;
      script += u"}\n";
    }
  }
  return ExecuteJavaScriptW(script) == kAVCommandDone;
}
