// The cabinet form of the output naming record that merge and split settings store as their
// "FilenameSettings": one key per field, the suffix components and renaming rules as numbered
// sub-cabinets ("FileSuffix%d", "Rule%d") counted by "NumFileSuffixes" and "NumRenameRules".
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "tools/OutputNamingSettings.h"

// Empties the cabinet first; a component whose own save fails is left out (the count stays the full
// count). Always true.
bool SaveOutputNamingSettings(const COutputNamingSettings& settings, ASCab cab);
// Every field is set, from its key or its default. Older cabinets hold narrow "BaseFilename" and
// "OutPutFolder", or one suffix component in the cabinet itself (marked by "SearchQuery").
void LoadOutputNamingSettings(COutputNamingSettings& settings, ASCab cab);
