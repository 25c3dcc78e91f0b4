// The serialized form of cabinets, our own: the signature "QVCB", a format version (16 bits, little-
// endian), then the cabinet: an entry count and the entries, each a type byte, the key and the value.
// Integers are little-endian; texts and paths are UTF-16LE; atoms are written as their text, so that
// they mean the same in another process. Typed pointers mean nothing outside the process and are not
// written. Data that is not a whole cabinet of a known version reads as no cabinet, without raising.
#include <cstring>
#include <string>

#include "host/api/HostImpl.h"
#include "host/api/core/Atoms.h"
#include "host/api/core/Cabinet.h"
#include "host/api/core/HostPath.h"
#include "host/api/core/HostStream.h"
#include "host/api/core/HostText.h"
#include "host/engine/core/Error.h"

namespace host {
namespace {

constexpr char kSignature[4] = {'Q', 'V', 'C', 'B'};
constexpr ASUns16 kFormatVersion = 1;
constexpr int kMaxDepth = 64;

class Writer {
 public:
  void U8(unsigned v) { m_out += static_cast<char>(v & 0xFF); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(ASUns32 v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Bytes(const void* data, size_t size) {
    U32(static_cast<ASUns32>(size));
    m_out.append(static_cast<const char*>(data), size);
  }
  void Wide(const std::u16string& text) {
    U32(static_cast<ASUns32>(text.size()));
    for (char16_t c : text) U16(c);
  }
  void Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    U32(static_cast<ASUns32>(bits));
    U32(static_cast<ASUns32>(bits >> 32));
  }
  void Cab(ASCab cab) {
    ASUns32 count = 0;
    for (const auto& entry : cab->entries)
      if (entry.type != kASValuePointer) ++count;
    U32(count);
    for (const auto& entry : cab->entries) {
      if (entry.type == kASValuePointer) continue;
      U8(static_cast<unsigned>(entry.type));
      Bytes(entry.key.data(), entry.key.size());
      switch (entry.type) {
        case kASValueBool:
          U8(entry.integer ? 1 : 0);
          break;
        case kASValueInteger:
          U32(static_cast<ASUns32>(entry.integer));
          break;
        case kASValueAtom: {
          const std::string& text = AtomText(static_cast<ASAtom>(entry.integer));
          Bytes(text.data(), text.size());
          break;
        }
        case kASValueDouble:
          Double(entry.real);
          break;
        case kASValueString:
          Bytes(entry.string, std::strlen(entry.string));
          break;
        case kASValueBinary:
          Bytes(entry.binary, static_cast<size_t>(entry.binarySize));
          break;
        case kASValueText:
          Wide(entry.text->text);
          break;
        case kASValueCabinet:
          Cab(entry.cab);
          break;
        case kASValuePathName:
          U8(entry.fileSys == hostimpl::ASGetDefaultUnicodeFileSys() ? 1 : 0);
          Wide(entry.path->path);
          break;
        default:  // null
          break;
      }
    }
  }
  const std::string& Out() const { return m_out; }

 private:
  std::string m_out;
};

// Every read checks the bounds; a failed read makes the whole cabinet invalid.
class Reader {
 public:
  explicit Reader(const std::string& in) : m_in(in) {}
  bool ok = true;

  unsigned U8() {
    if (m_pos + 1 > m_in.size()) return Fail();
    return static_cast<unsigned char>(m_in[m_pos++]);
  }
  unsigned U16() {
    unsigned lo = U8();
    return lo | (U8() << 8);
  }
  ASUns32 U32() {
    ASUns32 lo = U16();
    return lo | (static_cast<ASUns32>(U16()) << 16);
  }
  bool Bytes(std::string& out) {
    ASUns32 size = U32();
    if (!ok || size > m_in.size() - m_pos) return Fail();
    out.assign(m_in, m_pos, size);
    m_pos += size;
    return true;
  }
  bool Wide(std::u16string& out) {
    ASUns32 size = U32();
    if (!ok || size > (m_in.size() - m_pos) / 2) return Fail();
    out.resize(size);
    for (ASUns32 i = 0; i < size; ++i) out[i] = static_cast<char16_t>(U16());
    return ok;
  }
  double Double() {
    uint64_t lo = U32();
    uint64_t bits = lo | (static_cast<uint64_t>(U32()) << 32);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }

