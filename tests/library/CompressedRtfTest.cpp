#include "library/CompressedRtf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CByteArray Bytes(const std::vector<int>& values) {
  CByteArray a;
  for (int v : values) a.Add(static_cast<BYTE>(v));
  return a;
}

std::string Text(const CByteArray& a) { return std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize()); }

// The worked examples of the compressed RTF format.
const std::vector<int> kSimple = {0x2d, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x00, 0x4c, 0x5a, 0x46, 0x75, 0xf1, 0xc5,
                                  0xc7, 0xa7, 0x03, 0x00, 0x0a, 0x00, 0x72, 0x63, 0x70, 0x67, 0x31, 0x32, 0x35, 0x42,
                                  0x32, 0x0a, 0xf3, 0x20, 0x68, 0x65, 0x6c, 0x09, 0x00, 0x20, 0x62, 0x77, 0x05, 0xb0,
                                  0x6c, 0x64, 0x7d, 0x0a, 0x80, 0x0f, 0xa0};
const std::vector<int> kOverlapping = {0x1a, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x00, 0x4c, 0x5a,
                                       0x46, 0x75, 0xe2, 0xd4, 0x4b, 0x51, 0x41, 0x00, 0x04, 0x20,
                                       0x57, 0x58, 0x59, 0x5a, 0x0d, 0x6e, 0x7d, 0x01, 0x0e, 0xb0};

// A compressed stream of `data` with a correct header.
CByteArray Compressed(const std::vector<int>& data, DWORD rawSize) {
  CByteArray a = Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0x4c, 0x5a, 0x46, 0x75, 0, 0, 0, 0});
  for (int v : data) a.Add(static_cast<BYTE>(v));
  const DWORD compSize = static_cast<DWORD>(a.GetSize() - 4);
  const DWORD crc = ComputeRtfCrc(a, 16, static_cast<int>(a.GetSize() - 16));
  for (int i = 0; i < 4; ++i) {
    a[i] = static_cast<BYTE>(compSize >> (8 * i));
    a[4 + i] = static_cast<BYTE>(rawSize >> (8 * i));
    a[12 + i] = static_cast<BYTE>(crc >> (8 * i));
  }
  return a;
}

TEST(CompressedRtf, DecompressesTheWorkedExamples) {
  CByteArray out;
  ASSERT_TRUE(DecompressRtf(Bytes(kSimple), out));
  EXPECT_EQ(Text(out), "{\\rtf1\\ansi\\ansicpg1252\\pard hello world}\r\n");
  ASSERT_TRUE(DecompressRtf(Bytes(kOverlapping), out));
  EXPECT_EQ(Text(out), "{\\rtf1 WXYZWXYZWXYZWXYZWXYZ}");
  EXPECT_EQ(GetRtfPreload().GetLength(), 207);
  EXPECT_EQ(GetRtfPreload().Left(13), "{\\rtf1\\ansi\\m");
}

TEST(CompressedRtf, StoredDataIsTakenAsItIs) {
  // "MELA", CRC 0, five raw bytes and one byte beyond RAWSIZE.
  CByteArray stored = Bytes({0x12, 0, 0, 0, 5, 0, 0, 0, 0x4d, 0x45, 0x4c, 0x41, 0, 0, 0, 0, '{', 'a', 'b', 'c', '}', '!'});
  CByteArray out;
  ASSERT_TRUE(DecompressRtf(stored, out));
  EXPECT_EQ(Text(out), "{abc}");
  stored[4] = 7;  // more than the input holds
  EXPECT_FALSE(DecompressRtf(stored, out));
}

TEST(CompressedRtf, RefusesDamagedInput) {
  CByteArray out;
  CByteArray wrongCrc = Bytes(kSimple);
  wrongCrc[13] ^= 0x01;
  EXPECT_FALSE(DecompressRtf(wrongCrc, out));
  CByteArray wrongSize = Bytes(kSimple);
  wrongSize[0] = 0x2c;
  EXPECT_FALSE(DecompressRtf(wrongSize, out));
  CByteArray wrongType = Bytes(kSimple);
  wrongType[8] = 0x4d;
  EXPECT_FALSE(DecompressRtf(wrongType, out));
  EXPECT_FALSE(DecompressRtf(Bytes({0x0c, 0, 0, 0, 0, 0, 0, 0, 0x4c, 0x5a, 0x46, 0x75, 0, 0, 0}), out));

  // Data that end before RAWSIZE bytes were made; a RAWSIZE no input of that length could give.
  std::vector<int> truncated(kSimple.begin() + 16, kSimple.end() - 6);
  EXPECT_FALSE(DecompressRtf(Compressed(truncated, 0x2b), out));
  std::vector<int> whole(kSimple.begin() + 16, kSimple.end());
  EXPECT_FALSE(DecompressRtf(Compressed(whole, 0x7FFFFFFF), out));
  // A reference to a position before the start of the buffer: offset 300 at write position 207.
  EXPECT_FALSE(DecompressRtf(Compressed({0x01, 0x12, 0xC0}, 4), out));
  // The same stream with a reference into the preload decodes.
  ASSERT_TRUE(DecompressRtf(Compressed({0x01, 0x00, 0x00}, 2), out));
  EXPECT_EQ(Text(out), "{\\");
}

TEST(CompressedRtf, ReadingOutsideTheArrayRaises) {
  const CByteArray a = Bytes({1, 2, 3, 4, 5});
  EXPECT_EQ(ReadLE32(a, 1), 0x05040302u);
  EXPECT_EQ(ReadByteAt(a, 4), 5);
  EXPECT_EQ(ComputeRtfCrc(a, 0, 0), 0u);
  auto raises = [](auto call) {
    try {
      call();
    } catch (CException* e) {
      e->Delete();
      return true;
    }
    return false;
  };
  EXPECT_TRUE(raises([&] { ReadLE32(a, 2); }));
  EXPECT_TRUE(raises([&] { ReadByteAt(a, 5); }));
  EXPECT_TRUE(raises([&] { ComputeRtfCrc(a, 3, 3); }));
}

}  // namespace
