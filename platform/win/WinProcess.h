// Processes: started with posix_spawn from an argument vector (never through a shell), waited for and
// asked for their exit codes through process handles.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_VM_READ 0x0010
#define PROCESS_ALL_ACCESS 0x001FFFFF

// Starts `argv[0]` (a Linux path) with the arguments, in `workingFolder` when not empty. Answers a process
// handle (close it with CloseHandle), or null with the last error set. A child whose handle is closed
// while it runs is still reaped.
QV_WINAPI HANDLE QvSpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder);
// Splits a command line with the Windows rules (quotes, and backslashes before quotes).
QV_WINAPI std::vector<std::string> QvSplitCommandLine(const std::string& commandLine);
// The executable a bare program name stands for, searched on PATH; empty when there is none.
QV_WINAPI std::string QvFindProgram(const std::string& name);

// Waits for a process handle; other handles fail with ERROR_INVALID_HANDLE.
QV_WINAPI DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
QV_WINAPI BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
QV_WINAPI BOOL TerminateProcess(HANDLE process, UINT exitCode);
QV_WINAPI DWORD GetProcessId(HANDLE process);
// A handle on any process of this user by its id (it can be waited for, not reaped).
QV_WINAPI HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Runs a command line (the first word is the program); above 31 on success, as on Windows.
QV_WINAPI UINT WinExec(LPCSTR commandLine, UINT show);
