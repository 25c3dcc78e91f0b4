// Basic types of the host interface: integers, booleans, atoms, fixed-point values and the opaque
// handles of the host's support objects.
#pragma once

#include <cstdint>

typedef int8_t ASInt8;
typedef uint8_t ASUns8;
typedef int16_t ASInt16;
typedef uint16_t ASUns16;
typedef int32_t ASInt32;
typedef uint32_t ASUns32;
typedef int64_t ASInt64;
typedef uint64_t ASUns64;
typedef uint16_t ASBool;  // a 16-bit boolean, as the host's records hold it
typedef uint8_t ASUTF16Val_Byte;
typedef uint16_t ASUTF16Val;
typedef uint32_t ASSize_t;
typedef int32_t ASErrorCode;
typedef uint16_t ASAtom;  // atoms are 16-bit in the host's records
typedef int32_t ASFixed;  // 16.16 fixed point
typedef float ASReal;
typedef int32_t ASCoord;
typedef int64_t ASFilePos64;
typedef uint64_t ASFileSize64;
typedef int32_t ASTArraySize;

#define ASAtomNull static_cast<ASAtom>(0xFFFF)

// A function table as handed out by the host: an array of untyped function pointers, indexed by
// selector.
typedef void** HFT;

// The extension identifier the host hands over at setup; opaque to the plug-in.
typedef void* ExtensionID;

// Host callbacks are plain function pointers made for an extension (ASCallbackCreate).
typedef void* ASCallback;

struct ASFixedPoint {
  ASFixed h;
  ASFixed v;
};

struct ASFixedRect {
  ASFixed left;
  ASFixed top;
  ASFixed right;
  ASFixed bottom;
};

struct ASFixedMatrix {
  ASFixed a, b, c, d, h, v;
};

struct ASFixedQuad {
  ASFixedPoint tl, tr, bl, br;
};

struct ASRealPoint {
  ASReal h;
  ASReal v;
};

struct ASTimeRec {
  ASInt16 year;
  ASInt16 month;
  ASInt16 date;
  ASInt16 hour;
  ASInt16 minute;
  ASInt16 second;
  ASInt16 millisecond;
  ASInt16 day;
  ASInt16 gmtOffset;
};

static_assert(sizeof(ASFixedPoint) == 8, "ASFixedPoint layout");
static_assert(sizeof(ASFixedRect) == 16, "ASFixedRect layout");
static_assert(sizeof(ASFixedMatrix) == 24, "ASFixedMatrix layout");

#define fixedZero 0
#define fixedOne 0x00010000
#define fixedHalf 0x00008000
#define Int32ToFixed(i) (static_cast<ASFixed>(static_cast<uint32_t>(i) << 16))
#define ASFixedRoundToInt32(f) (static_cast<ASInt32>(((f) + fixedHalf) >> 16))

// Opaque host objects.
typedef struct _t_ASTextRec* ASText;
typedef struct _t_ASCabinetRec* ASCab;
typedef struct _t_ASPathNameRec* ASPathName;
typedef struct _t_ASFileSysRec* ASFileSys;
typedef struct _t_ASFileRec* ASFile;
typedef struct _t_ASStmRec* ASStm;

// Sizes and positions of host files.
typedef ASInt32 ASFilePos;
typedef ASUns32 ASFileMode;  // bit set of the ASFILE_* modes below

// Open modes of ASFileSysOpenFile.
#define ASFILE_READ 1
#define ASFILE_WRITE 2
#define ASFILE_CREATE 4
#define ASFILE_SERIAL 8
#define ASFILE_LOCAL 16

// Kinds of file-system items.
typedef ASInt32 ASFileSysItemType;
#define kASFileSysFile 0
#define kASFileSysFolder 1
#define kASFileSysUnknown 2

// What ASFileSysGetItemProps reports; the caller sets `size` to the record's size first.
struct ASFileSysItemPropsRec {
  ASSize_t size;
  ASBool isThere;
  ASFileSysItemType type;
  ASBool isHidden;
  ASBool isReadOnly;
  ASBool creationDateKnown;
  ASTimeRec creationDate;
  ASBool modDateKnown;
  ASTimeRec modDate;
  ASUns32 fileSize;      // low 32 bits of the size
  ASUns32 fileSizeHigh;  // high 32 bits
  ASInt32 folderSize;    // -1: not known
};
typedef ASFileSysItemPropsRec* ASFileSysItemProps;

// Kinds of cabinet entries, as ASCabGetType answers them.
typedef ASInt32 ASCabValueType;
#define kASValueBool 0
#define kASValueInteger 1
#define kASValueAtom 2
#define kASValueDouble 3
#define kASValueString 4
#define kASValueText 5
#define kASValueBinary 6
#define kASValuePointer 7
#define kASValueCabinet 8
#define kASValueNull 9
#define kASValueUncertain 10  // no such key
#define kASValuePathName 11

// Modes of ASCabMunge.
typedef ASInt32 ASCabMungeAction;
#define kASCabReplace 4           // every entry of the source replaces or adds
#define kASCabDontReplace 6       // only keys the destination lacks are added

// Enumeration of a cabinet: return false to stop.
typedef ASBool (*ASCabEnumProc)(ASCab theCab, const char* theKey, ASCabValueType itsType, void* clientData);
// Destroys the object behind a typed pointer entry when the entry goes.
typedef void (*ASCabPointerDestroyProc)(void* ptr);

// Text encodings.
typedef ASInt32 ASScript;
#define kASRomanScript 0  // the host's narrow encoding: UTF-8 here
typedef void* ASHostEncoding;  // an encoding identifier; 0 is the narrow host encoding
typedef char16_t ASUTF16Char;
typedef ASInt32 ASUnicodeFormat;
#define kUTF16BigEndian 0
#define kUTF16HostEndian 1
#define kUTF8 2
#define kUTF32BigEndian 3
#define kUTF32HostEndian 4

// Exception frames: what the plug-in pushes with ASPushExceptionFrame. The host keeps the pointer
// until the frame is popped; raising is a C++ exception, so the environment is not jumped to.
typedef void (*ACRestoreProc)(void* asEnviron);
struct ASExceptionFrame {
  void* environment;
  ACRestoreProc restoreProc;
  ASErrorCode errorCode;
};

// Host callbacks made from a procedure: the procedure itself on this platform.
typedef void* ASCallbackProc;
