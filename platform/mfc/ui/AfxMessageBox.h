// The class library's message boxes. Nothing is shown: the Windows layer records the box and answers it
// from its queue (platform/win/WinUiAnswers.h); the caption is the application's name.
#pragma once

#include "platform/mfc/AfxDefs.h"
#include "platform/mfc/CStringT.h"
#include "platform/win/WinUiAnswers.h"

// Without an icon in nType the box gets the class library's default icon for its buttons.
QV_MFC_API int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
QV_MFC_API int AfxMessageBox(const char16_t* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is the string resource nIDPrompt.
QV_MFC_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
QV_MFC_API LPCSTR AfxGetAppName();

// The class library's own prompts (its string resources), used by the data exchange.
#define AFX_IDP_PARSE_INT 0xF110
#define AFX_IDP_PARSE_REAL 0xF111
#define AFX_IDP_PARSE_INT_RANGE 0xF112
#define AFX_IDP_PARSE_REAL_RANGE 0xF113
#define AFX_IDP_PARSE_STRING_SIZE 0xF114
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115
#define AFX_IDP_PARSE_BYTE 0xF116
#define AFX_IDP_PARSE_UINT 0xF117
// The text of one of the prompts above; %1 and %2 are replaced by the arguments.
QV_MFC_API CStringA AfxFormatPrompt(UINT nIDPrompt, LPCSTR arg1 = nullptr, LPCSTR arg2 = nullptr);
