// Types of the host's document layer: documents, pages, annotations, page labels, save and security
// records, permission requests and the layer's errors.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/CosTypes.h"

typedef struct _t_PDDoc* PDDoc;
typedef struct _t_PDPage* PDPage;

// Annotations and page labels are objects of the document: handles of the same shape as CosObj.
struct PDAnnot {
  ASUns32 a;
  ASUns32 b;
};
struct PDPageLabel {
  ASUns32 a;
  ASUns32 b;
};

// Called by PDDocOpen when the file needs a password; it calls PDDocAuthorize with candidates.
typedef ASBool (*PDAuthProc)(PDDoc doc);

// Document flags (PDDocGetFlags / PDDocSetFlags).
#define PDDocNeedsSave 0x0001
#define PDDocRequiresFullSave 0x0002
#define PDDocIsModified 0x0004
#define PDDocDeleteOnClose 0x0008  // the file is deleted when the document is closed
#define PDDocWasRepaired 0x0010
#define PDDocNewMajorVersion 0x0020
#define PDDocNewMinorVersion 0x0040
#define PDDocOldVersion 0x0080
#define PDDocSuppressErrors 0x0100
#define PDDocIsEmbedded 0x0200
#define PDDocIsLinearized 0x0400
#define PDDocIsOptimized 0x0800

// Save flags (PDDocSave and the parameter block). Every save is a full rewrite.
#define PDSaveIncremental 0x00
#define PDSaveFull 0x01
#define PDSaveCopy 0x02  // write a copy; the document stays bound to its file
#define PDSaveLinearized 0x04
#define PDSaveWithPSHeader 0x08    // accepted, ignored
#define PDSaveBinaryOK 0x10        // accepted, ignored
#define PDSaveCollectGarbage 0x20  // drop objects that nothing refers to
#define PDSaveForceIncremental 0x40
#define PDSaveKeepModDate 0x80

typedef void* ProgressMonitor;
typedef void* CancelProc;

// Save parameter block: 144 bytes.
struct PDDocSaveParamsRec {
  ASUns64 size;                  // 0: sizeof the block
  ASUns16 flags;                 // 8: save flags (PDSave*)
  ASUns16 unused1[3];            // 10
  ASPathName path;               // 16: the file to write; none: the document's own
  ASFileSys fileSystem;          // 24: the file system of the path, or none
  ProgressMonitor progressMonitor;  // 32
  void* progressData;            // 40: the monitor's client data
  ASUns8 unused2[48];            // 48
  ASInt16 majorVersion;          // 96: PDF version to write at least; 0 keeps the document's
  ASInt16 minorVersion;          // 98
  ASUns8 unused3[28];            // 100
  ASUns32 extendedOptions;       // 128: accepted, no effect
  ASUns8 unused4[12];            // 132
};
typedef PDDocSaveParamsRec* PDDocSaveParams;
static_assert(sizeof(PDDocSaveParamsRec) == 144, "save parameter block");
static_assert(offsetof(PDDocSaveParamsRec, path) == 16, "save parameter block");
static_assert(offsetof(PDDocSaveParamsRec, majorVersion) == 96, "save parameter block");
static_assert(offsetof(PDDocSaveParamsRec, extendedOptions) == 128, "save parameter block");

// Copy parameter record of PDDocCopyToFile: 64 bytes.
struct PDDocCopyParamsRec {
  ASUns64 size;                     // 0
  ASPathName path;                  // 8: the file to write
  ASFileSys fileSystem;             // 16
  ProgressMonitor progressMonitor;  // 24
  void* progressData;               // 32
  CancelProc cancel;                // 40
  void* cancelData;                 // 48
  ASBool saveChanges;               // 56: write the document as it is in memory (else the file's bytes)
  ASUns8 unused[6];                 // 58
};
typedef PDDocCopyParamsRec* PDDocCopyParams;
static_assert(sizeof(PDDocCopyParamsRec) == 64, "copy parameter record");
static_assert(offsetof(PDDocCopyParamsRec, saveChanges) == 56, "copy parameter record");

// Security data of the "Standard" handler: 560 bytes.
struct StdSecurityDataRec {
  ASUns64 size;                     // 0
  ASBool setsOpenPassword;          // 8: the open password below is to be set
  ASBool hasOpenPassword;           // 10
  char openPassword[256];           // 12: UTF-8, zero-terminated
  ASBool setsPermissionsPassword;   // 268
  ASBool hasPermissionsPassword;    // 270
  char permissionsPassword[256];    // 272
  ASUns32 permissionBits;           // 528: pdPerm* bits
  ASInt32 keyBytes;                 // 532: 5 (40-bit), 16 (128-bit), 32 (256-bit)
  ASInt32 revision;                 // 536: 2, 3, 4, 5 or 6 (5 is written as 6)
  ASBool plainMetadata;             // 540: leave the XMP stream unencrypted (revision 4 and up)
  ASUns16 unused1;                  // 542
  ASInt32 methodCode;               // 544: stdEncryptMethod* below
  ASBool embeddedFilesOnly;         // 548: not supported; must be 0
  ASUns16 unused2;                  // 550
  ASInt32 encryptionVersion;        // 552: informational (3 RC4-128, 4 AES-128, 5 AES-256)
  ASUns32 unused3;                  // 556
};
typedef StdSecurityDataRec* StdSecurityData;
static_assert(sizeof(StdSecurityDataRec) == 560, "standard security data");
static_assert(offsetof(StdSecurityDataRec, openPassword) == 12, "standard security data");
static_assert(offsetof(StdSecurityDataRec, permissionsPassword) == 272, "standard security data");
static_assert(offsetof(StdSecurityDataRec, permissionBits) == 528, "standard security data");
static_assert(offsetof(StdSecurityDataRec, methodCode) == 544, "standard security data");
static_assert(offsetof(StdSecurityDataRec, encryptionVersion) == 552, "standard security data");

