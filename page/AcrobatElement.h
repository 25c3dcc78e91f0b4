// CAcrobatElement: one element of a page's editable content, held without owning it unless it is a copy
// the wrapper made itself (AttachCopy). CPDEText is the same for a text element, whose geometry lives in
// the text matrices of its runs. Nothing here acquires or commits page content: the caller holds the
// content and commits it after a change.
#pragma once

#include "platform/hostapi/HostTypes.h"

class CAcrobatElement {
 public:
  CAcrobatElement();
  explicit CAcrobatElement(PDEElement element);
  virtual ~CAcrobatElement();
  CAcrobatElement(const CAcrobatElement&) = delete;
  CAcrobatElement& operator=(const CAcrobatElement&) = delete;

  // Releases an owned copy; a borrowed element stays held.
  void Release();
  // Borrowed: never released by the wrapper.
  void Attach(PDEElement element);
  // A copy made by the host (PDEElementCopy, flags 1), owned.
  void AttachCopy(PDEElement element);
  PDEElement GetElement() const { return m_element; }
  bool IsOwned() const { return m_owned; }

  // The host's element type; 18 when no element is held.
  int GetType() const;
  // The element's box (for text the union of its run boxes), mapped through the matrix and normalised
  // when one is given; false without an element, without a box or for an invalid box.
  bool GetBBox(ASFixedRect* box, const ASFixedMatrix* matrix) const;
  bool GetBBox(ASFixedRect* box) const { return GetBBox(box, nullptr); }
  // The union of the boxes of the runs that have characters and a size; false when there is none.
  bool GetTextRunsBBox(ASFixedRect* box) const;
  // Shared edges count.
  bool IntersectsRect(const ASFixedRect& rect, const ASFixedMatrix* matrix) const;
  bool IsAtPoint(ASFixedPoint point) const;
  bool IsAtRect(ASFixedRect rect) const;
  // Removes every element of the element's clip.
  bool RemoveClip();

  // Text through its runs; containers and groups are left alone; everything else through its matrix.
  // False without an element or when the host raised (what it changed stays changed).
  virtual bool Move(ASFixed dx, ASFixed dy);
  virtual bool Scale(double sx, double sy);
  virtual bool SetPosition(ASFixed x, ASFixed y);
  virtual bool Transform(const ASFixedMatrix& matrix);

 protected:
  PDEElement m_element;
  bool m_owned;
};

// A text element: the four operations act on the text matrix of every run.
class CPDEText : public CAcrobatElement {
 public:
  CPDEText();
  ~CPDEText() override;

  int GetNumRuns() const;
  bool Move(ASFixed dx, ASFixed dy) override;
  bool Scale(double sx, double sy) override;
  bool SetPosition(ASFixed x, ASFixed y) override;
  bool Transform(const ASFixedMatrix& matrix) override;
};
