// Writing a document as another kind of file: its text as the word finder reads it, and its pages as PNG
// images rendered by poppler.
#pragma once

#include <string>
#include <vector>

#include "host/engine/pdf/Document.h"

namespace host {
namespace conversion {

// UTF-8 text: the words of each page in reading order, one line per text line, each page ended by a form
// feed.
std::string DocumentText(pdf::Document& doc);
// The files the pages go to: the path itself for a one-page document, else "<path without extension>-N
// <extension>" for page N (from 1).
std::vector<std::string> PageImagePaths(const std::string& output, int pageCount);
// Renders every page at `dpi` into the files of PageImagePaths; throws std::runtime_error saying why.
void WritePagesAsPng(pdf::Document& doc, const std::string& output, int dpi);

}  // namespace conversion
}  // namespace host
