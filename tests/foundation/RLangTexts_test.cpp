// Every text the code hands to RLang has an entry in the embedded table, so
// that a translation made from the table misses none. The sources are read
// as text, one file at a time: texts given to a lookup as literals or named
// constants, directly or through functions that pass one of their
// parameters on to a lookup (wrappers such as Tr, builders of messages).
// Texts that are picked from tables at run time are out of its reach.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {

// Small and plain, since a scan makes half a million of them: a literal is
// decoded only when its text is wanted.
struct Token {
  // kOther holds punctuation and numbers, and also stands in for literals that are not u"" texts,
  // so that an argument made of one still has a token.
  enum Kind { kIdent, kText, kOther };
  Kind kind = kOther;
  // A view that owns nothing, so the source string must outlive its tokens and must not move.
  std::string_view text;  // in the source: an identifier, punctuation, a u"" literal's body
  bool raw = false;       // the body of a raw literal, taken as it stands
};

bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Gives -1 for anything that is no hex digit, which Decode uses to find the end of an escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Above 0xFFFF a code point becomes a surrogate pair. For 0x1F600 the rest is 0xF600; its
    // upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// The text of a literal's body (between its quotes); UTF-8 source, C++
// escapes.
std::u16string Decode(std::string_view body) {
  std::u16string out;
  std::string run;
  // Plain bytes are gathered and converted as a run, because a UTF-8 character of several bytes
  // cannot be converted one byte at a time. The run must be flushed before an escape is appended,
  // or the two would change places.
  const auto flush = [&] {
    out += RStringUtils::ToUTF16(run);
    run.clear();
  };
  for (size_t i = 0; i < body.size(); ++i) {
    // A backslash that ends the body has nothing to escape and is kept as a character.
    if (body[i] != '\\' || i + 1 >= body.size()) {
      run += body[i];
      continue;
    }
    flush();
    const char e = body[++i];
    if (e == 'u' || e == 'U' || e == 'x') {
      const size_t digits = e == 'u' ? 4 : e == 'U' ? 8 : std::string::npos;
      uint32_t cp = 0;
      size_t n = 0;
      while (n < digits && i + 1 < body.size() && HexValue(body[i + 1]) >= 0) {
        cp = cp * 16 + static_cast<uint32_t>(HexValue(body[++i]));
        ++n;
      }
      AppendCodePoint(out, cp);
    } else if (e >= '0' && e <= '7') {
      uint32_t cp = static_cast<uint32_t>(e - '0');
      // An octal escape has at most three digits: \101 runs through 1, 8 and 65, which is the
      // letter A.
      for (int n = 1; n < 3 && i + 1 < body.size() && body[i + 1] >= '0' && body[i + 1] <= '7'; ++n)
        cp = cp * 8 + static_cast<uint32_t>(body[++i] - '0');
      out += static_cast<char16_t>(cp);
    } else {
      // Letters stand at even places, each followed by the character it means. The even check
      // keeps a real control character after a backslash from matching at an odd place; that one,
      // like a quote or a backslash, stands for itself.
      const std::string simple = "n\nt\tr\ra\ab\bf\fv\v";
      const size_t at = simple.find(e);
      out += at != std::string::npos && at % 2 == 0 ? static_cast<char16_t>(simple[at + 1])
                                                     : static_cast<char16_t>(e);
    }
  }
  flush();
  return out;
}

