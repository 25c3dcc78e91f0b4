// CFileSpec: a host file specification made from a PDF file specification object; owns nothing.
#pragma once

#include "foundation/HostText.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CFileSpec {
 public:
  explicit CFileSpec(CosObj object);
  // The file reference under the action's "F" entry (a launch or remote go-to action).
  explicit CFileSpec(PDAction action);
  bool IsValid() const;
  // Whether the host finds the file it names from the folder of the document's file.
  bool ResolveAgainstDocument(PDDoc document) const;
  bool GetDIPath(CString& path) const;
  // Paths the caller releases (ASFileSysReleasePath on the default file system).
  ASPathName AcquirePathRelativeTo(ASPathName base) const;
  ASPathName AcquirePath(PDDoc document) const;
  bool GetPathText(CStringW& text, PDDoc document) const;
  bool GetPathASText(CASText& text, PDDoc document) const;

 private:
  PDFileSpec m_fileSpec;
};
