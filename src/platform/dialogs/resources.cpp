/*
 * Parses the embedded resource script once, on first use, into menus and dialog templates keyed by
 * numeric id. readDefines turns the header's #define lines into a name table. Script splits the
 * script text into tokens and resolves names against that table and then the style table.
 * resources() walks the top-level statements, handing MENU bodies to readMenuBody and DIALOG
 * statements to readDialog. findDialogTemplate returns pointers into that static result, while
 * loadMenuResource returns a fresh copy on each call.
 */
#include "platform/dialogs/resources.h"

#include "platform/dialogs/control_styles.h"

#include <cctype>
#include <map>
#include <memory>

#include "platform/platform_state.h"

extern const char* const kTarnwickResourceScript;  // generated from src/resources/tarnwick.rc
extern const char* const kTarnwickResourceHeader;  // generated from src/resources/resource.h

namespace {

// value is set only for Number tokens; text holds the raw spelling, or a string's contents without
// its quotes.
struct Token {
  enum Kind { Name, Number, String, Punct, End } kind;
  std::string text;
  long value = 0;
};

// The names a style expression may use, with their values.
const std::map<std::string, long>& styleNames() {
  using namespace platform::styles;
  // Built once, on the first call.
  static const std::map<std::string, long> names = {
      {"WS_POPUP", WS_POPUP},          {"WS_CHILD", WS_CHILD},           {"WS_VISIBLE", WS_VISIBLE},
      {"WS_CAPTION", WS_CAPTION},      {"WS_BORDER", WS_BORDER},         {"WS_SYSMENU", WS_SYSMENU},
      {"WS_GROUP", WS_GROUP},          {"WS_TABSTOP", WS_TABSTOP},       {"DS_MODALFRAME", kDsModalFrame},
      {"DS_SETFONT", kDsSetFont},      {"SS_LEFT", kSsLeft},             {"SS_CENTER", kSsCenter},
      {"BS_PUSHBUTTON", kBsPushButton}, {"BS_DEFPUSHBUTTON", kBsDefPushButton},
      {"BS_AUTORADIOBUTTON", kBsAutoRadioButton},                        {"BS_GROUPBOX", kBsGroupBox},
      {"ES_CENTER", kEsCenter},        {"ES_NUMBER", kEsNumber},         {"ES_AUTOHSCROLL", kEsAutoHScroll},
      {"IDOK", IDOK},                  {"IDCANCEL", IDCANCEL},
  };
  return names;
}

class Script {
 public:
  // Holds references, so text and defines must outlive the Script, as the locals in resources()
  // do.
  Script(const std::string& text, const std::map<std::string, long>& defines) : text_(text), defines_(defines) {}

  // Returns End once the text runs out; an unterminated string simply runs to the end of the text.
  Token next() {
    skipSpaceAndComments();
    if (at_ >= text_.size()) return {Token::End, ""};
    char c = text_[at_];
    if (c == '"') {
      std::string s;
      for (++at_; at_ < text_.size(); ++at_) {
        if (text_[at_] == '"') {
          if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {  // "" inside a string is one quote
            s += '"';
            ++at_;
            continue;
          }
          ++at_;
          break;
        }
        s += text_[at_];
      }
      return {Token::String, s};
    }
    // A '-' directly before a digit starts a number. The token runs over letters and digits, so
    // stol with base 0 reads "0x80" as 128 and a leading 0 as octal.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && at_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_ + 1])))) {
      std::size_t start = at_++;
      while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
      std::string s = text_.substr(start, at_ - start);
      return {Token::Number, s, std::stol(s, nullptr, 0)};
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t start = at_;
      while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
      return {Token::Name, text_.substr(start, at_ - start)};
    }
    ++at_;
    return {Token::Punct, std::string(1, c)};
  }

  // The value of a name from resource.h or the style table, or a number.
  long value(const Token& t) {
    if (t.kind == Token::Number) return t.value;
    // Header defines are looked up before style names, so a define shadows a style name with the
    // same spelling.
    if (auto it = defines_.find(t.text); it != defines_.end()) return it->second;
    if (auto it = styleNames().find(t.text); it != styleNames().end()) return it->second;
    // An unknown name is reported and counts as 0.
    PLATFORM_UNIMPLEMENTED(("resource name " + t.text).c_str());
    return 0;
  }

  // A | b | c, ended by a comma or a line end.
  long expression() {
    long v = value(next());
    while (peekPunct('|')) {
      next();
      v |= value(next());
    }
    return v;
  }

  bool peekPunct(char c) {
    // Newlines are not skipped, so an expression at the end of a line stops there instead of
    // running into the next statement.
    skipSpaceAndComments(false);
    return at_ < text_.size() && text_[at_] == c;
  }
  void skipLine() {
    while (at_ < text_.size() && text_[at_] != '\n') ++at_;
  }

 private:
  void skipSpaceAndComments(bool newlines = true) {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '\n' && !newlines) return;
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0 || c == '#') {
        skipLine();
      } else {
        return;
      }
    }
  }
  const std::string& text_;
  const std::map<std::string, long>& defines_;
  std::size_t at_ = 0;
};

