// The codeword patterns of the PDF417 symbology.
#pragma once

// kPdf417ClusterWidths[cluster][codeword]: the eight element widths as decimal digits, most significant first.
extern const int kPdf417ClusterWidths[3][929];
