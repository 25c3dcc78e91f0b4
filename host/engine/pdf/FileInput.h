// A PDF file as QPDF reads it: in blocks, each read from the file the first time QPDF reaches into it and
// kept until the document closes, so that opening a large file for a few values reads a few blocks of it.
// QPDF's own file reader seeks the file for nearly every token (over a thousand system calls for a small
// file); reading the file whole costs as much as parsing it when only its catalog is wanted.
//
// The file stays open while the document lives, so that its bytes are the ones it was opened with even
// when a save replaces the file by another. Past a number of files open at once (documents kept as the
// sources of others' copied pages), a file is read whole instead and closed at once.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include <qpdf/InputSource.hh>

namespace host {
namespace pdf {

class FileInput : public InputSource {
 public:
  // Reads from the file open on `fd` (taken over) of `size` bytes; `name` is what QPDF's messages say.
  FileInput(const std::string& name, int fd, off_t size);
  ~FileInput() override;
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // The input for the regular file at `path`; null when it cannot be opened (QPDF then reports why).
  static std::shared_ptr<InputSource> Open(const std::string& path);
  // How many files are open for documents now.
  static size_t OpenFiles();

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return m_name; }
  qpdf_offset_t tell() override { return m_pos; }
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { m_pos = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char ch) override;

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  // The block holding `offset` (read on first use), and how many of its bytes lie from `offset` on; null
  // at or past the end of the file.
  const unsigned char* At(qpdf_offset_t offset, size_t& available);
  // Reads every block not read yet and closes the file.
  void ReadAll();
  void CloseFile();

  std::string m_name;
  int m_fd;
  qpdf_offset_t m_size;  // shrinks to what could be read when the file was cut short under us
  qpdf_offset_t m_pos = 0;
  std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
};

}  // namespace pdf
}  // namespace host
