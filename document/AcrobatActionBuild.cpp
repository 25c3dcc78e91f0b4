// CAcrobatAction: a host action built from one action written in the action text form.
#include "document/AcrobatAction.h"
#include "foundation/PaperSizes.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// The fit type, rectangle and zoom of the record's view: the mode's own for modes 0 to 5 with the given
// rectangle, the record's for mode 6.
ASAtom ChooseView(const CActionParseResult& record, const ASFixedRect& box, ASFixedRect& rect, ASFixed& zoom) {
  if (record.ViewMode == 6) {
    rect = record.Rect;
    zoom = record.Zoom;
    return record.FitType;
  }
  rect = box;
  return GetFitTypeForViewMode(record.ViewMode, &zoom);
}

// The index must lie inside the document. CreateFromParsedText calls this only after comparing it
// with the page count, and the acquired page has to be released once its box has been read.
ASFixedRect MediaBoxOf(PDDoc doc, int pageIndex) {
  ASFixedRect box{0, 0, 0, 0};
  PDPage page = PDDocAcquirePage(doc, pageIndex);
  PDPageGetMediaBox(page, &box);
  PDPageRelease(page);
  return box;
}

}  // namespace

// Parses a single action, then hands its parts to the creator for its kind. The object is bound to
// the document before parsing, so it stays bound when the result is false.
bool CAcrobatAction::CreateFromParsedText(PDDoc doc, const CStringW& text, CStringW& message, WCHAR separator) {
  m_document = doc;
  CActionParseResult record;
  if (!ParseSingleActionText(text, record, separator)) {
    message = u"Incorrect action description. Cannot parse action.";
    return false;
  }
  bool made = false;
  DURING
    ASFixedRect rect{0, 0, 0, 0};
    ASFixed zoom = 0;
    switch (record.Kind) {
      case 1: {
        const int pages = PDDocGetNumPages(doc);
        // A page inside the document wins over a name. With 10 pages, 0 to 9 pass; -1 or 10 falls
        // back to the destination name, and it is an error only when there is no name either.
        if (record.PageIndex < 0 || record.PageIndex >= pages) {
          if (record.DestName.IsEmpty()) {
            message = u"Destination page number does not exist.";
          } else {
            // SetNamedDestinationW writes into m_action, so the GoTo action has to exist first.
            m_action = PDActionNew(doc, ASAtomFromString("GoTo"));
            made = SetNamedDestinationW(record.DestName);
          }
          break;
        }
        const ASAtom fitType = ChooseView(record, MediaBoxOf(doc, record.PageIndex), rect, zoom);
        made = CreateGoToPage(doc, record.PageIndex, fitType, &rect, zoom);
        break;
      }
      case 2:
        // Only a negative index is turned down: the other file is not opened here, so there is no
        // page count to compare with.
        if (record.PageIndex < 0) {
          if (record.DestName.IsEmpty())
            message = u"Destination page number is incorrect.";
          else
            made = CreateFileAction(doc, record.FilePath, record.DestName);
        } else {
          ASFixedRect letter;
          GetPageSizeRect(kLetterPageSizeId, letter);  // pages of other files are taken as Letter
          const ASAtom fitType = ChooseView(record, letter, rect, zoom);
          made = CreateGoToRemoteFileView(doc, record.FilePath, record.PageIndex, fitType, &rect, zoom);
        }
        // The value goes into the new action's dictionary, so this waits for success. Its own
        // result does not change the outcome.
        if (made) SetNewWindow(record.NewWindow);
        break;
      case 3:
        made = CreateLaunch(doc, record.FilePath);
        if (made) SetNewWindow(record.NewWindow);
        break;
      case 7: {
        CStringW uri = record.Uri;
        // "a,b" is stored as "a%2Cb"; CreateURIW keeps the percent sign because it encodes only
        // characters beyond ASCII.
        uri.Replace(u",", u"%2C");
        made = CreateURIW(doc, uri);
        break;
      }
      case 10: made = CreateJavaScript(doc, record.Script); break;
      case 11: made = CreateNamedW(doc, record.MenuItem); break;
      case 12:
        made = CreateGoToEmbeddedFromResult(doc, record);
        if (made) SetNewWindow(record.NewWindow);
        break;
      // Kinds without a creator here, such as 0 or the tool tip 14, give false and leave the
      // message alone.
      default: break;
    }
  // A host exception becomes a plain false, also without a message.
  HANDLER
    made = false;
  END_HANDLER
  return made;
}

bool CAcrobatAction::CreateFromTextW(PDDoc doc, const CStringW& text, WCHAR separator) {
  CStringW message;
  return CreateFromParsedText(doc, text, message, separator);
}

bool CAcrobatAction::CreateFromText(PDDoc doc, const CString& text, char separator) {
  // Going through unsigned char keeps a separator above 0x7F from being sign-extended: 0xA7
  // becomes 0x00A7, not 0xFFA7.
  return CreateFromTextW(doc, CStringW(text), static_cast<WCHAR>(static_cast<unsigned char>(separator)));
}
