// The formatting engine of CStringT::Format (rules in StringFormat.h). The C runtime's wide printf cannot
// serve: its wchar_t is 32-bit here. Numbers go through snprintf in the classic locale.
#include "platform/mfc/StringFormat.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/Utf.h"

namespace {

// What a conversion asks of its argument source. Only the varargs source acts on it, since va_arg
// must be told the type it reads.
enum class Want { Int, Double, Narrow, Wide, Pointer, Char };

// Hands out arguments strictly in order, one for each Next call. Run asks for a '*' width first,
// then a '*' precision, then the value, so both sources see the same sequence.
class ArgSource {
 public:
  virtual ~ArgSource() = default;
  virtual QvFormatArg Next(Want want, bool is64) = 0;
};

// Serves type-checked calls, where each argument carries its own kind, so the request is ignored.
// Past the end it returns a kMissing argument, which prints as 0 in a number and as "(null)" in
// text. The array is not copied and must outlive this object.
class PackSource : public ArgSource {
 public:
  PackSource(const QvFormatArg* args, size_t count) : m_args(args), m_count(count) {}
  QvFormatArg Next(Want, bool) override { return m_next < m_count ? m_args[m_next++] : QvFormatArg(); }

 private:
  const QvFormatArg* m_args;
  size_t m_count;
  size_t m_next = 0;
};

// Serves C-style varargs. It reads from its own va_copy, so the caller's va_list is not advanced
// by this object. Nothing here knows the number or types of the arguments: the format must match
// what was passed.
class VaSource : public ArgSource {
 public:
  explicit VaSource(va_list args) { va_copy(m_args, args); }
  ~VaSource() override { va_end(m_args); }
  QvFormatArg Next(Want want, bool is64) override {
    QvFormatArg arg;
    switch (want) {
      case Want::Int:
      // Types narrower than int arrive promoted to int, so one int read serves the 8, 16 and
      // 32-bit sizes. FormatInteger cuts the value down later.
      case Want::Char:
        arg.kind = QvFormatArg::kSigned;
        arg.i = is64 ? va_arg(m_args, long long) : va_arg(m_args, int);
        break;
      case Want::Double:
        arg.kind = QvFormatArg::kDouble;
        arg.d = va_arg(m_args, double);
        break;
      case Want::Narrow:
        arg.kind = QvFormatArg::kNarrow;
        arg.a = va_arg(m_args, const char*);
        break;
      case Want::Wide:
        arg.kind = QvFormatArg::kWide;
        arg.w = va_arg(m_args, const char16_t*);
        break;
      case Want::Pointer:
        arg.kind = QvFormatArg::kPointer;
        arg.p = va_arg(m_args, const void*);
        break;
    }
    return arg;
  }

 private:
  va_list m_args;
};

unsigned long long RawBits(const QvFormatArg& a) {
  switch (a.kind) {
    case QvFormatArg::kSigned: return static_cast<unsigned long long>(a.i);
    case QvFormatArg::kUnsigned: return a.u;
    case QvFormatArg::kDouble: return static_cast<unsigned long long>(static_cast<long long>(a.d));
    case QvFormatArg::kNarrow:
    case QvFormatArg::kWide:
    case QvFormatArg::kPointer: return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.p));
    default: return 0;
  }
}

// Lets an integer serve a floating-point conversion: 5 passed to %f prints 5.000000. Text,
// pointers and missing arguments count as 0.
double AsDouble(const QvFormatArg& a) {
  switch (a.kind) {
    case QvFormatArg::kDouble: return a.d;
    case QvFormatArg::kSigned: return static_cast<double>(a.i);
    case QvFormatArg::kUnsigned: return static_cast<double>(a.u);
    default: return 0.0;
  }
}

// Created on first use and kept for the life of the process, so Print does not build a locale for
// every number.
locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

