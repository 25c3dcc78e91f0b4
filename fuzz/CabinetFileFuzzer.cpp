// Fuzz target: the host's serialized cabinets (settings files, redaction dictionaries) read from any
// bytes. A cabinet that reads is then read value by value as its types say, and its written form must
// read back to the same written form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/api/HostImpl.h"
#include "host/api/core/HostStream.h"

namespace {

ASCab Read(const char* data, size_t size) {
  ASStm in = hostimpl::ASMemStmRdOpen(data, static_cast<ASUns32>(size));
  ASCab cab = hostimpl::ASCabReadFromStream(in);
  hostimpl::ASStmClose(in);
  return cab;
}

std::string Written(ASCab cab) {
  ASStm out = host::NewMemoryWriteStream();
  hostimpl::ASCabWriteToStream(cab, out);
  std::string bytes = host::StreamBytes(out);
  hostimpl::ASStmClose(out);
  return bytes;
}

ASBool ReadValue(ASCab cab, const char* key, ASCabValueType type, void*) {
  ASTArraySize size = 0;
  switch (type) {
    case kASValueBool: hostimpl::ASCabGetBool(cab, key, false); break;
    case kASValueInteger: hostimpl::ASCabGetInt(cab, key, 0); break;
    case kASValueAtom: hostimpl::ASAtomGetString(hostimpl::ASCabGetAtom(cab, key, ASAtomNull)); break;
    case kASValueDouble: hostimpl::ASCabGetDouble(cab, key, 0.0); break;
    case kASValueString: hostimpl::ASCabGetString(cab, key); break;
    case kASValueText: hostimpl::ASfree(hostimpl::ASTextGetUnicodeCopy(hostimpl::ASCabGetText(cab, key), kUTF16HostEndian)); break;
    case kASValueBinary: hostimpl::ASCabGetBinary(cab, key, &size); break;
    case kASValueCabinet: hostimpl::ASCabEnum(hostimpl::ASCabGetCab(cab, key), &ReadValue, nullptr); break;
    case kASValuePathName: {
      ASPathName path = hostimpl::ASCabGetPathNameCopy(cab, key, nullptr);
      if (path != nullptr) hostimpl::ASFileSysReleasePath(nullptr, path);
      break;
    }
    default: break;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ASCab cab = Read(reinterpret_cast<const char*>(data), size);
  if (cab == nullptr) return 0;
  hostimpl::ASCabEnum(cab, &ReadValue, nullptr);
  ASCab copy = hostimpl::ASCabDup(cab);
  const std::string once = Written(cab);
  if (Written(copy) != once) std::abort();  // a duplicate writes as its original
  ASCab again = Read(once.data(), once.size());
  if (again == nullptr || Written(again) != once) std::abort();  // the written form reads back as itself
  hostimpl::ASCabDestroy(again);
  hostimpl::ASCabDestroy(copy);
  hostimpl::ASCabDestroy(cab);
  return 0;
}
