// Conversions between the editing interface's fixed-point records and the content model.
#pragma once

#include "host/api/content/PDEHandles.h"

namespace host {
namespace content {

ASFixedMatrix ToFixed(const Matrix& m);
Matrix FromFixed(const ASFixedMatrix& m);
ASFixedRect ToFixed(const Rect& r);
Rect FromFixed(const ASFixedRect& r);
// A model graphics state as the interface's record; colour spaces and the extended graphics state
// are handles lent by `owner`.
void ToRecord(const GraphicState& g, PDEObject owner, PDEGraphicState& out);
// The record's fields as a model graphics state (only what its flags mark as set).
GraphicState FromRecord(const PDEGraphicState& rec);
void ToRecord(const TextState& t, PDETextState& out);
void ApplyRecord(const PDETextState& rec, TextState& t);

}  // namespace content
}  // namespace host
