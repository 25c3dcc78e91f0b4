#include "host/engine/pdf/ObjectViews.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <qpdf/QUtil.hh>

#include "host/engine/core/ObjGenHash.h"

namespace host {
namespace pdf {

namespace {

// Decoded object streams kept at once: the fields of a form lie in runs, a stream's worth at a time.
constexpr size_t kKeptStreams = 8;

}  // namespace

class ObjectViews {
 public:
  explicit ObjectViews(const Document& doc)
      : m_qpdf(doc.qpdf.get()),
        m_revision(doc.revision),
        m_objectEdits(doc.objectEdits),
        m_warnings(doc.qpdf ? doc.qpdf->numWarnings() : 0) {}

  bool Valid(Document& doc) const {
    return !m_ended && doc.qpdf.get() == m_qpdf && doc.revision == m_revision && doc.objectEdits == m_objectEdits &&
           doc.Qpdf().numWarnings() == m_warnings;
  }
  void End() {
    m_ended = true;
    m_objects.clear();
    m_streams.clear();
    m_order.clear();
    m_xref.clear();
  }
  bool Ended() const { return m_ended; }

  QPDFObjectHandle View(QPDF& q, QPDFObjectHandle object);

 private:
  // An object stream as QPDF reads it: its decoded bytes and where each object number starts (the last
  // entry of a number wins, as in QPDF). Empty data: QPDF would fail the whole stream.
  struct Stream {
    std::shared_ptr<Buffer> data;
    std::map<int, qpdf_offset_t> offsets;
  };

  const Stream& StreamOf(QPDF& q, int number);
  bool ReadStream(QPDF& q, int number, Stream& stream);
  QPDFObjectHandle Parse(QPDF& q, const Stream& stream, int number, qpdf_offset_t offset);

