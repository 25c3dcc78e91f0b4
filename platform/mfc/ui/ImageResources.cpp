// LoadImage in the Windows layer finds bitmaps and icons in the resource tables of the loaded modules.
#include "platform/mfc/ui/ResourceTables.h"
#include "platform/win/WinGdi.h"

namespace {

bool FindResourceBytes(UINT id, const char* type, const unsigned char** data, size_t* size) {
  const QvRawResource* r = QvFindRawResource(id, type);
  if (r == nullptr) return false;
  *data = r->data;
  *size = r->size;
  return true;
}

const bool g_installed = [] {
  QvSetResourceBytesFinder(&FindResourceBytes);
  return true;
}();

}  // namespace
