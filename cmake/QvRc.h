// The resource compiler: turns resource scripts (the Windows resource-script syntax: DIALOG/DIALOGEX with
// their controls, STRINGTABLE, MENU, and file resources such as HTML pages and bitmaps) into C++ tables
// (platform/mfc/ui/ResourceTables.h) that register themselves with the class-library layer. The build runs
// it as the program qv_rc (QvRcMain.cpp).
//
// Symbols come from the scripts' own #define lines and the headers they #include, and from the Windows
// style and id constants.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qvrc {

// The bytes of a file that a script names (itself, an #include, a file resource); throws
// std::runtime_error when there is no such file.
using FileReader = std::function<std::string(const std::string& path)>;
std::string ReadFileFromDisk(const std::string& path);

// The C++ source of the module's tables. A mistake in a script, a script that ends inside a statement and
// a file that cannot be read throw std::runtime_error naming the file and line.
std::string CompileResourceScripts(const std::string& module, const std::vector<std::string>& scripts,
                                   const FileReader& read = ReadFileFromDisk);

}  // namespace qvrc
