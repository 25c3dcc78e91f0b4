// The rows of a report-style list view as the user sees them: the text of its first three columns
// and the image of each item.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinControls.h"

struct ListRow {
  std::string text[3];
  int image = -1;
};

inline std::vector<ListRow> ListRows(HWND list) {
  std::vector<ListRow> rows;
  const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    ListRow row;
    for (int col = 0; col < 3; ++col) {
      char buffer[512] = {};
      LVITEMA item{};
      item.iSubItem = col;
      item.pszText = buffer;
      item.cchTextMax = sizeof buffer;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      row.text[col] = buffer;
    }
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    row.image = item.iImage;
    rows.push_back(row);
  }
  return rows;
}
