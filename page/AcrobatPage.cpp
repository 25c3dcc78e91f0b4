#include "page/AcrobatPage.h"

#include "foundation/ExtensionIdentifier.h"
#include "platform/hostapi/HostFrame.h"

CAcrobatPage::CAcrobatPage()
    : m_pdPage(nullptr),
      m_pdeContent(nullptr),
      m_bContentAcquired(false),
      m_bBorrowed(false),
      m_bContentChanged(false),
      m_lastAnnot{0, 0},
      m_clipRect{0, 0, 0, 0},
      m_bClipSet(false) {}

CAcrobatPage::~CAcrobatPage() {
  Close();
  ClearElements();
}

void CAcrobatPage::Attach(PDPage page) {
  Close();
  m_pdPage = page;
}

void CAcrobatPage::AttachBorrowed(PDPage page) {
  Close();
  m_pdPage = page;
  m_bBorrowed = true;
}

void CAcrobatPage::Detach() {
  m_pdPage = nullptr;
  m_bContentAcquired = false;
  m_bBorrowed = false;
  m_bContentChanged = false;
}

void CAcrobatPage::Close() {
  DURING
    if (m_pdPage) {
      if (m_bContentAcquired && m_pdeContent) ReleaseContent();
      if (m_pdPage && !m_bBorrowed) PDPageRelease(m_pdPage);
    }
  HANDLER
  END_HANDLER
  m_pdPage = nullptr;
  m_bBorrowed = false;
}

bool CAcrobatPage::AcquireContent() {
  if (!m_pdPage) return false;
  if (m_bContentAcquired && m_pdeContent) return true;
  m_pdeContent = PDPageAcquirePDEContent(m_pdPage, gExtensionID);
  m_bContentAcquired = m_pdeContent != nullptr;
  return m_bContentAcquired;
}

bool CAcrobatPage::ReleaseContent() {
  if (!m_pdPage || !m_bContentAcquired || !m_pdeContent) return false;
  if (m_bContentChanged) {
    PDPageSetPDEContent(m_pdPage, gExtensionID);
    PDPageNotifyContentsDidChange(m_pdPage);
  }
  PDPageReleasePDEContent(m_pdPage, gExtensionID);
  m_bContentAcquired = false;
  m_bContentChanged = false;
  m_pdeContent = nullptr;
  return true;
}

bool CAcrobatPage::CommitContent() {
  if (!AcquireContent()) return false;
  PDPageSetPDEContent(m_pdPage, gExtensionID);
  PDPageNotifyContentsDidChange(m_pdPage);
  ReleaseContent();
  return true;
}
