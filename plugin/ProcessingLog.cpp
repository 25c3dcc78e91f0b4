#include "plugin/ProcessingLog.h"

#include <string>

#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinTime.h"

const char kPluginBuildDate[] = "Mar 17 2025";

namespace {

// The log's process-wide state: one file, its path, the running line number and the verbose flag.
CFile g_logFile;
CString g_logPath;
int g_lineNumber = 1;
int g_verbose = 1;

bool Open() { return g_logFile.m_hFile != CFile::hFileNull; }

// One line, written straight to the file; the line number moves on only when the write succeeded.
bool WriteRaw(const std::string& text) {
  if (!Open()) return false;
  std::string line = std::to_string(g_lineNumber) + ": " + text + "\r\n";
  try {
    g_logFile.Write(line.data(), static_cast<UINT>(line.size()));
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  ++g_lineNumber;
  return true;
}

std::string Tabs(unsigned indent) { return std::string(indent, '\t'); }

std::string Banner(const char* what) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  CString s;
  s.Format("%s: %d/%d/%d , TIME: %d:%d:%d", what, t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond);
  return s.GetString();
}

// The host's own name and language for the stop block; empty when the host cannot say.
std::string HostAtomText(ASAtom (*query)()) {
  std::string text;
  if (gAcroViewHFT == nullptr) return text;  // closed after the host is gone
  DURING
    const char* s = ASAtomGetString(query());
    if (s != nullptr) text = s;
  HANDLER
  END_HANDLER
  return text;
}

void WriteStopBlock(const char* pluginPath) {
  WriteRaw(Banner("LOG STOPPED"));
  if (g_verbose != 1) return;
  if (pluginPath != nullptr) LogWriteNameValue("Plugin", pluginPath, 0);
  LogWriteNameValue("Acrobat viewer host application", HostAtomText(&AVAppGetName).c_str(), 0);
  LogWriteNameValue("Language", HostAtomText(&AVAppGetLanguage).c_str(), 0);
  ASInt16 major = 0, minor = 0;
  if (gAcroViewHFT != nullptr) {
    DURING
      AVAppGetVersion(&major, &minor);
    HANDLER
    END_HANDLER
  }
  CString line;
  line.Format("Software build date: %s, Adobe Acrobat version: %d.%d ", kPluginBuildDate, major, minor);
  WriteRaw(line.GetString());
}

}  // namespace

CString LogRotationName(const char* path, const SYSTEMTIME& now) {
  CString base(path);
  int dot = base.ReverseFind('.');
  if (dot >= 0) base = base.Left(dot);
  CString name;
  name.Format("%s-%d-%d-%d-%d-%d-%d.log", base.GetString(), now.wDay, now.wMonth, now.wYear, now.wSecond,
              now.wMinute, now.wHour);
  return name;
}

bool OpenLog(const char* path, bool append) {
  if (path == nullptr || *path == '\0') return false;
  if (Open()) CloseLog(nullptr);
  UINT mode = CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite;
  if (append) mode |= CFile::modeNoTruncate;
  try {
    CFileStatus status;
    if (append && CFile::GetStatus(path, status) && status.m_size > kLogSizeLimit) {
      SYSTEMTIME now{};
      GetLocalTime(&now);
      CFile::Rename(path, LogRotationName(path, now).GetString());
    }
    g_logPath = path;
    CFileException error;
    if (!g_logFile.Open(path, mode, &error)) return false;
    if (append) g_logFile.SeekToEnd();
    LogStartBanner();
  } catch (CException* e) {
    e->Delete();
    CloseLog(nullptr);
    return false;
  }
  return true;
}

void CloseLog(const char* pluginPath) {
  if (!Open()) return;
  WriteStopBlock(pluginPath);
  try {
    g_logFile.Flush();
    g_logFile.Close();
  } catch (CException* e) {
    e->Delete();
    g_logFile.Abort();
  }
}

bool IsLogOpen() { return Open(); }

CString GetLogPath() { return g_logPath; }

bool LogWriteLine(const char* text) { return WriteRaw(text != nullptr ? text : ""); }

bool LogWriteLineW(const WCHAR* text) {
  if (!Open()) return false;
  CStringW wide;
  wide.Format(u"%d: %s\r\n", g_lineNumber, text != nullptr ? text : u"");
  CString narrow(wide);
  try {
    g_logFile.Write(narrow.GetString(), static_cast<UINT>(narrow.GetLength()));
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  ++g_lineNumber;
  return true;
}

bool LogWriteNameValue(const char* label, const char* value, unsigned indent) {
  return WriteRaw(Tabs(indent) + (label != nullptr ? label : "") + " : " + (value != nullptr ? value : ""));
}

bool LogWriteNameNumber(const char* label, int number, unsigned indent) {
  return WriteRaw(Tabs(indent) + (label != nullptr ? label : "") + " : " + std::to_string(number));
}

void LogWriteSeparator() { WriteRaw(std::string(76, '-')); }

bool LogWriteTimestamp(const char* label, unsigned indent) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  CString value;
  value.Format("%02d/%02d/%d , %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour, t.wMinute, t.wSecond);
  return LogWriteNameValue(label, value.GetString(), indent);
}

bool LogWriteMemoryUsage(unsigned indent, bool write) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
  if (process == nullptr) return false;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (GlobalMemoryStatusEx(&status) && write) {
    auto mb = [](ULONGLONG bytes) { return static_cast<int>(bytes / 1000000); };
    LogWriteNameValue("Global memory usage", "", indent);
    LogWriteNameNumber("Total physical memory (MB) ", mb(status.ullTotalPhys), indent + 1);
    LogWriteNameNumber("Total virtual memory (MB) ", mb(status.ullTotalVirtual), indent + 1);
    LogWriteNameNumber("Total page file (MB) ", mb(status.ullTotalPageFile), indent + 1);
    LogWriteNameNumber("Memory load (percents) ", static_cast<int>(status.dwMemoryLoad), indent + 1);
    LogWriteNameNumber("Available physical memory (MB) ", mb(status.ullAvailPhys), indent + 1);
    LogWriteNameNumber("Available virtual memory (MB) ", mb(status.ullAvailVirtual), indent + 1);
    LogWriteNameNumber("Available page file memory (MB) ", mb(status.ullAvailPageFile), indent + 1);
  }
  CloseHandle(process);
  return false;
}

bool LogStartBanner() {
  if (!WriteRaw(Banner("LOG STARTED"))) return false;
  LogFlush();
  return true;
}

// Lines go straight to the file as they are written, so a host that dies loses none of them. Forcing them
// to the disk here would cost a disk round trip for every file of a run; the log is synced when it closes.
void LogFlush() {}

bool ClearLog() {
  if (!Open()) return false;
  try {
    g_logFile.Flush();
    g_logFile.SetLength(0);
    g_logFile.SeekToBegin();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  g_lineNumber = 1;
  LogStartBanner();
  return true;
}

bool LogSeekToBegin() {
  if (!Open()) return false;
  try {
    g_logFile.SeekToBegin();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

bool LogSeekToEnd() {
  if (!Open()) return false;
  try {
    g_logFile.SeekToEnd();
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  return true;
}

bool ReadLog(int byteCount, CString& text) {
  text.Empty();
  if (!Open() || byteCount < 1) return false;
  std::string buffer(static_cast<size_t>(byteCount), '\0');
  UINT n = 0;
  try {
    n = g_logFile.Read(&buffer[0], static_cast<UINT>(byteCount));
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  buffer.resize(n);
  text = buffer.c_str();
  return n > 0;
}

void SetLogVerbose(int flag) { g_verbose = flag; }
