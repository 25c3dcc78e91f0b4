#include "host/engine/pdf/CosObjects.h"

#include <map>
#include <utility>

#include "host/engine/core/Error.h"
#include "host/engine/core/WalkGuard.h"
#include "host/engine/pdf/StreamFilters.h"
#include "platform/hostapi/CosTypes.h"

namespace host {
namespace pdf {
namespace {

bool IsPageTreeNode(QPDFObjectHandle h) {
  if (!h.isDictionary()) return false;
  QPDFObjectHandle type = h.getKey("/Type");
  return type.isNameAndEquals("/Page") || type.isNameAndEquals("/Pages");
}

// Copies objects within one document. The direct structure is always copied; indirect sub-objects
// are copied too when `deep` (pages and page-tree nodes stay shared), else shared. Indirect objects are
// copied from a work list, not by recursion, so that long chains (/Next, /Parent) cannot exhaust the
// stack, and each is copied once, so that loops end; a copy larger than a walk's budget ends with
// pdErrStructureTooLarge before it is handed out.
class SameDocCopier {
 public:
  SameDocCopier(QPDF& q, bool deep) : m_q(q), m_deep(deep) {}

  QPDFObjectHandle Copy(QPDFObjectHandle h) {
    QPDFObjectHandle top = h.isIndirect() ? Reserve(h, true) : Structure(h, 0);
    while (!m_work.empty()) {
      auto item = m_work.back();
      m_work.pop_back();
      Fill(item.first, item.second);
    }
    return top;
  }

 private:
  QPDFObjectHandle Reserve(QPDFObjectHandle original, bool top) {
    if (!top && (!m_deep || IsPageTreeNode(original))) return original;
    auto it = m_copies.find(original.getObjGen());
    if (it != m_copies.end()) return it->second;
    QPDFObjectHandle target = original.isStream() ? m_q.newStream() : m_q.makeIndirectObject(QPDFObjectHandle::newNull());
    m_copies.emplace(original.getObjGen(), target);
    m_work.emplace_back(original, target);
    return target;
  }

