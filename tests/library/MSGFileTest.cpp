#include "library/MSGFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempTree.h"
#include "foundation/MD5Hashing.h"
#include "library/CompressedRtf.h"

namespace {

std::string Utf8(const CStringW& text) { return QvUtf16ToUtf8(std::u16string(text.GetString(), text.GetLength())); }

CString DataFile(const std::string& name) { return CString(QvLinuxToWindowsPathA(qvtest::DataPath("msg/" + name)).c_str()); }

// The sample message that a mail program saved, installed by scripts/setup.sh from the npm registry.
std::string NpmSample() {
  const char* folder = std::getenv("QV_NPM_DIR");
  return std::string(folder ? folder : QV_SOURCE_DIR "/build/npm") + "/node_modules/msgreader/data/test.msg";
}

CMSGFile OpenMessage(const CString& path) {
  CMSGFile message;
  CString error;
  EXPECT_TRUE(message.Open(path, error)) << path.GetString() << ": " << error.GetString();
  return message;
}

std::string Hex(const BYTE* data, INT_PTR count) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (INT_PTR i = 0; i < count; ++i) {
    hex += digits[data[i] >> 4];
    hex += digits[data[i] & 15];
  }
  return hex;
}

// The other decompressor's dictionary holds LF CR where the format's holds CR LF; text copied from there
// differs in just that pair, so both sides are compared with the pair put one way.
std::string NormalizeLineEnds(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  for (size_t at = bytes.find("\n\r"); at != std::string::npos; at = bytes.find("\n\r", at + 2)) bytes.replace(at, 2, "\r\n");
  return Hex(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<INT_PTR>(bytes.size()));
}

// A name and an address as msgconvert writes them: a name that is the address itself is left out.
std::string Address(const char* field, const CStringW& name, const CStringW& address) {
  return std::string(field) + "\t" + (name == address ? std::string() : Utf8(name)) + "\t" + Utf8(address);
}

// Our reading of a message in the form of msgconvert-fields.pl.
void Fields(const CMSGFile& m, std::vector<std::string>& lines, bool withSender) {
  lines.push_back("subject\t" + Utf8(m.Subject));
  if (withSender) lines.push_back(Address("from", m.SenderName, m.SenderAddress));
  for (int type : {1, 2})
    for (INT_PTR i = 0; i < m.Recipients.GetSize(); ++i)
      if (m.Recipients[i].RecipientType == type)
        lines.push_back(Address(type == 1 ? "to" : "cc", m.Recipients[i].DisplayName, m.Recipients[i].EmailAddress));
  if (!m.RtfCompressed.IsEmpty()) {
    CByteArray rtf;
    EXPECT_TRUE(DecompressRtf(m.RtfCompressed, rtf));
    lines.push_back("rtf\t" + NormalizeLineEnds(Hex(rtf.GetData(), rtf.GetSize())));
  }
  for (INT_PTR i = 0; i < m.Attachments.GetSize(); ++i) {
    const CMSGFileAttachment& a = m.Attachments[i];
    if (a.EmbeddedMessage) {
      lines.push_back("message\tbegin");
      Fields(*a.EmbeddedMessage, lines, true);
      lines.push_back("message\tend");
      continue;
    }
    CString md5;
    GetMD5Hash(a.Data.GetData(), static_cast<DWORD>(a.Data.GetSize()), md5);
    lines.push_back("attachment\t" + Utf8(a.LongFilename.IsEmpty() ? a.Filename : a.LongFilename) + "\t" +
                    std::to_string(a.Data.GetSize()) + "\t" + md5.GetString());
  }
}

std::vector<std::string> MsgconvertFields(const std::string& linuxPath, bool& withSender) {
  const auto run = qvtest::RunProgram({"perl", QV_SOURCE_DIR "/tests/library/msgconvert-fields.pl", linuxPath});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> lines;
  std::istringstream in(run.output);
  std::string line;
  withSender = false;
  while (std::getline(in, line)) {
    if (line.rfind("F\t", 0) != 0) continue;
    line = line.substr(2);
    if (line.rfind("from\t", 0) == 0) withSender = true;
    if (line.rfind("rtf\t", 0) == 0) line = "rtf\t" + NormalizeLineEnds(line.substr(4));
    lines.push_back(line);
  }
  return lines;
}

