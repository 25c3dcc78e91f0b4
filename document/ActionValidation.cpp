/*
 * Checks one action according to its subtype: the jump target first, then the file of a GoToR or
 * Launch action, then the address of a URI action, with a message appended to the caller's list
 * for each problem. Flags switch on further checks, such as those that look for the file or go on
 * line. The jump itself is tried last, so that a host error raised by it still counts. An invalid
 * action or a missing file specification ends the run early. The verdict is simply whether the
 * list is empty at the end.
 */
#include "document/ActionValidation.h"

#include "document/NamedDestinations.h"
#include "foundation/SearchPatterns.h"
#include "page/FileReference.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"
#include "platform/win/WinInet.h"
#include "platform/win/Windows.h"

namespace {

// `format` must hold exactly one %s, since a single string is passed for it.
CStringW Message(const char16_t* format, const CStringW& text) {
  CStringW message;
  message.Format(format, static_cast<LPCWSTR>(text));
  return message;
}

bool IsSubtype(ASAtom subtype, const char* name) { return subtype == ASAtomFromString(name); }

// Only a jump inside the document is performed: scripts, launches, menu items (Quit among them) and
// other kinds would act on the user's machine.
void PerformInView(CAcrobatAction& action, ASAtom subtype, CStringWArray& problems) {
  // EnsureDocument has to come before m_document is read below, and a null result means there is
  // nothing to jump in.
  if (!IsSubtype(subtype, "GoTo") || action.EnsureDocument() == nullptr) return;
  DURING
    AVDoc view = AVDocFromPDDoc(action.m_document);
    // A document that is not open in a view is passed over without a problem being recorded.
    if (view) AVDocPerformAction(view, action.m_action);
  HANDLER
    char buffer[256] = {0};
    // The host exception stops here and becomes one more problem, so the caller sees a message
    // instead of an exception.
    ASGetErrorString(ERRORCODE, buffer, sizeof buffer);
    problems.Add(CStringW(buffer));
  END_HANDLER
}

}  // namespace

// For an address that is not a web address `message` is left untouched; otherwise it is cleared
// first and filled on failure. The call waits for the server's answer.
bool ValidateUrlOnline(CAcrobatAction*, const CStringW& address, CStringW& message) {
  if (!IsWebUrl(address)) return true;
  message.Empty();
  HINTERNET session = InternetOpenA("URLValidator", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (session == nullptr) {
    message = u"Connection Failed or Syntax error";
    return false;
  }
  const CStringA url(address);
  HINTERNET request = InternetOpenUrlA(session, url, nullptr, 0, 0x80600100, 0);
  if (request == nullptr) {
    // The error code is read before the session is closed, because closing the handle could
    // replace it.
    message.Format(u"Failed to open URL %s, Error code: %d", static_cast<LPCWSTR>(address),
                   static_cast<int>(GetLastError()));
    InternetCloseHandle(session);
    return false;
  }
  DWORD status = 0, length = sizeof status, index = 0;
  const bool answered =
      HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, &index) != 0;
  // Both handles are closed before the answer is judged, the request before the session it belongs
  // to, so the returns below need no cleanup.
  InternetCloseHandle(request);
  InternetCloseHandle(session);
  const LPCWSTR a = address;
  const int code = static_cast<int>(status);
  // An ftp server has no status to give: the open succeeding is the answer.
  if (!answered && address.Left(4).CompareNoCase(u"ftp:") == 0) return true;
  if (!answered) {
    message.Format(u"Error loading URL: %s, No HTTP Status code returned by a server", a);
    return false;
  }
  switch (code) {
    // No other code passes: 204, for example, lands in the default branch and is reported with its
    // number.
    case 200: return true;
    case 302: message.Format(u"URL is causing redirection: %s (HTTP status code: %d)", a, code); break;
    case 400:
      message.Format(u"Error loading URL: %s, The request could not be understood by the server due to malformed "
                     u"syntax (HTTP status code: %d)",
                     a, code);
      break;
    case 404: message.Format(u"Error loading URL: %s, Page is not found (HTTP status code: %d)", a, code); break;
    case 503:
      message.Format(u"Error loading URL: %s, Server is not available, try again later (HTTP status code: %d)", a,
                     code);
      break;
    default: message.Format(u"Error loading URL: %s (HTTP Status code: %d)", a, code); break;
  }
  return false;
}

