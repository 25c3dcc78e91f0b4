// The table registry and the host's atoms: what a plug-in meets before and during its handshake.
#include <gtest/gtest.h>

#include <string>

#include "host/api/HostImpl.h"
#include "host/api/core/HostFacts.h"
#include "host/api/core/TableRegistry.h"

using host::TableOffer;
using host::TableRegistry;

namespace {

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { TableRegistry::Instance().ResetConfiguration(); }
  void TearDown() override {
    TableRegistry::Instance().ResetConfiguration();
    host::ResetFacts();
  }
  static HFT Get(const char* name, ASUns32 version) {
    return hostimpl::ASExtensionMgrGetHFT(hostimpl::ASAtomFromString(name), version);
  }
};

TEST_F(Tables, EveryTableButCatalogIsOfferedUpToItsVersion) {
  const char* names[] = {"Core",      "AcroSupport",    "Cos",      "PDModel",  "PDFEditWrite", "PDFEditRead",
                         "PDSysFont", "PagePDEContent", "AcroView", "PDSWrite", "PDSRead",      "Win",
                         "ASExtra",   "PDMetadata",     "Forms"};
  for (const char* name : names) {
    HFT table = Get(name, 0x60000);
    ASSERT_NE(table, nullptr) << name;
    EXPECT_EQ(hostimpl::HFTGetVersion(table), host::kDefaultTableVersion);
    EXPECT_EQ(Get(name, host::kDefaultTableVersion + 1), nullptr) << name;
  }
  EXPECT_EQ(Get("NoSuchTable", 0), nullptr);
  // The host has no Catalog index of its own: the table is there only when configured.
  EXPECT_TRUE(TableRegistry::Instance().IsKnownTable("Catalog"));
  EXPECT_EQ(Get("Catalog", 0), nullptr);
  TableRegistry::Instance().Configure("Catalog", TableOffer());
  EXPECT_NE(Get("Catalog", 0), nullptr);
  TableRegistry::Instance().ResetConfiguration();
  EXPECT_EQ(Get("Catalog", 0), nullptr);
  EXPECT_EQ(Get("Core", 0)[5], reinterpret_cast<void*>(&hostimpl::ASAtomFromString));
  EXPECT_EQ(hostimpl::HFTGetVersion(nullptr), 0u);
}

TEST_F(Tables, OffersAreConfigurable) {
  TableOffer exact;
  exact.onlyAtVersions = {0x40005};
  exact.reportsOtherVersion = true;
  exact.reportedVersion = 0xFFFFFFFF;
  TableRegistry::Instance().Configure("PDSysFont", exact);
  EXPECT_EQ(Get("PDSysFont", 0x40000), nullptr);
  HFT table = Get("PDSysFont", 0x40005);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(hostimpl::HFTGetVersion(table), 0xFFFFFFFFu);

  TableRegistry::Instance().SetMissing("Forms");
  EXPECT_EQ(Get("Forms", 0), nullptr);
  const auto& log = TableRegistry::Instance().Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].version, 0x40005u);
  EXPECT_TRUE(log[1].answered);
  EXPECT_FALSE(log[2].answered);
}

TEST_F(Tables, AtomsAreOnePerText) {
  ASAtom a = hostimpl::ASAtomFromString("ZNDK:Quorvanta");
  EXPECT_EQ(hostimpl::ASAtomFromString("ZNDK:Quorvanta"), a);
  EXPECT_NE(hostimpl::ASAtomFromString("zndk:quorvanta"), a);
  EXPECT_STREQ(hostimpl::ASAtomGetString(a), "ZNDK:Quorvanta");
  EXPECT_TRUE(hostimpl::ASAtomExistsForString("ZNDK:Quorvanta"));
  EXPECT_FALSE(hostimpl::ASAtomExistsForString("never made as an atom"));
  EXPECT_EQ(hostimpl::ASAtomGetString(ASAtomNull), nullptr);
}

TEST_F(Tables, HostFactsAreConfigurable) {
  ASInt16 major = 0, minor = -1;
  hostimpl::AVAppGetVersion(&major, &minor);
  EXPECT_EQ(major, 11);
  EXPECT_EQ(minor, 0);
  EXPECT_STREQ(static_cast<const char*>(hostimpl::ASGetConfiguration(hostimpl::ASAtomFromString("Product"))),
               "Exchange-Pro");
  EXPECT_EQ(hostimpl::AVAppGetPreference(39), nullptr);  // page units: points
  host::Facts().majorVersion = 9;
  host::Facts().minorVersion = 1;
  host::Facts().preferences[39] = 2;
  hostimpl::AVAppGetVersion(&major, &minor);
  EXPECT_EQ(major, 9);
  EXPECT_EQ(minor, 1);
  EXPECT_EQ(reinterpret_cast<intptr_t>(hostimpl::AVAppGetPreference(39)), 2);
}

}  // namespace
