// Operations on the standard controls of the plug-in's dialogs, through window messages on the control's
// window: combo boxes with item data, list and tree views, rich edits (UTF-16 texts), fonts derived from a
// window's font, numbers in window texts, tooltips and re-creating a control.
#pragma once

#include "platform/mfc/Mfc.h"

// Combo boxes.
int AddComboItemWithData(CWnd& combo, const char* text, DWORD data);
DWORD GetSelectedComboItemData(CWnd& combo, DWORD defaultData);
bool SelectComboItemByData(CWnd& combo, DWORD data);
void FillFontCombo(CWnd& combo);
// The fourteen stamp face names, each with its font index as data; the first selected.
void FillStandardFontCombo(CWnd& combo);
void FillPageSubsetCombo(CWnd& combo);

// List views.
int FindListItemByText(CWnd& list, const WCHAR* text);
LRESULT GetListItemTextW(CWnd& list, int item, int subItem, CStringW& text);
int InsertListColumnW(CWnd& list, int column, const WCHAR* title, int width);
BOOL SetListItemTextW(CWnd& list, int item, int subItem, const WCHAR* text);
BOOL SetListItemTextAndImageW(CWnd& list, int item, int subItem, const WCHAR* text, int image);
int SelectListItem(CWnd& list, int index);
void BeginControlUpdate(CWnd& control);
void EndControlUpdate(CWnd& control);

// Tree views.
BOOL SetTreeItemTextW(CWnd& tree, HTREEITEM item, const WCHAR* text);

// Rich edits: the last position -1 means the end of the text.
void GetRichEditTextRangeW(CWnd& edit, CStringW& text, LONG first, LONG last);
void GetRichEditTextW(CWnd& edit, CStringW& text);
void SetRichEditTextRangeW(CWnd& edit, const WCHAR* text, LONG first, LONG last);
void SetRichEditTextW(CWnd& edit, const WCHAR* text);
void SetRichEditTextRangeWithFormatW(CWnd& edit, const WCHAR* text, LONG first, LONG last, CHARFORMAT2A& format);
void SetRichEditTextWithFont(CWnd& edit, const WCHAR* text, const char* face, int points);
void ReplaceRichEditSelectionW(CWnd& edit, const WCHAR* text);
void PasteClipboardIntoRichEdit(CWnd& edit);
bool FindRichEditTextW(CWnd& edit, const WCHAR* text, FINDTEXTEXW& find, LONG first, LONG last);

// Fonts and windows.
int GetWindowFontHeight(CWnd* window);
// Weight 700 (bold) or 400 from the window font's height plus `heightChange`; nothing when that is 0.
void CreateBoldFont(CWnd* window, CFont& font, int heightChange, const char* face);
void CreateNormalFont(CWnd* window, CFont& font, int heightChange, const char* face);
int GetWindowInt(CWnd* window, int low, int high, int defaultValue);
void SetWindowInt(CWnd* window, int number);
HWND CreateToolTip(int controlId, HWND dialog, const char* text);
// The tooltip text of one control of a dialog.
struct CToolTipText {
  int ControlId;
  const char* Text;
};
// Answers a tooltip's text request (TTN_NEEDTEXTA or TTN_NEEDTEXTW) about a tool known by its window
// with the table's text for that window's control; false, the request untouched, for any other request.
bool AnswerToolTipRequest(NMHDR* request, const CToolTipText* texts, size_t count);
void RecreateControl(CWnd& control, CWnd* parent, int newId);
