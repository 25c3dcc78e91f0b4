// Types of the host's page-content editing layer: element handles and kinds, and the records of
// graphics state, text state, fonts, images and contents that callers fill and read.
#pragma once

#include <cstddef>

#include "platform/hostapi/ASTypes.h"
#include "platform/hostapi/CosTypes.h"
#include "platform/hostapi/PDTypes.h"

// Every content object is one handle type underneath; the names say what a function expects.
typedef struct _t_PDEObject* PDEObject;
typedef PDEObject PDEContent;
typedef PDEObject PDEElement;
typedef PDEObject PDEText;
typedef PDEObject PDEPath;
typedef PDEObject PDEImage;
typedef PDEObject PDEForm;
typedef PDEObject PDEPS;
typedef PDEObject PDEXObject;
typedef PDEObject PDEClip;
typedef PDEObject PDEContainer;
typedef PDEObject PDEGroup;
typedef PDEObject PDEShading;
typedef PDEObject PDEPlace;
typedef PDEObject PDEFont;
typedef PDEObject PDEColorSpace;
typedef PDEObject PDEExtGState;
typedef PDEObject PDESoftMask;
typedef PDEObject PDEPattern;
typedef struct _t_PDSysFont* PDSysFont;
typedef PDEObject PDSysEncoding;  // released with PDERelease like the other content objects
typedef struct _t_PDFont* PDFont;

// Kinds (PDEObjectGetType).
#define kPDEContent 0
#define kPDEText 1
#define kPDEPath 2
#define kPDEImage 3
#define kPDEForm 4
#define kPDEPS 5
#define kPDEXObject 6
#define kPDEClip 7
#define kPDEFont 8
#define kPDEColorSpace 9
#define kPDEExtGState 10
#define kPDEPlace 11
#define kPDEContainer 12
#define kPDEShading 16
#define kPDEGroup 17
#define kPDEUnknown 18
#define kPDESysEncoding 19

// Insertion positions of PDEContentAddElem and PDEClipAddElem.
#define kPDEBeforeFirst (-1)
#define kPDEAfterLast 0x7FFFFFFE

// Text addressing (PDETextGetText, PDETextGetBBox...): a run or a character of the element.
#define kPDETextRun 0x0001
#define kPDETextChar 0x0002

// Path segments (PDEPathAddSegment, path data) and paint operators.
#define kPDEMoveTo 0
#define kPDELineTo 1
#define kPDECurveTo 2
#define kPDECurveToV 3
#define kPDECurveToY 4
#define kPDERect 5
#define kPDEClosePath 6
#define kPDEInvisible 0
#define kPDEStroke 1
#define kPDEFill 2
#define kPDEEoFill 4

// PDEContentToCosObj: what the content becomes.
#define kPDEContentToPage 1
#define kPDEContentToForm 2
#define kPDEContentToCharProc 4

#define kPDEMaxColorComps 8
#define kPDEMaxDashes 11

struct PDEColorValueRec {
  ASFixed color[kPDEMaxColorComps];
  PDEObject colorObj;   // the pattern of a pattern colour
  PDEObject colorObj2;  // reserved
};

struct PDEColorSpec {
  PDEColorSpace space;
  PDEColorValueRec value;
};

struct PDEDash {
  ASFixed dashPhase;
  ASInt32 dashLen;
  ASFixed dashes[kPDEMaxDashes];
};

// Graphics state: which fields are set (wasSetFlags, below) and their values. 232 bytes.
struct PDEGraphicState {
  PDEColorSpec fillColorSpec;    // 0
  PDEColorSpec strokeColorSpec;  // 56
  PDEDash dash;                  // 112
  ASFixed lineWidth;             // 164
  ASFixed miterLimit;            // 168
  ASFixed flatness;              // 172
  ASInt32 lineCap;               // 176
  ASInt32 lineJoin;              // 180
  ASAtom renderIntent;           // 184
  ASUns16 reserved1;
  ASUns32 reserved2;
  PDEExtGState extGState;        // 192
  PDESoftMask softMask;          // 200
  ASUns32 wasSetFlags;           // 208
  ASUns32 reserved3[5];
};
static_assert(sizeof(PDEGraphicState) == 232, "PDEGraphicState layout");
static_assert(offsetof(PDEGraphicState, wasSetFlags) == 208, "PDEGraphicState layout");

