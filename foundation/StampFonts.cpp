#include "foundation/StampFonts.h"

namespace {

const char* const kStampFonts[14][2] = {
    {"Times-Roman", "Times New Roman"},
    {"Times-Bold", "Times New Roman Bold"},
    {"Times-Italic", "Times New Roman Italic"},
    {"Times-BoldItalic", "Times New Roman Bold Italic"},
    {"Helvetica", "Arial"},
    {"Helvetica-Bold", "Arial Bold"},
    {"Helvetica-Oblique", "Arial Italic"},
    {"Helvetica-BoldOblique", "Arial Bold Italic"},
    {"Courier", "Courier New"},
    {"Courier-Bold", "Courier New Bold"},
    {"Courier-Oblique", "Courier New Italic"},
    {"Courier-BoldOblique", "Courier New Bold Italic"},
    {"Symbol", "Symbol"},
    {"ZapfDingbats", "ZapfDingbats"},
};

}  // namespace

const char* GetBase14FontName(int index) { return index >= 0 && index < 14 ? kStampFonts[index][0] : nullptr; }

const char* GetWindowsFontName(int index) { return index >= 0 && index < 14 ? kStampFonts[index][1] : nullptr; }
