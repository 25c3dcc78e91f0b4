// Structured storage: compound files opened read-only and read through libgsf's compound-file reader,
// behind storage, stream and enumerator objects with the methods the system calls. Objects are
// reference-counted: each one handed out starts with one reference, Release drops it and deletes the
// object at zero. Children keep their compound file open, so they outlive the storage they came from.
//
// Linux deviations:
// - Read-only: any mode asking for writing, creating, conversion or transactions fails with
//   STG_E_ACCESSDENIED. The exclusive sharing that the system asks for holds among the handles of this
//   process (the file is opened through the file layer with no sharing), as for every file of the layer.
// - Elements are enumerated in the compound file's order of names (shorter names first, then the
//   upper-cased UTF-16 units), whatever order the library keeps.
// - The directory is checked before the library reads it: a cycle, a link to an entry that does not
//   exist, storages nested deeper than kQvMaxStorageDepth, a directory tree deeper than kQvMaxDirectoryPath
//   entries or more than kQvMaxDirectoryEntries entries make the file STG_E_DOCFILECORRUPT.
// - Stat gives names, types and sizes; times, class ids and state bits are not kept (zero).
#pragma once

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LPOLESTR* SNB;

// Access, sharing and creation bits of the storage modes.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_PRIORITY 0x00040000L
#define STGM_CREATE 0x00001000L
#define STGM_CONVERT 0x00020000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_DELETEONRELEASE 0x04000000L

#define STGTY_STORAGE 1
#define STGTY_STREAM 2

#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1

// Status codes of the storage functions; FormatMessage knows their texts.
#define STG_E_FILENOTFOUND static_cast<HRESULT>(0x80030002L)
#define STG_E_ACCESSDENIED static_cast<HRESULT>(0x80030005L)
#define STG_E_INVALIDPOINTER static_cast<HRESULT>(0x80030009L)
#define STG_E_SHAREVIOLATION static_cast<HRESULT>(0x80030020L)
#define STG_E_INVALIDHEADER static_cast<HRESULT>(0x800300FBL)
#define STG_E_DOCFILECORRUPT static_cast<HRESULT>(0x80030109L)

// Limits of the directory check (see above).
constexpr int kQvMaxStorageDepth = 256;
constexpr int kQvMaxDirectoryPath = 4096;
constexpr int kQvMaxDirectoryEntries = 32768;

struct STATSTG {
  LPOLESTR pwcsName;  // CoTaskMemAlloc'd (free with CoTaskMemFree); null with STATFLAG_NONAME
  DWORD type;         // STGTY_STORAGE or STGTY_STREAM
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  DWORD grfStateBits;
  DWORD reserved;
};

class IStorageObject {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IStorageObject() = default;
};

class IEnumSTATSTG : public IStorageObject {
 public:
  // Up to `count` elements; S_OK when all were given, S_FALSE when the enumeration ended first.
  virtual HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
};

class IStream : public IStorageObject {
 public:
  // Reads up to `count` bytes from the current position; fewer only at the end of the stream.
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
};

class IStorage : public IStorageObject {
 public:
  // The name of the storage: the path it was opened with for a file's root storage.
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** enumerator) = 0;
  virtual HRESULT OpenStream(LPCOLESTR name, void* reserved1, DWORD mode, DWORD reserved2, IStream** stream) = 0;
  virtual HRESULT OpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                              IStorage** storage) = 0;
};

// S_OK for a compound file, S_FALSE for another file, STG_E_FILENOTFOUND when it cannot be read.
QV_WINAPI HRESULT StgIsStorageFile(LPCOLESTR name);
// STG_E_FILENOTFOUND (missing or unreadable), STG_E_INVALIDHEADER (not a compound file),
// STG_E_DOCFILECORRUPT (damaged), STG_E_ACCESSDENIED (a mode the layer does not offer, or no right to read),
// STG_E_SHAREVIOLATION (another handle of the process does not share the file).
QV_WINAPI HRESULT StgOpenStorage(LPCOLESTR name, IStorage* priority, DWORD mode, SNB exclude, DWORD reserved,
                                 IStorage** storage);

// The task allocator of the names that Stat hands out.
QV_WINAPI LPVOID CoTaskMemAlloc(SIZE_T bytes);
QV_WINAPI void CoTaskMemFree(LPVOID memory);
