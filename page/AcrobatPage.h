// CAcrobatPage: one host page and its editable content, held by a stack object. A page that comes
// through Attach is owned and given back by Close and by the destructor; one that comes through
// AttachBorrowed belongs to the caller.
//
// Content protocol: an operation acquires the content once (AcquireContent reuses content already held:
// acquisitions are not counted, so one release ends them all), works on it, and ends with ReleaseContent
// after reading (which writes back content marked changed) or CommitContent after editing.
//
// View space, in which every user-picked page area is given: the page as displayed at 100 % after its
// rotation, origin at the top-left corner of the displayed crop box, y downwards, in PDF points.
//
// The members are defined by topic: AcrobatPage.cpp (binding and content), PageGeometry.cpp,
// PageText.cpp, LayoutText.cpp, TextRunEdits.cpp, BatesText.cpp, ContentWalks.cpp, PageRendering.cpp,
// PageTests.cpp, FeatureCensus.cpp.
#pragma once

#include "foundation/CabinetAccess.h"
#include "page/PageRecords.h"
#include "platform/hostapi/HostTypes.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ui/CDC.h"

class CAcrobatElement;
class CPathObject;
class CColorValue;
class CLinkAppearance;
class CRegularExpression;
struct CImpositionPage;
struct PageImageMoments;

typedef CArray<ASFixed, ASFixed> CFixedArray;
typedef CArray<ASFixedPoint, const ASFixedPoint&> CFixedPointArray;
// Selection sets of the annotation removal: only the presence of a key counts.
typedef CMap<CStringW, LPCWSTR, int, int> CAnnotNameSet;
typedef CMap<ASInt32, ASInt32, int, int> CAnnotIdSet;
typedef CArray<PDColorValueRec, const PDColorValueRec&> CAnnotColorArray;

class CAcrobatPage {
 public:
  CAcrobatPage();
  virtual ~CAcrobatPage();
  CAcrobatPage(const CAcrobatPage&) = delete;
  CAcrobatPage& operator=(const CAcrobatPage&) = delete;

  // --- binding and content ---
  // Both give back what the wrapper held first (changed content is written).
  void Attach(PDPage page);
  void AttachBorrowed(PDPage page);
  // Forgets the page and the content flags without a host call.
  void Detach();
  // Gives back the content and an owned page; afterwards the wrapper holds no page, also when the host
  // raised.
  void Close();
  // False without a page or when the host gives no content.
  bool AcquireContent();
  // Writes back changed content, then releases it; false when nothing was held. No frame of its own.
  bool ReleaseContent();
  // Writes the content back whether changed or not, then releases it.
  bool CommitContent();
  PDPage GetPage() const { return m_pdPage; }
  PDEContent GetContent() const { return m_pdeContent; }

  // --- geometry ---
  // Without a page these answer false (boxes untouched), -1 or null.
  bool GetCropBox(ASFixedRect& box) const;
  bool GetMediaBox(ASFixedRect& box) const;
  // The host's bounding box of the page contents.
  bool GetBBox(ASFixedRect& box) const;
  // True only when the page dictionary has the box.
  bool GetArtBox(ASFixedRect& box) const;
  bool GetBleedBox(ASFixedRect& box) const;
  bool GetTrimBox(ASFixedRect& box) const;
  // The crop box with its edges permuted for the rotation; for 180 and 270 left exceeds right.
  bool GetViewCropBox(ASFixedRect& box) const;
  // These three need a page.
  ASInt16 GetRotate() const;
  PDTrans GetTransition() const;
  ASFixed GetDuration() const;
  bool HasTransition() const;
  // Wider than high as displayed.
  bool IsLandscape() const;
  int GetPageNumber() const;
  PDDoc GetDoc() const;
  int GetNumAnnots() const;
  bool PageToViewRect(const ASFixedRect& page, ASFixedRect& view) const;
  bool ViewToPageRect(const ASFixedRect& view, ASFixedRect& page) const;
  bool PageToViewPoint(const ASFixedPoint& page, ASFixedPoint& view) const;
  bool ViewToPagePoint(const ASFixedPoint& view, ASFixedPoint& page) const;
  // The union of the page-space boxes of the content elements (forms through their elements) and, when
  // asked, of the valid annotations' rectangles; false when there is none.
  bool GetContentBBox(ASFixedRect& box, bool includeAnnots);

