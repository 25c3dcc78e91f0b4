#include "host/program/BatchFile.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/win/PathMap.h"

namespace host {
namespace program {
namespace {

std::string TrimLeft(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// Words separated by blanks; double quotes group and are removed.
std::vector<std::string> SplitCommand(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

}  // namespace

std::string ExpandBatchLine(const std::string& line, const std::vector<std::string>& arguments) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '%') {
      out += line[i];
      continue;
    }
    if (i + 1 >= line.size()) break;  // a lone "%" at the end
    const char next = line[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      const size_t n = static_cast<size_t>(next - '0');
      if (n < arguments.size()) out += arguments[n];
      ++i;
    } else {
      const size_t close = line.find('%', i + 1);
      if (close == std::string::npos) continue;  // a lone "%": dropped
      const std::string name = line.substr(i + 1, close - i - 1);
      if (const char* value = std::getenv(name.c_str())) out += value;
      i = close;
    }
  }
  return out;
}

bool ParseBatchFile(const std::string& text, const std::vector<std::string>& arguments, BatchFile& file,
                    std::string& error) {
  file = BatchFile();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = TrimLeft(line);
    if (line.empty() || line[0] == '@' || StartsWithNoCase(line, "::") || StartsWithNoCase(line, "REM ") ||
        strcasecmp(line.c_str(), "REM") == 0)
      continue;
    const std::string expanded = ExpandBatchLine(line, arguments);
    if (StartsWithNoCase(expanded, "SET ")) {
      std::string assignment = TrimLeft(expanded.substr(4));
      if (!assignment.empty() && assignment[0] == '"') {
        const size_t lastQuote = assignment.rfind('"');
        assignment = lastQuote > 0 ? assignment.substr(1, lastQuote - 1) : assignment.substr(1);
      }
      const size_t eq = assignment.find('=');
      if (eq == std::string::npos || eq == 0) continue;  // SET without a value only lists variables
      file.variables.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
    } else {
      file.command = SplitCommand(expanded);
    }
  }
  if (file.command.empty()) {
    error = "the batch file has no line that starts a program";
    return false;
  }
  return true;
}

std::string RunBatchFile(const BatchFile& file) {
  for (const auto& [name, value] : file.variables) {
    // An empty value removes the variable, as the command interpreter's SET does.
    const int failed = value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
    if (failed != 0)
      return "cannot set " + name + ": " + std::strerror(errno);
  }
  std::vector<std::string> words = file.command;
  std::string program = words[0];
  if (program.empty() || program[0] != '/') {
    std::string linux;
    if (!QvWindowsToLinuxPathA(program, linux)) return "the program path " + program + " names no file here";
    program = linux;
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return "cannot run " + program + ": " + std::strerror(errno);
}

}  // namespace program
}  // namespace host
