// Files attached to a document's "EmbeddedFiles" tree, removed from it, and written out to disk.
#include <cstring>
#include <vector>

#include "document/AcrobatDoc.h"
#include "document/CollectionField.h"
#include "document/EmbeddedFileInfo.h"
#include "foundation/FileChecksums.h"
#include "foundation/FileNames.h"
#include "foundation/HostMenusViews.h"
#include "foundation/HostPaths.h"
#include "foundation/TextEncoding.h"
#include "foundation/UniqueNames.h"
#include "platform/hostapi/HostFrame.h"

namespace {

// Used both to get the tree through the host and to reach its root dictionary by hand, so both
// ways lead to the same tree.
const char kEmbeddedFiles[] = "EmbeddedFiles";
// PDFs that embed PDFs are extracted this deep; a file built to nest without end stops here.
const int kMaxNesting = 16;
// The depth of the extraction running on this thread. Being per thread, extractions running side
// by side don't use up each other's depth.
thread_local int g_nesting = 0;

ASAtom Atom(const char* text) { return ASAtomFromString(text); }

PDNameTree EmbeddedFilesTree(PDDoc doc) {
  // Creates the tree when the document has none, so this is for adding only. RemoveEmbeddedFile
  // looks the tree up itself and leaves a document without one unchanged.
  PDNameTree tree = PDDocGetNameTree(doc, Atom(kEmbeddedFiles));
  if (!PDNameTreeIsValid(tree)) tree = PDDocCreateNameTree(doc, Atom(kEmbeddedFiles));
  return tree;
}

// The tree's root dictionary: the catalog's "Names" "EmbeddedFiles".
CosObj EmbeddedFilesRoot(PDDoc doc) {
  const CosObj names = CosDictGet(CosDocGetRoot(PDDocGetCosDoc(doc)), Atom("Names"));
  return CosObjGetType(names) == CosDict ? CosDictGet(names, Atom(kEmbeddedFiles)) : CosNewNull();
}

// A new file specification whose "EF" "F" is the stream.
CosObj NewFileSpec(CosDoc cosDoc, CosObj stream) {
  // Both dictionaries are indirect objects, while the "Type" name is stored directly. The sizes
  // are only starting sizes: callers go on to add "F", "UF", "Desc" or "CI".
  const CosObj ef = CosNewDict(cosDoc, true, 1);
  CosDictPut(ef, Atom("F"), stream);
  const CosObj fileSpec = CosNewDict(cosDoc, true, 2);
  CosDictPut(fileSpec, Atom("Type"), CosNewName(cosDoc, false, Atom("Filespec")));
  CosDictPut(fileSpec, Atom("EF"), ef);
  return fileSpec;
}

// The raw bytes of a string object.
std::vector<char> StringBytes(CosObj text) {
  // The first call has no buffer and only measures. The extra byte leaves room for a terminator
  // and is cut off again, so the result holds exactly the string's bytes, zeros included.
  ASTArraySize length = 0;
  CosCopyStringValue(text, nullptr, 0, &length);
  std::vector<char> bytes(static_cast<size_t>(length) + 1, 0);
  CosCopyStringValue(text, bytes.data(), length + 1, &length);
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

// The pair put into the root's "Names" array: an equal key replaced, else inserted where the keys stay
// sorted (byte order, as the tree's readers search it).
void PutNamesDirectly(PDDoc doc, CosDoc cosDoc, CosObj key, CosObj fileSpec) {
  // The root must exist by now; AddEmbeddedEntry gets or creates the tree before it comes here.
  const CosObj root = EmbeddedFilesRoot(doc);
  CosObj names = CosDictGet(root, Atom("Names"));
  if (CosObjGetType(names) != CosArray) {
    names = CosNewArray(cosDoc, true, 2);
    CosArrayPut(names, 0, key);
    CosArrayPut(names, 1, fileSpec);
    CosDictPut(root, Atom("Names"), names);
    return;
  }
  const std::vector<char> keyBytes = StringBytes(key);
  const ASTArraySize length = CosArrayLength(names);
  // Keys stand at even places with their values behind them. The default place is the end of the
  // last whole pair: 4 for a length of 4 or 5.
  ASTArraySize at = length - length % 2;
  for (ASTArraySize i = 0; i + 1 < length; i += 2) {
    const CosObj existing = CosArrayGet(names, i);
    if (CosStringsEqual(existing, key)) {
      CosArrayPut(names, i, key);
      CosArrayPut(names, i + 1, fileSpec);
      return;
    }
    // Only the first greater key sets the place, but the scan goes on, since an equal key further
    // along must still be replaced and not doubled. For [A, 1, C, 2] and key B the place is 2.
    if (CosObjGetType(existing) == CosString && at == length - length % 2 && StringBytes(existing) > keyBytes) at = i;
  }
  // The value goes in first and the key then pushes it one place up, which gives [A, 1, B, new, C,
  // 2] in that example. The other order would put the value ahead of its key.
  CosArrayInsert(names, at, fileSpec);
  CosArrayInsert(names, at, key);
}

// The direct way writes the "Names" array by hand; the other leaves placing the entry to the
// host's tree.
void InsertEntry(PDDoc doc, PDNameTree tree, CosDoc cosDoc, CosObj key, CosObj fileSpec, bool writeNamesDirectly) {
  if (writeNamesDirectly) {
    PutNamesDirectly(doc, cosDoc, key, fileSpec);
  } else {
    PDNameTreePut(tree, key, fileSpec);
  }
}

// A new entry of the document's tree: the first key `nextKey` (0, 1, 2 ...) gives that the tree does not
// have, a file specification of the stream that `fill` completes (given the key object), inserted.
template <class NextKey, class Fill>
bool AddEmbeddedEntry(PDDoc doc, CosObj stream, bool writeNamesDirectly, NextKey nextKey, Fill fill) {
  bool ok = false;
  DURING
    PDNameTree tree = EmbeddedFilesTree(doc);
    if (PDNameTreeIsValid(tree)) {
      const CosDoc cosDoc = PDDocGetCosDoc(doc);
      const CosObj fileSpec = NewFileSpec(cosDoc, stream);
      CString key = nextKey(0);
      // Keys are tried until one is free, so an existing attachment is not overwritten. `nextKey`
      // must give a different key for each number, or this loop would not end.
      for (int n = 1; NameTreeHasName(tree, key); ++n) key = nextKey(n);
      const CosObj k = CosNewString(cosDoc, true, key.GetString(), key.GetLength());
      // The specification is completed before it is inserted, so an error raised while filling it
      // leaves no half-made entry in the tree.
      fill(cosDoc, fileSpec, k);
      InsertEntry(doc, tree, cosDoc, k, fileSpec, writeNamesDirectly);
      ok = true;
    }
  HANDLER
    ok = false;
  END_HANDLER
  return ok;
}

}  // namespace

// Objects that aren't both strings, or that can't be read, count as different; no host error gets
// out to the caller.
bool CosStringsEqual(CosObj a, CosObj b) {
  bool equal = false;
  DURING
    if (CosObjGetType(a) == CosString && CosObjGetType(b) == CosString) equal = StringBytes(a) == StringBytes(b);
  HANDLER
    equal = false;
  END_HANDLER
  return equal;
}

bool CAcrobatDoc::RemoveEmbeddedFile(const char* name) {
  if (!name || !m_pdDoc) return false;
  PDNameTree tree = PDDocGetNameTree(m_pdDoc, Atom(kEmbeddedFiles));
  if (!PDNameTreeIsValid(tree)) return false;
  int size = 0;
  // The tree is searched by the PDF text form of the name, with its length given in `size`. The
  // buffer belongs to this method and goes back through ASfree.
  char* key = TranslateToPdfText(name, false, size);
  if (!key) return false;
  // The call reports nothing back, so a true result does not prove that the name was in the tree.
  PDNameTreeRemove(tree, key, size);
  ASfree(key);
  return true;
}

// The file's embedded stream when the document may be changed; the null object otherwise.
CosObj CAcrobatDoc::NewAttachmentStream(const CStringW& path) {
  // Any nonzero answer to the permission request refuses the attachment. Callers recognise every
  // refusal by the result not being a stream.
  if (!m_pdDoc || PermRequestDoc(4) != 0 || !FileExistsW(path)) return CosNewNull();
  CosObj stream = CosNewNull();
  DURING
    stream = CreateEmbeddedFileStreamW(GetCosDoc(), path);
  HANDLER
    stream = CosNewNull();
  END_HANDLER
  return stream;
}

bool CAcrobatDoc::AttachFile(const char* path, const char* description) {
  const CosObj stream = path ? NewAttachmentStream(CStringW(CString(path))) : CosNewNull();
  // The name tree is touched only once a real stream exists, so a missing file or a refusal leaves
  // it as it was.
  return CosObjGetType(stream) == CosStream && AttachStream(::GetFileName(CString(path)), description, stream, false);
}

bool CAcrobatDoc::AttachFileW(const CStringW& path, const WCHAR* description) {
  // With an empty map no "CI" entry is written.
  return AttachFileW(path, description, CMapStringWToStringW());
}

bool CAcrobatDoc::AttachFileW(const CStringW& path, const WCHAR* description, const CMapStringWToStringW& itemValues) {
  const CosObj stream = NewAttachmentStream(path);
  return CosObjGetType(stream) == CosStream && AttachStreamW(GetFileNameW(path), description, stream, false, itemValues);
}

// The file name itself is the tree key here, unlike in AttachStreamW. A name already taken gets a
// number before its extension, such as "report (1).pdf" after "report.pdf".
bool CAcrobatDoc::AttachStream(const char* name, const char* description, CosObj stream, bool writeNamesDirectly) {
  if (!m_pdDoc || !name) return false;
  const CString original(name);
  auto nextKey = [&](int n) {
    CString key = original;
    if (n > 0) key.Format("%s (%d).%s", ::GetFileTitle(original).GetString(), n, ::GetFileExtension(original).GetString());
    return key;
  };
  return AddEmbeddedEntry(m_pdDoc, stream, writeNamesDirectly, nextKey, [&](CosDoc cosDoc, CosObj fileSpec, CosObj key) {
    // The key object doubles as the "F" entry, so the file name in the specification carries the
    // same number as the key.
    CosDictPut(fileSpec, Atom("F"), key);
    if (description)
      CosDictPut(fileSpec, Atom("Desc"), CosNewString(cosDoc, true, description, static_cast<ASTArraySize>(strlen(description))));
  });
}

bool CAcrobatDoc::AttachStreamW(const CStringW& name, const WCHAR* description, CosObj stream, bool writeNamesDirectly) {
  return AttachStreamW(name, description, stream, writeNamesDirectly, CMapStringWToStringW());
}

bool CAcrobatDoc::AttachStreamW(const CStringW& name, const WCHAR* description, CosObj stream, bool writeNamesDirectly,
                                const CMapStringWToStringW& itemValues) {
  if (!m_pdDoc) return false;
  // The keys are neutral, "Doc", "Doc1", "Doc2" and so on, because the real name is kept in the
  // file specification. Two attachments may therefore carry the same file name.
  auto nextKey = [](int n) {
    CString key("Doc");
    if (n > 0) key.Format("Doc%d", n);
    return key;
  };
  return AddEmbeddedEntry(m_pdDoc, stream, writeNamesDirectly, nextKey, [&](CosDoc cosDoc, CosObj fileSpec, CosObj) {
    // "F" holds the name in the ANSI code page, where characters can be lost; "UF" next to it
    // keeps the full Unicode name.
    const CString narrowName(name);
    CosDictPut(fileSpec, Atom("F"), CosNewString(cosDoc, true, narrowName.GetString(), narrowName.GetLength()));
    CosDictPut(fileSpec, Atom("UF"), StringToCosString(cosDoc, name));
    if (description) {
      const CosObj d = StringToCosString(cosDoc, CStringW(description));
      // A description that can't be turned into a string is left out and does not stop the
      // attachment.
      if (CosObjGetType(d) != CosNull) CosDictPut(fileSpec, Atom("Desc"), d);
    }
    // Each pair becomes one entry of the "CI" dictionary, with the field name as its key.
    if (itemValues.GetCount() > 0) {
      const CosObj ci = CosNewDict(cosDoc, true, static_cast<ASInt32>(itemValues.GetCount()));
      POSITION pos = itemValues.GetStartPosition();
      while (pos != nullptr) {
        CStringW field, value;
        itemValues.GetNextAssoc(pos, field, value);
        CosDictPut(ci, Atom(CString(field)), StringToCosString(cosDoc, value));
      }
      CosDictPut(fileSpec, Atom("CI"), ci);
    }
  });
}

// Gathers from two places into one list: the name tree, then the file attachment annotations of
// each page. The list is emptied before the document is checked, so old entries don't survive a
// failed call.
bool CAcrobatDoc::GetFileAttachments(CArray<CEmbeddedFileInfo>& files) const {
  files.RemoveAll();
  if (!m_pdDoc) return false;
  CEmbeddedFileEnumData data;
  bool ok = true;
  DURING
    PDNameTree tree = PDDocGetNameTree(m_pdDoc, Atom(kEmbeddedFiles));
    if (PDNameTreeIsValid(tree)) PDNameTreeEnum(tree, EnumEmbeddedFileProc, &data);
    const ASAtom fileAttachment = Atom("FileAttachment");
    for (int i = 0; i < GetNumPages(); ++i) {
      PDPage page = nullptr;
      // The inner handler keeps one bad page from ending the whole walk.
      DURING
        page = PDDocAcquirePage(m_pdDoc, i);
      HANDLER
        page = nullptr;  // a page that cannot be had is skipped
      END_HANDLER
      if (!page) continue;
      DURING
        for (ASInt32 a = 0; a < PDPageGetNumAnnots(page); ++a) {
          PDAnnot annot = PDPageGetAnnot(page, a);
          if (PDAnnotIsValid(annot) && PDAnnotGetSubtype(annot) == fileAttachment)
            AddAttachmentAnnotProc(PDAnnotGetCosObj(annot), &data);
        }
      HANDLER
        PDPageRelease(page);
        // The page is released before the error goes on, because the outer handler doesn't know of
        // it. Either way each acquired page is released once.
        RERAISE();
      END_HANDLER
      PDPageRelease(page);
    }
    // Runs after both sources are read, so it sees the names from the tree and from the pages
    // together.
    BuildRenameMap(data.files);
  HANDLER
    ok = false;
  END_HANDLER
  files.Append(data.files);
  // On failure the files gathered up to the error have still been handed over; false only says
  // that the list may be incomplete.
  return ok;
}

// Writes the decoded stream to disk, then fills `info`. Only a stream that can't be opened or a
// file that can't be written completely gives false; trouble with the parameters or with opening
// the result as a document does not.
bool ExtractEmbeddedFile(CosObj stream, CosObj nameObj, const CString& folder, bool makeUnique, const CString& description,
                         CEmbeddedFileInfo& info, bool readDocument) {
  ASStm stm = nullptr;
  bool ok = false;
  CStringW path;
  DURING
    stm = CosStreamOpenStm(stream, cosOpenFiltered);
  HANDLER
    stm = nullptr;
  END_HANDLER
  if (!stm) return false;
  CStringW name;
  CosStringToStringW(nameObj, name);
  MakeValidFileNameW(name);
  name.Trim();
  // A name left empty becomes "Doc", and one that starts with a dot gets a front part: ".pdf"
  // becomes "Unnamed.pdf".
  if (name.IsEmpty()) name = u"Doc";
  if (name[0] == u'.') name = u"Unnamed" + name;
  // Nothing is put between the two, so `folder` must end with a separator.
  path = CStringW(folder) + name;
  CreateParentFolderW(path);
  info.m_strFileName = name;
  // Only the path changes here: m_strFileName keeps the name without any added number, while
  // m_strName later gets the path really written. Without makeUnique an existing file at that path
  // is overwritten.
  if (makeUnique) MakeUniqueFileNameW(path);
  LONGLONG total = 0;
  CFile file;
  if (file.Open(path.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
    ok = true;
    char block[4096];
    // Two kinds of error meet here: the host raises into HANDLER, while CFile throws a CException.
    // Both end in ok being false and share the cleanup below.
    try {
      DURING
        for (;;) {
          const ASTArraySize got = ASStmRead(block, 1, sizeof block, stm);
          if (got < 1) break;
          file.Write(block, static_cast<UINT>(got));
          // Counts the bytes really written, which later become the file's size.
          total += got;
        }
      HANDLER
        ok = false;  // the stream's data could not be decoded
      END_HANDLER
      if (ok) file.Close();
    } catch (CException* e) {
      e->Delete();
      ok = false;  // a write or the close failed
    }
    if (!ok) {
      // Abort closes the file without throwing. It has to come before the delete, since Windows
      // would refuse to delete the file while it is still open here.
      file.Abort();
      // A part of the file is no file: nothing is left behind.
      DeleteFileW(path.GetString());
    }
  }
  // The stream is closed on success and on failure alike. An error from closing is ignored,
  // because the file is already finished or deleted by then.
  DURING
    ASStmClose(stm);
  HANDLER
  END_HANDLER
  if (!ok) return false;
  info.m_strName = path;
  info.m_strDescription = CStringW(description);
  info.m_nSize = total;
  ComputeFileMD5W(path, info.m_strMD5, false, nullptr);
  // The stream's own parameters are extra information and may be missing or unreadable. The size
  // is set again afterwards, so the counted bytes stand whatever the parameters say.
  DURING
    ReadEmbeddedFileParams(stream, info);
  HANDLER
  END_HANDLER
  info.m_nSize = total;
  info.m_mapProperties.SetAt(u"Original Filename", GetFileTitleW(name));
  if (readDocument && g_nesting < kMaxNesting) {
    CAcrobatDoc document;
    // Many attachments aren't PDFs, so failing to open is normal and only leaves out the document
    // properties and children.
    if (document.OpenW(path)) {
      CString pages, id;
      pages.Format("%d", document.GetNumPages());
      info.m_mapProperties.SetAt(u"Number of Pages", CStringW(pages));
      document.GetDocumentIDHex(id);
      info.m_strDocumentID = id;
      info.m_mapProperties.SetAt(u"Document ID", CStringW(id));
      // The depth is raised just around the step into the inner document and lowered after it, so
      // attachments lying side by side share a level. Children are written to the same folder.
      ++g_nesting;
      document.ExtractEmbeddedFiles(folder, readDocument, info.m_arrChildren);
      --g_nesting;
    }
  }
  return true;
}
