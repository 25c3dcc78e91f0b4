// A static text control turned into a link: coloured text, underlined while the mouse is over it, a hand
// cursor and a tooltip. A click opens the plug-in's help at the topic the link names, or, in web mode,
// opens the address through the shell; a link without an address calls its callback.
#pragma once

#include "platform/mfc/Mfc.h"

typedef void (*HyperLinkCallback)(HWND link, ULONG_PTR userData);

class CHyperLink : public CStatic {
 public:
  CHyperLink();
  ~CHyperLink() override;

  // Binds the control and sets it up (the attach step that the class library's subclassing runs).
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  BOOL SubclassWindow(HWND hWnd);
  virtual void PreSubclassWindow();
  BOOL DestroyWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void SetURL(const char* url);
  CString GetURL() const { return m_url; }
  // A hover colour of 0xFFFFFFFF means the system highlight colour.
  void SetColours(COLORREF link, COLORREF visited, COLORREF hover = 0xFFFFFFFF);
  COLORREF GetLinkColour() const { return m_linkColour; }
  COLORREF GetVisitedColour() const { return m_visitedColour; }
  COLORREF GetHoverColour() const { return m_hoverColour; }
  void SetVisited(bool visited = true);
  bool GetVisited() const { return m_visited; }
  void SetLinkCursor(HCURSOR cursor);
  HCURSOR GetLinkCursor() const { return m_cursor; }
  // -1 underlined only while hovering, 1 always, 0 never.
  void SetUnderline(int mode);
  int GetUnderline() const { return m_underline; }
  void SetAutoSize(bool autoSize = true);
  bool GetAutoSize() const { return m_adjustToFit; }
  void UpdateTooltip(const char* text);
  // Opens the address with the shell, falling back to the program registered for ".htm" files; the
  // shell's result code (above 32 on success).
  static INT_PTR GotoURL(const char* url, int showCommand);
  // "Unable to open hyperlink:\n\n" and the text for a failed shell result code.
  static CString ErrorText(INT_PTR code);

  // The colour the text is drawn in now, and the font it is drawn with.
  COLORREF CurrentTextColour() const;
  CFont* CurrentFont() { return m_currentUnderlined ? &m_underlineFont : &m_normalFont; }
  bool IsHovering() const { return m_hovering; }

  bool m_helpTopic = true;  // the address is a help topic
  HyperLinkCallback m_callback = nullptr;
  ULONG_PTR m_callbackData = 0;

 protected:
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClicked();
  DECLARE_MESSAGE_MAP()

 private:
  void AdjustSize();
  void UseUnderlinedFont(bool underlined);

  COLORREF m_linkColour = 0x800000;
  COLORREF m_visitedColour = 0x800000;
  COLORREF m_hoverColour = 0x3E3E3E;
  bool m_hovering = false;
  bool m_visited = false;
  int m_underline = -1;
  bool m_adjustToFit = true;
  CString m_url;
  CFont m_underlineFont;
  CFont m_normalFont;
  HCURSOR m_cursor = nullptr;
  CToolTipCtrl m_toolTip;
  UINT_PTR m_timerId = 100;
  bool m_fontsMade = false;
  bool m_currentUnderlined = false;
};

// Binding a link in a dialog's data exchange runs the link's set-up, as the class library's subclassing
// does for any control.
void DDX_Control(CDataExchange* pDX, int nIDC, CHyperLink& rControl);
