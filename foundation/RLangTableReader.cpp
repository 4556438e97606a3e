#include "foundation/RLangTableReader.h"

#include <utf8proc.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

namespace {

// The table is four levels deep; anything far deeper is not its form.
constexpr int kMaxDepth = 32;

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare as the whole parse sees them after folding to lower case.
bool NameIs(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(name[i]) != lower[i]) return false;
  }
  return true;
}

bool NameIs(std::string_view name, const std::u16string& lower) {
  if (name.size() != lower.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (static_cast<char16_t>(LowerAscii(name[i])) != lower[i]) return false;
  }
  return true;
}

std::u16string LowerName(std::string_view name) {
  std::u16string out(name.size(), u'\0');
  for (size_t i = 0; i < name.size(); ++i) out[i] = static_cast<char16_t>(LowerAscii(name[i]));
  return out;
}

struct StartTag {
  std::string_view name;
  const char* attributes = nullptr;  // after the name
  const char* attributesEnd = nullptr;
  bool empty = false;  // "<name/>"
};

// One pass over the bytes; every method answers false where the text leaves
// the plain form (or ends early).
class Scanner {
 public:
  Scanner(const char* bytes, size_t size) : m_p(bytes), m_end(bytes + size) {}

  bool Declaration() {
    const char* lt = FindLess(m_p);
    if (lt == nullptr || m_end - lt < 2 || lt[1] != '?') return false;
    const char* gt = TagEnd(lt);
    if (gt == nullptr || gt - lt + 1 <= 6 || gt[-1] != '?' ||
        std::string_view(lt + 2, 3) != "xml") {
      return false;
    }
    m_p = gt + 1;
    return true;
  }

  // The start tag at the next '<'.
  bool NextStart(StartTag& tag) {
    const char* lt = FindLess(m_p);
    if (lt == nullptr) return false;
    m_p = lt;
    return Start(tag);
  }

  // After a start tag: the text before the first child (to `text` when
  // given). Then Child() answers 1 for a child's start tag (in `child`), 0
  // after the element's end tag.
  bool Text(const StartTag& tag, std::string_view* text) {
    if (tag.empty) {
      if (text) *text = std::string_view();
      return true;
    }
    const char* lt = FindLess(m_p);
    if (lt == nullptr) return false;
    if (text) *text = std::string_view(m_p, static_cast<size_t>(lt - m_p));
    m_p = lt;
    return true;
  }

  int Child(const StartTag& parent, StartTag& child) {
    if (parent.empty) return 0;
    const char* lt = FindLess(m_p);
    if (lt == nullptr || m_end - lt < 2) return -1;
    m_p = lt;
    if (lt[1] != '/') return Start(child) ? 1 : -1;
    const char* gt = TagEnd(lt);
    const size_t length = parent.name.size();
    if (gt == nullptr || static_cast<size_t>(gt - lt) != length + 2 ||
        std::memcmp(lt + 2, parent.name.data(), length) != 0) {
      return -1;
    }
    m_p = gt + 1;
    return 0;
  }

  // The rest of an element whose start tag has been read; its text (the
  // part before its first child) to `text` when given.
  bool Skip(const StartTag& tag, int depth, std::string_view* text = nullptr) {
    if (depth > kMaxDepth || !Text(tag, text)) return false;
    StartTag child;
    while (true) {
      const int next = Child(tag, child);
      if (next <= 0) return next == 0;
      if (!Skip(child, depth + 1)) return false;
    }
  }

  // The value of the one attribute whose name folds to `lower` (`found`
  // false when there is none); false for a malformed list and for a name
  // that occurs twice (which of the two the whole parse keeps is not worth
  // mirroring).
  static bool Attribute(const StartTag& tag, std::string_view lower, std::string_view& value,
                        bool& found) {
    found = false;
    const char* p = tag.attributes;
    const char* const end = tag.attributesEnd;
    while (true) {
      while (p < end && (*p == ' ' || *p == '\t')) ++p;
      if (p >= end) return true;
      const char* name = p;
      while (p < end && IsNameByte(static_cast<unsigned char>(*p))) ++p;
      if (p == name || p + 1 >= end || p[0] != '=' || p[1] != '"') return false;
      const std::string_view attribute(name, static_cast<size_t>(p - name));
      const char* open = p + 2;
      const char* close =
          static_cast<const char*>(std::memchr(open, '"', static_cast<size_t>(end - open)));
      if (close == nullptr) return false;
      if (NameIs(attribute, lower)) {
        if (found) return false;
        found = true;
        value = std::string_view(open, static_cast<size_t>(close - open));
      }
      p = close + 1;
    }
  }

