#pragma once
// The rich-text reader as first written, kept as the reference that the
// randomised test compares the reader with: one straightforward pass in
// which every font tag reads its text up to the next '>' on its own and
// every run is set with the format's own setters.
#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "render/RHtmlRichText.h"
#include "render/RSpriteTextFormat.h"

namespace html_reference {

inline bool IsWhite(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == u' '; }

// Longest entity we try to decode ("&#x0010FFFF;" and the like).
constexpr size_t kMaxEntityLength = 16;

enum RunKind { kBold, kItalic, kUnderline, kStrikeOut, kColor, kSize, kRunKinds };

inline int StyleKind(char16_t c) {
  switch (c) {
    case u'b': case u'B': return kBold;
    case u'i': case u'I': return kItalic;
    case u'u': case u'U': return kUnderline;
    case u's': case u'S': return kStrikeOut;
    default: return -1;
  }
}

inline bool IsFontWord(const std::u16string& in, size_t at) {
  return in.compare(at, 4, u"font") == 0 || in.compare(at, 4, u"FONT") == 0;
}

inline bool IsLetterF(char16_t c) { return c == u'f' || c == u'F'; }

struct Run {
  uint32_t start = 0;
  uint32_t length = 0;  // stays 0 for a run never closed
  RColorRGBA color;
  float height = 0.0f;
};

// One pass over the prepared markup: tags open and close runs, text goes to
// the output. Entities are decoded here, in text only, so an encoded '<'
// can never start a tag.
class RichTextScanner {
 public:
  RichTextScanner(const std::u16string& in, std::u16string& out) : in_(in), out_(out) {}

  void Scan() {
    size_t i = 0;
    while (i < in_.size() && IsWhite(in_[i])) ++i;
    for (; i < in_.size(); ++i) {
      const char16_t c = in_[i];
      if (c == u'<') {
        inText_ = false;
        OnTagStart(i);
      } else if (c == u'>') {
        inText_ = true;
      } else if (inText_) {
        i = OnText(i);
      }
    }
  }

  void Apply(RSpriteTextFormat& format) const {
    for (const Run& run : runs_[kBold]) format.SetBold(true, run.start, run.length);
    for (const Run& run : runs_[kItalic]) format.SetItalic(true, run.start, run.length);
    for (const Run& run : runs_[kUnderline]) format.SetUnderline(true, run.start, run.length);
    for (const Run& run : runs_[kStrikeOut]) format.SetStrikeOut(true, run.start, run.length);
    for (const Run& run : runs_[kColor]) format.SetTextColor(run.color, run.start, run.length);
    for (const Run& run : runs_[kSize]) format.SetTextHeight(run.height, run.start, run.length);
  }

 private:
  uint32_t OutPos() const { return static_cast<uint32_t>(out_.size()); }

  void Open(int kind, Run run = Run()) {
    if (open_[kind]) return;
    run.start = OutPos();
    runs_[kind].push_back(run);
    open_[kind] = true;
  }

  void Close(int kind) {
    if (!open_[kind]) return;
    runs_[kind].back().length = OutPos() - runs_[kind].back().start;
    open_[kind] = false;
  }

  void OnTagStart(size_t i) {
    const size_t n = in_.size();
    if (i + 6 < n && (IsLetterF(in_[i + 1]) || (in_[i + 1] == u'/' && IsLetterF(in_[i + 2])))) {
      if (IsFontWord(in_, i + 1)) {
        OnFontOpen(i);
      } else if (in_[i + 1] == u'/' && IsFontWord(in_, i + 2)) {
        Close(kColor);
        Close(kSize);
      }
      return;
    }
    if (i + 3 >= n) return;
    if (in_[i + 1] == u'/' && in_[i + 3] == u'>') {
      if (int kind = StyleKind(in_[i + 2]); kind >= 0) Close(kind);
    } else if (in_[i + 2] == u'>') {
      if (int kind = StyleKind(in_[i + 1]); kind >= 0) Open(kind);
    }
  }

