// The host's event loop: posted tasks and idle procedures, run until a quit is requested or nothing is
// left to do (no task posted and no idle procedure registered), so that an unattended host never hangs.
#pragma once

#include <functional>

namespace host {

void PostTask(std::function<void()> task);
// Idle procedures run on each turn of the loop while no task is pending; the id removes one.
int AddIdleProc(std::function<void()> proc);
void RemoveIdleProc(int id);

void RequestQuit(int exitCode = 0);
bool QuitRequested();
// Runs the loop; answers the exit code of the quit request (0 when the loop ran out of work).
int RunEventLoop();
// Forgets tasks, idle procedures and a quit request.
void ResetEventLoop();

}  // namespace host