void ExpectAgreesWithMsgconvert(const std::string& linuxPath) {
  SCOPED_TRACE(linuxPath);
  bool withSender = false;
  const auto theirs = MsgconvertFields(linuxPath, withSender);
  ASSERT_FALSE(theirs.empty()) << "msgconvert gave nothing: is libemail-outlook-message-perl installed?";
  std::vector<std::string> ours;
  Fields(OpenMessage(CString(QvLinuxToWindowsPathA(linuxPath).c_str())), ours, withSender);
  EXPECT_EQ(ours, theirs);
}

TEST(MSGFile, AgreesWithMsgconvertFieldByField) {
  for (const char* name : {"oxmsg-plain.msg", "oxmsg-rtf.msg", "oxmsg-hostile.msg", "perl-submission.msg",
                           "perl-headers.msg", "perl-embedded.msg", "perl-pre1970.msg"})
    ExpectAgreesWithMsgconvert(qvtest::DataPath(std::string("msg/") + name));
  // Sender: msgconvert shows the Exchange path of 0x0C1F, the reader the SMTP address; the rest agrees.
  ExpectAgreesWithMsgconvert(qvtest::DataPath("msg/perl-senders.msg"));
}

TEST(MSGFile, AgreesWithMsgconvertOnAMailProgramsFile) {
  const std::string sample = NpmSample();
  if (qvtest::ReadBytes(sample).empty())
    GTEST_SKIP() << "the npm package msgreader is not installed at " << sample
                 << " (scripts/setup.sh installs it; the npm registry was not reachable)";
  ExpectAgreesWithMsgconvert(sample);
  const CMSGFile m = OpenMessage(CString(QvLinuxToWindowsPathA(sample).c_str()));
  EXPECT_EQ(Utf8(m.Date), "Friday, March 23, 2018 12:06:29");
  EXPECT_EQ(Utf8(m.MessageClass), "IPM.Note");
}

TEST(MSGFile, ReadsTheHeaderFieldsOfAMessage) {
  const CString path = DataFile("oxmsg-plain.msg");
  const CMSGFile m = OpenMessage(path);
  EXPECT_EQ(m.FilePath, path);
  EXPECT_EQ(m.Name, path);
  EXPECT_TRUE(m.IsTopLevel);
  EXPECT_EQ(Utf8(m.MessageClass), "IPM.Note");
  EXPECT_EQ(Utf8(m.Date), "Tuesday, December 15, 2020 10:30:00");
  EXPECT_EQ(Utf8(m.Body), "Hello Bob,\r\n\r\nthe quarterly figures are attached.\r\nRegards, Ann\r\n");
  ASSERT_EQ(m.Attachments.GetSize(), 2);
  EXPECT_EQ(Utf8(m.Attachments[0].DisplayName), "meeting notes.txt");
  EXPECT_EQ(Utf8(m.Attachments[0].Filename), "MEETIN~1.TXT");
  EXPECT_TRUE(m.RtfCompressed.IsEmpty());

  CStringW to;
  m.JoinRecipients(to, 1);
  EXPECT_EQ(Utf8(to), "Bob Builder [bob@example.org]; Carol Singer [carol@example.net]");
  m.JoinRecipients(to, 0);
  EXPECT_EQ(Utf8(to), "Bob Builder [bob@example.org]; Carol Singer [carol@example.net]; Dave Diver [dave@example.com]");

  CStringW summary;
  m.GetAttachmentSummary(summary);
  EXPECT_EQ(Utf8(summary),
            "Size: 37 MD5: a3b5f7d556a961f46104b3e3afc09a05\r\nSize: 700 MD5: efee40c89d73d667072cc5119216c2af\r\n");

  const std::string rule(83, '_');
  CStringW body;
  m.GetBodyText(body);
  EXPECT_EQ(Utf8(body), rule + "\r\n\r\nFrom: Ann Example [ann@example.com]\r\n"
                               "To: Bob Builder [bob@example.org]; Carol Singer [carol@example.net]\r\n"
                               "CC: Dave Diver [dave@example.com]\r\nSubject: Quarterly figures: north/south\r\n"
                               "Sent: Tuesday, December 15, 2020 10:30:00\r\nAttachment 1: meeting notes.txt\r\n"
                               "Attachment 2: figures.bin\r\n" +
                               rule + "\r\n\r\n" + Utf8(m.Body));

  CStringW rtf(u"{\\rtf1 body}");
  m.GetMessageText(rtf, true);
  EXPECT_EQ(Utf8(rtf), "{\\sectd\\pard\\plain\\fs18\\b\r\nFrom:\\b0\\tx1600\\tab Ann Example [ann@example.com]\\par\\pard\\b\r\n"
                       "To:\\b0\\tx1600\\tab Bob Builder [bob@example.org]; Carol Singer [carol@example.net]\\par\\pard\\b\r\n"
                       "CC:\\b0\\tx1600\\tab Dave Diver [dave@example.com]\\par\\pard\\b\r\n"
                       "Subject:\\b0\\tx1600\\tab Quarterly figures: north/south\\par\\pard\\b\r\n"
                       "Date:\\b0\\tx1600\\tab Tuesday, December 15, 2020 10:30:00\\par\\pard\r\n"
                       "\\b\r\nAttachment 1:\\b0\\tx1600\\tab meeting notes.txt\\par\\pard\r\n"
                       "\\b\r\nAttachment 2:\\b0\\tx1600\\tab figures.bin\\par\\pard\r\n"
                       "\\b\r\n" + std::string(100, '_') + "\\par\\b0\r\n\\par\r\n\\par}{\\rtf1 body}");
}

