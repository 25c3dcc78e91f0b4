// The plug-in's walk guard over objects made through the host's Cos table: each indirect object is
// entered once by its number and generation, and a walk past its budget or depth raises the host's
// pdErrStructureTooLarge, which names the reason.
#include <functional>

#include "FoundationHost.h"
#include "foundation/CosWalkGuard.h"
#include "platform/hostapi/HostFrame.h"

namespace {

class CosWalkGuardTest : public FoundationHost {
 protected:
  void SetUp() override {
    FoundationHost::SetUp();
    ASSERT_TRUE(m_doc.CreateNew());
  }
  // A chain of `levels` indirect arrays, each listing the next one twice: 2^levels paths.
  CosObj SharedKids(int levels) {
    CosObj next = CosNewArray(m_doc.GetCosDoc(), false, 0);
    for (int i = 0; i < levels; ++i) {
      CosObj level = CosNewArray(m_doc.GetCosDoc(), true, 2);
      CosArrayInsert(level, 0, next);
      CosArrayInsert(level, 1, next);
      next = level;
    }
    return next;
  }
  // The arrays the guard lets a recursive walk enter; the code the walk raised, 0 when none.
  static int Walk(CCosWalkGuard& guard, CosObj top, ASErrorCode& raised) {
    int entered = 0;
    std::function<void(CosObj)> walk = [&](CosObj node) {
      if (!guard.Enter(node)) return;
      const CCosWalkGuard::Level level(guard);
      ++entered;
      for (ASTArraySize i = 0; i < CosArrayLength(node); ++i) walk(CosArrayGet(node, i));
    };
    raised = 0;
    DURING
      walk(top);
    HANDLER
      raised = ERRORCODE;
    END_HANDLER
    return entered;
  }
  HostDocument m_doc;
};

TEST_F(CosWalkGuardTest, EntersSharedAndLoopingObjectsOnce) {
  CCosWalkGuard guard;
  ASErrorCode raised = 0;
  // 60 indirect levels once each; the direct innermost array is met at each of its two uses.
  EXPECT_EQ(Walk(guard, SharedKids(60), raised), 62);
  EXPECT_EQ(raised, 0);
  EXPECT_LE(guard.Steps(), 121u);
  EXPECT_FALSE(guard.WentOverBudget());

  CosObj a = CosNewArray(m_doc.GetCosDoc(), true, 1);
  CosObj b = CosNewArray(m_doc.GetCosDoc(), true, 1);
  CosArrayInsert(a, 0, b);
  CosArrayInsert(b, 0, a);
  CCosWalkGuard loop;
  EXPECT_EQ(Walk(loop, a, raised), 2);
  EXPECT_TRUE(loop.WasEntered(b));
  // Another handle of the same object is the same object.
  EXPECT_FALSE(loop.Enter(CosDocGetObjByID(m_doc.GetCosDoc(), CosObjGetID(a))));
}

TEST_F(CosWalkGuardTest, StopsPastItsBudgetOrDepthWithTheHostsReason) {
  ASErrorCode raised = 0;
  CCosWalkGuard small(10);
  Walk(small, SharedKids(4), raised);
  EXPECT_EQ(raised, 0);
  Walk(small, SharedKids(6), raised);
  EXPECT_EQ(raised, pdErrStructureTooLarge);
  EXPECT_TRUE(small.WentOverBudget());
  EXPECT_TRUE(IsWalkOverBudget(raised));
  EXPECT_EQ(GetWalkOverBudgetText(), "The document's structure is too large or too deeply shared to be read.");

  // A chain deeper than a walk may nest, though far within the budget.
  CosObj chain = CosNewArray(m_doc.GetCosDoc(), true, 0);
  for (int i = 0; i < CCosWalkGuard::kMaxDepth + 1; ++i) {
    CosObj up = CosNewArray(m_doc.GetCosDoc(), true, 1);
    CosArrayInsert(up, 0, chain);
    chain = up;
  }
  CCosWalkGuard deep;
  Walk(deep, chain, raised);
  EXPECT_EQ(raised, pdErrStructureTooLarge);
  EXPECT_TRUE(deep.WentOverBudget());
  EXPECT_EQ(deep.Depth(), 0);
}

}  // namespace