// snprintf into a growing buffer, in the classic locale.
template <typename... T>
std::string Print(const char* field, T... values) {
  char stack[128];
  // uselocale switches the calling thread only, and the previous locale is put back before
  // returning. Without the switch, a user locale could print a decimal comma.
  const locale_t previous = uselocale(ClassicLocale());
  int n = snprintf(stack, sizeof stack, field, values...);
  std::string out;
  // snprintf returns the length the whole text needs, even when it was cut. A result of 128 or
  // more therefore leads to a second pass; a negative one leaves the text empty.
  if (n >= 0 && static_cast<size_t>(n) < sizeof stack) {
    out.assign(stack, static_cast<size_t>(n));
  } else if (n >= 0) {
    // One unit more than the text, for the terminator snprintf writes: for n = 200 the buffer has
    // 201 bytes and is then trimmed to 200.
    out.resize(static_cast<size_t>(n) + 1);
    snprintf(&out[0], out.size(), field, values...);
    out.resize(static_cast<size_t>(n));
  }
  uselocale(previous);
  return out;
}

void AppendAscii(std::string& out, const std::string& s) { out += s; }
void AppendAscii(std::u16string& out, const std::string& s) {
  // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended to 0xFFxx.
  for (char c : s) out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

// Text of either width in the target width.
void ToTarget(std::string& out, const char* s, size_t n) { out.assign(s, n); }
void ToTarget(std::string& out, const char16_t* s, size_t n) { out = QvUtf16ToUtf8(std::u16string_view(s, n)); }
void ToTarget(std::u16string& out, const char* s, size_t n) { out = QvUtf8ToUtf16(std::string_view(s, n)); }
void ToTarget(std::u16string& out, const char16_t* s, size_t n) { out.assign(s, n); }

// At most max units of s (which need not be terminated beyond that).
template <typename C>
size_t BoundedLength(const C* s, long max) {
  // A negative max means no limit. The limit is tested before s[n] is read, so the unit just past
  // max is never touched.
  size_t n = 0;
  while ((max < 0 || n < static_cast<size_t>(max)) && s[n]) ++n;
  return n;
}

// A cut of narrow text at n bytes backs up to the start of a sequence that the cut would split.
size_t CharBoundary(const char* s, size_t n) {
  if (n == 0) return 0;
  // Starts at the last byte kept and steps back over continuation bytes (10xxxxxx), at most three,
  // to reach the lead byte of its sequence.
  size_t start = n - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && n - start < 4) --start;
  const unsigned char lead = static_cast<unsigned char>(s[start]);
  size_t len = 1;
  if (lead >= 0xF0)
    len = 4;
  else if (lead >= 0xE0)
    len = 3;
  else if (lead >= 0xC0)
    len = 2;
  // The sequence is dropped only if it runs past the cut. For C3 A9 cut at 1, start is 0 and len
  // is 2, so 0 is returned; cut at 2 it fits and 2 is returned.
  return start + len > n ? start : n;
}
size_t CharBoundary(const char16_t*, size_t n) { return n; }

// The parsed flags, width and precision of one field. Run keeps width at 0 or above, turning a
// negative '*' width into left alignment.
struct FieldFormat {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  // -1 means no precision was given, which differs from 0: "%.0s" prints no text at all, while
  // "%s" prints all of it.
  int precision = -1;
};

template <typename X>
void Pad(std::basic_string<X>& out, const std::basic_string<X>& body, const FieldFormat& field, bool zeroAllowed) {
  // Width counts units of the target string: width 5 with body "abc" adds 2 fill units. A body
  // longer than the width is never cut, and left alignment pads with spaces even when the zero
  // flag is set.
  const size_t width = field.width > 0 ? static_cast<size_t>(field.width) : 0;
  const size_t fill = width > body.size() ? width - body.size() : 0;
  if (field.left) {
    out += body;
    out.append(fill, static_cast<X>(' '));
  } else {
    out.append(fill, static_cast<X>(zeroAllowed && field.zero ? '0' : ' '));
    out += body;
  }
}

