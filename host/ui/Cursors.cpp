// The host's cursors: standard cursors by id and the current cursor, as recorded values.
#include <map>

#include "host/api/HostImpl.h"

namespace {

struct CursorRec {
  ASInt32 id;
};

AVCursor g_current = nullptr;

}  // namespace

namespace host {
namespace api {

AVCursor AVSysGetStandardCursor(ASInt32 cursorID) {
  static std::map<ASInt32, CursorRec>* cursors = new std::map<ASInt32, CursorRec>;
  auto it = cursors->emplace(cursorID, CursorRec{cursorID}).first;
  return &it->second;
}

void AVSysSetCursor(AVCursor cursor) { g_current = cursor; }

AVCursor AVSysGetCursor() {
  if (g_current == nullptr) g_current = AVSysGetStandardCursor(CURSOR_ARROW);
  return g_current;
}

}  // namespace api
}  // namespace host