// Messages already in `problems` count against the result, so a caller that wants a verdict on
// this action alone must pass an empty list.
bool ValidateAction(CAcrobatAction* action, DWORD flags, CStringWArray& problems) {
  if (action == nullptr || !PDActionIsValid(action->m_action)) {
    problems.Add(u"No action specified.");
    return false;
  }
  const ASAtom subtype = PDActionGetSubtype(action->m_action);
  const PDDoc doc = action->EnsureDocument();
  int page = -1;
  const bool hasPage = action->GetTargetPage(&page);
  // A GoTo without a page can yield two messages: the general one, and one naming the destination
  // if the document does not have it.
  if (!hasPage && IsSubtype(subtype, "GoTo")) {
    problems.Add(u"Destination page is invalid.");
    CStringW name;
    if (CAcrobatAction::GetDestinationNameW(action->m_action, name) && !FindNamedDestination(doc, name, true))
      problems.Add(Message(u"Named destination \"%s\" does not exist.", name));
  }
  // `page` is zero-based. In a document of 10 pages, index 10 is reported as "Destination page 11
  // is out of bounds (1...10)." GoToR is left out because its page lies in another file.
  if (hasPage && page >= 0 && (flags & 0x2) && doc && page >= PDDocGetNumPages(doc) && IsSubtype(subtype, "GoTo")) {
    CStringW message;
    message.Format(u"Destination page %d is out of bounds (1...%d).", page + 1, static_cast<int>(PDDocGetNumPages(doc)));
    problems.Add(message);
  }
  if ((flags & 0x8) && page < 0 && !IsSubtype(subtype, "Thread"))
    problems.Add(u"Action is not linked to a page in the current document.");
  if (IsSubtype(subtype, "GoToR") || IsSubtype(subtype, "Launch")) {
    const CFileSpec fileSpec(PDFileSpecGetCosObj(PDActionGetFileSpec(action->m_action)));
    // Without a file specification there is no path to resolve or to quote, so the check ends
    // here.
    if (!fileSpec.IsValid()) {
      problems.Add(u"Destination file is not specified.");
      return false;
    }
    if ((flags & 0x4) && !fileSpec.ResolveAgainstDocument(doc)) {
      CStringW path;
      fileSpec.GetPathText(path, doc);
      problems.Add(Message(u"Destination file \"%s\" does not exist.", path));
    }
  }
  if (IsSubtype(subtype, "URI")) {
    CStringW address;
    action->GetFullURI(address);
    // Trimming first makes an address of nothing but spaces count as empty.
    address.Trim();
    if (address.IsEmpty()) {
      problems.Add(u"URL address is empty. Web links require a valid URL.");
    } else if (!HasUrlScheme(address)) {
      problems.Add(Message(u"URL address (%s) may be invalid. Valid URL should start with 'http', 'https', 'ftp', "
                           u"'file' or 'mailto'.",
                           address));
    } else {
      // A malformed address is noted but does not end the checks: the file and online tests below
      // still run.
      if (!IsUrl(address)) problems.Add(Message(u"URL address (%s) may be invalid. It does not conform to URL format.", address));
      CStringW path, rest;
      bool absolute = false;
      if (action->SplitFileURI(path, rest, absolute) && !action->CanResolvePath(path))
        problems.Add(Message(u"Destination file \"%s\" does not exist.", path));
      CStringW message;
      // The flag is tested first, so no connection is opened unless the caller asked for it.
      if ((flags & 0x10) && !ValidateUrlOnline(action, address, message)) problems.Add(message);
    }
  }
  // The jump is performed even when problems were recorded above. It must stay ahead of the
  // return, which counts the message of a failed jump.
  if (flags & 0x1) PerformInView(*action, subtype, problems);
  return problems.GetSize() == 0;
}

// A list of its own keeps entries already in `problems` out of the verdict, unlike in the wide
// version. The new messages are appended behind them.
bool ValidateActionA(CAcrobatAction* action, DWORD flags, CStringArray& problems) {
  CStringWArray found;
  const bool valid = ValidateAction(action, flags, found);
  for (INT_PTR i = 0; i < found.GetSize(); ++i) problems.Add(CStringA(found[i]));
  return valid;
}
