// Fuzz target: a PDF file on the road every command takes, through the host functions as the plug-in
// calls them: open (trying the passwords "owner" and "user"), the pages with their boxes, rotation,
// annotations and labels, the document information, the outline, the words of page 1, the properties the
// metadata export reads, its pages inserted into a new document as a merge inserts them, then password
// security (AES-128) and a linearized save of a copy, which the host writes only when it reads back. Any
// failure must arrive as a host exception; anything else that leaves a host function is a finding, and so
// is an inserted page that does not know its own number.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "document/AcrobatDoc.h"
#include "document/DocumentProperties.h"
#include "document/PageSelection.h"
#include "foundation/HostPaths.h"
#include "foundation/SecuritySettings.h"
#include "platform/hostapi/HostCalls.h"
#include "platform/win/PathMap.h"

namespace {

const int kMaxPages = 16;
const int kMaxAnnots = 32;
const int kMaxOutlineItems = 256;
const char* const kInfoKeys[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate"};
const char* const kBoxes[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// One step of the walk: a host exception ends the step, nothing else is expected.
template <class Step>
void Try(Step&& step) {
  try {
    step();
  } catch (const HostException&) {
  }
}

ASBool TryPasswords(PDDoc doc) {
  for (const char* password : {"owner", "user"}) {
    if (PDDocAuthorize(doc, pdPermAll, const_cast<char*>(password)) != 0) return true;
  }
  return false;
}

void WalkPage(PDDoc doc, ASInt32 index) {
  PDPage page = PDDocAcquirePage(doc, index);
  Try([&] {
    ASFixedRect box;
    PDPageGetMediaBox(page, &box);
    PDPageGetCropBox(page, &box);
    for (const char* name : kBoxes) PDPageGetBox(page, ASAtomFromString(name), &box);
    PDPageGetRotate(page);
    const ASInt32 annots = PDPageGetNumAnnots(page);
    for (ASInt32 i = 0; i < annots && i < kMaxAnnots; ++i) {
      Try([&] {
        PDAnnot annot = PDPageGetAnnot(page, i);
        if (!PDAnnotIsValid(annot)) return;
        PDAnnotGetSubtype(annot);
        PDAnnotGetRect(annot, &box);
        PDAnnotGetFlags(annot);
      });
    }
  });
  Try([&] {
    ASText label = ASTextNew();
    Try([&] { PDDocGetLabelForPageNum(doc, index, label); });
    ASTextDestroy(label);
  });
  PDPageRelease(page);
}

// The outline's items, depth first, at most kMaxOutlineItems of them (a damaged outline may loop).
void WalkOutline(PDDoc doc) {
  CosObj outlines = CosDictGet(CosDocGetRoot(PDDocGetCosDoc(doc)), ASAtomFromString("Outlines"));
  if (CosObjGetType(outlines) != CosDict) return;
  CosObj stack[64];
  int depth = 0;
  stack[depth++] = CosDictGet(outlines, ASAtomFromString("First"));
  for (int seen = 0; depth > 0 && seen < kMaxOutlineItems; ++seen) {
    CosObj item = stack[--depth];
    if (CosObjGetType(item) != CosDict) continue;
    CosObj title = CosDictGet(item, ASAtomFromString("Title"));
    ASTArraySize length = 0;
    if (CosObjGetType(title) == CosString) CosStringValue(title, &length);
    stack[depth++] = CosDictGet(item, ASAtomFromString("Next"));
    if (depth < 64) stack[depth++] = CosDictGet(item, ASAtomFromString("First"));
  }
}

void WalkWords(PDDoc doc) {
  PDWordFinder finder = PDDocCreateWordFinderUCS(doc, WF_LATEST_VERSION, 0, nullptr);
  Try([&] {
    PDWord first = nullptr;
    ASInt32 count = 0;
    PDWordFinderAcquireWordList(finder, 0, &first, nullptr, nullptr, &count);
    for (ASInt32 i = 0; i < count; ++i) {
      char text[256];
      PDWordGetString(PDWordFinderGetNthWord(finder, i), text, sizeof text);
    }
    PDWordFinderReleaseWordList(finder, 0);
  });
  PDWordFinderDestroy(finder);
}

// The 23 properties the metadata export reads: the form's fields, the attachments with their collection
// items, the permissions and the first page.
void ReadProperties(PDDoc doc) {
  CAcrobatDoc wrapper(doc, true);
  CArray<CDocumentPropertyW> properties;
  wrapper.GetDocumentPropertiesW(properties);
}

// Every page inserted twice at the end of a new document, the links of the first copies made anew there
// as a merge makes them, then the first page once more at the front: the pages the host keeps listed
// across insertions must be the tree's, each at its own number.
void InsertIntoNewDocument(PDDoc doc) {
  PDDoc merged = PDDocCreate();
  Try([&] {
    PDDocInsertPages(merged, PDLastPage, doc, 0, PDAllPages, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    CAcrobatDoc source(doc, true);
    CPageSelection pages;
    pages.FirstPage = 0;
    pages.LastPage = PDDocGetNumPages(doc) - 1;
    pages.Valid = true;
    CAcrobatDoc(merged, true).CopyLinks(source, pages, 0);
    PDDocInsertPages(merged, PDLastPage, doc, 0, PDAllPages, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
    PDDocInsertPages(merged, PDBeforeFirstPage, doc, 0, 1, PDInsertAll, nullptr, nullptr, nullptr, nullptr);
  });
  Try([&] {
    const ASInt32 pages = PDDocGetNumPages(merged);
    for (ASInt32 i = 0; i < pages && i < 4 * kMaxPages; ++i) {
      PDPage page = PDDocAcquirePage(merged, i);
      const ASInt32 number = PDPageGetNumber(page);
      PDPageRelease(page);
      if (number != i) {
        std::fprintf(stderr, "document: inserted page %d says it is page %d\n", static_cast<int>(i), static_cast<int>(number));
        std::abort();
      }
    }
  });
  Try([&] { PDDocClose(merged); });
}

void SaveProtectedCopy(PDDoc doc) {
  CSecuritySettings settings;
  settings.PasswordProtect = true;
  settings.Password = "open";
  settings.PermPassword = "perm";
  settings.EncryptionMethod = 2;  // AES-128: the 256-bit key derivation would dominate each run
  CAcrobatDoc wrapper(doc, true);
  if (!wrapper.ApplySecurity(settings)) return;
  qvfuzz::InputFile target(nullptr, 0, ".pdf");
  if (target.Path().empty()) return;
  ASPathName path = CreateTextPathName(CStringW(QvLinuxToWindowsPathA(target.Path()).c_str()));
  Try([&] { PDDocSave(doc, PDSaveFull | PDSaveCopy | PDSaveLinearized | PDSaveCollectGarbage, path, nullptr, nullptr, nullptr); });
  ASFileSysReleasePath(nullptr, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvfuzz::PrivateUserFolders();
  qvfuzz::ImportHostTables();
  qvfuzz::InputFile input(data, size, ".pdf");
  if (input.Path().empty()) return 0;
  ASPathName path = CreateTextPathName(CStringW(QvLinuxToWindowsPathA(input.Path()).c_str()));
  PDDoc doc = nullptr;
  Try([&] { doc = PDDocOpen(path, nullptr, &TryPasswords, true); });
  ASFileSysReleasePath(nullptr, path);
  if (doc == nullptr) return 0;
  Try([&] {
    const ASInt32 pages = PDDocGetNumPages(doc);
    for (ASInt32 i = 0; i < pages && i < kMaxPages; ++i) Try([&] { WalkPage(doc, i); });
  });
  Try([&] {
    PDDocGetFlags(doc);
    ASInt16 major = 0, minor = 0;
    PDDocGetVersion(doc, &major, &minor);
    PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprModify, nullptr);
    char buffer[512];
    for (const char* key : kInfoKeys) Try([&] { PDDocGetInfo(doc, key, buffer, sizeof buffer); });
    ASUns8 id[64];
    Try([&] { PDDocGetID(doc, 0, id, sizeof id); });
  });
  Try([&] { WalkOutline(doc); });
  Try([&] { WalkWords(doc); });
  Try([&] { ReadProperties(doc); });
  Try([&] { InsertIntoNewDocument(doc); });
  Try([&] { SaveProtectedCopy(doc); });
  Try([&] { PDDocClose(doc); });
  return 0;
}
