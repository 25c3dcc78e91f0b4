#include "library/MSGExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempTree.h"
#include "library/CompressedRtf.h"

namespace {

std::string Utf8(const CStringW& text) { return QvUtf16ToUtf8(std::u16string(text.GetString(), text.GetLength())); }

CMSGFile OpenMessage(const std::string& name) {
  CMSGFile message;
  CString error;
  EXPECT_TRUE(message.Open(QvLinuxToWindowsPathA(qvtest::DataPath("msg/" + name)).c_str(), error)) << name;
  return message;
}

// The export folder as the export takes it: a prefix ending with a separator.
CString Folder(const qvtest::TempTree& tree, const std::string& relative) {
  std::filesystem::create_directories(tree.Linux(relative));
  return CString((tree.Windows(relative) + "\\").c_str());
}

// The name of a written file, and its bytes.
std::string NameOf(const CStringW& path) { return Utf8(path.Mid(path.ReverseFind(u'\\') + 1)); }
std::string BytesOf(const CStringW& path) {
  std::string linux;
  EXPECT_TRUE(QvWindowsToLinuxPath(std::u16string(path.GetString(), path.GetLength()), linux));
  return qvtest::ReadBytes(linux);
}

std::vector<std::string> ChildNames(const CMSGOutputFileEntry& entry) {
  std::vector<std::string> names;
  for (INT_PTR i = 0; i < entry.Children.GetSize(); ++i) names.push_back(NameOf(entry.Children[i].FileName));
  return names;
}

// Every file below the folder, relative to it.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    if (item.is_regular_file()) files.push_back(std::filesystem::relative(item.path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(MSGExport, WritesTheBodyAndEachAttachmentAndNumbersTakenNames) {
  qvtest::TempTree tree;
  const CString folder = Folder(tree, "out");
  CMSGFile message = OpenMessage("oxmsg-plain.msg");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_TRUE(messages.IsEmpty());
  EXPECT_EQ(NameOf(entry.FileName), "Quarterly figures_ north_south.txt");
  EXPECT_EQ(ChildNames(entry), (std::vector<std::string>{"meeting notes.txt", "figures.bin"}));
  CStringW text;
  message.GetBodyText(text);
  EXPECT_EQ(BytesOf(entry.FileName), kBom + Utf8(text));
  EXPECT_EQ(BytesOf(entry.Children[1].FileName),
            std::string(reinterpret_cast<const char*>(message.Attachments[1].Data.GetData()), 700));

  CMSGOutputFileEntry again;
  ASSERT_TRUE(message.Export(folder, again, messages, false));
  EXPECT_EQ(NameOf(again.FileName), "Quarterly figures_ north_south1.txt");
  EXPECT_EQ(ChildNames(again), (std::vector<std::string>{"meeting notes1.txt", "figures1.bin"}));
  EXPECT_EQ(FilesBelow(tree.Linux("out")).size(), 6u) << "nothing was replaced";
}

TEST(MSGExport, RtfBodiesGetTheHeaderBlockBeforeTheirFirstGroup) {
  qvtest::TempTree tree;
  const CString folder = Folder(tree, "out");
  CMSGFile message = OpenMessage("oxmsg-rtf.msg");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "Formatted notes.rtf");
  EXPECT_EQ(ChildNames(entry), (std::vector<std::string>{"draft report.pdf"}));

  CByteArray rtf;
  ASSERT_TRUE(DecompressRtf(message.RtfCompressed, rtf));
  const std::string body(reinterpret_cast<const char*>(rtf.GetData()), rtf.GetSize());
  const size_t group = body.find('{', 3);
  ASSERT_EQ(body.substr(group, 9), "{\\fonttbl");
  CStringW header;
  message.GetMessageText(header, true);
  EXPECT_EQ(BytesOf(entry.FileName), body.substr(0, group) + Utf8(header) + body.substr(group));

  // Without a group after the third character the text is written as it is; the plain body when asked.
  CMSGFile flat;
  flat.Subject = u"flat";
  const char stored[] = "{\\rtf1 no group}";
  const DWORD n = sizeof(stored) - 1;
  const BYTE head[16] = {BYTE(n + 12), 0, 0, 0, BYTE(n), 0, 0, 0, 0x4d, 0x45, 0x4c, 0x41, 0, 0, 0, 0};
  for (BYTE b : head) flat.RtfCompressed.Add(b);
  for (DWORD i = 0; i < n; ++i) flat.RtfCompressed.Add(static_cast<BYTE>(stored[i]));
  ASSERT_TRUE(flat.Export(folder, entry, messages, false));
  EXPECT_EQ(BytesOf(entry.FileName), stored);
  flat.UseRtfBody = false;
  ASSERT_TRUE(flat.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "flat.txt");

  // A body that does not decompress ends the export without a file or a message.
  flat.UseRtfBody = true;
  flat.RtfCompressed[20] ^= 1;
  flat.RtfCompressed[8] = 0x4c;
  EXPECT_FALSE(flat.Export(folder, entry, messages, false));
  EXPECT_TRUE(messages.IsEmpty());
}

