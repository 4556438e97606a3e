/*
 * Runs a sliding on/off switch whose state is bON and whose picture is made of seven sprites laid
 * out in the control's own units. A click flips the state through SetOn, which recolours at once
 * and sets bMoving; Tick then shifts the knob towards fKnobXOn or fKnobXOff and posts the finished
 * command on arrival. Those end positions come from Update, which rebuilds the geometry when a
 * rebuild is asked for or the size is zero or new, so a glide has no distance to cover before the
 * first layout. Draw and the exports lend the caller's rect to the sprites and restore it
 * afterwards.
 */
#include "gui/core/RGUISwitch.h"

#include <algorithm>
#include <cmath>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr int kSwitchType = 80;
constexpr int kListViewType = 16;
const RColorRGBA kNoColour{0, 0, 0, 0};
const RColorRGBA kWhite{255, 255, 255, 255};
constexpr float kDefaultBorderWidth = 2.0f;

bool IsNoColour(const RColorRGBA& c) { return c == kNoColour; }

bool HasListViewAncestor(const RGUIControl* control) {
  // The walk stops at the first parent that IsControlAlive rejects, so a list view above such a
  // parent does not count.
  for (const RGUIControl* a = control->parent; a != nullptr && IsControlAlive(a); a = a->parent) {
    if (a->ctControlType == kListViewType) return true;
  }
  return false;
}

// The height at which the text is `width` wide, never negative.
float FitHeight(const RSpriteTextSingleline& label, float width) {
  // The free width is negative when the control is narrower than 0.8 of its height: 20 by 40 gives
  // 20 - 32 = -12. It is taken as 0 here, and a fit that is not finite becomes height 0, so
  // neither reaches SetTextHeight.
  float w = std::max(0.0f, width);
  const float h = FitTextHeightToWidth(label.layout.sText, label.layout.format, w);
  return std::isfinite(h) ? std::max(0.0f, h) : 0.0f;
}

// The no-colour value switches the fill off instead of storing a fill to be painted. The alpha is
// set on the sprite as well, so this has to come after a SetLineColor on the same path, which sets
// the alpha too.
void SetFill(RSpritePath& path, const RColorRGBA& colour) {
  path.cFillColor = colour;
  path.bFill = !IsNoColour(colour);
  path.SetAlpha(colour.a);
}

}  // namespace

RGUISwitch::RGUISwitch(bool bUseDPI) : RGUIControl(kSwitchType, bUseDPI) { Init(); }

RGUISwitch::~RGUISwitch() = default;

RGUIControl* RGUISwitch::Create(bool bUseDPI) { return new RGUISwitch(bUseDPI); }

