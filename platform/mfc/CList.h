// The class library's doubly linked list. A POSITION names one node; GetNext/GetPrev return the element
// at the position and move it on (null past the end). Removing the node of a position makes that position
// invalid, not the others.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/mfc/CException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CStringT.h"
#include "platform/mfc/CollectionHelpers.h"

// Keeps elements in separately allocated nodes linked both ways, with a head, a tail and a count.
// Positions are node pointers in another type, converted by Pos and checked by Node. Insertions
// end in InsertBefore or InsertAfter, which build a node with its neighbours already set and pass
// it to Link; single removals go through Unlink, which also deletes the node. Asking for an end of
// an empty list raises the invalid-argument exception, as does a null position, except where the
// insert and find methods give null a meaning.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct CNode {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  // The block size has no effect, as each node is allocated by itself.
  explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  // The cast only meets AddTail's signature; the source is read, not changed.
  CList(const CList& other) : CObject() { AddTail(const_cast<CList*>(&other)); }
  CList& operator=(const CList& other) {
    if (&other != this) {
      RemoveAll();
      AddTail(const_cast<CList*>(&other));
    }
    return *this;
  }
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }

  TYPE& GetHead() { return NonEmpty(m_pNodeHead)->data; }
  const TYPE& GetHead() const { return NonEmpty(m_pNodeHead)->data; }
  TYPE& GetTail() { return NonEmpty(m_pNodeTail)->data; }
  const TYPE& GetTail() const { return NonEmpty(m_pNodeTail)->data; }

  TYPE RemoveHead() {
    CNode* node = NonEmpty(m_pNodeHead);
    // The element is moved out first because Unlink deletes its node.
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }
  TYPE RemoveTail() {
    CNode* node = NonEmpty(m_pNodeTail);
    TYPE value(std::move(node->data));
    Unlink(node);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(Pos(m_pNodeHead), newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(Pos(m_pNodeTail), newElement); }
  void AddHead(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    // The copy lets a list be added to itself without walking into the nodes being added. Going
    // from tail to head keeps the order: adding [1, 2] to [3] inserts 2, then 1, giving [1, 2, 3].
    CList copy(*pNewList);
    for (CNode* n = copy.m_pNodeTail; n; n = n->pPrev) AddHead(n->data);
  }
  void AddTail(CList* pNewList) {
    if (!pNewList) AfxThrowInvalidArgException();
    // Without the copy, appending a list to itself would never end, because each step adds another
    // node to visit.
    if (pNewList == this) {
      CList copy(*this);
      AddTail(&copy);
      return;
    }
    for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext) AddTail(n->data);
  }
  void RemoveAll() {
    CNode* n = m_pNodeHead;
    while (n) {
      CNode* next = n->pNext;
      delete n;
      n = next;
    }
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
  }

  POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
  POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
  TYPE& GetNext(POSITION& rPosition) {
    CNode* node = Node(rPosition);
    // The position moves on before the element is returned, so a caller that saved the old
    // position may remove that node and carry on.
    rPosition = Pos(node->pNext);
    return node->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* node = Node(rPosition);
    rPosition = Pos(node->pNext);
    return node->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* node = Node(rPosition);
    rPosition = Pos(node->pPrev);
    return node->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* node = Node(rPosition);
    rPosition = Pos(node->pPrev);
    return node->data;
  }
  TYPE& GetAt(POSITION position) { return Node(position)->data; }
  const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(Node(position)); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter), as on an empty list.
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* next = position ? Node(position) : m_pNodeHead;
    // The value is copied before the list changes, so it may refer to an element already in the
    // list, and a failed allocation or copy leaves the list as it was.
    CNode* node = new CNode{next, next ? next->pPrev : nullptr, TYPE(newElement)};
    Link(node);
    return Pos(node);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* prev = position ? Node(position) : m_pNodeTail;
    CNode* node = new CNode{prev ? prev->pNext : nullptr, prev, TYPE(newElement)};
    Link(node);
    return Pos(node);
  }

  // The first position after startAfter (from the head when null) holding an element equal to the value.
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // Passing the last result back in as startAfter finds the next match.
    CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
    for (; n; n = n->pNext)
      if (CompareElements<TYPE, std::remove_reference_t<ARG_TYPE>>(&n->data, &searchValue)) return Pos(n);
    return nullptr;
  }
  // The position of the element at the 0-based index; null outside the list.
  POSITION FindIndex(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* n = m_pNodeHead;
    while (nIndex-- > 0) n = n->pNext;
    return Pos(n);
  }

 private:
  static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }
  static CNode* Node(POSITION pos) {
    // BEFORE_START_POSITION is a marker and not a node address, so it is refused like null.
    if (!pos || pos == BEFORE_START_POSITION) AfxThrowInvalidArgException();
    return reinterpret_cast<CNode*>(pos);
  }
  static CNode* NonEmpty(CNode* node) {
    if (!node) AfxThrowInvalidArgException();
    return node;
  }
  // Expects the node's own pPrev and pNext to be set; it redirects the neighbours to the node, or
  // the head or tail where a neighbour is lacking.
  void Link(CNode* node) {
    if (node->pPrev)
      node->pPrev->pNext = node;
    else
      m_pNodeHead = node;
    if (node->pNext)
      node->pNext->pPrev = node;
    else
      m_pNodeTail = node;
    ++m_nCount;
  }
  // Frees the node, so callers must first take what they need from it.
  void Unlink(CNode* node) {
    if (node->pPrev)
      node->pPrev->pNext = node->pNext;
    else
      m_pNodeHead = node->pNext;
    if (node->pNext)
      node->pNext->pPrev = node->pPrev;
    else
      m_pNodeTail = node->pPrev;
    --m_nCount;
    delete node;
  }

  CNode* m_pNodeHead = nullptr;
  CNode* m_pNodeTail = nullptr;
  INT_PTR m_nCount = 0;
};

class CStringList : public CList<CStringA, const CStringA&> {
 public:
  using CList::CList;
};
// Holds bare pointers: removing a node or destroying the list leaves the objects pointed at alone.
class CPtrList : public CList<void*, void*> {
 public:
  using CList::CList;
};
