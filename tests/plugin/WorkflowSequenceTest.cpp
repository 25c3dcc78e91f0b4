// XML workflow files read from disk into the sequence model and turned into the host's sequence cabinet,
// checked key by key and through the cabinet's serialised form; the files that do not load and why.
#include "plugin/WorkflowSequence.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BatchCommandHost.h"
#include "foundation/CabinetAccess.h"

namespace {

class WorkflowSequence : public BatchCommandHost {
 protected:
  void TearDown() override {
    m_cab.Clear();
    m_sequence.Reset();
    BatchCommandHost::TearDown();
  }

  // The file written to the tree and loaded.
  bool Load(const std::string& xml) {
    m_tree.Write("workflow.xml", xml);
    return m_sequence.LoadFromFile(m_tree.Windows("workflow.xml").c_str());
  }
  // Loaded and converted; the sequence cabinet.
  ASCab Build(const std::string& xml) {
    EXPECT_TRUE(Load(xml)) << m_sequence.m_strParseError.GetString();
    m_sequence.BuildSequenceCab(m_cab);
    return m_cab.GetCab();
  }
  static ASCab Sub(ASCab cab, const char* path) { return GetCabAtPath(cab, path, false); }
  static std::string Text(ASCab cab, const char* key) { return std::string(GetCabString(key, cab, "(none)")); }
  static std::string String(ASCab cab, const char* key) {
    const char* s = ASCabGetString(cab, key);
    return s ? s : "(none)";
  }
  static std::string Atom(ASCab cab, const char* key) {
    const char* s = ASAtomGetString(ASCabGetAtom(cab, key, ASAtomFromString("(none)")));
    return s ? s : "";
  }

