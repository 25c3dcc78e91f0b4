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

#ifndef true
#endif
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