template <typename X>
void FormatText(std::basic_string<X>& out, const QvFormatArg& arg, bool wantWide, const FieldFormat& field) {
  // An argument that is not a pointer of some kind is treated as null, so an integer passed to %s
  // prints "(null)" instead of being used as an address.
  const void* p = (arg.kind == QvFormatArg::kNarrow || arg.kind == QvFormatArg::kWide ||
                   arg.kind == QvFormatArg::kPointer)
                      ? arg.p
                      : nullptr;
  // A known text kind overrides the conversion, so type-checked calls print either width correctly
  // under %s or %S. The requested width decides only for untyped pointers.
  bool wide = arg.kind == QvFormatArg::kWide || (arg.kind != QvFormatArg::kNarrow && wantWide);
  std::basic_string<X> body;
  if (!p) {
    static const char kNull[] = "(null)";
    body.clear();
    ToTarget(body, kNull, sizeof kNull - 1);
    // The placeholder obeys the precision like other text: "%.3s" gives "(nu".
    if (field.precision >= 0 && static_cast<size_t>(field.precision) < body.size())
      body.resize(static_cast<size_t>(field.precision));
  } else if (wide == (sizeof(X) == 2)) {
    const X* s = static_cast<const X*>(p);
    // With no conversion needed, the precision also bounds the read, so the text may lack a
    // terminator when a precision is given.
    size_t n = BoundedLength(s, field.precision);
    // Only a length equal to the precision can mean a cut. A shorter text ended at its own
    // terminator and is kept whole.
    if (field.precision >= 0 && n == static_cast<size_t>(field.precision)) n = CharBoundary(s, n);
    body.assign(s, n);
  } else {
    // Text of the other width is converted whole before it is cut, because the precision counts
    // units after conversion. It must therefore be terminated even when a precision is given.
    if (wide) {
      const char16_t* s = static_cast<const char16_t*>(p);
      ToTarget(body, s, BoundedLength(s, -1));
    } else {
      const char* s = static_cast<const char*>(p);
      ToTarget(body, s, BoundedLength(s, -1));
    }
    if (field.precision >= 0 && static_cast<size_t>(field.precision) < body.size())
      body.resize(CharBoundary(body.data(), static_cast<size_t>(field.precision)));
  }
  Pad(out, body, field, true);
}

template <typename X>
void FormatChar(std::basic_string<X>& out, const QvFormatArg& arg, bool wideChar, const FieldFormat& field) {
  const unsigned long long code = RawBits(arg);
  std::basic_string<X> body;
  if (wideChar) {
    // The character is passed on with length 1 and not as a terminated string, so a zero code is
    // not mistaken for an empty text.
    const char16_t c = static_cast<char16_t>(code);
    ToTarget(body, &c, 1);
  } else {
    const char c = static_cast<char>(code);
    ToTarget(body, &c, 1);
  }
  Pad(out, body, field, true);
}

// Rebuilds a printf field for Print. The width is always '*', even when 0, and ".*" appears only
// for a precision of 0 or more, so callers must choose their argument list by the same test. Left
// alignment, precision 2, size "ll" and 'd' give "%-*.*lld".
std::string NumberSpec(const FieldFormat& field, const char* size, char conv) {
  std::string f = "%";
  if (field.left) f += '-';
  if (field.plus) f += '+';
  if (field.space) f += ' ';
  if (field.alt) f += '#';
  if (field.zero) f += '0';
  f += "*";
  if (field.precision >= 0) f += ".*";
  f += size;
  f += conv;
  return f;
}

