// Tests that call the host through the plug-in's wrappers: the plug-in's real handshake against the host
// linked into the test program, done once per program, so that every wrapper calls through an imported
// table. Only programs that link the host and the system include this.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/api/core/Extension.h"
#include "host/api/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

namespace qvtest {

class PluginSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool done = false;
    if (done) return;
    done = true;
    host::TableRegistry::Instance().ResetConfiguration();
    static host::Extension extension;
    std::string failure;
    ASSERT_TRUE(extension.Handshake(&PlugInMain, failure) && extension.Initialise(failure)) << failure;
  }
};

}  // namespace qvtest