// Identifiers, u"" texts and punctuation; comments, preprocessor lines and
// other literals' contents are dropped.
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  tokens.reserve(s.size() / 4);
  size_t i = 0;
  // True until something other than blanks or a comment is met on the line, since a # begins a
  // preprocessor line only there.
  bool lineStart = true;
  // Leaves i just past the closing quote. The character after a backslash is stepped over, so \"
  // does not end the literal.
  const auto skipQuoted = [&](char quote) {  // from the opening quote
    for (++i; i < s.size() && s[i] != quote; ++i) {
      if (s[i] == '\\') ++i;
    }
    ++i;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') {
      lineStart = true;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '#' && lineStart) {
      // Stepping over the character after a backslash carries the skip across a continued line, so
      // a macro of several lines is dropped whole. The final line break is left for the main loop,
      // which sets lineStart.
      for (; i < s.size() && s[i] != '\n'; ++i) {
        if (s[i] == '\\') ++i;
      }
    } else if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string_view::npos) i = s.size();
    } else if (s.compare(i, 2, "/*") == 0) {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
    } else if (IsIdentChar(c)) {
      lineStart = false;
      const size_t start = i;
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      const std::string_view word = s.substr(start, i - start);
      // These words are prefixes only when a quote follows directly; a variable named u or R stays
      // an identifier.
      const bool prefix = word == "u" || word == "u8" || word == "U" || word == "L" ||
                          word == "R" || word == "uR" || word == "u8R" || word == "UR" ||
                          word == "LR";
      if (!prefix || i >= s.size() || (s[i] != '"' && s[i] != '\'')) {
        tokens.push_back({c >= '0' && c <= '9' ? Token::kOther : Token::kIdent, word});
        continue;
      }
      const bool wide = word[0] == 'u' && word != "u8" && word != "u8R";
      if (s[i] == '\'') {
        skipQuoted('\'');
        tokens.push_back({Token::kOther, "'"});
      } else if (word.back() == 'R') {
        const size_t open = s.find('(', i);
        // A raw literal ends at its own delimiter: for uR"x(a)b)x" the closing mark is )x", so the
        // bracket after a does not end it. Backslashes mean nothing here, hence no use of
        // skipQuoted.
        const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
        const size_t end = s.find(close, open);
        const std::string_view body = s.substr(open + 1, end - open - 1);
        i = end == std::string_view::npos ? s.size() : end + close.size();
        tokens.push_back(wide ? Token{Token::kText, body, true} : Token{Token::kOther, "\""});
      } else {
        const size_t start = i + 1;
        skipQuoted('"');
        // i is already past the closing quote, so the body ends one character before it.
        const std::string_view body = s.substr(start, i - 1 - start);
        tokens.push_back(wide ? Token{Token::kText, body} : Token{Token::kOther, "\""});
      }
    } else if (c == '"' || c == '\'') {
      lineStart = false;
      skipQuoted(c);
      tokens.push_back({Token::kOther, s.substr(i - 1, 1)});
    } else {
      lineStart = false;
      // An arrow has to stay one token, because ReadTexts looks at the single token before a name
      // to tell a member from a constant.
      const bool pair = s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0;
      tokens.push_back({Token::kOther, s.substr(i, pair ? 2 : 1)});
      i += pair ? 2 : 1;
    }
  }
  return tokens;
}

std::u16string Value(const Token& token) {
  return token.raw ? RStringUtils::ToUTF16(std::string(token.text)) : Decode(token.text);
}

// An index past the end is simply no match, so callers may look ahead without a check of their
// own. The kind is compared too, so a text whose body is a bracket is not taken for punctuation.
bool Is(const std::vector<Token>& t, size_t i, const char* text) {
  return i < t.size() && t[i].kind == Token::kOther && t[i].text == text;
}

// The index of the bracket that closes the one at `open`.
size_t Closing(const std::vector<Token>& t, size_t open) {
  // All bracket kinds share one depth, which is enough for source that compiles. If nothing closes
  // the bracket, the result is the token count, which callers can use as an end.
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i].kind != Token::kOther) continue;
    const std::string_view x = t[i].text;
    if (x == "(" || x == "[" || x == "{") ++depth;
    if ((x == ")" || x == "]" || x == "}") && --depth == 0) return i;
  }
  return t.size();
}

struct Range {
  size_t begin, end;  // [begin, end)
};

// The arguments between the brackets at `open` and `close`.
std::vector<Range> Arguments(const std::vector<Token>& t, size_t open, size_t close) {
  std::vector<Range> args;
  // Empty brackets mean no arguments, not one empty argument.
  if (close <= open + 1) return args;
  size_t start = open + 1;
  int depth = 0;
  for (size_t i = open + 1; i < close; ++i) {
    if (t[i].kind != Token::kOther) continue;
    const std::string_view x = t[i].text;
    if (x == "(" || x == "[" || x == "{") ++depth;
    if (x == ")" || x == "]" || x == "}") --depth;
    // Only commas outside inner brackets separate: f(a, g(b, c)) gives the two ranges a and g(b,
    // c).
    if (x == "," && depth == 0) {
      args.push_back({start, i});
      start = i + 1;
    }
  }
  args.push_back({start, close});
  return args;
}

using Constants = std::map<std::string, std::u16string, std::less<>>;

// Named texts: k... = u"..." u"...";, with or without [].
void ReadConstants(const std::vector<Token>& t, Constants& constants) {
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    // Only names of a k and a capital letter are considered, such as kTitle.
    if (t[i].kind != Token::kIdent || t[i].text.size() < 2 || t[i].text[0] != 'k' ||
        !(t[i].text[1] >= 'A' && t[i].text[1] <= 'Z')) {
      continue;
    }
    size_t j = i + 1;
    if (Is(t, j, "[") && Is(t, j + 1, "]")) j += 2;
    if (!Is(t, j, "=") || j + 1 >= t.size() || t[j + 1].kind != Token::kText) continue;
    std::u16string value;
    // Neighbouring literals form one text, as they do for the compiler: u"Not " u"yet" is stored
    // as "Not yet".
    for (j = j + 1; j < t.size() && t[j].kind == Token::kText; ++j) value += Value(t[j]);
    // Without the semicolon the literals are only the start of a longer expression, whose value is
    // not known here.
    if (Is(t, j, ";")) constants[std::string(t[i].text)] = value;
  }
}