void RGUISwitch::Init() {
  bON = bLabelMode = bClickWhileMoving = bMoving = bDisableOnClick = false;
  iToggleCommand = iOnCommand = iOffCommand = iFinishedCommand = 0;
  pCommandReceiver = nullptr;
  fLastWidth = fLastHeight = fKnobXOff = fKnobXOn = fKnobX = 0;
  labelOn.SetText(RLang::GetInstance().Translate(u"ON"));
  labelOff.SetText(RLang::GetInstance().Translate(u"OFF"));
  iconCheck.SetAnimationPath(u"GUI/CheckBoxes/Simple/Checked");
  iconCross.SetAnimationPath(u"Icons/Simple/64x64/ThinX");
  // This outline width holds for a switch built in code; LoadXml replaces it, with
  // kDefaultBorderWidth when the tag has no usable value.
  track.SetLineWidth(3);
  knob.SetLineColor(cOffBackColor);
  ApplyButtonColour(kWhite);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// State and colours.

void RGUISwitch::ApplyStateColours() {
  const RColorRGBA c = bON ? cOnBackColor : cOffBackColor;
  SetFill(track, c);
  track.SetLineColor(IsNoColour(cBorderColor) ? c : cBorderColor);
  // The line colour also set the alpha: the fill's alpha decides.
  track.SetAlpha(c.a);
  // The knob's outline takes the state colour, so it changes with every flip, while its fill stays
  // cKnobColour. SetFill follows to give the knob back its own alpha.
  knob.SetLineColor(c);
  SetFill(knob, cKnobColour);
}

void RGUISwitch::ApplyButtonColour(const RColorRGBA& colour) {
  // The colour is stored apart from the sprite because ApplyStateColours fills the knob from it
  // again at each state change and layout, and SaveXml writes it out.
  cKnobColour = colour;
  SetFill(knob, colour);
  labelOn.SetTextColor(colour);
  labelOff.SetTextColor(colour);
  for (RSprite* icon : {&iconCheck, &iconCross}) {
    icon->cDiffuse = colour;
    icon->SetAlpha(colour.a);
  }
}

// Does not test whether the state really changes and sends no toggle, on or off command; that is
// left to OnClick. With animate the geometry stays as it is and Tick moves the knob, so the icons
// must be swapped here. Without it, InvalidateAll makes the next Update put the knob at its end.
void RGUISwitch::SetOn(bool on, bool animate) {
  bON = on;
  ApplyStateColours();
  if (animate) {
    bMoving = true;
    iconCheck.SetVisible(on);
    iconCross.SetVisible(!on);
  } else {
    InvalidateAll(false);
  }
}

void RGUISwitch::SetStateIcons(const std::u16string& checkPath, const std::u16string& crossPath) {
  iconCheck.SetAnimationPath(checkPath);
  iconCross.SetAnimationPath(crossPath);
  InvalidateAll(false);
}

void RGUISwitch::SetIcon(std::u16string path) {
  // Folder and last element; the element keeps its query keys.
  const size_t query = path.find(u'?');
  // The search for the last slash starts at the question mark, so a slash inside the query does
  // not split the path: "A/B/C?k=1/2" gives the group "A/B" and the name "C?k=1/2". A path without
  // a slash gets an empty group.
  const size_t slash = path.rfind(u'/', query == std::u16string::npos ? path.size() : query);
  const std::u16string group = slash == std::u16string::npos ? u"" : path.substr(0, slash);
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  iconKnob.SetAnimationGroup(group);
  iconKnob.SetAnimation(name);
  InvalidateAll(false);
}

void RGUISwitch::SetIconColor(const RColorRGBA& colour) {
  iconKnob.cDiffuse = colour;
  iconKnob.SetAlpha(colour.a);
}

void RGUISwitch::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  track.SetVisible(bShow);
  knob.SetVisible(bShow);
  iconKnob.SetVisible(bShow);
  // Labels and icons get the same flags here whatever bLabelMode says; Draw picks which of the two
  // pairs is used.
  labelOn.SetVisible(bShow && bON);
  iconCheck.SetVisible(bShow && bON);
  labelOff.SetVisible(bShow && !bON);
  iconCross.SetVisible(bShow && !bON);
}

// A hidden switch still counts as shown while its track reports itself drawn, so Draw carries on
// for that time. The exports test bVisible alone and leave such a switch out.
bool RGUISwitch::IsShown() const { return bVisible || track.IsDrawn(); }

bool RGUISwitch::HasText() const {
  return !labelOn.layout.sText.empty() || !labelOff.layout.sText.empty();
}

bool RGUISwitch::HasRtlText() const {
  for (const RSpriteTextSingleline* label : {&labelOn, &labelOff}) {
    // The layout is brought up to date first because the runs read below belong to the last
    // layout, not to the last text set. Both labels are tested, whichever one is showing and even
    // in icon mode.
    label->layout.Update(false);
    if (label->layout.IsRtlParagraphAt(0)) return true;
    for (const auto& [key, run] : label->layout.mpRuns) {
      if (run.rightToLeft) return true;
    }
  }
  return false;
}

bool RGUISwitch::UsesCjkFont() const {
  labelOn.layout.Update(false);
  labelOff.layout.Update(false);
  return labelOn.layout.UsesCjkFont() || labelOff.layout.UsesCjkFont();
}

