#include "render/RHtmlRichText.h"

#include <algorithm>
#include <cfloat>
#include <string_view>
#include <vector>

#include "foundation/RStringUtils.h"

#include <libxml/HTMLparser.h>

namespace {

bool IsWhite(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == u' '; }

// Longest entity we try to decode ("&#x0010FFFF;" and the like).
constexpr size_t kMaxEntityLength = 16;

enum RunKind { kBold, kItalic, kUnderline, kStrikeOut, kColor, kSize, kRunKinds };

int StyleKind(char16_t c) {
  switch (c) {
    case u'b': case u'B': return kBold;
    case u'i': case u'I': return kItalic;
    case u'u': case u'U': return kUnderline;
    case u's': case u'S': return kStrikeOut;
    default: return -1;
  }
}

bool IsFontWord(const std::u16string& in, size_t at) {
  return in.compare(at, 4, u"font") == 0 || in.compare(at, 4, u"FONT") == 0;
}

bool IsLetterF(char16_t c) { return c == u'f' || c == u'F'; }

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

  // The setters of the format (SetBold and the others), with the merge
  // kept around each run once a map is merged: many runs stay linear.
  void Apply(RSpriteTextFormat& format) const {
    auto applyBool = [&](RRunMap<bool>& map, int kind) {
      RRunRangeWriter<bool> writer(map, false);
      for (const Run& run : runs_[kind]) writer.Set(true, run.start, run.length);
    };
    applyBool(format.mpBold, kBold);
    applyBool(format.mpItalic, kItalic);
    applyBool(format.mpUnderline, kUnderline);
    applyBool(format.mpStrikeOut, kStrikeOut);
    RRunRangeWriter<RColorRGBA> colors(format.mpTextColor, format.cDefaultTextColor);
    for (const Run& run : runs_[kColor]) colors.Set(run.color, run.start, run.length);
    RRunRangeWriter<float> heights(format.mpTextHeight, format.fDefaultTextHeight);
    for (const Run& run : runs_[kSize]) heights.Set(run.height, run.start, run.length);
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

  // "<font color=... size=...>". The tag text runs to the first '>' (to the
  // end without one), so every "<font" before that '>' reads all of it.
  // Within that stretch no text is written: a run opened there and closed
  // by a later "</font" in the same stretch is empty and changes nothing,
  // and of the tags after the last such close only those that find a
  // colour or size item still to open need reading. Which ones do is found
  // in one pass over the stretch, so unclosed tags cost linear time.
  void OnFontOpen(size_t i) {
    const size_t n = in_.size();
    const size_t gt = NextGreater(i);
    const size_t end = gt == n ? n : gt + 1;  // the tag text is [i + 1, end)
    if (NextFontClose(i + 1) < gt) return;
    if (open_[kColor] && open_[kSize]) return;
    if (stretchEnd_ != end) {
      stretchEnd_ = end;
      stretchRead_ = false;
      items_.clear();
    }
    if (!stretchRead_) {
      stretchRead_ = true;
      ReadFontTag(i, end);
      return;
    }
    if (items_.empty()) ScanItems(i + 1, end);
    const ItemState& items = items_[i + 1 - itemsBase_];
    if ((!open_[kColor] && (items.rest & kHasColor)) ||
        (!open_[kSize] && (items.rest & kHasSize))) {
      ReadFontTag(i, end);
    }
  }

  // The items are split at spaces, so the last one still carries the '>'
  // (the readers below ignore it).
  void ReadFontTag(size_t i, size_t end) {
    std::u16string tag = in_.substr(i + 1, end - (i + 1));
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

  // The first '>' at or after i; the input length when there is none.
  // Asked at increasing positions, so the input is searched once.
  size_t NextGreater(size_t i) {
    if (greaterFrom_ > i || greater_ < i) {
      greater_ = in_.find(u'>', i);
      if (greater_ == std::u16string::npos) greater_ = in_.size();
    }
    greaterFrom_ = i;
    return greater_;
  }

  bool IsFontCloseAt(size_t j) const {
    return in_[j] == u'<' && j + 6 < in_.size() && in_[j + 1] == u'/' && IsLetterF(in_[j + 2]) &&
           IsFontWord(in_, j + 2);
  }

  // The first "</font" tag at or after i; the input length when none.
  size_t NextFontClose(size_t i) {
    if (closeFrom_ > i || close_ < i) {
      close_ = i;
      while (close_ < in_.size() && !IsFontCloseAt(close_)) ++close_;
    }
    closeFrom_ = i;
    return close_;
  }

  // What the items of a tag text hold, for the text from one position to
  // the end of the stretch as the tag reader would see it (entities
  // decoded, lower case, split at spaces).
  struct ItemState {
    char16_t head[6] = {};  // the first characters of the leading item
    uint8_t length = 0;     // of the leading item, 7 standing for more than 6
    uint8_t rest = 0;       // kinds named by the items after the leading one
    uint8_t all = 0;        // kinds named by any item
  };
  static constexpr uint8_t kHasColor = 1;
  static constexpr uint8_t kHasSize = 2;

  static char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

  static uint8_t KindsOfLeadingItem(const ItemState& s) {
    const std::u16string_view head(s.head, std::min<size_t>(s.length, 6));
    auto is = [&](std::u16string_view word) { return head.substr(0, word.size()) == word; };
    uint8_t kinds = 0;
    if ((s.length == 5 && is(u"color")) || (s.length >= 6 && is(u"color="))) kinds |= kHasColor;
    if ((s.length == 4 && is(u"size")) || (s.length >= 5 && is(u"size="))) kinds |= kHasSize;
    return kinds;
  }

  static ItemState Prepend(char16_t c, const ItemState& after) {
    ItemState s;
    if (c == u' ') {
      s.rest = s.all = after.all;
      return s;
    }
    s.head[0] = c;
    if (after.length > 0) {
      std::copy(after.head, after.head + 5, s.head + 1);
      s.length = static_cast<uint8_t>(std::min(after.length + 1, 7));
      s.rest = after.rest;
    } else {
      s.length = 1;
      s.rest = after.all;
    }
    s.all = s.rest | KindsOfLeadingItem(s);
    return s;
  }

  // Decodes the reference "&...;" at [amp, semicolon] the way the tag
  // reader's XMLUnescape does; false when it stays as written. A body that
  // holds another '&' is cut to what decides its reading, so that every
  // reference costs only the characters before the next one.
  bool DecodeReference(size_t amp, size_t semicolon, std::u16string& out) const {
    const std::u16string_view body(in_.data() + amp + 1, semicolon - amp - 1);
    if (body.size() < 2) return false;
    std::u16string reference = u"&";
    if (body.find(u'&') == std::u16string_view::npos) {
      reference += body;
    } else {
      // Only a decimal reference reads past its digits; hexadecimal ones
      // and names never hold an '&'.
      if (body[0] != u'#' || body[1] == u'x' || body[1] == u'X') return false;
      size_t k = 1;
      reference += u'#';
      if (body[k] == u'-' || body[k] == u'+' || body[k] == u'(') reference += body[k++];
      while (k < body.size() && body[k] >= u'0' && body[k] <= u'9') reference += body[k++];
      reference += body[k] == u'&' ? u'?' : body[k];
    }
    reference += u';';
    if (!RStringUtils::XMLUnescape(reference)) return false;
    out = reference;
    return true;
  }

  // Fills items_ for the positions [from, end] (end: nothing left).
  void ScanItems(size_t from, size_t end) {
    itemsBase_ = from;
    items_.assign(end - from + 1, ItemState());
    size_t semicolon = std::u16string::npos;  // the nearest ';' at or after the position
    std::u16string decoded;
    for (size_t x = end; x-- > from;) {
      const char16_t c = in_[x];
      if (c == u';') semicolon = x;
      if (c == u'&' && semicolon != std::u16string::npos &&
          DecodeReference(x, semicolon, decoded)) {
        ItemState s = items_[semicolon + 1 - from];
        for (size_t k = decoded.size(); k-- > 0;) s = Prepend(LowerAscii(decoded[k]), s);
        items_[x - from] = s;
      } else {
        items_[x - from] = Prepend(LowerAscii(c), items_[x + 1 - from]);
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
  // Search positions of NextGreater and NextFontClose.
  size_t greaterFrom_ = std::u16string::npos;
  size_t greater_ = 0;
  size_t closeFrom_ = std::u16string::npos;
  size_t close_ = 0;
  // The stretch of the font tags being read: its end, whether one of its
  // tags was read, and the item states over it.
  size_t stretchEnd_ = std::u16string::npos;
  bool stretchRead_ = false;
  size_t itemsBase_ = 0;
  std::vector<ItemState> items_;
};

// Line structure from the markup: list items and paragraphs start lines.
void PrepareMarkup(std::u16string& input) {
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

}  // namespace

bool ParseHtmlRichText(std::u16string input, std::u16string& text, RSpriteTextFormat& format) {
  text.clear();
  format.ApplyDefaultsAtStart();
  PrepareMarkup(input);
  RichTextScanner scanner(input, text);
  scanner.Scan();
  scanner.Apply(format);
  return true;
}

bool DecodeHtmlNamedCharacter(std::u16string& reference) {
  if (reference.size() < 3 || reference.front() != u'&' || reference.back() != u';') return false;
  std::string name;
  for (size_t i = 1; i + 1 < reference.size(); ++i) {
    const char16_t c = reference[i];
    const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!alnum) return false;
    name += static_cast<char>(c);
  }
  const htmlEntityDesc* desc = htmlEntityLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
  if (desc == nullptr || desc->value == 0 || desc->value > 0xFFFF) return false;
  reference.assign(1, static_cast<char16_t>(desc->value));
  return true;
}
