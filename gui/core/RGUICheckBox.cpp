/*
 * Draws and runs a labelled box whose tick a click turns on and off; three parts (box, tick and
 * label) share one rectangle. Input passes a hit test, goes to the base control and comes back as
 * OnPress and OnClick, which flips bIsChecked and may post a command. Setters change the parts or
 * the flags and mostly call InvalidateAll, and the next Update places everything from the
 * control's height. The label's layout is the only store of text and format, so getters, measuring
 * and the XML form read from it. Getters without a position answer for position 0, even when
 * ranges of the text differ.
 */
#include "gui/core/RGUICheckBox.h"

#include <algorithm>
#include <cmath>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RFont.h"
#include "render/RRunMap.h"
#include "render/RTextLayoutMeasure.h"

namespace {

// The type numbers are compared with ctControlType or passed to IsControlAlive, so changing one
// here alone would make those tests stop matching.
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kListViewType = 16;
constexpr int kNodeContentChildType = 29;
// About half of 255; given to the parts while the control is disabled.
constexpr uint8_t kDisabledAlpha = 128;
constexpr float kTextHeightWhenAbsent = 25.0f;
const RColorRGBA kNoColour{0, 0, 0, 0};

// Stored black, white and near-black text keep alpha 254, the value that
// marks a text colour as the document's own rather than the skin's.
RColorRGBA MarkStoredTextColour(RColorRGBA colour) {
  // The match is exact, alpha included: (0, 0, 0, 255) becomes (0, 0, 0, 254), while (0, 0, 0,
  // 128) passes unchanged.
  if (colour == RColorRGBA(0, 0, 0, 255) || colour == RColorRGBA(255, 255, 255, 255) ||
      colour == RColorRGBA(20, 20, 20, 255)) {
    colour.a = 254;
  }
  return colour;
}

// "TTF/LiberationSansBold" -> "LiberationSans".
std::u16string StoredFontFamily(std::u16string name) {
  // Only one leading prefix goes, and both are four characters long. Bold and italic have XML
  // attributes of their own, so the style suffix is not needed in the name.
  if (name.rfind(u"FNT/", 0) == 0 || name.rfind(u"TTF/", 0) == 0) name.erase(0, 4);
  StripFontStyleSuffix(name);
  return name;
}

// The height at which the text is `width` wide, never negative.
float FitHeight(const std::u16string& text, const RSpriteTextFormat& format, float width) {
  float w = std::max(0.0f, width);
  const float h = FitTextHeightToWidth(text, format, w);
  // A fit that is not finite becomes 0, so that no NaN or infinity reaches the label's height.
  return std::isfinite(h) ? std::max(0.0f, h) : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUICheckBox::RGUICheckBox(int commandId, RInput* receiver, bool bUseDPI)
    : RGUIControl(kCheckBoxType, bUseDPI), iCommandId(commandId) {
  // Init makes the control its own receiver, so the caller's receiver must be stored after it or
  // it would be overwritten.
  Init();
  commandReceiver = receiver;
}

// Leaves the control as its own command receiver, as Init sets it.
RGUICheckBox::RGUICheckBox(bool bUseDPI) : RGUIControl(kCheckBoxType, bUseDPI) { Init(); }

RGUICheckBox::~RGUICheckBox() = default;

// The control is allocated with new and handed over as a raw pointer, so releasing it is up to
// whoever receives it.
RGUIControl* RGUICheckBox::Create(bool bUseDPI) { return new RGUICheckBox(bUseDPI); }

// Shared by both constructors. Virtual calls made from here reach this class's versions even when
// a derived control is being built, so a derived class has to apply its own differences in its own
// constructor.
void RGUICheckBox::Init() {
  SetCommandReceiver(this, false);
  SetHeight(40);
  SetWidth(200);
  bKeepMouseDownAfterLongPress = true;
  SetCurrentResource(u"GUI/CheckBoxes/Default");
  ApplySkin();
}

// Copies the parts and flags first, then the base control's state, and schedules a layout last so
// that it sees all of them.
RGUICheckBox& RGUICheckBox::operator=(const RGUICheckBox& other) {
  if (&other == this) return *this;
  box = other.box;
  tick.Assign(other.tick);
  label = other.label;
  bIsChecked = other.bIsChecked;
  bShowFrame = other.bShowFrame;
  iCommandId = other.iCommandId;
  // The name at position 0 is set on the whole label. GetFontName answers an empty name with the
  // default family, so the copy then holds that family by name.
  const std::u16string font = other.GetFontName();
  SetFont(font.c_str());
  CopyFrom(&other);
  InvalidateAll(false);
  return *this;
}

// ---------------------------------------------------------------------------
// Input.

RRectF RGUICheckBox::ComputeControlRect(const RRectF& rect, float scale) const {
  // Offsets and sizes are divided by the scale, while the incoming rectangle is used as it is.
  // With scale 2, an iRelativeX of 100 and an iWidth of 200 give a left edge 50 past rect.left and
  // a width of 100.
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUICheckBox::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                               bool fromParent) {
  if (event == nullptr || !bVisible || !bEnabled) return false;
  const RRectF own = ComputeControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  // The base gets the control's own rectangle, not the parent's, so the rectangle must not be
  // offset again further on.
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

// The qualified call runs this class's Tick even on a derived object. Without it, a press and
// release falling between two ticks would leave bPressedAtLastTick false and OnClick would ignore
// the click.
bool RGUICheckBox::OnPress(const RRectF&, float, float, float) {
  // Records the press as seen by a tick, which the click asks for.
  RGUICheckBox::Tick();
  return true;
}

bool RGUICheckBox::OnClick(const RRectF&, float, float, float) {
  // Both conditions must hold: the press was recorded by a tick, and the pointer is still inside.
  // A press dragged off the control therefore toggles nothing.
  if (!bPressedAtLastTick || !bPointerInside) return false;
  // The flag is flipped directly, not through SetChecked, so the tick's visibility is brought up
  // to date by the next Update. The flip comes before the message, so a receiver that asks
  // IsChecked gets the new state.
  bIsChecked = !bIsChecked;
  Invalidate();
  // A radio button posts from its own input handler, after its group.
  if (iCommandId != 0 && ctControlType != kRadioButtonType) {
    RInput::PostMessageFrom(commandReceiver, iCommandId, this);
  }
  return true;
}

// The handlers from here to OnDeactivated report true and change nothing.
bool RGUICheckBox::OnRightPress(const RRectF&, float, float, float) { return true; }
bool RGUICheckBox::OnRightClick(const RRectF&, float, float, float) { return true; }
bool RGUICheckBox::OnDrag(const RRectF&, float, float, float) { return true; }
bool RGUICheckBox::OnLongPress(const RRectF&, float, float, float) { return true; }
bool RGUICheckBox::OnActivated(bool) { return true; }
bool RGUICheckBox::OnDeactivated(bool) { return true; }

bool RGUICheckBox::Tick() {
  const bool result = RGUIControl::Tick();
  // Alpha is written only when bEnabled differs from the state last applied, so an alpha set in
  // between survives later ticks. The next change replaces it with 128 or 255.
  if (bEnabled != bAppliedEnabled) {
    bAppliedEnabled = bEnabled;
    ApplyPartsAlpha(bEnabled ? 255 : kDisabledAlpha);
  }
  bPressedAtLastTick = bPressed;
  return result;
}

// ---------------------------------------------------------------------------
// State.

void RGUICheckBox::SetChecked(bool checked) {
  // Setting the present state again schedules no layout. No command is posted from here either;
  // that happens only on a click.
  if (checked == bIsChecked) return;
  bIsChecked = checked;
  // A hidden control keeps its tick hidden; SetVisible shows it later from bIsChecked.
  tick.SetVisible(bVisible && checked);
  InvalidateAll(false);
}

bool RGUICheckBox::IsChecked() const { return bIsChecked; }

// The box frame is where the colour is kept: GetColor reads it there, and Update copies it to the
// tick again at each full layout.
void RGUICheckBox::SetColor(const RColorRGBA& colour) {
  box.SetFrameColor(colour);
  tick.SetLineColor(colour);
}

RColorRGBA RGUICheckBox::GetColor() const { return box.cFrameColor; }

void RGUICheckBox::ApplyPartsAlpha(int alpha) {
  // Clamped before the narrowing cast, which would otherwise wrap: 300 gives 255 here rather than
  // 44.
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  box.SetAlpha(a);
  tick.SetAlpha(a);
  label.SetAlpha(a);
}

// Runs after Update has set the box and tick colours again, and puts the disabled alpha back on
// both. Tick would not do it, as it acts only when the enabled state changes.
void RGUICheckBox::KeepPartsAlpha() {
  if (!bAppliedEnabled) {
    box.SetAlpha(kDisabledAlpha);
    tick.SetAlpha(kDisabledAlpha);
  }
  // An unfilled box lets its fill path follow the frame's alpha; IsShown also looks at that path.
  if (!box.pathFill.bFill) box.pathFill.SetAlpha(box.pathFrame.GetAlpha());
}

void RGUICheckBox::SetAlpha(int alpha) {
  // Compared with the label's alpha, which stands for all three parts because ApplyPartsAlpha
  // writes the same value to each.
  if (GetAlpha() == alpha) return;
  ApplyPartsAlpha(alpha);
  RGUIControl::SetAlpha(alpha);
}

uint8_t RGUICheckBox::GetAlpha() const { return label.GetAlpha(); }

void RGUICheckBox::SetVisible(bool bShow) {
  box.SetVisible(bShow);
  // The tick needs both conditions, or showing an unchecked control would show its mark.
  tick.SetVisible(bShow && bIsChecked);
  label.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// A hidden control still counts as shown while its box fill is visible or drawn, so Draw carries
// on for it. The exports test bVisible alone.
bool RGUICheckBox::IsShown() const {
  return bVisible || box.pathFill.IsVisible() || box.pathFill.IsDrawn();
}

void RGUICheckBox::SetFade(bool fade) {
  box.pathFill.SetFade(fade);
  box.pathShadow.SetFade(fade);
  box.pathFrame.SetFade(fade);
  box.pathGlow.SetFade(fade);
  tick.SetFade(fade);
  label.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUICheckBox::ApplySkin() {
  // A control loaded from XML keeps its stored colours; the skin's text colour would otherwise
  // overwrite them.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  label.SetTextColor(SkinText());
}

// ---------------------------------------------------------------------------
// Layout.

void RGUICheckBox::Update() {
  // While hidden, neither the animation step nor the layout runs, and the remembered size stays as
  // it was.
  if (!bVisible) return;
  // The box lays out its own parts, but its place may be animated (a list
  // slides its rows in): the move steps here, as every control's does.
  UpdateAnimation();
  const float W = iWidth;
  const float H = iHeight;
  // With the size unchanged and no rebuild pending, only visibility is refreshed. OnClick leaves
  // the tick itself alone, so this path must set it from bIsChecked just as the full layout does.
  if (!bNeedsRebuild && W == fLastWidth && H == fLastHeight) {
    box.SetVisible(bShowFrame);
    tick.SetVisible(bVisible && bIsChecked);
    return;
  }
  fLastWidth = W;
  fLastHeight = H;

  // Box and tick are placed here for the plain check box type only; other types, such as the radio
  // button, go straight on to the label.
  if (ctControlType == kCheckBoxType) {
    // All sizes follow the height. For H = 40 the box side g is 32, its inset o is 4, the tick's
    // inset k is 6.4 and the frame thickness t is 2.56.
    const float g = 0.8f * H;
    const float o = 0.1f * H;
    const float k = 0.2f * g;
    const RColorRGBA colour = GetColor();

    box.SetTypeAndRadius(RGUIShape::kRoundRect, o);
    box.SetBackColor(kNoColour);
    box.SetFrameColor(colour);
    const float t = k / 2.5f;
    box.fFrameThickness = t;
    box.pathFrame.SetLineWidth(t);
    box.pathShadow.SetLineWidth(2 * t);
    box.bDoShadow = false;
    box.SetBounds(o, o, g, g);
    box.SetVisible(bVisible && bShowFrame);

    // The position is read back from the box after SetBounds, so the tick follows wherever the box
    // was put.
    const float x = box.ptPosition.x;
    const float y = box.ptPosition.y;
    tick.ClearPath(false);
    // The middle terms halve (y + g) and (x + g), not y + g / 2: the mark
    // sits as it always has, not centred in the box.
    tick.AddPoint({x + k, (y + g) / 2});
    tick.AddPoint({(x + g) / 2, y + g - k});
    tick.AddPoint({x + g - k, y + k});
    tick.MarkRebuild();
    tick.SetLineColor(colour);
    tick.SetLineWidth(k / 2);
    tick.SetVisible(bVisible && bIsChecked);
  }
  KeepPartsAlpha();

  RTextRender1Line1Format& layout = label.layout;
  // The height at position 0 is applied to the whole label before its width is measured, so lw
  // belongs to a label of one height.
  label.SetTextHeight(layout.format.GetTextHeightAt(0));
  label.SetHeight(H);
  label.SetWidth(W);
  const float lw = label.GetTextWidth();
  // A quarter of the smaller of text height and control height: for 25 and 40 the gap is 6.25, and
  // the label starts at x = 46.25.
  const float gap = 0.25f * std::min(GetTextHeight(), H);

  // Inside a list view, a label too wide for the row is shrunk to fit. IsControlAlive is asked
  // before the parent's fields are read.
  if (parent != nullptr && IsControlAlive(parent, kListViewType)) {
    // A width the list is moving towards takes precedence over its present one, so the text is
    // fitted to the final size.
    const float pw =
        IsTargetSet(parent->RawTargetWidth()) ? parent->RawTargetWidth() : parent->iWidth;
    // A list 200 wide leaves 200 - 46.25 = 153.75 for the text; a list narrower than the box and
    // gap leaves 0.
    const float fw = std::max(0.0f, pw - (H + gap));
    if (lw > fw) {
      label.SetTextHeight(FitHeight(layout.sText, layout.format, fw));
      label.SetWidth(fw);
    }
  }

  // Read again because the fit above may have lowered it. For H = 40 a text height of 25 puts the
  // label at y = 7.5, centred vertically.
  const float h = layout.format.GetTextHeightAt(0);
  label.SetPosition(H + gap, H / 2 - h / 2);

  RGUIControl::Update();
}

float RGUICheckBox::GetContentWidth() const {
  const float H = iHeight;
  const float th = GetTextHeight();
  // The layout must be current before its width is read, or an earlier text's width could be
  // returned.
  label.layout.Update(false);
  // Text width plus the larger of the two heights plus a quarter of the smaller: for a height of
  // 40 and text 25 high, the text width plus 46.25.
  return label.layout.GetWidth() + std::max(H, th) + 0.25f * std::min(H, th);
}

void RGUICheckBox::FitToContent() {
  // Earlier size targets are dropped first, so they do not compete with the size set below. The
  // width is measured while the control still has its old height.
  ClearTargets();
  const float w = GetContentWidth();
  const float h = GetTextHeight();
  SetSize(w, h);
  if (parent == nullptr || !IsControlAlive(parent)) return;
  // A parent of this type takes the same size as its check box; any other live parent is only
  // asked to lay out again.
  if (parent->ctControlType == kNodeContentChildType) {
    parent->ClearTargets();
    parent->SetSize(w, h);
  }
  parent->InvalidateAll(false);
}

float RGUICheckBox::GetLabelWidth() { return label.GetTextWidth(); }

float RGUICheckBox::FitLabelHeight(float maxHeight) {
  // Ten units, scaled for DPI when the control uses it, are kept free beside a square as wide as
  // the control is high. A control 200 by 40 without DPI leaves 150 for the text.
  const float s = bUseDPI ? DpiScaleY(10) : 10.0f;
  const float w = iWidth - (s + iHeight);
  const float h = FitHeight(label.layout.sText, label.layout.format, w);
  // The result exceeds neither the control's height nor maxHeight, and a negative maxHeight gives
  // 0. It is also applied to the label, so this call changes the control and schedules a layout.
  const float result = std::max(0.0f, std::min({h, iHeight, maxHeight}));
  SetTextHeight(result);
  return result;
}

// ---------------------------------------------------------------------------
// Drawing and export.

void RGUICheckBox::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The caller's rectangle is borrowed for the parts and must be restored before returning, or
  // controls drawn after this one would be placed relative to it. The two exports do the same.
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  label.Draw(rect, scale);
  box.Draw(rect, scale);
  // Drawn last so that the mark lies over the box.
  tick.Draw(rect, scale);
  rect = saved;
}

void RGUICheckBox::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  label.ExportSvg(rect, scale, tag);
  box.ExportSvg(rect, scale, tag);
  if (tick.IsVisible()) tick.ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUICheckBox::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                             RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  label.ExportPdf(rect, scale, pdfDocument, doc, page);
  box.ExportPdf(rect, scale, pdfDocument, doc, page);
  if (tick.IsVisible()) tick.ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUICheckBox::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  tag->SetAttributeBool(u"bIsChecked", bIsChecked);
  tag->SetAttribute(u"sText", label.layout.sText);
  tag->SetAttributeColor(u"cCheckboxColor", GetColor());
  tag->SetAttributeBool(u"bShowFrame", bShowFrame);
  // Height, colour and style are those at position 0, so formatting that covers only part of the
  // text is not kept in the XML form.
  tag->SetAttribute(u"iTextHeight",
                    RStringUtils::DoubleToWString(label.layout.format.GetTextHeightAt(0)));
  tag->SetAttributeColor(u"cTextColor", GetTextColor());
  tag->SetAttributeBool(u"bBold", GetBold());
  tag->SetAttributeBool(u"bItalic", GetItalic());
  tag->SetAttributeBool(u"bUnderline", GetUnderline());
  tag->SetAttributeBool(u"bStrikeOut", GetStrikeOut());
  tag->SetAttribute(u"sFont", GetFontName());
  return tag;
}

bool RGUICheckBox::LoadXml(RXMLTag* tag) {
  if (!RGUIControl::LoadXml(tag)) return false;
  SetChecked(tag->GetAttributeBool(u"bIsChecked", false));
  const std::u16string* text = tag->GetAttribute(u"sText");
  SetText(text ? text->c_str() : u"");
  // Set directly, so the InvalidateAll below is what gets the change laid out. An absent key means
  // no frame.
  bShowFrame = tag->GetAttributeBool(u"bShowFrame", false);
  InvalidateAll(false);
  // Older files lack the colour: the box keeps its constructed colour then.
  if (tag->HasAttribute(u"cCheckboxColor")) {
    SetColor(tag->GetAttributeColor(u"cCheckboxColor", GetColor()));
  }

  // The default height of 25 stays when the value is absent, not finite, negative, or 1,000,000
  // and above.
  float height = kTextHeightWhenAbsent;
  if (const std::u16string* value = tag->GetAttribute(u"iTextHeight")) {
    const double parsed = RStringUtils::ToDoubleW(*value);
    // A damaged number must not reach the layout.
    if (std::isfinite(parsed) && parsed >= 0 && parsed < 1e6) height = static_cast<float>(parsed);
  }
  SetTextHeight(height);

  // An absent colour falls back to the skin's, which passes through the same marking.
  SetTextColor(MarkStoredTextColour(tag->GetAttributeColor(u"cTextColor", SkinText())));
  // The style keys only switch a style on; an absent or false key leaves the label's present style
  // alone.
  if (tag->GetAttributeBool(u"bBold", false)) SetBold(true);
  if (tag->GetAttributeBool(u"bItalic", false)) SetItalic(true);
  if (tag->GetAttributeBool(u"bUnderline", false)) SetUnderline(true);
  if (tag->GetAttributeBool(u"bStrikeOut", false)) SetStrikeOut(true);
  const std::u16string* font = tag->GetAttribute(u"sFont");
  const std::u16string family = StoredFontFamily(font ? *font : std::u16string(u"LiberationSans"));
  SetFont(family.c_str());
  InvalidateAll(false);
  return true;
}

// ---------------------------------------------------------------------------
// Font style and format changes.

void RGUICheckBox::SetFontStyleInfo(const RFont::RFontStyleInfo& style) {
  // Writes straight to the layout for the whole text, so that one InvalidateAll at the end serves
  // all eight changes.
  RTextRender1Line1Format& layout = label.layout;
  layout.SetFont(style.fontName);
  layout.SetTextHeight(style.height);
  layout.SetBold(style.bold);
  layout.SetItalic(style.italic);
  layout.SetUnderline(style.underline);
  layout.SetStrikeOut(style.strikeOut);
  layout.SetTextColor(style.color);
  layout.SetAlignment(style.alignment);
  InvalidateAll(false);
}

RFont::RFontStyleInfo RGUICheckBox::GetFontStyleInfo() const {
  RFont::RFontStyleInfo info;
  const RSpriteTextFormat& f = label.layout.format;
  info.fontName = label.layout.GetFontNameAt(0);
  // An empty name is reported as the default family, so callers always get a usable name.
  if (info.fontName.empty()) info.fontName = RFont::kDefaultFamily;
  info.height = f.GetTextHeightAt(0);
  info.bold = GetRunValueAt(f.mpBold, 0u, false);
  info.italic = GetRunValueAt(f.mpItalic, 0u, false);
  info.underline = GetRunValueAt(f.mpUnderline, 0u, false);
  info.strikeOut = GetRunValueAt(f.mpStrikeOut, 0u, false);
  info.color = label.GetTextColor();
  info.alignment = f.GetParagraphAt(0).alignment;
  return info;
}

RTextChangeInfo* RGUICheckBox::GetTextChangeInfo() {
  // Allocated with new; the caller has to release it.
  return new RTextChangeInfo(label.layout.sText, label.layout.format);
}

// Applies only the properties named in flags, taking each from position 0 of the source and
// spreading it over the whole label. Mixed formatting in the source is therefore flattened.
void RGUICheckBox::ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags) {
  const RSpriteTextFormat& f = info.format;
  RTextRender1Line1Format& layout = label.layout;
  if (flags & kChangeBold) layout.SetBold(GetRunValueAt(f.mpBold, 0u, false));
  if (flags & kChangeItalic) layout.SetItalic(GetRunValueAt(f.mpItalic, 0u, false));
  if (flags & kChangeUnderline) layout.SetUnderline(GetRunValueAt(f.mpUnderline, 0u, false));
  if (flags & kChangeStrikeOut) layout.SetStrikeOut(GetRunValueAt(f.mpStrikeOut, 0u, false));
  if (flags & kChangeFont) {
    std::u16string font = GetRunValueAt(f.mpTextFont, 0u, std::u16string());
    if (font.empty()) font = RFont::kDefaultFamily;
    layout.SetFont(font);
  }
  if (flags & kChangeAlignment) layout.SetAlignment(f.GetParagraphAt(0).alignment);
  if (flags & kChangeVerticalAlignment) SetContentAlignV(static_cast<int>(info.verticalAlignment));
  if (flags & kChangeTextHeight) layout.SetTextHeight(f.GetTextHeightAt(0));
  if (flags & kChangeTextColor) {
    // A source with no colour run at position 0 gives its default text colour instead.
    layout.SetTextColor(GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor));
  }
  if (flags & kChangeSelectionColor) {
    layout.SetSelectionColor(GetRunValueAt(f.mpSelectionColor, 0u, kNoColour));
  }
  if (flags & kChangeSignificance) SetSignificance(f.GetParagraphAt(0).significance);
  if (withText) SetText(info.sText.c_str());
  InvalidateAll(false);
}

std::u16string RGUICheckBox::GetTextHtml() const { return label.GetHtml(); }

void RGUICheckBox::AppendTextHtml(RXMLTag* tag, bool useTextFonts,
                                  std::set<std::u16string>& usedFonts) const {
  if (tag == nullptr) return;
  tag->AddChild(label.AppendHtml(useTextFonts, usedFonts));
}

// ---------------------------------------------------------------------------
// The label's text operations: each setter schedules a layout.

bool RGUICheckBox::SetText(const char16_t* text) {
  // Null counts as empty text. The result tells whether the text changed; equal text returns false
  // and schedules no layout.
  const std::u16string value = text ? std::u16string(text) : std::u16string();
  if (value == label.layout.sText) return false;
  label.SetText(value);
  InvalidateAll(false);
  return true;
}

// The pointer leads into the label's own string, so it must not be kept across a change of text.
const char16_t* RGUICheckBox::GetText() const { return label.layout.sText.c_str(); }
int RGUICheckBox::GetTextLength() const { return static_cast<int>(label.layout.sText.size()); }
bool RGUICheckBox::HasText() const { return !label.layout.sText.empty(); }

bool RGUICheckBox::HasRtlText() const {
  // Runs are read from the layout, so it is brought up to date first. One right-to-left run is
  // enough, even in a left-to-right paragraph.
  label.layout.Update(false);
  if (label.layout.IsRtlParagraphAt(0)) return true;
  for (const auto& [key, run] : label.layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

bool RGUICheckBox::UsesCjkFont() const {
  label.layout.Update(false);
  return label.layout.UsesCjkFont();
}

bool RGUICheckBox::UsesShapedFont() const {
  label.layout.Update(false);
  return label.layout.UsesShapedFont();
}

void RGUICheckBox::SetTextHeight(float height) {
  label.SetTextHeight(height);
  InvalidateAll(false);
}

float RGUICheckBox::GetTextHeightAt(int pos) const {
  return label.layout.format.GetTextHeightAt(static_cast<uint32_t>(std::max(0, pos)));
}

float RGUICheckBox::GetTextHeight() const { return label.GetTextHeight(); }
// The argument is ignored: the width is that of the whole label.
float RGUICheckBox::GetTextWidth(int) { return label.GetTextWidth(); }

void RGUICheckBox::SetTextColorRange(const RColorRGBA& colour, int start, int count) {
  // A negative start or an empty count is ignored here and in the other range setters. Cast to
  // unsigned, a start of -1 would become 4294967295.
  if (start < 0 || count <= 0) return;
  label.layout.SetTextColorRange(colour, static_cast<uint32_t>(start),
                                 static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetTextColor(const RColorRGBA& colour) {
  label.SetTextColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUICheckBox::GetTextColorAt(int pos) const {
  const RSpriteTextFormat& f = label.layout.format;
  // Negative positions read as 0, and a position without a colour run gives the format's default
  // colour.
  return GetRunValueAt(f.mpTextColor, static_cast<uint32_t>(std::max(0, pos)),
                       f.cDefaultTextColor);
}

RColorRGBA RGUICheckBox::GetTextColor() const { return label.GetTextColor(); }

void RGUICheckBox::SetSelectionColorRange(const RColorRGBA& colour, int start, int count) {
  if (start < 0 || count <= 0) return;
  label.layout.SetSelectionColorRange(colour, static_cast<uint32_t>(start),
                                      static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetSelectionColor(const RColorRGBA& colour) {
  label.layout.SetSelectionColor(colour);
  InvalidateAll(false);
}

RColorRGBA RGUICheckBox::GetSelectionColorAt(int pos) const {
  // Where no selection colour is set, the answer is fully transparent.
  return GetRunValueAt(label.layout.format.mpSelectionColor,
                       static_cast<uint32_t>(std::max(0, pos)), kNoColour);
}

RColorRGBA RGUICheckBox::GetSelectionColor() const { return GetSelectionColorAt(0); }

void RGUICheckBox::SetAlignment(int alignment) {
  label.layout.SetAlignment(alignment);
  InvalidateAll(false);
}

int RGUICheckBox::GetAlignment() const { return label.layout.format.GetParagraphAt(0).alignment; }

int RGUICheckBox::FindText(const std::u16string& text, int from, bool caseSensitive,
                           bool forward) {
  return label.layout.Find(text, static_cast<uint32_t>(std::max(0, from)), caseSensitive, forward);
}

void RGUICheckBox::SetFontRange(const char16_t* name, int start, int count) {
  if (name == nullptr || start < 0 || count <= 0) return;
  label.layout.SetFontRange(name, static_cast<uint32_t>(start), static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetFont(const char16_t* name) {
  // Null is stored as an empty name, which GetFontNameAt later reports as the default family.
  // SetFontRange ignores null instead.
  label.layout.SetFont(name ? std::u16string(name) : std::u16string());
  InvalidateAll(false);
}

const char16_t* RGUICheckBox::GetFontNameAt(int pos) const {
  // The name is held in one member shared by all calls, so the returned pointer is good only until
  // the next call; copy the text to keep it longer.
  sFontNameCache = label.layout.GetFontNameAt(static_cast<uint32_t>(std::max(0, pos)));
  if (sFontNameCache.empty()) sFontNameCache = RFont::kDefaultFamily;
  return sFontNameCache.c_str();
}

const char16_t* RGUICheckBox::GetFontName() const { return GetFontNameAt(0); }

RFontTTF* RGUICheckBox::GetFont() const {
  // Bold and italic take part in choosing the face, all read at position 0.
  return RFont::GetFontFace(GetFontNameAt(0), GetBold(), GetItalic());
}

void RGUICheckBox::SetBoldRange(bool value, int start, int count) {
  if (start < 0 || count <= 0) return;
  label.layout.SetBoldRange(value, static_cast<uint32_t>(start), static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetItalicRange(bool value, int start, int count) {
  if (start < 0 || count <= 0) return;
  label.layout.SetItalicRange(value, static_cast<uint32_t>(start), static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetUnderlineRange(bool value, int start, int count) {
  if (start < 0 || count <= 0) return;
  label.layout.SetUnderlineRange(value, static_cast<uint32_t>(start),
                                 static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetStrikeOutRange(bool value, int start, int count) {
  if (start < 0 || count <= 0) return;
  label.layout.SetStrikeOutRange(value, static_cast<uint32_t>(start),
                                 static_cast<uint32_t>(count));
  InvalidateAll(false);
}

void RGUICheckBox::SetBold(bool value) {
  label.layout.SetBold(value);
  InvalidateAll(false);
}

void RGUICheckBox::SetItalic(bool value) {
  label.layout.SetItalic(value);
  InvalidateAll(false);
}

void RGUICheckBox::SetUnderline(bool value) {
  label.layout.SetUnderline(value);
  InvalidateAll(false);
}

void RGUICheckBox::SetStrikeOut(bool value) {
  label.layout.SetStrikeOut(value);
  InvalidateAll(false);
}

bool RGUICheckBox::GetBoldAt(int pos) const {
  return GetRunValueAt(label.layout.format.mpBold, static_cast<uint32_t>(std::max(0, pos)), false);
}

bool RGUICheckBox::GetItalicAt(int pos) const {
  return GetRunValueAt(label.layout.format.mpItalic, static_cast<uint32_t>(std::max(0, pos)),
                       false);
}

bool RGUICheckBox::GetUnderlineAt(int pos) const {
  return GetRunValueAt(label.layout.format.mpUnderline, static_cast<uint32_t>(std::max(0, pos)),
                       false);
}

bool RGUICheckBox::GetStrikeOutAt(int pos) const {
  return GetRunValueAt(label.layout.format.mpStrikeOut, static_cast<uint32_t>(std::max(0, pos)),
                       false);
}

bool RGUICheckBox::GetBold() const { return GetBoldAt(0); }
bool RGUICheckBox::GetItalic() const { return GetItalicAt(0); }
bool RGUICheckBox::GetUnderline() const { return GetUnderlineAt(0); }
bool RGUICheckBox::GetStrikeOut() const { return GetStrikeOutAt(0); }

// Returned by value, so editing the result does not touch the label.
RSpriteTextFormat RGUICheckBox::GetTextFormat() const { return label.layout.format; }
// Returns the label's own layout, not a copy. Changes made through it bypass the InvalidateAll
// that the setters here call, so the caller must schedule the layout.
RTextLayoutBase* RGUICheckBox::GetTextLayout() const { return &label.layout; }

void RGUICheckBox::SetSignificance(int significance) {
  label.layout.SetSignificance(significance);
  InvalidateAll(false);
}

int RGUICheckBox::GetSignificance() const {
  return label.layout.format.GetParagraphAt(0).significance;
}
