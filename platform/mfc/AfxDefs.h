// Basic definitions of the class-library layer: export macro, POSITION, diagnostic macros.
#pragma once

#include "platform/win/WinTypes.h"

// The layer is a shared library and the plug-in that includes these headers is built with hidden
// visibility, so every exported class says so explicitly (type information of exceptions included).
#define QV_MFC_API __attribute__((visibility("default")))

// An opaque iteration position of lists and maps; null ends an iteration.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<INT_PTR>(-1)))

// Diagnostics: ASSERT compiles to nothing (release behaviour); VERIFY still evaluates its expression.
#ifndef ASSERT
#define ASSERT(f) ((void)sizeof(!(f)))
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif

typedef UINT* PUINT;
