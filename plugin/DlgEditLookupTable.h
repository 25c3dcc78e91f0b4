// "Edit Filename-to-Password Lookup Table": the per-file open passwords as text, one "file name, password"
// line per entry.
#pragma once

#include "platform/mfc/Mfc.h"

class CDlgEditLookupTable : public CDialog {
 public:
  explicit CDlgEditLookupTable(CWnd* pParent = nullptr);
  ~CDlgEditLookupTable() override;

  CMapStringToString* m_pFileMapping = nullptr;  // set by the opener; changed on OK
  CString m_text;
  CEdit m_textEdit;

  // The text form of a table: one line per entry, each field quoted (inner quotes doubled) when it holds a
  // comma or a quote, so that ParseTable reads every entry back unchanged.
  static CString FormatTable(const CMapStringToString& table);
  // Replaces the table by the entries of the text: lines of at least two comma-separated fields (quotes as
  // above), both trimmed, the file name lower-cased and made a valid file name; empty ones are skipped and
  // a later line wins over an earlier one with the same file name.
  static void ParseTable(const CString& text, CMapStringToString& table);
  // One field as FormatTable writes it.
  static CString QuoteField(const CString& field);

  static const int kMaxTextLength = 320000;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedOk();
  DECLARE_MESSAGE_MAP()
};
