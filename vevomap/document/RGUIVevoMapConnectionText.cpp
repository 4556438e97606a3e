/*
 * Forwards a line's text operations to its label, which exists only once something has needed it.
 * Setters go through GetLabel, which makes a missing label; queries go through LiveLabel, which
 * makes none and gives null when there is no living one. A new query must keep to LiveLabel, or
 * merely asking would leave a label behind on the line.
 */
#include <memory>

#include "gui/core/RTextChangeInfo.h"
#include "render/RRunMap.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"

// A line without a label answers the frequent queries with a new label's
// values and the rarer format ones from a passing blank label, so that a
// map of many unlabelled lines stays without labels.

namespace {

// Takes over the label that NewLabel hands out, so that it is deleted at the end of the statement
// that asks it. Calling NewLabel without this wrapper would leak a label per query.
std::unique_ptr<RGUIEditTextMultiline> Blank(RGUIEditTextMultiline* label) {
  return std::unique_ptr<RGUIEditTextMultiline>(label);
}

}  // namespace

bool RGUIVevoMapConnection::SetText(const char16_t* text) {
  if (!text) return false;
  // Only the first character is looked at: an empty text on a line without a label already holds
  // true. On a line with a label the empty text goes on to the label and replaces what it had. The
  // null test must stay above this line, which reads through the pointer.
  if (*text == u'\0' && !LiveLabel()) return true;
  GetLabel()->SetText(text);
  return true;
}

// Without a label the answer is an empty literal, never null, and the literal lives as long as the
// program.
const char16_t* RGUIVevoMapConnection::GetText() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetText() : u"";
}

int RGUIVevoMapConnection::GetTextLength() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextLength() : 0;
}

// The label is asked only when there is one; without it the answer is false.
bool RGUIVevoMapConnection::HasText() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label && label->HasText();
}

float RGUIVevoMapConnection::GetItemTopAt(float x, float y) {
  RGUIEditTextMultiline* label = LiveLabel();
  // A new label lies at the line's own origin.
  return label ? label->GetItemTopAt(x, y) : RGUIControl::GetItemTopAt(x, y);
}

// There is no comparison with the present answer: setting 25, the height already reported without
// a label, still makes one.
void RGUIVevoMapConnection::SetTextHeight(float height) { GetLabel()->SetTextHeight(height); }

// Without a label the position plays no part: 0 and 500 both answer 25.
float RGUIVevoMapConnection::GetTextHeightAt(int pos) const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextHeightAt(pos) : kLabelTextHeight;
}

float RGUIVevoMapConnection::GetTextHeight() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextHeight() : kLabelTextHeight;
}

float RGUIVevoMapConnection::GetTextWidth(int index) {
  RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextWidth(index) : 0.0f;
}

void RGUIVevoMapConnection::SetTextColorRange(const RColorRGBA& colour, int start, int count) {
  GetLabel()->SetTextColorRange(colour, start, count);
}

void RGUIVevoMapConnection::SetTextColor(const RColorRGBA& colour) {
  GetLabel()->SetTextColor(colour);
}

// The fallback is worked out at each call and not stored in the line, so it follows the theme
// until a label exists and answers with its own colour.
RColorRGBA RGUIVevoMapConnection::GetTextColorAt(int pos) const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextColorAt(pos) : LabelTextColor();
}

RColorRGBA RGUIVevoMapConnection::GetTextColor() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextColor() : LabelTextColor();
}

void RGUIVevoMapConnection::SetSelectionColorRange(const RColorRGBA& colour, int start,
                                                   int count) {
  GetLabel()->SetSelectionColorRange(colour, start, count);
}

// kNoColor stands for no selection colour set, whatever the position.
RColorRGBA RGUIVevoMapConnection::GetSelectionColorAt(int pos) const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetSelectionColorAt(pos) : RSpriteTextFormat::kNoColor;
}

void RGUIVevoMapConnection::SetAlignment(int alignment) { GetLabel()->SetAlignment(alignment); }

int RGUIVevoMapConnection::GetAlignment() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  // Asking a passing label instead of naming a constant keeps this answer in step with NewLabel
  // when its settings change. The number is copied out before the label is deleted.
  return label ? label->GetAlignment() : Blank(NewLabel())->GetAlignment();
}

void RGUIVevoMapConnection::ScrollToTextRange(int start, int length) {
  GetLabel()->ScrollToTextRange(start, length);
}

// This counts as a setter too: on a line without a label it makes one, even though there is
// nothing to clear.
void RGUIVevoMapConnection::ClearTextHighlights() { GetLabel()->ClearTextHighlights(); }

void RGUIVevoMapConnection::AddTextHighlight(int start, int length, bool flag,
                                             const RColorRGBA* colour) {
  GetLabel()->AddTextHighlight(start, length, flag, colour);
}

void RGUIVevoMapConnection::SetFontStyleInfo(const RFont::RFontStyleInfo& style) {
  GetLabel()->SetFontStyleInfo(style);
}

