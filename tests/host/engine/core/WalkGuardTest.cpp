// A walk guarded by WalkGuard visits each object of a shared or looping graph once and ends with
// pdErrStructureTooLarge when the graph is larger than its budget.
#include <gtest/gtest.h>

#include <functional>

#include <qpdf/QPDF.hh>

#include "host/engine/core/WalkGuard.h"

namespace {

// A chain of `levels` arrays in which every level lists the next level twice: 2^levels paths, levels objects.
QPDFObjectHandle SharedKids(QPDF& pdf, int levels) {
  QPDFObjectHandle next = QPDFObjectHandle::newArray();
  for (int i = 0; i < levels; ++i) {
    QPDFObjectHandle level = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
    level.appendItem(next);
    level.appendItem(next);
    next = level;
  }
  return next;
}

size_t CountEntered(host::WalkGuard& guard, QPDFObjectHandle root) {
  size_t entered = 0;
  std::function<void(QPDFObjectHandle)> walk = [&](QPDFObjectHandle node) {
    if (!guard.Enter(node)) return;
    ++entered;
    if (node.isArray())
      for (auto& kid : node.getArrayAsVector()) walk(kid);
  };
  walk(root);
  return entered;
}

TEST(WalkGuard, EntersEachSharedObjectOnce) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle root = SharedKids(pdf, 60);
  host::WalkGuard guard;
  // 60 indirect levels once each; the direct innermost array has no identity and counts at each of its two uses
  EXPECT_EQ(CountEntered(guard, root), 62u);
  EXPECT_LE(guard.Steps(), 121u);
}

TEST(WalkGuard, ALoopEnds) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle a = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
  QPDFObjectHandle b = pdf.makeIndirectObject(QPDFObjectHandle::newArray());
  a.appendItem(b);
  b.appendItem(a);
  host::WalkGuard guard;
  EXPECT_EQ(CountEntered(guard, a), 2u);
  EXPECT_TRUE(guard.WasEntered(b));
}

TEST(WalkGuard, StopsPastItsBudget) {
  QPDF pdf;
  pdf.emptyPDF();
  host::WalkGuard guard(10);
  ASSERT_NO_THROW(CountEntered(guard, SharedKids(pdf, 4)));
  try {
    CountEntered(guard, SharedKids(pdf, 6));
    FAIL() << "the walk went past its budget";
  } catch (const host::Error& e) {
    EXPECT_EQ(e.Code(), pdErrStructureTooLarge);
  }
}

}  // namespace
