#include "platform/win/WinRegistry.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "platform/win/WinHandle.h"
#include "platform/win/WinString.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinTime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Value {
  std::u16string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::u16string name;
  std::map<std::u16string, std::unique_ptr<Key>> children;  // by upper-cased name
  std::vector<Value> values;                                // in the order first set
  ULONGLONG lastWrite = 0;
};

struct Stamp {
  bool exists = false;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct Hive {
  explicit Hive(const char* f) : file(f) {}
  const char* file;
  bool loaded = false;
  std::string path;  // the file the tree came from
  Stamp stamp;
  Key root;
};

std::mutex g_mutex;
Hive g_hives[] = {Hive("HKCR.reg"), Hive("HKCU.reg"), Hive("HKLM.reg")};

std::u16string Upper(std::u16string s) {
  CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

Stamp StampOf(const std::string& path) {
  Stamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    s.exists = true;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
  }
  return s;
}

// ---- file form: "QVREG 1", then "K <path>" and "V <name> <type> <hex>" lines, texts percent-escaped ----

std::string Escape(const std::u16string& s) {
  const std::string u = QvUtf16ToUtf8(s);
  std::string out = ":";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : u) {
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& s, std::u16string& out) {
  if (s.empty() || s[0] != ':') return false;
  std::string u;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size()) return false;
      const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return false;
      u += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      u += s[i];
    }
  }
  out = QvUtf8ToUtf16(u);
  return true;
}

void Write(const Key& key, const std::u16string& path, std::ostringstream& out) {
  out << "K " << Escape(path) << ' ' << key.lastWrite << '\n';
  static const char* hex = "0123456789ABCDEF";
  for (const auto& v : key.values) {
    out << "V " << Escape(v.name) << ' ' << v.type << " :";
    for (BYTE b : v.data) out << hex[b >> 4] << hex[b & 15];
    out << '\n';
  }
  for (const auto& [upper, child] : key.children) Write(*child, path.empty() ? child->name : path + u"\\" + child->name, out);
}

Key* Walk(Key& root, const std::u16string& path, bool create) {
  Key* k = &root;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find(u'\\', i);
    if (j == std::u16string::npos) j = path.size();
    const std::u16string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty()) continue;
    auto it = k->children.find(Upper(part));
    if (it == k->children.end()) {
      if (!create) return nullptr;
      auto child = std::make_unique<Key>();
      child->name = part;
      child->lastWrite = QvNowTicks();
      it = k->children.emplace(Upper(part), std::move(child)).first;
    }
    k = it->second.get();
  }
  return k;
}

