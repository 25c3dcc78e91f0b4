// The host's conversion handler records, one for each converter of the engine (host/engine/conversion),
// made on first use and kept for the process.
#pragma once

#include "platform/hostapi/HostTypes.h"

namespace host {
namespace api {

// Drops the records and lets the engine look for the converter programs again (tests change PATH).
void ResetConversionHandlers();

}  // namespace api
}  // namespace host
