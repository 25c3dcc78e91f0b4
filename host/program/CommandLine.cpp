#include "host/program/CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "host/program/TestBuild.h"

namespace {

const host::program::TestBuildHooks* g_testBuild = nullptr;

bool ParseVersion(const std::string& text, ASUns32& version) {
  if (text.empty()) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  version = static_cast<ASUns32>(v);
  return true;
}

}  // namespace

namespace host {
namespace program {

const TestBuildHooks* TestBuild() { return g_testBuild; }
void SetTestBuild(const TestBuildHooks* hooks) { g_testBuild = hooks; }

}  // namespace program
}  // namespace host

std::string UsageText() {
  const host::program::TestBuildHooks* test = host::program::TestBuild();
  return std::string("usage: pdfhost [--plugin PATH] [--without-table NAME]... [--table-version NAME=VERSION]...\n"
         "               [--host-version MAJOR.MINOR] [--no-batch-edition] [/n] [/h] [--help]\n"
         "               [--menus] [--menu NAME] [--answers FILE] [--no-supervisor] [--quiet]\n"
         "       pdfhost --run-bat FILE [ARG1 [ARG2]]\n"
         "       pdfhost --version\n"
         "\n"
         "Loads the plug-in, runs its handshake and initialisation, tells it the host has initialised,\n"
         "runs the event loop until the work is done or a quit is requested, then unloads the plug-in.\n"
         "\n"
         "  --plugin PATH              the plug-in to load (default: Quorvanta.api beside pdfhost)\n"
         "  --without-table NAME       the host offers no function table NAME (repeatable); the\n"
         "                             environment variable PDFHOST_WITHOUT_TABLES takes a list too,\n"
         "                             separated by commas\n"
         "  --table-version NAME=VER   the host's table NAME has version VER: requests up to VER are\n"
         "                             answered (e.g. AcroSupport=0x60000; repeatable)\n"
         "  --host-version MAJOR.MINOR the application version the host reports (default 11.0)\n"
         "  --no-batch-edition         the host is an edition without batch sequences\n"
         "  /n, /h                     accepted for the host's own command line; no effect here\n"
         "  --menus                    prints the menu tree once the plug-in is initialised, then quits\n"
         "  --menu NAME                runs the menu item NAME (its name, else its title) once the plug-in is\n"
         "                             initialised, then quits\n"
         "  --answers FILE             answers the dialogs, message boxes, alerts and file choosers of the\n"
         "                             run from FILE (format: README); without an answer each is cancelled\n"
         "  --no-supervisor            runs an unattended sequence (QUORVANTASEQU set) in this process;\n"
         "                             by default a worker process runs it, and is started again on the\n"
         "                             files not yet done when the PDF engine crashes on a file\n"
         "  --quiet                    no progress lines on standard error (the summary stays)\n"
         "  --version                  prints the host's version and the plug-in's, then quits\n"
         "  --run-bat FILE [A1 [A2]]   runs a batch file the plug-in wrote: its SET lines (%1 and %2 are A1\n"
         "                             and A2) become the environment of its last line's program\n"
         "\n") +
         (test != nullptr ? test->usage : "") +
         "Scripts handed to the host's \"JavaScript\" command are printed, not run: this host has no\n"
         "JavaScript.\n"
         "\n"
         "A run (--menu, or an unattended one) ends with one summary line on standard output (files\n"
         "done, failed and skipped, the time, the processing log) and a line per failed file on standard\n"
         "error; while it runs, a line per file on standard error (one line rewritten on a terminal).\n"
         "\n"
         "Exit codes: 0 the run ended and every file of it succeeded; 1 bad command line, or nothing to\n"
         "run (no --menu, --menus or unattended variables); 2 the plug-in could not be loaded; 3 the\n"
         "plug-in refused the handshake (for instance a table it needs is missing); 4 an initialisation\n"
         "callback failed; 5 a host exception or error escaped the plug-in; 6 the menu item of --menu does\n"
         "not exist or is disabled; 7 an unattended run ended without closing the host and the watchdog\n"
         "ended it; 8 an unattended worker died outside any file; 9 the batch file of --run-bat cannot be\n"
         "read or has no program line; 10 the run ended, but a file failed or was skipped; 11 the run was\n"
         "cancelled (a question answered Cancel, or one the answers file had no answer for).\n";
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error) {
  if (const char* env = std::getenv("PDFHOST_WITHOUT_TABLES")) {
    std::string list = env;
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!name.empty()) line.withoutTables.push_back(name);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      line.help = true;
    } else if (arg == "--quiet" || arg == "-q") {
      line.quiet = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--menus") {
      line.printMenus = true;
    } else if (arg == "--menu") {
      if (!value(line.menuItem)) return false;
    } else if (arg == "--answers") {
      if (!value(line.answersFile)) return false;
    } else if (arg == "--plugin") {
      if (!value(line.plugin)) return false;
    } else if (arg == "--without-table") {
      std::string name;
      if (!value(name)) return false;
      line.withoutTables.push_back(name);
    } else if (arg == "--table-version") {
      std::string text;
      if (!value(text)) return false;
      size_t eq = text.find('=');
      TableVersionOption option;
      if (eq == std::string::npos || !ParseVersion(text.substr(eq + 1), option.version)) {
        error = "--table-version wants NAME=VERSION, not \"" + text + "\"";
        return false;
      }
      option.table = text.substr(0, eq);
      line.tableVersions.push_back(option);
    } else if (arg == "--host-version") {
      std::string text;
      if (!value(text)) return false;
      int major = 0, minor = 0;
      char extra = 0;
      if (std::sscanf(text.c_str(), "%d.%d%c", &major, &minor, &extra) != 2 || major < 0 || major > 0x7FFF ||
          minor < 0 || minor > 0x7FFF) {
        error = "--host-version wants MAJOR.MINOR, not \"" + text + "\"";
        return false;
      }
      line.majorVersion = major;
      line.minorVersion = minor;
    } else if (arg == "--no-supervisor") {
      line.noSupervisor = true;
    } else if (arg == "--run-bat") {
      // The rest of the line: the file and up to two arguments.
      if (i + 1 >= argc) {
        error = arg + " needs a batch file";
        return false;
      }
      for (++i; i < argc; ++i) line.runBat.push_back(argv[i]);
      if (line.runBat.size() > 3) {
        error = "--run-bat takes a batch file and at most two arguments";
        return false;
      }
    } else if (arg == "--no-batch-edition") {
      line.noBatchEdition = true;
    } else if (arg == "/n" || arg == "/h" || arg == "/N" || arg == "/H") {
      // the host's own switches (new instance, hidden): nothing to do
    } else if (const host::program::TestBuildHooks* test = host::program::TestBuild();
               test != nullptr && test->parse(argc, argv, i, error)) {
      if (!error.empty()) return false;
    } else {
      error = "unknown option \"" + arg + "\"";
      return false;
    }
  }
  return true;
}
