// Windows, window classes and the thread's message queue, as an in-memory table: nothing is drawn and
// nothing ever blocks. A window is a record (class, text, style, position, parent, id, procedure); the
// controls of dialogs are windows whose class procedures are the class library's control models.
//
// Every window procedure of the layer is a narrow (UTF-8) procedure: the wide calls translate the text
// messages, as Windows does for a window of the other width.
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinShowCommands.h"
#include "platform/win/WinTypes.h"

typedef WORD ATOM;
typedef POINT* LPPOINT;
typedef int* LPINT;
typedef HANDLE HRGN;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define MAKEWPARAM(l, h) static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKELPARAM(l, h) static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h)))
#define MAKEINTRESOURCEA(i) reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i)))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

struct WINDOWINFO {
  DWORD cbSize;
  RECT rcWindow;
  RECT rcClient;
  DWORD dwStyle;
  DWORD dwExStyle;
  DWORD dwWindowStatus;
  UINT cxWindowBorders;
  UINT cyWindowBorders;
  ATOM atomWindowType;
  WORD wCreatorVersion;
};

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020E
// Key-state flags of mouse messages and the client-area hit-test code of WM_SETCURSOR.
#define MK_LBUTTON 0x0001
#define HTCLIENT 1
#define WM_USER 0x0400
#define WM_APP 0x8000

// PeekMessage.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// SetWindowPos.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
#define HWND_MESSAGE (reinterpret_cast<HWND>(-3))

// Get/SetWindowLong.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_USER 16

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_STATICEDGE 0x00020000L
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// Dialog styles.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_NOCHILDREN 0x0040
#define RDW_UPDATENOW 0x0100
#define RDW_FRAME 0x0400

// Dialog and message-box results.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDC_STATIC (-1)

// Window classes and windows.
QV_WINAPI ATOM RegisterClassA(const WNDCLASSA* wndClass);
QV_WINAPI BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
QV_WINAPI HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                               int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                               LPVOID param);
QV_WINAPI BOOL DestroyWindow(HWND hwnd);
QV_WINAPI BOOL IsWindow(HWND hwnd);
QV_WINAPI HWND FindWindowA(LPCSTR className, LPCSTR windowName);
QV_WINAPI HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
QV_WINAPI int GetClassNameA(HWND hwnd, LPSTR className, int maxCount);
QV_WINAPI HWND GetParent(HWND hwnd);
QV_WINAPI HWND SetParent(HWND hwnd, HWND newParent);
QV_WINAPI BOOL IsChild(HWND parent, HWND hwnd);
QV_WINAPI HWND GetWindow(HWND hwnd, UINT cmd);
QV_WINAPI HWND GetDesktopWindow();
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// State.
QV_WINAPI BOOL ShowWindow(HWND hwnd, int cmdShow);
QV_WINAPI BOOL IsWindowVisible(HWND hwnd);
QV_WINAPI BOOL IsIconic(HWND hwnd);
QV_WINAPI BOOL EnableWindow(HWND hwnd, BOOL enable);
QV_WINAPI BOOL IsWindowEnabled(HWND hwnd);
QV_WINAPI BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
QV_WINAPI BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
QV_WINAPI BOOL GetWindowRect(HWND hwnd, LPRECT rect);
QV_WINAPI BOOL GetClientRect(HWND hwnd, LPRECT rect);
QV_WINAPI BOOL GetWindowInfo(HWND hwnd, WINDOWINFO* info);
QV_WINAPI BOOL ScreenToClient(HWND hwnd, POINT* point);
QV_WINAPI BOOL ClientToScreen(HWND hwnd, POINT* point);
QV_WINAPI LONG GetWindowLongA(HWND hwnd, int index);
QV_WINAPI LONG SetWindowLongA(HWND hwnd, int index, LONG value);
QV_WINAPI LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
QV_WINAPI LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
QV_WINAPI int GetDlgCtrlID(HWND hwnd);
QV_WINAPI HWND GetDlgItem(HWND dialog, int id);
QV_WINAPI HWND SetFocus(HWND hwnd);
QV_WINAPI HWND GetFocus();
QV_WINAPI HWND GetActiveWindow();
QV_WINAPI BOOL SetForegroundWindow(HWND hwnd);
QV_WINAPI BOOL RedrawWindow(HWND hwnd, LPCRECT updateRect, HRGN updateRegion, UINT flags);
QV_WINAPI BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
QV_WINAPI BOOL UpdateWindow(HWND hwnd);