TEST(MSGExport, NamesFromTheMessageStayInsideTheFolder) {
  qvtest::TempTree tree;
  const CString folder = Folder(tree, "a/b/out");
  CMSGFile message = OpenMessage("oxmsg-hostile.msg");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "Unknown.txt");
  const std::vector<std::string> expected{"Unknown", "_CON", "_aux.txt", "report", ".._.._escape.txt",
                                          "C_Windows_evil.txt", ".._up_slash.txt"};
  EXPECT_EQ(ChildNames(entry), expected);
  std::vector<std::string> all = expected;
  all.push_back("Unknown.txt");
  std::sort(all.begin(), all.end());
  EXPECT_EQ(FilesBelow(tree.Linux("a/b/out")), all);
  EXPECT_EQ(FilesBelow(tree.Path()).size(), all.size()) << "no file outside the export folder";
  EXPECT_EQ(BytesOf(entry.Children[4].FileName), "five");
}

TEST(MSGExport, AttachedMessagesAreExportedToo) {
  qvtest::TempTree tree;
  CMSGFile message = OpenMessage("perl-embedded.msg");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  ASSERT_TRUE(message.Export(Folder(tree, "flat"), entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "Forwarding two messages.txt");
  // The attached message's files come first, depth first, as children of the message's own entry.
  EXPECT_EQ(ChildNames(entry), (std::vector<std::string>{"Inner message.txt", "inner.txt", "forwarded.msg", "note.txt"}));
  EXPECT_TRUE(entry.Children[0].Children.IsEmpty());

  CMSGOutputFileEntry opened;
  ASSERT_TRUE(message.Export(Folder(tree, "opened"), opened, messages, true));
  EXPECT_TRUE(messages.IsEmpty());
  EXPECT_EQ(ChildNames(opened),
            (std::vector<std::string>{"Inner message.txt", "inner.txt", "Quarterly figures_ north_south.txt", "note.txt"}));
  EXPECT_EQ(ChildNames(opened.Children[2]), (std::vector<std::string>{"meeting notes.txt", "figures.bin"}));
  CStringWArray names;
  CollectOutputFileNames(names, opened);
  ASSERT_EQ(names.GetSize(), 6);
  EXPECT_EQ(NameOf(names[2]), "Quarterly figures_ north_south.txt");
  EXPECT_EQ(NameOf(names[3]), "meeting notes.txt");
  EXPECT_EQ(NameOf(names[5]), "note.txt");

  // An attached message file that cannot be read is reported and kept as a plain file; the export goes on.
  CMSGFile carrier;
  carrier.Subject = u"carrier";
  CMSGFileAttachment damaged;
  damaged.LongFilename = u"damaged.msg";
  const std::string bytes = qvtest::ReadBytes(qvtest::DataPath("msg/perl-damaged.msg"));
  for (char c : bytes) damaged.Data.Add(static_cast<BYTE>(c));
  carrier.Attachments.Add(damaged);
  CMSGOutputFileEntry carried;
  ASSERT_TRUE(carrier.Export(Folder(tree, "carrier"), carried, messages, true));
  ASSERT_EQ(messages.GetSize(), 1);
  EXPECT_EQ(messages[0], "An error occured while trying to load MSG attachment: " + CString(carried.Children[0].FileName) + ".");
  EXPECT_EQ(ChildNames(carried), (std::vector<std::string>{"damaged.msg"}));
}

TEST(MSGExport, BaseNamesFromSubjects) {
  qvtest::TempTree tree;
  const CString folder = Folder(tree, "out");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  CMSGFile message;
  message.Subject = CStringW(u'x', 300);
  CMSGFileAttachment nameless;  // a display name only: not written, not listed
  nameless.DisplayName = u"shown only";
  nameless.Data.Add(1);
  message.Attachments.Add(nameless);
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), std::string(224, 'x') + ".txt");
  EXPECT_TRUE(entry.Children.IsEmpty());
  message.Subject = u"?*|";
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "_.txt");
  message.Subject.Empty();
  ASSERT_TRUE(message.Export(folder, entry, messages, false));
  EXPECT_EQ(NameOf(entry.FileName), "Unknown.txt");
  EXPECT_TRUE(messages.IsEmpty());
}

TEST(MSGExport, FailuresAreReportedAndNothingIsReplaced) {
  qvtest::TempTree tree;
  CMSGFile message = OpenMessage("oxmsg-plain.msg");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  const CString missing = CString((tree.Windows("missing") + "\\").c_str());
  EXPECT_FALSE(message.Export(missing, entry, messages, false));
  ASSERT_EQ(messages.GetSize(), 1);
  EXPECT_EQ(messages[0], "An error occured while saving body of the message " + missing +
                             "Quarterly figures_ north_south.txt to a file.");

  // An attachment whose file cannot be made (a name too long for the file system) is reported by name.
  messages.RemoveAll();
  CMSGFileAttachment huge;
  huge.LongFilename = CStringW(u'\u00e9', 239);
  huge.Data.Add(1);
  message.Attachments.Add(huge);
  const CString folder = Folder(tree, "out");
  EXPECT_FALSE(message.Export(folder, entry, messages, false));
  ASSERT_EQ(messages.GetSize(), 2);
  EXPECT_EQ(messages[0], "An error occured while saving attachment " + CString(huge.LongFilename) + " to a file.");
  EXPECT_EQ(messages[1], "An error occured while trying to extract attachments: " + message.Name + ".");
  EXPECT_EQ(FilesBelow(tree.Linux("out")).size(), 3u) << "the body and the other attachments were written";
}

