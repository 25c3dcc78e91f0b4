// The host's event loop ends when a quit is requested or no work is left.
#include <gtest/gtest.h>

#include <vector>

#include "host/engine/core/EventLoop.h"

namespace {

TEST(EventLoop, RunsTasksThenIdleProceduresUntilQuit) {
  host::ResetEventLoop();
  std::vector<int> order;
  host::PostTask([&] {
    order.push_back(1);
    host::PostTask([&] { order.push_back(2); });
  });
  int turns = 0;
  host::AddIdleProc([&] {
    order.push_back(10);
    if (++turns == 3) host::RequestQuit(7);
  });
  EXPECT_EQ(host::RunEventLoop(), 7);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 10, 10, 10}));
  host::ResetEventLoop();
}

TEST(EventLoop, EndsWhenNothingIsLeftToDo) {
  host::ResetEventLoop();
  int runs = 0;
  int id = 0;
  id = host::AddIdleProc([&] {
    if (++runs == 2) host::RemoveIdleProc(id);  // a procedure may remove itself
  });
  EXPECT_EQ(host::RunEventLoop(), 0);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(host::QuitRequested());
}

}  // namespace
