// RGUIButton: construction, copy, state, input, the per-frame tick, and the
// icon, state-icon, caption and colour operations. Layout, drawing and XML
// live in their own sources (see RGUIButton.h).
#include "gui/core/RGUIButton.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButtonParts.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RSpriteTextSingleline.h"

namespace {

constexpr int kButtonType = 3;
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kRightDown = 516;
// The pressed look stays at least this long after the press.
constexpr int64_t kPressedLookMs = 100;
// SetEnabled and SetDisabled store this one as the button's alpha; the next Tick then draws the
// parts of a disabled button at kDisabledTickAlpha, so GetAlpha answers 127 while the parts stand
// at 140.
constexpr uint8_t kDisabledAlpha = 127;
constexpr uint8_t kDisabledTickAlpha = 140;
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr RColorRGBA kOpaqueWhite{255, 255, 255, 255};
constexpr char16_t kFlatSkin[] = u"GUI/Buttons/Flat";

int64_t Now() { return RAppClock::GetFrameTime(); }

// A path such as "Group/Name?Diffuse=0xFF0000FF" brings its own colour. SetIconColor and ApplySkin
// ask this first, in any letter case, and leave such an icon's colour alone.
bool NameCarriesTint(const std::u16string& name) {
  return RStringUtils::ToLower(name).find(u"diffuse=") != std::u16string::npos;
}

void SetColourAndAlpha(RSprite& sprite, const RColorRGBA& colour) {
  // The diffuse colour is a plain field: the frame that shows it is asked
  // for here.
  if (sprite.cDiffuse != colour) RFrameDamage::MarkChange();
  sprite.cDiffuse = colour;
  sprite.SetAlpha(colour.a);
}

// "Group/Name" of a sprite's animation (query and extension cut), or empty.
std::u16string SpriteAssetName(const RSprite& sprite) {
  if (!sprite.GetAnimation()) return {};
  return sprite.GetAnimationGroupName() + u"/" + RFile::GetFileName(sprite.GetAnimationName());
}

// Shows the path's folder as the group and its last component, query kept,
// as the animation (the query's keys apply to the sprite).
void ShowAssetPath(RSprite& sprite, const std::u16string& path) {
  sprite.SetAnimationGroup(RFile::GetFolderPath(path));
  sprite.SetAnimation(RFile::GetFileNameWithExtension(path, true));
}

bool LineHasRtl(const RSpriteTextSingleline& line) {
  line.layout.Update(false);
  for (const auto& [key, run] : line.layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIButton::RGUIButton(int commandId, RInput* receiver, RGUIControl* secondTarget, bool bUseDPI)
    : RGUIControl(kButtonType, bUseDPI) {
  // The parts are started before Init, which already edits them through the skin; the command ids
  // and the target follow it, since Init clears them.
  StartParts();
  Init(receiver);
  iCommandId = commandId;
  pSecondTarget = secondTarget;
}

RGUIButton::RGUIButton(bool bUseDPI)
    : RGUIControl(kButtonType, bUseDPI) {
  StartParts();
  Init(nullptr);
}

RGUIButton::RGUIButton(int pressCommandId, int clickCommandId, RInput* receiver,
                       RGUIControl* secondTarget, bool bUseDPI)
    : RGUIControl(kButtonType, bUseDPI) {
  StartParts();
  Init(receiver);
  iPressCommandId = pressCommandId;
  iClickCommandId = clickCommandId;
  pSecondTarget = secondTarget;
}

RGUIButton::~RGUIButton() = default;

RGUIControl* RGUIButton::Create(bool bUseDPI) { return new RGUIButton(bUseDPI); }

// Puts the fields back to their defaults, then sizes and skins the button. It only lets go of
// pCheckBox and deletes no child, so a button that has a box needs RemoveCheckBox first.
void RGUIButton::Init(RInput* receiver) {
  if (pExtras) pExtras->rare = RRare();
  pIconShape.reset();
  pBackShape.reset();
  iIconLimitW = iIconLimitH = 0;
  fMinIconWidth = fMinIconHeight = 0;
  iTextLimitH = iTextMinH = iTextHeight = 0;
  iCommandId = iPressCommandId = iClickCommandId = iLongPressCommandId = 0;
  pSecondTarget = nullptr;
  fLastLayoutWidth = fLastLayoutHeight = 0;
  pCheckBox = nullptr;
  iconPosition = 0;
  bDrawUnclipped = false;
  bNotDrawn = false;
  bShowCaption = true;
  iMargins = -1;
  bShiftWhenPressed = true;
  bHighlightOnMouseOverOrPress = false;
  bPressedLook = false;
  bAppliedEnabled = true;
  bAppliedHighlight = false;

  SetHeight(70);
  SetWidth(200);
  SetCommandReceiver(receiver, false);
  SetContentAlignH(1);
  SetContentAlignV(1);
  bKeepMouseDownAfterLongPress = true;
  SetCurrentResource(kFlatSkin);
  ApplySkin();
}

// Copies the parts first, then the plain fields, the check box and the shapes, and calls CopyFrom
// at the end. Parts are copied by value, so the two buttons share no sprite, line or shape object.
RGUIButton& RGUIButton::operator=(const RGUIButton& other) {
  if (&other == this) return *this;
  // A clone is about to be shown: its parts are made and take the other's,
  // made or as they would be made.
  other.ReadBackground([&](const RSprite& sprite) { Parts().background = sprite; });
  // One made line is enough to need a real one here. With none on either side the look alone is
  // copied and no text sprite is made.
  if (other.txtLine1 || txtLine1) {
    other.ReadCaption([&](const RSpriteTextSingleline& line) { Caption() = line; });
  } else {
    captionLook = other.captionLook;
    Parts().tCaptionFade = other.pParts ? other.pParts->tCaptionFade : other.tPartsMade;
  }
  // Needed by both branches: the first one copies the line but not the colour kept beside it.
  captionLook.colour = other.captionLook.colour;
  if (other.txtLine2) {
    MakeCaptionLine2() = *other.txtLine2;
  } else {
    txtLine2.reset();
  }
  SetRare(&RRare::cBreakChar, other.Rare().cBreakChar);
  cIconDiffuse = other.cIconDiffuse;
  cButtonDiffuse = other.cButtonDiffuse;
  cHighlightColor = other.cHighlightColor;
  cIconHighlightColor = other.cIconHighlightColor;
  iCommandId = other.iCommandId;
  iPressCommandId = other.iPressCommandId;
  iClickCommandId = other.iClickCommandId;
  bHighlightOnMouseOverOrPress = other.bHighlightOnMouseOverOrPress;
  bShiftWhenPressed = other.bShiftWhenPressed;
  iIconLimitW = other.iIconLimitW;
  iIconLimitH = other.iIconLimitH;
  fMinIconWidth = other.fMinIconWidth;
  fMinIconHeight = other.fMinIconHeight;
  iTextLimitH = other.iTextLimitH;
  iTextMinH = other.iTextMinH;
  pSecondTarget = other.pSecondTarget;
  iMargins = other.iMargins;
  if (other.pCheckBox) {
    SetCheckBox(other.Rare().iCheckBoxPosition, other.pCheckBox->sCurrentResource, false,
                kOpaqueBlack);
    pCheckBox->SetChecked(other.pCheckBox->IsChecked());
    // A box made here took this button's flag before CopyFrom below hands
    // it the other's; it scales like the box it copies.
    pCheckBox->bUseDPI = other.pCheckBox->bUseDPI;
  } else {
    RemoveCheckBox();
  }
  SetRare(&RRare::iCheckBoxPosition, other.Rare().iCheckBoxPosition);
  bShowCaption = other.bShowCaption;
  // Each button owns its shapes: the other's is copied into this one's object, made when missing,
  // and an absent shape removes the one here.
  auto follow = [](std::unique_ptr<RGUIShape>& mine, const std::unique_ptr<RGUIShape>& theirs) {
    if (!theirs) {
      mine.reset();
      return;
    }
    if (!mine) mine = std::make_unique<RGUIShape>();
    *mine = *theirs;
  };
  follow(pIconShape, other.pIconShape);
  follow(pBackShape, other.pBackShape);
  fLastLayoutWidth = fLastLayoutHeight = 0;
  CopyFrom(&other);
  return *this;
}

// ---------------------------------------------------------------------------
// Small helpers.

float RGUIButton::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIButton::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

bool RGUIButton::HasPicture(const RSprite& sprite) {
  return sprite.GetAnimation() != nullptr || sprite.GetImage() != nullptr;
}

// The scale divides: with the parent's left at 100, iRelativeX 20, iWidth 200 and a scale of 2,
// the button spans 110 to 210.
RRectF RGUIButton::ComputeButtonRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// The message names the second target as its sender when one is set, so the receiver sees that
// control instead of the button.
void RGUIButton::PostCommand(int id) {
  RInput::PostMessageFrom(commandReceiver, id, pSecondTarget ? pSecondTarget : this);
}

void RGUIButton::ToggleCheckBox() {
  if (pCheckBox) pCheckBox->SetChecked(!pCheckBox->IsChecked());
}

// ---------------------------------------------------------------------------
// Background and shapes.

void RGUIButton::SetShape(int type, const RColorRGBA& back, const RColorRGBA& frame,
                          const RColorRGBA& shadow, const RColorRGBA& selection, bool dropShadow,
                          float frameThickness, float cornerPercent, int cornerPos,
                          float cornerLength, uint8_t cornerBits) {
  // Must come before the colours: when the name changes, UpdatePressedLook runs and puts the old
  // cButtonDiffuse on an existing shape.
  SetCurrentResource(u"");
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
  RGUIShape& shape = *pBackShape;
  shape.SetTypeAndCorners(type, cornerPercent, cornerPos, cornerLength, cornerBits);
  shape.bDoShadow = dropShadow;
  shape.fFrameThickness = frameThickness;
  shape.pathFrame.SetLineWidth(frameThickness);
  shape.pathShadow.SetLineWidth(2 * frameThickness);
  shape.SetBackColor(back);
  shape.SetFrameColor(frame);
  shape.cShadowColor = shadow;
  shape.pathShadow.SetLineColor(shadow);
  shape.cSelectionColor = selection;
  shape.pathGlow.SetLineColor(selection);
  // cButtonDiffuse is the colour that UpdatePressedLook darkens and Tick returns to after
  // hovering, so it has to follow the shape.
  cButtonDiffuse = back;
  InvalidateAll(false);
}

void RGUIButton::SetFlatShape(int type) {
  // Read before SetCurrentResource, which may recolour the shape (darkened while pressed).
  const RColorRGBA c = pBackShape ? pBackShape->cBackColor
                                  : ReadBackground([](const RSprite& s) { return s.cDiffuse; });
  SetCurrentResource(u"");
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
  RGUIShape& shape = *pBackShape;
  shape.SetTypeAndCorners(type, 0, 0, 0, 0);
  shape.bDoShadow = false;
  shape.fFrameThickness = 0;
  shape.pathFrame.SetLineWidth(0);
  shape.pathShadow.SetLineWidth(0);
  shape.SetBackColor(c);
  // A frame of the same colour as the back is recoloured along with it by ApplyBackgroundColor, so
  // the shape stays one flat area when pressed or hovered.
  shape.SetFrameColor(c);
  shape.cShadowColor = c;
  shape.pathShadow.SetLineColor(c);
  shape.cSelectionColor = c;
  shape.pathGlow.SetLineColor(c);
  cButtonDiffuse = c;
  InvalidateAll(false);
}

void RGUIButton::CopyShape(const RGUIShape& shape) {
  SetCurrentResource(u"");
  if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
  *pBackShape = shape;
  cButtonDiffuse = pBackShape->cBackColor;
  InvalidateAll(false);
}

void RGUIButton::RemoveShape() {
  pBackShape.reset();
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Check box.

void RGUIButton::SetCheckBox(int position, const std::u16string& resource, bool showFrame,
                             const RColorRGBA& colour) {
  if (!pCheckBox) {
    pCheckBox = new RGUICheckBox(bUseDPI);
    // The box is disabled because the button handles the press and flips it through
    // ToggleCheckBox.
    pCheckBox->SetDisabled(true, true);
    AddChild(pCheckBox);
  }
  SetRare(&RRare::iCheckBoxPosition, int32_t{position});
  InvalidateAll(false);
  pCheckBox->SetCurrentResource(resource);
  pCheckBox->SetColor(colour);
  pCheckBox->bShowFrame = showFrame;
  pCheckBox->InvalidateAll(false);
}

void RGUIButton::RemoveCheckBox() {
  // AddChild handed the box to the child tree, so it is deleted through the tree. The pointer must
  // be cleared after that, since ToggleCheckBox and operator= take any non-null one as a live box.
  if (pCheckBox) DeleteChild(pCheckBox);
  pCheckBox = nullptr;
  InvalidateAll(false);
}

void RGUIButton::SetIconMinimum(float w, float h) {
  if (w == fMinIconWidth && h == fMinIconHeight) return;
  fMinIconWidth = w;
  fMinIconHeight = h;
  InvalidateAll(false);
}

void RGUIButton::SetIconLimit(float w, float h) {
  if (w != iIconLimitW || h != iIconLimitH) InvalidateAll(false);
  iIconLimitW = w;
  iIconLimitH = h;
}

// ---------------------------------------------------------------------------
// Pressed look, colours and alpha.

void RGUIButton::UpdatePressedLook(bool force) {
  // A toggled button looks pressed although no pointer is down. `force` serves SetCurrentResource,
  // where the state is the same but the pictures are new.
  const bool pressed = bPressed || bToggled;
  if (!force && pressed == bPressedLook) return;
  bPressedLook = pressed;
  if (pBackShape) {
    // The darker colour is taken from cButtonDiffuse and not from what is shown, so repeated
    // presses do not add up.
    ApplyBackgroundColor(pressed ? cButtonDiffuse.Darken(0.3f) : cButtonDiffuse);
  } else {
    EditBackground([&](RSprite& sprite) {
      // The size is kept across SetAnimation, as the picture has to fill the laid-out area
      // whichever of the two states it shows.
      const float w = sprite.GetWidth();
      const float h = sprite.GetHeight();
      sprite.SetAnimation(pressed ? u"Down" : u"Up", true);
      sprite.SetSize(w, h);
    });
  }
  InvalidateAll(false);
}

void RGUIButton::ApplyBackgroundColor(const RColorRGBA& colour) {
  EditBackground([&](RSprite& sprite) { SetColourAndAlpha(sprite, colour); });
  if (pBackShape) {
    // Compared before the back changes: a frame equal to the old back counts as part of it and
    // follows, while a frame of its own colour stays.
    if (pBackShape->cFrameColor == pBackShape->cBackColor) pBackShape->SetFrameColor(colour);
    pBackShape->SetBackColor(colour);
  }
}

void RGUIButton::SetPartsAlpha(int alpha) {
  // Values out of range are clamped: 300 becomes 255 and -5 becomes 0. uButtonAlpha is left alone,
  // which lets Tick dim a disabled button and later return to the stored value.
  const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  EditBackground([&](RSprite& sprite) { sprite.SetAlpha(a); });
  if (txtLine1 && txtLine1->HasTexture()) {
    txtLine1->SetAlpha(a);
    if (txtLine2) txtLine2->SetAlpha(a);
  }
  EditIcon([&](RSprite& sprite) {
    if (sprite.GetAnimation()) sprite.SetAlpha(a);
  });
  if (RSprite* state = MadeStateIcon(); state && state->GetAnimation()) state->SetAlpha(a);
  if (pBackShape) pBackShape->SetAlpha(a);
}

void RGUIButton::SetAlpha(int alpha) {
  uButtonAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  SetPartsAlpha(alpha);
}

uint8_t RGUIButton::GetAlpha() const { return uButtonAlpha; }

void RGUIButton::SetColor(const RColorRGBA& colour) {
  cButtonDiffuse = colour;
  ApplyBackgroundColor(colour);
}

RColorRGBA RGUIButton::GetColor() const { return cButtonDiffuse; }

void RGUIButton::SetBackgroundColor(const RColorRGBA& colour) { SetColor(colour); }

RColorRGBA RGUIButton::GetBackgroundColor() const { return cButtonDiffuse; }

void RGUIButton::SetHighlightColor(const RColorRGBA& colour) { cHighlightColor = colour; }

void RGUIButton::SetIconHighlightColor(const RColorRGBA& colour) { cIconHighlightColor = colour; }

void RGUIButton::SetIconAlpha(int alpha) {
  const uint8_t a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  EditIcon([a](RSprite& sprite) { sprite.SetAlpha(a); });
}

uint8_t RGUIButton::GetIconAlpha() const {
  return ReadIcon([](const RSprite& sprite) { return sprite.GetAlpha(); });
}

// Refused when the icon's name carries its own colour. Otherwise the colour also becomes the one
// Tick restores after hovering.
void RGUIButton::SetIconColor(const RColorRGBA& colour) {
  if (NameCarriesTint(sIconName)) return;
  cIconDiffuse = colour;
  EditIcon([&](RSprite& sprite) { SetColourAndAlpha(sprite, colour); });
}

RColorRGBA RGUIButton::GetIconColor() const { return cIconDiffuse; }

void RGUIButton::SetFade(bool fade) {
  if (pBackShape) {
    pBackShape->pathFill.SetFade(fade);
    pBackShape->pathShadow.SetFade(fade);
    pBackShape->pathFrame.SetFade(fade);
    pBackShape->pathGlow.SetFade(fade);
  }
  bPartsFade = fade;
  auto apply = [fade](RSprite& sprite) { sprite.SetFade(fade); };
  EditBackground(apply);
  EditCaptionLook(apply);
  if (txtLine2) txtLine2->SetFade(fade);
  EditIcon(apply);
  EditStateIcon(apply);
  RGUIControl::SetFade(fade);
}

// Zero means no command and stays zero: 100, 0, 200, 0 become 101, 0, 201, 0.
void RGUIButton::IncrementCommandIds() {
  for (int32_t* id : {&iCommandId, &iPressCommandId, &iClickCommandId, &iLongPressCommandId}) {
    if (*id != 0) ++*id;
  }
}

// An id of 1 ends at 0, which then counts as no command, and IncrementCommandIds will not bring it
// back.
void RGUIButton::DecrementCommandIds() {
  for (int32_t* id : {&iCommandId, &iPressCommandId, &iClickCommandId, &iLongPressCommandId}) {
    if (*id != 0) --*id;
  }
}

// ---------------------------------------------------------------------------
// Skin.

void RGUIButton::ApplySkin() {
  // A button loaded from XML keeps the colours it was given there; neither it nor its children are
  // skinned by this call.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA b = SkinBackground();
  const RColorRGBA t = SkinText();
  if (!NameCarriesTint(sIconName)) {
    cIconDiffuse = t;
    EditIcon([&](RSprite& sprite) { SetColourAndAlpha(sprite, t); });
  }
  cButtonDiffuse = b;
  cHighlightColor = b.Lighten(0.3f);
  // With no colour set, Tick leaves the icon alone while hovering.
  cIconHighlightColor = kNoColour;
  uButtonAlpha = 255;
  EditBackground([&](RSprite& sprite) { SetColourAndAlpha(sprite, b); });
  SetCaptionColor(t);
}

void RGUIButton::SetCurrentResource(const std::u16string& name) {
  if (name == sCurrentResource) return;
  EditBackground([&](RSprite& sprite) { sprite.SetAnimationGroup(name); });
  // The group's top left shadow picture stands for the whole set: a skin without it loses the drop
  // shadow, and one with it gets a shadow unless a shape is the background.
  if (RAnimation::FindSequence(name, u"DropShadowTopLeft") == nullptr) {
    dropShadow.reset();
  } else if (!pBackShape) {
    AddDropShadow();
  }
  // Forced, because the pressed state has not changed but the sprite must show "Up" or "Down" from
  // the new group.
  UpdatePressedLook(true);
  fLastLayoutWidth = fLastLayoutHeight = 0;
  sCurrentResource = name;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// State.

bool RGUIButton::OnActivated(bool /*bInvalidate*/) {
  AddToTopLayer(this);
  return true;
}

bool RGUIButton::OnDeactivated(bool /*bInvalidate*/) {
  QueueRemoveFromTopLayer(false);
  return true;
}

void RGUIButton::SetHighlighted(bool on) {
  if (pBackShape) pBackShape->bSelected = on;
  bHighlighted = on;
  Invalidate();
}

// The alpha becomes 255 or 127, so a value given earlier through SetAlpha is lost and has to be
// set again after enabling.
void RGUIButton::SetEnabled(bool enable, bool recurse) {
  RGUIControl::SetEnabled(enable, recurse);
  SetAlpha(enable ? 255 : kDisabledAlpha);
}

void RGUIButton::SetDisabled(bool disable, bool recurse) {
  SetEnabled(!disable, recurse);
  SetAlpha(disable ? kDisabledAlpha : 255);
}

void RGUIButton::SetVisible(bool bShow) {
  if (pIconShape) pIconShape->SetVisible(bShow);
  if (pBackShape) pBackShape->SetVisible(bShow);
  bPartsVisible = bShow;
  auto apply = [bShow](RSprite& sprite) { sprite.SetVisible(bShow); };
  EditIcon(apply);
  EditStateIcon(apply);
  EditBackground(apply);
  EditCaptionLook(apply);
  if (txtLine2) txtLine2->SetVisible(bShow);
  // The state icon's overlap rule is applied by the layout only: showing
  // the button lays it out again, or a hidden state icon would reappear
  // over the icon or caption.
  if (bShow && !bVisible) fLastLayoutWidth = fLastLayoutHeight = 0;
  // The base call comes last: the test above has to see the old bVisible to know that a hidden
  // button is being shown.
  RGUIControl::SetVisible(bShow);
}

bool RGUIButton::IsShown() const {
  if (bVisible) return true;
  if (pBackShape) return pBackShape->pathFill.IsVisible() || pBackShape->pathFill.IsDrawn();
  return BackgroundDrawn();
}

void RGUIButton::Update() {
  if (!bVisible) return;
  LayoutContent();
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIButton::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                             bool fromParent) {
  if (event == nullptr || !bVisible) return false;
  // With more than one pointer the press is given up and false is returned, so no command comes
  // from a gesture with several fingers.
  if (event->iPointerCount > 1) {
    if (bPressed) CancelPress();
    return false;
  }
  const RRectF r = ComputeButtonRect(rect, scale);
  RPointF point{event->fRawX, event->fRawY};
  // Raw coordinates of exactly (0, 0) are taken as not supplied, and the event's plain ones are
  // used.
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  switch (event->uMessage) {
    case kLeftDown:
      // Only a left press uses the click margins: with a top of 100 and a top margin of 10, a
      // press at 92 starts on the button, while a right press there misses.
      if (const RRectF& m = GetRegisterClickMargins(); RectIsNonZero(m)) {
        const RRectF grown{r.top - m.top, r.left - m.left, r.bottom + m.bottom, r.right + m.right};
        if (!RectContainsPoint(grown, point)) return false;
      } else if (!RectContainsPoint(r, point)) {
        return false;
      }
      break;
    case kRightDown:
      if (!RectContainsPoint(r, point)) return false;
      break;
    case kMove:
      // Two or more pointers have returned above. A move with one pointer is passed on wherever it
      // is, so that a pressed button sees the pointer leave; a move with none must lie inside.
      if (event->iPointerCount != 1 && !RectContainsPoint(r, point)) return false;
      break;
    // A release is passed on from any position, or the end of a press outside the button would not
    // reach the base class.
    default:
      break;
  }
  const bool result = RGUIControl::HandleInput(r, scale, event, fromParent);
  // A tap released over a disabled button is reported with the pair from SetDisabledTapCommand;
  // the return value stays the base class's.
  if (!bEnabled && event->uMessage == kLeftUp && RectContainsPoint(r, {event->fX, event->fY})) {
    RInput::PostMessageId(Rare().pDisabledTapReceiver, Rare().iDisabledTapId);
  }
  return result;
}

// A press command takes the place of everything else at the press. Without one, iCommandId goes
// out here only for a non-zero toggleStyle; a plain button waits for OnClick.
bool RGUIButton::OnPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  if (!bPointerInside) return false;
  EditRare().tPressTime = Now();
  InvalidateAll(false);
  if (iPressCommandId != 0) {
    PostCommand(iPressCommandId);
    return true;
  }
  if (iCommandId != 0 && toggleStyle != 0) {
    ToggleCheckBox();
    PostCommand(iCommandId);
  }
  return true;
}

// A click command wins over iCommandId, so at most one of the two is posted. A release outside the
// button does nothing.
bool RGUIButton::OnClick(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  if (!bPointerInside) return false;
  EditRare().tClickTime = Now();
  InvalidateAll(false);
  if (iClickCommandId != 0) {
    ToggleCheckBox();
    PostCommand(iClickCommandId);
  } else if (iCommandId != 0) {
    ToggleCheckBox();
    // With no press command, style 2 posts iCommandId at the press, so the release only flips the
    // box. Style 0 posts here alone; other styles flip and post at both ends.
    if (toggleStyle != 2) PostCommand(iCommandId);
  }
  return true;
}

bool RGUIButton::OnLongPress(const RRectF& /*rect*/, float /*scale*/, float /*x*/, float /*y*/) {
  if (!bPointerInside) return false;
  InvalidateAll(false);
  if (iLongPressCommandId != 0) {
    // The capture is given up before the command goes out, and only when this button holds it, so
    // another control's capture is not disturbed.
    if (GetPressCapture() == this) SetPressCapture(nullptr);
    PostCommand(iLongPressCommandId);
  }
  return true;
}

// Answers whether Tick would change nothing; the tests match the branches there and the two must
// be kept in step. A derived class may do more in its own Tick, so the exact type is checked and
// any other is never idle here.
bool RGUIButton::IsTickIdle() const {
  if (typeid(*this) != typeid(RGUIButton) || !IsBaseTickIdle()) return false;
  if (bEnabled != bAppliedEnabled) return false;
  const int64_t d = Rare().tClickTime - Rare().tPressTime;
  if (d >= 0 && d <= kPressedLookMs && bPressedLook) return false;
  if ((bPressed || bToggled) != bPressedLook) return false;
  // Under a scroll drag the pointer may be inside while Tick holds the highlight back; the two
  // then differ, and the button keeps ticking until the drag ends.
  return !bHighlightOnMouseOverOrPress || !bAppliedEnabled || bPointerInside == bAppliedHighlight;
}

// Catches up with three states set elsewhere, in this order: enabled, pressed and hovered. Each is
// compared with the last value applied, so an unchanged button is not recoloured every frame.
bool RGUIButton::Tick() {
  const bool result = RGUIControl::Tick();
  if (bEnabled != bAppliedEnabled) {
    bAppliedEnabled = bEnabled;
    SetPartsAlpha(bEnabled ? uButtonAlpha : kDisabledTickAlpha);
  }
  // Keeps a short tap visible by moving tClickTime along. With a press at 1000, the pressed look
  // on and a click at 1040, ticks at 1060 and 1110 set it to those times; the following tick finds
  // 110 > 100 and lets the look go. A press newer than the last click gives a negative d and is
  // shown at once.
  const int64_t d = Rare().tClickTime - Rare().tPressTime;
  if (d >= 0 && d <= kPressedLookMs && bPressedLook) {
    EditRare().tClickTime = Now();
  } else {
    UpdatePressedLook(false);
  }
  if (bHighlightOnMouseOverOrPress && bAppliedEnabled && bPointerInside != bAppliedHighlight) {
    // Held back during a scroll drag, so that buttons scrolled under the pointer do not light up.
    // bAppliedHighlight then stays false and a later tick tries again.
    const bool h = bPointerInside && !IsScrollDragInProgress();
    bAppliedHighlight = h;
    if (!sCurrentResource.empty() || pBackShape) {
      ApplyBackgroundColor(h ? cHighlightColor : cButtonDiffuse);
    }
    if (cIconHighlightColor != kNoColour) {
      EditIcon([&](RSprite& sprite) {
        if (sprite.HasTexture()) SetColourAndAlpha(sprite, h ? cIconHighlightColor : cIconDiffuse);
      });
    }
  }
  return result;
}

// ---------------------------------------------------------------------------
// Icon.

void RGUIButton::SetIcon(std::u16string path) { SetIconWithPosition(std::move(path), 0); }

void RGUIButton::SetIconWithPosition(std::u16string path, int position) {
  const std::u16string shown =
      ReadIcon([](const RSprite& sprite) { return sprite.GetAnimationPath(); });
  if (position == iconPosition && path == shown) return;
  // An absent icon keeps one path: a second one goes over the first on a
  // made sprite, as the query keys of the first may stay.
  if (path != shown && !sIconName.empty()) Icon();
  if (path != shown) {
    EditIcon([&](RSprite& sprite) { ShowAssetPath(sprite, path); });
    // The path's query may have coloured the sprite, so the colour to restore after hovering is
    // read back from it.
    cIconDiffuse = ReadIcon([](const RSprite& sprite) { return sprite.cDiffuse; });
  }
  sIconName = path;
  MakeNamedIcon();
  iconPosition = position;
  fLastLayoutWidth = fLastLayoutHeight = 0;
  InvalidateAll(false);
}

// A bitmap icon has no name. Clearing sIconName also ends the protection of a coloured path, so
// SetIconColor and ApplySkin tint this icon.
void RGUIButton::SetIconFromImage(RImg::RBitmap* image, int position) {
  if (position == iconPosition && GetIconImage() == image) return;
  RSprite& icon = Icon();
  sIconName.clear();
  iconPosition = position;
  icon.SetImage(image);
  cIconDiffuse = icon.cDiffuse;
  fLastLayoutWidth = fLastLayoutHeight = 0;
  InvalidateAll(false);
}

void RGUIButton::SetIconFlip(bool flipH, bool flipV) {
  RSprite& icon = Icon();
  const bool oldH = icon.bFlipH;
  const bool oldV = icon.bFlipV;
  const int rotation = static_cast<int>(icon.fRotation);
  if (rotation == 90 || rotation == 270) {
    // Turned a quarter, the picture's horizontal axis is the screen's
    // vertical one.
    if (flipH != icon.bFlipH) icon.bFlipV = !icon.bFlipV;
    if (flipV != icon.bFlipV) icon.bFlipH = !icon.bFlipH;
  } else {
    icon.bFlipH = flipH;
    icon.bFlipV = flipV;
  }
  if (icon.bFlipH != oldH || icon.bFlipV != oldV) icon.bDirty = true;
}

void RGUIButton::SetIconRotation(int degrees) {
  RSprite& icon = Icon();
  icon.fRotation = static_cast<float>(degrees);
  icon.bDirty = true;
}

std::u16string RGUIButton::GetIconName() const { return sIconName; }

// The name is given back with the colour shown now, in the form "Group/Name?Diffuse=0x...". Passed
// to SetIcon, it makes an icon whose colour SetIconColor and ApplySkin no longer change.
std::u16string RGUIButton::GetIconPath() const {
  return ReadIcon([](const RSprite& sprite) -> std::u16string {
    if (!sprite.GetAnimation()) return {};
    return SpriteAssetName(sprite) + u"?Diffuse=" + sprite.cDiffuse.ToHexString(u"0x", true);
  });
}

int RGUIButton::GetIconPosition() const { return iconPosition; }

void RGUIButton::SetIconPosition(int position) { iconPosition = position; }

bool RGUIButton::HasIcon() const {
  return pIconShape != nullptr ||
         ReadIcon([](const RSprite& sprite) { return HasPicture(sprite); });
}

RImg::RBitmap* RGUIButton::GetIconImage() const {
  const RSprite* icon = MadeIcon();
  return icon ? icon->GetImage() : nullptr;
}

float RGUIButton::GetIconImageWidth() const {
  const RImg::RBitmap* image = GetIconImage();
  return image ? static_cast<float>(image->GetWidth()) : 0.0f;
}

float RGUIButton::GetIconImageHeight() const {
  const RImg::RBitmap* image = GetIconImage();
  return image ? static_cast<float>(image->GetHeight()) : 0.0f;
}

// ---------------------------------------------------------------------------
// State icon (made when first given: most buttons have none).

void RGUIButton::SetStateIconWithOffset(std::u16string path, int position, float offsetX,
                                        float offsetY, const RColorRGBA& colour) {
  // The calls run from offset to position to path, each storing its value and passing the rest on.
  // Setting a position without an offset later keeps the offset stored here.
  SetRare(&RRare::stateIconOffset, RPointF{offsetX, offsetY});
  SetStateIconWithPosition(std::move(path), position, colour);
}

void RGUIButton::SetStateIconWithOffset(std::u16string path, int position, float offsetX,
                                        float offsetY) {
  SetStateIconWithOffset(std::move(path), position, offsetX, offsetY, kOpaqueWhite);
}

void RGUIButton::SetStateIconWithPosition(std::u16string path, int position,
                                          const RColorRGBA& colour) {
  SetRare(&RRare::statePosition, int32_t{position});
  SetStateIcon(std::move(path), colour);
}

void RGUIButton::SetStateIconWithPosition(std::u16string path, int position) {
  SetStateIconWithPosition(std::move(path), position, kOpaqueWhite);
}

void RGUIButton::SetStateIcon(std::u16string path, const RColorRGBA& colour) {
  // An empty path on absent parts shows what they would show: nothing.
  if (!MadeStateIcon() && path.empty() && colour == kOpaqueWhite) {
    fLastLayoutWidth = fLastLayoutHeight = 0;
    Invalidate();
    return;
  }
  RSprite& state = StateIcon();
  ShowAssetPath(state, path);
  // Set after the path, so the colour given here wins over a colour in the path's query.
  SetColourAndAlpha(state, colour);
  fLastLayoutWidth = fLastLayoutHeight = 0;
  Invalidate();
}

void RGUIButton::SetStateIcon(std::u16string path) { SetStateIcon(std::move(path), kOpaqueWhite); }

void RGUIButton::SetStateIconImage(RImg::RBitmap* image, int position) {
  SetRare(&RRare::statePosition, int32_t{position});
  if (image || MadeStateIcon()) StateIcon().SetImage(image);
  fLastLayoutWidth = fLastLayoutHeight = 0;
  Invalidate();
}

// Makes the state icon when there is none, to hold the colour. A later SetStateIcon replaces it
// with its own, white by default.
void RGUIButton::SetStateIconColor(const RColorRGBA& colour) {
  SetColourAndAlpha(StateIcon(), colour);
}

std::u16string RGUIButton::GetStateIconName() const {
  const RSprite* state = MadeStateIcon();
  return state ? SpriteAssetName(*state) : std::u16string();
}

std::u16string RGUIButton::GetStateIconPath() const {
  const RSprite* made = MadeStateIcon();
  if (!made || !made->GetAnimation()) return {};
  const RSprite& state = *made;
  return SpriteAssetName(state) + u"?Diffuse=" + state.cDiffuse.ToHexString(u"0x", true);
}

// ---------------------------------------------------------------------------
// Caption.

bool RGUIButton::SetText(const char16_t* text) {
  if (text == nullptr) return false;
  // False means nothing changed. A line not made yet counts as empty, so empty text does not make
  // one.
  if (txtLine1 ? txtLine1->layout.sText == text : *text == 0) return false;
  Caption().SetTextN(text, RSpriteTextSingleline::kMaxTextN);
  if (txtLine2) txtLine2->SetText(u"");
  SetRare(&RRare::cBreakChar, char16_t{0});
  InvalidateAll(false);
  return true;
}

RGUIButton::RExtras& RGUIButton::Extras() const {
  if (!pExtras) pExtras = std::make_unique<RExtras>();
  return *pExtras;
}

// Buttons without extras share one default object, so reading costs no allocation. A reference
// taken before the extras exist stays with those defaults and does not see later writes.
const RGUIButton::RRare& RGUIButton::Rare() const {
  static const RRare kAbsent;
  return pExtras ? pExtras->rare : kAbsent;
}

RGUIButton::RRare& RGUIButton::EditRare() { return Extras().rare; }

void RGUIButton::SetDisabledTapCommand(int id, RInput* receiver) {
  SetRare(&RRare::iDisabledTapId, int32_t{id});
  SetRare(&RRare::pDisabledTapReceiver, receiver);
}

// Joins the two lines and undoes the hyphen at the break. "Infor-" and "mation" with cBreakChar 0
// give "Information"; with a space in cBreakChar, "Save-" and "as" give "Save as". The text lives
// in the extras and is valid until the next call changes it.
const char16_t* RGUIButton::GetText() const {
  if (!txtLine1) return u"";
  std::u16string& caption = Extras().caption;
  const std::u16string& first = txtLine1->layout.sText;
  caption = first;
  if (!txtLine2 || txtLine2->layout.sText.empty()) return caption.c_str();
  if (!caption.empty() && caption.back() == u'-') {
    if (Rare().cBreakChar == 0) {
      caption.pop_back();
    } else {
      caption.back() = Rare().cBreakChar;
    }
  }
  caption += txtLine2->layout.sText;
  return caption.c_str();
}

// Counts what GetText would return without building it, so the two must treat the hyphen alike:
// "Infor-" and "mation" are 6 + 6 - 1 = 11. A non-zero break character replaces the hyphen and
// leaves the length as it is.
int RGUIButton::GetTextLength() const {
  if (!txtLine1) return 0;
  const std::u16string& first = txtLine1->layout.sText;
  size_t length = first.size();
  if (txtLine2 && !txtLine2->layout.sText.empty()) {
    length += txtLine2->layout.sText.size();
    if (!first.empty() && first.back() == u'-' && Rare().cBreakChar == 0) --length;
  }
  return static_cast<int>(length);
}

bool RGUIButton::HasText() const { return txtLine1 && !txtLine1->layout.sText.empty(); }

// An absent second line is an empty one: it answers false and width 0.
bool RGUIButton::HasRtlText() const {
  return ReadCaption([](const RSpriteTextSingleline& line) { return LineHasRtl(line); }) ||
         (txtLine2 && LineHasRtl(*txtLine2));
}

bool RGUIButton::UsesCjkFont() const {
  return ReadCaption([](const RSpriteTextSingleline& line) { return line.layout.UsesCjkFont(); }) ||
         (txtLine2 && txtLine2->layout.UsesCjkFont());
}

bool RGUIButton::UsesShapedFont() const {
  return ReadCaption(
             [](const RSpriteTextSingleline& line) { return line.layout.UsesShapedFont(); }) ||
         (txtLine2 && txtLine2->layout.UsesShapedFont());
}

void RGUIButton::SetTextHeight(float height) {
  iTextHeight = height;
  InvalidateAll(false);
}

float RGUIButton::GetTextHeight() const {
  return iTextHeight > 0 ? iTextHeight : CaptionHeight();
}

float RGUIButton::GetTextWidth(int /*index*/) { return CaptionWidth(); }

float RGUIButton::CaptionWidth() const {
  const float first = ReadCaption([](RSpriteTextSingleline& line) { return line.GetTextWidth(); });
  return std::max(first, txtLine2 ? txtLine2->GetTextWidth() : 0.0f);
}

float RGUIButton::CaptionHeight() const {
  return ReadCaption([](const RSpriteTextSingleline& line) { return line.GetTextHeight(); });
}

void RGUIButton::SetCaptionColor(const RColorRGBA& colour) {
  // Kept apart from the lines as well, for a caption that is not made yet.
  captionLook.colour = colour;
  if (txtLine1) txtLine1->SetTextColor(colour);
  if (txtLine2) txtLine2->SetTextColor(colour);
}

void RGUIButton::SetTextColor(const RColorRGBA& colour) { SetCaptionColor(colour); }

RColorRGBA RGUIButton::GetTextColor() const {
  return ReadCaption([](const RSpriteTextSingleline& line) { return line.GetTextColor(); });
}

void RGUIButton::SetSelectionColor(const RColorRGBA& colour) {
  Caption().layout.SetSelectionColor(colour);
}

RColorRGBA RGUIButton::GetSelectionColorAt(int pos) const {
  return ReadCaption([pos](const RSpriteTextSingleline& line) {
    return GetRunValueAt(line.layout.format.mpSelectionColor,
                         static_cast<uint32_t>(std::max(pos, 0)), RSpriteTextFormat::kNoColor);
  });
}

int RGUIButton::FindText(const std::u16string& text, int from, bool caseSensitive, bool forward) {
  return ReadCaption([&](const RSpriteTextSingleline& line) {
    return line.layout.Find(text, static_cast<uint32_t>(std::max(from, 0)), caseSensitive,
                            forward);
  });
}

// A format is applied to both lines; an absent second line takes line 1's
// whole state when a split makes it.
void RGUIButton::SetFont(const char16_t* name) {
  const std::u16string font = name ? name : u"";
  Caption().layout.SetFont(font);
  if (txtLine2) txtLine2->layout.SetFont(font);
  InvalidateAll(false);
}

const char16_t* RGUIButton::GetFontName() const {
  std::u16string& fontName = Extras().fontName;
  fontName =
      ReadCaption([](const RSpriteTextSingleline& line) { return line.layout.GetFontNameAt(0); });
  if (fontName.empty()) fontName = u"LiberationSans";
  return fontName.c_str();
}

RFontTTF* RGUIButton::GetFont() const {
  return RFont::GetFontFace(GetFontName(), GetBold(), GetItalic());
}

void RGUIButton::SetBold(bool value) {
  Caption().layout.SetBold(value);
  if (txtLine2) txtLine2->layout.SetBold(value);
  InvalidateAll(false);
}

// The style at the first character stands for the whole caption, and false is the answer where
// nothing is set; GetItalic, GetUnderline and GetStrikeOut work alike.
bool RGUIButton::GetBold() const {
  return ReadCaption([](const RSpriteTextSingleline& line) {
    return GetRunValueAt(line.layout.format.mpBold, 0u, false);
  });
}

void RGUIButton::SetItalic(bool value) {
  Caption().layout.SetItalic(value);
  if (txtLine2) txtLine2->layout.SetItalic(value);
  InvalidateAll(false);
}

bool RGUIButton::GetItalic() const {
  return ReadCaption([](const RSpriteTextSingleline& line) {
    return GetRunValueAt(line.layout.format.mpItalic, 0u, false);
  });
}

void RGUIButton::SetUnderline(bool value) {
  Caption().layout.SetUnderline(value);
  if (txtLine2) txtLine2->layout.SetUnderline(value);
  InvalidateAll(false);
}

bool RGUIButton::GetUnderline() const {
  return ReadCaption([](const RSpriteTextSingleline& line) {
    return GetRunValueAt(line.layout.format.mpUnderline, 0u, false);
  });
}

void RGUIButton::SetStrikeOut(bool value) {
  Caption().layout.SetStrikeOut(value);
  if (txtLine2) txtLine2->layout.SetStrikeOut(value);
  InvalidateAll(false);
}

bool RGUIButton::GetStrikeOut() const {
  return ReadCaption([](const RSpriteTextSingleline& line) {
    return GetRunValueAt(line.layout.format.mpStrikeOut, 0u, false);
  });
}

RSpriteTextFormat RGUIButton::GetTextFormat() const {
  return ReadCaption([](const RSpriteTextSingleline& line) { return line.layout.format; });
}
