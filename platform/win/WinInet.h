// Internet access (WinINet) over libcurl: a session handle, opening a URL, reading the answer's status and
// headers, closing handles.
//
// Opening an http or https address sends a GET and stops once the headers of the final answer have arrived;
// the body is not read. Redirections are followed unless INTERNET_FLAG_NO_AUTO_REDIRECT is given (then the
// redirecting answer is the result), and only to http and https addresses. ftp addresses are checked for
// existence without a download. The connect time-out (name lookup included) is 60 s and the receive
// time-out 30 s until INTERNET_OPTION_CONNECT_TIMEOUT or INTERNET_OPTION_RECEIVE_TIMEOUT say otherwise (on
// the session, or process-wide with a null handle). The preconfigured access type takes its proxy from the
// environment (http_proxy, HTTPS_PROXY, ALL_PROXY, NO_PROXY).
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000u
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_EXTENDED_ERROR 12003L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_INCORRECT_PASSWORD 12014L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_HTTP_INVALID_QUERY_REQUEST 12061L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_INVALID_CA 12045L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURITY_CHANNEL_ERROR 12157L

// The session. `proxy` is used with INTERNET_OPEN_TYPE_PROXY only.
QV_WINAPI HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// Opens an address; on failure null and GetLastError gives an ERROR_INTERNET_ code. `headers` are extra
// request header lines (CRLF-separated; length -1: up to the terminator).
QV_WINAPI HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                                     DWORD_PTR context);
// With HTTP_QUERY_FLAG_NUMBER the value as a 32-bit number, else as text with its terminator (*length
// receives the length without it; ERROR_INSUFFICIENT_BUFFER and the size needed when short).
QV_WINAPI BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index);
QV_WINAPI BOOL InternetCloseHandle(HINTERNET handle);
// The two time-outs, in milliseconds, as a DWORD.
QV_WINAPI BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length);
QV_WINAPI BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);

// Layer extra: the WinINet code for a libcurl result (as the failing calls set it).
QV_WINAPI DWORD QvInternetErrorFromCurl(int curlCode);