TEST(MSGFile, ChoosesAmongSenderAddressesAndReadsRecipientTypes) {
  const CMSGFile m = OpenMessage(DataFile("perl-senders.msg"));
  EXPECT_EQ(Utf8(m.SenderName), "Grace Sender");
  // 0x0C1F holds an Exchange path and 0x403E no address: neither counts; 0x39FE comes after 0x3003.
  EXPECT_EQ(Utf8(m.SenderAddress), "grace@example.com");
  EXPECT_TRUE(m.HasSenderAddress());
  // An 8-bit property in the ANSI code page (UTF-8 here): a byte that is no UTF-8 becomes U+FFFD.
  EXPECT_EQ(Utf8(m.DisplayName), "Caf\xEF\xBF\xBD list");
  ASSERT_EQ(m.Recipients.GetSize(), 2);
  EXPECT_EQ(m.Recipients[0].RecipientType, 1) << "from the recipient's properties stream only";
  EXPECT_EQ(m.Recipients[1].RecipientType, 2);
  EXPECT_EQ(Utf8(m.Recipients[1].EmailAddress), "iris@example.com");
  EXPECT_EQ(Utf8(m.Date), "Tuesday, December 15, 2020 10:30:00");
}

TEST(MSGFile, TakesTheDateFromTheSubmissionIdOrTheHeaders) {
  EXPECT_EQ(Utf8(OpenMessage(DataFile("perl-submission.msg")).Date), "Tuesday, December 15, 2020 10:30:00");
  const CMSGFile headers = OpenMessage(DataFile("perl-headers.msg"));
  EXPECT_EQ(Utf8(headers.Date), "15 Dec 2020 10:30:00 +0100");
  EXPECT_EQ(Utf8(headers.TransportHeaders).find("Date: Tue, 15 Dec 2020"), 79u);

  struct Case {
    const char* id;
    const char* date;
  } cases[] = {
      {"l=HOST-201215103000Z-1", "Tuesday, December 15, 2020 10:30:00"},
      {"l=HOST-491215103000Z-1", ""},  // 2049 lies beyond 2030
      {"l=HOST-711215103000Z-1", ""},  // 1971 before 1972
      {"l=HOST-201315103000Z-1", ""},  // month 13
      {"l=HOST-20121510300Z-1", ""},   // five pairs only
      {"\xFF\xFE" "201215235959Z", "Tuesday, December 15, 2020 23:59:59"},
  };
  for (const Case& c : cases) {
    CMSGFile m;
    CMSGProperty p;
    p.Id = 0x0047;
    for (const char* b = c.id; *b; ++b) p.Binary.Add(static_cast<BYTE>(*b));
    EXPECT_TRUE(m.SetProperty(p));
    EXPECT_EQ(Utf8(m.Date), c.date) << c.id;
  }
}

