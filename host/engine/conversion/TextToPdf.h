// Plain text laid out on Letter pages in a monospaced font embedded from the system's fonts (any script
// the font covers; a character it lacks prints as "?"). The bytes are read as UTF-16 or UTF-8 when a
// byte-order mark or valid UTF-8 says so, else as Windows-1252; long lines wrap, tabs stop every eight
// columns and a form feed starts a new page (form feeds in a row, or one before any text, make one break
// and no empty page). A text that needs more than 10000 pages is refused.
#pragma once

#include <string>

namespace host {
namespace conversion {

// The text of the bytes, as UTF-32.
std::u32string DecodePlainText(const std::string& bytes);
// Writes the PDF; throws std::runtime_error saying why when no font can be had or the file not written.
void WriteTextAsPdf(const std::u32string& text, const std::string& output);

}  // namespace conversion
}  // namespace host