TEST(MSGExport, NeitherLongPathsNorLinksLeadOutOfTheFolder) {
  qvtest::TempTree tree;
  // Folders deeper than the classic 260-character limit.
  std::string deep = "deep";
  while (deep.size() < 300) deep += "/a-rather-long-folder-name";
  tree.Write(deep + "/in/mail.msg", qvtest::ReadBytes(qvtest::DataPath("msg/oxmsg-plain.msg")));
  CMSGFile message;
  CString error;
  ASSERT_TRUE(message.Open((tree.Windows(deep) + "\\in\\mail.msg").c_str(), error));
  EXPECT_EQ(Utf8(message.Subject), "Quarterly figures: north/south");
  CMSGOutputFileEntry entry;
  CStringArray messages;
  ASSERT_TRUE(message.Export(Folder(tree, deep + "/out"), entry, messages, false));
  EXPECT_EQ(FilesBelow(tree.Linux(deep + "/out")).size(), 3u);

  // A link in the folder under a name the export wants, pointing outside: nothing is written through it.
  const CString folder = Folder(tree, "links");
  std::filesystem::create_symlink(tree.Linux("outside.txt"), tree.Linux("links/meeting notes.txt"));
  EXPECT_FALSE(message.Export(folder, entry, messages, false));
  EXPECT_FALSE(tree.Exists("outside.txt"));
  ASSERT_EQ(messages.GetSize(), 2);
  EXPECT_EQ(messages[0], "An error occured while saving attachment meeting notes.txt to a file.");
  EXPECT_EQ(ChildNames(entry), (std::vector<std::string>{"figures.bin"}));

  messages.RemoveAll();
  const CString bodyFolder = Folder(tree, "body-link");
  std::filesystem::create_symlink(tree.Linux("outside-body.txt"),
                                  tree.Linux("body-link/Quarterly figures_ north_south.txt"));
  EXPECT_FALSE(message.Export(bodyFolder, entry, messages, false));
  EXPECT_FALSE(tree.Exists("outside-body.txt"));
  ASSERT_EQ(messages.GetSize(), 1);
  EXPECT_EQ(messages[0], "An error occured while saving body of the message " + bodyFolder +
                             "Quarterly figures_ north_south.txt to a file.");
}

TEST(MSGExport, FileHelpers) {
  qvtest::TempTree tree;
  tree.Write("a.txt", "x");
  tree.Write("a1.txt", "x");
  std::filesystem::create_directories(tree.Linux("a2.txt"));
  CStringW path(tree.WindowsW("a.txt").c_str());
  ASSERT_TRUE(MakeUniqueOutputPathW(path));
  EXPECT_EQ(NameOf(path), "a3.txt");
  CStringW free(tree.WindowsW("b.txt").c_str());
  ASSERT_TRUE(MakeUniqueOutputPathW(free));
  EXPECT_EQ(NameOf(free), "b.txt");
  CStringW empty;
  EXPECT_FALSE(MakeUniqueOutputPathW(empty));

  const CStringW target(tree.WindowsW("a.txt").c_str());
  EXPECT_TRUE(WriteStringBytesToFile(target, "replaced"));
  EXPECT_EQ(tree.Read("a.txt"), "replaced");
  CByteArray bytes;
  bytes.Add(0);
  bytes.Add(0xFF);
  EXPECT_TRUE(WriteBytesToFile(target, bytes));
  EXPECT_EQ(tree.Read("a.txt"), std::string("\0\xFF", 2));
  EXPECT_FALSE(WriteBytesToFile(CStringW(tree.WindowsW("no/such/folder.bin").c_str()), bytes));

  CMSGProperty property;
  property.Type = 0x001F;
  property.Text = u"caf\u00e9";
  EXPECT_TRUE(WritePropertyToFile(target, property));
  EXPECT_EQ(tree.Read("a.txt"), kBom + "caf\xC3\xA9");
  property.Type = 0x0102;
  property.Binary.Add('z');
  EXPECT_TRUE(WritePropertyToFile(target, property));
  EXPECT_EQ(tree.Read("a.txt"), "z");
  property.Type = 0x0003;
  EXPECT_FALSE(WritePropertyToFile(target, property));

  EXPECT_TRUE(WriteMessageTextFile(target, u"plain", false));
  EXPECT_EQ(tree.Read("a.txt"), "plain");
}

}  // namespace
