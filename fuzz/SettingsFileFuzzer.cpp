// The settings file (Quorvanta.cfs) as the plug-in reads it at start-up: the host's cabinet loader over
// the file's bytes, the password-protection settings and the logging switch, then every list and value
// reader of the foundations over every sub-cabinet, as other settings records read theirs.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/CabFile.h"
#include "foundation/CabinetAccess.h"
#include "foundation/SecuritySettings.h"
#include "platform/hostapi/HostCalls.h"

namespace {

std::vector<std::string> Keys(ASCab cab) {
  std::vector<std::string> keys;
  ASCabEnum(
      cab,
      [](ASCab, const char* key, ASCabValueType, void* found) -> ASBool {
        static_cast<std::vector<std::string>*>(found)->push_back(key);
        return true;
      },
      &keys);
  return keys;
}

void ReadEveryLayout(ASCab cab, const char* key) {
  CDWordArray ints;
  GetCabIntArray(key, cab, ints);
  CFixedRectArray rects;
  GetCabRectArray(key, cab, rects);
  CStringArray strings;
  GetCabStringArray(key, cab, strings);
  CStringWArray wides;
  GetCabStringArrayW(key, cab, wides);
  CMapStringToString map;
  GetCabStringMap(key, cab, map);
  CMapStringWToStringW wideMap;
  GetCabStringMapW(key, cab, wideMap);
  CMapStringWToDWord numbers;
  GetCabStringToDwordMapW(key, cab, numbers);
  CKeyedStringArrayMap keyed;
  GetCabKeyedStringArrays(key, cab, keyed);
  CKeyedStringArrayMapW keyedW;
  GetCabKeyedStringArraysW(key, cab, keyedW);
  ASFixedRect rect{};
  GetCabRect(key, cab, rect);
  ASFixedPoint point{};
  GetCabPoint(key, cab, point);
  GetCabString(key, cab, "");
  GetCabStringW(key, cab, CStringW());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qvfuzz::PrivateUserFolders() + "/Quorvanta.cfs";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ASCab cab = LoadCabFromFile(CString(("Z:" + file).c_str()));
  if (cab == nullptr) return 0;
  try {
    CSecuritySettings settings;
    if (ASCab security = ASCabGetCab(cab, "PasswordProtectFiles")) {
      settings.Load(security);
      CSecuritySettings copy;
      copy.Copy(settings);
      copy.HasSecurity();
      copy.HasUnavailablePassword();
    }
    ASCabGetBool(cab, "AllowLogging", true);
    // Every entry as every layout, one level down as well (records keep sub-records).
    for (const std::string& key : Keys(cab)) {
      ReadEveryLayout(cab, key.c_str());
      if (ASCab sub = ASCabGetCab(cab, key.c_str()))
        for (const std::string& inner : Keys(sub)) ReadEveryLayout(sub, inner.c_str());
    }
  } catch (const HostException&) {
    // A host error is how the host refuses a value; the reader's caller handles it in its frame.
  }
  ASCabDestroy(cab);
  return 0;
}