  // --- page text (the caller's word finder of the page's document) ---
  // The words inside the view-space area (or all), each followed by a space or a line feed as its
  // attributes say; with annotation text, CR LF and the annotations' "Subj" and "Contents".
  bool GetTextW(PDWordFinder wordFinder, const ASFixedRect& viewArea, bool useArea, CStringW& text,
                bool includeAnnotText, double threshold);
  bool GetText(PDWordFinder wordFinder, const ASFixedRect& viewArea, bool useArea, CString& text,
               bool includeAnnotText);
  bool GetTextInRectW(PDWordFinder wordFinder, const CFixedRectArray& viewRects, bool useArea, CStringW& text,
                      bool includeAnnotText, double threshold);
  bool GetTextInRect(PDWordFinder wordFinder, const CFixedRectArray& viewRects, bool useArea, CString& text,
                     bool includeAnnotText);
  // One text per rectangle (words taken at an overlap of 0.5).
  bool GetTextInRects(PDWordFinder wordFinder, const CFixedRectArray& viewRects, CStringArray& texts,
                      bool includeAnnotText);
  // Page-space quadrilaterals, eight numbers each.
  bool GetTextInQuads(PDWordFinder wordFinder, const CFixedArray& numbers, CStringW& text, double threshold);
  // The text under a markup annotation's quadrilaterals (else its rectangle).
  bool GetMarkupAnnotText(PDAnnot annot, PDWordFinder wordFinder, CStringW& text);
  bool HasText(PDWordFinder wordFinder);
  bool GetAnnotText(CString& text, const ASFixedRect& viewArea, bool useArea, bool skipFreeText);
  bool GetAnnotTextBySubtype(CString& text, const ASFixedRect& viewArea, bool useArea, const CWordArray& subtypes);

  // --- layout text (LayoutText.cpp): the text runs of the content, independent of the word finder ---
  // Fills m_elements with one record per run meeting the view-space area (every run without one), in
  // reading order for the page rotation when asked. Each record holds its text element (forms' runs too)
  // until ClearElements; the page's content stays held.
  bool CollectElements(bool sort, const ASFixedRect* viewArea);
  void ClearElements();
  // Runs joined with spaces and CR LF from their geometry; with annotation text (FreeText included)
  // after a CR LF. Gives back content it acquired itself.
  bool GetLayoutText(bool sort, const ASFixedRect& viewArea, bool useArea, CString& text, bool includeAnnotText);
  // The same text (no annotations) and, in order, the parts it is made of; the content stays held for
  // edits of the parts' runs.
  void GetLayoutTextParts(bool sort, const ASFixedRect& viewArea, bool useArea, PageTextParts& parts, CString& text);

  // --- Bates text: the text of a Bates form in the content, else of a "BatesN" annotation ---
  bool GetBatesText(CString& text);

  // --- content walks and element access ---
  bool ForEachElement(ElementWalkProc proc, void* data);
  // The host's text edit on every run of every text element (flags 0), then the content committed; false
  // when the walk or the commit failed.
  bool ApplyTextEdit(ASUns32 flags);
  bool ForEachElementShallow(ElementWalkProc proc, void* data);
  bool RemoveElementsWhere(ElementWalkProc proc, void* data);
  // Leaves the content held for the caller's commit.
  bool ModifyElements(ElementWalkProc proc, void* data);
  bool ModifyAndReleaseElements(ElementWalkProc proc, void* data);
  // Top-level containers with the marked-content tag; the callback's third argument is the index.
  bool ForEachContainerWithTag(ASAtom tag, ElementWalkProc proc, void* data);
  bool RemoveContainersWithTag(ASAtom tag, ElementWalkProc proc, void* data);
  int CollectClipElements(CClipElementMap& map);
  int CollectClipElementsShallow(CClipElementMap& map);
  // -1 when the content cannot be acquired.
  int GetNumElements();
  void GetElement(int index, CAcrobatElement& element);
  void GetElementCopy(int index, CAcrobatElement& element);
  // Inserts after the index (0x7FFFFFFE appends).
  void AddElement(int index, CAcrobatElement& element);
  void RemoveElement(int index);
  bool AppendElementAndCommit(PDEElement element);
  // Removes every element and annotation; leaves the content held for the caller's commit.
  bool Clear();
  // Removes what lies wholly outside the page-space rectangle.
  bool CropToRect(const ASFixedRect& rect);
  CosDoc GetCosDoc() const;

