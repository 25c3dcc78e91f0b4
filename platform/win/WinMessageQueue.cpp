// The message queue of each thread: posted messages in order, the quit request after them.
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "platform/win/WinError.h"
#include "platform/win/WinWindow.h"
#include "platform/win/WinWindowTable.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif

namespace {

struct Queue {
  std::deque<MSG> messages;
  bool quit = false;
  int quitCode = 0;
};

std::mutex g_queueMutex;

std::map<std::thread::id, Queue>& Queues() {
  static auto* queues = new std::map<std::thread::id, Queue>;
  return *queues;
}

Queue& ThisQueue() { return Queues()[std::this_thread::get_id()]; }

DWORD g_tick = 0;

// Whether a message for `target` is one the filter `hwnd` asks for.
bool WindowMatches(HWND filter, HWND target) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  return target == filter || IsChild(filter, target);
}

bool RangeMatches(UINT min, UINT max, UINT message) {
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

}  // namespace

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::thread::id thread = std::this_thread::get_id();
  if (hwnd != nullptr) {
    qvwin::Window w;
    if (!qvwin::Lookup(hwnd, w)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    thread = w.thread;  // a window's messages go to the queue of the thread that made it
  }
  std::lock_guard<std::mutex> lock(g_queueMutex);
  MSG msg{hwnd, message, wParam, lParam, ++g_tick, POINT{0, 0}};
  Queues()[thread].messages.push_back(msg);
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  Queue& q = ThisQueue();
  q.quit = true;
  q.quitCode = exitCode;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  Queue& q = ThisQueue();
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (!RangeMatches(filterMin, filterMax, it->message)) continue;
    if (!WindowMatches(hwnd, it->hwnd)) continue;
    if (msg != nullptr) *msg = *it;
    if ((removeFlags & PM_REMOVE) != 0) q.messages.erase(it);
    return TRUE;
  }
  // The quit request comes once nothing else the caller asked for is queued.
  if (q.quit && (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1)) && RangeMatches(filterMin, filterMax, WM_QUIT)) {
    if (msg != nullptr) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, g_tick, POINT{0, 0}};
    if ((removeFlags & PM_REMOVE) != 0) q.quit = false;
    return TRUE;
  }
  return FALSE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekMessageA(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m{};
  if (!PeekMessageA(&m, hwnd, filterMin, filterMax, PM_REMOVE)) {
    m = MSG{nullptr, WM_QUIT, 0, 0, g_tick, POINT{0, 0}};
  }
  if (msg != nullptr) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  WNDPROC proc = qvwin::ProcOf(msg->hwnd);
  if (proc == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DispatchMessageW(const MSG* msg) { return DispatchMessageA(msg); }

BOOL TranslateMessage(const MSG*) { return FALSE; }

size_t QvPendingMessageCount() {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  return ThisQueue().messages.size();
}

void QvResetMessageQueue() {
  std::lock_guard<std::mutex> lock(g_queueMutex);
  Queue& q = ThisQueue();
  q.messages.clear();
  q.quit = false;
  q.quitCode = 0;
}