 private:
  const char* FindLess(const char* from) const {
    return static_cast<const char*>(std::memchr(from, '<', static_cast<size_t>(m_end - from)));
  }

  // The '>' that ends the token at `lt`, quoted text skipped; null when
  // there is none, or when what follows it would not convert on its own:
  // a combining mark there may compose with the '>' in the whole text.
  const char* TagEnd(const char* lt) const {
    bool quoted = false;
    for (const char* p = lt + 1; p < m_end; ++p) {
      if (*p == '"') {
        quoted = !quoted;
      } else if (*p == '>' && !quoted) {
        return StandsAlone(p + 1) ? p : nullptr;
      }
    }
    return nullptr;
  }

  bool StandsAlone(const char* p) const {
    if (p >= m_end || static_cast<unsigned char>(*p) < 0x80) return true;
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p),
                                                     m_end - p, &cp);
    // An ill-formed sequence leaves the whole text unnormalised.
    if (length <= 0) return true;
    return utf8proc_get_property(cp)->combining_class == 0;
  }

  // The start tag at m_p (a '<'); m_p moves past it.
  bool Start(StartTag& tag) {
    const char* lt = m_p;
    if (m_end - lt < 2 || lt[1] == '/' || lt[1] == '!' || lt[1] == '?') return false;
    const char* gt = TagEnd(lt);
    if (gt == nullptr) return false;
    tag.empty = gt[-1] == '/';
    const char* limit = tag.empty ? gt - 1 : gt;
    const char* p = lt + 1;
    while (p < limit && IsNameByte(static_cast<unsigned char>(*p))) ++p;
    if (p == lt + 1 || (p < limit && *p != ' ' && *p != '\t')) return false;
    tag.name = std::string_view(lt + 1, static_cast<size_t>(p - lt - 1));
    tag.attributes = p;
    tag.attributesEnd = limit;
    // Every list is checked, also where no attribute is wanted.
    std::string_view unused;
    bool found = false;
    if (!Attribute(tag, std::string_view(), unused, found)) return false;
    m_p = gt + 1;
    return true;
  }

  const char* m_p;
  const char* m_end;
};

// Converts texts as the whole parse does: the whole table is decoded at
// once, normalised to NFC when it is valid UTF-8 and as it is otherwise.
class TextDecoder {
 public:
  TextDecoder(const char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

  std::u16string Decode(std::string_view raw) {
    std::u16string text;
    bool ascii = true;
    for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      text.assign(raw.begin(), raw.end());
      return text;
    }
    RStringUtils::AppendUTF16Span(raw.data(), raw.size(), true, text);
    std::u16string asItIs;
    RStringUtils::AppendUTF16Span(raw.data(), raw.size(), false, asItIs);
    // Only a text that normalisation changes depends on the rest of the
    // table; the table's writer stores its texts normalised.
    if (text != asItIs && !TableIsValid()) text.swap(asItIs);
    return text;
  }

  // An element's text or an attribute's value as the whole parse reads it.
  std::u16string Value(std::string_view raw, bool element) {
    if (element && IsBlank(raw)) return std::u16string();
    std::u16string text = Decode(raw);
    RStringUtils::XMLUnescape(text);
    if (element && IsXMLWhitespace(text.data(), text.size())) text.clear();
    return text;
  }

 private:
  static bool IsBlank(std::string_view raw) {
    for (char c : raw) {
      if (c != '\t' && c != '\n' && c != '\r' && c != ' ') return false;
    }
    return true;
  }

  bool TableIsValid() {
    if (m_valid < 0) {
      const RStringUtils::UTF8Span span = RStringUtils::ScanUTF8Span(m_bytes, m_size, true, true);
      m_valid = span.invalid == m_size ? 1 : 0;
    }
    return m_valid == 1;
  }

  const char* m_bytes;
  size_t m_size;
  int m_valid = -1;
};

class TableReader {
 public:
  using Pair = std::pair<std::u16string, std::u16string>;

  TableReader(const char* bytes, size_t size, const std::u16string& code,
              RLangTableReader::LanguageList& languages,
              RLangTableReader::TranslationMap& translations)
      : m_scanner(bytes, size), m_decoder(bytes, size), m_code(code), m_languages(languages),
        m_translations(translations) {}

