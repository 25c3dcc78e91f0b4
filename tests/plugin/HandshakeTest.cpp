// The plug-in's handshake against the real host tables, with the host configured to offer tables at
// other versions or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHost.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/Extension.h"
#include "host/api/core/Notifications.h"
#include "host/api/core/TableRegistry.h"
#include "plugin/PlugInHandshake.h"

namespace {

using host::TableOffer;
using host::TableRegistry;

class Handshake : public ::testing::Test {
 protected:
  void SetUp() override {
    TableRegistry::Instance().ResetConfiguration();
    host::ClearNotifications();
  }
  void TearDown() override { TableRegistry::Instance().ResetConfiguration(); }

  static void Offer(const std::string& table, ASUns32 version) {
    TableOffer offer;
    offer.version = version;
    TableRegistry::Instance().Configure(table, offer);
  }

  // The versions the host was asked for `table`, in order.
  static std::vector<ASUns32> Requested(const std::string& table) {
    std::vector<ASUns32> versions;
    for (const auto& r : TableRegistry::Instance().Requests())
      if (r.name == table) versions.push_back(r.version);
    return versions;
  }

  bool Load() {
    std::string failure;
    return extension.Handshake(&PlugInMain, failure) && extension.Initialise(failure);
  }

  host::Extension extension;
};

TEST_F(Handshake, EntryAnswersTheSmallerHandshakeVersion) {
  struct Case {
    ASUns32 offered, answered;
  } cases[] = {{0x30000, 0x20000}, {0x20000, 0x20000}, {0x10000, 0x10000}, {0, 0}};
  for (const Case& c : cases) {
    ASUns32 answered = 0xDEAD;
    PISetupSDKProcType setup = nullptr;
    unsigned long long window[2] = {0x1234, 0x5678};
    EXPECT_TRUE(PlugInMain(c.offered, &answered, &setup, window));
    EXPECT_EQ(answered, c.answered) << std::hex << c.offered;
    EXPECT_EQ(setup, &PISetupSDK);
    EXPECT_EQ(gHostMainWindow, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(gHostWindowDataSecond, 0x5678u);
  }
}

TEST_F(Handshake, SetupAndHandshakeRefuseOtherVersions) {
  PISetupData data{};
  data.handshakeVersion = HANDSHAKE_VERSION;
  data.extensionID = extension.Id();
  data.coreHFT = TableRegistry::Instance().Table("Core");
  EXPECT_FALSE(PISetupSDK(0x10000, &data));
  data.handshakeVersion = 0x10000;
  EXPECT_FALSE(PISetupSDK(HANDSHAKE_VERSION, &data));
  EXPECT_EQ(data.handshakeCallback, nullptr);

  PIHandshakeData record{};
  EXPECT_FALSE(PIHandshake(0x10000, &record));
  EXPECT_EQ(record.initCallback, nullptr);

  // The host refuses a plug-in that answers an older handshake.
  std::string failure;
  EXPECT_FALSE(extension.Handshake(&PlugInMain, failure, 0x10000));
}

TEST_F(Handshake, LoadsWithEveryTableAndNamesItself) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(extension.Name(), "ZNDK:Quorvanta");
  EXPECT_EQ(gExtensionID, extension.Id());
  const PIHandshakeData& record = extension.HandshakeRecord();
  EXPECT_EQ(record.exportHFTsCallback, reinterpret_cast<void*>(&PluginExportHFTs));
  EXPECT_EQ(record.importReplaceAndRegisterCallback, reinterpret_cast<void*>(&PluginImportReplaceAndRegister));
  EXPECT_EQ(record.initCallback, reinterpret_cast<void*>(&PluginInit));
  EXPECT_EQ(record.unloadCallback, reinterpret_cast<void*>(&PluginUnload));

  const HFT tables[] = {gCoreHFT,         gAcroSupportHFT, gCosHFT,       gPDModelHFT,
                        gPDFEditWriteHFT, gPDFEditReadHFT, gPDSysFontHFT, gPagePDEContentHFT,
                        gAcroViewHFT,     gPDSWriteHFT,    gPDSReadHFT,   gWinHFT,
                        gASExtraHFT,      gPDMetadataHFT,  gFormsHFT};
  for (HFT table : tables) EXPECT_NE(table, nullptr);
  EXPECT_EQ(gCatalogHFT, nullptr);  // this host offers no Catalog unless told to
  EXPECT_EQ(gAcroSupportVersion, host::kDefaultTableVersion);
  EXPECT_EQ(gPDSysFontVersion, host::kDefaultTableVersion);
  // Forms and Catalog are asked for once each, directly.
  EXPECT_EQ(Requested("Forms"), std::vector<ASUns32>{0x10002});
  EXPECT_EQ(Requested("Catalog"), std::vector<ASUns32>{0});

  auto handlers = host::NotificationHandlers(AVAppDidInitializeNSEL);
  ASSERT_EQ(handlers.size(), 1u);
  EXPECT_EQ(handlers[0].owner, extension.Id());
  EXPECT_EQ(handlers[0].proc, reinterpret_cast<void*>(&OnAppDidInitialize));
  EXPECT_EQ(handlers[0].clientData, nullptr);
  EXPECT_TRUE(extension.Unload());
}

TEST_F(Handshake, AcroSupportAt60000ButNot80000FailsSetup) {
  Offer("AcroSupport", 0x60000);
  EXPECT_FALSE(Load());
  EXPECT_EQ(gAcroSupportHFT, nullptr);
  EXPECT_EQ(gAcroSupportVersion, 0u);
  EXPECT_EQ(Requested("AcroSupport"), (std::vector<ASUns32>{0x60000, 0x80000}));
  EXPECT_TRUE(Requested("Core").empty());  // setup stopped before the rows
}

TEST_F(Handshake, NoAcroSupportAt60000MeansNoAcroSupportAt80000) {
  // A host whose AcroSupport is not had at 0x60000 never gets the 0x80000 request: the fallback list
  // is all lower.
  TableOffer offer;
  offer.onlyAtVersions = {0x80000};
  TableRegistry::Instance().Configure("AcroSupport", offer);
  EXPECT_FALSE(Load());
  EXPECT_EQ(Requested("AcroSupport"), std::vector<ASUns32>{0x60000});
}

TEST_F(Handshake, CoreAt50000TakesTheVersionTheHostReports) {
  TableOffer offer;
  offer.version = 0x50000;
  offer.reportsOtherVersion = true;
  offer.reportedVersion = 0x50003;
  TableRegistry::Instance().Configure("Core", offer);
  ASSERT_TRUE(Load());
  EXPECT_EQ(gCoreVersion, 0x50003u);
  EXPECT_EQ(Requested("Core"), std::vector<ASUns32>{0x50000});
}

TEST_F(Handshake, UnknownVersionAnswerWalksTheFallbackList) {
  struct Case {
    const char* table;
    ASUns32 offered;
    std::vector<ASUns32> requests;
    ASUns32 recorded;
    ASUns32* version;
  } cases[] = {
      {"Core", 0x50000, {0x50000, 0x50001, 0x50000}, 0x50000, &gCoreVersion},
      {"Win", 0x50001, {0x50000, 0x50001}, 0x50001, &gWinVersion},
  };
  for (const Case& c : cases) {
    SetUp();
    TableOffer offer;
    offer.version = c.offered;
    offer.reportsOtherVersion = true;
    offer.reportedVersion = 0xFFFFFFFF;
    TableRegistry::Instance().Configure(c.table, offer);
    ASSERT_TRUE(Load()) << c.table;
    EXPECT_EQ(Requested(c.table), c.requests) << c.table;
    EXPECT_EQ(*c.version, c.recorded) << c.table;
  }
}

TEST_F(Handshake, PDSysFontFallsBackTo40005) {
  TableOffer offer;
  offer.onlyAtVersions = {0x40005};  // not at its minimum 0x40000
  TableRegistry::Instance().Configure("PDSysFont", offer);
  ASSERT_TRUE(Load());
  EXPECT_EQ(Requested("PDSysFont"), (std::vector<ASUns32>{0x40000, 0x50001, 0x50000, 0x40005}));
  EXPECT_EQ(gPDSysFontVersion, 0x40005u);
  EXPECT_NE(gPDSysFontHFT, nullptr);
}

TEST_F(Handshake, MissingRequiredTableStopsAtItsRow) {
  TableRegistry::Instance().SetMissing("Win");
  EXPECT_FALSE(Load());
  EXPECT_EQ(gWinHFT, nullptr);
  EXPECT_EQ(gWinVersion, 0u);
  EXPECT_NE(gPDSReadHFT, nullptr);  // imported before Win, kept
  EXPECT_TRUE(Requested("ASExtra").empty());
  EXPECT_EQ(host::LastRefusedTableRequest(), "table \"Win\" not available at version 0x50000");
}

TEST_F(Handshake, MissingFormsOrCatalogStillLoads) {
  for (const char* missing : {"Forms", "Catalog"}) {
    SetUp();
    TableRegistry::Instance().Configure("Catalog", TableOffer());
    TableRegistry::Instance().SetMissing(missing);
    ASSERT_TRUE(Load()) << missing;
    EXPECT_EQ(gFormsHFT == nullptr, std::string(missing) == "Forms");
    EXPECT_EQ(gCatalogHFT == nullptr, std::string(missing) == "Catalog");
  }
}

// pdfhost as a program: loads the plug-in built beside it, or reports the table it lacks.
TEST(PdfHost, LoadsThePluginOrReportsTheMissingTable) {
  HostRun ok = RunPdfHost({});  // loaded, with nothing to run: the usage status
  EXPECT_EQ(ok.exitCode, 1) << ok.output;
  EXPECT_NE(ok.output.find("ZNDK:Quorvanta loaded and initialised"), std::string::npos) << ok.output;

  HostRun missing = RunPdfHost({"--without-table", "PDMetadata"});
  EXPECT_EQ(missing.exitCode, 3) << missing.output;
  EXPECT_NE(missing.output.find("failed to load"), std::string::npos) << missing.output;
  EXPECT_NE(missing.output.find("\"PDMetadata\""), std::string::npos) << missing.output;

  HostRun optional = RunPdfHost({"--without-table", "Catalog", "--without-table", "Forms", "--menus"});
  EXPECT_EQ(optional.exitCode, 0) << optional.output;

  HostRun old = RunPdfHost({"--table-version", "AcroSupport=0x60000"});
  EXPECT_EQ(old.exitCode, 3) << old.output;

  HostRun bad = RunPdfHost({"--without-table", "NoSuchTable"});
  EXPECT_EQ(bad.exitCode, 1) << bad.output;

  HostRun absent = RunPdfHost({"--plugin", "/nonexistent/Quorvanta.api"});
  EXPECT_EQ(absent.exitCode, 2) << absent.output;
}

}  // namespace
