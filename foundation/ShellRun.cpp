#include "foundation/ShellRun.h"

#include "platform/win/WinHandle.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"

namespace {

// No command interpreter runs batch files here.
bool IsBatchFile(const CStringW& path) {
  CStringW trimmed(path);
  trimmed.Trim();
  trimmed.Trim(u'"');
  const CStringW extension = trimmed.Right(4);
  return extension.CompareNoCase(u".bat") == 0 || extension.CompareNoCase(u".cmd") == 0;
}

bool Succeeded(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }

// The file goes to the shell whole: the layer takes lpFile as one item, so it needs no quotes.
bool Execute(const WCHAR* verb, const CStringW& file, const WCHAR* parameters, int show) {
  if (IsBatchFile(file)) return false;
  return Succeeded(ShellExecuteW(nullptr, verb, file, parameters, u"", show));
}

}  // namespace

bool ShellExecuteFile(const char* path, const char* verb, const char* parameters) {
  if (!path) return false;
  const CStringW wideVerb(verb);
  const CStringW wideParameters(parameters);
  return Execute(verb ? wideVerb.GetString() : nullptr, CStringW(path),
                 parameters ? wideParameters.GetString() : nullptr, SW_SHOW);
}

bool ShellExecuteFileW(const WCHAR* path, const WCHAR* verb, const WCHAR* parameters, int show) {
  if (!path) return false;
  return Execute(verb, CStringW(path), parameters, show);
}

bool ShellOpenHidden(const char* path, const char* parameters) {
  if (!path) return false;
  const CStringW wideParameters(parameters);
  return Execute(u"open", CStringW(path), parameters ? wideParameters.GetString() : nullptr, SW_HIDE);
}

bool OpenWithEdge(const CStringW& path) {
  const CStringW parameters = u"\"" + path + u"\"";
  return Succeeded(ShellExecuteW(nullptr, nullptr, u"msedge.exe", parameters, u"", SW_HIDE));
}

CStringW BuildPowerShellParameters(const CStringW& scriptPath, const CStringW& arguments) {
  return u" -ExecutionPolicy Bypass -file \"" + scriptPath + u"\" " + arguments;
}

bool RunPowerShellScript(const CStringW& scriptPath, const CStringW& arguments) {
  return Succeeded(ShellExecuteW(nullptr, nullptr, u"powershell.exe", BuildPowerShellParameters(scriptPath, arguments),
                                 u"", SW_HIDE));
}

bool RunPowerShellScriptAndWait(const CStringW& scriptPath, const CStringW& arguments) {
  return ShellExecuteExAndWait(u"powershell.exe", BuildPowerShellParameters(scriptPath, arguments), 40000);
}

bool ShellExecuteExAndWait(const CStringW& file, const CStringW& parameters, DWORD timeoutMilliseconds) {
  if (IsBatchFile(file)) return false;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = nullptr;
  info.lpVerb = nullptr;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.lpDirectory = nullptr;
  info.nShow = SW_HIDE;
  const BOOL started = ShellExecuteExW(&info);
  if (info.hProcess) {
    WaitForSingleObject(info.hProcess, timeoutMilliseconds);
    CloseHandle(info.hProcess);
  }
  return started != FALSE;
}
