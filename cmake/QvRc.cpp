#include "cmake/QvRc.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win/WinControls.h"
#include "platform/win/WinWindow.h"

namespace {

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;
  long long value = 0;
  std::string file;
  int line = 0;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

std::string Dir(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Scripts include headers that include others; a script that includes itself ends here.
const int kMaxIncludeDepth = 32;
// Parentheses, signs and symbols defined by symbols: deeper than any script needs, shallow enough for the
// stack.
const int kMaxExpressionDepth = 200;

#define K(x) {#x, static_cast<long long>(x)}
const std::map<std::string, long long> kBuiltins = {
    K(WS_OVERLAPPED), K(WS_POPUP), K(WS_CHILD), K(WS_MINIMIZE), K(WS_VISIBLE), K(WS_DISABLED), K(WS_CLIPSIBLINGS),
    K(WS_CLIPCHILDREN), K(WS_MAXIMIZE), K(WS_CAPTION), K(WS_BORDER), K(WS_DLGFRAME), K(WS_VSCROLL), K(WS_HSCROLL),
    K(WS_SYSMENU), K(WS_THICKFRAME), K(WS_GROUP), K(WS_TABSTOP), K(WS_MINIMIZEBOX), K(WS_MAXIMIZEBOX),
    K(WS_OVERLAPPEDWINDOW), K(WS_EX_DLGMODALFRAME), K(WS_EX_TOPMOST), K(WS_EX_TRANSPARENT), K(WS_EX_TOOLWINDOW),
    K(WS_EX_CLIENTEDGE), K(WS_EX_STATICEDGE), K(DS_SETFONT), K(DS_MODALFRAME), K(DS_3DLOOK), K(DS_FIXEDSYS),
    K(DS_CENTER), K(DS_SHELLFONT), K(BS_PUSHBUTTON), K(BS_DEFPUSHBUTTON), K(BS_CHECKBOX), K(BS_AUTOCHECKBOX),
    K(BS_RADIOBUTTON), K(BS_3STATE), K(BS_AUTO3STATE), K(BS_GROUPBOX), K(BS_AUTORADIOBUTTON), K(BS_OWNERDRAW),
    K(BS_LEFTTEXT), K(BS_BITMAP), K(BS_ICON), K(BS_MULTILINE), K(SS_LEFT), K(SS_CENTER), K(SS_RIGHT), K(SS_ICON),
    K(SS_BLACKRECT), K(SS_ETCHEDHORZ), K(SS_BITMAP), K(SS_NOTIFY), K(SS_CENTERIMAGE), K(SS_SUNKEN), K(ES_LEFT),
    K(ES_CENTER), K(ES_RIGHT), K(ES_MULTILINE), K(ES_UPPERCASE), K(ES_LOWERCASE), K(ES_PASSWORD), K(ES_AUTOVSCROLL),
    K(ES_AUTOHSCROLL), K(ES_NOHIDESEL), K(ES_READONLY), K(ES_WANTRETURN), K(ES_NUMBER), K(CBS_SIMPLE),
    K(CBS_DROPDOWN), K(CBS_DROPDOWNLIST), K(CBS_OWNERDRAWFIXED), K(CBS_AUTOHSCROLL), K(CBS_SORT), K(CBS_HASSTRINGS),
    K(LBS_NOTIFY), K(LBS_SORT), K(LBS_MULTIPLESEL), K(LBS_HASSTRINGS), K(LBS_NOINTEGRALHEIGHT), K(LBS_EXTENDEDSEL),
    K(LBS_STANDARD), K(LVS_ICON), K(LVS_REPORT), K(LVS_SMALLICON), K(LVS_LIST), K(LVS_SINGLESEL),
    K(LVS_SHOWSELALWAYS), K(LVS_SORTASCENDING), K(LVS_EDITLABELS), K(LVS_NOSCROLL), K(LVS_NOCOLUMNHEADER),
    K(TVS_HASBUTTONS), K(TVS_HASLINES), K(TVS_LINESATROOT), K(TVS_EDITLABELS), K(TVS_SHOWSELALWAYS),
    K(TVS_CHECKBOXES), K(UDS_WRAP), K(UDS_SETBUDDYINT), K(UDS_ALIGNRIGHT), K(UDS_AUTOBUDDY), K(UDS_ARROWKEYS),
    K(UDS_NOTHOUSANDS), K(PBS_SMOOTH), K(TTS_ALWAYSTIP), K(TTS_NOPREFIX), K(TTS_BALLOON), K(IDOK), K(IDCANCEL),
    K(IDABORT), K(IDRETRY), K(IDIGNORE), K(IDYES), K(IDNO), K(IDCLOSE), K(IDHELP), K(IDC_STATIC),
    K(BS_LEFT), K(BS_RIGHT), K(BS_CENTER), K(BS_TOP), K(BS_BOTTOM), K(BS_VCENTER), K(BS_PUSHLIKE), K(BS_NOTIFY),
    K(BS_FLAT), K(SS_GRAYRECT), K(SS_WHITERECT), K(SS_BLACKFRAME), K(SS_GRAYFRAME), K(SS_WHITEFRAME), K(SS_SIMPLE),
    K(SS_LEFTNOWORDWRAP), K(SS_OWNERDRAW), K(SS_ENHMETAFILE), K(SS_ETCHEDVERT), K(SS_ETCHEDFRAME), K(SS_NOPREFIX),
    K(SS_REALSIZEIMAGE), K(SS_ENDELLIPSIS), K(SS_PATHELLIPSIS), K(SS_WORDELLIPSIS), K(ES_OEMCONVERT),
    K(CBS_OWNERDRAWVARIABLE), K(CBS_OEMCONVERT), K(CBS_NOINTEGRALHEIGHT), K(CBS_DISABLENOSCROLL), K(CBS_UPPERCASE),
    K(CBS_LOWERCASE), K(LBS_NOREDRAW), K(LBS_OWNERDRAWFIXED), K(LBS_USETABSTOPS), K(LBS_MULTICOLUMN),
    K(LBS_WANTKEYBOARDINPUT), K(LBS_DISABLENOSCROLL), K(LBS_NOSEL), K(LVS_SHAREIMAGELISTS), K(LVS_NOLABELWRAP),
    K(LVS_AUTOARRANGE), K(LVS_ALIGNTOP), K(LVS_ALIGNLEFT), K(LVS_OWNERDATA), K(LVS_NOSORTHEADER),
    K(TVS_DISABLEDRAGDROP), K(TVS_RTLREADING), K(TVS_NOTOOLTIPS), K(TVS_TRACKSELECT), K(TVS_SINGLEEXPAND),
    K(TVS_INFOTIP), K(TVS_FULLROWSELECT), K(UDS_HORZ), K(UDS_HOTTRACK), K(PBS_VERTICAL), K(PBS_MARQUEE),
    K(DS_ABSALIGN), K(DS_SYSMODAL), K(DS_LOCALEDIT), K(DS_NOIDLEMSG), K(DS_SETFOREGROUND), K(DS_CONTROL),
    K(DS_CONTEXTHELP), K(WS_EX_NOPARENTNOTIFY), K(WS_EX_ACCEPTFILES), K(WS_EX_WINDOWEDGE), K(WS_EX_CONTEXTHELP),
    K(WS_EX_RIGHT), K(WS_EX_LEFT), K(WS_EX_LTRREADING), K(WS_EX_CONTROLPARENT), K(WS_EX_APPWINDOW), K(WS_POPUPWINDOW),
    K(SBS_HORZ), K(SBS_VERT),
    {"ES_SUNKEN", 0x4000}, {"ES_SAVESEL", 0x8000}, {"ES_DISABLENOSCROLL", 0x2000}, {"ES_SELECTIONBAR", 0x01000000},
    {"LANG_NEUTRAL", 0}, {"LANG_ENGLISH", 9}, {"SUBLANG_NEUTRAL", 0}, {"SUBLANG_DEFAULT", 1},
    {"SUBLANG_ENGLISH_US", 1}};
#undef K

struct ControlOut {
  std::string cls, text;
  long long id = 0, style = 0, exStyle = 0, x = 0, y = 0, cx = 0, cy = 0;
};
struct DialogOut {
  long long id = 0;
  std::string caption, font;
  long long style = 0, exStyle = 0, x = 0, y = 0, cx = 0, cy = 0, fontSize = 0;
  std::vector<ControlOut> controls;
};
struct MenuItemOut {
  int depth = 0;
  std::string text;
  long long id = 0, flags = 0;
};
struct MenuOut {
  long long id = 0;
  std::vector<MenuItemOut> items;
};
struct RawOut {
  long long id = 0;
  std::string type, bytes;
};

class Compiler {
 public:
  explicit Compiler(const qvrc::FileReader& read) : m_read(read) {}

  void Script(const std::string& path) {
    Lex(path, 0);
    m_pos = 0;
    while (Peek().kind != Token::End) Statement();
    m_tokens.clear();
  }

  std::map<long long, std::string> strings;
  std::vector<DialogOut> dialogs;
  std::vector<MenuOut> menus;
  std::vector<RawOut> raw;

 private:
  const qvrc::FileReader& m_read;
  std::map<std::string, std::string> m_defines;  // name -> replacement text
  std::vector<Token> m_tokens;
  size_t m_pos = 0;
  std::string m_statement;  // what the statement being read is, for the error at a premature end
  std::vector<std::string> m_including;  // the files being read, each including the next

  // Preprocessing: #define and #include are honoured, conditional blocks for the resource editor skipped.
  void Lex(const std::string& path, int depth) {
    std::string text = m_read(path);
    m_including.push_back(std::filesystem::path(path).lexically_normal().string());
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<bool> active;
    while (std::getline(in, line)) {
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      while (!line.empty() && line.back() == '\\') {
        std::string more;
        if (!std::getline(in, more)) break;
        ++lineNo;
        line.pop_back();
        line += more;
      }
      size_t first = line.find_first_not_of(" \t");
      bool on = true;
      for (bool a : active) on = on && a;
      if (first != std::string::npos && line[first] == '#') {
        std::istringstream d(line.substr(first + 1));
        std::string directive;
        d >> directive;
        if (directive == "ifdef" || directive == "ifndef") {
          std::string name;
          d >> name;
          bool defined = m_defines.count(name) != 0 && name != "APSTUDIO_INVOKED";
          active.push_back(directive == "ifdef" ? defined : !defined);
        } else if (directive == "if") {
          std::string rest;
          std::getline(d, rest);
          active.push_back(rest.find_first_not_of(" \t0") != std::string::npos);
        } else if (directive == "else") {
          if (!active.empty()) active.back() = !active.back();
        } else if (directive == "endif") {
          if (!active.empty()) active.pop_back();
        } else if (!on) {
          continue;
        } else if (directive == "define") {
          std::string name, value;
          d >> name;
          std::getline(d, value);
          size_t comment = value.find("//");
          if (comment != std::string::npos) value.erase(comment);
          m_defines[name] = value;
        } else if (directive == "undef") {
          std::string name;
          d >> name;
          m_defines.erase(name);
        } else if (directive == "include") {
          std::string rest;
          std::getline(d, rest);
          size_t a = rest.find_first_of("\"<");
          size_t b = rest.find_last_of("\">");
          if (a == std::string::npos || b <= a) Fail(path, lineNo, "bad #include");
          std::string name = rest.substr(a + 1, b - a - 1);
          if (rest[a] == '<') continue;  // system headers: their constants are built in
          if (depth >= kMaxIncludeDepth) Fail(path, lineNo, "#include nested too deeply (" + name + ")");
          std::string included = std::filesystem::path(Dir(path) + "/" + name).lexically_normal().string();
          if (std::find(m_including.begin(), m_including.end(), included) != m_including.end())
            Fail(path, lineNo, "#include of a file that is including it (" + name + ")");
          // The class library's and the system's own resource headers: their constants are built in.
          static const char* const kSystemHeaders[] = {"afxres.h", "winres.h", "windows.h", "commctrl.h",
                                                       "richedit.h", "winresrc.h", "afxribbon.rc"};
          bool system = false;
          for (const char* h : kSystemHeaders) system = system || strcasecmp(h, name.c_str()) == 0;
          if (system && !std::ifstream(included)) continue;
          std::vector<Token> saved;
          saved.swap(m_tokens);
          Lex(included, depth + 1);  // headers hold #defines only; tokens of their own are not resources
          saved.swap(m_tokens);
        }
        continue;
      }
      if (!on) continue;
      Tokenize(line, path, lineNo);
    }
    m_including.pop_back();
    m_tokens.push_back(Token{Token::End, "", 0, path, lineNo});
  }

  void Tokenize(const std::string& line, const std::string& file, int lineNo) {
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        return;
      } else if (c == '"') {
        std::string s;
        ++i;
        while (true) {
          if (i >= line.size()) Fail(file, lineNo, "unterminated string");
          char d = line[i];
          if (d == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
              s += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (d == '\\' && i + 1 < line.size()) {
            char e = line[i + 1];
            i += 2;
            switch (e) {
              case 'n':
                s += '\n';
                break;
              case 't':
                s += '\t';
                break;
              case 'r':
                s += '\r';
                break;
              case 'a':
                s += '\b';
                break;
              case '0':
                s += '\0';
                break;
              default:
                s += e;
                break;
            }
            continue;
          }
          s += d;
          ++i;
        }
        m_tokens.push_back(Token{Token::String, s, 0, file, lineNo});
      } else if ((c >= '0' && c <= '9')) {
        size_t j = i;
        while (j < line.size() && (isalnum(static_cast<unsigned char>(line[j])))) ++j;
        std::string num = line.substr(i, j - i);
        while (!num.empty() && (num.back() == 'L' || num.back() == 'l' || num.back() == 'U' || num.back() == 'u')) {
          num.pop_back();
        }
        char* end = nullptr;
        long long v = std::strtoll(num.c_str(), &end, 0);
        if (end == nullptr || *end != '\0') Fail(file, lineNo, "bad number " + num);
        m_tokens.push_back(Token{Token::Number, num, v, file, lineNo});
        i = j;
      } else if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t j = i;
        while (j < line.size() && (isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_')) ++j;
        m_tokens.push_back(Token{Token::Ident, line.substr(i, j - i), 0, file, lineNo});
        i = j;
      } else {
        m_tokens.push_back(Token{Token::Punct, std::string(1, c), 0, file, lineNo});
        ++i;
      }
    }
  }

  const Token& Peek(size_t ahead = 0) const { return m_tokens.at(std::min(m_pos + ahead, m_tokens.size() - 1)); }
  // Every statement ends before the input does: running into its end is an error, never a loop.
  Token Next() {
    Token t = Peek();
    if (t.kind == Token::End) Fail(t.file, t.line, "the input ends inside " + m_statement);
    ++m_pos;
    return t;
  }
  bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
  bool IsWord(const char* w) const { return Peek().kind == Token::Ident && Peek().text == w; }
  void Expect(const char* p) {
    if (!IsPunct(p)) Fail(Peek().file, Peek().line, std::string("expected '") + p + "' before '" + Peek().text + "'");
    Next();
  }
  void SkipComma() {
    if (IsPunct(",")) Next();
  }
  bool AtBegin() const { return IsWord("BEGIN") || IsPunct("{"); }
  bool AtEnd() const { return IsWord("END") || IsPunct("}"); }
  void ExpectBegin() {
    if (!AtBegin()) Fail(Peek().file, Peek().line, "expected BEGIN");
    Next();
  }

  long long Symbol(const Token& t, int depth = 0) {
    auto b = kBuiltins.find(t.text);
    if (b != kBuiltins.end()) return b->second;
    auto d = m_defines.find(t.text);
    if (d == m_defines.end()) Fail(t.file, t.line, "unknown symbol " + t.text);
    if (depth > kMaxExpressionDepth) Fail(t.file, t.line, "symbol " + t.text + " is defined by itself");
    // Evaluate the replacement text as an expression of its own.
    std::vector<Token> saved;
    saved.swap(m_tokens);
    size_t savedPos = m_pos;
    Tokenize(d->second, t.file, t.line);
    m_tokens.push_back(Token{Token::End, "", 0, t.file, t.line});
    m_pos = 0;
    long long v = Expression(depth + 1);
    m_tokens.swap(saved);
    m_pos = savedPos;
    return v;
  }

  long long Primary(int depth) {
    Token t = Next();
    if (t.kind == Token::Number) return t.value;
    if (t.kind == Token::Ident) return Symbol(t, depth);
    if (depth > kMaxExpressionDepth) Fail(t.file, t.line, "expression nested too deeply");
    if (t.kind == Token::Punct && t.text == "(") {
      long long v = Expression(depth + 1);
      Expect(")");
      return v;
    }
    // Wrapping arithmetic: a script's numbers are bit patterns.
    if (t.kind == Token::Punct && t.text == "-") return static_cast<long long>(0ull - static_cast<unsigned long long>(Primary(depth + 1)));
    if (t.kind == Token::Punct && t.text == "~") return ~Primary(depth + 1);
    Fail(t.file, t.line, "expected a number before '" + t.text + "'");
  }

  long long Expression(int depth = 0) {
    long long v = Primary(depth);
    while (IsPunct("|") || IsPunct("+") || IsPunct("-") || IsPunct("&")) {
      std::string op = Next().text;
      long long r = Primary(depth);
      const unsigned long long a = static_cast<unsigned long long>(v), b = static_cast<unsigned long long>(r);
      if (op == "|") v = static_cast<long long>(a | b);
      if (op == "+") v = static_cast<long long>(a + b);
      if (op == "-") v = static_cast<long long>(a - b);
      if (op == "&") v = static_cast<long long>(a & b);
    }
    return v;
  }

  // A style list: terms joined by "|", where "NOT term" removes bits from the defaults.
  long long Style(long long defaults) {
    long long style = defaults;
    while (true) {
      bool negate = false;
      if (IsWord("NOT")) {
        Next();
        negate = true;
      }
      long long v = Primary(0);
      style = negate ? (style & ~v) : (style | v);
      if (!IsPunct("|")) break;
      Next();
    }
    return style;
  }

  std::string Text() {
    Token t = Next();
    if (t.kind != Token::String) Fail(t.file, t.line, "expected a string before '" + t.text + "'");
    return t.text;
  }

  void Statement() {
    m_statement = "a statement";
    Token t = Next();
    m_statement = t.text;
    if (t.kind == Token::Ident && (t.text == "STRINGTABLE")) return StringTable();
    if (t.kind == Token::Ident && (t.text == "LANGUAGE")) {
      Expression();
      SkipComma();
      Expression();
      return;
    }
    if (t.kind != Token::Ident && t.kind != Token::Number) Fail(t.file, t.line, "unexpected '" + t.text + "'");
    long long id = t.kind == Token::Number ? t.value : Symbol(t);
    Token type = Next();
    if (type.kind != Token::Ident) Fail(type.file, type.line, "expected a resource type");
    m_statement = type.text + " " + t.text;
    if (type.text == "DIALOG" || type.text == "DIALOGEX") return Dialog(id);
    if (type.text == "MENU" || type.text == "MENUEX") return Menu(id);
    if (type.text == "DLGINIT" || type.text == "TEXTINCLUDE" || type.text == "DESIGNINFO" ||
        type.text == "GUIDELINES" || type.text == "AFX_DIALOG_LAYOUT" || type.text == "VERSIONINFO" ||
        type.text == "ACCELERATORS" || type.text == "TOOLBAR") {
      return SkipBlock();
    }
    // A file resource: BITMAP, ICON, CURSOR, HTML, RCDATA or a custom type, kept as bytes.
    if (Peek().kind != Token::String) Fail(type.file, type.line, "expected a file name for " + type.text);
    std::string file = Next().text;
    std::string local = file;
    for (char& c : local) {
      if (c == '\\') c = '/';
    }
    raw.push_back(RawOut{id, type.text, m_read(Dir(type.file) + "/" + local)});
  }

  void SkipBlock() {
    while (!AtBegin()) Next();
    int level = 0;
    do {
      if (AtBegin()) ++level;
      if (AtEnd()) --level;
      Next();
    } while (level > 0);
  }

  void StringTable() {
    while (!AtBegin()) Next();  // optional memory flags and language
    Next();
    while (!AtEnd()) {
      const Token& at = Peek();
      long long id = Expression();
      SkipComma();
      std::string s = Text();
      if (strings.count(id) != 0) Fail(at.file, at.line, "string " + std::to_string(id) + " defined twice");
      strings[id] = s;
    }
    Next();
  }

  void Dialog(long long id) {
    DialogOut d;
    d.id = id;
    while (Peek().kind == Token::Ident && !AtBegin() && (Peek().text == "DISCARDABLE" || Peek().text == "MOVEABLE" ||
                                                         Peek().text == "PURE" || Peek().text == "PRELOAD" ||
                                                         Peek().text == "LOADONCALL")) {
      Next();
    }
    d.x = Expression();
    SkipComma();
    d.y = Expression();
    SkipComma();
    d.cx = Expression();
    SkipComma();
    d.cy = Expression();
    if (IsPunct(",")) {
      Next();
      Expression();  // help id
    }
    d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    bool styled = false;
    while (!AtBegin()) {
      Token opt = Next();
      if (opt.text == "STYLE") {
        d.style = Style(0);
        styled = true;
      } else if (opt.text == "EXSTYLE") {
        d.exStyle = Style(0);
      } else if (opt.text == "CAPTION") {
        d.caption = Text();
        if (!styled) d.style |= WS_CAPTION;
      } else if (opt.text == "FONT") {
        d.fontSize = Expression();
        SkipComma();
        d.font = Text();
        while (IsPunct(",")) {
          Next();
          Expression();
        }
      } else if (opt.text == "CLASS" || opt.text == "MENU") {
        Next();
      } else if (opt.text == "LANGUAGE") {
        Expression();
        SkipComma();
        Expression();
      } else {
        Fail(opt.file, opt.line, "unknown dialog option " + opt.text);
      }
    }
    Next();
    while (!AtEnd()) d.controls.push_back(Control());
    Next();
    dialogs.push_back(d);
  }

  ControlOut Control() {
    Token kw = Next();
    ControlOut c;
    const long long base = WS_CHILD | WS_VISIBLE;
    struct Form {
      const char* keyword;
      const char* cls;
      long long style;
      bool hasText;
    };
    static const Form kForms[] = {
        {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
        {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
        {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
        {"ICON", "Static", SS_ICON, true},
        {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
        {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
        {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
        {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
        {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
        {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
        {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
        {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
        {"GROUPBOX", "Button", BS_GROUPBOX, true},
        {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
        {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
        {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
        {"SCROLLBAR", "ScrollBar", 0, false},
    };
    if (kw.text == "CONTROL") {
      c.text = Peek().kind == Token::String ? Text() : std::to_string(Expression());
      SkipComma();
      c.id = Expression();
      SkipComma();
      c.cls = Text();
      SkipComma();
      c.style = Style(base);
      SkipComma();
      Position(c);
      if (IsPunct(",")) {
        Next();
        c.exStyle = Style(0);
      }
      return c;
    }
    for (const Form& f : kForms) {
      if (kw.text != f.keyword) continue;
      c.cls = f.cls;
      if (f.hasText) {
        c.text = Peek().kind == Token::String ? Text() : std::to_string(Expression());
        SkipComma();
      }
      c.id = Expression();
      SkipComma();
      c.x = Expression();
      SkipComma();
      c.y = Expression();
      c.style = base | f.style;
      if (IsPunct(",")) {
        Next();
        c.cx = Expression();
        SkipComma();
        c.cy = Expression();
      }
      if (IsPunct(",")) {
        Next();
        c.style = Style(c.style);
      }
      if (IsPunct(",")) {
        Next();
        c.exStyle = Style(0);
      }
      return c;
    }
    Fail(kw.file, kw.line, "unknown control " + kw.text);
  }

  void Position(ControlOut& c) {
    c.x = Expression();
    SkipComma();
    c.y = Expression();
    SkipComma();
    c.cx = Expression();
    SkipComma();
    c.cy = Expression();
  }

  void Menu(long long id) {
    MenuOut m;
    m.id = id;
    while (!AtBegin()) Next();
    Next();
    MenuItems(m, 0);
    menus.push_back(m);
  }

  void MenuItems(MenuOut& m, int depth) {
    while (!AtEnd()) {
      Token kw = Next();
      MenuItemOut item;
      item.depth = depth;
      if (kw.text == "POPUP") {
        item.text = Text();
        item.flags = QV_MF_POPUP_;
        MenuOptions(item);
        m.items.push_back(item);
        ExpectBegin();
        MenuItems(m, depth + 1);
      } else if (kw.text == "MENUITEM") {
        if (IsWord("SEPARATOR")) {
          Next();
          item.flags = QV_MF_SEPARATOR_;
        } else {
          item.text = Text();
          SkipComma();
          item.id = Expression();
          MenuOptions(item);
        }
        m.items.push_back(item);
      } else {
        Fail(kw.file, kw.line, "unknown menu statement " + kw.text);
      }
    }
    Next();
  }

  void MenuOptions(MenuItemOut& item) {
    while (IsPunct(",") || IsWord("GRAYED") || IsWord("CHECKED") || IsWord("INACTIVE") || IsWord("HELP") ||
           IsWord("MENUBARBREAK") || IsWord("MENUBREAK")) {
      Token t = Next();
      if (t.text == "GRAYED" || t.text == "INACTIVE") item.flags |= QV_MF_GRAYED_;
      if (t.text == "CHECKED") item.flags |= QV_MF_CHECKED_;
    }
  }

  static constexpr long long QV_MF_POPUP_ = 0x0010, QV_MF_SEPARATOR_ = 0x0800, QV_MF_GRAYED_ = 0x0001,
                             QV_MF_CHECKED_ = 0x0008;
};

// A C++ string literal of UTF-8 bytes: printable ASCII as is, everything else as octal escapes.
std::string Literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string Emit(const std::string& module, const Compiler& c) {
  std::ostringstream o;
  o << "// Generated by the resource compiler from the resource scripts of module " << module
    << ". Do not edit.\n#include \"platform/mfc/ui/ResourceTables.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < c.dialogs.size(); ++i) {
    const DialogOut& d = c.dialogs[i];
    o << "const QvControlTemplate kControls" << i << "[] = {\n";
    for (const ControlOut& k : d.controls) {
      o << "    {" << Literal(k.cls) << ", " << Literal(k.text) << ", " << k.id << ", 0x" << std::hex
        << static_cast<unsigned long>(k.style) << "u, 0x" << static_cast<unsigned long>(k.exStyle) << std::dec
        << "u, " << k.x << ", " << k.y << ", " << k.cx << ", " << k.cy << "},\n";
    }
    if (d.controls.empty()) o << "    {\"\", \"\", 0, 0, 0, 0, 0, 0, 0},\n";
    o << "};\n";
  }
  o << "const QvDialogTemplate kDialogs[] = {\n";
  for (size_t i = 0; i < c.dialogs.size(); ++i) {
    const DialogOut& d = c.dialogs[i];
    o << "    {" << d.id << "u, " << Literal(d.caption) << ", 0x" << std::hex << static_cast<unsigned long>(d.style)
      << "u, 0x" << static_cast<unsigned long>(d.exStyle) << std::dec << "u, " << d.x << ", " << d.y << ", " << d.cx
      << ", " << d.cy << ", " << Literal(d.font) << ", " << d.fontSize << ", kControls" << i << ", "
      << d.controls.size() << "},\n";
  }
  if (c.dialogs.empty()) o << "    {0, \"\", 0, 0, 0, 0, 0, 0, \"\", 0, nullptr, 0},\n";
  o << "};\nconst QvStringResource kStrings[] = {\n";
  for (const auto& s : c.strings) o << "    {" << s.first << "u, " << Literal(s.second) << "},\n";
  if (c.strings.empty()) o << "    {0, \"\"},\n";
  o << "};\n";
  for (size_t i = 0; i < c.menus.size(); ++i) {
    o << "const QvMenuItemTemplate kMenuItems" << i << "[] = {\n";
    for (const MenuItemOut& m : c.menus[i].items) {
      o << "    {" << m.depth << ", " << Literal(m.text) << ", " << m.id << "u, " << m.flags << "u},\n";
    }
    if (c.menus[i].items.empty()) o << "    {0, \"\", 0, 0},\n";
    o << "};\n";
  }
  o << "const QvMenuTemplate kMenus[] = {\n";
  for (size_t i = 0; i < c.menus.size(); ++i) {
    o << "    {" << c.menus[i].id << "u, kMenuItems" << i << ", " << c.menus[i].items.size() << "},\n";
  }
  if (c.menus.empty()) o << "    {0, nullptr, 0},\n";
  o << "};\n";
  for (size_t i = 0; i < c.raw.size(); ++i) {
    o << "const unsigned char kRaw" << i << "[] = {";
    const std::string& b = c.raw[i].bytes;
    for (size_t j = 0; j < b.size(); ++j) {
      if (j % 20 == 0) o << "\n    ";
      o << static_cast<unsigned>(static_cast<unsigned char>(b[j])) << ",";
    }
    o << "0};\n";
  }
  o << "const QvRawResource kRaw[] = {\n";
  for (size_t i = 0; i < c.raw.size(); ++i) {
    o << "    {" << c.raw[i].id << "u, " << Literal(c.raw[i].type) << ", kRaw" << i << ", " << c.raw[i].bytes.size()
      << "},\n";
  }
  if (c.raw.empty()) o << "    {0, \"\", nullptr, 0},\n";
  o << "};\n\nconst QvResourceModule kModule = {" << Literal(module) << ", kDialogs, " << c.dialogs.size()
    << ", kStrings, " << c.strings.size() << ", kMenus, " << c.menus.size() << ", kRaw, " << c.raw.size()
    << "};\nconst QvResourceRegistrar kRegistrar(&kModule);\n\n}  // namespace\n\n"
    << "// Referenced by the link options of the module's target so that the tables are always linked in.\n"
    << "extern \"C\" __attribute__((visibility(\"default\"))) const QvResourceModule* qv_resources_" << module
    << "() { return &kModule; }\n";
  return o.str();
}

}  // namespace

namespace qvrc {

std::string ReadFileFromDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CompileResourceScripts(const std::string& module, const std::vector<std::string>& scripts,
                                   const FileReader& read) {
  Compiler c(read);
  for (const std::string& script : scripts) c.Script(script);
  return Emit(module, c);
}

}  // namespace qvrc
