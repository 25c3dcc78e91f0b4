#include "search/KeywordTree.h"

#include <algorithm>
#include <deque>

namespace {

typedef std::unordered_map<std::u16string, void*>::value_type TermEntry;

const TermEntry& EntryOf(KeywordTermHandle handle) { return *static_cast<const TermEntry*>(handle); }

}  // namespace

CKeywordTreeNode::~CKeywordTreeNode() {
  std::vector<std::unique_ptr<CKeywordTreeNode>> pending;
  for (auto& child : Children) pending.push_back(std::move(child.second));
  Children.clear();
  while (!pending.empty()) {
    std::unique_ptr<CKeywordTreeNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Children) pending.push_back(std::move(child.second));
    node->Children.clear();
  }
}

CKeywordTreeNode* CKeywordTreeNode::GetChild(WCHAR c) const {
  auto it = Children.find(c);
  return it == Children.end() ? nullptr : it->second.get();
}

CKeywordTreeNode* CKeywordTreeNode::AddChild(WCHAR c) {
  std::unique_ptr<CKeywordTreeNode>& child = Children[c];
  if (!child) child.reset(new CKeywordTreeNode(c));
  return child.get();
}

void CKeywordTreeNode::MergeOutputs(const CKeywordTreeNode& other) {
  Outputs.insert(Outputs.end(), other.Outputs.begin(), other.Outputs.end());
}

CKeywordTree::CKeywordTree() : m_built(false) { ResetRoot(); }

CKeywordTree::~CKeywordTree() = default;

void CKeywordTree::ResetRoot() {
  m_root.reset(new CKeywordTreeNode(0));
  m_root->Failure = m_root.get();
  m_built = false;
}

void CKeywordTree::SetTerm(const CStringW& term, void* value) {
  m_terms[std::u16string(term.GetString(), static_cast<size_t>(term.GetLength()))] = value;
}

void CKeywordTree::Reset() {
  ResetRoot();
  m_terms.clear();
}

void CKeywordTree::InsertTerm(const TermEntry& entry) {
  CKeywordTreeNode* node = m_root.get();
  for (const char16_t c : entry.first) node = node->AddChild(c);
  if (node != m_root.get()) node->Outputs.push_back(&entry);
}

void CKeywordTree::Build() {
  ResetRoot();
  for (const TermEntry& entry : m_terms) InsertTerm(entry);
  // Breadth first, so that a node's failure node (always shallower) has all its outputs when it is
  // merged. Walking each node's own children visits exactly the alphabet characters that have one.
  std::deque<CKeywordTreeNode*> queue;
  for (auto& child : m_root->Children) {
    child.second->Failure = m_root.get();
    queue.push_back(child.second.get());
  }
  while (!queue.empty()) {
    CKeywordTreeNode* r = queue.front();
    queue.pop_front();
    for (auto& child : r->Children) {
      const WCHAR c = child.first;
      CKeywordTreeNode* s = child.second.get();
      queue.push_back(s);
      CKeywordTreeNode* f = r->Failure;
      while (!f->GetChild(c) && f != m_root.get()) f = f->Failure;
      CKeywordTreeNode* target = f->GetChild(c);
      s->Failure = target ? target : m_root.get();
      s->MergeOutputs(*s->Failure);
    }
  }
  m_built = true;
}

bool CKeywordTree::FindAll(LPCWSTR text, CSearchMatchArray& matches) const {
  if (!m_built) return false;
  matches.RemoveAll();
  if (!text) return true;
  const CKeywordTreeNode* root = m_root.get();
  const CKeywordTreeNode* node = root;
  for (int i = 0; text[i] != 0; ++i) {
    const WCHAR c = text[i];
    const CKeywordTreeNode* next = node->GetChild(c);
    while (!next && node != root) {
      node = node->Failure;
      next = node->GetChild(c);
    }
    if (!next) continue;  // passed over at the root
    node = next;
    for (KeywordTermHandle handle : node->Outputs) {
      const TermEntry& entry = EntryOf(handle);
      CSearchMatch match;
      match.End = i;
      match.TermLength = static_cast<int>(entry.first.size());
      match.Term = CStringW(entry.first.data(), match.TermLength);
      match.Handle = entry.second;
      matches.Add(match);
    }
  }
  return true;
}

void CKeywordTree::SortMatches(CSearchMatchArray& matches, bool ascending) {
  const INT_PTR n = matches.GetSize();
  if (n < 2) return;
  CSearchMatch* first = matches.GetData();
  std::sort(first, first + n, [ascending](const CSearchMatch& a, const CSearchMatch& b) {
    if (a.TermLength != b.TermLength) return ascending ? a.TermLength < b.TermLength : a.TermLength > b.TermLength;
    return a.End < b.End;
  });
}

bool CKeywordTree::GetTermAt(KeywordTermHandle handle, CStringW& term, void*& value) const {
  if (!handle) return false;
  const TermEntry& entry = EntryOf(handle);
  term = CStringW(entry.first.data(), static_cast<int>(entry.first.size()));
  value = entry.second;
  return true;
}

bool CKeywordTree::HasTerm(const CStringW& term) const {
  return m_terms.count(std::u16string(term.GetString(), static_cast<size_t>(term.GetLength()))) != 0;
}

bool CKeywordTree::SelfTest() {
  CKeywordTree tree;
  static const struct {
    const char16_t* term;
    intptr_t value;
  } kTerms[] = {{u"Brown", 1}, {u" Brown", 6}, {u"Red", 2}, {u"Green", 3}, {u"Yellow", 4}, {u"Blue", 5}};
  for (const auto& t : kTerms) tree.SetTerm(t.term, reinterpret_cast<void*>(t.value));
  tree.Build();
  CSearchMatchArray matches;
  return tree.FindAll(u"This is Brown house, with Yellow and Blue windows. However, Red walls are painted Green.",
                      matches) &&
         matches.GetSize() == 6;
}

bool IsWildcardChar(WCHAR c) {
  switch (c) {
    case u'?':
    case u'#':
    case u'.':
    case u'_':
    case u'%':
    case u'*':
      return true;
    default:
      return false;
  }
}
