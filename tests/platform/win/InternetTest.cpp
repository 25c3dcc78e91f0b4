// WinINet against a small HTTP server the test runs on 127.0.0.1: status codes as the server sent them,
// redirections not followed when asked, the request as the server saw it, and the error codes of failed
// opens. Nothing leaves the machine.
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qvtest::TestServer;

const DWORD kFlags = 0x80600100;  // reload, keep connection, no redirections, no-cache pragma

class InternetTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      unsetenv(v);
    }
    m_session = InternetOpenA("URLValidator", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(m_session, nullptr);
  }
  void TearDown() override { InternetCloseHandle(m_session); }
  // The status the server answered, or -(last error) when the open failed.
  long Status(const std::string& url, DWORD flags = kFlags) {
    HINTERNET r = InternetOpenUrlA(m_session, url.c_str(), nullptr, 0, flags, 0);
    if (r == nullptr) return -static_cast<long>(GetLastError());
    DWORD status = 0, length = sizeof status, index = 0;
    const BOOL ok = HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, &index);
    InternetCloseHandle(r);
    return ok ? static_cast<long>(status) : 0;
  }
  HINTERNET m_session = nullptr;
  TestServer m_server;
};

TEST_F(InternetTest, StatusCodesAreTheServersOwnAndRedirectionsAreNotFollowed) {
  struct Case {
    const char* path;
    long status;
  };
  for (const Case& c : {Case{"/ok", 200}, Case{"/moved", 301}, Case{"/found", 302}, Case{"/missing", 404},
                        Case{"/busy", 503}}) {
    EXPECT_EQ(Status(m_server.Url(c.path)), c.status) << c.path;
  }
  const std::string seen = m_server.Requests();
  EXPECT_EQ(seen.find("/target"), std::string::npos);  // the 302's Location was not fetched
  EXPECT_NE(seen.find("GET /ok HTTP/1.1\r\n"), std::string::npos);
  EXPECT_EQ(seen.find("HEAD "), std::string::npos);
  EXPECT_NE(seen.find("User-Agent: URLValidator\r\n"), std::string::npos);
  EXPECT_NE(seen.find("Pragma: no-cache\r\n"), std::string::npos);
  // Without the flag a redirection is followed to its end.
  EXPECT_EQ(Status(m_server.Url("/moved"), 0), 200);
  EXPECT_NE(m_server.Requests().find("GET /ok"), std::string::npos);
}

TEST_F(InternetTest, AnswersAreReadAsTextAndNumbers) {
  HINTERNET r = InternetOpenUrlA(m_session, m_server.Url("/found").c_str(), nullptr, 0, kFlags, 0);
  ASSERT_NE(r, nullptr);
  char text[64] = {};
  DWORD length = 2;
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, 4u);
  length = sizeof text;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE, text, &length, nullptr));
  EXPECT_STREQ(text, "302");
  EXPECT_EQ(length, 3u);
  length = sizeof text;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_LOCATION, text, &length, nullptr));
  EXPECT_STREQ(text, "/target");
  length = sizeof text;
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_TYPE, text, &length, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
  DWORD status = 0;
  length = 2;
  EXPECT_FALSE(HttpQueryInfoA(r, 0x20000013, &status, &length, nullptr));
  EXPECT_EQ(length, 4u);
  EXPECT_TRUE(InternetCloseHandle(r));
  EXPECT_FALSE(InternetCloseHandle(r));
  EXPECT_FALSE(HttpQueryInfoA(r, 0x20000013, &status, &length, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(InternetTest, FailedOpensSayWhy) {
  // A port nobody listens on.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  close(listener);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/ok";
  struct Case {
    std::string url;
    long error;
  };
  const Case cases[] = {
      {refused, ERROR_INTERNET_CANNOT_CONNECT},
      {m_server.Url("/close"), ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"http://", ERROR_INTERNET_INVALID_URL},
      {"http://exa mple.com/", ERROR_INTERNET_INVALID_URL},
      {"mailto:ann@example.com", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"file:///etc/passwd", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"www.example.com", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
  };
  for (const Case& c : cases) EXPECT_EQ(Status(c.url), -c.error) << c.url;
  EXPECT_EQ(InternetOpenUrlA(nullptr, m_server.Url("/ok").c_str(), nullptr, 0, kFlags, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The codes of failures the loopback cannot show.
  EXPECT_EQ(QvInternetErrorFromCurl(6), static_cast<DWORD>(ERROR_INTERNET_NAME_NOT_RESOLVED));
  EXPECT_EQ(QvInternetErrorFromCurl(28), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  EXPECT_EQ(QvInternetErrorFromCurl(60), static_cast<DWORD>(ERROR_INTERNET_INVALID_CA));
}

TEST_F(InternetTest, OpensStopAfterTheHeadersAndTimeOutWhenNothingComes) {
  DWORD value = 0, length = sizeof value;
  ASSERT_TRUE(InternetQueryOptionA(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &length));
  EXPECT_EQ(value, 30000u);
  ASSERT_TRUE(InternetQueryOptionA(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &length));
  EXPECT_EQ(value, 60000u);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Status(m_server.Url("/stream")), 200);  // a 100 MB body that never comes is not waited for
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

  value = 300;
  ASSERT_TRUE(InternetSetOptionA(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value));
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(Status(m_server.Url("/silent")), -ERROR_INTERNET_TIMEOUT);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::seconds(10));
}

TEST_F(InternetTest, ThePreconfiguredAccessTakesTheProxyFromTheEnvironment) {
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(m_server.Port())).c_str(), 1);
  EXPECT_EQ(Status("http://proxied.invalid/page"), 200);
  unsetenv("http_proxy");
  EXPECT_NE(m_server.Requests().find("GET http://proxied.invalid/page HTTP/1.1\r\n"), std::string::npos);
  // A direct session ignores it.
  setenv("http_proxy", "http://127.0.0.1:1", 1);
  HINTERNET direct = InternetOpenA("URLValidator", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET r = InternetOpenUrlA(direct, m_server.Url("/ok").c_str(), nullptr, 0, kFlags, 0);
  EXPECT_NE(r, nullptr);
  InternetCloseHandle(r);
  InternetCloseHandle(direct);
  unsetenv("http_proxy");
}

}  // namespace
