// Handing files to the shell: opening a file with its associated program, starting a program (with an
// argument vector, never through a command interpreter), optionally waiting for it.
// Linux: batch files (".bat", ".cmd") and PowerShell scripts have no interpreter; they fail with the
// shell's "no association" or "file not found" result, as on a Windows system without one.
#pragma once

#include "platform/mfc/Mfc.h"

// The shell's result must be above 32. A null path fails without calling the shell.
bool ShellExecuteFile(const char* path, const char* verb, const char* parameters);
bool ShellExecuteFileW(const WCHAR* path, const WCHAR* verb, const WCHAR* parameters, int show);
bool ShellOpenHidden(const char* path, const char* parameters);
bool OpenWithEdge(const CStringW& path);
bool RunPowerShellScript(const CStringW& scriptPath, const CStringW& arguments);
bool RunPowerShellScriptAndWait(const CStringW& scriptPath, const CStringW& arguments);
// Starts the file and waits up to the time-out for it to end (a process still running is left running);
// true when the shell started it.
bool ShellExecuteExAndWait(const CStringW& file, const CStringW& parameters, DWORD timeoutMilliseconds);
// " -ExecutionPolicy Bypass -file "<script>" <arguments>"
CStringW BuildPowerShellParameters(const CStringW& scriptPath, const CStringW& arguments);