  bool Read() {
    StartTag root;
    if (!m_scanner.Declaration() || !m_scanner.NextStart(root)) return false;
    std::u16string rootPrefix;
    if (!GroupPrefix(root, rootPrefix) || !m_scanner.Text(root, nullptr)) return false;
    bool listed = false;
    StartTag child;
    while (true) {
      const int next = m_scanner.Child(root, child);
      if (next < 0) return false;
      if (next == 0) break;
      bool read = false;
      if (!listed && NameIs(child.name, "languages")) {
        listed = true;
        read = Languages(child);
      } else if (!m_code.empty() && NameIs(child.name, "s")) {
        read = Entry(child, rootPrefix, nullptr);
      } else if (!m_code.empty() && NameIs(child.name, "g")) {
        read = Group(child);
      } else {
        read = m_scanner.Skip(child, 1);
      }
      if (!read) return false;
    }
    // The grouped entries come after every entry of the root, as the whole
    // parse reads them.
    for (auto& [key, text] : m_grouped) m_translations[key] = std::move(text);
    return true;
  }

 private:
  bool GroupPrefix(const StartTag& tag, std::u16string& prefix) {
    std::string_view raw;
    bool found = false;
    if (!Scanner::Attribute(tag, "groupid", raw, found)) return false;
    prefix = found ? m_decoder.Value(raw, false) : std::u16string();
    if (!prefix.empty()) prefix += u'|';
    return true;
  }

  bool Languages(const StartTag& list) {
    if (!m_scanner.Text(list, nullptr)) return false;
    StartTag language;
    while (true) {
      const int next = m_scanner.Child(list, language);
      if (next <= 0) return next == 0;
      std::string_view raw;
      bool found = false;
      if (!Scanner::Attribute(language, "display", raw, found)) return false;
      const std::u16string code = LowerName(language.name);
      m_languages[code] =
          (found ? m_decoder.Value(raw, false) : std::u16string()) + u" (" + code + u")";
      if (!m_scanner.Skip(language, 2)) return false;
    }
  }

  // One "s" element: its first "en" child gives the key, its first child
  // named by the code the text ("" without one).
  bool Entry(const StartTag& entry, const std::u16string& prefix, std::vector<Pair>* grouped) {
    if (!m_scanner.Text(entry, nullptr)) return false;
    const int depth = grouped ? 3 : 2;
    bool haveKey = false;
    bool haveText = false;
    std::string_view key;
    std::string_view text;
    StartTag child;
    while (true) {
      const int next = m_scanner.Child(entry, child);
      if (next < 0) return false;
      if (next == 0) break;
      const bool isKey = !haveKey && NameIs(child.name, "en");
      const bool isText = !haveText && NameIs(child.name, m_code);
      std::string_view value;
      if (!m_scanner.Skip(child, depth, &value)) return false;
      if (isKey) {
        key = value;
        haveKey = true;
      }
      if (isText) {
        text = value;
        haveText = true;
      }
    }
    if (!haveKey) return true;
    std::u16string fullKey = prefix + m_decoder.Value(key, true);
    std::u16string translated = haveText ? m_decoder.Value(text, true) : std::u16string();
    if (grouped) {
      grouped->emplace_back(std::move(fullKey), std::move(translated));
    } else {
      m_translations[std::move(fullKey)] = std::move(translated);
    }
    return true;
  }

  bool Group(const StartTag& group) {
    std::u16string prefix;
    if (!GroupPrefix(group, prefix) || !m_scanner.Text(group, nullptr)) return false;
    StartTag child;
    while (true) {
      const int next = m_scanner.Child(group, child);
      if (next <= 0) return next == 0;
      const bool read = NameIs(child.name, "s") ? Entry(child, prefix, &m_grouped)
                                                : m_scanner.Skip(child, 2);
      if (!read) return false;
    }
  }

  Scanner m_scanner;
  TextDecoder m_decoder;
  const std::u16string& m_code;
  RLangTableReader::LanguageList& m_languages;
  RLangTableReader::TranslationMap& m_translations;
  std::vector<Pair> m_grouped;
};

}  // namespace

bool RLangTableReader::Read(const char* bytes, size_t size, const std::u16string& code,
                            LanguageList& languages, TranslationMap& translations) {
  languages.clear();
  translations.clear();
  if (bytes == nullptr || size == 0) return false;
  // The whole parse drops these markers from the text before reading it.
  static constexpr std::string_view kDataMarker = "&lt;![CDATA[";
  if (std::string_view(bytes, size).find(kDataMarker) != std::string_view::npos) return false;
  TableReader reader(bytes, size, code, languages, translations);
  return reader.Read();
}