bool RGUISwitch::UsesShapedFont() const {
  labelOn.layout.Update(false);
  labelOff.layout.Update(false);
  return labelOn.layout.UsesShapedFont() || labelOff.layout.UsesShapedFont();
}

void RGUISwitch::SetFade(bool fade) {
  RGUIControl::SetFade(fade);
  // The list type is spelled out because the pointers have three different types, from which the
  // compiler could not deduce one element type.
  for (RSprite* sprite : std::initializer_list<RSprite*>{&track, &knob, &labelOn, &labelOff,
                                                         &iconCheck, &iconCross, &iconKnob}) {
    sprite->SetFade(fade);
  }
}

void RGUISwitch::ApplySkin() {
  // Colours read from XML win over the skin, for the child controls as well.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  // Rows of a list view keep the colours their list gives them.
  if (HasListViewAncestor(this)) return;
  cOffBackColor = SkinWarning();
  cOnBackColor = SkinAccentLight();
  cBorderColor = kNoColour;
  SetFill(track, cOffBackColor);
  track.SetLineColor(cOffBackColor);
}

// ---------------------------------------------------------------------------
// Input.

RRectF RGUISwitch::ComputeControlRect(const RRectF& rect, float scale) const {
  // Positions and sizes are divided by scale to reach the parent's frame: with rect.left 10, scale
  // 2, iRelativeX 50 and iWidth 100 the result runs from 35 to 85.
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUISwitch::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                             bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  const RRectF own = ComputeControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

// Takes the press without effect; the state changes only on the click.
bool RGUISwitch::OnPress(const RRectF&, float, float, float) { return true; }

bool RGUISwitch::OnClick(const RRectF&, float, float, float) {
  // A click during a glide is refused unless bClickWhileMoving is set. If it is, the target flips
  // and the knob turns back from where it stands, and one finished command is posted for the whole
  // movement.
  if (!bEnabled || (bMoving && !bClickWhileMoving)) return false;
  if (bDisableOnClick) SetDisabled(true, true);
  SetOn(!bON, true);
  // Chosen after SetOn, so bON is already the new state: switching from off to on sends
  // iOnCommand. A non-zero iToggleCommand takes the place of both.
  const int command = iToggleCommand != 0 ? iToggleCommand : (bON ? iOnCommand : iOffCommand);
  if (command == 0) return true;
  return RInput::SendMessageFrom(pCommandReceiver, command, this);
}

bool RGUISwitch::OnActivated(bool) {
  AddToTopLayer(this);
  return true;
}

bool RGUISwitch::OnDeactivated(bool) {
  QueueRemoveFromTopLayer(false);
  return true;
}

bool RGUISwitch::Tick() {
  if (bMoving) {
    // A step is one twenty-fifth of the full width, although the path is shorter. At 100 by 40 the
    // knob travels 68 units in steps of 4, which takes 17 ticks.
    const float d = iWidth / 25;
    const float target = bON ? fKnobXOn : fKnobXOff;
    float next = fKnobX;
    // The clamp stores the end position itself in next, which is why the exact float comparison
    // with target below can succeed.
    if (bON && fKnobX < fKnobXOn) next = std::min(fKnobX + d, fKnobXOn);
    if (!bON && fKnobX > fKnobXOff) next = std::max(fKnobX - d, fKnobXOff);
    const float dx = next - fKnobX;
    if (dx != 0) {
      // The knob and its icon are shifted by the same amount without rebuilding the path; fKnobX
      // must follow them, since the next step is measured from it.
      knob.MoveBy(dx, 0);
      iconKnob.MoveBy(dx, 0);
      fKnobX = next;
    }
    // A knob that cannot move (a width of 0) has arrived as well.
    if (fKnobX == target || dx == 0) {
      bMoving = false;
      RInput::PostMessageFrom(pCommandReceiver, iFinishedCommand, this);
    }
  }
  return RGUIControl::Tick();
}

// ---------------------------------------------------------------------------
// Layout.

void RGUISwitch::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  // The frame tick clears bNeedsLayout before it calls here: InvalidateAll
  // (bNeedsRebuild) asks for the layout, a plain Invalidate does not, so a
  // gliding knob is not put back at its end by an unrelated invalidation.
  if (bNeedsRebuild || W == 0 || H == 0 || W != fLastWidth || H != fLastHeight) {
    // The outline width is read before the paths are cleared and set again once the shapes are in,
    // so a rebuild keeps the width given by Init, LoadXml or a copy.
    const float trackWidth = track.fLineWidth;
    track.ClearPath(true);
    knob.ClearPath(true);
    track.AddRoundRect({0, 0.1f * H}, {W, 0.9f * H}, 49.5f);

    // The knob's diameter, 0.8 of the height, equals the height of the track. At 100 by 40 the
    // radius is 16, the track runs from y 4 to 36, and the knob's left edge goes from 0 to 100 -
    // 32 = 68.
    const float r = 0.4f * H;
    fKnobXOff = 0;
    fKnobXOn = W - 2 * r;
    fKnobX = bON ? fKnobXOn : fKnobXOff;
    knob.AddEllipse(fKnobX + r, 0.5f * H, r, r);

    track.SetLineWidth(trackWidth);
    ApplyStateColours();

    const float s = std::min({DpiScaleX(25), 0.75f * (W - 2 * r), 0.75f * H});
    const float free = W - 2 * r;
    iconCheck.SetSize(s, s);
    iconCross.SetSize(s, s);
    // The check is centred in the part left free when the knob is at the right, the cross in the
    // part left free when it is at the left. With a free width of 68 and s = 25 they start at 21.5
    // and 53.5.
    iconCheck.SetPosition((free - s) / 2, (H - s) / 2);
    iconCross.SetPosition(W - ((free - s) / 2 + s), (H - s) / 2);

    // Both labels share the smallest of the three heights, so the text keeps its size when the
    // state flips. At 100 by 40 that is at most 26.4, and neither text is wider than 54.4.
    const float th = std::min({0.66f * H, FitHeight(labelOn, 0.8f * free),
                               FitHeight(labelOff, 0.8f * free)});
    labelOn.SetTextHeight(th);
    labelOff.SetTextHeight(th);
    labelOn.SetPosition((free - labelOn.GetTextWidth()) / 2, (H - th) / 2);
    // "OFF" is centred in the free part right of the knob: placed half the
    // width on, a label that fills its 0.8 share would leave the track.
    labelOff.SetPosition(2 * r + (free - labelOff.GetTextWidth()) / 2, (H - th) / 2);

    iconKnob.SetSize(s, s);
    iconKnob.SetPosition(fKnobX + r - s / 2, (H - s) / 2);
    fLastWidth = W;
    fLastHeight = H;
  }
  // Outside the layout test, so that an update without a rebuild also leaves just the icon of the
  // current state visible.
  iconCheck.SetVisible(bON);
  iconCross.SetVisible(!bON);
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Drawing and export.

void RGUISwitch::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The caller's rect is overwritten for the sprites, which are placed relative to the control,
  // and must be put back before returning.
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  track.Draw(rect, scale);
  if (bLabelMode) {
    (bON ? labelOn : labelOff).Draw(rect, scale);
  } else {
    // Both icons are drawn without looking at bON; their visible flags, kept by SetOn, Update and
    // SetVisible, decide which one appears.
    iconCheck.Draw(rect, scale);
    iconCross.Draw(rect, scale);
  }
  knob.Draw(rect, scale);
  if (iconKnob.HasTexture()) iconKnob.Draw(rect, scale);
  rect = saved;
}