  CSEQUSequence m_sequence;
  CCabFile m_cab;
};

const char kEveryKind[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Workflow title="Nightly run" description="All kinds of items">
  <Sources>
    <Folder path="/Z/data/in"/>
    <File path="C:\docs\one.pdf"/>
    <Document path=""/>
  </Sources>
  <Group label="Prepare">
    <Command name="  QvTest:SetInfo " pauseBefore="true" promptUser="true">
      <Items>
        <Item name="On" type="boolean" value="TRUE"/>
        <Item name="Off" type="boolean" value="yes"/>
        <Item name="Key" type="text" value="Subject &#x3B1;&#x3B2;"/>
        <Item name="Count" type="integer" value="  -42abc"/>
        <Item name="NoDigits" type="integer" value="abc"/>
        <Item name="EmptyInt" type="integer" value=""/>
        <Item name="Ratio" type="double" value="2.5"/>
        <Item name="EmptyDouble" type="double" value=""/>
        <Item name="Narrow" type="string" value="caf&#xE9;"/>
        <Item name="Handler" type="atom" value="Standard"/>
        <Item name="Nothing" type="null"/>
        <Item name="Blob" type="binary" value="SGVs&#10;bG8h"/>
        <Item name="Unknown" type="float" value="1"/>
        <Item name="Twice" type="text" value="first"/>
        <Item name="Twice" type="text" value="second"/>
        <Items name="Nested">
          <Item name="Depth" type="integer" value="1"/>
          <Items name="Deeper"><Item name="Depth" type="integer" value="2"/></Items>
        </Items>
        <Items name="Empty"/>
      </Items>
      <Items><Item name="Later" type="text" value="from a second Items"/></Items>
    </Command>
  </Group>
  <Group label="Nothing here"><Note/></Group>
  <Group><Command name="QvTest:StayWorking"/><Command name="WorkflowPlaybackSaveFiles"/></Group>
  <Other><Group label="not a child of Workflow"><Command name="Ignored"/></Group></Other>
</Workflow>
)";

TEST_F(WorkflowSequence, EveryKindOfItemBecomesItsCabinetEntry) {
  ASCab cab = Build(kEveryKind);
  EXPECT_EQ(m_sequence.m_strTitle, CString("Nightly run"));
  ASSERT_EQ(m_sequence.m_arrGroups.GetSize(), 2);  // the group without commands is dropped
  EXPECT_EQ(m_sequence.m_arrGroups[1]->m_strLabel, CString(""));
  EXPECT_EQ(m_sequence.m_arrGroups[0]->m_arrCommands[0]->m_strGroupLabel, CString("Prepare"));

  ASCab commands = Sub(cab, "Commands");
  ASSERT_NE(commands, nullptr);
  EXPECT_EQ(ASCabNumEntries(commands), 3);
  const char* names[] = {"QvTest:SetInfo", "QvTest:StayWorking", "WorkflowPlaybackSaveFiles"};
  for (int i = 0; i < 3; ++i) {
    ASCab step = ASCabGetCab(commands, CabItemKey(i));
    ASSERT_NE(step, nullptr) << i;
    EXPECT_EQ(Atom(step, "HandlerName"), names[i]);
    EXPECT_EQ(Text(step, "Title"), names[i]);
    EXPECT_EQ(ASCabGetInt(Sub(step, "Config"), "UIPolicy", -1), 3);  // whatever promptUser says
    EXPECT_NE(Sub(step, "Params"), nullptr);
  }
  ASCab params = Sub(commands, "0/Params");
  EXPECT_TRUE(ASCabGetBool(params, "On", false));
  EXPECT_EQ(ASCabGetType(params, "Off"), kASValueBool);
  EXPECT_FALSE(ASCabGetBool(params, "Off", true));
  EXPECT_EQ(Text(params, "Key"), "Subject \xCE\xB1\xCE\xB2");
  EXPECT_EQ(ASCabGetInt(params, "Count", 0), -42);
  EXPECT_EQ(ASCabGetInt(params, "NoDigits", 7), 0);
  EXPECT_FALSE(ASCabKnown(params, "EmptyInt"));
  EXPECT_DOUBLE_EQ(ASCabGetDouble(params, "Ratio", 0), 2.5);
  EXPECT_FALSE(ASCabKnown(params, "EmptyDouble"));
  EXPECT_EQ(ASCabGetType(params, "Narrow"), kASValueString);
  EXPECT_EQ(String(params, "Narrow"), "caf\xC3\xA9");
  EXPECT_EQ(Atom(params, "Handler"), "Standard");
  EXPECT_EQ(ASCabGetType(params, "Nothing"), kASValueNull);
  ASTArraySize size = 0;
  const void* blob = ASCabGetBinary(params, "Blob", &size);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(blob), static_cast<size_t>(size)), "Hello!");  // the line break skipped
  EXPECT_FALSE(ASCabKnown(params, "Unknown"));
  EXPECT_EQ(Text(params, "Twice"), "second");
  EXPECT_EQ(ASCabGetInt(Sub(params, "Nested"), "Depth", 0), 1);
  EXPECT_EQ(ASCabGetInt(Sub(params, "Nested/Deeper"), "Depth", 0), 2);
  ASSERT_NE(Sub(params, "Empty"), nullptr);
  EXPECT_EQ(ASCabNumEntries(Sub(params, "Empty")), 0);
  EXPECT_EQ(Text(params, "Later"), "from a second Items");
  EXPECT_EQ(ASCabNumEntries(params), 14);
  EXPECT_EQ(ASCabNumEntries(Sub(commands, "1/Params")), 0);

  ASCab input = Sub(cab, "Input");
  EXPECT_EQ(ASCabGetInt(input, "FileVariation", -1), 1);  // the first source is a folder
  ASCab paths = Sub(input, "PreselectedFilesPaths");
  ASSERT_EQ(ASCabNumEntries(paths), 2);  // the source without a path is dropped
  const char* expected[] = {"/Z/data/in", "C:\\docs\\one.pdf"};
  for (int i = 0; i < 2; ++i) {
    ASCab entry = ASCabGetCab(paths, CabItemKey(i));
    EXPECT_EQ(Atom(entry, "FS"), "DOS");
    EXPECT_EQ(Text(entry, "DIText"), expected[i]);
    EXPECT_EQ(String(entry, "DI"), expected[i]);
  }
  EXPECT_FALSE(ASCabKnown(input, "PreselectedFolderPath"));
  EXPECT_EQ(ASCabGetInt(Sub(cab, "Output"), "FileVariation", -1), 3);
  EXPECT_EQ(ASCabNumEntries(cab), 3);
}

