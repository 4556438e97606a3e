/*
 * Draws a colour swatch button and converts its three colours and four show flags to and from XML
 * attributes. Every constructor runs InitPreset, which builds the two shapes and the sample text
 * that the other methods use without null checks. Colours live in those sprites rather than in
 * fields of their own, so getters, SaveXml and the flag tests read them back from there. Update
 * lays the parts out, Draw paints those whose flag is on, and HandleInput serves the delete button
 * before the button underneath. The XML path is ReadPresetXml for reading and SetPresetAttributes
 * for both ways of writing.
 */
#include "styles/RGUIColorPreset.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr RColorRGBA kAbsentColour{0, 0, 0, 1};

// Both markers are matched exactly, so a near miss still counts as shown: (0, 0, 0, 2) passes, and
// so does the fully transparent (255, 255, 255, 0).
bool Shows(const RColorRGBA& colour) { return colour != kNoColour && colour != kAbsentColour; }

// One form for the preset element and for the preset saved as a control.
void SetPresetAttributes(RXMLTag& tag, const RColorRGBA& back, const RColorRGBA& frame,
                         const RColorRGBA& text, bool showBack, bool showFrame, bool showText,
                         bool showShadow) {
  tag.SetAttribute(u"bPresetShowBack", showBack ? u"1" : u"0");
  tag.SetAttribute(u"bPresetShowFrame", showFrame ? u"1" : u"0");
  tag.SetAttribute(u"bPresetShowText", showText ? u"1" : u"0");
  tag.SetAttribute(u"bPresetShowShadow", showShadow ? u"1" : u"0");
  tag.SetAttributeColor(u"cPresetBackColor", back);
  tag.SetAttributeColor(u"cPresetFrameColor", frame);
  tag.SetAttributeColor(u"cPresetTextColor", text);
}

}  // namespace

RGUIColorPreset::RGUIColorPreset(int commandId, int deleteCommandId, int longPressCommandId,
                                 RInput* receiver, RGUIControl* sender, bool bUseDPI)
    : RGUIButton(commandId, receiver, sender, bUseDPI) {
  InitPreset();
  // Set before the early return, so a preset without a delete button still has its long press.
  iLongPressCommandId = longPressCommandId;
  if (deleteCommandId == 0) return;
  // The pointer kept here is a shortcut to a child: this class uses it for layout, input and
  // drawing but does not delete it.
  pDeleteButton = new RGUIButton(deleteCommandId, receiver, sender, bUseDPI);
  pDeleteButton->SetCurrentResource(u"GUI/Buttons/Round");
  pDeleteButton->SetColor({255, 255, 255, 255});
  pDeleteButton->SetIcon(u"Icons/Simple/64x64/X");
  pDeleteButton->SetIconColor({255, 0, 0, 255});
  pDeleteButton->SetIconLimit(bUseDPI ? DpiScaleX(18) : 18, bUseDPI ? DpiScaleY(18) : 18);
  AddChild(pDeleteButton);
}

RGUIColorPreset::RGUIColorPreset(int commandId, RInput* receiver, RGUIControl* sender,
                                 bool bUseDPI)
    : RGUIButton(commandId, receiver, sender, bUseDPI) {
  InitPreset();
}

RGUIColorPreset::RGUIColorPreset(bool bUseDPI) : RGUIButton(bUseDPI) { InitPreset(); }

// Defined here because the header only forward-declares the sprite classes, and destroying their
// unique_ptr members needs the complete types.
RGUIColorPreset::~RGUIColorPreset() = default;

RGUIControl* RGUIColorPreset::Create(bool bUseDPI) { return new RGUIColorPreset(bUseDPI); }

// The casts are unchecked, so both controls must really be presets. Install registers this
// function under kType together with Create.
void RGUIColorPreset::CopyColorPreset(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIColorPreset&>(target).CopyProperties(
      static_cast<const RGUIColorPreset&>(source));
}

void RGUIColorPreset::Install() { RegisterControlType(kType, &Create, &CopyColorPreset); }

