// The file open and save dialogs, and the folder picker. Nothing is shown: the dialog records what it would
// show (title, filter, default name and extension, initial folder) and takes its answer from the file
// chooser queue (platform/win/WinUiAnswers.h); without an answer it is cancelled.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/ui/CDialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // descriptions and patterns, each ended by a NUL, the list by a second NUL
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};

class QV_MFC_API CFileDialog : public CDialog {
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
  ~CFileDialog() override;

  INT_PTR DoModal() override;

  OPENFILENAMEA m_ofn{};
  BOOL m_bOpenFileDialog;

  // The chosen file(s), in Windows form.
  CStringA GetPathName() const;
  CStringA GetFileName() const;
  CStringA GetFileExt() const;
  CStringA GetFileTitle() const;
  CStringA GetFolderPath() const;
  POSITION GetStartPosition() const;
  CStringA GetNextPathName(POSITION& pos) const;

 private:
  std::string m_filter;  // the filter with NULs in place of the bars
  std::string m_defExt;
  char m_fileBuffer[MAX_PATH] = {};
  std::vector<std::string> m_chosen;
};

class QV_MFC_API CFolderPickerDialog : public CDialog {
 public:
  explicit CFolderPickerDialog(LPCSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr,
                               DWORD dwSize = 0, BOOL fNonFileSystemFolders = FALSE);
  ~CFolderPickerDialog() override;
  INT_PTR DoModal() override;
  CStringA GetPathName() const { return CStringA(m_chosen.c_str()); }
  CStringA GetFolderPath() const { return GetPathName(); }

  std::string m_title;

 private:
  std::string m_initial;
  std::string m_chosen;
};
