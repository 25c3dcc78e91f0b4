// Talking to the host application: its menu items and their title paths, which product it is, texts in
// its alerts, its main window, and PDF strings turned into narrow or wide strings.
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

// The host's menu bar holds an item named "BatchEdit" (the edition with batch sequences).
bool HasBatchEditMenuItem();
// The item's title; empty when there is no such item.
void GetMenuItemTitle(const char* itemName, CString& title);
// "File>Save As" for the item named, accelerator marks removed; false when no path was built.
bool GetMenuItemTitlePath(const char* itemName, CString& path);
bool BuildMenuItemPath(AVMenuItem item, CString& path);
bool BuildMenuPath(AVMenu menu, CString& path);
// True when the item exists, is enabled and was executed.
bool ExecuteMenuItemByName(const char* itemName);
// Installs the procedure (as a host callback) as the execute procedure of every item of the menu tree and
// of the menu's parent item, each with the item's name atom as client data.
void SetMenuTreeItemProc(AVMenu menu, AVExecuteProc proc);

bool IsHostProductExchangePro();
bool IsHostProductExchange();

void ShowTextAlert(const CStringW& text);
// The header (a text, or a string resource id below 0x10000 given as MAKEINTRESOURCE), then at most
// `maxCount` lines and a row of dots when there were more.
void ShowListAlert(const char* header, const CStringArray& lines, int maxCount);

void MinimizeHostWindow();

bool CosStringToString(CosObj obj, CString& out);
bool CosStringToStringW(CosObj obj, CStringW& out);
bool PDFTextToHostString(const char* pdfText, CString& out);
bool HasUtf16Marker(const char* bytes);
