// CAcrobatAction: readable descriptions: a label of what the action does and lines of detail.
#include "document/AcrobatAction.h"
#include "document/AcrobatDoc.h"
#include "foundation/HostMenusViews.h"
#include "foundation/HostText.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

CString Number(ASFixed value) {
  CString text;
  text.Format("%3.1f", static_cast<double>(ASFixedToFloat(value)));
  return text;
}

// The format must hold exactly one %s. The cast hands Format a plain character pointer, because a
// CString object must not travel through a variable argument list.
void AddLine(CStringArray& lines, const char* format, const CString& value) {
  CString line;
  line.Format(format, static_cast<const char*>(value));
  lines.Add(line);
}

// Adds the lines for one fit type and only the coordinates which that type uses. A null fit type
// is compared as empty text, so it matches no branch and adds nothing, as does a type without a
// branch here.
void AddFitLines(ASAtom fitType, const ASFixedRect& rect, ASFixed zoom, CStringArray& lines) {
  const CString fit(fitType == ASAtomNull ? "" : ASAtomGetString(fitType));
  if (fit == "Fit") {
    lines.Add("Fit Page");
  } else if (fit == "FitB") {
    lines.Add("Fit Visible");
  } else if (fit == "FitBH" || fit == "FitH") {
    // Both types share the branch because each carries only a top coordinate; they differ in the
    // heading alone.
    lines.Add(fit == "FitBH" ? "Fit Width - Visible" : "Fit Width");
    AddLine(lines, "Top: %s pt", Number(rect.top));
  } else if (fit == "FitV") {
    lines.Add("Fit Height");
    AddLine(lines, "Left: %s pt", Number(rect.left));
  } else if (fit == "FitR") {
    lines.Add("Custom Zoom");
    AddLine(lines, "Left: %s pt", Number(rect.left));
    AddLine(lines, "Top: %s pt", Number(rect.top));
    AddLine(lines, "Right: %s pt", Number(rect.right));
    AddLine(lines, "Bottom: %s pt", Number(rect.bottom));
  } else if (fit == "XYZ") {
    // A zoom that IsInheritedZoom accepts is a marker rather than a scale, so printing it as a
    // number would mislead the reader.
    if (IsInheritedZoom(zoom))
      lines.Add("Inherit Zoom");
    else
      AddLine(lines, "Zoom factor: %s", Number(zoom));
    CString line;
    // The strings returned by Number are temporaries that live until the end of this statement,
    // which is long enough for Format to read them. Storing the pointers for later use would leave
    // them dangling.
    line.Format("Left: %s pt, Top: %s pt", static_cast<const char*>(Number(rect.left)),
                static_cast<const char*>(Number(rect.top)));
    lines.Add(line);
  }
}

// Relies on the codes of GetNewWindow: 1 is a new window and 2 the same window. An action without
// the entry gets no line at all.
void AddNewWindowLine(CAcrobatAction& action, const char* what, CStringArray& lines) {
  int value = 0;
  if (!action.GetNewWindow(&value)) return;
  CString line;
  line.Format(value == 1 ? "Open %s in a new window" : "Open %s in the same window", what);
  lines.Add(line);
}

