// The unattended run under a supervisor. The run happens in a worker process (a fork of pdfhost before
// the plug-in is loaded) that reports each file its documents are read from. When the worker dies of a
// signal (the PDF engine crashing on a damaged file), the supervisor counts the file in progress failed
// and starts a new worker, told of the file and the signal for the plug-in to log. In the new worker folder
// listings leave out the files earlier workers took (and the files made since the run began, such as
// outputs written into an input folder) and the crashed file cannot be opened. A worker that dies outside
// any file ends the run.
#pragma once

#include <functional>
#include <string>

#include "host/program/RunReport.h"

namespace host {
namespace program {

struct SupervisorOptions {
  RunObserver* report = nullptr;  // takes the events of every worker, and a crash as the failure of its file
};

// Runs `worker` in child processes as above; the exit code of the worker that ended by itself, or
// kExitWorkerCrashed.
int RunSupervised(const std::function<int()>& worker, const SupervisorOptions& options);

// In a worker: the observer that passes the run's events to the supervisor; null elsewhere.
RunObserver* WorkerRunObserver();

// The processing log the plug-in keeps in the user's application-data folder.
std::string ProcessingLogPath();

}  // namespace program
}  // namespace host
