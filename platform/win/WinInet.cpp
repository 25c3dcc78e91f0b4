#include "platform/win/WinInet.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/WinError.h"
#include "platform/win/WinHandle.h"

namespace {

std::atomic<DWORD> g_connectTimeout{60000};
std::atomic<DWORD> g_receiveTimeout{30000};

struct Session : QvKernelObject {
  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string bypass;
  std::atomic<DWORD> connectTimeout{60000};
  std::atomic<DWORD> receiveTimeout{30000};
};

struct Request : QvKernelObject {
  bool http = true;
  long status = 0;
  std::string statusText;
  std::string rawHeaders;  // the final answer's header block, CRLF line ends
  std::vector<std::pair<std::string, std::string>> headers;
};

// What the header callback learns while the answer comes in.
struct Transfer {
  bool follow = false;
  bool done = false;  // the final answer's headers are complete
  long status = 0;
  std::string statusText;
  std::string raw;
  std::vector<std::pair<std::string, std::string>> headers;
  bool hasLocation = false;
  CURL* curl = nullptr;
  DWORD receiveTimeout = 0;
  bool connected = false;
  bool timedOut = false;
  std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
};

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool SameText(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  t->lastActivity = std::chrono::steady_clock::now();
  const std::string line(data, bytes);
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new answer (an interim one, or the next after a redirection) replaces what came before.
    t->raw.clear();
    t->headers.clear();
    t->hasLocation = false;
    const std::string statusLine = Trim(line);
    const size_t sp = statusLine.find(' ');
    t->status = sp == std::string::npos ? 0 : std::strtol(statusLine.c_str() + sp + 1, nullptr, 10);
    const size_t sp2 = sp == std::string::npos ? std::string::npos : statusLine.find(' ', sp + 1);
    t->statusText = sp2 == std::string::npos ? std::string() : statusLine.substr(sp2 + 1);
    t->raw = statusLine + "\r\n";
    return bytes;
  }
  if (Trim(line).empty()) {
    if (t->status == 0) return bytes;  // not HTTP (ftp replies)
    const bool interim = t->status >= 100 && t->status < 200;
    const bool redirected = t->follow && t->hasLocation &&
                            (t->status == 301 || t->status == 302 || t->status == 303 || t->status == 307 ||
                             t->status == 308);
    if (interim || redirected) return bytes;
    t->raw += "\r\n";
    t->done = true;
    return 0;  // stop here: the body is not wanted
  }
  const size_t colon = line.find(':');
  if (colon != std::string::npos) {
    const std::string name = Trim(line.substr(0, colon));
    t->headers.emplace_back(name, Trim(line.substr(colon + 1)));
    if (SameText(name, "Location")) t->hasLocation = true;
  }
  t->raw += Trim(line) + "\r\n";
  return bytes;
}

size_t OnBody(char*, size_t, size_t, void*) { return 0; }

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (!t->connected) {
    // The receive time-out runs from the connection on; until then the connect time-out applies.
    curl_off_t connectTime = 0;
    curl_easy_getinfo(t->curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    t->connected = connectTime > 0;
    t->lastActivity = now;
    return 0;
  }
  if (now - t->lastActivity > std::chrono::milliseconds(t->receiveTimeout)) {
    t->timedOut = true;
    return 1;
  }
  return 0;
}

// The scheme of an address, lower-cased; empty when it has none.
std::string Scheme(const char* url) {
  std::string s;
  for (const char* p = url; *p != '\0'; ++p) {
    if (*p == ':') return s;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!(std::isalnum(c) || ((c == '+' || c == '-' || c == '.') && !s.empty()))) return std::string();
    s.push_back(static_cast<char>(std::tolower(c)));
  }
  return std::string();
}

void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

DWORD QvInternetErrorFromCurl(int code) {
  switch (code) {
    case CURLE_OK: return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_LOGIN_DENIED: return ERROR_INTERNET_INCORRECT_PASSWORD;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_ACCESS_DENIED: return ERROR_INTERNET_EXTENDED_ERROR;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  EnsureCurl();
  auto s = std::make_shared<Session>();
  s->agent = agent != nullptr ? agent : "";
  s->accessType = accessType;
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    s->proxy = proxy != nullptr ? proxy : "";
    s->bypass = proxyBypass != nullptr ? proxyBypass : "";
  }
  s->connectTimeout = g_connectTimeout.load();
  s->receiveTimeout = g_receiveTimeout.load();
  return QvRegisterHandle(s);
}

HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR) {
  auto s = QvHandleAs<Session>(session);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (url == nullptr || *url == '\0') {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  const std::string scheme = Scheme(url);
  if (scheme != "http" && scheme != "https" && scheme != "ftp") {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  // Addresses curl's parser refuses (no host, blanks, bad ports) are not valid addresses.
  CURLU* parsed = curl_url();
  const CURLUcode parse = curl_url_set(parsed, CURLUPART_URL, url, 0);
  curl_url_cleanup(parsed);
  if (parse != CURLUE_OK) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  CURL* c = curl_easy_init();
  if (c == nullptr) {
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return nullptr;
  }
  Transfer t;
  t.curl = c;
  t.follow = !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT);
  t.receiveTimeout = s->receiveTimeout.load();
  const bool http = scheme != "ftp";
  curl_easy_setopt(c, CURLOPT_URL, url);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, t.follow ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s->connectTimeout.load()));
  if (http) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  }
  if (!s->agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, s->agent.c_str());
  if (s->accessType == INTERNET_OPEN_TYPE_DIRECT) {
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  } else if (s->accessType == INTERNET_OPEN_TYPE_PROXY) {
    curl_easy_setopt(c, CURLOPT_PROXY, s->proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, s->bypass.c_str());
  }
  struct curl_slist* list = nullptr;
  if (flags & INTERNET_FLAG_PRAGMA_NOCACHE) list = curl_slist_append(list, "Pragma: no-cache");
  if (headers != nullptr) {
    const std::string extra = headersLength == static_cast<DWORD>(-1) ? std::string(headers)
                                                                       : std::string(headers, headersLength);
    size_t start = 0;
    while (start < extra.size()) {
      size_t end = extra.find_first_of("\r\n", start);
      if (end == std::string::npos) end = extra.size();
      const std::string line = Trim(extra.substr(start, end - start));
      if (!line.empty()) list = curl_slist_append(list, line.c_str());
      start = end + 1;
    }
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(list);
  curl_easy_cleanup(c);
  auto r = std::make_shared<Request>();
  r->http = http;
  if (http && t.done) {
    r->status = t.status;
    r->statusText = t.statusText;
    r->rawHeaders = t.raw;
    r->headers = t.headers;
    return QvRegisterHandle(r);
  }
  if (!http && code == CURLE_OK) return QvRegisterHandle(r);
  if (t.timedOut) {
    SetLastError(ERROR_INTERNET_TIMEOUT);
  } else if (http && code == CURLE_OK) {
    SetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE);  // ended without a complete answer
  } else {
    SetLastError(QvInternetErrorFromCurl(code));
  }
  return nullptr;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index) {
  auto r = QvHandleAs<Request>(request);
  if (!r) return QvFail(ERROR_INVALID_HANDLE);
  if (!r->http) return QvFail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  if (length == nullptr) return QvFail(ERROR_INVALID_PARAMETER);
  const DWORD level = infoLevel & 0xFFFF;
  std::string value;
  bool found = true;
  switch (level) {
    case HTTP_QUERY_STATUS_CODE: value = std::to_string(r->status); break;
    case HTTP_QUERY_STATUS_TEXT: value = r->statusText; break;
    case HTTP_QUERY_RAW_HEADERS_CRLF: value = r->rawHeaders; break;
    default: {
      const char* name = level == HTTP_QUERY_CONTENT_TYPE     ? "Content-Type"
                         : level == HTTP_QUERY_CONTENT_LENGTH ? "Content-Length"
                         : level == HTTP_QUERY_LOCATION       ? "Location"
                                                              : nullptr;
      if (name == nullptr) return QvFail(ERROR_HTTP_INVALID_QUERY_REQUEST);
      DWORD wanted = index != nullptr ? *index : 0;
      found = false;
      for (const auto& h : r->headers) {
        if (SameText(h.first, name) && wanted-- == 0) {
          value = h.second;
          found = true;
          break;
        }
      }
    }
  }
  if (!found) return QvFail(ERROR_HTTP_HEADER_NOT_FOUND);
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(value.c_str(), &end, 10);
    if (value.empty() || end == nullptr || *end != '\0') return QvFail(ERROR_HTTP_INVALID_QUERY_REQUEST);
    if (*length < sizeof(DWORD) || buffer == nullptr) {
      *length = sizeof(DWORD);
      return QvFail(ERROR_INSUFFICIENT_BUFFER);
    }
    const DWORD n = static_cast<DWORD>(number);
    std::memcpy(buffer, &n, sizeof n);
    *length = sizeof n;
  } else {
    if (buffer == nullptr || *length < value.size() + 1) {
      *length = static_cast<DWORD>(value.size() + 1);
      return QvFail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    *length = static_cast<DWORD>(value.size());
  }
  if (index != nullptr && level != HTTP_QUERY_STATUS_CODE && level != HTTP_QUERY_STATUS_TEXT &&
      level != HTTP_QUERY_RAW_HEADERS_CRLF) {
    ++*index;
  }
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  if (!QvHandleAs<Session>(handle) && !QvHandleAs<Request>(handle)) return QvFail(ERROR_INVALID_HANDLE);
  return QvReleaseHandle(handle) ? TRUE : QvFail(ERROR_INVALID_HANDLE);
}

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT) {
    return QvFail(ERROR_INTERNET_INVALID_OPTION);
  }
  if (buffer == nullptr || length < sizeof(DWORD)) return QvFail(ERROR_INVALID_PARAMETER);
  DWORD value;
  std::memcpy(&value, buffer, sizeof value);
  if (handle == nullptr) {
    (option == INTERNET_OPTION_CONNECT_TIMEOUT ? g_connectTimeout : g_receiveTimeout) = value;
    return TRUE;
  }
  auto s = QvHandleAs<Session>(handle);
  if (!s) return QvFail(ERROR_INVALID_HANDLE);
  (option == INTERNET_OPTION_CONNECT_TIMEOUT ? s->connectTimeout : s->receiveTimeout) = value;
  return TRUE;
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length) {
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT) {
    return QvFail(ERROR_INTERNET_INVALID_OPTION);
  }
  if (length == nullptr) return QvFail(ERROR_INVALID_PARAMETER);
  if (buffer == nullptr || *length < sizeof(DWORD)) {
    *length = sizeof(DWORD);
    return QvFail(ERROR_INSUFFICIENT_BUFFER);
  }
  DWORD value;
  if (handle == nullptr) {
    value = (option == INTERNET_OPTION_CONNECT_TIMEOUT ? g_connectTimeout : g_receiveTimeout).load();
  } else {
    auto s = QvHandleAs<Session>(handle);
    if (!s) return QvFail(ERROR_INVALID_HANDLE);
    value = (option == INTERNET_OPTION_CONNECT_TIMEOUT ? s->connectTimeout : s->receiveTimeout).load();
  }
  std::memcpy(buffer, &value, sizeof value);
  *length = sizeof value;
  return TRUE;
}
