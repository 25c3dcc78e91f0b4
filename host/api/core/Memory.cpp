// The host allocator. Blocks it hands out (host strings, copies) are freed with ASfree.
#include <cstdlib>

#include "host/api/HostImpl.h"

namespace host {
namespace api {

void* ASmalloc(ASSize_t nBytes) { return std::malloc(nBytes ? nBytes : 1); }

void* ASrealloc(void* ptr, ASSize_t newNBytes) { return std::realloc(ptr, newNBytes ? newNBytes : 1); }

void ASfree(void* ptr) { std::free(ptr); }

}  // namespace api
}  // namespace host
