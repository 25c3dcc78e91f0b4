// The command line of pdfhost.
#pragma once

#include <string>
#include <vector>

#include "platform/hostapi/ASTypes.h"

struct TableVersionOption {
  std::string table;
  ASUns32 version;
};

struct CommandLine {
  std::string plugin;                      // empty: Quorvanta.api beside the executable
  std::vector<std::string> withoutTables;  // tables the host does not offer
  std::vector<TableVersionOption> tableVersions;
  int majorVersion = -1, minorVersion = -1;  // -1: the host's own
  bool noBatchEdition = false;
  bool printMenus = false;  // --menus: print the menu tree and quit
  std::string menuItem;     // --menu NAME: run one menu item and quit
  std::string answersFile;  // --answers FILE: the answers of the run's dialogs, alerts and choosers
  bool noSupervisor = false;  // --no-supervisor: an unattended run in this process, without a worker
  std::vector<std::string> runBat;  // --run-bat FILE [ARG1 [ARG2]]: the batch file and its arguments
  bool quiet = false;    // --quiet: no progress lines (the summary and the error lines stay)
  bool version = false;  // --version: the host's and the plug-in's versions
  bool help = false;
};

// False, with the message, for an unknown option or a bad value.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);
std::string UsageText();

// Exit codes: how a run ended.
enum PdfHostExit {
  kExitOk = 0,
  kExitUsage = 1,            // bad command line
  kExitLoadFailed = 2,       // the plug-in file could not be loaded or has no entry point
  kExitHandshakeFailed = 3,  // the plug-in refused the handshake (a table it needs is missing, ...)
  kExitInitFailed = 4,       // an initialisation callback failed
  kExitHostException = 5,    // a host exception or other error escaped the plug-in
  kExitNoMenuItem = 6,       // the menu item of --menu does not exist or is disabled
  kExitWatchdog = 7,         // an unattended run ended without closing the host; the watchdog ended it
  kExitWorkerCrashed = 8,    // an unattended worker died outside any file
  kExitBatchFile = 9,        // --run-bat: the batch file cannot be read or has no host line to run
  kExitFilesFailed = 10,     // the run ended, but a file of it failed or was skipped (or the run had an error)
  kExitCancelled = 11,       // the run was cancelled: a question answered Cancel, or one without an answer
};