  // --- rendering and bitmap measures ---
  // A 32-bit bitmap of the crop box, one pixel per `divisor` points, at least the minimum size.
  bool RenderToBitmap(CBitmap& bitmap, int divisor, int bitDepth, int minWidth, int minHeight);
  bool GetBitmapMD5(CString& md5, int divisor, int minWidth, int minHeight);
  // The share of white pixels of the crop box drawn at one pixel per 8 points (1.0 without a page).
  bool GetWhiteFraction(double& fraction);
  bool GetImageHash64(ASUns64& hash);
  bool GetImageMoments(PageImageMoments& moments, int divisor, int bitsPerPixel);
  // The page-space source area fitted into the device rectangle (left, top, right, bottom in pixels).
  bool DrawAreaToDC(CDC& dc, const ASFixedRect& source, const ASFixedRect& destination);
  bool DrawAreaRotatedToDC(CDC& dc, const ASFixedRect& source, const ASFixedRect& destination, ASInt16 rotation);
  void RenderAreaToBitmap(const ASFixedRect& area, double resolution, CBitmap& bitmap);
  // The page-space area drawn at the resolution into a new image element the caller owns (null when it
  // cannot be made): one bit per pixel gray, placed over the area (its row padding widening it, white)...
  PDEImage RenderAreaToGrayImage(const ASFixedRect& area, double resolution);
  // ...or RGB as the page is displayed (width padded white to a multiple of 32 pixels), Flate-compressed,
  // fitted into the destination rectangle, centred when asked.
  PDEImage RenderAreaToImage(const ASFixedRect& area, const ASFixedRect& destination, double resolution, bool centre);
  // The page rendered as by RenderToBitmap (at least 2 x 2 pixels) and written as a BMP file; false when it
  // cannot be rendered or the file cannot be written.
  bool SaveAsBitmap(const CString& path, int divisor, int bitDepth);

  // --- text run edits (TextRunEdits.cpp) ---
  // The runs whose characters lie inside the page-space rectangles (by their centres) are split off and
  // coloured, RGB and CMYK colours in their own space, others in DeviceGray; the content stays held for
  // the caller to give back. True when a run was recoloured.
  bool SetTextColorInRects(const CFixedRectArray& rects, const CColorValue& color);
  bool SetTextColorInRect(const ASFixedRect& rect, const CColorValue& color);
  // Every character becomes a run of its own; committed.
  bool SplitAllRunsPerChar();
  // Each run under a match of the pattern in the layout text is written again with its own text
  // translated to PDF text. Always false.
  bool RewriteRunsMatching(const char* pattern);
  // Reads the text of every text element's runs and discards it.
  void WalkRunTexts();

  // --- page tests ---
  // White share within the tolerance of 1.0 or of 0.0.
  bool IsBlank(double tolerance);
  bool IsBlankDefault() { return IsBlank(1e-9); }
  bool HasNoImages(ASFixedRect& rect);
  bool AreAllImagesCompressed(double ratio);
  // 53 counters, one per feature kind.
  bool GetFeatureCensus(CDWordArray& census);

