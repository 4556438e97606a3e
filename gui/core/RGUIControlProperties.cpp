// The base behaviour of the property operations. A control acts on its own
// fields where the property is its own; a setter it does not own goes to
// every child in index order; a getter is answered by the first child or,
// without children, by a fixed default. Text-bearing and composite classes
// override what they hold.
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// Alpha is the last component, so this is a fully transparent colour, while the text default below
// it is opaque black. A childless control therefore reports visible text but no fill.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr RColorRGBA kDefaultTextColour{0, 0, 0, 255};
// Static storage lets GetFontName hand out a plain pointer to it that stays valid and that no
// caller has to free.
constexpr char16_t kDefaultFontName[] = u"LiberationSans";
constexpr uint8_t kDefaultAlpha = 255;

// The children in index order, taken before the first call so that a
// child's handler cannot invalidate the walk.
std::vector<RGUIControl*> Children(const RGUIControl& control) {
  // The copy fixes the order and the set of children, not their lifetime: it holds plain pointers,
  // so a handler reached through ForEachChild must not destroy a sibling that is still to come.
  return control.childList.Snapshot();
}

// Null means there are no children; the getters below test for it and then give their fixed
// default.
const RGUIControl* FirstChild(const RGUIControl& control) { return control.childList.At(0); }

// Children added by a call are not visited in the same walk, since the loop runs over the copy.
template <typename F>
void ForEachChild(const RGUIControl& control, F&& f) {
  for (RGUIControl* child : Children(control)) f(child);
}

