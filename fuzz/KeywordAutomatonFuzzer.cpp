// Fuzz target of the keyword automaton: terms from the input, the rest of the input searched, every
// occurrence compared with a plain search for each term, and the value and order rules checked.
//
// Input: the terms, separated by line feeds, up to the first zero byte; after it, the text. Each byte
// becomes one UTF-16 unit (bytes from 0x80 map to units beyond Latin-1, so that units above 0xFF and
// surrogate halves occur); zero bytes in the text are left out, since the automaton reads a terminated
// text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "search/KeywordTree.h"

namespace {

const size_t kMaxTerms = 64;
const size_t kMaxTermLength = 64;
const size_t kMaxText = 4096;

char16_t Unit(uint8_t b) { return b < 0x80 ? static_cast<char16_t>(b) : static_cast<char16_t>(0xD7C0 + b); }

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;

  // The last value set for a term wins.
  std::map<std::u16string, intptr_t> terms;
  std::vector<std::u16string> order;
  std::u16string current;
  auto endTerm = [&]() {
    if (terms.size() < kMaxTerms || terms.count(current)) {
      terms[current] = static_cast<intptr_t>(order.size()) + 1;
      order.push_back(current);
    }
    current.clear();
  };
  for (size_t i = 0; i < split; ++i) {
    if (data[i] == '\n') {
      endTerm();
    } else if (current.size() < kMaxTermLength) {
      current += Unit(data[i]);
    }
  }
  endTerm();
  std::u16string text;
  for (size_t i = split + 1; i < size && text.size() < kMaxText; ++i) {
    if (data[i] != 0) text += Unit(data[i]);
  }

  CKeywordTree tree;
  CSearchMatchArray matches;
  Check(!tree.FindAll(text.c_str(), matches));
  for (const std::u16string& term : order) {
    tree.SetTerm(CStringW(term.data(), static_cast<int>(term.size())), reinterpret_cast<void*>(terms[term]));
  }
  tree.Build();
  Check(tree.FindAll(text.c_str(), matches));

  // (End, term, value) of every occurrence, from the automaton and from a plain search.
  typedef std::vector<std::pair<std::pair<int, std::u16string>, intptr_t>> Occurrences;
  Occurrences found, expected;
  for (INT_PTR i = 0; i < matches.GetSize(); ++i) {
    const CSearchMatch& m = matches[i];
    const std::u16string term(m.Term.GetString(), static_cast<size_t>(m.Term.GetLength()));
    Check(m.TermLength == static_cast<int>(term.size()) && m.TermLength > 0);
    Check(m.End >= m.TermLength - 1 && m.End < static_cast<int>(text.size()));
    Check(text.compare(static_cast<size_t>(m.End - m.TermLength + 1), term.size(), term) == 0);
    Check(i == 0 || matches[i - 1].End <= m.End);
    found.push_back({{m.End, term}, reinterpret_cast<intptr_t>(m.Handle)});
  }
  for (const auto& [term, value] : terms) {
    if (term.empty()) continue;
    for (size_t at = text.find(term); at != std::u16string::npos; at = text.find(term, at + 1)) {
      expected.push_back({{static_cast<int>(at + term.size() - 1), term}, value});
    }
  }
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  Check(found == expected);

  // Longest first, then by End.
  CKeywordTree::SortMatches(matches, false);
  for (INT_PTR i = 1; i < matches.GetSize(); ++i) {
    const CSearchMatch& a = matches[i - 1];
    const CSearchMatch& b = matches[i];
    Check(a.TermLength > b.TermLength || (a.TermLength == b.TermLength && a.End <= b.End));
  }
  tree.Reset();
  Check(!tree.FindAll(text.c_str(), matches));
  return 0;
}
