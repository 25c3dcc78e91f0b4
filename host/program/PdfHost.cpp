// pdfhost: the host program. Loads the plug-in module, runs the class library's module start-up, the
// handshake and the initialisation callbacks, fires the did-initialise notification, runs the event
// loop, then unloads the plug-in and the module.
#include <dlfcn.h>
#include <malloc.h>
#include <poppler-version.h>
#include <qpdf/QPDF.hh>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host/api/commands/BuiltInCommands.h"
#include "host/api/core/Extension.h"
#include "host/api/core/HostErrors.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/Notifications.h"
#include "host/api/core/TableRegistry.h"
#include "host/engine/core/EventLoop.h"
#include "host/program/BatchFile.h"
#include "host/program/CommandLine.h"
#include "host/program/RunReport.h"
#include "host/program/Supervisor.h"
#include "host/program/TestBuild.h"
#include "host/ui/AnswersFile.h"
#include "host/ui/IdleProcs.h"
#include "host/ui/MainWindow.h"
#include "host/ui/Menus.h"
#include "host/ui/UiSession.h"
#include "platform/hostapi/ModuleVersion.h"
#include "platform/win/PathMap.h"

namespace {

std::string ExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<size_t>(n));
  size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

// The plug-in's own file as the system sees paths: absolute, in Windows form.
std::string ModulePath(const std::string& pluginPath) {
  char resolved[PATH_MAX];
  return QvLinuxToWindowsPathA(realpath(pluginPath.c_str(), resolved) ? resolved : pluginPath);
}

bool Configure(const CommandLine& line, std::string& error) {
  host::TableRegistry& registry = host::TableRegistry::Instance();
  for (const TableVersionOption& option : line.tableVersions) {
    if (!registry.IsKnownTable(option.table)) {
      error = "no host function table \"" + option.table + "\"";
      return false;
    }
    host::TableOffer offer;
    offer.version = option.version;
    registry.Configure(option.table, offer);
  }
  for (const std::string& name : line.withoutTables) {
    if (!registry.IsKnownTable(name)) {
      error = "no host function table \"" + name + "\"";
      return false;
    }
    registry.SetMissing(name);
  }
  if (line.majorVersion >= 0) {
    host::Facts().majorVersion = static_cast<ASInt16>(line.majorVersion);
    host::Facts().minorVersion = static_cast<ASInt16>(line.minorVersion);
  }
  if (line.noBatchEdition) {
    host::Facts().batchEdition = false;
    host::Facts().product = "Exchange";
  }
  if (const host::program::TestBuildHooks* test = host::program::TestBuild()) test->configure();
  return true;
}

// One line per script the "JavaScript" command recorded; line breaks of the script shown as "\n".
void EchoScripts(FILE* out) {
  host::api::SetScriptObserver([out](const host::api::RecordedScript& recorded) {
    std::string script;
    for (char c : recorded.script) {
      if (c == '\n') {
        script += "\\n";
      } else if (c != '\r') {
        script += c;
      }
    }
    std::string document = recorded.document;  // the host keeps the Windows form; its user reads Linux paths
    std::string linuxPath;
    if (!document.empty() && QvWindowsToLinuxPathA(document, linuxPath)) document = linuxPath;
    std::fprintf(out, "[javascript] not run (%s): %s\n", document.c_str(), script.c_str());
    std::fflush(out);
  });
}

// How long, on the host's tick clock, an unattended host may stay open after its run: the run itself is one
// idle call, so a host still open this long after it will not close.
const uint64_t kWatchdogTicks = 10 * 60 * 60;

bool UnattendedRunRequested() {
  const char* sequence = std::getenv("QUORVANTASEQU");
  return sequence != nullptr && *sequence != '\0';
}

// Ends an unattended host that its run left open (after an unexpected host exception the plug-in keeps
// the host running, as a person would want to look at it; nobody will).
void ArmWatchdog() {
  const uint64_t deadline = host::ui::Ticks() + kWatchdogTicks;
  host::AddIdleProc([deadline] {
    if (host::ui::Ticks() < deadline || host::QuitRequested()) return;
    std::fprintf(stderr, "pdfhost: the unattended run left the host open; the watchdog ends it\n");
    host::RequestQuit(kExitWatchdog);
  });
}