  // --- drawing (PageDrawing.cpp); every drawing is appended after the last element unless said ---
  // Adds one object (usually a container) and commits; false without a page or content.
  bool AddPathObject(CPathObject& object);
  // A tagged container of one polyline or curve in the colour; the width rounds to whole points.
  bool DrawPolyCurve(const char* tag, const CColorValue& color, double lineWidth, const CFixedPointArray& points,
                     ASInt32 tagValue, ASFixed opacity);
  bool DrawPolyline(const char* tag, const CColorValue& color, double lineWidth, const CFixedPointArray& points,
                    ASInt32 tagValue, ASFixed opacity);
  bool DrawDashedPolyline(const char* tag, const CColorValue& color, double lineWidth, const CFixedPointArray& points,
                          ASInt32 tagValue, ASFixed opacity, const CDWordArray& dashes, ASInt32 dashPhase);
  // Up to eight marks around the rectangle, in a "CropMarks" container: f0 lower-left horizontal, f1
  // lower-left vertical, f2/f3 upper left, f4/f5 upper right, f6/f7 lower right.
  void DrawCropMarks(const ASFixedRect& rect, ASFixed gap, ASFixed length, bool f0, bool f1, bool f2, bool f3,
                     bool f4, bool f5, bool f6, bool f7);
  // Under everything else.
  void FillBackground(const CColorValue& color);
  // Margin widths as left, top, right, bottom of the record.
  void WhiteOutMargins(const ASFixedRect& margins);
  void DrawCropBoxCross();
  // A JPEG file as a 100-point square at (270, 72), described by its frame header; a file that cannot
  // be read or is no JPEG leaves the page as it was.
  void AddJpegImage(const char* path);
  // A copy of the image with new raw sample data (same attributes, matrix, colour space, soft mask,
  // graphic state and clip) appended to the content, which stays held for the caller's commit.
  void AppendImageWithNewData(PDEImage image, const ASUns8* data, ASInt32 length);
  // 14-point Arial lines, all starting at (x, y); under the existing content.
  void AddUnicodeTextLines(ASFixed x, ASFixed y, const CStringWArray& lines);
  // 12-point Helvetica lines from (x, y), each 12 points below the one before, filled and stroked
  // with the thinnest line by a text stamp; committed. False when the content cannot be acquired.
  bool AddText(ASFixed x, ASFixed y, const CStringArray& lines);
  bool AddTextW(ASFixed x, ASFixed y, const CStringWArray& lines);
  // The names the document model knows them by.
  bool AddTextLines(ASFixed x, ASFixed y, const CStringArray& lines) { return AddText(x, y, lines); }
  bool AddTextLinesW(ASFixed x, ASFixed y, const CStringWArray& lines) { return AddTextW(x, y, lines); }
  bool AppendContentFrom(CAcrobatPage& source, ASFixed dx, ASFixed dy);
  // Top-level elements (forms as a whole), clips, patterns and annotations.
  bool TransformContent(const ASFixedMatrix& matrix);
  // Marks the page with the key (an empty value) in its private data.
  bool SetPrivateString(const char* key);
  bool HasPrivateString(const char* key) const;
  bool SetCropBox(const ASFixedRect& box);
  // --- page setters (PageGeometry.cpp); the box setters answer false without a page ---
  bool SetMediaBox(const ASFixedRect& box);
  bool SetTrimBox(const ASFixedRect& box);
  bool SetArtBox(const ASFixedRect& box);
  bool SetBleedBox(const ASFixedRect& box);
  // Media, crop, trim, art and bleed box, in this order.
  bool SetAllBoxes(const ASFixedRect& box);
  void SetRotate(ASInt16 rotation);
  void SetDuration(ASFixed duration);
  void SetTransition(PDTrans transition);
  // --- content removal (ContentRemoval.cpp): top-level elements only ---
  bool RemoveAllElements();
  // Containers whose marked-content tag equals the tag (case-sensitive); true even when none matched.
  bool RemoveMarkedContent(const CString& tag);
  // The same containers and the first maxPaths top-level paths.
  bool RemoveMarkedContentAndPaths(const CString& tag, int maxPaths);
  // --- page-wide moves (PageDrawing.cpp); the caller commits ---
  bool MoveContent(ASFixed dx, ASFixed dy, const ASFixedRect& rect, bool flag);
  bool MoveAnnots(ASFixed dx, ASFixed dy);
  bool TransformAnnots(const ASFixedMatrix& matrix);
  // Concatenates the matrix to every pattern dictionary's "Matrix"; pattern streams stay.
  bool TransformPatterns(const ASFixedMatrix& matrix);
  // Every element the deep walk visits, the clips, the patterns and the annotations.
  void ScaleContent(double sx, double sy);
  bool ScaleAnnots(double sx, double sy);
  // Counter-clockwise degrees about a point of the crop box: 0 its centre, 1 top left, 2 top right, 3
  // bottom left, 4 bottom right. Commits.
  void RotateContentAroundAnchor(double degrees, int anchor);
  // --- placing pages (PagePlacement.cpp); called on the target ---
  bool CopyContentFrom(CAcrobatPage& source);
  bool CopyContentAndAnnotsFrom(CAcrobatPage& source, const ASFixedRect& rect, bool adaptCropBox);
  bool PlacePageAsForm(CAcrobatPage& source);
  bool PlacePageAsFormWithMatrix(CAcrobatPage& source, const ASFixedMatrix& matrix);
  bool PlacePageAsFormInRect(CAcrobatPage& source, const ASFixedMatrix& matrix, const ASFixedRect& clip);
  void ImposePageInCell(CAcrobatPage& source, const CImpositionPage& cell);
  bool GetFitScale(const ASFixedRect& destination, const ASFixedRect& source, double& sx, double& sy);
  // Rows upwards from (x0, y0), each placement clipped to the source crop box; marks 9 points out.
  bool PlacePageInGrid(CAcrobatPage& source, double scale, double x0, double y0, double gapX, double gapY, int rows,
                       int columns, bool cropMarks, double markLength);
  // --- annotations (PageAnnots.cpp) ---
  // Moves "QuadPoints" and the rectangle of the annotation at the index.
  void MoveAnnot(int index, double dx, double dy);
  void ScaleAnnot(int index, double sx, double sy);
  void TransformAnnot(int index, const ASFixedMatrix& matrix);
  // A copy of an annotation of any page on this one, moved by (dx, dy).
  bool CopyAnnot(PDAnnot source, ASFixed dx, ASFixed dy);
  bool AddAnnot(PDAnnot annot);
  void GetAnnot(PDAnnot& annot, int index) const;
  // False without a page; the host raises for an index off the page.
  bool RemoveAnnot(int index);

