// Menus loaded from menu resources, and the menu bar of a window (CWnd::SetMenu / GetMenu), as a model:
// nothing is drawn, and an item is chosen by sending its command (WM_COMMAND with its id) to the window.
// The Windows layer has no menus: the window's menu bar is kept here.
#pragma once

#include <memory>

#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"
#include "platform/win/WinTypes.h"

#ifndef MF_BYCOMMAND
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L
#endif

struct QvMenuModel;

class QV_MFC_API CMenu : public CObject {
 public:
  CMenu();
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }

  // The menu of the resource (the most recently loaded module first); FALSE when there is none or this
  // object holds a menu already.
  BOOL LoadMenu(UINT nIDResource);
  BOOL DestroyMenu();

  // -1 without a menu.
  int GetMenuItemCount() const;
  // The command id of the item at the position: 0 for a separator, -1 for a popup or no item.
  UINT GetMenuItemID(int nPos) const;
  // The item's text, found by command id or (MF_BYPOSITION) by position; its length, 0 when not found.
  int GetMenuString(UINT nIDItem, CStringA& rString, UINT nFlags) const;
  // MF_ flags of the item (popup, separator, grayed, checked); (UINT)-1 when not found.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  // The popup at the position, owned by this menu; null for other items.
  CMenu* GetSubMenu(int nPos) const;

 private:
  std::unique_ptr<QvMenuModel> m_owned;
};