// Walks the live list without a copy, so the predicate must not add or remove children. It stops
// at the first match, and an empty list gives false.
template <typename F>
bool AnyChild(const RGUIControl& control, F&& f) {
  for (RGUIControl* child : control.childList) {
    if (f(child)) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// State.

void RGUIControl::SetHighlighted(bool on) {
  bHighlighted = on;
  Invalidate();
}

void RGUIControl::SetHighlightOff(bool off) {
  // The flag is stored inverted: off == true clears the highlight and off == false sets it.
  bHighlighted = !off;
  Invalidate();
}

void RGUIControl::SetEnabled(bool enable, bool recurse) {
  // Already in that state: the children keep theirs, whatever it is.
  if (bEnabled == enable) return;
  // Written before anything else is called, so a nested call with the same value returns at the
  // test above.
  bEnabled = enable;
  // A disabled control must not stay the activated one. This happens before the children are told;
  // enabling again does not bring the activation back.
  if (!enable) SetActivated(false, nullptr, true, true);
  // Each child applies the same early return, so the walk stops at a child already in the wanted
  // state. Disabling a panel whose child A is already disabled leaves A's own children as they
  // were, even if they are enabled.
  if (recurse) ForEachChild(*this, [&](RGUIControl* c) { c->SetEnabled(enable, true); });
  Invalidate();
  // The parent may be skipping its idle children, so the control has to ask for the tick in which
  // its new state is taken up.
  RequestTick();
  // Last, so that an override sees the flag, the activation and the children in their final state.
  OnEnabledChanged();
}

void RGUIControl::SetDisabled(bool disable, bool recurse) { SetEnabled(!disable, recurse); }

void RGUIControl::SetHidden(bool hide) { SetVisible(!hide); }

// A hidden control still counts as shown when its first child does, and that child answers by the
// same rule. With a hidden parent, a hidden first child and a visible second one the answer is
// false, because only the first is asked.
bool RGUIControl::IsShown() const {
  if (bVisible) return true;
  const RGUIControl* first = FirstChild(*this);
  return first && first->IsShown();
}

// The input code reads three values: 0 drops bToggled on release and is the one style that allows
// a long press, 1 flips it when released inside, 2 makes siblings of style 2 let go.
void RGUIControl::SetToggleStyle(int style) { toggleStyle = SmallValueOr(style, 0); }

// ---------------------------------------------------------------------------
// Margins.

void RGUIControl::SetMarginsAll(float v) { SetControlMargins({v, v, v, v}); }

// The order is top, left, bottom, right, the same as the fields of RRectF; four floats in another
// order compile just as well.
void RGUIControl::SetMargins(float top, float left, float bottom, float right) {
  SetControlMargins({top, left, bottom, right});
}

void RGUIControl::SetMarginsRect(const RRectF& margins) { SetControlMargins(margins); }

void RGUIControl::SetControlMargins(const RRectF& margins) {
  // Margins are kept as a small slot number where the shared table can supply them. kRecord says
  // that it cannot, and that the values live in this control's own extras.
  const uint8_t slot = RSharedMargins::Slot(margins);
  if (slot == RSharedMargins::kRecord) {
    MutableExtras().rControlMargins = margins;
  } else if (iMarginsSlot == RSharedMargins::kRecord) {
    // The old slot says the values were in the extras, so pExtras exists here. The record goes
    // back to zero first, so that leftover margins do not keep the extras from counting as
    // default.
    pExtras->rControlMargins = RRectF{};
    ReleaseExtrasIfDefault();
  }
  // Stored last, because the branch above has to see the previous slot to know whether a record
  // must be given up. Going from one shared slot to another changes only this number.
  iMarginsSlot = slot;
}

// The pointer leads to the storage itself, not to a copy. Do not keep it across a margin setter,
// which may switch the slot or release the extras it points into.
const RRectF* RGUIControl::GetMargins() { return &GetControlMargins(); }

// ---------------------------------------------------------------------------
// Icons and state images: the buttons give them meaning.

void RGUIControl::SetIcon(std::u16string /*path*/) {}
void RGUIControl::SetIconWithPosition(std::u16string /*path*/, int /*position*/) {}
void RGUIControl::SetIconFlip(bool /*flipH*/, bool /*flipV*/) {}
void RGUIControl::SetIconRotation(int /*degrees*/) {}
std::u16string RGUIControl::GetIconName() const { return {}; }
std::u16string RGUIControl::GetIconPath() const { return {}; }
int RGUIControl::GetIconPosition() const { return 1; }
// The base neither keeps nor frees the bitmap, so passing one here leaves its ownership unchanged.
void RGUIControl::SetStateIconImage(RImg::RBitmap* /*image*/, int /*position*/) {}
void RGUIControl::SetStateIconWithOffset(std::u16string /*path*/, int /*position*/,
                                         float /*offsetX*/, float /*offsetY*/,
                                         const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIconWithOffset(std::u16string /*path*/, int /*position*/,
                                         float /*offsetX*/, float /*offsetY*/) {}
void RGUIControl::SetStateIconWithPosition(std::u16string /*path*/, int /*position*/,
                                           const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIconWithPosition(std::u16string /*path*/, int /*position*/) {}
void RGUIControl::SetStateIcon(std::u16string /*path*/, const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIcon(std::u16string /*path*/) {}
void RGUIControl::SetStateIconColor(const RColorRGBA& /*colour*/) {}
std::u16string RGUIControl::GetStateIconName() const { return {}; }
std::u16string RGUIControl::GetStateIconPath() const { return {}; }

// ---------------------------------------------------------------------------
// Text.

bool RGUIControl::SetText(const char16_t* /*text*/) { return false; }

// The text belongs to the child that answered; without children the result is an empty string
// rather than null.
const char16_t* RGUIControl::GetText() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetText() : u"";
}

int RGUIControl::GetTextLength() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetTextLength() : 0;
}

// Asks every child until one says yes, unlike GetText, which asks only the first. With a childless
// plain control first and a label second, HasText can be true while GetText returns an empty
// string.
bool RGUIControl::HasText() const {
  return AnyChild(*this, [](const RGUIControl* c) { return c->HasText(); });
}

bool RGUIControl::HasRtlText() const {
  return AnyChild(*this, [](const RGUIControl* c) { return c->HasRtlText(); });
}

bool RGUIControl::UsesCjkFont() const {
  return AnyChild(*this, [](const RGUIControl* c) { return c->UsesCjkFont(); });
}

bool RGUIControl::UsesShapedFont() const {
  return AnyChild(*this, [](const RGUIControl* c) { return c->UsesShapedFont(); });
}

// The point is ignored: the whole control counts as one item, whose top is the control's own.
float RGUIControl::GetItemTopAt(float /*x*/, float /*y*/) { return GetScreenPosition().y; }

void RGUIControl::SetTextHeight(float height) {
  // Nothing is stored at this level. On a childless control that does not override the setter the
  // value is dropped, and GetTextHeight still returns 0.
  ForEachChild(*this, [&](RGUIControl* c) { c->SetTextHeight(height); });
}

float RGUIControl::GetTextHeightAt(int /*pos*/) const { return GetTextHeight(); }

float RGUIControl::GetTextHeight() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetTextHeight() : 0.0f;
}

// The index picks a child here, not a position in a text. The child is then asked for its index 0,
// so nested containers go down through their first children. With three children, index 2 asks the
// last one and index 3 gives 0.
float RGUIControl::GetTextWidth(int index) {
  if (index < 0 || index >= GetChildCount()) return 0.0f;
  RGUIControl* child = childList.At(index);
  return child ? child->GetTextWidth(0) : 0.0f;
}

// The range is dropped and the whole text takes the colour; a class that can colour part of its
// text has to override this.
void RGUIControl::SetTextColorRange(const RColorRGBA& colour, int /*start*/, int /*count*/) {
  SetTextColor(colour);
}

void RGUIControl::SetTextColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetTextColor(colour); });
}

