// Position order of a page's words: words grouped by text direction, lines along each direction
// from top to bottom (a raised or lowered word stays on the line it overlaps), words in a line along
// the direction. Sets the line attributes: white space following on the line, last word of a line,
// a hyphen at a line end.
#pragma once

#include "host/engine/words/PageWords.h"

namespace host {
namespace words {

void OrderByPosition(PageWords& page);

}  // namespace words
}  // namespace host
