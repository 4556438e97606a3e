/*
 * Slides a volume bar in from a screen edge and keeps its slider and the sound engine's volume for
 * the attached player's audio file in step. Attach picks the player and side and zeroes the size,
 * Update then lays the bar out, and Tick moves fOffset, which Update turns into a position. Slider
 * moves and steps both arrive in OnCommand, which writes the volume. After Detach the bar takes no
 * more input or commands, slides back out and is deleted from Draw, so bShown, fOffset and
 * visibility together decide how long it lives.
 */
#include "gui/content/RGUIVolumeControl.h"

#include <algorithm>

#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "render/RSpriteDrawing.h"

namespace {

RGUIVolumeControl* g_shared = nullptr;

constexpr float kDepth = 60;
constexpr float kSlideStep = 10;
constexpr float kMargin = 10;
constexpr float kLongest = 500;
constexpr float kVolumeStep = 0.05f;

// The icon table's rows: mute, min, half, max.
int IconRow(float v) {
  // The lower bounds are inclusive and tested from the top down: 0.75 gives row 3, 0.25 row 2, 0.1
  // row 1, and 0 or less row 0.
  if (v >= 0.75f) return 3;
  if (v >= 0.25f) return 2;
  if (v > 0) return 1;
  return 0;
}

bool Horizontal(int side) { return side == 0 || side == 2; }
bool Vertical(int side) { return side == 1 || side == 3; }

}  // namespace

RGUIVolumeControl::RGUIVolumeControl(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  sprBackground.SetFade(false);
  // The background stays invisible until Attach calls SetVisible, which keeps IsShown false for a
  // new control.
  sprBackground.SetVisible(false);
  // The two ids differ so that OnCommand can tell which slider moved.
  pSliderV = new RGUISliderV(kVerticalMovedId, this, bUseDPI);
  pSliderH = new RGUISliderH(kHorizontalMovedId, this, bUseDPI);
  AddChild(pSliderV);
  AddChild(pSliderH);
  AddDropShadow();
  g_shared = this;
  AddToTopLayer(this);
  // Must come after both sliders are created, because ApplySkin dereferences them without a null
  // test.
  ApplySkin();
}

RGUIVolumeControl::~RGUIVolumeControl() {
  // A newer control may have taken over the shared pointer, and destroying an older one must not
  // clear it.
  if (g_shared == this) g_shared = nullptr;
}

RGUIControl* RGUIVolumeControl::Create(bool bUseDPI) { return new RGUIVolumeControl(bUseDPI); }

RGUIVolumeControl* RGUIVolumeControl::GetShared() { return g_shared; }

const char16_t* RGUIVolumeControl::VolumeIcon(float volume) {
  // Indexed by IconRow, so the order must match its return values: a volume of 0.5 gives row 2,
  // the half icon.
  static const char16_t* const kIcons[4] = {
      u"Icons/Simple/64x64/VolumeMute", u"Icons/Simple/64x64/VolumeMin",
      u"Icons/Simple/64x64/VolumeHalf", u"Icons/Simple/64x64/VolumeMax"};
  return kIcons[IconRow(volume)];
}

float RGUIVolumeControl::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIVolumeControl::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

float RGUIVolumeControl::Depth() const {
  // Sides 1 and 3 slide along x and the others along y, so the depth takes the scaling of the axis
  // the bar moves on.
  return Vertical(iSide) ? ScaleX(kDepth) : ScaleY(kDepth);
}

RRectF RGUIVolumeControl::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUIVolumeControl::PlayerAlive() const {
  // The player is not owned and may be deleted while attached, so the pointer is checked by
  // address and type before it is used.
  return pPlayer != nullptr && IsControlAlive(pPlayer, RGUIAudioPlayer::kType);
}

