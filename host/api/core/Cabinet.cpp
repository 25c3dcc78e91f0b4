#include "host/api/core/Cabinet.h"

#include <cstring>

#include "host/api/HostImpl.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostText.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

using Entry = _t_ASCabinetRec::Entry;

ASCab CheckedCab(ASCab cab) {
  if (!cab) throw host::Error(genErrBadParm);
  return cab;
}

const char* CheckedKey(const char* key) {
  if (!key) throw host::Error(genErrBadParm);
  return key;
}

constexpr size_t kIndexedFrom = 32;  // entries

Entry* Find(ASCab cab, const char* key) {
  CheckedCab(cab);
  CheckedKey(key);
  if (cab->entries.size() < kIndexedFrom) {
    for (Entry& entry : cab->entries)
      if (entry.key == key) return &entry;
    return nullptr;
  }
  if (cab->index.empty()) {
    for (size_t i = 0; i < cab->entries.size(); ++i) cab->index.emplace(cab->entries[i].key, i);
  }
  auto it = cab->index.find(key);
  return it == cab->index.end() ? nullptr : &cab->entries[it->second];
}

// A new last entry; the caller knows the key is not in the cabinet yet.
Entry& Append(ASCab cab, Entry entry) {
  if (!cab->index.empty()) cab->index.emplace(entry.key, cab->entries.size());
  cab->entries.push_back(std::move(entry));
  return cab->entries.back();
}

// The entry for `key`, emptied for a new value; a new key goes last.
Entry& Slot(ASCab cab, const char* key) {
  Entry* entry = Find(cab, key);
  if (entry) {
    ClearCabEntry(*entry);
    return *entry;
  }
  Entry fresh;
  fresh.key = key;
  return Append(cab, std::move(fresh));
}

char* HostBytes(const void* data, size_t size, size_t terminator) {
  char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(size + terminator)));
  if (!copy) throw host::Error(genErrNoMemory);
  if (size) std::memcpy(copy, data, size);
  std::memset(copy + size, 0, terminator);
  return copy;
}

void Destroy(ASCab cab) {
  if (!cab) return;
  for (Entry& entry : cab->entries) ClearCabEntry(entry);
  delete cab;
}

bool EntriesEqual(const Entry& a, const Entry& b);

bool CabsEqual(ASCab a, ASCab b) {
  if (a == b) return true;
  if (!a || !b || a->entries.size() != b->entries.size()) return false;
  for (const Entry& ea : a->entries) {
    const Entry* eb = Find(b, ea.key.c_str());
    if (!eb || !EntriesEqual(ea, *eb)) return false;
  }
  return true;
}

bool EntriesEqual(const Entry& a, const Entry& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case kASValueBool:
    case kASValueInteger:
    case kASValueAtom:
      return a.integer == b.integer;
    case kASValueDouble:
      return a.real == b.real;
    case kASValueString:
      return std::strcmp(a.string, b.string) == 0;
    case kASValueBinary:
      return a.binarySize == b.binarySize && (a.binarySize == 0 || std::memcmp(a.binary, b.binary, a.binarySize) == 0);
    case kASValueText:
      return a.text->text == b.text->text;
    case kASValueCabinet:
      return CabsEqual(a.cab, b.cab);
    case kASValuePathName:
      return a.path->path == b.path->path;
    case kASValuePointer:
      return a.pointer->ptr == b.pointer->ptr && a.pointer->type == b.pointer->type;
    default:
      return true;
  }
}

ASCab Dup(ASCab source) {
  ASCab copy = new _t_ASCabinetRec;
  try {
    copy->entries.reserve(source->entries.size());
    for (const Entry& entry : source->entries) copy->entries.push_back(CopyCabEntry(entry));
  } catch (...) {
    Destroy(copy);
    throw;
  }
  return copy;
}

}  // namespace

void ClearCabEntry(Entry& entry) {
  switch (entry.type) {
    case kASValueString:
      hostimpl::ASfree(entry.string);
      break;
    case kASValueBinary:
      hostimpl::ASfree(entry.binary);
      break;
    case kASValueText:
      delete entry.text;
      break;
    case kASValueCabinet:
      Destroy(entry.cab);
      break;
    case kASValuePathName:
      ReleasePath(entry.path);
      break;
    default:
      break;
  }
  std::string key = std::move(entry.key);
  entry = Entry();
  entry.key = std::move(key);
}