RFont::RFontStyleInfo RGUIVevoMapConnection::GetFontStyleInfo() const {
  if (const RGUIEditTextMultiline* label = LiveLabel()) return label->GetFontStyleInfo();
  // The style is returned by value, so it does not depend on the passing label once the statement
  // ends.
  return Blank(NewLabel())->GetFontStyleInfo();
}

RTextChangeInfo* RGUIVevoMapConnection::GetTextChangeInfo() {
  if (RGUIEditTextMultiline* label = LiveLabel()) return label->GetTextChangeInfo();
  return Blank(NewLabel())->GetTextChangeInfo();
}

void RGUIVevoMapConnection::ApplyFormatChange(const RTextChangeInfo& info, bool withText,
                                              uint64_t flags) {
  GetLabel()->ApplyFormatChange(info, withText, flags);
}

void RGUIVevoMapConnection::SetFontRange(const char16_t* name, int start, int count) {
  GetLabel()->SetFontRange(name, start, count);
}

void RGUIVevoMapConnection::SetFont(const char16_t* name) { GetLabel()->SetFont(name); }

// Both answers are pointers into text held elsewhere, so the caller must not free them.
const char16_t* RGUIVevoMapConnection::GetFontNameAt(int pos) const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetFontNameAt(pos) : RFont::kDefaultFamily;
}

const char16_t* RGUIVevoMapConnection::GetFontName() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  if (!label) return RFont::kDefaultFamily;
  // Static, so that a reference to this fallback stays valid after the lookup and no string is
  // built per call.
  static const std::u16string kNone;
  const std::u16string& name =
      GetRunValueAt(label->GetLayout().format.mpTextFont, 0u, kNone);
  // An unset run and a run holding an empty name both arrive here as an empty string, and both
  // become the default family.
  return name.empty() ? RFont::kDefaultFamily : name.c_str();
}

RFontTTF* RGUIVevoMapConnection::GetFont() const {
  if (const RGUIEditTextMultiline* label = LiveLabel()) return label->GetFont();
  return Blank(NewLabel())->GetFont();
}

// Defines the four methods of one text flag by pasting Name into the method names, so the label
// must have methods spelled the same way. Without a label the getters answer false at any
// position, while the setters make one even for the value false.
#define LABEL_FLAG_OPERATIONS(Name)                                                     \
  void RGUIVevoMapConnection::Set##Name##Range(bool value, int start, int count) {      \
    GetLabel()->Set##Name##Range(value, start, count);                                  \
  }                                                                                     \
  void RGUIVevoMapConnection::Set##Name(bool value) { GetLabel()->Set##Name(value); }   \
  bool RGUIVevoMapConnection::Get##Name##At(int pos) const {                            \
    const RGUIEditTextMultiline* label = LiveLabel();                                   \
    return label && label->Get##Name##At(pos);                                          \
  }                                                                                     \
  bool RGUIVevoMapConnection::Get##Name() const {                                       \
    const RGUIEditTextMultiline* label = LiveLabel();                                   \
    return label && label->Get##Name();                                                 \
  }
// Bold, for example, gives SetBoldRange, SetBold, GetBoldAt and GetBold. A further flag needs one
// more line here and its four declarations in the class.
LABEL_FLAG_OPERATIONS(Bold)
LABEL_FLAG_OPERATIONS(Italic)
LABEL_FLAG_OPERATIONS(Underline)
LABEL_FLAG_OPERATIONS(StrikeOut)
#undef LABEL_FLAG_OPERATIONS

RSpriteTextFormat RGUIVevoMapConnection::GetTextFormat() const {
  // The whole format is copied out, so changing the returned one does not change the line.
  if (const RGUIEditTextMultiline* label = LiveLabel()) return label->GetTextFormat();
  return Blank(NewLabel())->GetTextFormat();
}

// Without a label there is no layout to hand out.
RTextLayoutBase* RGUIVevoMapConnection::GetTextLayout() const {
  // Callers must test the result for null, unlike that of GetText or GetFontName.
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetTextLayout() : nullptr;
}

void RGUIVevoMapConnection::SetSignificance(int significance) {
  GetLabel()->SetSignificance(significance);
}

// A line without a label answers 3, the same constant the class keeps for its labels.
int RGUIVevoMapConnection::GetSignificance() const {
  const RGUIEditTextMultiline* label = LiveLabel();
  return label ? label->GetSignificance() : kLabelSignificance;
}

// Name serves both as this class's method and as the label's, so the two must be spelled alike.
// Without a label each of these queries answers false.
#define LABEL_QUERY(Name)                                     \
  bool RGUIVevoMapConnection::Name() const {                  \
    const RGUIEditTextMultiline* label = LiveLabel();         \
    return label && label->Name();                            \
  }
LABEL_QUERY(GetTextQuery1)
LABEL_QUERY(GetTextQuery2)
LABEL_QUERY(GetTextQuery3)
LABEL_QUERY(GetTextQuery4)
#undef LABEL_QUERY
