// Element comparison and key hashing of the list and map templates. A key type of the system's own
// specialises HashKey (and CompareElements when its == does not fit).
#pragma once

#include <cstring>
#include <type_traits>

#include "platform/mfc/CStringT.h"

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return (*pElement1 == *pElement2) ? TRUE : FALSE;
}

inline UINT QvHashBits(unsigned long long v) {
  // Fibonacci hashing spreads consecutive numbers and aligned pointers over the buckets.
  v *= 0x9E3779B97F4A7C15ULL;
  return static_cast<UINT>(v >> 32);
}

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  using K = std::decay_t<ARG_KEY>;
  if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
    return QvHashBits(static_cast<unsigned long long>(key));
  } else if constexpr (std::is_pointer_v<K>) {
    return QvHashBits(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(key)));
  } else {
    static_assert(std::is_integral_v<K>, "specialise HashKey for this key type");
    return 0;
  }
}

template <typename X>
inline UINT QvHashText(const X* s) {
  UINT hash = 0;
  if (s)
    for (; *s; ++s) hash = (hash << 5) + hash + static_cast<UINT>(static_cast<std::make_unsigned_t<X>>(*s));
  return hash;
}

template <>
inline UINT HashKey<const char*>(const char* key) { return QvHashText(key); }
template <>
inline UINT HashKey<const char16_t*>(const char16_t* key) { return QvHashText(key); }
template <>
inline UINT HashKey<char*>(char* key) { return QvHashText(key); }
template <>
inline UINT HashKey<char16_t*>(char16_t* key) { return QvHashText(key); }
template <>
inline UINT HashKey<const CStringA&>(const CStringA& key) { return QvHashText(key.GetString()); }
template <>
inline UINT HashKey<const CStringW&>(const CStringW& key) { return QvHashText(key.GetString()); }
template <>
inline UINT HashKey<CStringA>(CStringA key) { return QvHashText(key.GetString()); }
template <>
inline UINT HashKey<CStringW>(CStringW key) { return QvHashText(key.GetString()); }
