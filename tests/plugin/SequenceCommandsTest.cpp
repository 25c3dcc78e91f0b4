// The command list of a sequence run built from a "Commands" cabinet against the host's real command
// framework: commands made, configured and preflighted, null entries for steps the host lacks, the
// alternative names tried, parameter descriptions and every step as the processing log shows it.
#include "plugin/SequenceCommands.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BatchCommandHost.h"
#include "foundation/CabinetAccess.h"
#include "plugin/SequenceRunOptions.h"

namespace {

// A handler the host may have under another name than the sequence's: its parameter description has
// g_descriptionLines texts under "1", "2", ...; it counts the parameters it is given.
int g_descriptionLines = 2;
int g_setParams = 0;

void DescribingProps(AVCommand, ASCab props) {
  PutCabString("Title", props, "Add Watermark");
  ASCab description = ASCabNew();
  for (int i = 1; i <= g_descriptionLines; ++i) PutCabString(CabItemKey(i), description, ("line " + std::to_string(i)).c_str());
  ASCabPutCab(props, "ParamsDesc", description);
}

AVCommandStatus CountParams(AVCommand, ASCab) {
  ++g_setParams;
  return kAVCommandReady;
}

class SequenceCommands : public BatchCommandHost {
 protected:
  void SetUp() override {
    BatchCommandHost::SetUp();
    AVCommandHandlerRec rec{};
    rec.size = sizeof rec;
    rec.GetProps = &DescribingProps;
    rec.SetParams = &CountParams;
    host::api::RegisterHandlerRecord("WatermarkCmd", rec);
    g_descriptionLines = 2;
    g_setParams = 0;
    m_commands = ASCabNew();
    m_options = std::make_unique<CSequenceRunOptions>();
  }
  void TearDown() override {
    PostflightSequence(m_list);
    ASCabDestroy(m_commands);
    gHostMajorVersion = 0;
    BatchCommandHost::TearDown();
  }

  // Step `index` naming the handler; the params cabinet as `fill` makes it (none when `withParams` is false).
  ASCab AddStep(int index, const char* handler, bool withParams = true, bool withConfig = true) {
    ASCab step = ASCabNew();
    ASCabPutAtom(step, "HandlerName", ASAtomFromString(handler));
    if (withConfig) {
      ASCab config = ASCabNew();
      ASCabPutInt(config, "UIPolicy", kAVCommandUISilent);
      ASCabPutCab(step, "Config", config);
    }
    if (withParams) ASCabPutCab(step, "Params", ASCabNew());
    ASCabPutCab(m_commands, CabItemKey(index), step);
    return ASCabGetCab(m_commands, CabItemKey(index));
  }
  bool Prepare() {
    CCabFile commands(true);
    commands.Attach(m_commands);
    return PrepareCommands(*m_options, commands, m_list);
  }
  std::string NameAt(INT_PTR i) {
    const char* name = ASAtomGetString(AVCommandGetName(m_list[i]));
    return name ? name : "";
  }

  ASCab m_commands = nullptr;
  std::unique_ptr<CSequenceRunOptions> m_options;  // atoms need the host's tables
  CAVCommandArray m_list;
};

TEST_F(SequenceCommands, BuildsOneEntryPerStepWithNullsForCommandsTheHostLacks) {
  ASCab params = ASCabGetCab(AddStep(0, "QvTest:SetInfo"), "Params");
  PutCabString("Key", params, "Subject");
  AddStep(1, "Vendor:NoSuchCommand");
  AddStep(2, "COMP:AddWatermark");  // the host has it as "WatermarkCmd"
  AddStep(3, "HeadFootCmd");        // the table goes one way only: no "COMP:AddHeadFoot"
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(m_list.GetSize(), 4);
  EXPECT_EQ(NameAt(0), "QvTest:SetInfo");
  EXPECT_EQ(m_list[1], nullptr);
  EXPECT_EQ(NameAt(2), "WatermarkCmd");
  EXPECT_EQ(m_list[3], nullptr);
  EXPECT_EQ(g_setParams, 0);  // an empty "Params" leaves the defaults
  ASCab given = ASCabNew();
  AVCommandGetParams(m_list[0], given);
  EXPECT_EQ(GetCabString("Key", given, ""), CString("Subject"));
  ASCabDestroy(given);
  EXPECT_EQ(m_list[0]->UIPolicy(), kAVCommandUISilent);  // the step's own after the fixed 1

  const std::vector<std::string> lines = LogLines();
  const std::vector<std::string> expected = {
      "\tNumber of batch commands in the sequence : 4",
      "\tParams cab entries : 1",
      "\tCommand does not support parameter descriptions : QvTest:SetInfo",
      "\tPreflighting the sequence : QvTest:SetInfo",
      "\tPreflighting the sequence is completed : QvTest:SetInfo",
      "\tBatch command does not exists : Vendor:NoSuchCommand",
      "\tError creating a batch command : Vendor:NoSuchCommand",
      "\tBatch command does not exists : COMP:AddWatermark",
      "\tTrying to load alternative command : WatermarkCmd",
      "\tParams cab entries : 0",
      "\tCommand's parameters description: : Add Watermark",
      "\t\t1 : ",
      "\t\t2 : line 1",
      "\t\t3 : line 2",
      "\tNo Sequence preflighting callback : WatermarkCmd",
      "\tBatch command does not exists : HeadFootCmd",
      "\tError creating a batch command : HeadFootCmd",
  };
  EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected);
  EXPECT_EQ(host::api::CommandCallLog(), std::vector<std::string>{"PreflightSequence QvTest:SetInfo"});
}

