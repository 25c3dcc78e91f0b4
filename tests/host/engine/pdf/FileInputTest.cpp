// The file reader under QPDF: it answers every read, seek and line search as QPDF's in-memory reader does
// over the same bytes, across its block boundaries; it keeps the bytes the file had when it was opened
// when the file is replaced or cut short; and it holds a bounded number of files open.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <qpdf/BufferInputSource.hh>

#include "TempTree.h"
#include "host/engine/pdf/FileInput.h"

using host::pdf::FileInput;

namespace {

// Bytes with line ends of every kind, runs of them and none for a while, laid across the reader's
// 64 KiB blocks (a run of line ends straddles the first boundary).
std::string Sample() {
  std::string bytes;
  unsigned state = 7;
  while (bytes.size() < 200 * 1024) {
    state = state * 1103515245u + 12345u;
    const unsigned pick = (state >> 16) % 40;
    bytes += pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>('a' + pick % 26);
    if (bytes.size() == 65530) bytes += "\r\n\r\n\n\r\r\nxyz";
    if (bytes.size() == 131000) bytes += std::string(9000, 'q');  // no line end across a boundary
  }
  return bytes + "\r\n";
}

struct Operation {
  enum Kind { Read, Seek, FindEol, Unread, Rewind } kind;
  qpdf_offset_t offset;
  int whence;
  size_t length;
};

TEST(FileInput, AnswersAsQpdfsReaderOverTheSameBytes) {
  qvtest::TempTree tree;
  const std::string bytes = Sample();
  tree.Write("f.pdf", bytes);
  const auto size = static_cast<qpdf_offset_t>(bytes.size());
  std::shared_ptr<InputSource> file = FileInput::Open(tree.Linux("f.pdf"));
  ASSERT_NE(file, nullptr);
  BufferInputSource memory("memory", bytes);
  const std::vector<Operation> operations = {
      {Operation::Seek, 0, SEEK_END, 0},         {Operation::Read, 0, 0, 10},
      {Operation::Seek, -1024, SEEK_END, 0},     {Operation::Read, 0, 0, 2000},
      {Operation::Seek, 65520, SEEK_SET, 0},     {Operation::Read, 0, 0, 40},
      {Operation::Seek, 65525, SEEK_SET, 0},     {Operation::FindEol, 0, 0, 0},
      {Operation::Read, 0, 0, 4},                {Operation::Seek, 131000, SEEK_SET, 0},
      {Operation::FindEol, 0, 0, 0},             {Operation::Unread, 0, 0, 0},
      {Operation::Read, 0, 0, 70000},            {Operation::Seek, -5, SEEK_CUR, 0},
      {Operation::Read, 0, 0, 3},                {Operation::Seek, size + 10, SEEK_SET, 0},
      {Operation::Read, 0, 0, 5},                {Operation::FindEol, 0, 0, 0},
      {Operation::Rewind, 0, 0, 0},              {Operation::Unread, 0, 0, 0},
      {Operation::Read, 0, 0, 200000},           {Operation::Seek, size - 2, SEEK_SET, 0},
      {Operation::FindEol, 0, 0, 0},             {Operation::Read, 0, 0, 1},
  };
  for (size_t i = 0; i < operations.size(); ++i) {
    SCOPED_TRACE("operation " + std::to_string(i));
    const Operation& op = operations[i];
    switch (op.kind) {
      case Operation::Read: {
        std::string a(op.length, '\0'), b(op.length, '\0');
        const size_t n = file->read(&a[0], op.length);
        ASSERT_EQ(n, memory.read(&b[0], op.length));
        EXPECT_EQ(a.substr(0, n), b.substr(0, n));
        EXPECT_EQ(file->getLastOffset(), memory.getLastOffset());
        break;
      }
      case Operation::Seek:
        file->seek(op.offset, op.whence);
        memory.seek(op.offset, op.whence);
        break;
      case Operation::FindEol:
        EXPECT_EQ(file->findAndSkipNextEOL(), memory.findAndSkipNextEOL());
        break;
      case Operation::Unread:
        file->unreadCh('x');
        memory.unreadCh('x');
        break;
      case Operation::Rewind:
        file->rewind();
        memory.rewind();
        break;
    }
    EXPECT_EQ(file->tell(), memory.tell());
  }
  EXPECT_THROW(file->seek(-1, SEEK_SET), std::runtime_error);
  // QPDF's own line reader and finders over it.
  file->seek(65520, SEEK_SET);
  memory.seek(65520, SEEK_SET);
  EXPECT_EQ(file->readLine(100), memory.readLine(100));
}

// The document keeps the bytes it was opened with: a save replaces the file by a new one (the reader
// still has the old), and a file cut short under it ends where its bytes end, without a failure.
TEST(FileInput, KeepsTheFileItOpened) {
  qvtest::TempTree tree;
  const std::string bytes = Sample();
  tree.Write("a.pdf", bytes);
  std::shared_ptr<InputSource> replaced = FileInput::Open(tree.Linux("a.pdf"));
  tree.Write("b.pdf", std::string(bytes.size(), 'z'));
  ASSERT_EQ(std::rename(tree.Linux("b.pdf").c_str(), tree.Linux("a.pdf").c_str()), 0);
  replaced->seek(100000, SEEK_SET);
  std::string read(50, '\0');
  ASSERT_EQ(replaced->read(&read[0], read.size()), read.size());
  EXPECT_EQ(read, bytes.substr(100000, 50));

  tree.Write("c.pdf", bytes);
  std::shared_ptr<InputSource> cut = FileInput::Open(tree.Linux("c.pdf"));
  cut->seek(10, SEEK_SET);
  ASSERT_EQ(cut->read(&read[0], 5), 5u);  // the first block is read now
  ASSERT_EQ(::truncate(tree.Linux("c.pdf").c_str(), 70000), 0);
  cut->seek(69990, SEEK_SET);
  std::string tail(100, '\0');
  EXPECT_EQ(cut->read(&tail[0], tail.size()), 10u);
  EXPECT_EQ(tail.substr(0, 10), bytes.substr(69990, 10));
  cut->seek(150000, SEEK_SET);
  EXPECT_EQ(cut->read(&tail[0], tail.size()), 0u);
  cut->seek(0, SEEK_END);
  EXPECT_EQ(cut->tell(), 70000);
  cut->seek(20, SEEK_SET);
  ASSERT_EQ(cut->read(&read[0], 5), 5u);
  EXPECT_EQ(read.substr(0, 5), bytes.substr(20, 5));
}

// Documents kept open together (sources of copied pages) do not use up the process's files: past a
// bound, a file is read whole and closed; every reader still gives its file's bytes.
TEST(FileInput, HoldsABoundedNumberOfFilesOpen) {
  qvtest::TempTree tree;
  const size_t before = FileInput::OpenFiles();
  std::vector<std::shared_ptr<InputSource>> inputs;
  for (int i = 0; i < 400; ++i) {
    const std::string name = "f" + std::to_string(i) + ".pdf";
    tree.Write(name, "%PDF-1.4 file " + std::to_string(i) + "\n");
    inputs.push_back(FileInput::Open(tree.Linux(name)));
    ASSERT_NE(inputs.back(), nullptr);
  }
  EXPECT_LE(FileInput::OpenFiles(), 256u);
  EXPECT_GE(FileInput::OpenFiles(), before);
  for (int i = 0; i < 400; i += 57) {
    std::string line = inputs[static_cast<size_t>(i)]->readLine(100);
    EXPECT_EQ(line, "%PDF-1.4 file " + std::to_string(i));
  }
  inputs.clear();
  EXPECT_EQ(FileInput::OpenFiles(), before);
  tree.Write("empty.pdf", "");
  EXPECT_EQ(FileInput::Open(tree.Linux("empty.pdf")), nullptr);
  EXPECT_EQ(FileInput::Open(tree.Linux("missing.pdf")), nullptr);
  EXPECT_EQ(FileInput::Open(tree.Path()), nullptr);
}

}  // namespace
