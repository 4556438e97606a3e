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

bool InDefaultSet(char16_t c, bool escapeLineBreaks) {
  if (c == u'\r' || c == u'\n') return escapeLineBreaks;
  return EscapeOf(c) != nullptr;
}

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

// `body` is the text between '&' and ';' (at least two characters).
bool AppendEntity(std::u16string_view body, std::u16string& out) {
  if (body[0] == u'#') {
    if (body[1] == u'x' || body[1] == u'X') {
      uint32_t value = 0;
      if (!RStringUtils::TryParseHexA(RStringUtils::ToUTF8(std::u16string(body.substr(2))),
                                      value)) {
        return false;
      }
      return AppendCodePoint(value, out);
    }
    int value = 0;
    if (!RStringUtils::TryParseInt(std::u16string(body.substr(1)), value)) return false;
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

}  // namespace

bool RStringUtils::XMLEscape(std::u16string& text, const std::u16string& escapeList,
                             bool escapeLineBreaks) {
  // '&' is escaped like every other listed character, with no look-ahead:
  // passing "&amp;" or "&#" through raw would make the reader decode text
  // that the user typed.
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  bool changed = false;
  for (char16_t c : text) {
    const char16_t* replacement = nullptr;
    if (escapeList.empty()) {
      if (InDefaultSet(c, escapeLineBreaks)) replacement = EscapeOf(c);
    } else if (escapeList.find(c) != std::u16string::npos) {
      replacement = ListedEscapeOf(c);
    }
    if (replacement) {
      out += replacement;
      changed = true;
    } else {
      out += c;
    }
  }
  if (changed) text.swap(out);
  return changed;
}

bool RStringUtils::XMLUnescape(std::u16string& text) {
  const size_t npos = std::u16string::npos;
  const std::u16string_view view(text);
  std::u16string out;
  size_t pos = 0;
  bool searched = false;
  size_t semicolon = npos;
  bool changed = false;
  while (true) {
    const size_t amp = view.find(u'&', pos);
    if (amp == npos) break;
    // One search for ';' serves every '&' before it.
    if (!searched || semicolon < amp) {
      semicolon = view.find(u';', amp);
      searched = true;
    }
    if (semicolon == npos) break;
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