// What the command line asks for once the plug-in is initialised: the menu tree, one menu item (then
// quit), or the event loop until the work is done or a quit is requested.
int RunRequest(const CommandLine& line) {
  if (line.printMenus) {
    std::fputs(host::ui::MenuTreeText().c_str(), stdout);
    return kExitOk;
  }
  if (!line.menuItem.empty()) {
    std::string error;
    if (!host::ui::ExecuteMenuItemByName(line.menuItem, &error)) {
      std::fprintf(stderr, "pdfhost: %s\n", error.c_str());
      return kExitNoMenuItem;
    }
    host::ui::PumpMessages();  // what the command left waiting
    return kExitOk;
  }
  if (UnattendedRunRequested()) ArmWatchdog();
  return host::RunEventLoop();
}

int Run(const std::string& pluginPath, const CommandLine& line) {
  void* module = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "pdfhost: cannot load the plug-in %s: %s\n", pluginPath.c_str(), dlerror());
    return kExitLoadFailed;
  }
  // The class library's module start-up and exit, when the module has them.
  auto startup = reinterpret_cast<QvModuleStartupProcType>(dlsym(module, QV_MODULE_STARTUP_NAME));
  auto moduleExit = reinterpret_cast<QvModuleExitProcType>(dlsym(module, QV_MODULE_EXIT_NAME));
  auto entry = reinterpret_cast<PIMainProcType>(dlsym(module, PI_MAIN_NAME));
  if (!entry) {
    std::fprintf(stderr, "pdfhost: %s has no entry point %s\n", pluginPath.c_str(), PI_MAIN_NAME);
    dlclose(module);
    return kExitLoadFailed;
  }

  int exitCode = kExitOk;
  bool started = false;
  host::Extension extension;
  // The main window exists before the plug-in starts: its entry receives the handle.
  host::ui::StartUi();
  extension.windowData[0] = reinterpret_cast<unsigned long long>(host::ui::MainWindow());
  try {
    if (startup && !startup(module, ModulePath(pluginPath).c_str())) {
      std::fprintf(stderr, "pdfhost: failed to load the plug-in %s: its module start-up failed\n", pluginPath.c_str());
      exitCode = kExitLoadFailed;
    } else {
      started = true;
      std::string failure;
      if (!extension.Handshake(entry, failure)) {
        std::fprintf(stderr, "pdfhost: failed to load the plug-in %s: %s\n", pluginPath.c_str(), failure.c_str());
        exitCode = kExitHandshakeFailed;
      } else if (!extension.Initialise(failure)) {
        std::fprintf(stderr, "pdfhost: failed to initialise the plug-in %s: %s\n", extension.Name().c_str(),
                     failure.c_str());
        exitCode = kExitInitFailed;
      } else {
        host::FireAppDidInitialize();
        std::printf("pdfhost: plug-in %s loaded and initialised\n", extension.Name().c_str());
        std::fflush(stdout);
        exitCode = RunRequest(line);
      }
    }
    extension.Unload();
  } catch (const HostException& e) {
    std::fprintf(stderr, "pdfhost: host exception 0x%08X escaped the plug-in: %s\n", static_cast<unsigned>(e.code),
                 host::ErrorText(e.code).c_str());
    exitCode = kExitHostException;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pdfhost: an error escaped the plug-in: %s\n", e.what());
    exitCode = kExitHostException;
  } catch (...) {  // the class library throws pointers; callbacks of the event loop run outside any host function
    std::fprintf(stderr, "pdfhost: an exception of unknown type escaped the plug-in\n");
    exitCode = kExitHostException;
  }
  if (started && moduleExit) moduleExit();
  host::ui::StopUi();
  if (QvUiUnusedAnswers() > 0) {
    std::fprintf(stderr, "pdfhost: %zu answers of the answers file were not used\n", QvUiUnusedAnswers());
  }
  dlclose(module);
  return exitCode;
}


// --run-bat: the batch file's variables, then its program in place of this process.
int RunBatchFileRequest(const std::vector<std::string>& request) {
  std::string path = request[0];
  if (!path.empty() && path[0] != '/') {
    std::string linux;
    if (QvWindowsToLinuxPathA(path, linux)) path = linux;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pdfhost: cannot read the batch file %s\n", path.c_str());
    return kExitBatchFile;
  }
  std::stringstream text;
  text << in.rdbuf();
  host::program::BatchFile file;
  std::string error;
  if (!host::program::ParseBatchFile(text.str(), request, file, error)) {
    std::fprintf(stderr, "pdfhost: %s: %s\n", path.c_str(), error.c_str());
    return kExitBatchFile;
  }
  std::fflush(nullptr);
  error = host::program::RunBatchFile(file);
  std::fprintf(stderr, "pdfhost: %s: %s\n", path.c_str(), error.c_str());
  return kExitBatchFile;
}