  // Fills `cab`; false for anything malformed.
  bool Cab(ASCab cab, int depth) {
    if (depth > kMaxDepth) return Fail();
    ASUns32 count = U32();
    // every entry needs at least five bytes: a count larger than the data is not a cabinet
    if (!ok || count > (m_in.size() - m_pos) / 5) return Fail();
    for (ASUns32 i = 0; i < count && ok; ++i) {
      unsigned type = U8();
      std::string key;
      if (!Bytes(key) || key.find('\0') != std::string::npos) return Fail();
      switch (type) {
        case kASValueBool:
          hostimpl::ASCabPutBool(cab, key.c_str(), U8() != 0);
          break;
        case kASValueInteger:
          hostimpl::ASCabPutInt(cab, key.c_str(), static_cast<ASInt32>(U32()));
          break;
        case kASValueAtom: {
          std::string text;
          if (!Bytes(text) || text.find('\0') != std::string::npos) return Fail();
          hostimpl::ASCabPutAtom(cab, key.c_str(), Atom(text));
          break;
        }
        case kASValueDouble:
          hostimpl::ASCabPutDouble(cab, key.c_str(), Double());
          break;
        case kASValueString: {
          std::string text;
          if (!Bytes(text) || text.find('\0') != std::string::npos) return Fail();
          char* copy = static_cast<char*>(hostimpl::ASmalloc(static_cast<ASSize_t>(text.size() + 1)));
          std::memcpy(copy, text.c_str(), text.size() + 1);
          hostimpl::ASCabPutString(cab, key.c_str(), copy);
          break;
        }
        case kASValueBinary: {
          std::string bytes;
          if (!Bytes(bytes)) return false;
          void* copy = hostimpl::ASmalloc(static_cast<ASSize_t>(bytes.size()));
          if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
          hostimpl::ASCabPutBinary(cab, key.c_str(), copy, static_cast<ASTArraySize>(bytes.size()));
          break;
        }
        case kASValueText: {
          std::u16string text;
          if (!Wide(text)) return false;
          hostimpl::ASCabPutText(cab, key.c_str(), NewText(text));
          break;
        }
        case kASValueCabinet: {
          ASCab sub = hostimpl::ASCabNew();
          hostimpl::ASCabPutCab(cab, key.c_str(), sub);  // owned by the parent from here on
          if (!Cab(sub, depth + 1)) return false;
          break;
        }
        case kASValuePathName: {
          bool unicode = U8() != 0;
          std::u16string path;
          if (!Wide(path) || path.empty()) return Fail();
          hostimpl::ASCabPutPathName(cab, key.c_str(),
                                     unicode ? hostimpl::ASGetDefaultUnicodeFileSys() : hostimpl::ASGetDefaultFileSys(),
                                     NewPath(path));
          break;
        }
        case kASValueNull:
          hostimpl::ASCabPutNull(cab, key.c_str());
          break;
        default:
          return Fail();
      }
    }
    return ok;
  }

 private:
  unsigned Fail() {
    ok = false;
    return 0;
  }
  const std::string& m_in;
  size_t m_pos = 0;
};

}  // namespace
}  // namespace host

namespace host {
namespace api {

void ASCabWriteToStream(ASCab theCab, ASStm stm) {
  if (!theCab || !stm) throw host::Error(genErrBadParm);
  host::Writer writer;
  for (char c : host::kSignature) writer.U8(static_cast<unsigned char>(c));
  writer.U16(host::kFormatVersion);
  writer.Cab(theCab);
  const std::string& bytes = writer.Out();
  if (stm->Write(bytes.data(), bytes.size()) != bytes.size()) throw host::Error(fileErrWrite);
}

// Null, without raising, for data that is not a cabinet of this form: another format, a later format
// version, truncated or damaged data. Failures of the stream itself still raise.
ASCab ASCabReadFromStream(ASStm stm) {
  if (!stm) return nullptr;
  char head[6];
  size_t got = 0;
  while (got < sizeof head) {
    size_t n = stm->Read(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  if (got < sizeof head || std::memcmp(head, host::kSignature, 4) != 0) return nullptr;
  unsigned version = static_cast<unsigned char>(head[4]) | (static_cast<unsigned char>(head[5]) << 8);
  if (version == 0 || version > host::kFormatVersion) return nullptr;
  std::string body;
  char buffer[65536];
  for (;;) {
    size_t n = stm->Read(buffer, sizeof buffer);
    if (n == 0) break;
    body.append(buffer, n);
  }
  host::Reader reader(body);
  ASCab cab = ASCabNew();
  if (!reader.Cab(cab, 0)) {
    ASCabDestroy(cab);
    return nullptr;
  }
  return cab;
}

}  // namespace api
}  // namespace host
