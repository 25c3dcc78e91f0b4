#include "host/testing/CatalogDouble.h"

#include <deque>

#include "host/api/commands/CatalogCalls.h"
#include "host/api/core/TableRegistry.h"

namespace host {
namespace api {
namespace {

struct CatalogState {
  std::deque<ASInt32> results;
  ASInt32 fallback = 0;
  std::vector<CatalogCall> calls;
};

CatalogState& State() {
  static auto* state = new CatalogState;
  return *state;
}

ASInt32 Answer(const char* function, const char* indexPath) {
  CatalogState& state = State();
  state.calls.push_back(CatalogCall{function, indexPath});
  if (state.results.empty()) return state.fallback;
  const ASInt32 result = state.results.front();
  state.results.pop_front();
  return result;
}

}  // namespace

void OfferCatalog(bool offered) {
  State() = CatalogState();
  if (offered) {
    TableRegistry::Instance().Configure("Catalog", TableOffer());
    SetCatalogHandler(&Answer);
  } else {
    TableRegistry::Instance().SetMissing("Catalog");
    SetCatalogHandler(nullptr);
  }
}

void QueueCatalogResults(const std::vector<ASInt32>& results, ASInt32 fallback) {
  State().results.assign(results.begin(), results.end());
  State().fallback = fallback;
}

const std::vector<CatalogCall>& CatalogCalls() { return State().calls; }

}  // namespace api
}  // namespace host
