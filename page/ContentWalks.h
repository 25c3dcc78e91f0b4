// Walks over a content's element tree (forms, marked-content containers and groups hold contents of
// their own), handing each element with its visit record to a callback (ElementWalkProc), and the form
// rebuilt from a changed content. The walks open no host exception frame: a host exception passes to
// the caller's frame. Inside a form the matrix in force is the form's matrix after the one around it.
#pragma once

#include "page/PageRecords.h"
#include "platform/hostapi/HostTypes.h"

// First to last. A form's content is walked before the callback sees the form; containers and groups are
// walked, not reported. False from the callback ends the walk of that content only. Always true.
bool WalkContentElements(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data);
// The same, with forms reported but not entered.
bool WalkContentElementsShallow(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data);
// Last to first; an element (form included) for which the callback returns false is removed. Never stops.
bool WalkContentElementsBackward(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data);
// Last to first; true when the callback reported a change or a nested content changed. A changed form is
// rebuilt from its content on hosts before version 10.
bool ModifyContentElements(const ASFixedMatrix& matrix, PDEContent content, ElementWalkProc proc, void* data);
// The elements of the clipping paths of the content's elements (forms entered, or not); the map's count.
int CollectContentClipElements(const ASFixedMatrix& matrix, PDEContent content, CClipElementMap& map);
int CollectContentClipElementsShallow(const ASFixedMatrix& matrix, PDEContent content, CClipElementMap& map);
// Moves every top-level element and every clip element by (dx, dy); the rectangle and flag are not used.
bool MoveAllElements(const ASFixedMatrix& matrix, PDEContent content, ASFixed dx, ASFixed dy, const ASFixedRect& rect,
                     bool flag);
// A new form showing the content, in the object document of the form's XObject, with the form's matrix.
PDEForm CreateFormFromContent(PDEForm form, PDEContent content);