void RGUISwitch::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible || tag == nullptr) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  track.ExportSvg(rect, scale, tag);
  if (bLabelMode) {
    (bON ? labelOn : labelOff).ExportSvg(rect, scale, tag);
  } else {
    (bON ? iconCheck : iconCross).ExportSvg(rect, scale, tag);
  }
  knob.ExportSvg(rect, scale, tag);
  if (iconKnob.HasTexture()) iconKnob.ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUISwitch::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                           RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ComputeControlRect(saved, scale);
  track.ExportPdf(rect, scale, pdfDocument, doc, page);
  if (bLabelMode) {
    (bON ? labelOn : labelOff).ExportPdf(rect, scale, pdfDocument, doc, page);
  } else {
    (bON ? iconCheck : iconCross).ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  knob.ExportPdf(rect, scale, pdfDocument, doc, page);
  if (iconKnob.HasTexture()) iconKnob.ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// XML form.

RXMLTag* RGUISwitch::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  tag->SetAttributeBool(u"bON", bON);
  tag->SetAttributeColor(u"cOffBackColor", cOffBackColor);
  tag->SetAttributeColor(u"cOnBackColor", cOnBackColor);
  tag->SetAttributeColor(u"cButtonColor", cKnobColour);
  tag->SetAttributeColor(u"cBorderColor", cBorderColor);
  // The label mode, the click flags and the commands are not written, so they have to be set again
  // by whoever loads the switch.
  tag->SetAttribute(u"fBorderWidth", RStringUtils::DoubleToWString(track.fLineWidth));
  return tag;
}

