// Image moments of a rendered page (CAcrobatPage::GetImageMoments): 59 doubles.
//   0..15   raw moments M[p][q] at 4p + q (p the power of x, q of y)
//   16..31  central moments at 16 + 4p + q
//   32..47  normalised central moments at 32 + 4p + q
//   49..54  Hu's invariants I1 to I6
//   57, 58  the centroid x and y
// Only moments of order 3 and less are filled; the rest stay 0.
#pragma once

struct PageImageMoments {
  double values[59];
};
