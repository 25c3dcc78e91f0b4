// Graphics (GDI) over memory: device contexts, bitmaps and DIB sections, pens, brushes, fills, lines, blits,
// clipping, text drawn with FreeType in fonts that fontconfig resolves, bitmaps and icons loaded from BMP and
// ICO data, system metrics and colours.
//
// Nothing reaches a screen. A device context draws into the bitmap selected into it; a window's device
// context (GetDC, BeginPaint) draws into a 32-bit surface of the window's client size that the layer keeps
// per window, so that what a paint handler drew can be read back (GetPixel, BitBlt out of GetDC). The screen
// device context (GetDC(nullptr)) has no surface: drawing on it does nothing.
//
// Linux deviations:
// - Bitmaps hold 1, 24 or 32 bits per pixel; other depths are refused (ERROR_INVALID_PARAMETER).
// - Brushes are solid (or hollow); pens are solid lines (dash styles draw solid), wide pens draw squares.
// - StretchBlt samples the nearest source pixel whatever the stretch mode.
// - Clip regions are rectangles.
// - Fonts: the face name is looked up with fontconfig, which also knows the metric-compatible stand-ins
//   ("Arial", "Times New Roman" and "Courier New" resolve to the Liberation fonts). A face name made of a
//   family and style words ("Arial Bold Italic") resolves to the family in that style. A face fontconfig
//   cannot find falls back, as the Windows font mapper does, to a default face chosen by pitch and family:
//   "Courier New" for fixed pitch or FF_MODERN, "Times New Roman" for FF_ROMAN, otherwise "Arial". Bold and
//   italic are synthesised when the face has no such style. Escapement and the width of a logical font are not applied; characters the face
//   lacks are drawn as its missing-glyph box (there is no font linking).
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

#include <string>

typedef HANDLE HPEN;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef SIZE* LPSIZE;

#define CLR_INVALID 0xFFFFFFFFu

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER layout");

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Background modes, text alignment, text output options.
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xFFFFFFFFu
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// DrawText.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// Font pitch, family and quality beyond those in WinControls.h.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define FW_DONTCARE 0
#define FW_SEMIBOLD 600

// Device capabilities.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define RC_BITBLT 1
#define RC_DI_BITMAP 0x0080
#define RC_STRETCHBLT 0x0800

// System metrics: fixed values of a 1920 x 1080 screen at 96 dots per inch.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

// System colours (the default colours of a current Windows desktop).
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT

// Images (LoadImage). Resources are found by id in the resource tables of the loaded modules (any non-null
// instance); a null instance with LR_LOADFROMFILE names a file (Windows-form or Linux path).
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#endif
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_BITMAP 1419L
#define ERROR_INVALID_WINDOW_HANDLE 1400L

// Device contexts.
QV_WINAPI HDC CreateCompatibleDC(HDC hdc);
QV_WINAPI BOOL DeleteDC(HDC hdc);
QV_WINAPI HDC GetDC(HWND hwnd);
QV_WINAPI HDC GetWindowDC(HWND hwnd);
QV_WINAPI int ReleaseDC(HWND hwnd, HDC hdc);
QV_WINAPI HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
QV_WINAPI BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
QV_WINAPI HWND WindowFromDC(HDC hdc);
QV_WINAPI int GetDeviceCaps(HDC hdc, int index);

// Objects.
QV_WINAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
QV_WINAPI HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
QV_WINAPI BOOL DeleteObject(HGDIOBJ object);
QV_WINAPI HGDIOBJ GetStockObject(int index);
QV_WINAPI DWORD GetObjectType(HGDIOBJ object);
QV_WINAPI int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer) { return GetObjectA(object, size, buffer); }

// Bitmaps.
QV_WINAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// As the device's bitmaps: 32 bits for the screen and windows, the selected bitmap's depth for a memory
// device context (so one bit for a fresh memory device context, whose bitmap is the 1 x 1 monochrome one).
QV_WINAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// 1, 24 or 32 bits per pixel, BI_RGB; a negative height makes the rows run top-down. The section handle
// must be null (the bits are the layer's memory, zeroed, valid until the bitmap is deleted).
QV_WINAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                   DWORD offset);
// Copies scan lines out as a BI_RGB DIB of 1, 24 or 32 bits (the height's sign gives the row order; scan
// line 0 is the bottom row of a bottom-up DIB). With `bits` null and a bit count of 0 it fills in the
// header of the bitmap's own format.
QV_WINAPI int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                        UINT usage);
// The pixels in the device-dependent layout: rows top-down, each padded to 16 bits (bmWidthBytes).
QV_WINAPI LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
QV_WINAPI COLORREF GetPixel(HDC hdc, int x, int y);
QV_WINAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// Pens, brushes, regions.
QV_WINAPI HPEN CreatePen(int style, int width, COLORREF color);
QV_WINAPI HPEN CreatePenIndirect(const LOGPEN* pen);
QV_WINAPI HBRUSH CreateSolidBrush(COLORREF color);
QV_WINAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
QV_WINAPI HBRUSH GetSysColorBrush(int index);
QV_WINAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
QV_WINAPI HRGN CreateRectRgnIndirect(const RECT* rect);

