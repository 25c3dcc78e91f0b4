// Host cabinets: typed entries under string keys, kept in insertion order. A value put into a cabinet
// belongs to it (strings, binary blocks, texts, path names, sub-cabinets); a value got from it stays the
// cabinet's. Typed pointer entries share their object between duplicates and call the destroy procedure
// once, when the last entry that holds it goes.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/hostapi/ASTypes.h"

struct _t_ASCabinetRec {
  struct Pointer {
    void* ptr = nullptr;
    std::string type;
    ASCabPointerDestroyProc destroy = nullptr;
    ~Pointer() {
      if (!destroy || !ptr) return;
      // The plug-in's procedure: whatever it raises cannot leave a destructor, and the entry goes anyway.
      try {
        destroy(ptr);
      } catch (...) {
      }
    }
  };
  struct Entry {
    std::string key;
    ASCabValueType type = kASValueNull;
    ASInt32 integer = 0;     // boolean, integer, atom
    double real = 0.0;       // double
    char* string = nullptr;  // plain string (host memory)
    void* binary = nullptr;  // binary block (host memory)
    ASTArraySize binarySize = 0;
    ASText text = nullptr;
    ASCab cab = nullptr;
    ASPathName path = nullptr;
    ASFileSys fileSys = nullptr;
    std::shared_ptr<Pointer> pointer;
  };
  std::vector<Entry> entries;
  // Position of every key, built once a cabinet is large enough that searching it would cost (a file
  // read into a cabinet may hold many thousands of entries); empty when not built. Whatever removes
  // entries clears it.
  std::unordered_map<std::string, size_t> index;
};

namespace host {

// Releases what the entry owns and leaves it a null entry.
void ClearCabEntry(_t_ASCabinetRec::Entry& entry);
// A deep copy of an entry (typed pointers are shared).
_t_ASCabinetRec::Entry CopyCabEntry(const _t_ASCabinetRec::Entry& entry);

}  // namespace host
