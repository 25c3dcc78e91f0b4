// A guard for the plug-in's walks of a document's objects through the host's tables (field trees,
// outlines, action chains, structure, resources). A damaged or hostile file can loop, or share one kid
// at every level so that the paths through it double with each level; a walk that follows paths
// instead of objects then never ends. The guard lets a walk enter each indirect object once, known by
// its object number and generation, and stops it after a bounded number of steps or levels by raising
// the host's pdErrStructureTooLarge: the walk's own exception frame fails its operation, and the host's
// text for the error names the reason.
#pragma once

#include <cstddef>
#include <unordered_set>

#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"

class CCosWalkGuard {
 public:
  // Far above what any real document needs, low enough that a walk over it ends in about a second.
  static const size_t kDefaultBudget = 4000000;
  // Recursive walks nest no deeper than this; each level costs stack.
  static const int kMaxDepth = 256;

  explicit CCosWalkGuard(size_t budget = kDefaultBudget) : m_budget(budget) {}

  // Counts one step and answers whether the walk may enter `obj`: true the first time an indirect
  // object is met and for every direct object (reached by one path only); false when the indirect
  // object was entered before.
  bool Enter(CosObj obj);
  // Counts one step of work that enters no object.
  void Step();
  // Raises pdErrStructureTooLarge, the walk marked as over its budget.
  [[noreturn]] void Stop();
  bool WasEntered(CosObj obj) const;
  size_t Steps() const { return m_steps; }
  // The walk went past its budget or depth: it raised, and its result is not whole.
  bool WentOverBudget() const { return m_overBudget; }
  // Levels the walk is inside now.
  int Depth() const { return m_depth; }

  // One level of a recursive walk, held while the walk is inside it.
  class Level {
   public:
    explicit Level(CCosWalkGuard& guard);
    ~Level() { --m_guard.m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    CCosWalkGuard& m_guard;
  };

 private:
  size_t m_budget;
  size_t m_steps = 0;
  int m_depth = 0;
  bool m_overBudget = false;
  std::unordered_set<unsigned long long> m_entered;
};

// An indirect object's identity for sets and maps: its object number and generation.
unsigned long long CosObjIdentity(CosObj obj);

// True for the host error a guarded walk raises past its budget.
bool IsWalkOverBudget(ASErrorCode code);
// The host's text for that error: why the walk of the document stopped.
CString GetWalkOverBudgetText();
