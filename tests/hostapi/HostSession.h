// Tests of the host interface run the plug-in's real handshake against the host linked into the test,
// so that every wrapper calls through an imported table.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host/core/Extension.h"
#include "host/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

class HostSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host::TableRegistry::Instance().ResetConfiguration();
    static host::Extension extension;
    std::string failure;
    ASSERT_TRUE(extension.Handshake(&PlugInMain, failure) && extension.Initialise(failure)) << failure;
  }
};