RGUISliderH* RGUIVolumeControl::SideSlider() const {
  // The vertical slider can be returned here because RGUISliderV converts to RGUISliderH. A side
  // outside 0 to 3 yields null, which callers must test for.
  if (Vertical(iSide)) return pSliderV;
  if (Horizontal(iSide)) return pSliderH;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Attaching.

void RGUIVolumeControl::Attach(RGUIAudioPlayer* player, int side) {
  // A null or dead player leaves the current attachment, side and offset as they were.
  if (player == nullptr || !IsControlAlive(player, RGUIAudioPlayer::kType)) return;
  fOffset = 0;
  // Sized again by the next layout.
  SetSize(0, 0);
  pPlayer = player;
  iSide = side;
  const std::u16string& file = player->GetAudioFile();
  const float v = GetSoundVolume(file);
  const RColorRGBA tint = SkinText();
  // The cast gives both list elements one type, which a braced list in a range-for needs. Both
  // sliders are set, whichever side is in use; they run from 0 to 100, so a volume of 0.4 becomes
  // 40.
  for (RGUISliderH* slider : {static_cast<RGUISliderH*>(pSliderV), pSliderH}) {
    slider->fVal = v * 100;
    slider->SetEndIcon(VolumeIcon(v), tint);
    slider->Invalidate();
  }
  SetSoundVolume(file, v);
  SetVisible(true);
  bShown = true;
  Invalidate();
}

void RGUIVolumeControl::Detach() {
  bShown = false;
  // With no player, PlayerAlive is false from here on, so the bar ignores input and commands
  // during its slide out.
  pPlayer = nullptr;
  if (g_shared == this) g_shared = nullptr;
  // The control stays visible while it slides out (the top layer ticks
  // only visible controls); Tick hides it once it is out.
  Invalidate();
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUIVolumeControl::OnCommand(int id, RGUIControl* /*sender*/, void* data1,
                                  void* /*data2*/) {
  if (!PlayerAlive()) return false;
  const std::u16string& file = pPlayer->GetAudioFile();
  switch (id) {
    case kHorizontalMovedId:
    case kVerticalMovedId: {
      RGUISliderH* moved = id == kVerticalMovedId ? static_cast<RGUISliderH*>(pSliderV)
                                                  : pSliderH;
      // Read before the new volume is written, so that the rows can be compared. A move from 0.24
      // to 0.26 goes from row 1 to row 2 and changes the icon; one from 0.30 to 0.40 does not.
      const float before = GetSoundVolume(file);
      const float now = moved->fVal / 100;
      SetSoundVolume(file, now);
      if (IconRow(now) != IconRow(before)) moved->SetEndIcon(VolumeIcon(now), SkinText());
      return true;
    }
    case kStepId: {
      // A null data1 counts as a step down.
      const bool up = data1 != nullptr && *static_cast<const bool*>(data1);
      const float v = GetSoundVolume(file) + (up ? kVolumeStep : -kVolumeStep);
      SetSoundVolume(file, v);
      if (RGUISliderH* slider = SideSlider()) {
        slider->fVal = v * 100;
        slider->Invalidate();
      }
      return true;
    }
    default:
      return false;
  }
}

// Passing the address of the parameter works because OnCommand reads it before returning; an
// override must not keep the pointer.
void RGUIVolumeControl::StepVolume(bool up) { OnCommand(kStepId, this, &up, nullptr); }

bool RGUIVolumeControl::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  if (event == nullptr || !PlayerAlive()) return false;
  const RRectF own = ControlRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  // Its sliders get the record whoever handed it on.
  return RGUIControl::HandleInput(own, scale, event, true);
}

// ---------------------------------------------------------------------------
// Layout and slide.

void RGUIVolumeControl::Update() {
  if (!bVisible) return;
  const RRectF R = ::GetScreenRect();
  const float W = R.right - R.left;
  const float H = R.bottom - R.top;
  // A zero size is Attach's request for a new layout. Otherwise the size is kept and only the
  // position is worked out again.
  if (iWidth == 0 || iHeight == 0) {
    if (Horizontal(iSide)) {
      const float margin = ScaleX(kMargin);
      // Without DPI scaling, a screen 800 wide gives min(780, 500) = 500 and a slider of 480
      // starting at 10; one 400 wide gives 380 and a slider of 360.
      const float L = std::min(W - 2 * margin, ScaleX(kLongest));
      SetSize(L, ScaleY(kDepth));
      // The slider not in use must be 0 x 0, since Draw and the exports choose the slider by its
      // height.
      pSliderV->SetSize(0, 0);
      pSliderH->SetSize(L - 2 * margin, ScaleY(kDepth));
      pSliderH->SetPosition(margin, 0);
    } else if (Vertical(iSide)) {
      const float margin = ScaleY(kMargin);
      const float L = std::min(H - 2 * margin, ScaleY(kLongest));
      SetSize(ScaleX(kDepth), L);
      pSliderH->SetSize(0, 0);
      pSliderV->SetSize(ScaleX(kDepth), L - 2 * margin);
      pSliderV->SetPosition(0, margin);
    }
  }
  const float o = fOffset;
  const float w = iWidth;
  const float h = iHeight;
  // An offset of 0 puts the bar just outside its edge and the full depth puts it flush inside. On
  // side 0, unscaled, the top goes from R.top - 60 to R.top.
  switch (iSide) {
    case 0:
      SetPosition(R.left + (W - w) / 2, R.top - (ScaleY(kDepth) - o));
      break;
    case 1:
      SetPosition(R.left - (ScaleX(kDepth) - o), R.top + (H - h) / 2);
      break;
    case 2:
      SetPosition(R.left + (W - w) / 2, R.top + H - o);
      break;
    case 3:
      SetPosition(R.left + W - o, R.top + (H - h) / 2);
      break;
    default:
      break;
  }
  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(iWidth, iHeight);
  RGUIControl::Update();
}

bool RGUIVolumeControl::Tick() {
  const float depth = Depth();
  const float step = Vertical(iSide) ? ScaleX(kSlideStep) : ScaleY(kSlideStep);
  // Unscaled, the offset takes six ticks of 10 to reach 60; min here and max below stop it at the
  // ends when the step does not divide the depth evenly.
  if (bShown && fOffset < depth) {
    fOffset = std::min(depth, fOffset + step);
    RInput::MarkActivity();
    Invalidate();
  } else if (!bShown && fOffset > 0) {
    fOffset = std::max(0.0f, fOffset - step);
    RInput::MarkActivity();
    Invalidate();
  }
  // Testing bVisible makes the hiding happen once, not on every later tick.
  if (!bShown && fOffset <= 0 && bVisible) {
    fOffset = 0;
    SetHidden(true);
  }
  const bool result = RGUIControl::Tick();
  if (bVisible) TickChildren();
  return result;
}

// ---------------------------------------------------------------------------
// State, drawing and skin.

void RGUIVolumeControl::SetVisible(bool bShow) {
  sprBackground.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// The background's own visibility keeps the bar drawn during the slide out, when bShown is already
// false.
bool RGUIVolumeControl::IsShown() const { return bShown || sprBackground.IsVisible(); }

void RGUIVolumeControl::Draw(RRectF& rect, float scale) {
  if (!IsShown()) {
    // A control that was never attached also ends up here if it is drawn, so Attach has to come
    // before the first draw.
    if (!bShown && IsControlAlive(this)) DeleteLater();
    return;
  }
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  sprBackground.Draw(rect, scale);
  RRectF r = rect;
  // Update leaves only the docking side's slider with a height, so at most one is drawn.
  if (pSliderV->iHeight > 0) {
    pSliderV->Draw(r, scale);
  } else if (pSliderH->iHeight > 0) {
    pSliderH->Draw(r, scale);
  }
  rect = saved;
}

void RGUIVolumeControl::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportSvg(rect, scale, tag);
  }
  sprBackground.ExportSvg(rect, scale, tag);
  RRectF r = rect;
  if (pSliderV->iHeight > 0) {
    pSliderV->ExportSvg(r, scale, tag);
  } else if (pSliderH->iHeight > 0) {
    pSliderH->ExportSvg(r, scale, tag);
  }
  rect = saved;
}

void RGUIVolumeControl::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = ControlRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) {
    dropShadow->sprite->ExportPdf(rect, scale, pdfDocument, doc, page);
  }
  sprBackground.ExportPdf(rect, scale, pdfDocument, doc, page);
  RRectF r = rect;
  if (pSliderV->iHeight > 0) {
    pSliderV->ExportPdf(r, scale, pdfDocument, doc, page);
  } else if (pSliderH->iHeight > 0) {
    pSliderH->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  rect = saved;
}

void RGUIVolumeControl::ApplySkin() {
  // A control loaded from XML keeps its own colours, and its sliders are not reskinned either.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  sprBackground.cDiffuse = skin.GetColor(RSkinColors::kBackground);
  sprBackground.SetAlpha(sprBackground.cDiffuse.a);
  const RColorRGBA sixth = skin.GetColor(RSkinColors::kAccentLight);
  pSliderV->SetMeterColor(sixth);
  pSliderH->SetMeterColor(sixth);
}