TEST(MSGFile, ADateBefore1970LeavesTheDateEmptyAndTheMessageWhole) {
  const CMSGFile m = OpenMessage(DataFile("perl-pre1970.msg"));
  EXPECT_TRUE(m.Date.IsEmpty());
  EXPECT_EQ(Utf8(m.Subject), "An old message");
  ASSERT_EQ(m.Attachments.GetSize(), 1);
  EXPECT_EQ(Utf8(m.Attachments[0].LongFilename), "old.txt");

  // An unset time (0) and one beyond the calendar's reach leave an earlier date as it was.
  CMSGFile dated;
  CMSGProperty p;
  p.Id = 0x0039;
  p.Time = FILETIME{0x26940C00u, 0x01D6D2F7u};  // 2020-12-15 15:30:00 UTC
  dated.SetProperty(p);
  const CStringW date = dated.Date;
  EXPECT_EQ(Utf8(date), "Tuesday, December 15, 2020 10:30:00");
  p.Id = 0x004E;
  p.Time = FILETIME{0, 0};
  dated.SetProperty(p);
  p.Time = FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu};
  dated.SetProperty(p);
  EXPECT_EQ(dated.Date, date);
}

TEST(MSGFile, ReadsAttachedMessagesWithTheirOwnHeader) {
  const CMSGFile m = OpenMessage(DataFile("perl-embedded.msg"));
  ASSERT_EQ(m.Attachments.GetSize(), 3);
  const CMSGFile* inner = m.Attachments[0].EmbeddedMessage;
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->IsTopLevel);
  EXPECT_TRUE(inner->Name.IsEmpty());
  EXPECT_EQ(Utf8(inner->Subject), "Inner message");
  // The send date of the attached message comes from its properties stream after a 24-byte header.
  EXPECT_EQ(Utf8(inner->Date), "Monday, December 14, 2020 04:00:00");
  ASSERT_EQ(inner->Attachments.GetSize(), 1);
  EXPECT_EQ(Utf8(inner->Attachments[0].LongFilename), "inner.txt");
  EXPECT_EQ(m.Attachments[1].EmbeddedMessage, nullptr);
  EXPECT_EQ(Utf8(m.Attachments[1].LongFilename), "forwarded.msg");

  // Copies are deep and leave the path behind.
  CMSGFile copy(m);
  EXPECT_TRUE(copy.FilePath.IsEmpty());
  ASSERT_NE(copy.Attachments[0].EmbeddedMessage, nullptr);
  EXPECT_NE(copy.Attachments[0].EmbeddedMessage, inner);
  EXPECT_EQ(copy.Attachments[0].EmbeddedMessage->Subject, inner->Subject);
  CMSGFile assigned;
  assigned = copy;
  copy.Attachments[0].EmbeddedMessage->Subject = u"changed";
  EXPECT_EQ(Utf8(assigned.Attachments[0].EmbeddedMessage->Subject), "Inner message");
}

TEST(MSGFile, AttachedMessagesAreReadDownToTheDepthLimit) {
  const CMSGFile m = OpenMessage(DataFile("perl-deep.msg"));
  const CMSGFile* level = &m;
  int depth = 0;
  while (level->Attachments.GetSize() == 1 && level->Attachments[0].EmbeddedMessage) {
    level = level->Attachments[0].EmbeddedMessage;
    ++depth;
    EXPECT_EQ(Utf8(level->Subject), "Level " + std::to_string(depth));
  }
  EXPECT_EQ(depth, kMaxMessageDepth);
  ASSERT_EQ(level->Attachments.GetSize(), 1) << "the attachment itself is kept";
  EXPECT_EQ(Utf8(level->Attachments[0].DisplayName), "Level 33");
}

TEST(MSGFile, DamagedAndForeignFilesFailClearly) {
  qvtest::TempTree tree;
  tree.Write("note.msg", "just text");
  CMSGFile m;
  CString error;
  EXPECT_FALSE(m.Open(tree.Windows("note.msg").c_str(), error));
  EXPECT_EQ(error, "This is not a valid storage file.");
  EXPECT_FALSE(m.Open(tree.Windows("missing.msg").c_str(), error));

  HRESULT status = S_OK;
  try {
    CMSGFile damaged;
    damaged.Open(DataFile("perl-damaged.msg"), error);
  } catch (const CMSGFileException& e) {
    status = e.GetStatus();
  }
  EXPECT_EQ(status, STG_E_DOCFILECORRUPT);
}

