#include "host/api/core/HostErrors.h"

#include <cstdio>
#include <map>
#include <vector>

#include "host/api/HostImpl.h"

namespace host {
namespace {

struct ErrorState {
  std::vector<ASExceptionFrame*> frames;
  ASErrorCode current = genErrNoError;
  std::map<ASErrorCode, std::string> texts;
  std::map<std::pair<ASInt32, std::string>, ASErrorCode> registered;
  ASUns32 nextRegistered = 1;

  ErrorState() {
    texts = {
        {genErrNoMemory, "Out of memory."},
        {genErrBadParm, "A bad parameter was passed to a host function."},
        {genErrGeneral, "A general error occurred."},
        {genErrNotImplemented, "This operation is not available in this host."},
        {genErrCancelled, "The operation was cancelled."},
        {fileErrGeneral, "A file error occurred."},
        {fileErrFNF, "The file does not exist."},
        {fileErrPathNotFound, "The folder does not exist."},
        {fileErrAccess, "Access to the file was denied."},
        {fileErrExists, "The file already exists."},
        {fileErrRead, "The file could not be read."},
        {fileErrWrite, "The file could not be written."},
        {fileErrDiskFull, "The disk is full."},
        {fileErrBadPath, "The path is not valid."},
        {fileErrNotEmpty, "The folder is not empty."},
        {fileErrIsFolder, "The path names a folder."},
        {fileErrClosed, "The file is closed."},
    };
  }
};

ErrorState& State() {
  static ErrorState state;
  return state;
}

}  // namespace

void Raise(ASErrorCode code) {
  State().current = code;
  throw HostException{code};
}

ASErrorCode CurrentErrorCode() { return State().current; }
size_t ExceptionFrameDepth() { return State().frames.size(); }

std::string ErrorText(ASErrorCode code) {
  auto it = State().texts.find(code);
  if (it != State().texts.end()) return it->second;
  char text[64];
  std::snprintf(text, sizeof text, "An unknown error occurred (0x%08X).", static_cast<unsigned>(code));
  return text;
}

}  // namespace host

namespace hostimpl {

void ASPushExceptionFrame(void* asEnviron, ACRestoreProc restoreProc) {
  auto* frame = static_cast<ASExceptionFrame*>(asEnviron);
  if (frame) frame->restoreProc = restoreProc;
  host::State().frames.push_back(frame);
}

void ASPopExceptionFrame() {
  auto& frames = host::State().frames;
  if (!frames.empty()) frames.pop_back();
}

ASErrorCode ASGetErrorCode() { return host::State().current; }
ASErrorCode ASGetExceptionErrorCode() { return host::State().current; }

void ASRaise(ASErrorCode error) { host::Raise(error); }

ASErrorCode ASRegisterErrorString(ASInt32 severity, const char* errorString) {
  auto& state = host::State();
  // Registered errors are at least of severity 1, so that their codes are >= 0x10000000.
  if (severity < ErrSuppressable) severity = ErrSuppressable;
  if (severity > 15) severity = ErrSevere;
  std::string text = errorString ? errorString : "";
  auto key = std::make_pair(severity, text);
  auto it = state.registered.find(key);
  if (it != state.registered.end()) return it->second;
  if (state.nextRegistered > 0xFFFF) host::Raise(genErrNoMemory);
  ASErrorCode code = ErrBuildCode(severity, ErrSysRegistered, state.nextRegistered++);
  state.registered[key] = code;
  state.texts[code] = text;
  return code;
}

const char* ASGetErrorString(ASErrorCode errorCode, char* buffer, ASSize_t lenBuffer) {
  if (!buffer || lenBuffer == 0) return buffer;
  std::string text = host::ErrorText(errorCode);
  size_t n = text.size();
  if (n > lenBuffer - 1) {
    n = lenBuffer - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters only
  }
  text.copy(buffer, n);
  buffer[n] = '\0';
  return buffer;
}

}  // namespace hostimpl