  void Fill(QPDFObjectHandle original, QPDFObjectHandle target) {
    if (original.isStream()) {
      QPDFObjectHandle dict = Structure(original.getDict(), 0, true);
      target.replaceStreamData(original.getRawStreamData(), dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
      for (auto& key : dict.getKeys()) {
        if (key != "/Length") target.getDict().replaceKey(key, dict.getKey(key));
      }
    } else {
      m_q.replaceObject(target.getObjGen(), Structure(original, 0, true));
    }
  }

  // The direct structure of an object; QPDF bounds the nesting of direct objects when it parses them,
  // and the guard covers objects built in memory.
  QPDFObjectHandle Structure(QPDFObjectHandle h, int depth, bool content = false) {
    if (depth > 1000) throw Error(cosErrBadArgument);
    m_guard.Step();
    if (h.isIndirect() && !content) return Reserve(h, false);
    if (h.isArray()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newArray();
      for (auto& item : h.getArrayAsVector()) copy.appendItem(Structure(item, depth + 1));
      return copy;
    }
    if (h.isDictionary()) {
      QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
      for (auto& key : h.getKeys()) copy.replaceKey(key, Structure(h.getKey(key), depth + 1));
      return copy;
    }
    return h.shallowCopy();  // a direct copy, also of an indirect scalar
  }

  QPDF& m_q;
  bool m_deep;
  std::map<QPDFObjGen, QPDFObjectHandle> m_copies;
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> m_work;
  WalkGuard m_guard;
};

// Copies an object into another document: indirect parts through QPDF's foreign-object copy, which
// keeps shared objects shared and turns references to pages into nulls.
QPDFObjectHandle CopyForeign(QPDFObjectHandle h, QPDF& dest, int depth) {
  if (depth > 512) throw Error(cosErrBadArgument);
  if (h.isIndirect()) return CopyForeignObject(dest, h);
  if (h.isArray()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newArray();
    int n = h.getArrayNItems();
    for (int i = 0; i < n; ++i) copy.appendItem(CopyForeign(h.getArrayItem(i), dest, depth + 1));
    return copy;
  }
  if (h.isDictionary()) {
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (auto& key : h.getKeys()) copy.replaceKey(key, CopyForeign(h.getKey(key), dest, depth + 1));
    return copy;
  }
  return h.shallowCopy();
}

}  // namespace

void RefuseDirectCycle(QPDFObjectHandle container, QPDFObjectHandle value) {
  if (container.isIndirect() || value.isIndirect() || !(value.isArray() || value.isDictionary())) return;
  std::vector<QPDFObjectHandle> pending{value};
  WalkGuard guard;
  while (!pending.empty()) {
    guard.Step();
    QPDFObjectHandle item = pending.back();
    pending.pop_back();
    if (item.isSameObjectAs(container)) throw Error(cosErrBadArgument);
    if (item.isArray()) {
      for (auto& child : item.getArrayAsVector()) {
        if (!child.isIndirect() && (child.isArray() || child.isDictionary())) pending.push_back(child);
      }
    } else if (item.isDictionary()) {
      for (auto& key : item.getKeys()) {
        QPDFObjectHandle child = item.getKey(key);
        if (!child.isIndirect() && (child.isArray() || child.isDictionary())) pending.push_back(child);
      }
    }
  }
}

QPDFObjectHandle CopyWithin(QPDF& q, QPDFObjectHandle object, bool deep) { return SameDocCopier(q, deep).Copy(object); }

QPDFObjectHandle CopyInto(QPDF& dest, QPDFObjectHandle object) {
  // Across documents every referenced object must come along: the copy is always deep (references
  // to pages become null).
  return object.isIndirect() ? CopyForeignObject(dest, object) : CopyForeign(object, dest, 0);
}

QPDFObjectHandle CopyForeignObject(QPDF& dest, QPDFObjectHandle foreign) {
  if (foreign.isPagesObject()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle copy = dest.copyForeignObject(foreign);
  return copy.isInitialized() ? copy : QPDFObjectHandle::newNull();
}

QPDFObjectHandle NewStream(QPDF& q, const std::string& data, QPDFObjectHandle attributes, QPDFObjectHandle decodeParms,
                           bool encode) {
  QPDFObjectHandle stream = q.newStream();
  QPDFObjectHandle filter = attributes.isDictionary() ? attributes.getKey("/Filter") : QPDFObjectHandle::newNull();
  QPDFObjectHandle parms = attributes.isDictionary() ? attributes.getKey("/DecodeParms") : QPDFObjectHandle::newNull();
  if (!decodeParms.isNull()) parms = decodeParms;
  if (encode && filter.isNull()) {
    // Plain data: stored unfiltered; the writer compresses it.
    stream.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  } else if (encode) {
    const std::string encoded = EncodeStreamData(data, filter, parms);
    stream.replaceStreamData(encoded, filter, parms);
  } else {
    stream.replaceStreamData(data, filter, parms);
  }
  if (attributes.isDictionary()) {
    for (auto& key : attributes.getKeys()) {
      if (key == "/Length" || key == "/Filter" || key == "/DecodeParms") continue;
      stream.getDict().replaceKey(key, attributes.getKey(key));
    }
  }
  return stream;
}

QPDFObjectHandle ObjectByNumber(QPDF& q, int number) {
  if (number <= 0) return QPDFObjectHandle::newNull();
  QPDFObjectHandle h = q.getObjectByObjGen(QPDFObjGen(number, 0));
  if (h.isNull()) {
    for (auto& entry : q.getXRefTable()) {
      if (entry.first.getObj() == number) return q.getObjectByObjGen(entry.first);
    }
  }
  return h;
}

}  // namespace pdf
}  // namespace host
