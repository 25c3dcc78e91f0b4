// CAcrobatPage: one host page held by a stack object. A page that comes through Attach is owned and given
// back by Close and by the destructor; one that comes through AttachBorrowed belongs to the caller.
//
// Only the page binding is here so far; the content protocol (AcquireContent, ReleaseContent,
// CommitContent), the element list and the page operations come with the page model.
#pragma once

#include "platform/hostapi/HostTypes.h"

class CAcrobatPage {
 public:
  CAcrobatPage();
  virtual ~CAcrobatPage();
  CAcrobatPage(const CAcrobatPage&) = delete;
  CAcrobatPage& operator=(const CAcrobatPage&) = delete;

  // Both give back what the wrapper held first.
  void Attach(PDPage page);
  void AttachBorrowed(PDPage page);
  // Forgets the page without a host call.
  void Detach();
  // Releases an owned page; afterwards the wrapper holds none, also when the host raised.
  void Close();

  PDPage GetPage() const { return m_pdPage; }
  // 0-based; -1 without a page.
  int GetPageNumber() const;

  PDPage m_pdPage;
  PDEContent m_pdeContent;
  bool m_bContentAcquired;
  bool m_bBorrowed;
  bool m_bContentChanged;
};
