// The cabinet form of the output naming record that merge and split settings store as their
// "FilenameSettings": one key per field, the suffix components and renaming rules as numbered
// sub-cabinets ("FileSuffix%d", "Rule%d") counted by "NumFileSuffixes" and "NumRenameRules".
#pragma once

#include "document/OutputNamingSettings.h"
#include "foundation/SecuritySettings.h"
#include "platform/hostapi/HostTypes.h"

// Empties the cabinet first; a component whose own save fails is left out (the count stays the full
// count). Always true.
bool SaveOutputNamingSettings(const COutputNamingSettings& settings, ASCab cab);
// Every field is set, from its key or its default. Older cabinets hold narrow "BaseFilename" and
// "OutPutFolder", or one suffix component in the cabinet itself (marked by "SearchQuery").
void LoadOutputNamingSettings(COutputNamingSettings& settings, ASCab cab);

// The outputs' password security and naming as the sub-cabinets "SecuritySettings" and "FilenameSettings"
// of a merge or split record. The reader answers false at the first one missing, after reading those before.
void SaveOutputSecurityAndNaming(const CSecuritySettings& security, const COutputNamingSettings& naming, ASCab cab);
bool LoadOutputSecurityAndNaming(CSecuritySettings& security, COutputNamingSettings& naming, ASCab cab);
