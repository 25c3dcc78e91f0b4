#include "host/api/core/HostErrors.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include "host/api/HostImpl.h"
#include "host/api/core/HostFileSys.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

struct ErrorState {
  std::vector<ASExceptionFrame*> frames;
  CurrentError current;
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
        {cosErrInvalidObj, "The object is no longer valid."},
        {cosErrBadType, "The object is not of the expected type."},
        {cosErrDocMismatch, "The objects belong to different documents."},
        {cosErrBadIndex, "The array index is out of range."},
        {cosErrReadError, "The stream data could not be read."},
        {cosErrBadArgument, "A bad argument was passed to an object function."},
        {cosErrNotIndirect, "The object must be an indirect object."},
        {pdErrBadFile, "The file is damaged and could not be repaired, or it is not a PDF file."},
        {pdErrFileNotFound, "The PDF file does not exist."},
        {pdErrNeedPassword, "The document needs a password to open."},
        {pdErrBadSecurity, "The security settings of the document are not valid."},
        {pdErrPermissionDenied, "The security settings of the document do not allow this operation."},
        {pdErrCannotSave, "The document could not be saved."},
        {pdErrCyclicPageTree, "The page tree of the document contains a cycle."},
        {pdErrBadPageTree, "The page tree of the document is damaged."},
        {pdErrBadArgument, "A bad argument was passed to a document function."},
        {pdErrDocClosed, "The document is closed."},
        {pdErrStructureTooLarge, "The document's structure is too large or too deeply shared to be read."},
        {pdErrBadPageIndex, "There is no page with this number."},
        {pdErrBadAnnot, "The annotation is not valid."},
        {pdErrCannotDraw, "The page could not be drawn."},
        {pdErrBadDrawMatrix, "The page cannot be drawn skewed or turned by other than quarter turns."},
        {pdErrBadMetadata, "The document's metadata could not be read."},
        {pdErrBadPageLabel, "The page label is not valid."},
        {afErrBadField, "The form field is not valid."},
        {afErrNoScripts, "JavaScript is not available on this host."},
        {pdErrNoWordList, "No word list is acquired for the page."},
        {pdErrBadWordIndex, "There is no word with this number."},
        {pdErrBadWord, "The word is not valid."},
        {peErrUnknownPDEOType, "The content object is of an unknown type."},
        {peErrWrongPDEOType, "The content object is of the wrong type."},
        {peErrBadContent, "The page content could not be read."},
        {peErrBadIndex, "The content index is out of range."},
        {peErrBadParam, "A bad parameter was passed to a content function."},
        {peErrFontNotFound, "The font could not be found."},
    };
  }
};

ErrorState& State() {
  static ErrorState state;
  return state;
}

ASErrorCode QpdfErrorCode(const QPDFExc& e) {
  switch (e.getErrorCode()) {
    case qpdf_e_password: return pdErrNeedPassword;
    case qpdf_e_damaged_pdf:
    case qpdf_e_unsupported:
    case qpdf_e_linearization: return pdErrBadFile;
    case qpdf_e_pages: return pdErrBadPageTree;
    case qpdf_e_system: return fileErrGeneral;
    default: return genErrGeneral;
  }
}

// The host error that matches the exception being handled, with the reason the exception gives.
struct CaughtError {
  ASErrorCode code;
  std::string reason;
};

CaughtError CaughtErrorOf() {
  try {
    throw;
  } catch (const Error& e) {
    return {e.Code(), e.Reason()};
  } catch (const HostException& e) {  // raised by a plug-in callback or a nested host call
    return {e.code, {}};
  } catch (const QPDFExc& e) {
    return {QpdfErrorCode(e), ReasonOf(e)};
  } catch (const QPDFSystemError& e) {
    ASErrorCode code = ErrorFromErrno(e.getErrno());
    return {code == genErrNoError ? fileErrGeneral : code, ReasonOf(e)};
  } catch (const std::bad_alloc&) {
    return {genErrNoMemory, {}};
  } catch (const std::length_error&) {
    return {genErrNoMemory, {}};
  } catch (const std::invalid_argument& e) {
    return {genErrBadParm, e.what()};
  } catch (const std::out_of_range& e) {
    return {genErrBadParm, e.what()};
  } catch (const std::exception& e) {
    return {genErrGeneral, e.what()};
  } catch (...) {
    return {genErrGeneral, {}};
  }
}

}  // namespace