TEST_F(WorkflowSequence, TheCabinetRoundTripsThroughItsSerialisedForm) {
  ASCab cab = Build(kEveryKind);
  const CString file = m_tree.Windows("sequence.sequ").c_str();
  ASSERT_TRUE(m_cab.Save(file));
  CCabFile loaded;
  ASSERT_TRUE(loaded.Load(file));
  EXPECT_TRUE(ASCabEqual(cab, loaded.GetCab()));
  ASTArraySize size = 0;
  const void* blob = ASCabGetBinary(GetCabAtPath(loaded.GetCab(), "Commands/0/Params", false), "Blob", &size);
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(blob), static_cast<size_t>(size)), "Hello!");
}

TEST_F(WorkflowSequence, SourcesAndNumberingAcrossGroups) {
  struct Case {
    const char* sources;
    int variation;
    int paths;
  };
  for (const Case& c : {Case{"", 2, 0}, Case{"<Sources><File path=\"/Z/a.pdf\"/></Sources><Sources><Folder path=\"/Z/in\"/></Sources>", 0, 2},
                        Case{"<Sources><Folder path=\"/Z/in\"/><File path=\"/Z/a.pdf\"/></Sources>", 1, 2}}) {
    const std::string xml = std::string("<Workflow>") + c.sources +
                            "<Group><Command name=\"A\"/></Group><Group/><Group><Command name=\"B\"/><Command name=\"C\"/></Group>"
                            "<Group><Command name=\"D\"/></Group></Workflow>";
    ASCab cab = Build(xml);
    EXPECT_EQ(ASCabGetInt(Sub(cab, "Input"), "FileVariation", -1), c.variation) << c.sources;
    EXPECT_EQ(ASCabNumEntries(Sub(cab, "Input/PreselectedFilesPaths")), c.paths) << c.sources;
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Atom(ASCabGetCab(Sub(cab, "Commands"), CabItemKey(i)), "HandlerName"), names[i]);
  }
  ASSERT_EQ(m_sequence.m_arrSources.GetSize(), 2);
  EXPECT_TRUE(m_sequence.m_arrSources[0].m_bIsFolder);
  EXPECT_FALSE(m_sequence.m_arrSources[1].m_bIsFolder);
}

TEST_F(WorkflowSequence, FilesThatDoNotLoad) {
  struct Case {
    const char* xml;
    bool parseError;
  };
  for (const Case& c : {Case{"<workflow><Group><Command name=\"A\"/></Group></workflow>", false},  // letter case counts
                        Case{"<Workflow><Group label=\"empty\"/></Workflow>", false},
                        Case{"<Workflow><Group><Command name=\"A\"></Group></Workflow>", true},
                        Case{"", true}, Case{"\xEF\xBB\xBF<Workflow", true},
                        Case{"<Workflow><Group><Command name=\"A\xEE\"/></Group></Workflow>", true}}) {
    EXPECT_FALSE(Load(c.xml)) << c.xml;
    EXPECT_EQ(!m_sequence.m_strParseError.IsEmpty(), c.parseError) << c.xml << ": " << m_sequence.m_strParseError.GetString();
    EXPECT_EQ(m_sequence.m_arrGroups.GetSize(), 0);
  }
  EXPECT_FALSE(m_sequence.LoadFromFile(m_tree.Windows("missing.xml").c_str()));
  EXPECT_EQ(m_sequence.m_strParseError, CString("Failed to open file"));
}

