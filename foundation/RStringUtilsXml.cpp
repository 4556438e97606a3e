#include <algorithm>
#include <string_view>

#include "foundation/RStringUtils.h"

namespace {

// The written form of a character that may be escaped; null for others.
const char16_t* EscapeOf(char16_t c) {
  switch (c) {
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'&': return u"&amp;";
    case u'"': return u"&quot;";
    case u'\'': return u"&apos;";
    case u'(': return u"&#040;";
    case u')': return u"&#041;";
    case u'%': return u"&#037;";
    case u'+': return u"&#043;";
    case u'-': return u"&#045;";
    case u'\r': return u"&#13;";
    case u'\n': return u"&#10;";
    case u'\t': return u"&#09;";
    default: return nullptr;
  }
}

// Only with an explicit list: '#' and ';' can be asked for too.
const char16_t* ListedEscapeOf(char16_t c) {
  if (c == u'#') return u"&#035;";
  if (c == u';') return u"&#059;";
  return EscapeOf(c);
}

// Control characters other than tab, LF and CR cannot stand in an XML file;
// they are always written as references, which the reader decodes.
const char16_t* ControlReference(char16_t c) {
  static constexpr const char16_t* kForms[32] = {
      u"&#0;",  u"&#1;",  u"&#2;",  u"&#3;",  u"&#4;",  u"&#5;",  u"&#6;",  u"&#7;",
      u"&#8;",  nullptr,  nullptr,  u"&#11;", u"&#12;", nullptr,  u"&#14;", u"&#15;",
      u"&#16;", u"&#17;", u"&#18;", u"&#19;", u"&#20;", u"&#21;", u"&#22;", u"&#23;",
      u"&#24;", u"&#25;", u"&#26;", u"&#27;", u"&#28;", u"&#29;", u"&#30;", u"&#31;"};
  return c < 32 ? kForms[c] : nullptr;
}

// Runs never split a surrogate pair: pairs are never escaped.
void AppendRun(std::u16string_view run, std::u16string& out) { out.append(run); }
void AppendForm(const char16_t* form, std::u16string& out) { out.append(form); }

// "&#n;" for a unit that XML cannot hold raw.
void AppendNumericReference(char16_t c, std::u16string& out) {
  char16_t digits[8];
  int n = 0;
  for (uint32_t v = c; v != 0 || n == 0; v /= 10)
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
  out += u"&#";
  while (n > 0) out += digits[--n];
  out += u';';
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The reader drops every "&lt;![CDATA[" and "]]&gt;" of a document that
// holds the first, so escaped text must never form them: the '!' after an
// escaped '<' and the ']' between ']' and an escaped '>' go out as
// references too.
bool FormsCharacterDataMarker(std::u16string_view text, size_t i,
                              const RStringUtils::XMLEscapeSet& set) {
  if (i == 0) return false;
  if (text[i] == u'!') {
    return text[i - 1] == u'<' && set.forms[u'<'] != nullptr && text.substr(i + 1, 7) == u"[CDATA[";
  }
  return text[i] == u']' && text[i - 1] == u']' && i + 1 < text.size() && text[i + 1] == u'>' &&
         set.forms[u'>'] != nullptr;
}

bool EscapeInto(std::u16string_view text, const RStringUtils::XMLEscapeSet& set,
                std::u16string& out) {
  bool changed = false;
  size_t run = 0;  // start of the characters not yet appended
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    const char16_t* form = nullptr;
    if (c < 128) {
      form = set.forms[c];
      if (form == nullptr) {
        if ((c != u'!' && c != u']') || !FormsCharacterDataMarker(text, i, set)) continue;
        form = c == u'!' ? u"&#33;" : u"&#93;";
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (IsHigh(c) && i + 1 < n && IsLow(text[i + 1])) {
        ++i;
        continue;
      }
    } else if (c < 0xFFFE) {
      continue;
    }
    AppendRun(text.substr(run, i - run), out);
    if (form != nullptr) {
      AppendForm(form, out);
    } else {
      // Unpaired surrogates and U+FFFE, U+FFFF.
      AppendNumericReference(c, out);
    }
    run = i + 1;
    changed = true;
  }
  AppendRun(text.substr(run), out);
  return changed;
}

// The references the reader decodes are short: anything longer than this
// between '&' and ';' is left as it stands, after a look at its first
// characters only (so that unescaping stays linear in the text).
bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Appends the UTF-16 form of a numeric reference; false for values that are
// no code point, which then stay as written.
bool AppendCodePoint(int64_t value, std::u16string& out) {
  if (value < 0 || value > 0x10FFFF) return false;
  if (value <= 0xFFFF) {
    out += static_cast<char16_t>(value);
  } else {
    const int64_t v = value - 0x10000;
    out += static_cast<char16_t>(0xD800 + (v >> 10));
    out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
  }
  return true;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += static_cast<char>(c);
  return out;
}

// `body` is the text between '&' and ';' (at least two characters). Each
// look stops at the first character that cannot belong to a reference, and
// '&' is such a character, so the looks of successive '&'s never overlap.
bool AppendEntity(std::u16string_view body, std::u16string& out) {
  if (body[0] == u'#') {
    if (body[1] == u'x' || body[1] == u'X') {
      // Hexadecimal digits, with "0x" pieces that the hex reader removes.
      const std::u16string_view digits = body.substr(2);
      for (char16_t c : digits) {
        if (!IsHexDigit(c) && c != u'x' && c != u'X') return false;
      }
      uint32_t value = 0;
      if (!RStringUtils::TryParseHexA(Narrow(digits), value)) return false;
      return AppendCodePoint(value, out);
    }
    // An optional sign, then the decimal digits up to the first other
    // character; what follows them up to ';' is not read.
    size_t end = 1;
    if (body[end] == u'-' || body[end] == u'+' || body[end] == u'(') ++end;
    while (end < body.size() && IsDigit(body[end])) ++end;
    int value = 0;
    if (!RStringUtils::TryParseIntA(Narrow(body.substr(1, end - 1)), value)) return false;
    return AppendCodePoint(value, out);
  }
  static constexpr struct {
    std::u16string_view name;
    char16_t c;
  } kNamed[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
  for (const auto& named : kNamed) {
    if (body == named.name) {
      out += named.c;
      return true;
    }
  }
  return false;
}

// The same escaping, encoding to UTF-8 in the same pass: each unit is
// looked at once, and the output is grown a block at a time (a unit never
// gives more than eight bytes) instead of by each run's append.
bool EscapeIntoUTF8(std::u16string_view text, const RStringUtils::XMLEscapeSet& set,
                    std::string& out) {
  bool changed = false;
  constexpr size_t kMostPerUnit = 8;
  const size_t n = text.size();
  size_t used = out.size();
  out.resize(used + n + kMostPerUnit);
  char* to = out.data() + used;
  char* end = out.data() + out.size();
  for (size_t i = 0; i < n; ++i) {
    if (static_cast<size_t>(end - to) < kMostPerUnit) {
      used = static_cast<size_t>(to - out.data());
      out.resize(out.size() + std::max(n - i + kMostPerUnit, out.size() - used));
      to = out.data() + used;
      end = out.data() + out.size();
    }
    const char16_t c = text[i];
    if (c < 0x80 && set.plain[c]) {
      *to++ = static_cast<char>(c);
      continue;
    }
    const char16_t* form = nullptr;
    if (c < 0x80) {
      form = set.forms[c];
      if (form == nullptr) {
        if ((c != u'!' && c != u']') || !FormsCharacterDataMarker(text, i, set)) {
          *to++ = static_cast<char>(c);
          continue;
        }
        form = c == u'!' ? u"&#33;" : u"&#93;";
      }
      for (; *form != 0; ++form) *to++ = static_cast<char>(*form);
      changed = true;
      continue;
    }
    if (c < 0x800) {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      if (IsHigh(c) && i + 1 < n && IsLow(text[i + 1])) {
        const uint32_t code = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) +
                              (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
        *to++ = static_cast<char>(0xF0 | (code >> 18));
        *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
        ++i;
        continue;
      }
    } else if (c < 0xFFFE) {
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
      continue;
    }
    // Unpaired surrogates and U+FFFE, U+FFFF: "&#n;", at most five digits.
    char digits[5];
    int count = 0;
    for (uint32_t v = c; v != 0; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
    *to++ = '&';
    *to++ = '#';
    while (count > 0) *to++ = digits[--count];
    *to++ = ';';
    changed = true;
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return changed;
}

}  // namespace

void RStringUtils::MakeXMLEscapeSet(const std::u16string& escapeList, bool escapeLineBreaks,
                                    XMLEscapeSet& set) {
  for (char16_t c = 0; c < 128; ++c) {
    const char16_t* form = nullptr;
    if (escapeList.empty()) {
      if ((c != u'\r' && c != u'\n') || escapeLineBreaks) form = EscapeOf(c);
    } else if (escapeList.find(c) != std::u16string::npos) {
      form = ListedEscapeOf(c);
    }
    set.forms[c] = form != nullptr ? form : ControlReference(c);
    set.plain[c] = set.forms[c] == nullptr && c != u'!' && c != u']';
  }
}

bool RStringUtils::XMLEscapeAppend(std::u16string_view text, const XMLEscapeSet& set,
                                   std::u16string& out) {
  return EscapeInto(text, set, out);
}

bool RStringUtils::XMLEscapeAppend(std::u16string_view text, const XMLEscapeSet& set,
                                   std::string& utf8) {
  return EscapeIntoUTF8(text, set, utf8);
}

bool RStringUtils::XMLEscape(std::u16string& text, const std::u16string& escapeList,
                             bool escapeLineBreaks) {
  // '&' is escaped like every other listed character, with no look-ahead:
  // passing "&amp;" or "&#" through raw would make the reader decode text
  // that the user typed.
  // The set of the list asked for last on this thread is kept: texts come
  // one at a time, most with the same list (a picture's every text run).
  thread_local XMLEscapeSet set;
  thread_local std::u16string setList;
  thread_local int setBreaks = -1;
  if (setBreaks != static_cast<int>(escapeLineBreaks) || setList != escapeList) {
    MakeXMLEscapeSet(escapeList, escapeLineBreaks, set);
    setList = escapeList;
    setBreaks = static_cast<int>(escapeLineBreaks);
  }
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  if (!EscapeInto(text, set, out)) return false;
  text.swap(out);
  return true;
}

bool RStringUtils::XMLUnescape(std::u16string& text) {
  const size_t npos = std::u16string::npos;
  const std::u16string_view view(text);
  // Searched a block of units a step: every text a reader takes comes
  // here, and the view's own search goes a unit a step.
  const char16_t* const end = text.data() + text.size();
  auto find = [&](char16_t c, size_t from) -> size_t {
    const char16_t* const at = FindEither(text.data() + from, end, c, c);
    return at == end ? npos : static_cast<size_t>(at - text.data());
  };
  std::u16string out;
  size_t pos = 0;
  bool searched = false;
  size_t semicolon = npos;
  bool changed = false;
  while (true) {
    const size_t amp = find(u'&', pos);
    if (amp == npos) break;
    // One search for ';' serves every '&' before it.
    if (!searched || semicolon < amp) {
      semicolon = find(u';', amp);
      searched = true;
    }
    if (semicolon == npos) break;
    // References only ever shorten the text.
    if (out.empty()) out.reserve(view.size());
    out.append(view.substr(pos, amp - pos));
    const size_t length = semicolon - amp - 1;
    if (length >= 2 && AppendEntity(view.substr(amp + 1, length), out)) {
      changed = true;
      pos = semicolon + 1;
    } else {
      out += u'&';
      pos = amp + 1;
    }
  }
  if (!changed) return false;
  out.append(view.substr(pos));
  text.swap(out);
  return true;
}
