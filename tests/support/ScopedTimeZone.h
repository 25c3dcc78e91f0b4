// The process's time zone set for one test and put back afterwards (local-time conversions read TZ).
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace qvtest {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* tz = getenv("TZ");
    m_had = tz != nullptr;
    if (tz) m_old = tz;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

}  // namespace qvtest
