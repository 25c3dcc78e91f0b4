// A "Catalog" table for tests: offered when a test offers it, its two calls then answer the result codes
// the test queued, recording the index paths they were given.
#pragma once

#include <string>
#include <vector>

#include "platform/hostapi/ASTypes.h"

namespace host {
namespace api {

struct CatalogCall {
  std::string function;  // "CatalogRebuildIndex" or "CatalogPurgeIndex"
  std::string indexPath;
};

// Offers the table (or withdraws it); forgets the calls and the queued results either way.
void OfferCatalog(bool offered);
// The results of the next calls, in order; once they run out the calls answer `fallback`.
void QueueCatalogResults(const std::vector<ASInt32>& results, ASInt32 fallback = 0);
const std::vector<CatalogCall>& CatalogCalls();

}  // namespace api
}  // namespace host
