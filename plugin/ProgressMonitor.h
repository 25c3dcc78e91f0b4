// The progress monitor of the long loops: an interface, and the one implementation over a modeless
// dialog with a heading line, a status line, a progress bar and a Cancel button. Every update and the
// cancel test dispatch up to 101 waiting window messages, so the host stays responsive and the user's
// Cancel (which hides the dialog) is noticed by polling.
#pragma once

#include "platform/mfc/Mfc.h"

class CProgressMonitorWrapper {
 public:
  virtual ~CProgressMonitorWrapper() = default;
  virtual int Show() = 0;
  virtual int Hide() = 0;
  virtual int SetText(const char* text) = 0;
  virtual int SetSubText(const char* text) = 0;
  virtual int SetDuration(unsigned int n) = 0;
  virtual int SetCurrValue(unsigned int n) = 0;
  virtual bool IsCancelled() = 0;
};

class CDlgProgressMonitor : public CDialog {
 public:
  explicit CDlgProgressMonitor(UINT nIDTemplate);
  ~CDlgProgressMonitor() override;

  // Creates the dialog modeless and hidden, with the range, position and heading it holds.
  BOOL CreateModeless();
  void SetRange(int maximum);
  void SetPosition(int position);
  void SetHeading(const char* text);
  void SetStatus(const char* text);

  UINT m_templateId;
  int m_rangeMax = 100;
  int m_position = 1;
  CString m_heading = "Processing...";
};

class CCustomMonitor : public CProgressMonitorWrapper {
 public:
  CCustomMonitor() = default;
  ~CCustomMonitor() override;
  CCustomMonitor(const CCustomMonitor&) = delete;
  CCustomMonitor& operator=(const CCustomMonitor&) = delete;

  // Deletes a dialog it has, then makes a new one, hidden.
  void CreateDialog();
  int Show() override;
  int Hide() override;
  int SetText(const char* text) override;     // the status line
  int SetSubText(const char* text) override;  // the heading line
  int SetDuration(unsigned int n) override;
  int SetCurrValue(unsigned int n) override;
  // False without a dialog object; otherwise pumps, then true when the dialog is not visible (the user
  // pressed Cancel, or it was hidden or never shown).
  bool IsCancelled() override;
  bool HasDialog() const;

  CDlgProgressMonitor* GetDialog() const { return m_dialog; }

 private:
  CDlgProgressMonitor* m_dialog = nullptr;
};

// Dispatches waiting messages of the thread (any window, untranslated) until none is left or 101 were
// dispatched.
void PumpProgressMessages();
