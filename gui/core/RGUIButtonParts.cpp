// RGUIButton's parts made when first needed: the sprites at the first
// layout or draw, the caption lines at the first caption or format, and
// the stand-ins that absent parts are read and edited through.
#include "gui/core/RGUIButtonParts.h"

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"

namespace {

// Shared by all buttons and read in StartParts, so a change does not reach buttons whose parts
// were already started.
bool gMakePartsAtOnce = false;

}  // namespace

void RGUIButton::MakePartsAtOnce(bool on) { gMakePartsAtOnce = on; }

void RGUIButton::StartParts() {
  // Set before anything is built, because the Build methods use it as the fade clock: a part made
  // much later fades as if it had existed from the start.
  tPartsMade = RAppClock::GetFrameTime();
  if (!gMakePartsAtOnce) return;
  Extras();
  Icon();
  StateIcon();
  // As made with the button: no text colour until the skin gives one.
  txtLine1 = std::make_unique<RSpriteTextSingleline>();
  txtLine2 = std::make_unique<RSpriteTextSingleline>();
  // These two lines bypass BuildCaption, so they need their clock set here.
  txtLine1->tFadeTime = txtLine2->tFadeTime = tPartsMade;
}

namespace {

// Target and current alpha are written as they stand, so a sprite built in the middle of a fade
// continues from there instead of starting over.
void ApplyLookTo(RSprite& sprite, RColorRGBA colour, uint8_t target, uint8_t current,
                 bool visible, bool fade, int64_t clock) {
  sprite.cDiffuse = colour;
  sprite.uTargetAlpha = target;
  sprite.uCurrentAlpha = current;
  sprite.bVisible = visible;
  sprite.bFade = fade;
  sprite.tFadeTime = clock;
}

}  // namespace

void RGUIButton::BuildBackground(RSprite& sprite) const {
  ApplyLookTo(sprite, backLook.colour, backLook.target, backLook.current, bPartsVisible,
              bPartsFade, tPartsMade);
  sprite.pAnimationGroup = pBackGroup;
  sprite.pAnimation = pBackSequence;
}

// The reverse of BuildBackground. Visibility, fade flag and clock are not written back, since
// BuildBackground takes them from values that the button's parts share.
void RGUIButton::KeepBackground(const RSprite& sprite) {
  backLook = {sprite.cDiffuse, sprite.uTargetAlpha, sprite.uCurrentAlpha};
  pBackGroup = sprite.pAnimationGroup;
  pBackSequence = sprite.pAnimation;
}

void RGUIButton::BuildIcon(RSprite& sprite) const {
  sprite.tFadeTime = tPartsMade;
  if (!sIconName.empty()) {
    sprite.SetAnimationGroup(RFile::GetFolderPath(sIconName));
    sprite.SetAnimation(RFile::GetFileNameWithExtension(sIconName, true));
  }
  // Applied last, so the recorded look holds whatever the animation setters do to colour, alpha or
  // fade.
  ApplyLookTo(sprite, iconLook.colour, iconLook.target, iconLook.current, bPartsVisible,
              bPartsFade, tPartsMade);
}

void RGUIButton::KeepIcon(const RSprite& sprite) {
  iconLook = {sprite.cDiffuse, sprite.uTargetAlpha, sprite.uCurrentAlpha};
}

void RGUIButton::BuildStateIcon(RSprite& sprite) const {
  ApplyLookTo(sprite, stateLook.colour, stateLook.target, stateLook.current, bPartsVisible,
              bPartsFade, tPartsMade);
}

void RGUIButton::KeepStateIcon(const RSprite& sprite) {
  stateLook = {sprite.cDiffuse, sprite.uTargetAlpha, sprite.uCurrentAlpha};
}