Entry CopyCabEntry(const Entry& source) {
  Entry copy;
  copy.key = source.key;
  copy.type = source.type;
  copy.integer = source.integer;
  copy.real = source.real;
  copy.fileSys = source.fileSys;
  copy.pointer = source.pointer;
  switch (source.type) {
    case kASValueString:
      copy.string = HostBytes(source.string, std::strlen(source.string), 1);
      break;
    case kASValueBinary:
      copy.binary = HostBytes(source.binary, static_cast<size_t>(source.binarySize), 0);
      copy.binarySize = source.binarySize;
      break;
    case kASValueText:
      copy.text = NewText(source.text->text);
      break;
    case kASValueCabinet:
      copy.cab = Dup(source.cab);
      break;
    case kASValuePathName:
      copy.path = NewPath(source.path->path);
      break;
    default:
      break;
  }
  return copy;
}

}  // namespace host

namespace host {
namespace api {

using host::Find;
using host::Slot;

ASCab ASCabNew() { return new _t_ASCabinetRec; }
void ASCabDestroy(ASCab theCab) { host::Destroy(theCab); }
ASTArraySize ASCabNumEntries(ASCab theCab) {
  return static_cast<ASTArraySize>(host::CheckedCab(theCab)->entries.size());
}
ASBool ASCabKnown(ASCab theCab, const char* theKey) { return Find(theCab, theKey) != nullptr; }

ASCabValueType ASCabGetType(ASCab theCab, const char* theKey) {
  const auto* entry = Find(theCab, theKey);
  return entry ? entry->type : kASValueUncertain;
}

// Keys are handed to the procedure in insertion order; the procedure must not change the cabinet.
void ASCabEnum(ASCab theCab, ASCabEnumProc enumProc, void* clientData) {
  host::CheckedCab(theCab);
  if (!enumProc) return;
  for (size_t i = 0; i < theCab->entries.size(); ++i) {
    const auto& entry = theCab->entries.at(i);
    if (!enumProc(theCab, entry.key.c_str(), entry.type, clientData)) break;
  }
}

void ASCabRemove(ASCab theCab, const char* theKey) {
  auto* entry = Find(theCab, theKey);
  if (!entry) return;
  host::ClearCabEntry(*entry);
  theCab->entries.erase(theCab->entries.begin() + (entry - theCab->entries.data()));
  theCab->index.clear();
}

ASBool ASCabGetBool(ASCab theCab, const char* theKey, ASBool defValue) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueBool ? static_cast<ASBool>(entry->integer != 0) : defValue;
}
void ASCabPutBool(ASCab theCab, const char* theKey, ASBool theBool) {
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueBool;
  entry.integer = theBool ? 1 : 0;
}

ASInt32 ASCabGetInt(ASCab theCab, const char* theKey, ASInt32 defValue) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueInteger ? entry->integer : defValue;
}
void ASCabPutInt(ASCab theCab, const char* theKey, ASInt32 theInt) {
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueInteger;
  entry.integer = theInt;
}

ASAtom ASCabGetAtom(ASCab theCab, const char* theKey, ASAtom defValue) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueAtom ? static_cast<ASAtom>(entry->integer) : defValue;
}
void ASCabPutAtom(ASCab theCab, const char* theKey, ASAtom atomValue) {
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueAtom;
  entry.integer = atomValue;
}

double ASCabGetDouble(ASCab theCab, const char* theKey, double defValue) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueDouble ? entry->real : defValue;
}
void ASCabPutDouble(ASCab theCab, const char* theKey, double floatValue) {
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueDouble;
  entry.real = floatValue;
}

// The pointer when the entry holds one of the expected type (any type when none is given).
void* ASCabGetPointer(ASCab theCab, const char* theKey, const char* expectedType) {
  const auto* entry = Find(theCab, theKey);
  if (!entry || entry->type != kASValuePointer) return nullptr;
  if (expectedType && entry->pointer->type != expectedType) return nullptr;
  return entry->pointer->ptr;
}
const char* ASCabGetPointerType(ASCab theCab, const char* theKey) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValuePointer ? entry->pointer->type.c_str() : nullptr;
}
void ASCabPutPointer(ASCab theCab, const char* theKey, const char* theType, void* thePtr,
                     ASCabPointerDestroyProc destroyProc) {
  if (!thePtr) return ASCabRemove(theCab, theKey);
  auto pointer = std::make_shared<_t_ASCabinetRec::Pointer>();
  pointer->ptr = thePtr;
  pointer->type = theType ? theType : "";
  pointer->destroy = destroyProc;
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValuePointer;
  entry.pointer = std::move(pointer);
}

ASCab ASCabGetCab(ASCab theCab, const char* theKey) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueCabinet ? entry->cab : nullptr;
}
// The cabinet takes cabVal over; a null one removes the key.
void ASCabPutCab(ASCab theCab, const char* theKey, ASCab cabVal) {
  if (!cabVal) return ASCabRemove(theCab, theKey);
  if (cabVal == theCab) throw host::Error(genErrBadParm);
  auto* existing = Find(theCab, theKey);
  if (existing && existing->type == kASValueCabinet && existing->cab == cabVal) return;
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueCabinet;
  entry.cab = cabVal;
}
// Takes the sub-cabinet out: the caller owns it and the key is gone.
ASCab ASCabDetachCab(ASCab theCab, const char* theKey) {
  auto* entry = Find(theCab, theKey);
  if (!entry || entry->type != kASValueCabinet) return nullptr;
  ASCab cab = entry->cab;
  entry->cab = nullptr;
  entry->type = kASValueNull;
  ASCabRemove(theCab, theKey);
  return cab;
}