void RGUIColorPreset::InitPreset() {
  ctControlType = kType;
  sprBack = std::make_unique<RSpritePathAdvance>();
  sprFrame = std::make_unique<RSpritePathAdvance>();
  txtSample = std::make_unique<RSpriteTextSingleline>();
  txtSample->SetText(RLang::GetInstance().Translate(u"Aa"));
  txtSample->layout.SetFont(u"LiberationSans");
  txtSample->layout.SetBold(true);
  txtSample->layout.SetAlignment(1);
  sprFrame->SetLineWidth(bUseDPI ? DpiScaleX(3) : 3);
  // The sprites must exist by now, since SetPresetColors writes to all three. A new preset starts
  // with the no-colour value everywhere and its back fill off, while the show flags keep their
  // default of true.
  SetPresetColors(kNoColour, kNoColour, kNoColour);
}

void RGUIColorPreset::CopyProperties(const RGUIColorPreset& other) {
  // Copying onto itself would clone the preset's children into its own child list.
  if (&other == this) return;
  bShowBack = other.bShowBack;
  bShowFrame = other.bShowFrame;
  bShowText = other.bShowText;
  bShowShadow = other.bShowShadow;
  sprBack->Assign(*other.sprBack);
  sprFrame->Assign(*other.sprFrame);
  *txtSample = *other.txtSample;
  const RClonedChildren clones = CloneChildrenInto(*this, other);
  // The copy has to point at its own clone. Keeping the source's pointer would make this preset
  // move, press and draw a button belonging to another control. A source without a delete button,
  // or a clone that is no button, gives null, which the other methods accept.
  RGUIControl* deleteButton = clones.Find(other.pDeleteButton);
  pDeleteButton = deleteButton && deleteButton->IsButton()
                      ? static_cast<RGUIButton*>(deleteButton)
                      : nullptr;
  RGUIButton::operator=(other);
  // Forgetting the laid-out size makes the next visible Update with a non-zero size run the layout
  // again for the copied shapes and the new delete button.
  fLaidOutW = fLaidOutH = 0;
}

void RGUIColorPreset::SetPresetColors(const RColorRGBA& back, const RColorRGBA& frame,
                                      const RColorRGBA& text) {
  sprBack->cFillColor = back;
  // Only (0, 0, 0, 0) turns the fill off. The other marker, (0, 0, 0, 1), keeps it on and is
  // hidden by bShowBack once ReadPresetXml has cleared that flag.
  sprBack->bFill = back != kNoColour;
  sprBack->SetAlpha(back.a);
  sprFrame->SetLineColor(frame);
  txtSample->SetTextColor(text);
  Invalidate();
}

RColorRGBA RGUIColorPreset::GetBackColor() const { return sprBack->cFillColor; }
RColorRGBA RGUIColorPreset::GetFrameColor() const { return sprFrame->cLineColor; }

// ---------------------------------------------------------------------------
// Layout and input.

void RGUIColorPreset::Update() {
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  // Paths and text are rebuilt only on a layout request or a changed size, so an ordinary Update
  // goes straight to the button's part.
  if (bNeedsLayout || W != fLaidOutW || H != fLaidOutH) {
    fLaidOutW = W;
    fLaidOutH = H;
    for (RSpritePathAdvance* shape : {sprBack.get(), sprFrame.get()}) {
      shape->ClearPath(false);
      shape->AddRectFromPoints({0, 0}, {W, H});
      shape->RebuildGeometry();
    }
    sprFrame->SetLineWidth(bUseDPI ? DpiScaleX(3) : 3);
    // The text takes 4/7 of the shorter side. A 120 by 70 preset gets a height of 40, placed at y
    // = (70 - 40) / 2 = 15. The height must be set before the width is measured, as the width used
    // for centring depends on it.
    const float textHeight = std::min(W, H) * 4 / 7;
    txtSample->SetTextHeight(textHeight);
    // A single line is drawn from its position: centring is the owner's.
    const float textWidth = txtSample->GetTextWidth();
    txtSample->SetPosition((W - textWidth) / 2, (H - textHeight) / 2);
    txtSample->SetSize(textWidth, textHeight);
    if (pDeleteButton != nullptr) {
      const float e = bUseDPI ? DpiScaleX(40) : 40;
      pDeleteButton->SetSize(e, e);
      // Centres the square on the top-right corner. With W = 120 and e = 40 it starts at (100,
      // -20), so half of it lies above the preset and half beyond its right edge.
      pDeleteButton->SetPosition(W - e / 2, -e / 2);
    }
  }
  RGUIButton::Update();
}