// --version: the host's own version and its engine's libraries, then the version the plug-in exports.
int PrintVersions(const std::string& pluginPath) {
  std::printf("pdfhost %d.%d (QPDF %s, poppler %s)\n", host::Facts().majorVersion, host::Facts().minorVersion,
              QPDF::QPDFVersion().c_str(), poppler::version_string().c_str());
  void* module = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fflush(stdout);
    std::fprintf(stderr, "pdfhost: cannot load the plug-in %s: %s\n", pluginPath.c_str(), dlerror());
    return kExitLoadFailed;
  }
  const auto* version = static_cast<const char*>(dlsym(module, QV_MODULE_VERSION_NAME));
  std::printf("plug-in %s: %s\n", pluginPath.c_str(), version ? (std::string("version ") + version).c_str() : "no version");
  dlclose(module);
  return kExitOk;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

uintmax_t FileSize(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<uintmax_t>(st.st_size) : 0;
}

// The file's bytes from `offset` on; all of them when it is shorter (it was started again).
std::string ReadFrom(const std::string& path, uintmax_t offset) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  if (FileSize(path) < offset) offset = 0;
  in.seekg(static_cast<std::streamoff>(offset));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  // A batch run opens one document after another: keep freed memory for the next one instead of handing it
  // back to the system and faulting it in again (each round trip flushes the TLBs of every core).
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(argc, argv, line, error)) {
    std::fprintf(stderr, "pdfhost: %s (pdfhost --help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (line.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitOk;
  }
  if (!line.runBat.empty()) return RunBatchFileRequest(line.runBat);
  if (!Configure(line, error)) {
    std::fprintf(stderr, "pdfhost: %s\n", error.c_str());
    return kExitUsage;
  }
  std::string plugin = line.plugin.empty() ? ExecutableFolder() + "/Quorvanta.api" : line.plugin;
  if (line.version) return PrintVersions(plugin);
  if (!line.answersFile.empty() && !host::ui::LoadAnswersFile(line.answersFile, &error)) {
    std::fprintf(stderr, "pdfhost: %s\n", error.c_str());
    return kExitUsage;
  }
  const bool unattended = UnattendedRunRequested() && line.menuItem.empty() && !line.printMenus;
  const bool isRun = unattended || !line.menuItem.empty();
  // What became of the run's files; under the supervisor its workers' events reach it through their pipes.
  host::program::RunReport report(line.quiet ? nullptr : stderr, isatty(STDERR_FILENO) != 0);
  auto cancelled = [&report](const std::string& why) {
    host::program::RunObserver* worker = host::program::WorkerRunObserver();
    (worker != nullptr ? *worker : static_cast<host::program::RunObserver&>(report)).Cancelled(why);
  };
  // Every dialog, box and chooser of the run is printed with the answer it got.
  const bool progressOnTerminal = !line.quiet && isatty(STDERR_FILENO) != 0;
  host::ui::EchoJournal(
      stdout,
      [cancelled, &report](const QvUiRecord& record) {
        const std::string why = host::ui::CancelOf(record);
        if (!why.empty()) cancelled(why);
        // A worker shows no notes: the unattended road ends in its processing log.
        if (record.kind == "dialog" && host::ui::IsNote(record) && host::program::WorkerRunObserver() == nullptr)
          report.ResultsListed(record.rows);
      },
      [progressOnTerminal] {
        // The progress line gives way to what the run shows (a worker clears its supervisor's line).
        if (!progressOnTerminal) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
      });
  host::ui::SetCancelPressedObserver(
      [cancelled](const std::string& caption) { cancelled("Cancel was pressed in the dialog \"" + caption + "\""); });
  EchoScripts(stdout);
  int code = kExitOk;
  const std::string log = host::program::ProcessingLogPath();
  const uintmax_t logSizeBefore = FileSize(log);
  if (unattended && !line.noSupervisor) {
    host::program::SupervisorOptions options;
    options.report = &report;
    code = host::program::RunSupervised([&] { return Run(plugin, line); }, options);
  } else {
    host::AddDocumentFileObserver(&report);
    code = Run(plugin, line);
    host::RemoveDocumentFileObserver(&report);
  }
  if (isRun) {
    if (unattended)
      for (const std::string& error : host::program::RunErrorsInLog(ReadFrom(log, logSizeBefore))) report.RunError(error);
    report.PrintEnd(stdout, stderr, FileExists(log) ? log : std::string());
    return report.ExitStatus(code);
  }
  if (!line.printMenus && code == kExitOk) {
    std::fprintf(stderr, "pdfhost: nothing to run: give --menu NAME (--menus lists the items) or set QUORVANTASEQU "
                         "for an unattended run (pdfhost --help lists the options)\n");
    return kExitUsage;
  }
  return code;
}
