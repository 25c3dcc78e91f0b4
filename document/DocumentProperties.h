// The document properties of the metadata export: 23 named values per document (narrow or wide), the
// page boxes of a document, and the texts several metadata views share.
#pragma once

#include "platform/hostapi/HostCalls.h"
#include "platform/mfc/Mfc.h"

struct CDocumentProperty {
  CString name;
  CString value;
  bool flag = false;
};

struct CDocumentPropertyW {
  CString name;
  CStringW value;
  bool flag = false;
};

struct CPageBoxInfo {
  ASFixedRect cropBox{0, 0, 0, 0};
  ASInt16 rotation = 0;
  ASInt32 reserved = 0;
};

class CAcrobatDoc;

// Appends the 23 property names with empty values; the array is not emptied first. True.
bool GetDocumentPropertyNames(CArray<CDocumentProperty>& properties);

// A host file time in the locale's date and time form ("%c", local time); false when the time cannot
// be represented.
bool FormatFileItemTime(const ASTimeRec& time, CString& text);

// The restriction texts that apply to the document, joined by "," (empty when none).
CString GetSecurityRestrictionsText(const CAcrobatDoc& doc);