bool RGUIColorPreset::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (!bVisible) return false;
  if (pDeleteButton != nullptr && pDeleteButton->bVisible && event != nullptr) {
    // The toolkit gives a button's children no input of their own, so the
    // preset runs its delete button's tap itself.
    const RRectF frame = ComputeButtonRect(rect, scale);
    // Position and size are divided by scale to reach the event's coordinates, and the fields run
    // top, left, bottom, right. With the frame at left 10, top 50, scale 1 and a 40-unit button at
    // (100, -20), the area is x 110 to 150 and y 30 to 70.
    const RRectF r{frame.top + pDeleteButton->iRelativeY / scale,
                   frame.left + pDeleteButton->iRelativeX / scale,
                   frame.top + (pDeleteButton->iRelativeY + pDeleteButton->iHeight) / scale,
                   frame.left + (pDeleteButton->iRelativeX + pDeleteButton->iWidth) / scale};
    RPointF p{event->fRawX, event->fRawY};
    // A raw position of exactly (0, 0) counts as not given, and the event's ordinary position is
    // used instead.
    if (p.x == 0 && p.y == 0) p = {event->fX, event->fY};
    const bool inside = p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    // Returning true here keeps the press from the preset itself, which would otherwise react to
    // the same tap.
    if (event->uMessage == 513 && inside) {
      pDeleteButton->SetPressed(true);
      return true;
    }
    // Once pressed, the delete button holds on to the gesture: message 512 is swallowed, and 514
    // ends it wherever it happens. The id is posted only if the release is inside, so sliding off
    // cancels the tap without clicking the preset.
    if (pDeleteButton->bPressed) {
      if (event->uMessage == 514) {
        pDeleteButton->bPressed = false;
        if (inside) {
          RInput::PostMessageFrom(pDeleteButton->commandReceiver, pDeleteButton->iCommandId,
                                  pSecondTarget ? pSecondTarget : pDeleteButton);
        }
        return true;
      }
      if (event->uMessage == 512) return true;
    }
  }
  return RGUIButton::HandleInput(rect, scale, event, fromParent);
}

// Claims no command. The delete button's tap does not pass through here, as HandleInput posts it
// straight to that button's receiver.
bool RGUIColorPreset::OnCommand(int, RGUIControl*, void*, void*) { return false; }

void RGUIColorPreset::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  // The caller's rect is overwritten with the button's own for the time of drawing and put back at
  // the end. Any new return in between must restore it too.
  rect = ComputeButtonRect(incoming, scale);
  const float shift = bPressed ? 2.0f : 0.0f;
  RRectF face = rect;
  face.left += shift;
  face.right += shift;
  face.top += shift;
  face.bottom += shift;
  if (bShowBack) sprBack->Draw(face, scale);
  if (bShowFrame) sprFrame->Draw(face, scale);
  if (bShowText) txtSample->Draw(face, scale);
  // Gets the unshifted rect, so the delete button stays still while the face moves, matching the
  // area HandleInput tests.
  if (pDeleteButton != nullptr) pDeleteButton->Draw(rect, scale);
  rect = incoming;
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIColorPreset::SaveXml() {
  RXMLTag* tag = RGUIButton::SaveXml();
  if (tag == nullptr) return nullptr;
  SetPresetAttributes(*tag, GetBackColor(), GetFrameColor(), GetTextColor(), bShowBack,
                      bShowFrame, bShowText, bShowShadow);
  return tag;
}

bool RGUIColorPreset::LoadXml(RXMLTag* tag) {
  if (!RGUIButton::LoadXml(tag)) return false;
  ReadPresetXml(tag);
  // The show flags change after SetPresetColors has already invalidated, hence a second call.
  Invalidate();
  return true;
}

void RGUIColorPreset::ReadColors(const RXMLTag& tag, const char16_t* backKey,
                                 const char16_t* frameKey, const char16_t* textKey) {
  RColorRGBA text = RGUIColorManager::GetInstance().GetTextColor();
  // Alpha 254 keeps a default clear of the (0, 0, 0, 1) marker, so a missing colour key does not
  // hide its part.
  text.a = 254;
  SetPresetColors(tag.GetAttributeColor(backKey, {255, 255, 255, 254}),
                  tag.GetAttributeColor(frameKey, {0, 0, 0, 254}),
                  tag.GetAttributeColor(textKey, text));
}

