// A guard for walks of a document's object graph (field trees, outlines, name and number trees, page
// trees, structure trees, action chains, resources). A damaged or hostile file can loop, or share one kid
// at every level so that the paths through the graph double with each level; a walk that follows paths
// instead of objects then never ends. The guard lets a walk enter each indirect object once and stops it,
// with pdErrStructureTooLarge, after a bounded number of steps, so one file cannot stall a run.
#pragma once

#include <cstddef>
#include <unordered_set>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "host/engine/core/Error.h"
#include "platform/hostapi/PDTypes.h"

namespace host {

class WalkGuard {
 public:
  // Far above what any real document needs (the largest real outlines and name trees hold some hundred
  // thousand nodes), low enough that a walk over budget ends in well under a second.
  static constexpr size_t kDefaultBudget = 4'000'000;
  // Recursive walks nest no deeper than this; real files stay far below it, a deeper chain is a damaged or
  // hostile file, and each level costs stack.
  static constexpr int kMaxDepth = 256;

  explicit WalkGuard(size_t budget = kDefaultBudget) : m_budget(budget) {}

  // Counts one step and answers whether the walk may enter `object`: true the first time an indirect
  // object is met and for every direct object (which can be reached by one path only); false when the
  // indirect object was entered before. Throws pdErrStructureTooLarge once the budget is spent.
  bool Enter(const QPDFObjectHandle& object) {
    Step();
    return !object.isIndirect() || m_entered.insert(Key(object.getObjGen())).second;
  }

  // Counts one step of work that enters no object (a leaf entry, an array item).
  void Step() {
    if (++m_steps > m_budget) throw Error(pdErrStructureTooLarge);
  }

  bool WasEntered(const QPDFObjectHandle& object) const {
    return object.isIndirect() && m_entered.count(Key(object.getObjGen())) != 0;
  }

  size_t Steps() const { return m_steps; }

  // One level of a recursive walk, held while the walk is inside it; past kMaxDepth levels the walk
  // ends with pdErrStructureTooLarge.
  class Level {
   public:
    explicit Level(WalkGuard& guard) : m_guard(guard) {
      if (m_guard.m_depth >= kMaxDepth) throw Error(pdErrStructureTooLarge);
      ++m_guard.m_depth;
    }
    ~Level() { --m_guard.m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    WalkGuard& m_guard;
  };

 private:
  static unsigned long long Key(QPDFObjGen og) {
    return (static_cast<unsigned long long>(static_cast<unsigned>(og.getObj())) << 32) |
           static_cast<unsigned>(og.getGen());
  }

  size_t m_budget;
  size_t m_steps = 0;
  int m_depth = 0;
  std::unordered_set<unsigned long long> m_entered;
};

}  // namespace host
