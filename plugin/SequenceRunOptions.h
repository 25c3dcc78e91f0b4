// The options of one unattended sequence run, with the table of alternative command names, and the record
// of one file conversion (to PDF when a sequence opens a non-PDF input, from PDF when it saves its output in
// another format).
#pragma once

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CAcrobatDoc;

typedef CMap<ASAtom, ASAtom, ASAtom, ASAtom> CAtomToAtomMap;

class CSequenceRunOptions {
 public:
  // Fills the alternative command names.
  CSequenceRunOptions();
  ~CSequenceRunOptions();
  CSequenceRunOptions(const CSequenceRunOptions&) = delete;
  CSequenceRunOptions& operator=(const CSequenceRunOptions&) = delete;

  // The name to try when the host cannot make a command of `handlerName`; 0 when the table has none.
  ASAtom GetCurrentHandlerName(ASAtom handlerName) const;
  // The extensions (without the dot) of a list separated by "," or ";"; true when there is one.
  bool SetAllowedExtensions(const CString& list);

  bool m_bHasAlternativeInput;
  CString m_strAlternativeInput;
  bool m_bHasAlternativeOutput;
  CString m_strAlternativeOutput;
  CStringArray m_arrAllowedExtensions;
  bool m_bNoSubfolders;
  CAtomToAtomMap m_mapAlternativeNames;
};

// One conversion: to PDF, the input's path and the object that receives the document, the allowed handlers
// and the extension tried; from PDF, the document, the output path without its extension and the handler's
// identifier.
struct CConversionContext {
  CConversionContext();

  CAcrobatDoc* m_pDoc;
  CString m_strPath;
  CString m_strHandlerId;
  CStringArray m_arrHandlers;
  CString m_strExtension;
  bool m_bDone;
  // From PDF: the output path is made unique once its extension is known.
  bool m_bDontOverwrite;
};