// The lines of one kind; false where the kind's description needs something the action lacks.
bool Describe(CAcrobatAction& action, int kind, const CString& name, bool hasName, const CString& file,
              CStringA& kindText, CStringArray& lines) {
  int page = -1;
  ASAtom fitType = ASAtomNull;
  ASFixedRect rect{0, 0, 0, 0};
  ASFixed zoom = 0;
  // The case numbers are those of GetType, that is, the positions in kTypeSubtypes. Kinds without
  // a case here, such as 8 (Hide) or 0 (not in the table), end in the default branch.
  switch (kind) {
    case 1: {
      kindText = "Go to a page view";
      if (hasName) AddLine(lines, "Named destination: %s", name);
      // When no view can be read the result is false, although the label and perhaps the name line
      // are already filled in. Callers must go by the return value.
      if (!action.GetDestinationView(&page, &fitType, &rect, &zoom)) return false;
      CAcrobatDoc doc(action.m_document, true);
      CStringW label;
      doc.GetPageLabel(page, label);
      CString line;
      // The page index counts from 0 and the text from 1. Index 4 with the label "iii" in a
      // document of 10 pages gives "Page: iii (5 of 10)".
      line.Format("Page: %s (%d of %d)", static_cast<const char*>(CString(label)), page + 1, doc.GetNumPages());
      lines.Add(line);
      AddFitLines(fitType, rect, zoom, lines);
      return true;
    }
    case 2:
      kindText = "Go to a page view in another file";
      AddLine(lines, "File: %s", file);
      // A name takes precedence; the explicit view is read only where there is none. The page
      // count and label of the other file are not looked up, so only the page number is shown.
      if (hasName) {
        AddLine(lines, "Named destination: %s", name);
      } else if (action.GetDestinationView(&page, &fitType, &rect, &zoom)) {
        CString line;
        line.Format("Page: %d", page + 1);
        lines.Add(line);
        AddLine(lines, "Fit type: %s", CString(fitType == ASAtomNull ? "" : ASAtomGetString(fitType)));
        AddLine(lines, "Zoom: %s", Number(zoom));
      }
      AddNewWindowLine(action, "document", lines);
      return true;
    case 3:
      kindText = "Open a file";
      AddLine(lines, "File: %s", file);
      AddNewWindowLine(action, "file", lines);
      return true;
    case 4: {
      kindText = "Read an article";
      // With resolveFile set the text is empty for this kind, since GetDestinationFile fills a
      // path only for GoToR and Launch actions; the line is then left out.
      if (!file.IsEmpty()) AddLine(lines, "File: %s", file);
      // Only a name or string gives text here; an entry of another type yields null and no line.
      const char* thread = GetCosNameOrStringText(action.GetDictValue("D"));
      if (thread && *thread) AddLine(lines, "Destination thread: %s", thread);
      return true;
    }
    case 5:
      kindText = "Play a sound";
      lines.Add("No additional information is available");
      return true;
    case 6: {
      kindText = "Play a movie";
      CStringA title;
      if (action.GetDictValueText("T", title)) lines.Add(title);
      return true;
    }
    case 7: {
      kindText = "Open a web link";
      CStringW uri;
      if (!action.GetFullURI(uri)) return false;
      uri.Trim();
      AddLine(lines, "URL: %s", CString(uri));
      return true;
    }
    case 10: {
      kindText = "Run a JavaScript";
      CStringW script;
      action.GetJavaScript(script, false);
      // A script of up to 256 characters is shown whole. A longer one is cut to 253 characters
      // plus three dots, so the shown text is again 256 long.
      if (script.GetLength() <= 256) {
        lines.Add("JavaScript code:");
        lines.Add(CString(script));
      } else {
        lines.Add("JavaScript code (first 256 characters):");
        lines.Add(CString(script.Left(253) + u"..."));
      }
      return true;
    }
    case 11: {
      kindText = "Execute a menu item";
      const char* item = GetCosNameOrStringText(action.GetDictValue("N"));
      if (item == nullptr) return false;
      CString path;
      // The title path of the menu item is preferred; where it can't be found the raw item name is
      // shown instead.
      if (GetMenuItemTitlePath(item, path))
        lines.Add(path);
      else
        AddLine(lines, "Menu: %s", item);
      return true;
    }
    case 12: {
      kindText = "Go to attachment";
      if (!file.IsEmpty()) AddLine(lines, "File: %s", file);
      CStringW attachment;
      if (action.GetAttachmentName(attachment)) AddLine(lines, "Attachment: %s", CString(attachment));
      if (action.GetDestinationView(&page, &fitType, &rect, &zoom)) DescribeViewDestination(page, rect, fitType, zoom, lines);
      if (hasName) AddLine(lines, "Destination: %s", name);
      return true;
    }
    // The label carries the raw subtype, so kinds without their own text can still be told apart.
    default: {
      const ASAtom subtype = action.GetSubtype();
      kindText = "Action type: ";
      kindText += subtype == ASAtomNull ? "" : ASAtomGetString(subtype);
      return true;
    }
  }
}

}  // namespace

// Writes the page line, counted from 1 (index 0 becomes "Page: 1"), and then the lines of the fit
// type. The lines are appended, so a caller can add its own before and after, as the attachment
// case does.
bool DescribeViewDestination(int pageIndex, const ASFixedRect& rect, ASAtom fitType, ASFixed zoom, CStringArray& lines) {
  CString line;
  line.Format("Page: %d", pageIndex + 1);
  lines.Add(line);
  AddFitLines(fitType, rect, zoom, lines);
  return true;
}

// Both outputs are cleared first, so nothing of an earlier action remains on any failure. Gathers
// the name and file text up front and leaves the wording to Describe.
bool CAcrobatAction::GetReadableDescription(CStringA& kindText, CStringArray& lines, bool resolveFile) {
  kindText.Empty();
  lines.RemoveAll();
  if (!IsValid() || m_document == nullptr) return false;
  bool described = false;
  DURING
    const int kind = GetType();
    CString name;
    const bool hasName = GetDestinationName(m_action, name);
    CString file;
    // The flag chooses between the path resolved against the document's location and the text of
    // the file specification as it is stored. The message of GetDestinationFile is not used here.
    if (resolveFile) {
      CStringW path, message;
      GetDestinationFile(path, message);
      file = CString(path);
    } else {
      GetFileSpecText(file);
    }
    // The result goes through a variable because a return inside DURING would skip the removal of
    // the host's exception frame.
    described = Describe(*this, kind, name, hasName, file, kindText, lines);
  HANDLER
    kindText = "Unknown";
    // Only the label is replaced after an exception; lines added before it stay in the array.
    described = false;
  END_HANDLER
  return described;
}