void RGUIButton::BuildCaptionLook(RSprite& sprite) const {
  sprite.uTargetAlpha = captionLook.target;
  sprite.uCurrentAlpha = captionLook.current;
  sprite.bVisible = bPartsVisible;
  sprite.bFade = bPartsFade;
  // The caption has a clock of its own once the parts exist, because its fade is stepped even
  // while the line is absent.
  sprite.tFadeTime = pParts ? pParts->tCaptionFade : tPartsMade;
}

void RGUIButton::KeepCaptionLook(const RSprite& sprite) {
  captionLook.target = sprite.uTargetAlpha;
  captionLook.current = sprite.uCurrentAlpha;
  if (pParts) pParts->tCaptionFade = sprite.tFadeTime;
}

void RGUIButton::BuildCaption(RSpriteTextSingleline& line) const {
  BuildCaptionLook(line);
  line.SetTextColor(captionLook.colour);
  // The place that LayoutContent noted while there was no line.
  if (pParts) line.SetPosition(pParts->captionPosition.x, pParts->captionPosition.y);
}

RGUIButtonParts& RGUIButton::Parts() {
  if (pParts) return *pParts;
  auto parts = std::make_unique<RGUIButtonParts>();
  BuildBackground(parts->background);
  parts->tCaptionFade = tPartsMade;
  // Stored before the icon is made: Icon() calls Parts() again, and with pParts still empty that
  // would recurse without end.
  pParts = std::move(parts);
  MakeNamedIcon();
  return *pParts;
}

void RGUIButton::MakeNamedIcon() {
  // Without parts the name just waits in sIconName; Parts() comes back here once it has made them.
  if (pParts && !sIconName.empty()) Icon();
}

RSprite& RGUIButton::Background() { return Parts().background; }

namespace {

// The part, made from the record by build(sprite) when absent.
template <typename Build>
RSprite& MadeOnce(std::unique_ptr<RSprite>& part, Build build) {
  if (!part) {
    // Built in a local and moved in when finished, so the member never holds a half-built sprite.
    auto sprite = std::make_unique<RSprite>();
    build(*sprite);
    part = std::move(sprite);
  }
  return *part;
}

}  // namespace

RSprite& RGUIButton::Icon() {
  return MadeOnce(Parts().icon, [this](RSprite& sprite) { BuildIcon(sprite); });
}

RSprite& RGUIButton::StateIcon() {
  return MadeOnce(Parts().stateIcon, [this](RSprite& sprite) { BuildStateIcon(sprite); });
}

// Looks without making: null means that the icon was never needed. Layout and drawing test through
// this, so that asking does not create the sprite.
RSprite* RGUIButton::MadeIcon() const { return pParts ? pParts->icon.get() : nullptr; }

RSprite* RGUIButton::MadeStateIcon() const { return pParts ? pParts->stateIcon.get() : nullptr; }

RSpriteTextSingleline& RGUIButton::Caption() {
  if (!txtLine1) {
    auto line = std::make_unique<RSpriteTextSingleline>();
    // The line takes over the recorded colour, alpha, clock and position, so it appears as if it
    // had been there all along.
    BuildCaption(*line);
    txtLine1 = std::move(line);
  }
  return *txtLine1;
}

RSpriteTextSingleline& RGUIButton::MakeCaptionLine2() {
  if (!txtLine2) {
    // Whatever an absent second line held is replaced by the copy of line 1
    // that a split makes, before anything shows or measures it.
    auto line = std::make_unique<RSpriteTextSingleline>();
    BuildCaption(*line);
    txtLine2 = std::move(line);
  }
  return *txtLine2;
}

bool RGUIButton::BackgroundDrawn() const {
  return ReadBackground([](const RSprite& sprite) { return sprite.IsDrawn(); });
}

void RGUIButton::SetBackgroundSpriteColor(const RColorRGBA& colour) {
  EditBackground([&](RSprite& sprite) {
    sprite.cDiffuse = colour;
    sprite.SetAlpha(colour.a);
  });
}

void RGUIButton::StepAbsentCaption() {
  EditCaptionLook([](RSprite& sprite) { sprite.UpdateAlpha(); });
}
