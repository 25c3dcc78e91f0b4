// The host's function tables, filled from the declaration lists: slot `selector` of each table holds
// &hostimpl::Name. The registry hands them out by name and version.
#include "host/api/core/TableRegistry.h"

#include "host/api/HostImpl.h"

namespace host {

std::vector<BuiltInTable> BuiltInTables() {
  std::vector<BuiltInTable> tables;
#define HOST_TABLE_BEGIN(T)                                          \
  {                                                                  \
    BuiltInTable table;                                              \
    table.name = #T;                                                 \
    table.slots.assign(static_cast<size_t>(qvhost::selectors_##T::kSize), nullptr);
#define HOST_FN(sel, ret, name, params, args) \
    table.slots.at(sel) = reinterpret_cast<void*>(static_cast<ret(*) params>(&hostimpl::name));
#define HOST_TABLE_END(T)                   \
    tables.push_back(std::move(table));     \
  }
#include "hostapi/HostFunctions.inc"
#undef HOST_TABLE_BEGIN
#undef HOST_FN
#undef HOST_TABLE_END
  return tables;
}

}  // namespace host
