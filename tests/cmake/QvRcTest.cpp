// The resource compiler over scripts held in memory: what it makes of a small script, and a clear error,
// never a hang, for a script that ends early or includes itself.
#include "cmake/QvRc.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "ProgramRun.h"
#include "TempTree.h"

namespace {

// Compiles "main.rc" from the given files; the error text, or the generated source after "OK\n".
std::string Compile(const std::map<std::string, std::string>& files) {
  try {
    return "OK\n" + qvrc::CompileResourceScripts("probe", {"dir/main.rc"}, [&](const std::string& path) {
             auto found = files.find(path);
             if (found == files.end()) throw std::runtime_error("cannot read " + path);
             return found->second;
           });
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(ResourceCompiler, ScriptBecomesTables) {
  const std::string out = Compile({{"dir/main.rc", "#include \"ids.h\"\n"
                                                   "STRINGTABLE\nBEGIN\n  IDS_HELLO \"Hello \"\"you\"\"\"\nEND\n"
                                                   "IDR_MENU MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n"
                                                   "    MENUITEM \"&Open\", 7, GRAYED\n  END\nEND\n"},
                                   {"dir/ids.h", "#define IDS_HELLO (40 | 2)\n#define IDR_MENU 300\n"}});
  ASSERT_EQ(out.rfind("OK\n", 0), 0u) << out;
  EXPECT_NE(out.find("{42u, \"Hello \\\"you\\\"\"}"), std::string::npos) << out;
  EXPECT_NE(out.find("{1, \"&Open\", 7u, 1u}"), std::string::npos) << out;
  EXPECT_NE(out.find("{300u, kMenuItems0, 2}"), std::string::npos) << out;
}

TEST(ResourceCompiler, ScriptsThatEndEarlyOrNestForEverFailWithTheFileAndLine) {
  const struct {
    std::string script;
    const char* error;
  } cases[] = {
      {"STRINGTABLE", "dir/main.rc:1: the input ends inside STRINGTABLE"},
      {"STRINGTABLE\nBEGIN\n  1 \"one\"\n", "dir/main.rc:3: the input ends inside STRINGTABLE"},
      {"5 MENU", "dir/main.rc:1: the input ends inside MENU 5"},
      {"5 MENU\nBEGIN\n POPUP \"x\"\n BEGIN\n", "dir/main.rc:4: the input ends inside MENU 5"},
      {"9 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0\n", "dir/main.rc:3: the input ends inside DIALOG 9"},
      {"1 TEXTINCLUDE\nBEGIN\n  \"x\"\n", "dir/main.rc:3: the input ends inside TEXTINCLUDE 1"},
      {"#include \"main.rc\"\n", "dir/main.rc:1: #include of a file that is including it (main.rc)"},
      {"#include \"a.h\"\n", "dir/b.h:1: #include of a file that is including it (../dir/a.h)"},
      {"#include \"h0.h\"\n", "dir/h31.h:1: #include nested too deeply (h32.h)"},
      {"#define A B\n#define B A\nSTRINGTABLE BEGIN A \"a\" END\n", "is defined by itself"},
      {"STRINGTABLE BEGIN " + std::string(5000, '(') + " \"a\" END\n", "expression nested too deeply"},
      {"1 HTML \"page.htm\"\n", "cannot read dir/page.htm"},
  };
  for (const auto& c : cases) {
    std::map<std::string, std::string> files = {
        {"dir/main.rc", c.script}, {"dir/a.h", "#include \"b.h\"\n"}, {"dir/b.h", "#include \"../dir/a.h\"\n"}};
    for (int i = 0; i < 40; ++i)
      files["dir/h" + std::to_string(i) + ".h"] = "#include \"h" + std::to_string(i + 1) + ".h\"\n";
    const std::string error = Compile(files);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << "\n -> " << error;
    EXPECT_NE(error.rfind("OK\n", 0), 0u) << c.script;
  }
}

// The program the build runs: a mistake stops the build with the file and line, and nothing is written.
TEST(ResourceCompiler, ProgramNamesTheLineOfAMistakeAndWritesNothing) {
  qvtest::TempTree tree;
  tree.Write("bad.rc", "#define IDD_X 7\nIDD_X DIALOGEX 0, 0, 10, 10\nBEGIN\n  EDITTEXT IDC_NOPE,1,2,3,4\nEND\n");
  const qvtest::ProgramRun run =
      qvtest::RunProgram({QV_BINARY_DIR "/bin/qv_rc", "m", tree.Linux("out.cpp"), tree.Linux("bad.rc")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "qv_rc: " + tree.Linux("bad.rc") + ":4: unknown symbol IDC_NOPE\n");
  EXPECT_FALSE(tree.Exists("out.cpp"));
}

}  // namespace