#define kPDEFillCSpaceWasSet 0x0001
#define kPDEStrokeCSpaceWasSet 0x0002
#define kPDEFillCValueWasSet 0x0004
#define kPDEStrokeCValueWasSet 0x0008
#define kPDEDashWasSet 0x0010
#define kPDELineWidthWasSet 0x0020
#define kPDEMiterLimitWasSet 0x0040
#define kPDEFlatnessWasSet 0x0080
#define kPDELineCapWasSet 0x0100
#define kPDELineJoinWasSet 0x0200
#define kPDERenderIntentWasSet 0x0400
#define kPDEExtGStateWasSet 0x0800
#define kPDESoftMaskWasSet 0x1000

// Text state. 28 bytes; the font size is usually carried by the text matrix.
struct PDETextState {
  ASUns32 wasSetFlags;
  ASFixed charSpacing;
  ASFixed wordSpacing;
  ASInt32 renderMode;
  ASFixed fontSize;
  ASFixed hScale;  // percent
  ASFixed textRise;
};
static_assert(sizeof(PDETextState) == 28, "PDETextState layout");

#define kPDECharSpacingWasSet 0x0001
#define kPDEWordSpacingWasSet 0x0002
#define kPDERenderModeWasSet 0x0004
#define kPDEFontSizeWasSet 0x0008
#define kPDEHScaleWasSet 0x0010
#define kPDETextRiseWasSet 0x0020

// Font attributes (PDEFontGetAttrs, PDEFontCreate, PDFindSysFont). 84 bytes. Metrics in 1/1000 em.
struct PDEFontAttrs {
  ASAtom name;       // base font name, subset prefix kept
  ASAtom type;       // Type1, TrueType, Type3, Type0...
  ASAtom charSet;    // Roman, or the character collection of a composite font
  ASAtom encoding;   // the named encoding or CMap, null atom when none
  ASUns32 flags;     // font descriptor flags
  ASFixedRect fontBBox;
  ASInt32 missingWidth;
  ASInt32 stemV;
  ASInt32 stemH;
  ASInt32 capHeight;
  ASInt32 xHeight;
  ASInt32 ascent;
  ASInt32 descent;
  ASInt32 leading;
  ASInt32 maxWidth;
  ASInt32 avgWidth;
  ASInt32 italicAngle;
  ASInt32 cantEmbed;
  ASInt32 protection;
  ASInt32 reserved;
};
static_assert(sizeof(PDEFontAttrs) == 84, "PDEFontAttrs layout");

// Font creation flags (PDEFontCreateFromSysFontAndEncoding).
#define kPDEFontCreateEmbedded 0x0001
#define kPDEFontWillSubset 0x0002
#define kPDEFontDoNotEmbed 0x0004
#define kPDEFontEncodeByGID 0x0008
#define kPDEFontDeferWidths 0x0010

// PDFindSysFont flags.
#define kPDSysFontMatchNameAndCharSet 0x0001
#define kPDSysFontMatchFontType 0x0002

// Content attributes (PDEContentGetAttrs, PDEContentToCosObj).
struct PDEContentAttrs {
  ASUns32 flags;
  ASFixed cacheDevice[6];
  ASFixedRect formBBox;
  ASFixedMatrix formMatrix;
  CosObj formXUID;
};

// Image attributes (PDEImageGetAttrs).
struct PDEImageAttrs {
  ASUns32 flags;
  ASInt32 width;
  ASInt32 height;
  ASInt32 bitsPerComponent;
  PDEColorValueRec decode;
  ASAtom intent;
};
#define kPDEImageExternal 0x0001
#define kPDEImageIsMask 0x0002
#define kPDEImageInterpolate 0x0004
#define kPDEImageHaveDecode 0x0008
#define kPDEImageIsIndexed 0x0010

// Filters of encoded image data (PDEImageCreate): each a filter name and its parameters (a null
// object for none), in decoding order.
struct PDEFilterSpec {
  ASAtom name;
  CosObj decodeParms;
};
#define kPDEMaxFilters 4
struct PDEFilterArray {
  ASInt32 numFilters;
  PDEFilterSpec entries[kPDEMaxFilters];
};
// PDEImageCreate: the data is given encoded by the filters (kept as it is), else raw samples.
#define kPDEImageEncodedData 0x0001

// Content layer errors.
#define ErrSysPDEdit 0x28
#define peErrUnknownPDEOType ErrBuildCode(ErrSevere, ErrSysPDEdit, 1)
#define peErrWrongPDEOType ErrBuildCode(ErrSevere, ErrSysPDEdit, 2)
#define peErrBadContent ErrBuildCode(ErrSevere, ErrSysPDEdit, 3)  // a content stream that cannot be read
#define peErrBadIndex ErrBuildCode(ErrSevere, ErrSysPDEdit, 4)
#define peErrBadParam ErrBuildCode(ErrSevere, ErrSysPDEdit, 5)
#define peErrFontNotFound ErrBuildCode(ErrSevere, ErrSysPDEdit, 6)
