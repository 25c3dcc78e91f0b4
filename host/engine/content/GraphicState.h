// The graphics and text state that one element (or one text run) is painted with, as the content
// model keeps it: everything a content stream can set, resources referred to by object so that
// elements can move between contents and keep their meaning.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace content {

class Font;

// A named resource of a content (a font, an XObject, a graphics state...): the name it had where
// it was read, and the object. The writer may give it another name when that one is taken.
struct ResourceRef {
  std::string name;  // without the slash
  mutable QPDFObjectHandle object;  // QPDF handles have no const accessors
  bool Valid() const { return !name.empty(); }
};

// Colour components. States are copied for every element and run, so the usual one to four
// components are kept inline, and only more (up to the 32 that PDF allows) take an allocation.
class ColorValues {
 public:
  static constexpr size_t kMax = 32;
  ColorValues() = default;
  ColorValues(std::initializer_list<double> values) {
    for (double v : values) push_back(v);
  }
  ColorValues(const ColorValues& o) { *this = o; }
  // noexcept, so that vectors of runs and states move rather than copy when they grow.
  ColorValues(ColorValues&& o) noexcept { *this = std::move(o); }
  ~ColorValues() { delete[] m_heap; }
  ColorValues& operator=(const ColorValues& o) {
    if (this == &o) return *this;
    if (o.m_n > kInline && !m_heap) m_heap = new double[kMax];
    m_n = o.m_n;
    std::copy(o.begin(), o.end(), Data());
    return *this;
  }
  ColorValues& operator=(ColorValues&& o) noexcept {
    if (this == &o) return *this;
    if (o.m_heap) {
      delete[] m_heap;
      m_heap = o.m_heap;
      o.m_heap = nullptr;
    } else {
      std::copy(o.m_inline, o.m_inline + o.m_n, Data());
    }
    m_n = o.m_n;
    o.m_n = 0;
    return *this;
  }
  size_t size() const { return m_n; }
  bool empty() const { return m_n == 0; }
  void clear() { m_n = 0; }
  void push_back(double v) {
    if (m_n >= kMax) return;
    if (m_n == kInline && !m_heap) {
      m_heap = new double[kMax];
      std::copy(m_inline, m_inline + kInline, m_heap);
    }
    Data()[m_n++] = v;
  }
  void assign(size_t n, double v) {
    n = std::min(n, kMax);
    if (n > kInline && !m_heap) m_heap = new double[kMax];
    m_n = static_cast<uint8_t>(n);
    std::fill(Data(), Data() + m_n, v);
  }
  double& operator[](size_t i) { return Data()[i]; }
  double operator[](size_t i) const { return Data()[i]; }
  const double* begin() const { return Data(); }
  const double* end() const { return Data() + m_n; }
  bool operator==(const ColorValues& o) const { return m_n == o.m_n && std::equal(begin(), end(), o.begin()); }
  bool operator!=(const ColorValues& o) const { return !(*this == o); }

 private:
  static constexpr size_t kInline = 4;
  // Once allocated, the values live in m_heap (room for kMax) until the object goes.
  double* Data() { return m_heap ? m_heap : m_inline; }
  const double* Data() const { return m_heap ? m_heap : m_inline; }
  double m_inline[kInline];
  double* m_heap = nullptr;
  uint8_t m_n = 0;
};

// A colour: its space (a device family name, "Pattern", or a ColorSpace resource) and components.
struct ColorSpec {
  std::string family = "DeviceGray";  // family name of the space (DeviceRGB, ICCBased, Indexed, Pattern...)
  ResourceRef space;                  // set when the space is a ColorSpace resource
  ColorValues values{0.0};
  ResourceRef pattern;                // set for a pattern colour

  // Number of colour components of the space; 0 for a coloured pattern space.
  int NumComps() const;
  bool operator==(const ColorSpec& o) const;
  bool operator!=(const ColorSpec& o) const { return !(*this == o); }

  // A colour space value as it appears in a content or resource (name or array).
  static std::string FamilyOf(QPDFObjectHandle space);
  static int NumCompsOf(QPDFObjectHandle space);
};

// Which parameters an element sets explicitly; the rest are the state the content starts with.
enum GraphicStateSet : uint32_t {
  kSetLineWidth = 1u << 0,
  kSetLineCap = 1u << 1,
  kSetLineJoin = 1u << 2,
  kSetMiterLimit = 1u << 3,
  kSetDash = 1u << 4,
  kSetFlatness = 1u << 5,
  kSetIntent = 1u << 6,
  kSetFill = 1u << 7,
  kSetStroke = 1u << 8,
};

struct GraphicState {
  uint32_t set = 0;  // GraphicStateSet bits
  ColorSpec fill;
  ColorSpec stroke;
  double lineWidth = 1.0;
  int lineCap = 0;
  int lineJoin = 0;
  double miterLimit = 10.0;
  std::vector<double> dash;
  double dashPhase = 0.0;
  double flatness = 1.0;
  std::string intent;
  std::vector<ResourceRef> extGStates;  // in the order applied

  bool operator==(const GraphicState& o) const;
  bool operator!=(const GraphicState& o) const { return !(*this == o); }
  // Takes over the parameters that an ExtGState dictionary sets (line width, dash...), so that
  // the explicit values the writer emits after the gs operator agree with it.
  void ApplyExtGState(const ResourceRef& gs);
};

struct TextState {
  std::shared_ptr<Font> font;
  ResourceRef fontRes;
  double fontSize = 0.0;
  double charSpacing = 0.0;
  double wordSpacing = 0.0;
  double horizScale = 100.0;  // percent
  double leading = 0.0;
  double rise = 0.0;
  int renderMode = 0;

  bool SameAs(const TextState& o) const;
};

}  // namespace content
}  // namespace host