// Text.
QV_WINAPI BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
QV_WINAPI BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
QV_WINAPI int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount);
QV_WINAPI int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
QV_WINAPI int GetWindowTextLengthA(HWND hwnd);
QV_WINAPI int GetWindowTextLengthW(HWND hwnd);

// Dialog items.
QV_WINAPI BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
QV_WINAPI UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount);
QV_WINAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
QV_WINAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
QV_WINAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check);
QV_WINAPI UINT IsDlgButtonChecked(HWND dialog, int id);
QV_WINAPI BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
QV_WINAPI LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Ends a dialog: remembers the result and hides the window (the class library's dialogs read it back).
QV_WINAPI BOOL EndDialog(HWND dialog, INT_PTR result);

// Messages.
QV_WINAPI LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QV_WINAPI void PostQuitMessage(int exitCode);
QV_WINAPI BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
QV_WINAPI BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Never waits: with nothing queued it answers as if the quit message had been posted (returns 0),
// because on this platform no message could ever arrive while the thread waits.
QV_WINAPI BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
QV_WINAPI LRESULT DispatchMessageA(const MSG* msg);
QV_WINAPI LRESULT DispatchMessageW(const MSG* msg);
QV_WINAPI BOOL TranslateMessage(const MSG* msg);
QV_WINAPI UINT RegisterWindowMessageA(LPCSTR name);

// Timers: recorded; nothing fires by itself (tests and drivers fire them with QvFireTimer).
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
QV_WINAPI UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
QV_WINAPI BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Delivers one tick of a timer that is set (WM_TIMER, or its procedure); false when it is not set.
QV_WINAPI bool QvFireTimer(HWND hwnd, UINT_PTR id);

// Cursors: recorded values, nothing is shown.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
QV_WINAPI HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
QV_WINAPI HCURSOR SetCursor(HCURSOR cursor);
QV_WINAPI HCURSOR GetCursor();
QV_WINAPI BOOL GetCursorPos(POINT* point);
QV_WINAPI BOOL SetCursorPos(int x, int y);
QV_WINAPI HICON CopyIcon(HICON icon);
QV_WINAPI BOOL DestroyCursor(HCURSOR cursor);
// The resource id a cursor handle was loaded from (0 for none): what tests read back.
QV_WINAPI UINT QvCursorResourceId(HCURSOR cursor);
// Icons: a handle per resource id, as recorded values.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_ERROR MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_WARNING MAKEINTRESOURCEA(32515)
#define IDI_INFORMATION MAKEINTRESOURCEA(32516)
QV_WINAPI HICON LoadIconA(HINSTANCE instance, LPCSTR name);
QV_WINAPI BOOL DestroyIcon(HICON icon);
QV_WINAPI UINT QvIconResourceId(HICON icon);
inline HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconA(instance, name); }

inline HWND FindWindow(LPCSTR className, LPCSTR windowName) { return FindWindowA(className, windowName); }
inline LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(hwnd, message, wParam, lParam);
}
inline BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hwnd, message, wParam, lParam);
}
inline BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  return PeekMessageA(msg, hwnd, filterMin, filterMax, removeFlags);
}
inline BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetMessageA(msg, hwnd, filterMin, filterMax);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }
inline LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongA(hwnd, index, value); }
inline BOOL SetWindowText(HWND hwnd, LPCSTR text) { return SetWindowTextA(hwnd, text); }
inline int GetWindowText(HWND hwnd, LPSTR text, int maxCount) { return GetWindowTextA(hwnd, text, maxCount); }
inline int GetClassName(HWND hwnd, LPSTR className, int maxCount) { return GetClassNameA(hwnd, className, maxCount); }
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadCursorA(instance, name); }

// Layer extras for tests and the host program.
// Number of messages waiting in the calling thread's queue.
QV_WINAPI size_t QvPendingMessageCount();
// Empties the calling thread's queue and its quit request (between tests).
QV_WINAPI void QvResetMessageQueue();
// The dialog result given to EndDialog, and whether EndDialog was called for the window.
QV_WINAPI bool QvDialogEnded(HWND dialog, INT_PTR* result);
// Clears the ended state (a modeless dialog shown again).
QV_WINAPI void QvDialogRestart(HWND dialog);
// The top-level windows, in creation order.
QV_WINAPI void QvTopLevelWindows(HWND* out, size_t* count, size_t max);
