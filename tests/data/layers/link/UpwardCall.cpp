// Page-level code calling a command of the tools subsystem, above page: linked with the page library
// and what it links, the call has no definition.
#include "tools/RenameFilesCommand.h"

void RenameFromPageLevel() { DoRenameFilesCommand(nullptr); }