// A workflow nested deeper than the reader allows is refused with that reason before it is read; one just
// within the limit loads with its innermost item.
TEST_F(WorkflowSequence, DeepNestingIsRefusedWithItsReason) {
  std::string deep = "<Workflow><Group><Command name=\"A\"><Items>";
  for (int i = 0; i < 200000; ++i) deep += "<Items>";
  EXPECT_FALSE(Load(deep));
  EXPECT_EQ(std::string(m_sequence.m_strParseError.GetString()),
            "Error: elements are nested more than 256 levels deep.");

  std::string within = "<Workflow><Group><Command name=\"A\"><Items>";
  const int levels = 256 - 5;  // Workflow, Group, Command, Items, then these, then the Item: 256 levels
  for (int i = 0; i < levels; ++i) within += "<Items name=\"n\">";
  within += "<Item name=\"k\" type=\"text\" value=\"v\"/>";
  for (int i = 0; i < levels; ++i) within += "</Items>";
  within += "</Items></Command></Group></Workflow>";
  ASSERT_TRUE(Load(within)) << m_sequence.m_strParseError.GetString();
  const CSEQUItemW* item = &m_sequence.m_arrGroups[0]->m_arrCommands[0]->m_params;
  for (int i = 0; i < levels; ++i) {
    CSEQUItemW* child = nullptr;
    ASSERT_TRUE(item->m_mapChildren.Lookup(u"n", child)) << i;
    item = child;
  }
  CSEQUItemW* leaf = nullptr;
  ASSERT_TRUE(item->m_mapChildren.Lookup(u"k", leaf));
  EXPECT_EQ(leaf->m_strValue, CStringW(u"v"));
}

TEST_F(WorkflowSequence, LongValuesAreCutAtACharacterBoundary) {
  std::string value(999999, 'a');
  value += "\xCE\xB1tail";  // a two-byte character across the millionth byte
  Build("<Workflow><Group><Command name=\"A\"><Items><Item name=\"Long\" type=\"text\" value=\"" + value +
        "\"/></Items></Command></Group></Workflow>");
  CSEQUItemW* item = nullptr;
  ASSERT_TRUE(m_sequence.m_arrGroups[0]->m_arrCommands[0]->m_params.m_mapChildren.Lookup(u"Long", item));
  EXPECT_EQ(item->m_strValue.GetLength(), 999999);
}

TEST_F(WorkflowSequence, TheNarrowItemsWriteTheSameCabinet) {
  CSEQUItem root;
  auto add = [](CSEQUItem& parent, const char* name, const char* value, ASInt32 type) {
    CSEQUItem* item = new CSEQUItem;
    item->m_strName = name;
    item->m_strValue = value;
    item->m_nType = type;
    parent.AddChild(item);
    return item;
  };
  add(root, "Key", "caf\xC3\xA9", kSequItemText);
  add(root, "Count", "12", kSequItemInteger);
  add(root, "Count", "13", kSequItemInteger);  // the later one stays
  add(*add(root, "Nested", "", kSequItemCab), "On", "True", kSequItemBoolean);
  ASCab cab = ASCabNew();
  EXPECT_TRUE(ItemsToCab(root, cab));
  EXPECT_EQ(Text(cab, "Key"), "caf\xC3\xA9");
  EXPECT_EQ(ASCabGetInt(cab, "Count", 0), 13);
  EXPECT_TRUE(ASCabGetBool(Sub(cab, "Nested"), "On", false));
  EXPECT_EQ(ASCabNumEntries(cab), 3);
  ASCabDestroy(cab);
}

TEST_F(WorkflowSequence, ACommandMadeFromTheModelCarriesItsItems) {
  Build(R"(<Workflow><Group>
    <Command name="QvTest:SetInfo"><Items><Item name="Key" type="text" value="Subject"/></Items></Command>
    <Command name="Vendor:Missing"/></Group></Workflow>)");
  AVCommand cmd = CreateSequCommand(*m_sequence.m_arrGroups[0]->m_arrCommands[0], false);
  ASSERT_NE(cmd, nullptr);
  ASCab params = ASCabNew();
  AVCommandGetParams(cmd, params);
  EXPECT_EQ(Text(params, "Key"), "Subject");
  ASCabDestroy(params);
  AVCommandDestroy(cmd);
  EXPECT_EQ(CreateSequCommand(*m_sequence.m_arrGroups[0]->m_arrCommands[1], true), nullptr);
  EXPECT_EQ(LogLinesWith("Vendor:Missing"), std::vector<std::string>{"\tError creating a batch command : Vendor:Missing"});
}

}  // namespace