bool RGUISwitch::LoadXml(RXMLTag* tag) {
  if (!RGUIControl::LoadXml(tag)) return false;
  // The colours have to be stored before SetOn below, which paints the track and knob from them.
  cOffBackColor = tag->GetAttributeColor(u"cOffBackColor", SkinWarning());
  cOnBackColor = tag->GetAttributeColor(u"cOnBackColor", SkinAccentLight());
  cBorderColor = tag->GetAttributeColor(u"cBorderColor", kNoColour);
  ApplyButtonColour(tag->GetAttributeColor(u"cButtonColor", kWhite));
  float width = kDefaultBorderWidth;
  if (const std::u16string* value = tag->GetAttribute(u"fBorderWidth")) {
    const double parsed = RStringUtils::ToDoubleW(*value);
    // A damaged number must not reach the path builder.
    if (std::isfinite(parsed) && parsed >= 0 && parsed < 1e4) width = static_cast<float>(parsed);
  }
  track.SetLineWidth(width);
  SetOn(tag->GetAttributeBool(u"bON", false), false);
  Invalidate();
  return true;
}

RGUISwitch& RGUISwitch::CopyProperties(const RGUISwitch& other) {
  if (this == &other) return *this;
  bON = other.bON;
  bLabelMode = other.bLabelMode;
  bClickWhileMoving = other.bClickWhileMoving;
  bDisableOnClick = other.bDisableOnClick;
  cOffBackColor = other.cOffBackColor;
  cOnBackColor = other.cOnBackColor;
  cBorderColor = other.cBorderColor;
  cKnobColour = other.cKnobColour;
  iToggleCommand = other.iToggleCommand;
  iOnCommand = other.iOnCommand;
  iOffCommand = other.iOffCommand;
  iFinishedCommand = other.iFinishedCommand;
  pCommandReceiver = other.pCommandReceiver;
  track.Assign(other.track);
  knob.Assign(other.knob);
  labelOn = other.labelOn;
  labelOff = other.labelOff;
  iconCheck.Assign(other.iconCheck);
  iconCross.Assign(other.iconCross);
  iconKnob.Assign(other.iconKnob);
  // A glide in progress is the source's: the copy stands at its end and
  // lays itself out afresh.
  bMoving = false;
  fLastWidth = fLastHeight = 0;
  // The zeroed sizes above and the rebuild asked for below make the next Update compute the knob
  // positions from this control's own size; they are not taken from the source.
  CopyFrom(&other);
  InvalidateAll(false);
  return *this;
}