struct Function {
  std::string_view name;
  std::vector<std::string_view> parameters;
  // Token indexes of the body's opening and closing braces.
  size_t bodyBegin, bodyEnd;
};

// Words that can be followed by brackets and a brace, as in if (x) {, and would otherwise pass for
// function definitions.
bool IsKeyword(std::string_view word) {
  static const std::set<std::string_view> keywords = {"if",     "for",      "while",   "switch",
                                                 "catch",  "return",   "sizeof",  "decltype",
                                                 "alignof", "noexcept", "static_assert"};
  return keywords.count(word) != 0;
}

// Function definitions: name ( parameters ) [qualifiers] { body }.
std::vector<Function> ReadFunctions(const std::vector<Token>& t) {
  std::vector<Function> functions;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].kind != Token::kIdent || !Is(t, i + 1, "(") || IsKeyword(t[i].text)) continue;
    const size_t close = Closing(t, i + 1);
    size_t j = close + 1;
    while (j < t.size() && t[j].kind == Token::kIdent &&
           (t[j].text == "const" || t[j].text == "override" || t[j].text == "final" ||
            t[j].text == "noexcept")) {
      ++j;
    }
    // A call or a mere declaration has no brace here and is dropped.
    if (!Is(t, j, "{")) continue;
    Function f{t[i].text, {}, j, Closing(t, j)};
    for (const Range& p : Arguments(t, i + 1, close)) {
      std::string_view name;
      // The last identifier before a default value is taken as the name: const std::u16string&
      // text = u"" gives text.
      for (size_t k = p.begin; k < p.end && !Is(t, k, "="); ++k) {
        if (t[k].kind == Token::kIdent) name = t[k].text;
      }
      // Added even when no name was found, so that positions keep matching those of a call's
      // arguments.
      f.parameters.push_back(name);
    }
    functions.push_back(f);
  }
  return functions;
}

// Lookups: function name -> the argument positions that reach RLang's
// Translate.
using Lookups = std::map<std::string, std::set<size_t>, std::less<>>;

// Calls name(...) in [begin, end) to a lookup: fn(argument position, range).
template <typename Fn>
void ForEachLookupArgument(const std::vector<Token>& t, size_t begin, size_t end,
                           const Lookups& lookups, Fn fn) {
  // Moves on by one token even after a match, so a lookup nested in another's arguments is found
  // too. A definition has the same shape as a call, so a text that is a parameter's default is
  // also seen.
  for (size_t i = begin; i + 1 < end; ++i) {
    if (t[i].kind != Token::kIdent || !Is(t, i + 1, "(")) continue;
    const auto lookup = lookups.find(t[i].text);
    if (lookup == lookups.end()) continue;
    const std::vector<Range> args = Arguments(t, i + 1, Closing(t, i + 1));
    // The callback may add to these same lookups during the loop. That works because inserting
    // into a map or a set leaves iterators valid; a vector of positions would not allow it.
    for (size_t position : lookup->second) {
      // A call may leave out arguments that have defaults.
      if (position < args.size()) fn(t[i].text, position, args, args[position]);
    }
  }
}

// The keys one file asks RLang for.
void ReadTexts(const std::vector<Token>& t, const Constants& fileConstants,
               const Constants& allConstants, std::set<std::u16string>& keys) {
  Lookups lookups = {{"Translate", {0}}};
  const std::vector<Function> functions = ReadFunctions(t);
  // Rounds go on until one adds nothing, since a wrapper may stand before the one it calls. If
  // Show(id, msg) calls Tr(msg) and Tr(text), defined later, calls Translate(text), the first
  // round adds Tr at position 0 and the second Show at position 1. It ends because positions are
  // only added and parameters are finite.
  for (bool grew = true; grew;) {
    grew = false;
    for (const Function& f : functions) {
      ForEachLookupArgument(
          t, f.bodyBegin, f.bodyEnd, lookups,
          [&](std::string_view, size_t, const std::vector<Range>&, const Range& arg) {
            // Only a parameter handed on alone makes a wrapper; one that is part of an expression
            // does not.
            if (arg.end != arg.begin + 1 || t[arg.begin].kind != Token::kIdent) return;
            for (size_t p = 0; p < f.parameters.size(); ++p) {
              if (f.parameters[p] == t[arg.begin].text) {
                grew |= lookups[std::string(f.name)].insert(p).second;
              }
            }
          });
    }
  }
  ForEachLookupArgument(
      t, 0, t.size(), lookups,
      [&](std::string_view name, size_t position, const std::vector<Range>& args,
          const Range& arg) {
        std::u16string group;
        // A literal second argument of Translate is the group, and the key takes the table's form:
        // Translate(u"Image", u"ToolBars") asks for ToolBars|Image.
        if (name == "Translate" && position == 0 && args.size() > 1) {
          for (size_t k = args[1].begin; k < args[1].end && t[k].kind == Token::kText; ++k)
            group += Value(t[k]);
        }
        const auto add = [&](const std::u16string& text) {
          keys.insert(group.empty() ? text : group + u"|" + text);
        };
        // The whole argument is searched, so a choice such as on ? u"Stop" : u"Start" adds both
        // texts.
        for (size_t k = arg.begin; k < arg.end; ++k) {
          if (t[k].kind == Token::kText) {
            std::u16string text;
            for (; k < arg.end && t[k].kind == Token::kText; ++k) text += Value(t[k]);
            add(text);
            // The inner loop stopped on the first token after the texts; stepping back lets the
            // outer loop's increment land on it instead of passing it by.
            --k;
          } else if (t[k].kind == Token::kIdent && !Is(t, k - 1, ".") && !Is(t, k - 1, "->")) {
            // The file's own constant goes first, because files may use one name for different
            // texts.
            const auto own = fileConstants.find(t[k].text);
            const auto any = allConstants.find(t[k].text);
            if (own != fileConstants.end()) {
              add(own->second);
            } else if (any != allConstants.end()) {
              add(any->second);
            }
          }
        }
      });
}

