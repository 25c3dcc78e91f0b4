// The content editing tables' functions on text elements: runs, characters, their text, boxes,
// matrices, fonts and states.
#include "host/api/HostImpl.h"

#include "host/api/content/PDEConvert.h"
#include "host/api/content/PDEHandles.h"
#include "host/engine/core/Error.h"

#include <cstring>

using namespace host::content;

namespace {

TextElement& TextOf(PDEText text) { return ElementOf<TextElement>(text, kPDEText); }

TextRun& RunAt(TextElement& t, ASInt32 index) {
  if (index < 0 || static_cast<size_t>(index) >= t.runs.size()) throw host::Error(peErrBadIndex);
  return t.runs[static_cast<size_t>(index)];
}

// A run or a character of the element, by the addressing flags.
struct Target {
  size_t run = 0;
  bool isChar = false;
  PlacedChar ch;  // for characters
  size_t byteEnd = 0;
};

Target Find(TextElement& t, ASUns32 flags, ASInt32 index) {
  Target target;
  if (flags & kPDETextChar) {
    int inRun = 0;
    if (!t.FindChar(index, target.run, inRun)) throw host::Error(peErrBadIndex);
    auto chars = t.runs[target.run].Layout(t.matrix);
    // Characters are the font's: a run without one has none to address.
    if (static_cast<size_t>(inRun) >= chars.size()) throw host::Error(peErrFontNotFound);
    target.isChar = true;
    target.ch = chars[static_cast<size_t>(inRun)];
    target.byteEnd = static_cast<size_t>(inRun) + 1 < chars.size() ? chars[static_cast<size_t>(inRun) + 1].offset : t.runs[target.run].bytes.size();
    return target;
  }
  RunAt(t, index);
  target.run = static_cast<size_t>(index);
  return target;
}

}  // namespace

namespace host {
namespace api {

ASInt32 PDETextGetNumRuns(PDEText text) { return static_cast<ASInt32>(TextOf(text).runs.size()); }

ASInt32 PDETextGetNumChars(PDEText text) { return TextOf(text).NumChars(); }

ASInt32 PDETextRunGetNumChars(PDEText text, ASInt32 runIndex) {
  TextElement& t = TextOf(text);
  return RunAt(t, runIndex).NumChars();
}

ASInt32 PDETextRunGetCharOffset(PDEText text, ASInt32 runIndex) {
  TextElement& t = TextOf(text);
  RunAt(t, runIndex);
  return t.RunFirstChar(static_cast<size_t>(runIndex));
}

ASInt32 PDETextGetText(PDEText text, ASUns32 flags, ASInt32 index, ASUns8* textBuffer) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  const std::string& bytes = t.runs[target.run].bytes;
  std::string part = target.isChar ? bytes.substr(target.ch.offset, target.byteEnd - target.ch.offset) : bytes;
  if (textBuffer) std::memcpy(textBuffer, part.data(), part.size());
  return static_cast<ASInt32>(part.size());
}

void PDETextGetBBox(PDEText text, ASUns32 flags, ASInt32 index, ASFixedRect* bbox) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  if (!bbox) return;
  *bbox = ToFixed(target.isChar ? target.ch.box : t.runs[target.run].BBox(t.matrix));
}

void PDETextGetTextMatrix(PDEText text, ASUns32 flags, ASInt32 index, ASFixedMatrix* matrix) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  if (!matrix) return;
  *matrix = ToFixed(target.isChar ? target.ch.textMatrix.Then(t.matrix) : t.RunMatrix(target.run));
}

PDEFont PDETextGetFont(PDEText text, ASUns32 flags, ASInt32 index) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  return LendFont(text, t.runs[target.run].text.font);
}

void PDETextGetGState(PDEText text, ASUns32 flags, ASInt32 index, PDEGraphicState* stateP, ASUns32 stateSize) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  if (!stateP) return;
  PDEGraphicState rec;
  ToRecord(t.runs[target.run].graphics, text, rec);
  std::memcpy(stateP, &rec, std::min<size_t>(stateSize, sizeof(rec)));
}

void PDETextGetTextState(PDEText text, ASUns32 flags, ASInt32 index, PDETextState* stateP, ASUns32 stateSize) {
  TextElement& t = TextOf(text);
  Target target = Find(t, flags, index);
  if (!stateP) return;
  PDETextState rec;
  ToRecord(t.runs[target.run].text, rec);
  std::memcpy(stateP, &rec, std::min<size_t>(stateSize, sizeof(rec)));
}

PDEText PDETextCreate() {
  PDEObject h = NewHandle(kPDEText);
  h->element = std::make_shared<TextElement>();
  return h;
}