  // "<font color=... size=...>": the items are split at spaces, so the last
  // one still carries the '>' (the readers below ignore it).
  void OnFontOpen(size_t i) {
    const size_t gt = in_.find(u'>', i);
    std::u16string tag = in_.substr(i + 1, gt == std::u16string::npos ? gt : gt - i);
    RStringUtils::XMLUnescape(tag);
    RStringUtils::MakeLower(tag);
    while (RStringUtils::ReplaceAll(tag, u"  ", u" ")) {
    }
    RStringUtils::PairList items;
    RStringUtils::SplitKeyValueList(tag, items, u"=", u" ", true);
    for (auto& [name, value] : items) {
      if (name == u"color" && !open_[kColor]) {
        RStringUtils::RemoveChars(value, u"\"'");
        Run run;
        run.color = RColorRGBA(0, 0, 0, 255);
        run.color.FromHexString(value.c_str());
        Open(kColor, run);
      } else if (name == u"size" && !open_[kSize]) {
        RStringUtils::RemoveChars(value, u"\"'");
        const double number = RStringUtils::ToDouble(RStringUtils::ToUTF8(value));
        // Narrowed without overflow; NaN ends at the minimum.
        const float size = static_cast<float>(std::clamp(number, -double(FLT_MAX), double(FLT_MAX)));
        Run run;
        run.height = std::min(72.0f, std::max(10.0f, size * 10.0f));
        Open(kSize, run);
      }
    }
  }

  // Appends the character at i, or the entity starting there; returns the
  // index of the last character consumed.
  size_t OnText(size_t i) {
    if (in_[i] == u'&') {
      const size_t limit = std::min(in_.size(), i + kMaxEntityLength);
      for (size_t j = i + 1; j < limit && in_[j] != u'<' && in_[j] != u'&'; ++j) {
        if (in_[j] != u';') continue;
        std::u16string entity = in_.substr(i, j - i + 1);
        if (!RStringUtils::XMLUnescape(entity) && !DecodeHtmlNamedCharacter(entity)) break;
        // Encoded line breaks and tabs go the way of the literal ones.
        for (char16_t d : entity)
          if (d != u'\r' && d != u'\n' && d != u'\t') Append(d);
        return j;
      }
    }
    Append(in_[i]);
    return i;
  }

  void Append(char16_t c) {
    if (atStart_ && IsWhite(c)) return;
    atStart_ = false;
    out_ += c;
  }

  const std::u16string& in_;
  std::u16string& out_;
  bool inText_ = true;
  bool atStart_ = true;
  std::vector<Run> runs_[kRunKinds];
  bool open_[kRunKinds] = {};
};

// Line structure from the markup: list items and paragraphs start lines.
inline void PrepareMarkup(std::u16string& input) {
  RStringUtils::RemoveChars(input, u"\r\n\t");
  RStringUtils::Trim(input);
  RStringUtils::ReplaceAll(input, u"<li", u"\n * <li");
  RStringUtils::ReplaceAll(input, u"<LI", u"\n * <LI");
  // The first paragraph gets no line break of its own.
  if (!RStringUtils::ReplaceFirst(input, u"<p", u"\n<x"))
    RStringUtils::ReplaceFirst(input, u"<P", u"\n<x");
  RStringUtils::ReplaceAll(input, u"<p", u"\n<p");
  RStringUtils::ReplaceAll(input, u"<P", u"\n<P");
  while (RStringUtils::ReplaceAll(input, u"  ", u" ")) {
  }
  RStringUtils::ReplaceAll(input, u"> <", u"><");
}

inline bool ParseHtmlRichTextReference(std::u16string input, std::u16string& text,
                                       RSpriteTextFormat& format) {
  text.clear();
  format.ApplyDefaultsAtStart();
  PrepareMarkup(input);
  RichTextScanner scanner(input, text);
  scanner.Scan();
  scanner.Apply(format);
  return true;
}

}  // namespace html_reference
