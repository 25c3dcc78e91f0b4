// What a document view's page view was asked to do beyond going to a page: operations bracketing
// changes, its zoom, the selection made on it, the rectangle it was scrolled to, and its redraws. Tests
// read it.
#pragma once

#include <memory>
#include <vector>

#include "platform/hostapi/HostTypes.h"

namespace host {
namespace ui {

// Selection data made by AVPageViewCreateSelectionData: a rectangle on one page; a text selection
// (SetTextSelection, PDDocCreateTextSelect) also holds its words' quadrilaterals, and the rectangle bounds
// them.
struct SelectionData {
  ASAtom type = ASAtomNull;
  ASInt32 page = -1;
  ASFixedRect rect{};
  std::vector<ASFixedQuad> quads;
  PDDoc doc = nullptr;  // a text selection made for a document (PDDocCreateTextSelect), until a view takes it
};

struct PageViewState {
  int openOperations = 0;
  int operations = 0;  // operations begun so far
  std::vector<std::unique_ptr<SelectionData>> madeSelections;  // made, not yet set
  AVZoomType zoomType = AVZoomNoVary;
  ASFixed zoom = 0x10000;  // the scale device space follows
  bool revealed = false;
  AVDevRect revealedRect{};
  bool revealFavorLeft = false;
  bool revealFavorTop = false;
  ASInt16 revealMargin = 0;
  bool invalid = false;  // marked for redrawing
  int draws = 0;
};

struct ViewSelection {
  std::unique_ptr<SelectionData> data;
  bool highlighted = false;
};

// Makes the quadrilaterals (page space, of the page index) the view's selection of type "Text", as a
// user's selection of words would; there is no interactive selection. The selection's handle.
PDTextSelect SetTextSelection(AVDoc view, ASInt32 page, const std::vector<ASFixedQuad>& quads, bool highlight);

// The page view's device space (the view's scale, rotation applied, origin top left of the displayed crop
// box).
AVDevRect PageRectToDevice(AVPageView pageView, const ASFixedRect& rect);

}  // namespace ui
}  // namespace host
