// The look and place of a table-of-contents page written as HTML from a document's bookmarks: style
// sheet, header, footer, the bookmark to the contents, the insertion page, even padding and a cover page
// file. Stored in a settings cabinet ("Version" 2) and, the texts and cover file only, in a template file
// ("Version" 1).
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

struct CTocSettings {
  CTocSettings();

  CStringW CSS;
  CStringW Header;
  CStringW Footer;
  CStringW Bookmark;
  bool PadToEven;
  int InsertTOCAtPage;
  bool InsertCoverPage;
  CStringW CoverPageFile;
};

// The default style sheet (page numbers behind dot leaders, one rule per level 1 to 8), header and
// footer; always true.
bool GetDefaultTocTemplate(CStringW& css, CStringW& header, CStringW& footer);
void ResetTocSettings(CTocSettings& settings);
// Every field is set; missing keys give empty texts, false and 0 (not the defaults).
void LoadTocSettings(CTocSettings& settings, ASCab cab);
// Writes into the cabinet without emptying it first.
void SaveTocSettings(const CTocSettings& settings, ASCab cab);
// False, and five empty outputs, when the file holds no cabinet.
bool LoadTocTemplate(const CStringW& path, CStringW& css, CStringW& header, CStringW& footer, CStringW& bookmark,
                     CStringW& coverPageFile);
// False when the file could not be written.
bool SaveTocTemplate(const CStringW& path, const CStringW& css, const CStringW& header, const CStringW& footer,
                     const CStringW& bookmark, const CStringW& coverPageFile);