// Drawing.
QV_WINAPI COLORREF SetBkColor(HDC hdc, COLORREF color);
QV_WINAPI COLORREF GetBkColor(HDC hdc);
QV_WINAPI int SetBkMode(HDC hdc, int mode);
QV_WINAPI int GetBkMode(HDC hdc);
QV_WINAPI BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
QV_WINAPI BOOL LineTo(HDC hdc, int x, int y);
QV_WINAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// `brush` may be a system colour index plus one, as on Windows.
QV_WINAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
QV_WINAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
QV_WINAPI BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
QV_WINAPI BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
QV_WINAPI BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                          int sh, DWORD rop);
#define COLORONCOLOR 3
#define HALFTONE 4
QV_WINAPI int SetStretchBltMode(HDC hdc, int mode);

// Clipping (device coordinates).
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR 0
QV_WINAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
QV_WINAPI int SelectClipRgn(HDC hdc, HRGN region);
QV_WINAPI int GetClipBox(HDC hdc, LPRECT rect);

// Fonts and text. Narrow text is UTF-8 and its counts are bytes; wide counts are UTF-16 units; -1 (DrawText)
// means up to the terminator.
QV_WINAPI HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                            DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                            DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
QV_WINAPI HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                            DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                            DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
struct LOGFONTA;
QV_WINAPI HFONT CreateFontIndirectA(const LOGFONTA* font);
inline HFONT CreateFontIndirect(const LOGFONTA* font) { return CreateFontIndirectA(font); }
QV_WINAPI COLORREF SetTextColor(HDC hdc, COLORREF color);
QV_WINAPI COLORREF GetTextColor(HDC hdc);
QV_WINAPI UINT SetTextAlign(HDC hdc, UINT align);
QV_WINAPI UINT GetTextAlign(HDC hdc);
QV_WINAPI BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
QV_WINAPI BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
QV_WINAPI BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                           const INT* dx);
QV_WINAPI BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                           const INT* dx);
// Returns the height of the text; with DT_CALCRECT draws nothing and sets the rectangle's right and bottom.
QV_WINAPI int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
QV_WINAPI int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
QV_WINAPI BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
QV_WINAPI BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
QV_WINAPI BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
QV_WINAPI int GetTextFaceA(HDC hdc, int count, LPSTR face);
inline BOOL TextOut(HDC h, int x, int y, LPCSTR t, int n) { return TextOutA(h, x, y, t, n); }
inline BOOL ExtTextOut(HDC h, int x, int y, UINT o, const RECT* r, LPCSTR t, UINT n, const INT* dx) {
  return ExtTextOutA(h, x, y, o, r, t, n, dx);
}
inline int DrawText(HDC h, LPCSTR t, int n, LPRECT r, UINT f) { return DrawTextA(h, t, n, r, f); }
inline BOOL GetTextExtentPoint32(HDC h, LPCSTR t, int n, LPSIZE s) { return GetTextExtentPoint32A(h, t, n, s); }
inline BOOL GetTextMetrics(HDC h, TEXTMETRICA* m) { return GetTextMetricsA(h, m); }
inline HFONT CreateFont(int h, int w, int e, int o, int wt, DWORD i, DWORD u, DWORD s, DWORD cs, DWORD op, DWORD cp,
                        DWORD q, DWORD pf, LPCSTR face) {
  return CreateFontA(h, w, e, o, wt, i, u, s, cs, op, cp, q, pf, face);
}

// System metrics and colours.
QV_WINAPI int GetSystemMetrics(int index);
QV_WINAPI DWORD GetSysColor(int index);

// Images and icons.
QV_WINAPI HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
inline HANDLE LoadImage(HINSTANCE i, LPCSTR n, UINT t, int cx, int cy, UINT f) { return LoadImageA(i, n, t, cx, cy, f); }
QV_WINAPI HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// Draws the icon scaled to cx x cy (0: its own size), blended by its alpha or masked by its mask.
QV_WINAPI BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background,
                          UINT flags);
QV_WINAPI BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// Layer extras.
// The resource lookup that LoadImage uses: the class-library layer installs the one over its resource
// tables; a test may install its own. Answers the bytes of a resource as its script embedded them (a BMP or
// ICO file) or false.
typedef bool (*QvResourceBytesFinder)(UINT id, const char* type, const unsigned char** data, size_t* size);
QV_WINAPI void QvSetResourceBytesFinder(QvResourceBytesFinder finder);
// Replaces one system metric (a value below 0 restores the fixed one), for tests of screen-size rules.
QV_WINAPI void QvSetSystemMetric(int index, int value);
// The number of live objects, device contexts included (tests check that callers release what they make).
QV_WINAPI size_t QvGdiObjectCount();
// The file of the face a font resolves to, and the family name fontconfig gives it.
QV_WINAPI bool QvResolvedFontFile(HFONT font, std::string* file, std::string* family);
// Initialises fontconfig once for the process (released at exit); false when it cannot start.
QV_WINAPI bool QvFontconfigReady();
