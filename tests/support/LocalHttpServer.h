// A small HTTP server for tests on 127.0.0.1 (port 0): answers by path (/ok 200, /moved 301, /found 302,
// /bad 400, /missing 404, /busy 503, /stream headers of a body that never comes, /silent no answer, /close
// closed unanswered), records the requests it saw, and stops by itself after 30 seconds at the latest.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

class TestServer {
 public:
  TestServer() {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_listen, 16);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~TestServer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  int Port() const { return m_port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  std::string Requests() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_requests;
  }

 private:
  void Run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<int> held;
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
      pollfd p{m_listen, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept(m_listen, nullptr, nullptr);
      if (c < 0) continue;
      const std::string request = ReadRequest(c);
      {
        std::lock_guard<std::mutex> g(m_mutex);
        m_requests += request;
      }
      const std::string line = request.substr(0, request.find("\r\n"));
      const size_t sp = line.find(' ');
      const std::string path = sp == std::string::npos ? "" : line.substr(sp + 1, line.find(' ', sp + 1) - sp - 1);
      std::string answer;
      if (path == "/ok" || path.rfind("http://", 0) == 0) {
        answer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain\r\n\r\nhello";
      } else if (path == "/moved") {
        answer = "HTTP/1.1 301 Moved Permanently\r\nLocation: /ok\r\nContent-Length: 0\r\n\r\n";
      } else if (path == "/found") {
        answer = "HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 0\r\n\r\n";
      } else if (path == "/bad") {
        answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
      } else if (path == "/missing") {
        answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      } else if (path == "/busy") {
        answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
      } else if (path == "/stream") {
        // Headers of a large body that never comes: the open must not wait for it.
        answer = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n";
      }
      if (path == "/close") {
        close(c);
        continue;
      }
      if (!answer.empty()) send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
      if (path == "/silent" || path == "/stream") {
        held.push_back(c);  // answered (or not) and kept open until the server stops
      } else {
        close(c);
      }
    }
    for (int c : held) close(c);
  }
  static std::string ReadRequest(int c) {
    std::string r;
    char buf[1024];
    while (r.find("\r\n\r\n") == std::string::npos) {
      pollfd p{c, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      r.append(buf, static_cast<size_t>(n));
    }
    return r;
  }

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::string m_requests;
};

}  // namespace qvtest