const CurrentError& LastError() { return State().current; }
size_t ExceptionFrameDepth() { return State().frames.size(); }

std::string ErrorText(ASErrorCode code) {
  auto it = State().texts.find(code);
  if (it != State().texts.end()) return it->second;
  char text[64];
  std::snprintf(text, sizeof text, "An unknown error occurred (0x%08X).", static_cast<unsigned>(code));
  return text;
}

std::string ErrorText(ASErrorCode code, const std::string& reason) {
  std::string text = ErrorText(code);
  if (reason.empty()) return text;
  if (!text.empty() && text.back() == '.') text.pop_back();
  text += ": " + reason;
  if (text.back() != '.') text += '.';
  return text;
}

namespace api {

std::string CaughtErrorText() {
  const CaughtError caught = CaughtErrorOf();
  return ErrorText(caught.code == genErrNoError ? genErrGeneral : caught.code, caught.reason);
}

void Raise() {
  ASErrorCode code = genErrGeneral;
  std::string reason;
  try {
    CaughtError caught = CaughtErrorOf();
    code = caught.code;
    reason = std::move(caught.reason);
  } catch (const std::bad_alloc&) {
    code = genErrNoMemory;  // no room even for the reason's words
  }
  if (code == genErrNoError) code = genErrGeneral;  // a failure never reads as success
  CurrentError& current = State().current;
  current.code = code;
  current.reason.clear();
  try {
    current.text = ErrorText(code, reason);
    current.reason = std::move(reason);
  } catch (const std::bad_alloc&) {
    current.text.clear();  // the code is what counts; the text is there when memory allows
  }
  throw HostException{code};
}

void ASPushExceptionFrame(void* asEnviron, ACRestoreProc restoreProc) {
  auto* frame = static_cast<ASExceptionFrame*>(asEnviron);
  if (frame) frame->restoreProc = restoreProc;
  State().frames.push_back(frame);
}

void ASPopExceptionFrame() {
  auto& frames = State().frames;
  if (!frames.empty()) frames.pop_back();
}

ASErrorCode ASGetErrorCode() { return State().current.code; }
ASErrorCode ASGetExceptionErrorCode() { return State().current.code; }

void ASRaise(ASErrorCode error) { throw Error(error); }

ASErrorCode ASRegisterErrorString(ASInt32 severity, const char* errorString) {
  auto& state = State();
  // Registered errors are at least of severity 1, so that their codes are >= 0x10000000.
  if (severity < ErrSuppressable) severity = ErrSuppressable;
  if (severity > 15) severity = ErrSevere;
  std::string text = errorString ? errorString : "";
  auto key = std::make_pair(severity, text);
  auto it = state.registered.find(key);
  if (it != state.registered.end()) return it->second;
  if (state.nextRegistered > 0xFFFF) throw Error(genErrNoMemory);
  ASErrorCode code = ErrBuildCode(severity, ErrSysRegistered, state.nextRegistered++);
  state.registered[key] = code;
  state.texts[code] = text;
  return code;
}

const char* ASGetErrorString(ASErrorCode errorCode, char* buffer, ASSize_t lenBuffer) {
  if (!buffer || lenBuffer == 0) return buffer;
  // The current error's own text tells why it happened; any other code answers its plain text.
  const CurrentError& current = State().current;
  std::string text = errorCode == current.code && !current.reason.empty() ? current.text : ErrorText(errorCode);
  size_t n = text.size();
  if (n > lenBuffer - 1) {
    n = lenBuffer - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole characters only
  }
  text.copy(buffer, n);
  buffer[n] = '\0';
  return buffer;
}

}  // namespace api
}  // namespace host