// Cuts the value to the field's size, then widens it again so that a single "ll" field prints
// every size. 200 under %hhd becomes -56; -1 under %hu becomes 65535 and under %u 4294967295.
std::string FormatInteger(const QvFormatArg& arg, int bits, char conv, const FieldFormat& field) {
  const unsigned long long raw = RawBits(arg);
  const bool isSigned = conv == 'd' || conv == 'i';
  const std::string f = NumberSpec(field, "ll", conv);
  if (isSigned) {
    long long v;
    switch (bits) {
      case 8: v = static_cast<signed char>(raw); break;
      case 16: v = static_cast<short>(raw); break;
      case 32: v = static_cast<int>(raw); break;
      default: v = static_cast<long long>(raw); break;
    }
    return field.precision >= 0 ? Print(f.c_str(), field.width, field.precision, v) : Print(f.c_str(), field.width, v);
  }
  unsigned long long v;
  switch (bits) {
    case 8: v = static_cast<unsigned char>(raw); break;
    case 16: v = static_cast<unsigned short>(raw); break;
    case 32: v = static_cast<unsigned>(raw); break;
    default: v = raw; break;
  }
  return field.precision >= 0 ? Print(f.c_str(), field.width, field.precision, v) : Print(f.c_str(), field.width, v);
}

std::string FormatFloat(const QvFormatArg& arg, char conv, const FieldFormat& field) {
  const std::string f = NumberSpec(field, "", conv);
  const double v = AsDouble(arg);
  return field.precision >= 0 ? Print(f.c_str(), field.width, field.precision, v) : Print(f.c_str(), field.width, v);
}

// L and LL stay apart because 'l' leaves an integer at 32 bits but makes text wide.
enum class Size { None, HH, H, L, LL, I64, I32, I, Z, W, BigL };

