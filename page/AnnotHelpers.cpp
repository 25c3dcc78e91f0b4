#include "page/AnnotHelpers.h"

#include "foundation/FixedGeometry.h"
#include "platform/hostapi/HostCalls.h"

bool GetAnnotRects(PDAnnot annot, CFixedRectArray& rects) {
  rects.RemoveAll();
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  const bool markup = subtype == ASAtomFromString("Highlight") || subtype == ASAtomFromString("StrikeOut") ||
                      subtype == ASAtomFromString("Underline") || subtype == ASAtomFromString("Squiggly");
  if (!markup) {
    ASFixedRect r;
    PDAnnotGetRect(annot, &r);
    rects.Add(r);
    return true;
  }
  const CosObj dict = PDAnnotGetCosObj(annot);
  const ASAtom key = ASAtomFromString("QuadPoints");
  if (!CosDictKnown(dict, key)) return true;
  const CosObj points = CosDictGet(dict, key);
  const ASTArraySize quads = CosArrayLength(points) / 8;
  for (ASTArraySize q = 0; q < quads; ++q) {
    ASFixed v[8];
    for (int i = 0; i < 8; ++i) v[i] = CosFixedValue(CosArrayGet(points, 8 * q + i));
    const ASFixedQuad quad{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    ASFixedRect r;
    GetQuadBoundingFixedRect(quad, r);
    rects.Add(r);
  }
  return true;
}
