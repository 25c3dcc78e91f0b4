#include "foundation/RegistryValues.h"

#include <gtest/gtest.h>

#include "platform/win/WinError.h"

namespace {

CStringArray Path(std::initializer_list<const char*> parts) {
  CStringArray path;
  for (const char* part : parts) path.Add(part);
  return path;
}

TEST(RegistryValues, ValuesUnderAKeyPath) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Product", 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &key, nullptr));
  const char text[] = "text";
  RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  RegCloseKey(key);

  const CStringArray count = Path({"Software", "Maker", "Product", "Count"});
  EXPECT_TRUE(WriteRegDWordHKCU(count, 0xDEADBEEF));
  DWORD value = 0;
  EXPECT_TRUE(ReadRegDWordHKCU(count, value));
  EXPECT_EQ(0xDEADBEEFu, value);
  value = 0;
  EXPECT_TRUE(ReadRegDWord(HKEY_CURRENT_USER, count, value));
  EXPECT_EQ(0xDEADBEEFu, value);
  EXPECT_TRUE(ReadRegDWordValue(HKEY_CURRENT_USER, "Software\\Maker\\Product", "count", value));

  const BYTE blob[] = {1, 2, 3, 4, 5};
  const CStringArray data = Path({"Software", "Maker", "Product", "Data"});
  EXPECT_TRUE(WriteRegBinaryHKCU(data, blob, sizeof blob));
  BYTE back[8] = {};
  EXPECT_TRUE(ReadRegBinary(HKEY_CURRENT_USER, data, back, sizeof back));
  EXPECT_EQ(5, back[4]);
  BYTE small[2] = {};
  EXPECT_FALSE(ReadRegBinary(HKEY_CURRENT_USER, data, small, sizeof small));

  // A string value is no number.
  EXPECT_FALSE(ReadRegDWordHKCU(Path({"Software", "Maker", "Product", "Name"}), value));
  value = 7;
  EXPECT_FALSE(ReadRegDWordValue(HKEY_CURRENT_USER, "Software\\Maker\\Product", "Name", value));
  EXPECT_EQ(0u, value);
}

TEST(RegistryValues, NothingIsCreated) {
  DWORD value = 0;
  EXPECT_FALSE(ReadRegDWordHKCU(Path({"Count"}), value));
  EXPECT_FALSE(WriteRegDWordHKCU(Path({"Software", "Nobody", "Count"}), 1));
  HKEY key = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key));
  EXPECT_FALSE(OpenRegKeyPath(HKEY_CURRENT_USER, Path({"Software", "Nobody", "X"}), key));
}

}  // namespace
