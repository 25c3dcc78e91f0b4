// The formatting engine behind CStringT::Format, with the class library's conversion rules:
// %s and %c take text of the format's own width, %S and %C the other width (converted), %hs/%hc narrow,
// %ls/%lc/%ws/%wc wide; %ld is 32-bit (Windows long); %lld, %I64d and %Id are 64-bit; %p prints 16
// upper-case hexadecimal digits. Widths and precisions of text count units of the target width, and a
// narrow precision never ends inside a UTF-8 sequence. A null text prints "(null)". Numbers use the
// classic locale.
#pragma once

#include <cstdarg>
#include <string>
#include <type_traits>

#include "platform/mfc/AfxDefs.h"

// One argument of a type-checked Format call.
struct QvFormatArg {
  enum Kind : unsigned char { kMissing, kSigned, kUnsigned, kDouble, kNarrow, kWide, kPointer };
  Kind kind = kMissing;
  union {
    long long i;
    unsigned long long u;
    double d;
    const char* a;
    const char16_t* w;
    const void* p;
  };
  QvFormatArg() : u(0) {}
};

template <typename T>
QvFormatArg QvMakeFormatArg(const T& value) {
  using D = std::decay_t<const T&>;
  QvFormatArg arg;
  const D v = value;
  if constexpr (std::is_same_v<D, bool>) {
    arg.kind = QvFormatArg::kUnsigned, arg.u = v ? 1 : 0;
  } else if constexpr (std::is_same_v<D, char16_t> || std::is_same_v<D, char32_t> ||
                       std::is_same_v<D, wchar_t>) {
    arg.kind = QvFormatArg::kUnsigned, arg.u = static_cast<unsigned long long>(v);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    arg.kind = QvFormatArg::kSigned, arg.i = static_cast<long long>(v);
  } else if constexpr (std::is_integral_v<D>) {
    arg.kind = QvFormatArg::kUnsigned, arg.u = static_cast<unsigned long long>(v);
  } else if constexpr (std::is_enum_v<D>) {
    return QvMakeFormatArg(static_cast<std::underlying_type_t<D>>(v));
  } else if constexpr (std::is_floating_point_v<D>) {
    arg.kind = QvFormatArg::kDouble, arg.d = static_cast<double>(v);
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*> ||
                       std::is_same_v<D, const unsigned char*> || std::is_same_v<D, unsigned char*> ||
                       std::is_same_v<D, const signed char*> || std::is_same_v<D, signed char*>) {
    arg.kind = QvFormatArg::kNarrow, arg.a = reinterpret_cast<const char*>(v);
  } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
    arg.kind = QvFormatArg::kWide, arg.w = v;
  } else if constexpr (std::is_null_pointer_v<D>) {
    arg.kind = QvFormatArg::kPointer, arg.p = nullptr;
  } else if constexpr (std::is_pointer_v<D>) {
    arg.kind = QvFormatArg::kPointer, arg.p = reinterpret_cast<const void*>(v);
  } else {
    static_assert(std::is_pointer_v<D>, "this type cannot be formatted; pass a string pointer or a number");
  }
  return arg;
}

// Appends the formatted text to out.
template <typename XCHAR>
QV_MFC_API void QvFormatAppend(std::basic_string<XCHAR>& out, const XCHAR* format, const QvFormatArg* args,
                               size_t count);
template <typename XCHAR>
QV_MFC_API void QvFormatAppendV(std::basic_string<XCHAR>& out, const XCHAR* format, va_list args);

extern template QV_MFC_API void QvFormatAppend<char>(std::string&, const char*, const QvFormatArg*, size_t);
extern template QV_MFC_API void QvFormatAppend<char16_t>(std::u16string&, const char16_t*, const QvFormatArg*,
                                                         size_t);
extern template QV_MFC_API void QvFormatAppendV<char>(std::string&, const char*, va_list);
extern template QV_MFC_API void QvFormatAppendV<char16_t>(std::u16string&, const char16_t*, va_list);