void Load(Hive& h) {
  h.root = Key();
  h.path = QvRegistryFolder() + "/" + h.file;
  h.stamp = StampOf(h.path);
  h.loaded = true;
  std::ifstream in(h.path, std::ios::binary);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line) || line != "QVREG 1") return;
  Key* current = &h.root;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls.imbue(std::locale::classic());
    std::string tag, name;
    ls >> tag >> name;
    std::u16string text;
    if (!Unescape(name, text)) continue;
    if (tag == "K") {
      current = Walk(h.root, text, true);
      ULONGLONG t = 0;
      if (ls >> t) current->lastWrite = t;
    } else if (tag == "V") {
      Value v;
      v.name = text;
      std::string hex;
      ls >> v.type >> hex;
      for (size_t i = 1; i + 1 < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
      }
      current->values.push_back(std::move(v));
    }
  }
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string cur = path.substr(0, i);
      if (::mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

// Writes the hive through a temporary file and a rename; on failure the next call reads the file again.
LSTATUS Save(Hive& h) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "QVREG 1\n";
  Write(h.root, u"", out);
  const std::string text = out.str();
  const std::string folder = h.path.substr(0, h.path.rfind('/'));
  const std::string tmp = h.path + ".tmp." + std::to_string(::getpid());
  bool ok = MakeFolders(folder);
  int fd = ok ? ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  ok = fd >= 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  if (fd >= 0) {
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
  }
  if (ok && ::rename(tmp.c_str(), h.path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    h.loaded = false;
    return ERROR_CANTWRITE;
  }
  h.stamp = StampOf(h.path);
  return ERROR_SUCCESS;
}

Hive& Ready(Hive& h) {
  if (!h.loaded || h.path != QvRegistryFolder() + "/" + h.file || !(StampOf(h.path) == h.stamp)) Load(h);
  return h;
}

class KeyObject : public QvKernelObject {
 public:
  int hive = 0;
  std::u16string path;
  REGSAM access = KEY_ALL_ACCESS;
};

int HiveIndex(HKEY key) {
  if (key == HKEY_CLASSES_ROOT) return 0;
  if (key == HKEY_CURRENT_USER) return 1;
  if (key == HKEY_LOCAL_MACHINE) return 2;
  return -1;
}

// The hive and path of a handle; ERROR_INVALID_HANDLE for anything else.
LSTATUS Resolve(HKEY key, int& hive, std::u16string& path, REGSAM& access) {
  hive = HiveIndex(key);
  if (hive >= 0) {
    path.clear();
    access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  if (key == HKEY_USERS) return ERROR_ACCESS_DENIED;
  auto k = QvHandleAs<KeyObject>(key);
  if (!k) return ERROR_INVALID_HANDLE;
  hive = k->hive;
  path = k->path;
  access = k->access;
  return ERROR_SUCCESS;
}

std::u16string Join(const std::u16string& base, const std::u16string& sub) {
  std::u16string s = sub;
  while (!s.empty() && s.front() == u'\\') s.erase(s.begin());
  while (!s.empty() && s.back() == u'\\') s.pop_back();
  if (s.empty()) return base;
  return base.empty() ? s : base + u"\\" + s;
}

// Spelling of a path as stored (each component as first created).
std::u16string Spelled(Key& root, const std::u16string& path) {
  std::u16string out;
  Key* k = &root;
  size_t i = 0;
  while (i < path.size() && k) {
    size_t j = path.find(u'\\', i);
    if (j == std::u16string::npos) j = path.size();
    auto it = k->children.find(Upper(path.substr(i, j - i)));
    if (it == k->children.end()) return path;
    k = it->second.get();
    out = out.empty() ? k->name : out + u"\\" + k->name;
    i = j + 1;
  }
  return out;
}

LSTATUS Open(HKEY key, const std::u16string& sub, bool create, REGSAM desired, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::u16string base;
  REGSAM access;
  LSTATUS rc = Resolve(key, hive, base, access);
  if (rc != ERROR_SUCCESS) return rc;
  std::lock_guard<std::mutex> g(g_mutex);
  Hive& h = Ready(g_hives[hive]);
  if (!Walk(h.root, base, false)) return ERROR_KEY_DELETED;
  const std::u16string path = Join(base, sub);
  const bool existed = Walk(h.root, path, false) != nullptr;
  if (!existed) {
    if (!create) return ERROR_FILE_NOT_FOUND;
    Walk(h.root, path, true);
    rc = Save(h);
    if (rc != ERROR_SUCCESS) return rc;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  auto obj = std::make_shared<KeyObject>();
  obj->hive = hive;
  obj->path = Spelled(h.root, path);
  obj->access = desired;
  *result = QvRegisterHandle(obj);
  return ERROR_SUCCESS;
}

// Runs `fn(hive, key)` on the key behind a handle, under the lock.
template <class Fn>
LSTATUS WithKey(HKEY key, REGSAM need, Fn fn) {
  int hive;
  std::u16string path;
  REGSAM access;
  LSTATUS rc = Resolve(key, hive, path, access);
  if (rc != ERROR_SUCCESS) return rc;
  if (need && (access & need) != need && (access & GENERIC_ALL) == 0) return ERROR_ACCESS_DENIED;
  std::lock_guard<std::mutex> g(g_mutex);
  Hive& h = Ready(g_hives[hive]);
  Key* k = Walk(h.root, path, false);
  if (!k) return ERROR_KEY_DELETED;
  return fn(h, *k);
}

Value* FindValue(Key& k, const std::u16string& name) {
  const std::u16string u = Upper(name);
  for (auto& v : k.values)
    if (Upper(v.name) == u) return &v;
  return nullptr;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Narrow form of stored UTF-16 string data (terminators kept).
std::vector<BYTE> NarrowData(const std::vector<BYTE>& wide) {
  std::u16string w(wide.size() / 2, u'\0');
  std::memcpy(w.data(), wide.data(), w.size() * 2);
  const std::string n = QvUtf16ToUtf8(w);
  return std::vector<BYTE>(n.begin(), n.end());
}

std::vector<BYTE> WideData(const BYTE* data, DWORD size) {
  const std::u16string w = QvUtf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<BYTE> out(w.size() * 2);
  std::memcpy(out.data(), w.data(), out.size());
  return out;
}

// The size protocol of the query calls: the size alone without a buffer, ERROR_MORE_DATA when it is short.
template <class Size>
LSTATUS CopyOut(const std::vector<BYTE>& bytes, void* data, Size* dataSize) {
  if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  const Size need = static_cast<Size>(bytes.size());
  if (!data) {
    *dataSize = need;
    return ERROR_SUCCESS;
  }
  if (*dataSize < need) {
    *dataSize = need;
    return ERROR_MORE_DATA;
  }
  if (need) std::memcpy(data, bytes.data(), bytes.size());
  *dataSize = need;
  return ERROR_SUCCESS;
}

LSTATUS Deliver(const std::vector<BYTE>& bytes, DWORD valueType, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (type) *type = valueType;
  return CopyOut(bytes, data, dataSize);
}

LSTATUS Query(HKEY key, const std::u16string& name, bool narrow, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return WithKey(key, KEY_QUERY_VALUE, [&](Hive&, Key& k) -> LSTATUS {
    Value* v = FindValue(k, name);
    if (!v) return ERROR_FILE_NOT_FOUND;
    return Deliver(narrow && IsString(v->type) ? NarrowData(v->data) : v->data, v->type, type, data, dataSize);
  });
}

LSTATUS Set(HKEY key, const std::u16string& name, DWORD type, std::vector<BYTE> bytes) {
  return WithKey(key, KEY_SET_VALUE, [&](Hive& h, Key& k) -> LSTATUS {
    if (Value* v = FindValue(k, name)) {
      v->type = type;
      v->data = std::move(bytes);
    } else {
      k.values.push_back(Value{name, type, std::move(bytes)});
    }
    k.lastWrite = QvNowTicks();
    return Save(h);
  });
}

LSTATUS DeleteValue(HKEY key, const std::u16string& name) {
  return WithKey(key, KEY_SET_VALUE, [&](Hive& h, Key& k) -> LSTATUS {
    const std::u16string u = Upper(name);
    for (size_t i = 0; i < k.values.size(); ++i)
      if (Upper(k.values[i].name) == u) {
        k.values.erase(k.values.begin() + static_cast<std::ptrdiff_t>(i));
        k.lastWrite = QvNowTicks();
        return Save(h);
      }
    return ERROR_FILE_NOT_FOUND;
  });
}

LSTATUS DeleteKey(HKEY key, const std::u16string& sub) {
  std::u16string s = sub;
  while (!s.empty() && s.back() == u'\\') s.pop_back();
  if (s.empty()) return ERROR_ACCESS_DENIED;  // a key does not delete itself through an empty name
  return WithKey(key, 0, [&](Hive& h, Key& k) -> LSTATUS {
    const size_t slash = s.rfind(u'\\');
    Key* parent = slash == std::u16string::npos ? &k : Walk(k, s.substr(0, slash), false);
    if (!parent) return ERROR_FILE_NOT_FOUND;
    auto it = parent->children.find(Upper(slash == std::u16string::npos ? s : s.substr(slash + 1)));
    if (it == parent->children.end()) return ERROR_FILE_NOT_FOUND;
    if (!it->second->children.empty()) return ERROR_ACCESS_DENIED;
    parent->children.erase(it);
    return Save(h);
  });
}

template <class Ch>
LSTATUS NameOut(const std::basic_string<Ch>& name, Ch* out, LPDWORD size) {
  if (!size || !out) return ERROR_INVALID_PARAMETER;
  if (*size < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(Ch));
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS EnumKey(HKEY key, DWORD index, std::u16string& name, LPFILETIME lastWrite) {
  return WithKey(key, KEY_ENUMERATE_SUB_KEYS, [&](Hive&, Key& k) -> LSTATUS {
    if (index >= k.children.size()) return ERROR_NO_MORE_ITEMS;
    auto it = k.children.begin();
    std::advance(it, index);
    name = it->second->name;
    if (lastWrite) {
      lastWrite->dwLowDateTime = static_cast<DWORD>(it->second->lastWrite);
      lastWrite->dwHighDateTime = static_cast<DWORD>(it->second->lastWrite >> 32);
    }
    return ERROR_SUCCESS;
  });
}

LSTATUS EnumValue(HKEY key, DWORD index, Value& out) {
  return WithKey(key, KEY_QUERY_VALUE, [&](Hive&, Key& k) -> LSTATUS {
    if (index >= k.values.size()) return ERROR_NO_MORE_ITEMS;
    out = k.values[index];
    return ERROR_SUCCESS;
  });
}

// A key enumeration for either form: `spell` puts the name in the caller's encoding.
template <class Ch, class Spell>
LSTATUS EnumKeyOut(HKEY key, DWORD index, Ch* name, LPDWORD nameSize, Ch* keyClass, LPDWORD classSize,
                   LPFILETIME lastWriteTime, Spell spell) {
  std::u16string n;
  const LSTATUS rc = EnumKey(key, index, n, lastWriteTime);
  if (rc != ERROR_SUCCESS) return rc;
  if (keyClass && classSize && *classSize) *keyClass = 0;
  if (classSize) *classSize = 0;
  return NameOut(spell(n), name, nameSize);
}

std::u16string W(LPCSTR s) { return s ? QvUtf8ToUtf16(s) : std::u16string(); }
std::u16string W(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

std::string QvRegistryFolder() {
  const char* dir = std::getenv("QV_REGISTRY_DIR");
  if (dir && *dir == '/') return dir;
  return QvConfigHome() + "/qvwin-registry";
}

void QvRegistryReload() {
  std::lock_guard<std::mutex> g(g_mutex);
  for (auto& h : g_hives) {
    h.loaded = false;
    h.root = Key();
  }
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  return Open(key, W(subKey), false, desired, result, nullptr);
}
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  return Open(key, W(subKey), false, desired, result, nullptr);
}
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return Open(key, W(subKey), true, desired, result, disposition);
}
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return Open(key, W(subKey), true, desired, result, disposition);
}

LSTATUS RegCloseKey(HKEY key) {
  if (HiveIndex(key) >= 0) return ERROR_SUCCESS;
  if (!QvHandleAs<KeyObject>(key) || !QvReleaseHandle(key)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY key) {
  return WithKey(key, 0, [](Hive&, Key&) -> LSTATUS { return ERROR_SUCCESS; });  // every change is on disk already
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return Query(key, W(valueName), false, type, data, dataSize);
}
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  return Query(key, W(valueName), true, type, data, dataSize);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes(data, data + dataSize);
  if (IsString(type) && bytes.size() % 2) bytes.pop_back();
  return Set(key, W(valueName), type, std::move(bytes));
}
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> bytes = IsString(type) ? WideData(data, dataSize) : std::vector<BYTE>(data, data + dataSize);
  return Set(key, W(valueName), type, std::move(bytes));
}

namespace {

template <class Ch>
LSTATUS QueryDefault(HKEY key, const std::u16string& sub, Ch* data, PLONG dataSize) {
  HKEY k = nullptr;
  LSTATUS rc = Open(key, sub, false, KEY_QUERY_VALUE, &k, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<BYTE> bytes;
  rc = WithKey(k, KEY_QUERY_VALUE, [&](Hive&, Key& kk) -> LSTATUS {
    if (Value* v = FindValue(kk, u"")) {
      if (!IsString(v->type)) return ERROR_INVALID_DATA;
      bytes = sizeof(Ch) == 1 ? NarrowData(v->data) : v->data;
    } else {
      bytes.assign(sizeof(Ch), 0);  // a key without a default value reads as an empty string
    }
    return ERROR_SUCCESS;
  });
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return rc;
  if (bytes.size() < sizeof(Ch) || std::memcmp(bytes.data() + bytes.size() - sizeof(Ch), "\0\0", sizeof(Ch)) != 0)
    bytes.insert(bytes.end(), sizeof(Ch), 0);
  return CopyOut(bytes, data, dataSize);
}

}  // namespace

LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize) { return QueryDefault(key, W(subKey), data, dataSize); }
LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize) { return QueryDefault(key, W(subKey), data, dataSize); }

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) { return DeleteValue(key, W(valueName)); }
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) { return DeleteValue(key, W(valueName)); }
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return subKey ? DeleteKey(key, W(subKey)) : ERROR_INVALID_PARAMETER; }
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) { return subKey ? DeleteKey(key, W(subKey)) : ERROR_INVALID_PARAMETER; }

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR keyClass, LPDWORD classSize,
                      LPFILETIME lastWriteTime) {
  return EnumKeyOut(key, index, name, nameSize, keyClass, classSize, lastWriteTime,
                    [](const std::u16string& n) -> const std::u16string& { return n; });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                      LPFILETIME lastWriteTime) {
  return EnumKeyOut(key, index, name, nameSize, keyClass, classSize, lastWriteTime,
                    [](const std::u16string& n) { return QvUtf16ToUtf8(n); });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  Value v;
  LSTATUS rc = EnumValue(key, index, v);
  if (rc != ERROR_SUCCESS) return rc;
  rc = NameOut(v.name, valueName, valueNameSize);
  if (rc != ERROR_SUCCESS) return rc;
  return Deliver(v.data, v.type, type, data, dataSize);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  Value v;
  LSTATUS rc = EnumValue(key, index, v);
  if (rc != ERROR_SUCCESS) return rc;
  rc = NameOut(QvUtf16ToUtf8(v.name), valueName, valueNameSize);
  if (rc != ERROR_SUCCESS) return rc;
  return Deliver(IsString(v.type) ? NarrowData(v.data) : v.data, v.type, type, data, dataSize);
}
