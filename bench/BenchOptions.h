// The command line of a bench program, read the same way in each: "--help" prints the usage, "--NAME N"
// sets a count (a positive number), "--NAME TEXT" a text option, anything else starting with "-" is a
// mistake, the rest are inputs.
#pragma once

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

class BenchOptions {
 public:
  explicit BenchOptions(std::string usage) : m_usage(std::move(usage)) {}

  // A count option with its default; the value is written by Parse.
  void Count(const std::string& name, int* value) { m_counts[name] = value; }

  // A text option (a path); the value is written by Parse.
  void Text(const std::string& name, std::string* value) { m_texts[name] = value; }

  // -1: go on with the inputs read; otherwise the exit code: 0 after --help, 2 after a mistake.
  int Parse(int argc, char** argv, std::vector<std::string>& inputs) const {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::cout << m_usage;
        return 0;
      }
      if (arg.empty() || arg[0] != '-') {
        inputs.push_back(arg);
        continue;
      }
      auto text = m_texts.find(arg);
      if (text != m_texts.end()) {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return Mistake(arg + " needs a value");
        *text->second = argv[++i];
        continue;
      }
      auto count = m_counts.find(arg);
      if (count == m_counts.end()) return Mistake("unknown option " + arg);
      char* end = nullptr;
      const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || value < 1 || value > 1000000)
        return Mistake(arg + " needs a positive number");
      *count->second = static_cast<int>(value);
      ++i;
    }
    return -1;
  }

 private:
  int Mistake(const std::string& what) const {
    std::cerr << what << "\n" << m_usage;
    return 2;
  }

  std::string m_usage;
  std::map<std::string, int*> m_counts;
  std::map<std::string, std::string*> m_texts;
};
