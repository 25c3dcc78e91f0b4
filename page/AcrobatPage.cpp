#include "page/AcrobatPage.h"

#include "platform/hostapi/HostFrame.h"

CAcrobatPage::CAcrobatPage()
    : m_pdPage(nullptr), m_pdeContent(nullptr), m_bContentAcquired(false), m_bBorrowed(false), m_bContentChanged(false) {}

CAcrobatPage::~CAcrobatPage() { Close(); }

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
  m_pdeContent = nullptr;
  m_bContentAcquired = false;
  m_bBorrowed = false;
  m_bContentChanged = false;
}

void CAcrobatPage::Close() {
  DURING
    if (m_pdPage && !m_bBorrowed) PDPageRelease(m_pdPage);
  HANDLER
  END_HANDLER
  m_pdPage = nullptr;
  m_bBorrowed = false;
}

int CAcrobatPage::GetPageNumber() const {
  if (!m_pdPage) return -1;
  return PDPageGetNumber(m_pdPage);
}
