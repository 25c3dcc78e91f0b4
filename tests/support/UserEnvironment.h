// Points every per-user location (settings, data, documents, registry, protection key, shell opener,
// temporary files) at a temporary folder before any test of a program runs, so that neither the tests
// nor the programs they start touch the real user's files. A test program gets it with USER_ENVIRONMENT
// (qv_test_folder), or installs it, or an environment derived from it, once:
//   [[maybe_unused]] auto* const env = ::testing::AddGlobalTestEnvironment(new qvtest::UserEnvironment);
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TempTree.h"

namespace qvtest {

class UserEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<TempTree> m_home;
};

}  // namespace qvtest
