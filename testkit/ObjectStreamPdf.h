// PDF files whose objects lie in one object stream, assembled byte by byte so that the stream may be
// anything (a header that does not parse, offsets out of range, objects that are not where the
// cross-reference stream says). Header-only, for the tests and the fuzz targets.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ObjectStreamPdf {
  // Objects 1, 2, ... written plainly; object 1 is the catalog.
  std::vector<std::string> plain;
  // The objects of the stream, numbered on from the plain ones and the stream itself (which takes the
  // number after the plain objects); the cross-reference stream says each is in the stream at its index.
  std::vector<std::string> compressed;
  // The stream's data and /N and /First as given, in place of what the objects make, when `raw` is set.
  bool raw = false;
  std::string rawData;
  long long rawCount = 0;
  long long rawFirst = 0;

  int StreamNumber() const { return static_cast<int>(plain.size()) + 1; }
  int FirstCompressed() const { return StreamNumber() + 1; }

  std::string Bytes() const {
    std::string data;
    long long count = static_cast<long long>(compressed.size());
    long long first = 0;
    if (raw) {
      data = rawData;
      count = rawCount;
      first = rawFirst;
    } else {
      std::string header;
      std::string body;
      for (size_t i = 0; i < compressed.size(); ++i) {
        header += std::to_string(FirstCompressed() + static_cast<int>(i)) + " " + std::to_string(body.size()) + " ";
        body += compressed[i] + "\n";
      }
      header += "\n";
      first = static_cast<long long>(header.size());
      data = header + body;
    }
    std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < plain.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + plain[i] + "\nendobj\n";
    }
    const size_t streamOffset = out.size();
    out += std::to_string(StreamNumber()) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(count) + " /First " +
           std::to_string(first) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream\nendobj\n";
    const int xrefNumber = FirstCompressed() + static_cast<int>(compressed.size());
    // Entries of /W [1 4 2]: type, offset or stream number, generation or index.
    std::string entries;
    auto entry = [&entries](int type, unsigned long long field2, unsigned field3) {
      entries += static_cast<char>(type);
      for (int shift = 24; shift >= 0; shift -= 8) entries += static_cast<char>((field2 >> shift) & 0xff);
      entries += static_cast<char>((field3 >> 8) & 0xff);
      entries += static_cast<char>(field3 & 0xff);
    };
    entry(0, 0, 0xffff);
    for (size_t offset : offsets) entry(1, offset, 0);
    entry(1, streamOffset, 0);
    for (size_t i = 0; i < compressed.size(); ++i) {
      entry(2, static_cast<unsigned>(StreamNumber()), static_cast<unsigned>(i));
    }
    const size_t xrefOffset = out.size();
    entry(1, xrefOffset, 0);
    out += std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xrefNumber + 1) +
           " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(entries.size()) + " >>\nstream\n" + entries +
           "\nendstream\nendobj\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
    return out;
  }
};

}  // namespace qvtest