  // --- annotation creation (AnnotCreation.cpp); m_lastAnnot holds the latest one made ---
  // Texts are written when not empty; the rectangle is set as given after the annotation is on the page
  // (it is made over the normalised one). Host errors pass to the caller's frame.
  bool CreateAnnot(ASAtom subtype, const CStringW& title, const CStringW& subject, const CStringW& contents,
                   const CColorValue& color, double lineWidth, const ASFixedRect& rect, const CFixedArray& quads);
  // One quadrilateral from the rectangle by the page rotation; with skipIfCovered nothing is made over a
  // rectangle that an annotation of the same subtype already contains.
  bool AddMarkupAnnot(ASAtom subtype, const CStringW& title, const CStringW& subject, const CStringW& contents,
                      const CColorValue& color, double lineWidth, const ASFixedRect& rect, bool skipIfCovered);
  bool AddHighlightAnnot(const CColorValue& color, const ASFixedRect& rect, const CStringW& title,
                         const CStringW& subject, const CStringW& contents);
  // Exactly eight numbers: x1 y1 .. x4 y4.
  bool AddQuadMarkupAnnot(const char* subtype, const CColorValue& color, const CFixedArray& quad);
  // A band of half thickness h around the segment, longer by h/2 at both ends; false under 1 point.
  bool AddBandMarkupAnnot(const char* subtype, const CColorValue& color, double x1, double y1, double x2, double y2,
                          double h);
  // One highlight band per nearly straight stretch of the polyline.
  bool HighlightPolyline(const CColorValue& color, double thickness, const CFixedPointArray& points);
  bool AddFreeTextAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                        const CColorValue& color, const ASFixedRect& rect);
  bool AddTypewriterAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                          const CColorValue& color, const ASFixedRect& rect);
  bool AddTextNoteAnnot(const CStringW& title, const CStringW& subject, const CStringW& contents,
                        const CColorValue& color, const ASFixedRect& rect);
  // A filled "Circle" of the radius (at least one point); the undo tag is not used.
  bool AddDotAnnot(const CColorValue& color, double radius, const ASFixedPoint& center, ASUns32 undoTag,
                   ASFixed opacity);
  bool AddInkAnnot(const CColorValue& color, double lineWidth, const CFixedPointArray& points, ASUns32 undoTag,
                   ASFixed opacity);
  // A push-button field named "Tooltip<n>" whose caption is the text.
  bool AddTooltipButton(const ASFixedRect& rect, const CStringW& caption);
  // False when skipped, when the host gives no widget or raises.
  bool AddTooltipButtonEx(const ASFixedRect& rect, const CStringW& caption, const CLinkAppearance& appearance,
                          bool skipIfCovered);

  // --- annotation selection and removal (AnnotRemoval.cpp) ---
  // The page index of the annotation's pop-up; -1 and false without one.
  bool GetPopupIndex(int index, int& popupIndex);
  // From the last annotation down: removed when its object number, its "IT" or its subtype is in a set,
  // among those of a listed colour (any colour for an empty list) whose text matches the pattern when
  // asked; with removePopups 1 their pop-ups go too.
  bool RemoveMatchingAnnots(const CAnnotNameSet& subtypes, const CAnnotNameSet& intents, const CAnnotIdSet& ids,
                            int removePopups, const CAnnotColorArray& colors, bool usePattern,
                            CRegularExpression* pattern);
  bool RemoveAnnotsByKeys(const CAnnotNameSet& subtypes, const CAnnotNameSet& intents, const CAnnotIdSet& ids,
                          int removePopups);
  void RemoveAnnotsInRect(const ASFixedRect& rect, double threshold, const char* subtype, bool anySubtype,
                          int& count);
  bool HasNoLinkOverRect(const ASFixedRect& rect);
  bool HasAnnotOverRect(const ASFixedRect& rect);
  bool GetAnnotQuadPoints(PDAnnot annot, CFixedArray& numbers);
  // Colour mode 0 ignores the colour; 1 changes only annotations of the colour; any other inverts both
  // flags for the others.
  bool SetAnnotVisibilityAndLock(ASAtom subtype, const CColorValue& color, int colorMode, bool visible, bool locked,
                                 bool changeVisibility, bool changeLock);

  // Fields, in the order the page model keeps them.
  CPageElementItemArray m_elements;
  PDPage m_pdPage;
  PDEContent m_pdeContent;
  bool m_bContentAcquired;
  bool m_bBorrowed;
  bool m_bContentChanged;
  PDAnnot m_lastAnnot;
  ASFixedRect m_clipRect;
  bool m_bClipSet;

 private:
  bool GetNamedBox(const char* name, ASFixedRect& box) const;
  bool WalkAcquired(bool (*walk)(const ASFixedMatrix&, PDEContent, ElementWalkProc, void*), ElementWalkProc proc,
                    void* data);
  int CollectClips(CClipElementMap& map, bool shallow);
  bool ContainersWithTag(ASAtom tag, ElementWalkProc proc, void* data, bool remove);
  template <typename Work>
  void WithElementAt(Work work);
  template <typename Wanted>
  bool CollectAnnotText(CString& text, const ASFixedRect& viewArea, bool useArea, Wanted wanted);
};

// Empties the array, then appends x and y of the four points in fixed point.
void MakeQuadPoints(CFixedArray& quad, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                    double y4);