RColorRGBA RGUIControl::GetTextColorAt(int /*pos*/) const { return GetTextColor(); }

RColorRGBA RGUIControl::GetTextColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetTextColor() : kDefaultTextColour;
}

// Unlike the text colour, a selection range is not widened to the whole text: the call has no
// effect here.
void RGUIControl::SetSelectionColorRange(const RColorRGBA& /*colour*/, int /*start*/,
                                         int /*count*/) {}

void RGUIControl::SetSelectionColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetSelectionColor(colour); });
}

// Does not ask the children, so it can differ from GetSelectionColor, which takes the first
// child's colour.
RColorRGBA RGUIControl::GetSelectionColorAt(int /*pos*/) const { return kNoColour; }

RColorRGBA RGUIControl::GetSelectionColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetSelectionColor() : kNoColour;
}

void RGUIControl::SetAlignment(int alignment) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetAlignment(alignment); });
}

int RGUIControl::GetAlignment() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetAlignment() : 0;
}

int RGUIControl::FindText(const std::u16string& /*text*/, int /*from*/, bool /*caseSensitive*/,
                          bool /*forward*/) {
  // -1 stands for no match, since 0 would be a valid position.
  return -1;
}

void RGUIControl::ScrollToTextRange(int /*start*/, int /*length*/) {}
void RGUIControl::ClearTextHighlights() {}
void RGUIControl::AddTextHighlight(int /*start*/, int /*length*/, bool /*flag*/,
                                   const RColorRGBA* /*colour*/) {}

void RGUIControl::SetFontStyleInfo(const RFont::RFontStyleInfo& style) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetFontStyleInfo(style); });
}

RFont::RFontStyleInfo RGUIControl::GetFontStyleInfo() const {
  const RGUIControl* first = FirstChild(*this);
  if (first) return first->GetFontStyleInfo();
  return {};
}

// Every call allocates a new object and nothing here keeps the pointer, so the caller has to
// delete it.
RTextChangeInfo* RGUIControl::GetTextChangeInfo() { return new RTextChangeInfo(); }

void RGUIControl::ApplyFormatChange(const RTextChangeInfo& /*info*/, bool /*withText*/,
                                    uint64_t /*flags*/) {}

// As with the colour, the range is ignored and the font goes to all the text. The bold, italic,
// underline and strike-out range setters below work the same way.
void RGUIControl::SetFontRange(const char16_t* name, int /*start*/, int /*count*/) {
  SetFont(name);
}

