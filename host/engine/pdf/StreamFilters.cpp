#include "host/engine/pdf/StreamFilters.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>

#include <utility>
#include <vector>

namespace host {
namespace pdf {
namespace {

struct FilterStep {
  std::string name;
  QPDFObjectHandle parms;
};

std::vector<FilterStep> FilterSteps(QPDFObjectHandle filter, QPDFObjectHandle parms) {
  std::vector<FilterStep> steps;
  if (filter.isName()) {
    steps.push_back({filter.getName(), parms.isDictionary() ? parms : QPDFObjectHandle::newNull()});
  } else if (filter.isArray()) {
    const int n = filter.getArrayNItems();
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle item = filter.getArrayItem(i);
      QPDFObjectHandle itemParms = parms.isArray() && i < parms.getArrayNItems() ? parms.getArrayItem(i)
                                   : (n == 1 && parms.isDictionary()) ? parms
                                                                      : QPDFObjectHandle::newNull();
      steps.push_back({item.isName() ? item.getName() : std::string(),
                       itemParms.isDictionary() ? itemParms : QPDFObjectHandle::newNull()});
    }
  }
  return steps;
}

bool IsGeneral(const std::string& name) {
  static const char* const kGeneral[] = {"/FlateDecode", "/Fl",  "/LZWDecode",      "/LZW", "/ASCII85Decode",
                                         "/A85",         "/ASCIIHexDecode", "/AHx", "/RunLengthDecode", "/RL"};
  for (const char* general : kGeneral)
    if (name == general) return true;
  return false;
}

size_t GeneralPrefix(const std::vector<FilterStep>& steps) {
  size_t n = 0;
  while (n < steps.size() && IsGeneral(steps[n].name)) ++n;
  return n;
}

// Writes the steps back as /Filter and /DecodeParms values: a name and a dictionary for one filter, arrays
// for more, null parameters when no step has any.
void StoreSteps(std::vector<FilterStep>& steps, QPDFObjectHandle& filter, QPDFObjectHandle& parms) {
  bool anyParms = false;
  for (auto& step : steps) anyParms = anyParms || !step.parms.isNull();
  if (steps.empty()) {
    filter = parms = QPDFObjectHandle::newNull();
  } else if (steps.size() == 1) {
    filter = QPDFObjectHandle::newName(steps[0].name);
    parms = steps[0].parms;
  } else {
    filter = QPDFObjectHandle::newArray();
    parms = anyParms ? QPDFObjectHandle::newArray() : QPDFObjectHandle::newNull();
    for (auto& step : steps) {
      filter.appendItem(QPDFObjectHandle::newName(step.name));
      if (anyParms) parms.appendItem(step.parms);
    }
  }
}

std::string Piped(const std::string& data, const std::string& name) {
  Pl_Buffer out("encoded");
  if (name == "/FlateDecode" || name == "/Fl") {
    Pl_Flate flate("flate", &out, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    flate.finish();
  } else {
    Pl_RunLength runLength("runlength", &out, Pl_RunLength::a_encode);
    runLength.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    runLength.finish();
  }
  std::unique_ptr<Buffer> buffer(out.getBuffer());
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::string AsciiHex(const std::string& data) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * data.size() + 1);
  for (unsigned char c : data) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out + '>';
}

std::string Ascii85(const std::string& data) {
  std::string out;
  out.reserve(data.size() * 5 / 4 + 8);
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t word = 0;
    for (size_t j = 0; j < 4; ++j)
      word = (word << 8) | (j < n ? static_cast<unsigned char>(data[i + j]) : 0u);
    if (word == 0 && n == 4) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int j = 4; j >= 0; --j) {
      digits[j] = static_cast<char>('!' + word % 85);
      word /= 85;
    }
    out.append(digits, n + 1);
  }
  return out + "~>";
}

std::string Encoded(const std::string& data, const std::string& name) {
  if (name == "/ASCIIHexDecode" || name == "/AHx") return AsciiHex(data);
  if (name == "/ASCII85Decode" || name == "/A85") return Ascii85(data);
  return Piped(data, name);
}

bool IsLzw(const std::string& name) { return name == "/LZWDecode" || name == "/LZW"; }

}  // namespace

std::string DecodedStreamData(QPDFObjectHandle stream) {
  QPDFObjectHandle dict = stream.getDict();
  std::vector<FilterStep> steps = FilterSteps(dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
  const size_t general = GeneralPrefix(steps);
  std::shared_ptr<Buffer> data;
  if (general == steps.size()) {
    data = stream.getStreamData(qpdf_dl_specialized);
  } else if (general == 0) {
    data = stream.getRawStreamData();
  } else {
    // Undo only the leading filters: a scratch stream over the raw data names just those.
    QPDF scratch;
    scratch.emptyPDF();
    std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    QPDFObjectHandle partial = QPDFObjectHandle::newStream(
        &scratch, std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
    std::vector<FilterStep> leading;
    for (size_t i = 0; i < general; ++i)
      leading.push_back({steps[i].name, steps[i].parms.isNull()
                                            ? steps[i].parms
                                            : QPDFObjectHandle::parse(steps[i].parms.unparseResolved())});
    QPDFObjectHandle filter, parms;
    StoreSteps(leading, filter, parms);
    partial.replaceDict(QPDFObjectHandle::newDictionary());
    partial.getDict().replaceKey("/Filter", filter);
    if (!parms.isNull()) partial.getDict().replaceKey("/DecodeParms", parms);
    data = partial.getStreamData(qpdf_dl_specialized);
  }
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

std::string EncodeStreamData(const std::string& data, QPDFObjectHandle& filter, QPDFObjectHandle& parms) {
  std::vector<FilterStep> steps = FilterSteps(filter, parms);
  const size_t general = GeneralPrefix(steps);
  std::vector<FilterStep> kept;
  std::string encoded = data;
  for (size_t i = general; i-- > 0;) {
    if (IsLzw(steps[i].name)) continue;
    encoded = Encoded(encoded, steps[i].name);
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i < general && IsLzw(steps[i].name)) continue;
    // A predictor describes data this encoder did not prepare: the applied filters go without parameters.
    kept.push_back({steps[i].name, i < general ? QPDFObjectHandle::newNull() : steps[i].parms});
  }
  StoreSteps(kept, filter, parms);
  return encoded;
}

}  // namespace pdf
}  // namespace host