  bool m_ended = false;
  const QPDF* m_qpdf;  // the reading views were given for
  unsigned long long m_revision;
  unsigned long long m_objectEdits;
  size_t m_warnings;
  bool m_haveXref = false;
  std::map<QPDFObjGen, QPDFXRefEntry> m_xref;
  std::unordered_map<QPDFObjGen, QPDFObjectHandle, ObjGenHash> m_objects;  // views given, null: none
  std::unordered_map<int, Stream> m_streams;
  std::deque<int> m_order;  // the streams kept, oldest first
};

namespace {

// Puts QPDF's warnings back as they were before the first `from` more came.
void DropWarningsFrom(QPDF& q, size_t from) {
  if (q.numWarnings() <= from) return;
  const std::vector<QPDFExc> warnings = q.getWarnings();
  for (size_t i = 0; i < from && i < warnings.size(); ++i) q.warn(warnings[i]);
}

}  // namespace

const ObjectViews::Stream& ObjectViews::StreamOf(QPDF& q, int number) {
  auto it = m_streams.find(number);
  if (it != m_streams.end()) return it->second;
  if (m_order.size() >= kKeptStreams) {
    m_streams.erase(m_order.front());
    m_order.pop_front();
  }
  Stream& stream = m_streams[number];
  m_order.push_back(number);
  const size_t warnings = q.numWarnings();
  bool read = false;
  try {
    read = ReadStream(q, number, stream);
  } catch (const std::exception&) {
    read = false;
  }
  if (!read || q.numWarnings() != warnings) {
    DropWarningsFrom(q, warnings);
    stream = Stream();
  }
  return stream;
}

// The checks and reading of QPDF's own resolution of an object stream, up to its objects; false for
// anything it would warn about or fail on.
bool ObjectViews::ReadStream(QPDF& q, int number, Stream& stream) {
  QPDFObjectHandle objStream = q.getObject(number, 0);
  if (!objStream.isStream()) return false;
  QPDFObjectHandle dict = objStream.getDict();
  if (!dict.isDictionaryOfType("/ObjStm")) return false;
  QPDFObjectHandle n = dict.getKey("/N");
  QPDFObjectHandle first = dict.getKey("/First");
  if (!n.isInteger() || !first.isInteger()) return false;
  const long long count = n.getIntValue();
  const long long start = first.getIntValue();
  if (count < 0 || count > INT32_MAX || start < INT32_MIN || start > INT32_MAX) return false;
  std::shared_ptr<Buffer> data = objStream.getStreamData(qpdf_dl_specialized);
  auto input = std::make_shared<BufferInputSource>("object stream", data.get());
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  std::map<int, qpdf_offset_t> offsets;
  for (long long i = 0; i < count; ++i) {
    QPDFTokenizer::Token number = tokenizer.readToken(input, "object stream", true);
    QPDFTokenizer::Token offset = tokenizer.readToken(input, "object stream", true);
    if (!number.isInteger() || !offset.isInteger()) return false;
    const int object = QUtil::string_to_int(number.getValue().c_str());
    const long long at = static_cast<long long>(QUtil::string_to_int(offset.getValue().c_str())) + start;
    if (at < INT32_MIN || at > INT32_MAX) return false;
    offsets[object] = at;
  }
  // QPDF reads the objects in the order of their numbers and gives up on the rest at one it cannot seek to.
  for (const auto& entry : offsets) {
    auto x = m_xref.find(QPDFObjGen(entry.first, 0));
    if (x == m_xref.end() || x->second.getType() != 2 || x->second.getObjStreamNumber() != number) continue;
    if (entry.second < 0) return false;
  }
  stream.data = std::move(data);
  stream.offsets = std::move(offsets);
  return true;
}

QPDFObjectHandle ObjectViews::Parse(QPDF& q, const Stream& stream, int number, qpdf_offset_t offset) {
  auto input = std::make_shared<BufferInputSource>("object stream", stream.data.get());
  input->seek(offset, SEEK_SET);
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  bool empty = false;
  QPDFObjectHandle parsed =
      QPDFObjectHandle::parse(input, "object " + std::to_string(number) + " 0", tokenizer, empty, nullptr, &q);
  if (empty || !parsed.isInitialized() || parsed.isIndirect()) return QPDFObjectHandle();
  return parsed;
}

QPDFObjectHandle ObjectViews::View(QPDF& q, QPDFObjectHandle object) {
  const QPDFObjGen og = object.getObjGen();
  auto known = m_objects.find(og);
  if (known != m_objects.end()) return known->second.isInitialized() ? known->second : object;
  QPDFObjectHandle view;
  if (og.getGen() == 0) {
    if (!m_haveXref) {
      m_xref = q.getXRefTable();
      m_haveXref = true;
    }
    auto entry = m_xref.find(og);
    if (entry != m_xref.end() && entry->second.getType() == 2) {
      const Stream& stream = StreamOf(q, entry->second.getObjStreamNumber());
      auto at = stream.offsets.find(og.getObj());
      if (stream.data && at != stream.offsets.end()) {
        const size_t warnings = q.numWarnings();
        try {
          view = Parse(q, stream, og.getObj(), at->second);
        } catch (const std::exception&) {
          view = QPDFObjectHandle();
        }
        if (q.numWarnings() != warnings) {
          DropWarningsFrom(q, warnings);
          view = QPDFObjectHandle();
        }
      }
    }
  }
  m_objects.emplace(og, view);
  return view.isInitialized() ? view : object;
}

void UseObjectViews(Document& doc) {
  if (doc.views || !doc.qpdf) return;
  // Only a document as it was read: its objects are still those of the file.
  auto views = std::make_shared<ObjectViews>(doc);
  if (doc.revision != 0 || doc.objectEdits != 0 || doc.repaired) views->End();
  doc.views = std::move(views);
}

void EndObjectViews(const Document& doc) {
  if (!doc.views) doc.views = std::make_shared<ObjectViews>(doc);
  doc.views->End();
}

QPDFObjectHandle ReadView(Document& doc, QPDFObjectHandle object) {
  if (!doc.views || doc.views->Ended() || !object.isIndirect()) return object;
  if (!doc.views->Valid(doc)) {
    doc.views->End();
    return object;
  }
  if (object.getOwningQPDF() != doc.qpdf.get()) return object;
  return doc.views->View(doc.Qpdf(), object);
}

bool IsViewCopy(QPDFObjectHandle value) {
  return value.isInitialized() && !value.isIndirect() && (value.isArray() || value.isDictionary());
}

}  // namespace pdf
}  // namespace host
