#include "host/api/commands/CatalogCalls.h"

#include "host/api/HostImpl.h"
#include "host/engine/core/Error.h"

namespace host {
namespace api {
namespace {

CatalogHandler& Handler() {
  static auto* handler = new CatalogHandler;
  return *handler;
}

ASInt32 Answer(const char* function, const char* indexPath) {
  if (!indexPath) throw host::Error(genErrBadParm);
  if (!Handler()) throw host::Error(genErrNotImplemented);
  return Handler()(function, indexPath);
}

}  // namespace

void SetCatalogHandler(CatalogHandler handler) { Handler() = std::move(handler); }

ASInt32 CatalogRebuildIndex(char* indexPath) { return Answer("CatalogRebuildIndex", indexPath); }
ASInt32 CatalogPurgeIndex(char* indexPath) { return Answer("CatalogPurgeIndex", indexPath); }

}  // namespace api
}  // namespace host