TEST_F(SequenceCommands, EmptySequencesAndStepsThatCannotBeReadStopTheBuilding) {
  EXPECT_FALSE(Prepare());
  EXPECT_EQ(m_list.GetSize(), 0);

  AddStep(0, "QvTest:SetInfo");
  AddStep(1, "QvTest:StayWorking", false);  // no "Params": the command made for it goes again
  AddStep(2, "QvTest:EndInError");
  EXPECT_FALSE(Prepare());
  ASSERT_EQ(m_list.GetSize(), 1);
  EXPECT_EQ(NameAt(0), "QvTest:SetInfo");

  PostflightSequence(m_list);
  ASCabRemove(m_commands, "1");  // a gap in the numbering
  EXPECT_FALSE(Prepare());
  EXPECT_EQ(m_list.GetSize(), 1);
  EXPECT_EQ(LogLinesWith("Error reading batch command from a cab"),
            std::vector<std::string>{"\tError reading batch command from a cab : 1"});
}

TEST_F(SequenceCommands, ASingleUnknownStepGivesOneNullEntry) {
  AddStep(0, "Vendor:NoSuchCommand");
  EXPECT_TRUE(Prepare());
  ASSERT_EQ(m_list.GetSize(), 1);
  EXPECT_EQ(m_list[0], nullptr);
}

TEST_F(SequenceCommands, ParameterDescriptionsStopAtAHundredLines) {
  g_descriptionLines = 150;
  AddStep(0, "WatermarkCmd");
  ASSERT_TRUE(Prepare());
  const std::vector<std::string> lines = LogLinesWith("\t\t");
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.back(), "\t\t100 : line 99");
}

TEST_F(SequenceCommands, TheSaveCommandIsPointedAtTheAlternativeOutputOnNewHosts) {
  m_tree.Write("out/keep.txt", "");
  ASCab params = ASCabGetCab(AddStep(0, "WorkflowPlaybackSaveFiles"), "Params");
  PutCabPlainString(params, "DocSaveDestType", "WorkflowPlaybackSaveInOriginalFolder");
  m_options->m_bHasAlternativeOutput = true;
  m_options->m_strAlternativeOutput = m_tree.Windows("out").c_str();

  gHostMajorVersion = 10;  // too old: left as it is
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(CString(ASCabGetString(params, "DocSaveDestType")), CString("WorkflowPlaybackSaveInOriginalFolder"));

  PostflightSequence(m_list);
  gHostMajorVersion = 11;
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(CString(ASCabGetString(params, "DocSaveDestType")), CString("WorkflowPlaybackSaveInAFolder"));
  const std::string folder = "/Z" + m_tree.Path() + "/out";
  EXPECT_EQ(std::string(GetCabString("PreselectedFolderPath", params, "")), folder);
  ASCab given = ASCabNew();
  AVCommandGetParams(m_list[0], given);
  EXPECT_EQ(std::string(GetCabString("PreselectedFolderPath", given, "")), folder);
  ASCabDestroy(given);
  EXPECT_EQ(LogLinesWith("Saving to alternative path").size(), 1u);
}

TEST_F(SequenceCommands, TitlesAndAlternativeNames) {
  struct Case {
    const char* title;  // null: no key
    const char* generic;
    const char* expected;
  };
  for (const Case& c : {Case{" Watermark ", "Generic", "Watermark"}, Case{" \t", "Generic", "Generic"},
                        Case{" \t", nullptr, "Unknown"}, Case{nullptr, "Generic", "Unknown"}}) {
    ASCab props = ASCabNew();
    if (c.title) PutCabString("Title", props, c.title);
    if (c.generic) PutCabString("GenericTitle", props, c.generic);
    EXPECT_EQ(GetCommandTitle(props), CString(c.expected)) << (c.title ? c.title : "(none)");
    ASCabDestroy(props);
  }
  EXPECT_EQ(m_options->m_mapAlternativeNames.GetCount(), 23);
  EXPECT_EQ(m_options->GetCurrentHandlerName(ASAtomFromString("ImportAsLayer")), ASAtomFromString("OptContImport"));
  EXPECT_EQ(m_options->GetCurrentHandlerName(ASAtomFromString("OptContImport")), 0);
  EXPECT_TRUE(m_options->SetAllowedExtensions("pdf;;doc,txt"));
  EXPECT_EQ(m_options->m_arrAllowedExtensions.GetSize(), 3);
  EXPECT_FALSE(m_options->SetAllowedExtensions(";,"));
}

TEST_F(SequenceCommands, ConverterExtensionsSkipEmptyDescriptions) {
  AVFileDescRec descs[3] = {};
  std::strcpy(descs[0].extension, "pdf");
  std::strcpy(descs[2].extension, "fdf");
  AVConversionHandlerRec handler{};
  handler.convFilter.fileDescs = descs;
  handler.convFilter.numFileDescs = 3;
  CStringArray extensions;
  EXPECT_TRUE(CollectConverterExtensions(&handler, extensions));
  ASSERT_EQ(extensions.GetSize(), 2);
  EXPECT_EQ(extensions[0], CString("pdf"));
  EXPECT_EQ(extensions[1], CString("fdf"));
  handler.convFilter.numFileDescs = 0;
  EXPECT_TRUE(CollectConverterExtensions(&handler, extensions));  // the texts it held before count
  CStringArray none;
  EXPECT_FALSE(CollectConverterExtensions(&handler, none));
}

}  // namespace
