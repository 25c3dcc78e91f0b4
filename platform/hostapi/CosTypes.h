// Types of the host's object layer (Cos): object handles, documents, type codes and the layer's errors.
#pragma once

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/HostException.h"

// An object handle: the serial number of its object document and a slot in that document's table.
// Handles are values; copying one does not copy the object. The null object is {0, 0}.
struct CosObj {
  ASUns32 a;
  ASUns32 b;
};
static_assert(sizeof(CosObj) == 8, "CosObj layout");

typedef struct _t_CosDoc* CosDoc;
typedef ASInt32 CosType;
typedef ASInt32 CosID;
typedef ASInt32 CosGeneration;
typedef ASInt32 CosByteMax;

#define CosNull 0
#define CosInteger 1
#define CosFixed 2
#define CosBoolean 3
#define CosName 4
#define CosString 5
#define CosDict 6
#define CosArray 7
#define CosStream 8

// Called for each dictionary entry (key name, value) or array element (element, null); false stops.
typedef ASBool (*CosObjEnumProc)(CosObj obj, CosObj value, void* clientData);

// Open modes of a stream's data.
#define cosOpenRaw 0       // the bytes as stored, undecoded
#define cosOpenUnfiltered 1 // the same as raw (decryption is always applied)
#define cosOpenFiltered 2  // decoded through the stream's filters

// Flags of CosNewStream's `encodeTheSourceData` argument.
// false: the source bytes are already encoded with the filters named in `attributesDict`.
// true: the bytes are plain and are encoded with those filters when written (Flate only).

// Error system and codes.
#define ErrSysCos 0x11
#define cosErrInvalidObj ErrBuildCode(ErrSevere, ErrSysCos, 1)     // stale or foreign handle
#define cosErrBadType ErrBuildCode(ErrSevere, ErrSysCos, 2)        // object is not of the type asked
#define cosErrDocMismatch ErrBuildCode(ErrSevere, ErrSysCos, 3)    // objects of different documents
#define cosErrBadIndex ErrBuildCode(ErrSevere, ErrSysCos, 4)       // array index out of range
#define cosErrReadError ErrBuildCode(ErrSevere, ErrSysCos, 5)      // stream data cannot be read
#define cosErrBadArgument ErrBuildCode(ErrSevere, ErrSysCos, 6)    // null pointer, negative length, bad key
#define cosErrNotIndirect ErrBuildCode(ErrSevere, ErrSysCos, 7)    // stream objects must be indirect
