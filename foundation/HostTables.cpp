// The host function tables imported at setup (platform/hostapi/HostCalls.h) and the restore procedure of
// the host frames (platform/hostapi/HostFrame.h). Every subsystem calls the host through them, so they
// live in the lowest one; the plug-in's handshake fills the tables in.
#include "platform/hostapi/HostFrame.h"

#define HOST_TABLE(T) HFT g##T##HFT = nullptr;
#include "hostapi/HostTableList.inc"
#undef HOST_TABLE

// Raising is a C++ exception here, so no frame is ever restored by a jump: called directly, the
// procedure raises the error of its frame.
void HostExceptionRestoreProc(void* asEnviron) {
  const auto* frame = static_cast<const ASExceptionFrame*>(asEnviron);
  throw HostException{frame && frame->errorCode ? frame->errorCode : ASGetErrorCode()};
}