// Scans each "#define" and reads a name and a %li number (decimal, 0x hex or leading-0 octal).
// Example: "#define NAME 0x10" stores NAME as 16; a define without a numeric value is skipped. On
// the last line, find returns npos and substr takes the rest of the header.
std::map<std::string, long> readDefines(const std::string& header) {
  std::map<std::string, long> defines;
  std::size_t at = 0;
  while ((at = header.find("#define", at)) != std::string::npos) {
    at += 7;
    std::size_t end = header.find('\n', at);
    std::string line = header.substr(at, end - at);
    // Room for 63 characters plus the terminator, matching %63s.
    char name[64];
    long value;
    if (std::sscanf(line.c_str(), "%63s %li", name, &value) == 2) defines[name] = value;
  }
  return defines;
}

struct Resources {
  std::map<int, HMENU__> menus;
  std::map<int, platform::DialogTemplate> dialogs;
};

// The items of a menu or drop-down, its BEGIN already read, up to its END.
void readMenuBody(Script& script, std::vector<HMENU__::Item>& items) {
  // Each statement is a keyword followed by its text. POPUP reads its own BEGIN and recurses, and
  // the loop ends at END, '}' or the end of the script.
  for (Token t = script.next(); t.kind != Token::End && t.text != "END" && t.text != "}"; t = script.next()) {
    HMENU__::Item item;
    item.text = script.next().text;
    if (t.text == "POPUP") {
      script.next();  // BEGIN
      readMenuBody(script, item.items);
    } else if (t.text == "MENUITEM") {
      script.next();  // ,
      item.id = static_cast<UINT>(script.value(script.next()));
    } else {
      PLATFORM_UNIMPLEMENTED(("menu statement " + t.text).c_str());
    }
    items.push_back(item);
  }
}

// Reads x, y, width and height after DIALOG, then STYLE, CAPTION and FONT in any order until BEGIN
// or '{', and then the control statements.
void readDialog(Script& script, platform::DialogTemplate& d) {
  d.x = static_cast<int>(script.value(script.next()));
  for (int* field : {&d.y, &d.width, &d.height}) {
    script.next();  // ,
    *field = static_cast<int>(script.value(script.next()));
  }
  for (Token t = script.next(); t.kind != Token::End; t = script.next()) {
    if (t.text == "STYLE") {
      d.style = static_cast<DWORD>(script.expression());
    } else if (t.text == "CAPTION") {
      d.caption = script.next().text;
    } else if (t.text == "FONT") {
      d.fontSize = static_cast<int>(script.value(script.next()));
      // Skips the comma between the font size and the face.
      script.next();
      d.fontFace = script.next().text;
    } else if (t.text == "BEGIN" || t.text == "{") {
      break;
    }
  }
  for (Token t = script.next(); t.kind != Token::End && t.text != "END" && t.text != "}"; t = script.next()) {
    // Other statements are reported but are still read with the CONTROL field layout: text, id,
    // class, style, then x, y, width and height, with a comma skipped before each field after the
    // first.
    if (t.text != "CONTROL") PLATFORM_UNIMPLEMENTED(("dialog statement " + t.text).c_str());
    platform::DialogControl c;
    c.text = script.next().text;
    script.next();
    c.id = static_cast<int>(script.value(script.next()));
    script.next();
    c.className = script.next().text;
    script.next();
    c.style = static_cast<DWORD>(script.expression());
    for (int* field : {&c.x, &c.y, &c.width, &c.height}) {
      script.next();
      *field = static_cast<int>(script.value(script.next()));
    }
    d.controls.push_back(c);
  }
}

const Resources& resources() {
  // A static local, so the script is parsed once, on the first lookup.
  static const Resources r = [] {
    Resources out;
    // Copied into locals that outlive the Script, which keeps only references to them.
    std::string text = kTarnwickResourceScript;
    auto defines = readDefines(kTarnwickResourceHeader);
    Script script(text, defines);
    for (Token t = script.next(); t.kind != Token::End; t = script.next()) {
      // Anything that cannot start a resource statement, such as punctuation, is skipped.
      if (t.kind != Token::Name && t.kind != Token::Number) continue;
      Token kind = script.next();
      int id = static_cast<int>(script.value(t));
      if (kind.text == "MENU") {
        Token begin = script.next();
        // A LANGUAGE line may come between MENU and BEGIN; skipping it leaves the BEGIN token
        // consumed as begin.
        if (begin.text == "LANGUAGE") {
          script.skipLine();
          begin = script.next();
        }
        readMenuBody(script, out.menus[id].bar);
      } else if (kind.text == "DIALOG") {
        auto& d = out.dialogs[id];
        d.id = id;
        readDialog(script, d);
      }
    }
    return out;
  }();
  return r;
}

}  // namespace

namespace platform {

const DialogTemplate* findDialogTemplate(int id) {
  auto& dialogs = resources().dialogs;
  auto it = dialogs.find(id);
  // The pointer stays valid because the static map is never changed after it is built.
  return it == dialogs.end() ? nullptr : &it->second;
}

}  // namespace platform

HMENU loadMenuResource(int id) {
  auto& menus = resources().menus;
  auto it = menus.find(id);
  // Each call allocates a copy of the parsed menu; the caller owns it.
  return it == menus.end() ? nullptr : new HMENU__(it->second);
}