const char* ASCabGetString(ASCab theCab, const char* theKey) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueString ? entry->string : nullptr;
}
// theStr is host memory (ASmalloc) that the cabinet takes over; null removes the key.
void ASCabPutString(ASCab theCab, const char* theKey, char* theStr) {
  if (!theStr) return ASCabRemove(theCab, theKey);
  auto* existing = Find(theCab, theKey);
  if (existing && existing->type == kASValueString && existing->string == theStr) return;
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueString;
  entry.string = theStr;
}

const void* ASCabGetBinary(ASCab theCab, const char* theKey, ASTArraySize* numBytes) {
  const auto* entry = Find(theCab, theKey);
  bool found = entry && entry->type == kASValueBinary;
  if (numBytes) *numBytes = found ? entry->binarySize : 0;
  return found ? entry->binary : nullptr;
}
// theBlob is host memory that the cabinet takes over; null removes the key.
void ASCabPutBinary(ASCab theCab, const char* theKey, void* theBlob, ASTArraySize blobSize) {
  if (!theBlob || blobSize < 0) return ASCabRemove(theCab, theKey);
  auto* existing = Find(theCab, theKey);
  if (existing && existing->type == kASValueBinary && existing->binary == theBlob) {
    existing->binarySize = blobSize;
    return;
  }
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueBinary;
  entry.binary = theBlob;
  entry.binarySize = blobSize;
}

void ASCabPutNull(ASCab theCab, const char* theKey) { Slot(theCab, theKey).type = kASValueNull; }

ASText ASCabGetText(ASCab theCab, const char* theKey) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValueText ? entry->text : nullptr;
}
// The cabinet takes theText over; null removes the key.
void ASCabPutText(ASCab theCab, const char* theKey, ASText theText) {
  if (!theText) return ASCabRemove(theCab, theKey);
  auto* existing = Find(theCab, theKey);
  if (existing && existing->type == kASValueText && existing->text == theText) return;
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValueText;
  entry.text = theText;
}

// A copy the caller releases.
ASPathName ASCabGetPathNameCopy(ASCab theCab, const char* theKey, ASFileSys) {
  const auto* entry = Find(theCab, theKey);
  return entry && entry->type == kASValuePathName ? host::NewPath(entry->path->path) : nullptr;
}
// The cabinet takes pathName over; null removes the key.
void ASCabPutPathName(ASCab theCab, const char* theKey, ASFileSys fileSys, ASPathName pathName) {
  if (!pathName) return ASCabRemove(theCab, theKey);
  auto* existing = Find(theCab, theKey);
  if (existing && existing->type == kASValuePathName && existing->path == pathName) return;
  auto& entry = Slot(theCab, theKey);
  entry.type = kASValuePathName;
  entry.path = pathName;
  entry.fileSys = fileSys;
}

void ASCabMakeEmpty(ASCab theCab) {
  host::CheckedCab(theCab);
  for (auto& entry : theCab->entries) host::ClearCabEntry(entry);
  theCab->entries.clear();
  theCab->index.clear();
}

ASCab ASCabDup(ASCab srcCab) { return host::Dup(host::CheckedCab(srcCab)); }

// Copies of every entry of srcCab replace or join those of dstCab.
void ASCabCopy(ASCab srcCab, ASCab dstCab) { ASCabMunge(dstCab, srcCab, kASCabReplace); }

ASBool ASCabEqual(ASCab cab1, ASCab cab2) { return host::CabsEqual(cab1, cab2); }

// Merges copies of keyCab's entries into theCab: mode 4 copies every entry (replacing), mode 6 only
// those whose keys theCab lacks.
void ASCabMunge(ASCab theCab, ASCab keyCab, ASCabMungeAction action) {
  host::CheckedCab(theCab);
  host::CheckedCab(keyCab);
  if (action != kASCabReplace && action != kASCabDontReplace) throw host::Error(genErrBadParm);
  if (theCab == keyCab) return;
  for (const auto& source : keyCab->entries) {
    auto* existing = Find(theCab, source.key.c_str());
    if (existing && action == kASCabDontReplace) continue;
    auto copy = host::CopyCabEntry(source);
    if (existing) {
      host::ClearCabEntry(*existing);
      *existing = std::move(copy);
    } else {
      host::Append(theCab, std::move(copy));
    }
  }
}

}  // namespace api
}  // namespace host