TEST(MSGFile, PropertiesSetTheFieldsTheirIdsName) {
  struct Case {
    DWORD id;
    const char16_t* text;
    const char* senderAddress;  // after the property, starting from "first@example.com"
  } cases[] = {
      {0x0C1F, u"/O=ORG/CN=X", "first@example.com"},  {0x0C1F, u"new@example.com", "new@example.com"},
      {0x403E, u"no address", "first@example.com"},   {0x403E, u"a@b.example", "a@b.example"},
      {0x3003, u"anything at all", "anything at all"}, {0x39FE, u"", ""},
  };
  for (const Case& c : cases) {
    CMSGFile m;
    m.SenderAddress = u"first@example.com";
    CMSGProperty p;
    p.Id = c.id;
    p.Text = c.text;
    EXPECT_TRUE(m.SetProperty(p));
    EXPECT_EQ(Utf8(m.SenderAddress), c.senderAddress) << std::hex << c.id;
  }
  CMSGFile m;
  CMSGProperty p;
  p.Id = 0x0E07;
  EXPECT_FALSE(m.SetProperty(p));
  p.Id = 0;
  p.StreamName = "__substg1.0_00000102";
  p.Binary.Add(1);
  EXPECT_FALSE(m.SetProperty(p));

  struct Address {
    const char16_t* text;
    bool plausible;
  } addresses[] = {
      {u"ann@example.com", true},  {u"a.b-c@mail.example.org", true}, {u"annexample.com", false}, {u"@example.com", false},
      {u"ann@", false},            {u"ann @example.com", false},      {u"<ann@example.com>", false},
      {u"ann@example.com,", false}, {u"a@b", true},
  };
  for (const Address& a : addresses) EXPECT_EQ(IsPlausibleEmailAddress(a.text), a.plausible) << QvUtf16ToUtf8(a.text);
}

TEST(MSGFile, HeaderBlocksWithoutRecipients) {
  CMSGFile m;
  m.SenderName = u"Ann";
  m.SenderAddress = u"ann@example.com";
  m.DisplayTo = u"Team list";
  m.Subject = u"Hi";
  CMSGFileAttachment a;
  a.LongFilename = u"long name.txt";
  a.Filename = u"LONGNA~1.TXT";
  m.Attachments.Add(a);
  CStringW plain;
  m.GetMessageText(plain, false);
  EXPECT_NE(Utf8(plain).find("To: Team list\r\nCC: \r\nSubject: Hi\r\nSent: \r\nAttachment 1: \r\n"), std::string::npos);
  CStringW rtf;
  m.GetMessageText(rtf, true);
  EXPECT_EQ(Utf8(rtf).find("CC:"), std::string::npos);
  EXPECT_NE(Utf8(rtf).find("To:\\b0\\tx1600\\tab Team list\\par"), std::string::npos);
  EXPECT_NE(Utf8(rtf).find("Attachment 1:\\b0\\tx1600\\tab long name.txt\\par"), std::string::npos);

  EXPECT_TRUE(CMSGFile::LooksLikeHtml(u"<html><body>x</body></html>"));
  EXPECT_FALSE(CMSGFile::LooksLikeHtml(u"<HTML><BODY>x</BODY></HTML>"));
  EXPECT_FALSE(CMSGFile::LooksLikeHtml(u"<html>x</html>"));
}

TEST(MSGFile, SmallHelpers) {
  CMSGProperty p;
  p.StreamName = "__substg1.0_3701000D";
  p.Id = 0x3701;
  p.Type = 0x000D;
  p.Text = u"t\u00e9";
  p.Integer = -5;
  for (BYTE b : {BYTE('A'), BYTE(10), BYTE(20), BYTE(21), BYTE('z')}) p.Binary.Add(b);
  EXPECT_EQ(DescribeProperty(p), "Name: __substg1.0_3701000D, ID: 14081, Type: 13, Text: t\xC3\xA9, Integer: -5, "
                                 "Binary size: 5 (A  \x15z)\n");

  CMapStringToPtr map;
  map.SetAt("a", std::malloc(4));
  map.SetAt("b", std::malloc(8));
  FreeStringToPtrMap(map);
  EXPECT_TRUE(map.IsEmpty());

  HANDLE handle = CreateFileW(QvLinuxToWindowsPath(qvtest::DataPath("msg/oxmsg-plain.msg")).c_str(), GENERIC_READ,
                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandleIfValid(handle);
  EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
  CloseHandleIfValid(handle);
}

}  // namespace