template <typename X>
void Run(std::basic_string<X>& out, const X* format, ArgSource& args) {
  if (!format) return;
  // Decides which width plain %s and %c mean.
  const bool wideFormat = sizeof(X) == 2;
  const X* p = format;
  while (*p) {
    if (*p != '%') {
      // Plain text up to the next '%' is appended in one piece.
      const X* run = p;
      while (*p && *p != '%') ++p;
      out.append(run, static_cast<size_t>(p - run));
      continue;
    }
    // Remembers the '%' so that an unfinished or unknown field can be copied to the output as
    // written.
    const X* start = p++;
    if (*p == '%') {
      out += static_cast<X>('%');
      ++p;
      continue;
    }
    FieldFormat field;
    // Flags may come in any order and repeat. A '0' here is a flag, not a width digit: "%08d" sets
    // zero, then reads width 8.
    for (;; ++p) {
      if (*p == '-') field.left = true;
      else if (*p == '+') field.plus = true;
      else if (*p == ' ') field.space = true;
      else if (*p == '#') field.alt = true;
      else if (*p == '0') field.zero = true;
      else break;
    }
    if (*p == '*') {
      ++p;
      const long long w = static_cast<int>(RawBits(args.Next(Want::Int, false)));
      if (w < 0) field.left = true;
      // A negative '*' width means left alignment in its absolute value: -5 gives left and 5.
      // Widths and precisions are capped at 1000000, which bounds the padding and keeps the digit
      // loops' multiplication by 10 within int.
      field.width = static_cast<int>(w < 0 ? (w < -1000000 ? 1000000 : -w) : (w > 1000000 ? 1000000 : w));
    } else {
      while (*p >= '0' && *p <= '9') field.width = std::min(field.width * 10 + (*p++ - '0'), 1000000);
    }
    if (*p == '.') {
      ++p;
      // A '.' without digits means precision 0.
      field.precision = 0;
      if (*p == '*') {
        ++p;
        const int pr = static_cast<int>(RawBits(args.Next(Want::Int, false)));
        // A negative '*' precision counts as none given.
        field.precision = pr < 0 ? -1 : std::min(pr, 1000000);
      } else {
        while (*p >= '0' && *p <= '9') field.precision = std::min(field.precision * 10 + (*p++ - '0'), 1000000);
      }
    }
    Size size = Size::None;
    // Longer prefixes are tested before their shorter beginnings, or "I64" would be read as "I"
    // followed by conversion '6'. The && chains stop at the terminator, so looking ahead does not
    // pass the end of the format.
    if (p[0] == 'h' && p[1] == 'h') size = Size::HH, p += 2;
    else if (p[0] == 'h') size = Size::H, ++p;
    else if (p[0] == 'l' && p[1] == 'l') size = Size::LL, p += 2;
    else if (p[0] == 'l') size = Size::L, ++p;
    else if (p[0] == 'L') size = Size::BigL, ++p;
    else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') size = Size::I64, p += 3;
    else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') size = Size::I32, p += 3;
    else if (p[0] == 'I') size = Size::I, ++p;
    else if (p[0] == 'z' || p[0] == 'j' || p[0] == 't') size = Size::Z, ++p;
    else if (p[0] == 'w') size = Size::W, ++p;

    const X conv = *p;
    // The format ended inside a field. The fragment is copied as it stands and the loop ends, so
    // "100%" prints "100%".
    if (!conv) {
      out.append(start, static_cast<size_t>(p - start));
      break;
    }
    ++p;
    // Sizes not listed below stay at 32 bits, among them 'l' and "I32".
    int bits = 32;
    if (size == Size::HH) bits = 8;
    else if (size == Size::H) bits = 16;
    else if (size == Size::LL || size == Size::I64 || size == Size::I || size == Size::Z || size == Size::BigL) bits = 64;

    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        // The size passed to Next must agree with bits: a varargs source that read the wrong size
        // could misplace the arguments after it.
        AppendAscii(out, FormatInteger(args.Next(Want::Int, bits == 64), bits, static_cast<char>(conv), field));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        AppendAscii(out, FormatFloat(args.Next(Want::Double, false), static_cast<char>(conv), field));
        break;
      case 'p': {
        std::basic_string<X> body;
        // The digits are fixed at 16, so 0x1A2B prints as 0000000000001A2B. The precision is
        // ignored, and a wider field is filled with spaces even under the zero flag.
        AppendAscii(body, Print("%016llX", RawBits(args.Next(Want::Pointer, true))));
        Pad(out, body, field, false);
        break;
      }
      case 's':
      case 'S': {
        bool wide;
        if (size == Size::H) wide = false;
        else if (size == Size::L || size == Size::W) wide = true;
        else wide = (conv == 's') == wideFormat;
        FormatText(out, args.Next(wide ? Want::Wide : Want::Narrow, true), wide, field);
        break;
      }
      case 'c':
      case 'C': {
        bool wide;
        if (size == Size::H) wide = false;
        else if (size == Size::L || size == Size::W) wide = true;
        else wide = (conv == 'c') == wideFormat;
        // A character arrives as an int in either width, so the request to the source carries no
        // width; wide matters only to the conversion.
        FormatChar(out, args.Next(Want::Char, false), wide, field);
        break;
      }
      case 'n':
        // The argument is still taken, so that later fields get the right ones.
        args.Next(Want::Pointer, true);  // never written to: a format must not store through an argument
        break;
      default:
        // An unknown conversion is copied as written and takes no value argument: "%y" prints
        // "%y".
        out.append(start, static_cast<size_t>(p - start));
        break;
    }
  }
}

}  // namespace

template <typename XCHAR>
void QvFormatAppend(std::basic_string<XCHAR>& out, const XCHAR* format, const QvFormatArg* args, size_t count) {
  // The formatted text is added after whatever out already holds.
  PackSource source(args, count);
  Run(out, format, source);
}

template <typename XCHAR>
void QvFormatAppendV(std::basic_string<XCHAR>& out, const XCHAR* format, va_list args) {
  VaSource source(args);
  Run(out, format, source);
}

// The template bodies are visible only in this file, so these instantiations supply the
// definitions that the header declares extern. A further character type would need its own lines
// here.
template QV_MFC_API void QvFormatAppend<char>(std::string&, const char*, const QvFormatArg*, size_t);
template QV_MFC_API void QvFormatAppend<char16_t>(std::u16string&, const char16_t*, const QvFormatArg*, size_t);
template QV_MFC_API void QvFormatAppendV<char>(std::string&, const char*, va_list);
template QV_MFC_API void QvFormatAppendV<char16_t>(std::u16string&, const char16_t*, va_list);