void RGUIControl::SetFont(const char16_t* name) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetFont(name); });
}

const char16_t* RGUIControl::GetFontNameAt(int /*pos*/) const { return GetFontName(); }

// The pointer is borrowed, either from the child that answered or from the static default, and
// must not be freed.
const char16_t* RGUIControl::GetFontName() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetFontName() : kDefaultFontName;
}

RFontTTF* RGUIControl::GetFont() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetFont() : RFont::GetDefaultFontFace();
}

void RGUIControl::SetBoldRange(bool value, int /*start*/, int /*count*/) { SetBold(value); }
void RGUIControl::SetItalicRange(bool value, int /*start*/, int /*count*/) { SetItalic(value); }
void RGUIControl::SetUnderlineRange(bool value, int /*start*/, int /*count*/) {
  SetUnderline(value);
}
void RGUIControl::SetStrikeOutRange(bool value, int /*start*/, int /*count*/) {
  SetStrikeOut(value);
}

void RGUIControl::SetBold(bool value) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetBold(value); });
}

void RGUIControl::SetItalic(bool value) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetItalic(value); });
}

void RGUIControl::SetUnderline(bool value) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetUnderline(value); });
}

void RGUIControl::SetStrikeOut(bool value) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetStrikeOut(value); });
}

bool RGUIControl::GetBoldAt(int /*pos*/) const { return GetBold(); }
bool RGUIControl::GetItalicAt(int /*pos*/) const { return GetItalic(); }
bool RGUIControl::GetUnderlineAt(int /*pos*/) const { return GetUnderline(); }
bool RGUIControl::GetStrikeOutAt(int /*pos*/) const { return GetStrikeOut(); }

// The first child speaks for all: if only the second is bold, the answer is false. The three
// getters that follow share this rule.
bool RGUIControl::GetBold() const {
  const RGUIControl* first = FirstChild(*this);
  return first && first->GetBold();
}

bool RGUIControl::GetItalic() const {
  const RGUIControl* first = FirstChild(*this);
  return first && first->GetItalic();
}

bool RGUIControl::GetUnderline() const {
  const RGUIControl* first = FirstChild(*this);
  return first && first->GetUnderline();
}

bool RGUIControl::GetStrikeOut() const {
  const RGUIControl* first = FirstChild(*this);
  return first && first->GetStrikeOut();
}

RSpriteTextFormat RGUIControl::GetTextFormat() const {
  // Describes the text as one uniform run, so only entry 0 of each array is filled. The values
  // come through the getters, so a class that overrides one of those changes the format too.
  RSpriteTextFormat format;
  format.mpBold[0] = GetBold();
  format.mpItalic[0] = GetItalic();
  format.mpUnderline[0] = GetUnderline();
  format.mpStrikeOut[0] = GetStrikeOut();
  // Fixed to no colour instead of calling GetSelectionColor, so a selection colour set on a child
  // does not show up in the format.
  format.mpSelectionColor[0] = kNoColour;
  format.mpTextColor[0] = GetTextColor();
  format.mpTextHeight[0] = GetTextHeight();
  const char16_t* font = GetFontName();
  // An override of GetFontName may return null, which must not reach the string assignment.
  format.mpTextFont[0] = font ? font : u"";
  return format;
}

// Null is the normal answer for a control without text of its own, so callers have to test it.
RTextLayoutBase* RGUIControl::GetTextLayout() const { return nullptr; }

void RGUIControl::SetSignificance(int significance) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetSignificance(significance); });
}

int RGUIControl::GetSignificance() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetSignificance() : 0;
}

bool RGUIControl::GetTextQuery1() const { return false; }
bool RGUIControl::GetTextQuery2() const { return false; }
bool RGUIControl::GetTextQuery3() const { return false; }
bool RGUIControl::GetTextQuery4() const { return false; }

