// CKeywordTree: finds every occurrence of every term of a list in a text in one pass, overlapping ones
// included (a trie of the terms with breadth-first failure links). UTF-16 units are compared exactly:
// case folding and word boundaries are the caller's business.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mfc/Mfc.h"

// Identifies one entry of a tree's term map until the map is reset.
typedef const void* KeywordTermHandle;

struct CSearchMatch {
  int End = 0;         // index of the occurrence's last character
  int TermLength = 0;  // the occurrence covers End - TermLength + 1 to End
  CStringW Term;
  void* Handle = nullptr;  // the term's value in the term map
};
typedef CArray<CSearchMatch, const CSearchMatch&> CSearchMatchArray;

class CKeywordTreeNode {
 public:
  explicit CKeywordTreeNode(WCHAR character) : Character(character) {}
  // Destroys the subtree without recursion, so that a very long term cannot exhaust the stack.
  ~CKeywordTreeNode();
  CKeywordTreeNode(const CKeywordTreeNode&) = delete;
  CKeywordTreeNode& operator=(const CKeywordTreeNode&) = delete;

  CKeywordTreeNode* GetChild(WCHAR c) const;
  // The child for c, made (without failure link or outputs) when missing.
  CKeywordTreeNode* AddChild(WCHAR c);
  void MergeOutputs(const CKeywordTreeNode& other);

  CKeywordTreeNode* Failure = nullptr;
  WCHAR Character;
  std::unordered_map<WCHAR, std::unique_ptr<CKeywordTreeNode>> Children;
  // Terms ending here and, after Build, on the failure chain; all of different lengths, so no repeats.
  std::vector<KeywordTermHandle> Outputs;
};

class CKeywordTree {
 public:
  CKeywordTree();
  ~CKeywordTree();
  CKeywordTree(const CKeywordTree&) = delete;
  CKeywordTree& operator=(const CKeywordTree&) = delete;

  // A term set again keeps one entry with the new value; the automaton waits for the next Build.
  void SetTerm(const CStringW& term, void* value);
  void Build();
  void Reset();
  bool IsBuilt() const { return m_built; }
  // False (matches untouched) until built; otherwise every occurrence in the terminated text, by End.
  bool FindAll(LPCWSTR text, CSearchMatchArray& matches) const;
  // Ascending: shortest terms first; descending: longest first; then by End ascending. Not stable.
  static void SortMatches(CSearchMatchArray& matches, bool ascending);
  bool GetTermAt(KeywordTermHandle handle, CStringW& term, void*& value) const;
  bool HasTerm(const CStringW& term) const;
  int GetTermCount() const { return static_cast<int>(m_terms.size()); }
  bool SelfTest();

 private:
  typedef std::unordered_map<std::u16string, void*> TermMap;

  void ResetRoot();
  void InsertTerm(const TermMap::value_type& entry);

  TermMap m_terms;
  std::unique_ptr<CKeywordTreeNode> m_root;
  bool m_built;
};

// "?", "#", ".", "_", "%" and "*".
bool IsWildcardChar(WCHAR c);
