// The menu command "Rename PDF Files...": the rename dialog, the input files, the review grid and the
// report. The last settings used live in "AutoRenameFiles.cfg" in the settings folder.
#pragma once

void DoRenameFilesCommand(void* data);
