// The inputs cabinet that tells a host command its document and file name, and the "JavaScript" command
// run on a real document through the plug-in's table calls.
#include "document/CommandInputs.h"

#include <string>
#include <vector>

#include "DocumentHost.h"
#include "document/AcrobatDoc.h"
#include "host/api/commands/BuiltInCommands.h"
#include "host/api/commands/CommandHandles.h"
#include "host/api/core/Cabinet.h"
#include "host/api/core/HostText.h"
#include "platform/win/Utf.h"

namespace {

class CommandInputs : public DocumentHost {
 protected:
  void SetUp() override {
    Copy("rl_report_multiline.pdf", "report.final.pdf");
    ASSERT_TRUE(m_doc.OpenW(W("report.final.pdf")));
    m_cmd = AVCommandNew(ASAtomFromString("WorkflowPlaybackSaveFiles"));
    ASSERT_NE(m_cmd, nullptr);
    host::api::ResetJavaScriptCommand();
  }
  void TearDown() override {
    AVCommandDestroy(m_cmd);
    host::api::ResetJavaScriptCommand();
  }

  // The command's copy of its inputs: the keys in order, the plain strings and the host text.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& entry : m_cmd->inputs->entries) keys.push_back(entry.key);
    return keys;
  }
  std::string String(const char* key) const { return ASCabGetString(m_cmd->inputs, key); }
  std::string Text(const char* key) const { return QvUtf16ToUtf8(host::TextValue(ASCabGetText(m_cmd->inputs, key))); }

  CAcrobatDoc m_doc;
  AVCommand m_cmd = nullptr;
};

TEST_F(CommandInputs, NameAndExtensionComeFromTheGivenPath) {
  struct Case {
    const char* path;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"Z:\\in\\report.final.pdf", "report.final", "pdf"},  // the first dot stays in the name
      {"Z:\\in.v2\\README", "README", ""},                  // a dot in a folder name is no extension
      {"Z:\\in\\plain.PDF", "plain", "PDF"},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetCommandInputs(m_cmd, m_doc.m_pdDoc, c.path), kAVCommandReady) << c.base;
    EXPECT_EQ(Keys(), (std::vector<std::string>{"BaseFileName", "OrigExtension", "BaseFileNameASText", "PDDoc"}));
    EXPECT_EQ(String("BaseFileName"), c.base);
    EXPECT_EQ(String("OrigExtension"), c.extension);
    EXPECT_EQ(Text("BaseFileNameASText"), c.base);
    EXPECT_EQ(AVCommandGetPDDoc(m_cmd), m_doc.m_pdDoc);
  }
}

TEST_F(CommandInputs, TheViewVariantAddsTheViewOnlyWhenThereIsOne) {
  const CString path = GetDocumentFilePath(m_doc.m_pdDoc);
  EXPECT_EQ(std::string(path.GetString()), m_tree.Windows("report.final.pdf"));
  EXPECT_EQ(SetCommandInputsWithView(m_cmd, m_doc.m_pdDoc, path), kAVCommandReady);
  EXPECT_EQ(Keys().size(), 4u);
  EXPECT_EQ(AVCommandGetAVDoc(m_cmd), nullptr);

  AVDoc view = AVDocOpenFromPDDoc(m_doc.m_pdDoc, nullptr);
  EXPECT_EQ(SetCommandInputsWithView(m_cmd, m_doc.m_pdDoc, path), kAVCommandReady);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"BaseFileName", "OrigExtension", "BaseFileNameASText", "PDDoc", "AVDoc"}));
  EXPECT_EQ(AVCommandGetAVDoc(m_cmd), view);
  AVDocClose(view, true);
  EXPECT_EQ(GetDocumentFilePath(nullptr), CString());
}

TEST_F(CommandInputs, AFailingSetInputsCallAnswersFour) {
  AVCommand gone = AVCommandNew(ASAtomFromString("JavaScript"));
  AVCommandDestroy(gone);
  EXPECT_EQ(SetCommandInputs(gone, m_doc.m_pdDoc, "Z:\\in\\a.pdf"), kAVCommandInError);
}

TEST_F(CommandInputs, JavaScriptRunsThroughTheHostsCommandAndAnswersItsStatus) {
  // This host runs no scripts: the script is recorded with its document, and the command ends in error.
  EXPECT_EQ(RunJavaScriptCommand(m_doc.m_pdDoc, u"this.info.Title = 'x';"), kAVCommandInError);
  ASSERT_EQ(host::api::RecordedScripts().size(), 1u);
  EXPECT_EQ(host::api::RecordedScripts()[0].script, "this.info.Title = 'x';");
  EXPECT_EQ(host::api::RecordedScripts()[0].document, m_tree.Windows("report.final.pdf"));

  // The status of the host's command is handed back: a script that completes, one that raises.
  host::api::JavaScriptCommandAnswer().status = kAVCommandDone;
  EXPECT_EQ(RunJavaScriptCommand(m_doc.m_pdDoc, u"1;"), kAVCommandDone);
  host::api::JavaScriptCommandAnswer().raise = genErrGeneral;
  EXPECT_EQ(RunJavaScriptCommand(m_doc.m_pdDoc, u"2;"), kAVCommandInError);
  EXPECT_EQ(host::api::RecordedScripts().size(), 3u);
}

}  // namespace
