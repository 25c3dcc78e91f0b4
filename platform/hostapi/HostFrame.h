// Host exception frames around sequences of host calls:
//
//   DURING
//     ...host calls...
//   HANDLER
//     ...runs when the host raised; ERRORCODE is the error code...
//   END_HANDLER
//
// A frame is a try/catch of the one host exception type. It also pushes a host frame (Core 2) and pops
// it (Core 3) on every way out, so that the host's current error code (Core 4) is set and readable in
// the handler. The handler runs after the frame is popped; RERAISE() passes the exception on to the
// enclosing frame. Leaving the guarded sequence with return, break or an exception of another type
// pops the frame too, so E_RETURN is a plain return.
#pragma once

#include "platform/hostapi/HostCalls.h"

// The restore procedure every frame holds. Raising is a C++ exception on this platform, so the host
// never calls it; called directly, it raises the frame's error code.
[[noreturn]] void HostExceptionRestoreProc(void* asEnviron);

namespace qvhost {

// One pushed host frame; pops it once, at the latest when it goes out of scope.
class HostFrameGuard {
 public:
  HostFrameGuard() {
    m_frame.environment = &m_frame;
    m_frame.restoreProc = &HostExceptionRestoreProc;
    m_frame.errorCode = 0;
    ASPushExceptionFrame(&m_frame, &HostExceptionRestoreProc);
  }
  ~HostFrameGuard() { Pop(); }
  HostFrameGuard(const HostFrameGuard&) = delete;
  HostFrameGuard& operator=(const HostFrameGuard&) = delete;

  void Pop() {
    if (m_pushed) {
      m_pushed = false;
      ASPopExceptionFrame();
    }
  }

 private:
  ASExceptionFrame m_frame{};
  bool m_pushed = true;
};

}  // namespace qvhost

#define DURING                          \
  {                                     \
    qvhost::HostFrameGuard qvHostFrame_; \
    try {
#define HANDLER                                        \
    qvHostFrame_.Pop();                                \
    }                                                  \
    catch (const HostException& qvHostException_) {    \
      qvHostFrame_.Pop();                              \
      const ASErrorCode qvHostErrorCode_ = qvHostException_.code; \
      (void)qvHostErrorCode_;
#define END_HANDLER \
    }               \
  }

// The error code of the exception being handled; only inside HANDLER ... END_HANDLER.
#define ERRORCODE (qvHostErrorCode_)
// Passes the exception being handled on to the enclosing frame.
#define RERAISE() throw
#define E_RETURN(x) return (x)
#define E_RTRN_VOID return
