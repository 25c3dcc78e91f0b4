#include "host/engine/pdf/PageFacts.h"

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/Annotations.h"
#include "host/engine/pdf/PageTree.h"

namespace host {
namespace pdf {
namespace {

bool Translucent(QPDFObjectHandle value) { return value.isNumber() && value.getNumericValue() < 1.0; }

bool BlendsOtherThanNormal(QPDFObjectHandle bm) {
  if (bm.isName()) return bm.getName() != "/Normal" && bm.getName() != "/Compatible";
  // An array lists names only: an array inside it (which could hold itself) is no blend mode.
  if (bm.isArray()) {
    for (auto& item : bm.getArrayAsVector())
      if (item.isName() && BlendsOtherThanNormal(item)) return true;
  }
  return false;
}

// Each resource dictionary and XObject is read once, whatever shares it; forms nested deeper than a walk
// may go, or more objects than its budget, end the scan with pdErrStructureTooLarge.
class TransparencyScan {
 public:
  bool Resources(QPDFObjectHandle resources) {
    if (!resources.isDictionary() || !m_guard.Enter(resources)) return false;
    WalkGuard::Level level(m_guard);
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    if (states.isDictionary()) {
      for (auto& entry : states.ditems()) {
        m_guard.Step();
        QPDFObjectHandle gs = entry.second;
        if (!gs.isDictionary()) continue;
        if (Translucent(gs.getKey("/CA")) || Translucent(gs.getKey("/ca"))) return true;
        QPDFObjectHandle mask = gs.getKey("/SMask");
        if (mask.isDictionary()) return true;
        if (BlendsOtherThanNormal(gs.getKey("/BM"))) return true;
      }
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (xobjects.isDictionary()) {
      for (auto& entry : xobjects.ditems())
        if (XObject(entry.second)) return true;
    }
    QPDFObjectHandle patterns = resources.getKey("/Pattern");
    if (patterns.isDictionary()) {
      for (auto& entry : patterns.ditems()) {
        QPDFObjectHandle p = entry.second;
        QPDFObjectHandle dict = p.isStream() ? p.getDict() : p;
        if (dict.isDictionary() && Resources(dict.getKey("/Resources"))) return true;
      }
    }
    return false;
  }

  bool XObject(QPDFObjectHandle x) {
    if (!x.isStream() || !m_guard.Enter(x)) return false;
    QPDFObjectHandle dict = x.getDict();
    const std::string subtype = dict.getKey("/Subtype").isName() ? dict.getKey("/Subtype").getName() : "";
    if (subtype == "/Image") {
      QPDFObjectHandle smaskInData = dict.getKey("/SMaskInData");
      return dict.getKey("/SMask").isStream() || (smaskInData.isNumber() && smaskInData.getNumericValue() != 0);
    }
    return (subtype == "/Form" || subtype.empty()) && Resources(dict.getKey("/Resources"));
  }

 private:
  WalkGuard m_guard;
};

}  // namespace

double PageDuration(QPDFObjectHandle page) {
  QPDFObjectHandle dur = page.getKey("/Dur");
  return dur.isNumber() ? dur.getNumericValue() : -1.0;
}

QPDFObjectHandle PageTransition(QPDFObjectHandle page) {
  QPDFObjectHandle trans = page.getKey("/Trans");
  return trans.isDictionary() ? trans : QPDFObjectHandle::newNull();
}

void SetPageDuration(QPDFObjectHandle page, double seconds) {
  if (seconds < 0) {
    page.removeKey("/Dur");
  } else {
    page.replaceKey("/Dur", QPDFObjectHandle::newReal(seconds, 3, true));
  }
}

void SetPageTransition(QPDFObjectHandle page, QPDFObjectHandle transition) {
  if (transition.isNull()) {
    page.removeKey("/Trans");
  } else if (!transition.isDictionary()) {
    throw Error(pdErrBadArgument);
  } else {
    page.replaceKey("/Trans", transition.isIndirect() ? transition : transition.shallowCopy());
  }
}

bool PageHasTransparency(QPDFObjectHandle page, bool includeAnnotAppearances) {
  TransparencyScan scan;
  if (scan.Resources(InheritedAttribute(page, "/Resources"))) return true;
  if (!includeAnnotAppearances) return false;
  for (QPDFObjectHandle annot : PageAnnots(page)) {
    if (Translucent(annot.getKey("/CA"))) return true;
    QPDFObjectHandle normal = annot.getKey("/AP").isDictionary() ? annot.getKey("/AP").getKey("/N") : QPDFObjectHandle::newNull();
    if (normal.isStream() && scan.XObject(normal)) return true;
    if (normal.isDictionary()) {
      for (auto& state : normal.ditems())
        if (scan.XObject(state.second)) return true;
    }
  }
  return false;
}

}  // namespace pdf
}  // namespace host
