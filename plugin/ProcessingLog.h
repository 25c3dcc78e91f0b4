// The processing log: one plain-text file of numbered lines ("N: text\r\n") with a banner when it is
// opened and a stop block when it is closed. Process-wide; every write is ignored (and answers false)
// while the log is closed, so callers need no test of their own. Never give it a password.
#pragma once

#include "platform/mfc/Mfc.h"

// A log file larger than this is set aside when the log is opened for appending.
constexpr ULONGLONG kLogSizeLimit = 2000000;
// The build date text of the stop block.
extern const char kPluginBuildDate[];

bool OpenLog(const char* path, bool append);
void CloseLog(const char* pluginPath);
bool IsLogOpen();
CString GetLogPath();

bool LogWriteLine(const char* text);
bool LogWriteLineW(const WCHAR* text);
bool LogWriteNameValue(const char* label, const char* value, unsigned indent);
bool LogWriteNameNumber(const char* label, int number, unsigned indent);
void LogWriteSeparator();
bool LogWriteTimestamp(const char* label, unsigned indent);
bool LogWriteMemoryUsage(unsigned indent, bool write);
bool LogStartBanner();
void LogFlush();
bool ClearLog();
bool LogSeekToBegin();
bool LogSeekToEnd();
bool ReadLog(int byteCount, CString& text);
void SetLogVerbose(int flag);

// The name an oversized log is moved to: the path up to its last "." then "-D-M-YYYY-s-m-h.log".
CString LogRotationName(const char* path, const SYSTEMTIME& now);