void RGUIColorPreset::ReadColorGroup(const RXMLTag* tag) {
  if (tag == nullptr) return;
  ReadColors(*tag, u"cColorBackground", u"cColorFrame", u"cColorText");
}

void RGUIColorPreset::ReadPresetXml(const RXMLTag* tag) {
  if (tag == nullptr) return;
  ReadColors(*tag, u"cPresetBackColor", u"cPresetFrameColor", u"cPresetTextColor");
  // The colours must be read first, because Shows tests the values just stored. A flag of "1" with
  // the colour (0, 0, 0, 1) ends up false.
  bShowBack = tag->GetAttributeBool(u"bPresetShowBack", true) && Shows(GetBackColor());
  bShowFrame = tag->GetAttributeBool(u"bPresetShowFrame", true) && Shows(GetFrameColor());
  bShowText = tag->GetAttributeBool(u"bPresetShowText", true) && Shows(GetTextColor());
  // Without its own key the shadow follows the back flag as resolved above, marker included, so
  // this line has to stay after bShowBack.
  bShowShadow = tag->GetAttributeBool(u"bPresetShowShadow", bShowBack);
}

RXMLTag* MakeColorPresetXml(const RColorRGBA& back, const RColorRGBA& frame,
                            const RColorRGBA& text, bool showBack, bool showFrame, bool showText,
                            bool showShadow) {
  auto* tag = new RXMLTag(u"RGUIColorPreset");
  // Flags are written as given, without looking at the colours. A frame of (0, 0, 0, 0) with
  // showFrame on is stored as "1" and becomes false only in ReadPresetXml.
  SetPresetAttributes(*tag, back, frame, text, showBack, showFrame, showText, showShadow);
  return tag;
}

RXMLTag* MakeColorPresetXmlAll(const RColorRGBA& back, const RColorRGBA& frame,
                               const RColorRGBA& text) {
  return MakeColorPresetXml(back, frame, text, true, true, true, true);
}

// ---------------------------------------------------------------------------
// Properties.

void RGUIColorPreset::ApplySkin() {
  // A preset loaded from XML keeps its stored look, and so do its children.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIButton::ApplySkin();
}

void RGUIColorPreset::SetVisible(bool bShow) {
  sprBack->SetVisible(bShow);
  sprFrame->SetVisible(bShow);
  txtSample->SetVisible(bShow);
  RGUIButton::SetVisible(bShow);
}

// The back shape answers for all three sprites, which SetVisible and SetFade switch together.
// While it still reports itself drawn, Draw goes on after bVisible is off, but Update and
// HandleInput already stop.
bool RGUIColorPreset::IsShown() const { return bVisible || sprBack->IsDrawn(); }

bool RGUIColorPreset::HasText() const { return !txtSample->GetText().empty(); }

bool RGUIColorPreset::HasRtlText() const {
  // The runs are read from the layout, so it is updated first. One right-to-left run is enough for
  // true.
  txtSample->layout.Update(false);
  for (const auto& [key, run] : txtSample->layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

bool RGUIColorPreset::UsesCjkFont() const { return txtSample->layout.UsesCjkFont(); }

bool RGUIColorPreset::UsesShapedFont() const { return txtSample->layout.UsesShapedFont(); }

void RGUIColorPreset::SetTextColor(const RColorRGBA& colour) {
  txtSample->SetTextColor(colour);
  Invalidate();
}

RColorRGBA RGUIColorPreset::GetTextColor() const { return txtSample->GetTextColor(); }

void RGUIColorPreset::SetFade(bool fade) {
  sprBack->SetFade(fade);
  sprFrame->SetFade(fade);
  txtSample->SetFade(fade);
}

void RGUIColorPreset::IncrementCommandIds() {
  // The delete button has a command id of its own that must move along with the preset's.
  // HandleInput reads it at release, so the new id applies from the next tap.
  if (pDeleteButton != nullptr) pDeleteButton->IncrementCommandIds();
  RGUIButton::IncrementCommandIds();
}

void RGUIColorPreset::DecrementCommandIds() {
  if (pDeleteButton != nullptr) pDeleteButton->DecrementCommandIds();
  RGUIButton::DecrementCommandIds();
}
