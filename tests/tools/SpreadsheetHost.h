// Tests of the spreadsheet dialog: the plug-in's handshake once per program (the dialog's alerts are the
// host's), a clean user interface for every test, records held by the test as the callbacks' context, and
// helpers that work the dialog as a user does.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PluginSession.h"
#include "TempTree.h"
#include "platform/win/WinUiAnswers.h"
#include "platform/win/WinWindow.h"
#include "resources/MetadataDialogIds.h"
#include "tools/DlgSpreadsheet.h"

// One cell as a load callback hands it over.
struct CellSpec {
  CellSpec(std::u16string t, std::string k = std::string(), bool r = false, COLORREF b = 0xFFFFFF, COLORREF f = 0)
      : text(std::move(t)), key(std::move(k)), readOnly(r), back(b), fore(f) {}
  std::u16string text;
  std::string key;
  bool readOnly;
  COLORREF back;
  COLORREF fore;
};

// The callbacks' context: the rows to load, and what the save callback received.
struct Records {
  std::vector<std::vector<CellSpec>> rows;
  std::vector<int> loaded;                               // record indexes in the order loaded
  std::map<int, std::vector<std::pair<std::string, std::u16string>>> saved;  // key and text per cell
  std::map<int, std::vector<bool>> savedReadOnly;
  std::vector<int> saveOrder;
  std::function<void(int)> onLoad;  // called before each record is loaded
};

bool LoadRecord(int record, CSpreadsheetRow& row, void* context);
bool SaveRecord(int record, CSpreadsheetRow& row, void* context);

CSpreadsheetColumn Column(const char16_t* title, int width = 100, bool numeric = false, bool readOnly = false);
// Filename (read-only), Title, Subject, Author, Keywords, Creator, Producer.
CSpreadsheetRow MetadataColumns();
// A row of the metadata columns for one file.
std::vector<CellSpec> MetadataRow(const std::u16string& file, const std::u16string& title,
                                  const std::u16string& subject = u"", const std::u16string& author = u"",
                                  bool editable = true);

class SpreadsheetHost : public qvtest::PluginSession {
 protected:
  void SetUp() override { QvUiReset(); }
  // The clipboard is the process's: what a test left there is released.
  void TearDown() override;

  // Wires the records to the dialog and runs it with the driver; the dialog's result.
  INT_PTR Run(CDlgSpreadsheet& dlg, Records& records, const std::function<void(HWND)>& driver);

  // A user's actions on the grid and the menu bar.
  static void TypeInCell(CDlgSpreadsheet& dlg, int row, int col, const std::string& text);
  static void Command(CDlgSpreadsheet& dlg, UINT id);
  static std::u16string Cell(const CDlgSpreadsheet& dlg, int row, int col) {
    return dlg.m_Grid.GetItemText(row, col).Std();
  }
  static std::vector<std::u16string> Headers(const CDlgSpreadsheet& dlg);
  static std::vector<std::u16string> ColumnTexts(const CDlgSpreadsheet& dlg, int col);
  static std::vector<QvUiRecord> Shown(const std::string& kind);
  static std::string LastText(const std::string& kind);

  qvtest::TempTree m_tree;
};