#define stdEncryptMethodNone 0
#define stdEncryptMethodRC4 2
#define stdEncryptMethodAESV2 6
#define stdEncryptMethodAESV3 7

// Permission bits of the security data (the PDF /P bits, plus two host bits with no PDF form).
#define pdPermPrint 0x4
#define pdPermEdit 0x8
#define pdPermCopy 0x10
#define pdPermEditNotes 0x20
#define pdPermExtractPages 0x80  // host bit: not representable in the file
#define pdPermFillForms 0x100
#define pdPermAccessible 0x200
#define pdPermAssemble 0x400
#define pdPermHighPrint 0x800
#define pdPermCreateTemplates 0x20000  // host bit: not representable in the file
#define pdPermAll 0xFFFFFFFF

// Permission requests.
typedef ASInt32 PDPermReqObj;
typedef ASInt32 PDPermReqOpr;
typedef ASInt32 PDPermReqStatus;
#define PDPermReqObjDoc 1
#define PDPermReqObjPage 2
#define PDPermReqObjLink 3
#define PDPermReqObjBookmark 4
#define PDPermReqObjThread 5
#define PDPermReqObjTemplate 6
#define PDPermReqObjForm 7
#define PDPermReqObjAnnot 8

#define PDPermReqOprAll 0
#define PDPermReqOprView 1
#define PDPermReqOprCreate 2
#define PDPermReqOprDelete 3
#define PDPermReqOprModify 4
#define PDPermReqOprCopy 5
#define PDPermReqOprAccessible 6
#define PDPermReqOprSelect 7
#define PDPermReqOprOpen 8
#define PDPermReqOprSecure 9
#define PDPermReqOprPrintHigh 10
#define PDPermReqOprPrintLow 11
#define PDPermReqOprFillIn 12
#define PDPermReqOprRotate 13
#define PDPermReqOprCrop 14
#define PDPermReqOprSummarize 15
#define PDPermReqOprInsert 16
#define PDPermReqOprReplace 17
#define PDPermReqOprReorder 18
#define PDPermReqOprFullSave 19
#define PDPermReqOprImport 20
#define PDPermReqOprExport 21

#define PDPermReqGranted 0
#define PDPermReqDenied -1
#define PDPermReqUnknownObject -2
#define PDPermReqUnknownOperation -3

// Page modes (catalog /PageMode).
typedef ASInt32 PDPageMode;
#define PDDontCare 0
#define PDUseNone 1
#define PDUseThumbs 2
#define PDUseBookmarks 3
#define PDFullScreen 4
#define PDContents 5
#define PDUseOC 6
#define PDUseAttachments 7

// Page positions of PDDocInsertPages / PDDocCreatePage / PDPageAddAnnot.
#define PDBeforeFirstPage -1
#define PDLastPage -2
#define PDAllPages -3

// Insert flags.
#define PDInsertBookmarks 0x0001  // accepted, no effect yet
#define PDInsertAll 0x1000

// Annotation flags (/F).
#define pdAnnotInvisible 0x01
#define pdAnnotHidden 0x02
#define pdAnnotPrint 0x04
#define pdAnnotNoZoom 0x08
#define pdAnnotNoRotate 0x10
#define pdAnnotNoView 0x20
#define pdAnnotReadOnly 0x40
#define pdAnnotLock 0x80

// Error systems and codes.
#define ErrSysPDDoc 0x12
#define ErrSysPDPage 0x13
#define ErrSysPDModel 0x14
#define pdErrBadFile ErrBuildCode(ErrSevere, ErrSysPDDoc, 1)  // not a PDF or damaged beyond repair
#define pdErrFileNotFound ErrBuildCode(ErrSevere, ErrSysPDDoc, 2)
#define pdErrNeedPassword ErrBuildCode(ErrSevere, ErrSysPDDoc, 3)      // no password given or none matched
#define pdErrBadSecurity ErrBuildCode(ErrSevere, ErrSysPDDoc, 4)       // unknown handler or bad security data
#define pdErrPermissionDenied ErrBuildCode(ErrSevere, ErrSysPDDoc, 5)  // the document's permissions refuse it
#define pdErrCannotSave ErrBuildCode(ErrSevere, ErrSysPDDoc, 6)        // the file could not be written or replaced
#define pdErrCyclicPageTree ErrBuildCode(ErrSevere, ErrSysPDDoc, 7)
#define pdErrBadPageTree ErrBuildCode(ErrSevere, ErrSysPDDoc, 8)
#define pdErrBadArgument ErrBuildCode(ErrSevere, ErrSysPDDoc, 9)
#define pdErrDocClosed ErrBuildCode(ErrSevere, ErrSysPDDoc, 10)  // handle of a closed document
#define pdErrStructureTooLarge ErrBuildCode(ErrSevere, ErrSysPDDoc, 11)  // a walk of the file ran past its work budget
#define pdErrBadPageIndex ErrBuildCode(ErrSevere, ErrSysPDPage, 1)
#define pdErrBadAnnot ErrBuildCode(ErrSevere, ErrSysPDPage, 2)
#define pdErrCannotDraw ErrBuildCode(ErrSevere, ErrSysPDPage, 3)     // the renderer cannot read the page
#define pdErrBadDrawMatrix ErrBuildCode(ErrSevere, ErrSysPDPage, 4)  // skews or turns by other than quarter turns
#define pdErrBadMetadata ErrBuildCode(ErrSevere, ErrSysPDModel, 1)
#define pdErrBadPageLabel ErrBuildCode(ErrSevere, ErrSysPDModel, 2)
