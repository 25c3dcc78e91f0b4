// Folder listings: the files of a folder matching a pattern or an extension, optionally with all its
// subfolders (depth first: a folder's files, then each subfolder in turn), and a folder's subfolders.
// Results are appended to the caller's list as the folder given (trimmed, with a trailing backslash) plus
// the entry's name; entries already in the list are not added again. Hidden entries and names starting
// with a dot are skipped. A null or missing folder adds nothing. Links are followed, but a folder reached
// again (a link back up the tree, two links to one folder) is not entered again, and a file reached both
// through a link and as itself is listed once, at its first place.
#pragma once

#include "platform/mfc/Mfc.h"

void FindFilesByExtension(const char* folder, const char* extension, CStringArray& files, bool recurse);
void FindFilesByExtensionW(const WCHAR* folder, const WCHAR* extension, CStringWArray& files, bool recurse);
void FindFiles(const char* folder, const char* pattern, CStringArray& files, bool recurse);
void FindFilesW(const WCHAR* folder, const WCHAR* pattern, CStringWArray& files, bool recurse);
void ListSubfoldersW(const WCHAR* folder, CStringWArray& folders);
