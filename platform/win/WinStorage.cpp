#include "platform/win/WinStorage.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Utf.h"
#include "platform/win/WinCrt.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinHandle.h"

namespace {

const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr DWORD kNoStream = 0xFFFFFFFFu;
constexpr DWORD kMaxRegularSector = 0xFFFFFFFAu;
constexpr int kDirectoryEntrySize = 128;
constexpr BYTE kRootType = 5;

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // The reader complains about damaged files on standard error; the layer reports by status code instead.
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    for (const char* domain : {"libgsf", "libgsf:msole"})
      g_log_set_handler(domain, levels, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    // Its complaint about a child it cannot make comes without a domain: only that one is dropped there.
    g_log_set_handler(nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                      [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
                        if (message && std::strncmp(message, "Unable to get child[", 20) == 0) return;
                        g_log_default_handler(domain, level, message, data);
                      },
                      nullptr);
  });
}

bool IsReadOnlyMode(DWORD mode) {
  return (mode & (STGM_WRITE | STGM_READWRITE | STGM_CREATE | STGM_CONVERT | STGM_TRANSACTED | STGM_DELETEONRELEASE)) == 0;
}

DWORD ShareFromMode(DWORD mode) {
  switch (mode & 0x70) {
    case STGM_SHARE_EXCLUSIVE:
      return 0;
    case STGM_SHARE_DENY_WRITE:
      return FILE_SHARE_READ;
    case STGM_SHARE_DENY_READ:
      return FILE_SHARE_WRITE;
    default:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

HRESULT StatusFromLastError() {
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
      return STG_E_ACCESSDENIED;
    case ERROR_SHARING_VIOLATION:
      return STG_E_SHAREVIOLATION;
    default:
      return STG_E_FILENOTFOUND;
  }
}

// Compound-file order of element names: shorter first, then unit by unit upper-cased.
int CompareElementNames(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const WCHAR ua = towupper(a[i]);
    const WCHAR ub = towupper(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

LPOLESTR CopyName(const std::u16string& name) {
  auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
  if (p) std::memcpy(p, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
  return p;
}

HRESULT FillStat(STATSTG* stat, DWORD flags, const std::u16string& name, DWORD type, ULONGLONG size, DWORD mode) {
  if (!stat) return STG_E_INVALIDPOINTER;
  std::memset(stat, 0, sizeof(*stat));
  stat->type = type;
  stat->cbSize.QuadPart = size;
  stat->grfMode = mode;
  if (!(flags & STATFLAG_NONAME)) {
    stat->pwcsName = CopyName(name);
    if (!stat->pwcsName) return E_OUTOFMEMORY;
  }
  return S_OK;
}

// ---- The directory check ----------------------------------------------------------------------------

// Reads the directory the way the library will and refuses what would make it loop, recurse without end
// or allocate without bound. Entries are read through the sector chains of the file allocation table.
class DirectoryCheck {
 public:
  explicit DirectoryCheck(int fd) : m_fd(fd) {}

  bool Run() {
    BYTE header[512];
    if (!ReadAt(0, header, sizeof(header))) return false;
    if (Le16(header + 0x1C) != 0xFFFE) return false;
    m_shift = Le16(header + 0x1E);
    if (m_shift < 7 || m_shift > 16) return false;
    m_sectorSize = 1u << m_shift;
    const off_t fileSize = ::lseek(m_fd, 0, SEEK_END);
    if (fileSize <= 0) return false;
    m_sectorCount = static_cast<ULONGLONG>(fileSize) / m_sectorSize;
    if (!ReadFatSectorList(header)) return false;
    if (!ReadDirectory(Le32(header + 0x30))) return false;
    return WalkTree();
  }

 private:
  static DWORD Le16(const BYTE* p) { return p[0] | (p[1] << 8); }
  static DWORD Le32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
  }

  bool ReadAt(ULONGLONG offset, BYTE* buffer, size_t count) const {
    size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(m_fd, buffer + done, count - done, static_cast<off_t>(offset + done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  bool ReadSector(DWORD sector, std::vector<BYTE>& out) const {
    if (sector >= m_sectorCount) return false;
    out.resize(m_sectorSize);
    return ReadAt((static_cast<ULONGLONG>(sector) + 1) << m_shift, out.data(), m_sectorSize);
  }

  // The sectors that hold the file allocation table: the header's 109 and the chain of further ones.
  bool ReadFatSectorList(const BYTE* header) {
    const DWORD fatCount = Le32(header + 0x2C);
    if (fatCount > m_sectorCount) return false;
    for (DWORD i = 0; i < 109 && m_fatSectors.size() < fatCount; ++i) m_fatSectors.push_back(Le32(header + 0x4C + 4 * i));
    DWORD next = Le32(header + 0x44);
    std::vector<BYTE> sector;
    ULONGLONG steps = 0;
    while (m_fatSectors.size() < fatCount && next < kMaxRegularSector) {
      if (++steps > m_sectorCount || !ReadSector(next, sector)) return false;
      const DWORD perSector = m_sectorSize / 4 - 1;
      for (DWORD i = 0; i < perSector && m_fatSectors.size() < fatCount; ++i) m_fatSectors.push_back(Le32(&sector[4 * i]));
      next = Le32(&sector[4 * perSector]);
    }
    return m_fatSectors.size() == fatCount;
  }

  bool NextSector(DWORD sector, DWORD& next) const {
    const DWORD perSector = m_sectorSize / 4;
    const DWORD index = sector / perSector;
    if (index >= m_fatSectors.size() || m_fatSectors[index] >= m_sectorCount) return false;
    BYTE entry[4];
    if (!ReadAt(((static_cast<ULONGLONG>(m_fatSectors[index]) + 1) << m_shift) + 4ull * (sector % perSector), entry, 4))
      return false;
    next = Le32(entry);
    return true;
  }

  bool ReadDirectory(DWORD first) {
    std::vector<BYTE> sector;
    const size_t perSector = m_sectorSize / kDirectoryEntrySize;
    for (DWORD s = first; s < kMaxRegularSector;) {
      if (m_directory.size() / kDirectoryEntrySize + perSector > static_cast<size_t>(kQvMaxDirectoryEntries)) return false;
      if (!ReadSector(s, sector)) return false;
      m_directory.insert(m_directory.end(), sector.begin(), sector.end());
      if (!NextSector(s, s)) return false;
    }
    return !m_directory.empty();
  }

  // Every entry reachable from the root once; the walk follows the siblings and children as the library
  // recurses into them, so its depth is the library's depth of recursion.
  bool WalkTree() const {
    const DWORD count = static_cast<DWORD>(m_directory.size() / kDirectoryEntrySize);
    std::vector<bool> seen(count, false);
    struct Step {
      DWORD entry;
      int path;
      int nesting;
    };
    std::vector<Step> todo{{0, 1, 0}};
    while (!todo.empty()) {
      const Step step = todo.back();
      todo.pop_back();
      if (step.entry == kNoStream) continue;
      if (step.entry >= count || seen[step.entry]) return false;
      if (step.path > kQvMaxDirectoryPath || step.nesting > kQvMaxStorageDepth) return false;
      seen[step.entry] = true;
      const BYTE* e = &m_directory[static_cast<size_t>(step.entry) * kDirectoryEntrySize];
      const BYTE type = e[66];
      // The root is entry 0 and has no siblings; the library takes any sibling of it for another root.
      if (step.entry == 0 ? (type != kRootType || Le32(e + 68) != kNoStream || Le32(e + 72) != kNoStream)
                          : (type != STGTY_STORAGE && type != STGTY_STREAM))
        return false;
      todo.push_back({Le32(e + 68), step.path + 1, step.nesting});
      todo.push_back({Le32(e + 72), step.path + 1, step.nesting});
      if (type != STGTY_STREAM) todo.push_back({Le32(e + 76), step.path + 1, step.nesting + 1});
    }
    return true;
  }

  int m_fd;
  DWORD m_shift = 9;
  DWORD m_sectorSize = 512;
  ULONGLONG m_sectorCount = 0;
  std::vector<DWORD> m_fatSectors;
  std::vector<BYTE> m_directory;
};

// ---- Objects ----------------------------------------------------------------------------------------

// The open file: the layer's handle (its sharing mode holds while any object lives) and the reader's root.
struct CompoundFile {
  HANDLE file = INVALID_HANDLE_VALUE;
  GsfInfile* root = nullptr;
  ~CompoundFile() {
    if (root) g_object_unref(root);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

struct Element {
  std::u16string name;
  DWORD type = STGTY_STREAM;
  ULONGLONG size = 0;
  GsfInput* input = nullptr;  // null: a stream whose data the reader could not find
};

struct ElementList {
  std::vector<Element> elements;
  ~ElementList() {
    for (auto& e : elements)
      if (e.input) g_object_unref(e.input);
  }
};

template <class Interface>
class RefCounted : public Interface {
 public:
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 private:
  ULONG m_refs = 1;
};

class Enumerator : public RefCounted<IEnumSTATSTG> {
 public:
  explicit Enumerator(std::shared_ptr<ElementList> list) : m_list(std::move(list)) {}

  HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) override {
    if (!elements) return STG_E_INVALIDPOINTER;
    ULONG given = 0;
    while (given < count && m_next < m_list->elements.size()) {
      const Element& e = m_list->elements[m_next];
      const HRESULT hr = FillStat(&elements[given], STATFLAG_DEFAULT, e.name, e.type, e.size, STGM_READ);
      if (FAILED(hr)) {
        for (ULONG i = 0; i < given; ++i) CoTaskMemFree(elements[i].pwcsName);
        if (fetched) *fetched = 0;
        return hr;
      }
      ++given;
      ++m_next;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const size_t left = m_list->elements.size() - m_next;
    m_next += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }

 private:
  std::shared_ptr<ElementList> m_list;
  size_t m_next = 0;
};

class Stream : public RefCounted<IStream> {
 public:
  Stream(std::shared_ptr<CompoundFile> file, std::shared_ptr<ElementList> list, const Element& element, DWORD mode)
      : m_file(std::move(file)), m_list(std::move(list)), m_element(element), m_mode(mode) {}

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if (m_position >= m_element.size || count == 0) return S_OK;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(count, m_element.size - m_position));
    if (gsf_input_seek(m_element.input, static_cast<gsf_off_t>(m_position), G_SEEK_SET) ||
        !gsf_input_read(m_element.input, n, static_cast<guint8*>(buffer)))
      return STG_E_DOCFILECORRUPT;
    m_position += n;
    if (read) *read = n;
    return S_OK;
  }
  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    return FillStat(stat, flags, m_element.name, STGTY_STREAM, m_element.size, m_mode);
  }

 private:
  std::shared_ptr<CompoundFile> m_file;
  std::shared_ptr<ElementList> m_list;  // keeps m_element.input alive
  const Element& m_element;
  DWORD m_mode;
  ULONGLONG m_position = 0;
};

class Storage : public RefCounted<IStorage> {
 public:
  Storage(std::shared_ptr<CompoundFile> file, GsfInfile* infile, std::u16string name, DWORD mode)
      : m_file(std::move(file)), m_infile(infile), m_name(std::move(name)), m_mode(mode) {
    g_object_ref(m_infile);
  }
  ~Storage() override { g_object_unref(m_infile); }

  HRESULT Stat(STATSTG* stat, DWORD flags) override { return FillStat(stat, flags, m_name, STGTY_STORAGE, 0, m_mode); }

  HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** enumerator) override {
    if (!enumerator) return STG_E_INVALIDPOINTER;
    *enumerator = new Enumerator(Elements());
    return S_OK;
  }

  HRESULT OpenStream(LPCOLESTR name, void*, DWORD mode, DWORD, IStream** stream) override {
    std::shared_ptr<ElementList> list;
    const Element* e = nullptr;
    const HRESULT hr = Open(name, mode, STGTY_STREAM, stream, list, e);
    if (hr != S_OK) return hr;
    if (!e->input) return STG_E_DOCFILECORRUPT;
    *stream = new Stream(m_file, list, *e, mode);
    return S_OK;
  }

  HRESULT OpenStorage(LPCOLESTR name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage) override {
    std::shared_ptr<ElementList> list;
    const Element* e = nullptr;
    const HRESULT hr = Open(name, mode, STGTY_STORAGE, storage, list, e);
    if (hr != S_OK) return hr;
    *storage = new Storage(m_file, GSF_INFILE(e->input), e->name, mode);
    return S_OK;
  }

 private:
  // The elements, read once and sorted into the compound file's order.
  std::shared_ptr<ElementList> Elements() {
    if (m_elements) return m_elements;
    m_elements = std::make_shared<ElementList>();
    const int count = gsf_infile_num_children(m_infile);
    for (int i = 0; i < count; ++i) {
      Element e;
      const char* name = gsf_infile_name_by_index(m_infile, i);
      e.name = QvUtf8ToUtf16(name ? name : "");
      e.input = gsf_infile_child_by_index(m_infile, i);
      if (e.input && GSF_IS_INFILE(e.input) && gsf_infile_num_children(GSF_INFILE(e.input)) >= 0) {
        e.type = STGTY_STORAGE;
      } else if (e.input) {
        e.size = static_cast<ULONGLONG>(gsf_input_size(e.input));
      }
      m_elements->elements.push_back(std::move(e));
    }
    std::stable_sort(m_elements->elements.begin(), m_elements->elements.end(),
                     [](const Element& a, const Element& b) { return CompareElementNames(a.name, b.name) < 0; });
    return m_elements;
  }

  // The checks both opens make: the element of that name and type, in a read-only mode.
  template <class Out>
  HRESULT Open(LPCOLESTR name, DWORD mode, DWORD type, Out** out, std::shared_ptr<ElementList>& list, const Element*& e) {
    if (!out) return STG_E_INVALIDPOINTER;
    *out = nullptr;
    if (!name) return STG_E_INVALIDPOINTER;
    if (!IsReadOnlyMode(mode)) return STG_E_ACCESSDENIED;
    list = Elements();
    e = Find(*list, name);
    return e && e->type == type ? S_OK : STG_E_FILENOTFOUND;
  }

  static const Element* Find(const ElementList& list, LPCOLESTR name) {
    const std::u16string wanted(name);
    for (const Element& e : list.elements)
      if (CompareElementNames(e.name, wanted) == 0) return &e;
    return nullptr;
  }

  std::shared_ptr<CompoundFile> m_file;
  GsfInfile* m_infile;
  std::u16string m_name;
  DWORD m_mode;
  std::shared_ptr<ElementList> m_elements;
};

// Opens the file through the file layer; INVALID_HANDLE_VALUE with the status in `status` on failure.
HANDLE OpenFile(LPCOLESTR name, DWORD share, HRESULT& status) {
  HANDLE file = CreateFileW(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) status = StatusFromLastError();
  return file;
}

bool HasSignature(HANDLE file) {
  BYTE head[sizeof(kSignature)];
  DWORD read = 0;
  return ReadFile(file, head, sizeof(head), &read, nullptr) && read == sizeof(head) &&
         std::memcmp(head, kSignature, sizeof(head)) == 0;
}

}  // namespace

HRESULT StgIsStorageFile(LPCOLESTR name) {
  if (!name) return STG_E_INVALIDPOINTER;
  HRESULT status = S_OK;
  HANDLE file = OpenFile(name, FILE_SHARE_READ | FILE_SHARE_WRITE, status);
  if (file == INVALID_HANDLE_VALUE) return status;
  const bool compound = HasSignature(file);
  CloseHandle(file);
  return compound ? S_OK : S_FALSE;
}

HRESULT StgOpenStorage(LPCOLESTR name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage) {
  if (!storage) return STG_E_INVALIDPOINTER;
  *storage = nullptr;
  if (!name) return STG_E_INVALIDPOINTER;
  if (!IsReadOnlyMode(mode)) return STG_E_ACCESSDENIED;
  InitGsf();
  auto file = std::make_shared<CompoundFile>();
  HRESULT status = S_OK;
  file->file = OpenFile(name, ShareFromMode(mode), status);
  if (file->file == INVALID_HANDLE_VALUE) return status;
  if (!HasSignature(file->file)) return STG_E_INVALIDHEADER;
  const int fd = QvFileDescriptor(file->file);
  if (fd < 0 || !DirectoryCheck(fd).Run()) return STG_E_DOCFILECORRUPT;

  // The reader gets a stream of its own on the same open file; closing it leaves the handle open.
  const int copy = ::dup(fd);
  FILE* stdioFile = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
  if (!stdioFile) {
    if (copy >= 0) ::close(copy);
    return STG_E_DOCFILECORRUPT;
  }
  std::rewind(stdioFile);
  const std::string displayName = QvUtf16ToUtf8(name);
  GsfInput* input = gsf_input_stdio_new_FILE(displayName.c_str(), stdioFile, FALSE);
  if (!input) {
    std::fclose(stdioFile);
    return STG_E_DOCFILECORRUPT;
  }
  file->root = gsf_infile_msole_new(input, nullptr);
  g_object_unref(input);
  if (!file->root) return STG_E_DOCFILECORRUPT;
  *storage = new Storage(file, file->root, std::u16string(name), mode);
  return S_OK;
}

LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
void CoTaskMemFree(LPVOID memory) { std::free(memory); }
