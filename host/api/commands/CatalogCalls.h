// The optional "Catalog" table. This host has no full-text index of its own: the table is offered only
// when configured, and its two calls then go to the handler set here; with none they raise "not
// implemented".
#pragma once

#include <functional>

#include "platform/hostapi/ASTypes.h"

namespace host {
namespace api {

// Takes the function's name ("CatalogRebuildIndex" or "CatalogPurgeIndex") and the index path; answers
// the call's result code.
using CatalogHandler = std::function<ASInt32(const char* function, const char* indexPath)>;
void SetCatalogHandler(CatalogHandler handler);

}  // namespace api
}  // namespace host