// Only the text controls keep a user-change mask.
bool RGUIControl::HasUserChange(int /*bits*/) const { return false; }
void RGUIControl::AddUserChanges(int /*bits*/) {}
void RGUIControl::RemoveUserChanges(int /*bits*/) {}
uint64_t RGUIControl::GetUserChanges() const { return 0; }
// The bits are dropped, so GetUserChanges still returns 0 after a set.
void RGUIControl::SetUserChanges(uint64_t /*bits*/) {}
void RGUIControl::OrUserChanges(uint64_t /*bits*/) {}

// ---------------------------------------------------------------------------
// Colour and alpha.

void RGUIControl::SetAlpha(int alpha) {
  // The int is passed on as it came, without clamping to 0..255; the class that stores it has to
  // narrow it to the uint8_t that the getter returns.
  ForEachChild(*this, [&](RGUIControl* c) { c->SetAlpha(alpha); });
}

uint8_t RGUIControl::GetAlpha() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetAlpha() : kDefaultAlpha;
}

void RGUIControl::SetColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetColor(colour); });
}

RColorRGBA RGUIControl::GetColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetColor() : kNoColour;
}

void RGUIControl::SetBackgroundAlpha(int alpha) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetBackgroundAlpha(alpha); });
}

uint8_t RGUIControl::GetBackgroundAlpha() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetBackgroundAlpha() : kDefaultAlpha;
}

uint8_t RGUIControl::GetShapeAlpha() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetShapeAlpha() : kDefaultAlpha;
}

void RGUIControl::SetBackgroundColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetBackgroundColor(colour); });
}

RColorRGBA RGUIControl::GetBackgroundColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetBackgroundColor() : kNoColour;
}

// Travels separately from SetBackgroundColor, and GetStoredBackgroundColor reads it back by the
// same first-child route; the colour in use is not touched here.
void RGUIControl::StoreBackgroundColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->StoreBackgroundColor(colour); });
}

RColorRGBA RGUIControl::GetStoredBackgroundColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetStoredBackgroundColor() : kNoColour;
}

bool RGUIControl::GetColorQuery() const { return false; }

void RGUIControl::SetIconAlpha(int alpha) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetIconAlpha(alpha); });
}

uint8_t RGUIControl::GetIconAlpha() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetIconAlpha() : kDefaultAlpha;
}

void RGUIControl::SetIconColor(const RColorRGBA& colour) {
  ForEachChild(*this, [&](RGUIControl* c) { c->SetIconColor(colour); });
}

RColorRGBA RGUIControl::GetIconColor() const {
  const RGUIControl* first = FirstChild(*this);
  return first ? first->GetIconColor() : kNoColour;
}

// ---------------------------------------------------------------------------
// Fading and alignment.

void RGUIControl::SetFade(bool fade) {
  // Shadow and frame belong to this control and are not in the child list, so the walk below would
  // miss them. Either may be absent, or present without a sprite.
  if (dropShadow && dropShadow->sprite) dropShadow->sprite->SetFade(fade);
  if (controlFrame && controlFrame->sprite) controlFrame->sprite->SetFade(fade);
  ForEachChild(*this, [&](RGUIControl* c) { c->SetFade(fade); });
}

bool RGUIControl::GetFade() const {
  // The double negation means that all children fade. Fading, fading, not fading gives false; no
  // children gives true. The shadow and frame sprites are not consulted.
  return !AnyChild(*this, [](const RGUIControl* c) { return !c->GetFade(); });
}

void RGUIControl::SetContentAlignH(int align) {
  contentAlignH = SmallValueOr(align, 0);
  InvalidateAll(false);
}

void RGUIControl::SetContentAlignV(int align) {
  // The fallback is 1 here but 0 for the horizontal alignment, so the two setters treat a value
  // that cannot be stored differently.
  contentAlignV = SmallValueOr(align, 1);
  InvalidateAll(false);
}

// The base knows no content apart from itself, so its own width is the answer; a class whose
// content can be wider or narrower has to override this.
float RGUIControl::GetContentWidth() const { return iWidth; }
