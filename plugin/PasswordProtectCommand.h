// "Password Protect Multiple Documents...": puts the same password security on many PDF files, each saved
// in place, and reports how many succeeded and which failed.
#pragma once

#include "platform/mfc/Mfc.h"
#include "plugin/ProblemRecords.h"

class CProgressMonitorWrapper;

// The menu item's execute procedure (host callback: the client data is unused).
void DoPasswordProtectCommand(void* clientData);

// Opens, secures with the process-wide settings and saves each file in place, numbered from 1 in list
// order; a failing file adds one problem record and is left as it was on disk. The monitor, when given,
// shows each file's name and number. The result is the number of files secured and saved.
int PasswordProtectFiles(const CStringWArray& files, CProblemDescriptionArray& problems,
                         CProgressMonitorWrapper* monitor);