void PDETextAdd(PDEText text, ASUns32 flags, ASInt32 index, const ASUns8* textBuffer, ASInt32 textLen, PDEFont font,
                const PDEGraphicState* gStateP, ASUns32 gStateSize, const PDETextState* tStateP, ASUns32 tStateSize,
                const ASFixedMatrix* textMatrixP, const ASFixedMatrix*) {
  TextElement& t = TextOf(text);
  if (!(flags & kPDETextRun)) throw host::Error(peErrBadParam);
  if (textLen < 0 || (textLen > 0 && !textBuffer)) throw host::Error(genErrBadParm);
  TextRun run;
  run.bytes.assign(reinterpret_cast<const char*>(textBuffer), static_cast<size_t>(textLen));
  PDEObject f = CheckKind(font, kPDEFont);
  if (f->font->Embedding()) {
    // Fonts made from system fonts take text as UTF-16 code units in the caller's memory order;
    // the content stores them big-endian, as their CIDs.
    const uint16_t probe = 1;
    if (*reinterpret_cast<const uint8_t*>(&probe) == 1) {
      for (size_t i = 0; i + 1 < run.bytes.size(); i += 2) std::swap(run.bytes[i], run.bytes[i + 1]);
    }
  }
  run.text.font = f->font;
  run.text.fontRes = ResourceRef{"F", f->font->Dict()};
  run.text.fontSize = 1.0;
  if (tStateP) {
    PDETextState rec;
    std::memset(&rec, 0, sizeof(rec));
    std::memcpy(&rec, tStateP, std::min<size_t>(tStateSize, sizeof(rec)));
    ApplyRecord(rec, run.text);
  }
  if (gStateP) {
    PDEGraphicState rec;
    std::memset(&rec, 0, sizeof(rec));
    std::memcpy(&rec, gStateP, std::min<size_t>(gStateSize, sizeof(rec)));
    run.graphics = FromRecord(rec);
  }
  if (textMatrixP) run.textMatrix = FromFixed(*textMatrixP);
  t.AddRun(index, std::move(run));
}

void PDETextReplaceChars(PDEText text, ASUns32 flags, ASInt32 index, const ASUns8* textBuffer, ASInt32 textLen) {
  TextElement& t = TextOf(text);
  if (textLen < 0 || (textLen > 0 && !textBuffer)) throw host::Error(genErrBadParm);
  Target target = Find(t, flags, index);
  std::string bytes(reinterpret_cast<const char*>(textBuffer), static_cast<size_t>(textLen));
  std::string& run = t.runs[target.run].bytes;
  if (target.isChar) {
    run.replace(target.ch.offset, target.byteEnd - target.ch.offset, bytes);
  } else {
    run = bytes;
  }
}

void PDETextRunSetTextMatrix(PDEText text, ASInt32 runIndex, const ASFixedMatrix* matrixP) {
  TextElement& t = TextOf(text);
  RunAt(t, runIndex);
  if (!matrixP) throw host::Error(genErrBadParm);
  t.SetRunMatrix(static_cast<size_t>(runIndex), FromFixed(*matrixP));
}

void PDETextRunSetGState(PDEText text, ASInt32 runIndex, const PDEGraphicState* stateP, ASUns32 stateSize) {
  TextElement& t = TextOf(text);
  TextRun& run = RunAt(t, runIndex);
  if (!stateP) throw host::Error(genErrBadParm);
  PDEGraphicState rec;
  std::memset(&rec, 0, sizeof(rec));
  std::memcpy(&rec, stateP, std::min<size_t>(stateSize, sizeof(rec)));
  run.graphics = FromRecord(rec);
}

void PDETextRunApplyEdit(PDEText text, ASInt32 runIndex, ASUns32) { RunAt(TextOf(text), runIndex); }

void PDETextSplitRunAt(PDEText text, ASInt32 splitLoc) {
  TextElement& t = TextOf(text);
  size_t run = 0;
  int inRun = 0;
  if (!t.FindChar(splitLoc, run, inRun)) throw host::Error(peErrBadIndex);
  // Characters are the font's: a run without one has no character boundary to split at.
  if (inRun > 0 && !t.runs[run].text.font) throw host::Error(peErrFontNotFound);
  t.SplitRunAt(splitLoc);
}

void PDETextRemove(PDEText text, ASUns32 flags, ASInt32 index, ASInt32 count) {
  TextElement& t = TextOf(text);
  if (count < 0) throw host::Error(peErrBadParam);
  if (flags & kPDETextChar) {
    // Characters go from the end backwards, so that earlier indices stay valid.
    for (ASInt32 i = index + count - 1; i >= index; --i) {
      Target target = Find(t, flags, i);
      t.runs[target.run].bytes.erase(target.ch.offset, target.byteEnd - target.ch.offset);
    }
    return;
  }
  if (index < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > t.runs.size()) throw host::Error(peErrBadIndex);
  t.runs.erase(t.runs.begin() + index, t.runs.begin() + index + count);
}

}  // namespace api
}  // namespace host