std::vector<std::filesystem::path> ProgramSources() {
  namespace fs = std::filesystem;
  const std::set<std::string> notProgram = {"tests", "bench", "tools", "assets", "cmake", "scripts"};
  std::vector<fs::path> files;
  for (const fs::directory_entry& top : fs::directory_iterator(TARLEN_SOURCE_DIR)) {
    const std::string name = top.path().filename().string();
    // Folders whose names begin with a dot or with build, such as build-debug, are left out, as
    // are files directly in the top folder.
    if (!top.is_directory() || name[0] == '.' || name.rfind("build", 0) == 0 ||
        notProgram.count(name)) {
      continue;
    }
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(e.path());
    }
  }
  return files;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The keys of the embedded table, read as RLang reads it.
RLang::TranslationMap TableKeys() {
  RLang::TranslationMap keys;
  RXMLDocument table;
  // A failed load returns an empty map, which the test reports before it looks up any text.
  if (!RLang::LoadTranslationAsset(table)) return keys;
  RXMLTag& root = table.GetRoot();
  root.LowerCaseNames();
  RLang::ReadTranslationGroup(nullptr, root, RLang::kEnglish, true, keys);
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    const RXMLTag* child = root.GetChildAt(i);
    if (child->GetName() == u"g") RLang::ReadTranslationGroup(nullptr, *child, RLang::kEnglish, true, keys);
  }
  return keys;
}

TEST(RLangTexts, EveryTextTheCodeTranslatesHasAnEntryInTheTable) {
  std::vector<std::vector<Token>> files;
  std::vector<Constants> fileConstants;
  Constants allConstants;
  // The tokens point into the texts, which therefore stay put.
  std::vector<std::string> sources;
  for (const std::filesystem::path& path : ProgramSources()) sources.push_back(ReadText(path));
  // Begun only when all sources are read: a growing vector moves its strings, and a short string
  // keeps its characters inside itself, so views taken earlier would dangle.
  for (const std::string& source : sources) {
    files.push_back(Tokenize(source));
    fileConstants.emplace_back();
    ReadConstants(files.back(), fileConstants.back());
    // insert keeps the first text stored under a name, so for a name used in several files this
    // map holds that of the first file read.
    allConstants.insert(fileConstants.back().begin(), fileConstants.back().end());
  }
  std::set<std::u16string> texts;
  // A second pass, because a file may use a constant from a header that was read after it.
  for (size_t i = 0; i < files.size(); ++i) ReadTexts(files[i], fileConstants[i], allConstants, texts);

  // Each way a text reaches a lookup: a literal, a named constant, a
  // builder's parameter, a constant passed on through two functions.
  for (const std::u16string& known :
       {std::u16string(u"Cancel"), std::u16string(u"Not available yet"),
        std::u16string(u"Start: "), std::u16string(RWeb::kBrowserFailedMessage)}) {
    // Guards the scan itself: if it found no texts, the loop over them at the end would pass
    // without checking anything.
    EXPECT_TRUE(texts.count(known)) << RStringUtils::ToUTF8(known);
  }
  const RLang::TranslationMap table = TableKeys();
  ASSERT_FALSE(table.empty());
  for (const std::u16string& text : texts) {
    EXPECT_TRUE(table.count(text)) << "no entry for \"" << RStringUtils::ToUTF8(text) << "\"";
  }
}

}  // namespace
