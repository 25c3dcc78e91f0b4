// Types of the optional "Forms" table: the fields of a document's interactive form.
#pragma once

#include "platform/hostapi/ASTypes.h"

// A form field: the field's dictionary, an object of the document, of the same shape as CosObj. The host
// keeps nothing for it: it stays usable while its document is open, and is never released. The null
// field is {0, 0}.
struct AFPDField {
  ASUns32 a;
  ASUns32 b;
};

inline bool AFPDFieldIsNull(AFPDField field) { return field.a == 0 && field.b == 0; }

// The flag word that AFPDFieldGetFlags and AFPDFieldSetFlags read and write.
#define kAFPDFieldAnnotFlags 0  // the widget annotation's /F
#define kAFPDFieldFieldFlags 1  // the field's /Ff

#define ErrSysForms 0x30
#define afErrBadField ErrBuildCode(ErrSevere, ErrSysForms, 1)  // not a field of a live document
#define afErrNoScripts ErrBuildCode(ErrSevere, ErrSysForms, 2)  // scripts do not run on this host
