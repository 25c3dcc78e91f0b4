// The host's atom table: each distinct string gets one 16-bit atom for the life of the process.
#pragma once

#include <string>

#include "platform/hostapi/ASTypes.h"

namespace host {

ASAtom Atom(const std::string& text);
// The text of an atom; empty for ASAtomNull or an atom never made.
const std::string& AtomText(ASAtom atom);

}  // namespace host
