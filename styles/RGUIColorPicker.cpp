/*
 * Builds a colour dialog, shows it, and turns pointer input and button commands into one posted
 * result. Targets and option boxes are added first, then Show resets the drag state, fills the
 * preset panel and puts the picker on the top layer. From there HandleInput moves the hue and
 * shade markers and sets flags that they moved, while child controls report to OnCommand, which
 * sorts them by id range. Two states steer both paths: iMode 1 sends work to the palette editor,
 * and bPresetMode skips the ring and square. Confirm and CancelPicker post their id before Close
 * clears the showing, and Close leaves the targets in place.
 */
#include "styles/RGUIColorPicker.h"

#include <algorithm>
#include <cmath>

#include "foundation/RLang.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPreset.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kTextInput = 99;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kKeyUp = 257;
constexpr uint32_t kCharacter = 258;
constexpr uint32_t kEscape = 9999;

// Stands for "no colour" in the targets and the stored presets. Opaque black differs from it by
// alpha alone, so comparisons must include alpha.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};

// Prefers the raw coordinates and falls back to fX and fY only when both raw values are zero. A
// raw point such as (0, 12) is therefore still taken as raw.
RPointF EventPoint(const RInputEvent* event) {
  RPointF point{event->fRawX, event->fRawY};
  if (point.x == 0 && point.y == 0) point = {event->fX, event->fY};
  return point;
}

// Left and top edges are inside, right and bottom are outside, so two rectangles that share an
// edge never both claim a point and an empty one contains nothing.
bool Contains(const RRectF& r, const RPointF& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::u16string Tr(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

// A colour is kept black with alpha 254 or white with alpha 254 when only
// the text is chosen, so a stored combination always shows a background.
void CompleteCombination(RColorRGBA& back, RColorRGBA& frame, const RColorRGBA& text) {
  // Must run before the background is filled in, because it tests for a background that is still
  // missing. A combination that has a background but no frame keeps its missing frame.
  if (frame == kNoColour && back == kNoColour) frame = RColorRGBA(0, 0, 0, 254);
  if (back == kNoColour && text != kNoColour) {
    // Picks the background that contrasts with the text by the sum of its channels. Text (192,
    // 192, 192) sums to 576 and gets white; (255, 255, 0) also stays below 577 and gets white,
    // while (255, 255, 255) sums to 765 and gets black.
    back = text.r + text.g + text.b < 577 ? RColorRGBA(255, 255, 255, 254)
                                          : RColorRGBA(0, 0, 0, 254);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction.

RGUIColorPicker::RGUIColorPicker(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  BuildParts();
  SetCurrentResource(u"GUI/ColorPicker");
}

// Defined here and not in the header because the unique_ptr to RXMLDocument needs the complete
// type to destroy it, and the header only declares that class.
RGUIColorPicker::~RGUIColorPicker() = default;

RGUIControl* RGUIColorPicker::Create(bool bUseDPI) { return new RGUIColorPicker(bUseDPI); }

float RGUIColorPicker::SX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIColorPicker::SY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Creates the fixed child controls once, with this picker as the receiver of their commands. The
// transparent button is not among them: FillPresetPanel makes it anew for a showing that wants it.
void RGUIColorPicker::BuildParts() {
  pTitle = new RGUITextWithIcon(bUseDPI);
  pTitle->SetVisible(false);
  AddChild(pTitle);
  pTargetBar = new RGUIToolBar(0, bUseDPI);
  pTargetBar->SetToggleStyle(2);
  AddChild(pTargetBar);
  pHexEntry = new RGUIEditTextSingleline(this, bUseDPI);
  pHexEntry->SetAllowedChars(u"0123456789abcdefABCDEF");
  pHexEntry->iTextChangedId = kHexChangedId;
  AddChild(pHexEntry);
  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  AddChild(pCancelButton);
  pOkButton = new RGUIButton(kOkId, this, nullptr, bUseDPI);
  AddChild(pOkButton);
  pOptionPanel = new RGUIPanel(bUseDPI, true);
  AddChild(pOptionPanel);
  pPresetPanel = new RGUIPanel(bUseDPI, true);
  AddChild(pPresetPanel);
  pCloseButton = new RGUIButton(kCloseId, this, nullptr, bUseDPI);
  pCloseButton->SetVisible(false);
  AddChild(pCloseButton);
  pMoreButton = new RGUIButton(kMoreColorsId, this, nullptr, bUseDPI);
  pMoreButton->SetVisible(false);
  AddChild(pMoreButton);
  pAddButton = new RGUIButton(kAddColorId, this, nullptr, bUseDPI);
  pAddButton->SetTextHeight(SY(18));
  AddChild(pAddButton);
  pDeleteButton = new RGUIButton(kDeletePaletteId, this, nullptr, bUseDPI);
  AddChild(pDeleteButton);
  pTitleField = new RGUIEditTextSingleline(this, bUseDPI);
  // These ids share the negative range with the constants in the header, so a new command id must
  // avoid -107 to -111 as well as -100.
  pTitleField->iTextChangedId = -107;
  pTitleField->iActivatedId = -108;
  pTitleField->iDeactivatedId = -109;
  pTitleField->iEnterId = -110;
  pTitleField->iTabId = -111;
  pTitleField->SetHint(Tr(u"Enter Palette Title."));
  pTitleField->SetForbiddenChars(u"<>:\"/\\|?*\b\r\n\t");
  AddChild(pTitleField);

  for (RGUIButton* round : {pCloseButton, pMoreButton, pAddButton}) {
    round->SetCurrentResource(u"GUI/Buttons/Round");
  }
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  pMoreButton->SetIcon(u"Icons/Simple/64x64/ColorPicker");
  pAddButton->SetIcon(u"Icons/Simple/64x64/ArrowUp?FlipV=true");
  pAddButton->SetIconLimit(SX(18), SY(18));
  for (RGUIButton* flat : {pCancelButton, pOkButton, pDeleteButton}) {
    flat->SetCurrentResource(u"GUI/Buttons/Flat");
  }
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  iMode = 0;
  SetVisible(false);
  ApplySkin();
}

void RGUIColorPicker::ResetTexts() { SetButtonTexts(); }

// Can be called at any time after BuildParts, and again on a language change. The confirm button
// reads "Save" only in the palette editor with a name already set; a new palette has an empty name
// and gets "OK".
void RGUIColorPicker::SetButtonTexts() {
  pAddButton->SetText(Tr(u"Add").c_str());
  pDeleteButton->SetText(Tr(u"Delete").c_str());
  const bool existing = iMode == 1 && !sEditedName.empty();
  pOkButton->SetText(Tr(existing ? u"Save" : u"OK").c_str());
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  for (RGUIButton* button : {pOkButton, pCancelButton}) {
    // Changes the height and invalidates only on a real difference, so repeated calls cause no
    // needless layout work.
    if (button->GetTextHeight() != SY(25)) {
      button->SetTextHeight(SY(25));
      button->Invalidate();
    }
  }
  if (pTransparentButton != nullptr) pTransparentButton->SetText(Tr(u"Transparent").c_str());
}

// ---------------------------------------------------------------------------
// Targets and options.

void RGUIColorPicker::AddColorTarget(const std::u16string& icon, const std::u16string& text,
                                     RSprite* sprite, float x, float y, float w, float h,
                                     const RColorRGBA& colour, bool shown) {
  // The number handed to the tool bar is one above the target's index: the third target is
  // vTargets[2] and passes 3. Code that goes from a bar item back to a target must subtract one.
  const int n = GetTargetCount();
  pTargetBar->InsertItem(icon, text, n + 1, this, true, shown, u"", u"", -1);
  Target target;
  target.value = colour;
  // The target takes over the sprite here, so the caller must not delete it. The raw pointer stays
  // valid for the colouring below, since moving the target into the vector does not move the
  // sprite.
  target.sprite.reset(sprite);
  target.position = {x, y};
  target.size = {w, h};
  ApplyColorToSprite(sprite, colour, h);
  vTargets.push_back(std::move(target));
  Invalidate();
}

void RGUIColorPicker::AddOptionCheckBox(const std::u16string& text, bool checked,
                                        float textHeight, int targetIndex) {
  // The id carries the box's position, so OnCommand can find it again: the second box gets 1001.
  // Ids up to 2999 belong to options.
  auto* box = new RGUICheckBox(kFirstOptionId + static_cast<int>(vOptionBoxes.size()), this,
                               bUseDPI);
  box->SetText(text.c_str());
  box->SetChecked(checked);
  box->SetTextHeight(textHeight);
  box->SetTextColor(RGUIColorManager::GetInstance().GetTextColor());
  vOptionBoxes.push_back(box);
  // Kept parallel to vOptionBoxes: entry i names the target whose sprite box i shows or hides. An
  // index without a target is allowed and makes the box a plain option.
  vOptionTargets.push_back(targetIndex);
  pOptionPanel->AddChild(box);
  Invalidate();
}

// The fallback answers for a box that was never added, which lets RememberRecentPreset treat a
// missing show option as switched on.
bool RGUIColorPicker::IsOptionChecked(int index, bool fallback) const {
  if (index < 0 || index >= static_cast<int>(vOptionBoxes.size())) return fallback;
  return vOptionBoxes[static_cast<size_t>(index)]->IsChecked();
}

// An unknown index and a target set to transparent give the same answer, so a caller that must
// tell them apart has to check GetTargetCount.
RColorRGBA RGUIColorPicker::FindValue(int index) const {
  if (index < 0 || index >= GetTargetCount()) return kNoColour;
  return vTargets[static_cast<size_t>(index)].value;
}

RSprite* RGUIColorPicker::GetTargetSprite(int index) const {
  if (index < 0 || index >= GetTargetCount()) return nullptr;
  return vTargets[static_cast<size_t>(index)].sprite.get();
}

// Destroys the preview sprites, so pointers obtained from GetTargetSprite become invalid. Both
// option lists are emptied together to keep them parallel, and the next box starts again at
// kFirstOptionId.
void RGUIColorPicker::ClearTargets() {
  vTargets.clear();
  pTargetBar->ClearItems();
  for (RGUICheckBox* box : vOptionBoxes) pOptionPanel->DeleteChild(box);
  vOptionBoxes.clear();
  vOptionTargets.clear();
  Invalidate();
}

RColorRGBA RGUIColorPicker::GetColor() const {
  // The editors below this folder cannot name FindValue: while there is a
  // target, its colour is the picker's answer.
  return vTargets.empty() ? cOwnColor : vTargets.front().value;
}

// ---------------------------------------------------------------------------
// Opening and closing.

void RGUIColorPicker::Show(int32_t confirmId, int32_t cancelId, RInput* receiver,
                           const std::u16string& title, RXMLTag* presets, bool showTransparent,
                           bool presetMode, const RRectF& anchor) {
  iMode = 0;
  pPresets = presets;
  bShowTransparent = showTransparent;
  bPresetMode = presetMode && presets != nullptr && presets->GetChildCount() > 0;
  rAnchor = anchor;
  bOpen = true;
  bShown = true;
  SetVisible(true);
  pTitle->SetText(title.c_str());
  // Relies on the targets having been added before Show, as does ApplyOptions further down.
  pTargetBar->SelectItem(pTargetBar->FirstVisibleItem());
  iConfirmId = confirmId;
  iCancelId = cancelId;
  commandReceiver = receiver;
  // The size is capped at the screen before centring, so the position cannot become negative.
  // Unscaled on a 1920 by 1080 screen, 470 by 530 lands at (725, 275).
  SetSize(std::min(SX(470), GetScreenWidth()), std::min(SY(530), GetScreenHeight()));
  SetPosition((GetScreenWidth() - iWidth) / 2, (GetScreenHeight() - iHeight) / 2);
  // A drag or a sample of an earlier showing does not carry over.
  bHueDrag = bSquareDrag = bHueMoved = bSquareMoved = false;
  sprHueMarker.SetVisible(false);
  sprShadeMarker.SetVisible(false);
  // Adding a box does not touch its sprite, so this first pass brings the previews in line with
  // the initial check marks.
  ApplyOptions();
  FillPresetPanel();
  ResetTexts();
  pAddButton->SetVisible(false);
  pTitleField->SetVisible(false);
  pDeleteButton->SetVisible(false);
  InvalidateAll(false);
  AddToTopLayer(this);
}

void RGUIColorPicker::FillPresetPanel() {
  pPresetPanel->RemoveAllChildren();
  // Cleared together with the children, because ApplyPreset reads this pointer to decide whether
  // the presets start at child 0 or child 1.
  pTransparentButton = nullptr;
  if (bShowTransparent) {
    pTransparentButton = new RGUIButton(kTransparentId, this, nullptr, bUseDPI);
    pTransparentButton->SetCurrentResource(u"GUI/Buttons/Flat");
    RGUIColorManager& skin = RGUIColorManager::GetInstance();
    pTransparentButton->SetShape(5, skin.GetColor(1), skin.GetTextColor(), {0, 0, 0, 200},
                                 {255, 255, 255, 255}, false, SX(2), 20, 0, 0, 0);
    pTransparentButton->SetTextColor(skin.GetTextColor());
    pTransparentButton->SetText(Tr(u"Transparent").c_str());
    pPresetPanel->AddChild(pTransparentButton);
  }
  if (pPresets != nullptr) {
    // Each element gets a control whatever its name, so the id, the list index and the panel
    // position stay in step. With the transparent button present, element 2 has id 3002 and is
    // child 3.
    for (uint32_t i = 0; i < pPresets->GetChildCount(); ++i) {
      auto* preset = new RGUIColorPreset(kFirstPresetId + static_cast<int>(i), this, nullptr,
                                         bUseDPI);
      preset->ReadPresetXml(pPresets->GetChildAt(i));
      pPresetPanel->AddChild(preset);
    }
  }
  pPresetPanel->ScrollToTopLeft();
  bRowScrollPending = true;
  pPresetPanel->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(1));
}

// Ends the showing but keeps vTargets, so the receiver can still read the colours when the posted
// result arrives. The preset list is only let go, as the caller owns it.
void RGUIColorPicker::Close() {
  if (pTitleField->bActivated) pTitleField->SetActivated(false, nullptr, true, true);
  pMovingItem = nullptr;
  pPresets = nullptr;
  SetVisible(false);
  bShown = false;
  bOpen = false;
  SetSize(0, 0);
  Invalidate();
  // Points into the palette document, so it is cleared before the document is destroyed.
  pEditedPalette = nullptr;
  pPaletteDoc.reset();
  iMode = 0;
}

void RGUIColorPicker::PostResult(int32_t id) {
  RInput::PostMessageFrom(commandReceiver, id, this);
}

// The recent list has to be updated first, because Close drops pPresets.
void RGUIColorPicker::Confirm() {
  if (pPresets != nullptr) RememberRecentPreset();
  PostResult(iConfirmId);
  Close();
}

// Target colours are not rolled back: picks made before cancelling remain in vTargets, and the
// cancel id is what tells the receiver to disregard them.
void RGUIColorPicker::CancelPicker() {
  PostResult(iCancelId);
  if (iMode == 1) pPaletteDoc.reset();
  Close();
}

// ---------------------------------------------------------------------------
// Commands.

void RGUIColorPicker::ApplyOptions() {
  for (size_t i = 0; i < vOptionBoxes.size(); ++i) {
    RSprite* sprite = GetTargetSprite(vOptionTargets[i]);
    if (sprite != nullptr) sprite->SetVisible(vOptionBoxes[i]->IsChecked());
  }
}

void RGUIColorPicker::ApplyPreset(int index) {
  // The transparent button, when present, takes child 0 and shifts the presets by one. The cast
  // gives null for a child of another type, and the call then changes nothing.
  const int child = index + (pTransparentButton != nullptr ? 1 : 0);
  auto* preset = dynamic_cast<RGUIColorPreset*>(pPresetPanel->GetChild(child));
  if (preset == nullptr) return;
  SetFillTargetColor(preset->GetBackColor());
  SetFrameTargetColor(preset->GetFrameColor());
  // Only the first text target takes the text colour. Sprite and value are set together so that
  // the preview and FindValue agree.
  for (Target& target : vTargets) {
    if (target.sprite && target.sprite->IsTextSingleline()) {
      target.sprite->SetTextColor(preset->GetTextColor());
      target.value = preset->GetTextColor();
      break;
    }
  }
  Invalidate();
  // In the popup a click on a preset is the final choice, so the picker confirms and closes at
  // once; in the full dialog the user can go on adjusting.
  if (bPresetMode) Confirm();
}

bool RGUIColorPicker::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                void* /*data2*/) {
  // Once Close has cleared bShown, late commands from child controls are left unhandled and cannot
  // post a second result.
  if (!bShown) return false;
  // Ids from 1000 to 2999 are options and 3000 to 4999 presets, so 3002 is preset 2. Ids from 5000
  // up fall through to the palette editor. An option id without a box still counts as handled.
  if (id >= kFirstOptionId && id < kFirstPresetId) {
    const size_t box = static_cast<size_t>(id - kFirstOptionId);
    if (box < vOptionBoxes.size()) {
      RSprite* sprite = GetTargetSprite(vOptionTargets[box]);
      if (sprite != nullptr) sprite->SetVisible(vOptionBoxes[box]->IsChecked());
      Invalidate();
    }
    return true;
  }
  if (id >= kFirstPresetId && id < kFirstDeleteId) {
    ApplyPreset(id - kFirstPresetId);
    return true;
  }
  // The editor sees the remaining ids before the switch, including OK and Cancel, and whatever it
  // declines gets the general handling below.
  if (iMode == 1 && OnPaletteCommand(id)) return true;
  switch (id) {
    case -100:
    case -107:
      return true;
    case kOkId:
      if (iMode == 1) {
        SavePalette();
      } else {
        Confirm();
      }
      return true;
    case kCancelId:
    case kCloseId:
      CancelPicker();
      return true;
    case kTransparentId:
      // Only the first target becomes transparent. The result is posted directly and not through
      // Confirm, so this choice adds nothing to the recent presets.
      if (!vTargets.empty()) vTargets.front().value = kNoColour;
      PostResult(iConfirmId);
      Close();
      return true;
    case kMoreColorsId:
      // Turns the popup into the full dialog within the same showing; targets, result ids and
      // receiver stay as Show set them.
      bPresetMode = false;
      InvalidateAll(false);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Input.

RRectF RGUIColorPicker::OwnRect(const RRectF& rect, float scale) const {
  // Offset and size are divided by the scale, the parent's corner is not. With rect.left 10,
  // iRelativeX 300, iWidth 470 and scale 2, the result runs from 160 to 395. The scale must not be
  // zero.
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// Projects the pointer onto a fixed circle around the ring's centre, so only its direction counts
// and the marker stays on the ring however far the pointer strays.
void RGUIColorPicker::MoveHueMarker(const RRectF& ring, const RPointF& point) {
  bHueDrag = true;
  sprHueMarker.SetVisible(true);
  const RPointF c{(ring.left + ring.right) / 2, (ring.top + ring.bottom) / 2};
  const float dx = point.x - c.x;
  const float dy = point.y - c.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // The angle is measured from straight down, as y grows downwards. The clamp keeps rounding from
  // pushing the quotient past 1, where acos has no result, and a pointer exactly on the centre
  // counts as straight down.
  const float angle = std::acos(d > 0 ? std::clamp(dy / d, -1.0f, 1.0f) : 1.0f);
  const float width = ring.right - ring.left;
  // For a ring 180 wide this gives 90 - 20 = 70, which places the marker inside the outer edge.
  const float radius = width / 2 - width / 9;
  float offsetX = std::sin(angle) * radius;
  // acos covers only half a turn and cannot tell left from right, so the side comes from the
  // pointer's x.
  if (point.x < c.x) offsetX = -offsetX;
  ptHueMarker = {c.x + offsetX, c.y + std::cos(angle) * radius};
  bHueMoved = true;
  // The far-off point is clamped to the top right corner of the square, so each hue change also
  // resets the shade marker there and marks it as moved.
  MoveSquareMarker(GetSquareScreenRect(), {1e9f, -1e9f});
  bSquareDrag = false;
}

// Keeps the marker within the square even when the pointer is dragged outside. std::clamp needs
// its lower bound not above the upper one, so the square must be at least 3 wide and 2 high.
void RGUIColorPicker::MoveSquareMarker(const RRectF& square, const RPointF& point) {
  sprShadeMarker.SetVisible(true);
  ptSquareMarker.x = std::clamp(point.x, square.left + 1, square.right - 2);
  ptSquareMarker.y = std::clamp(point.y, square.top + 1, square.bottom - 1);
  // The marker is white in the lower half and black in the upper. In a square 100 high, an offset
  // of exactly 50 still gives black.
  const bool low = ptSquareMarker.y - square.top > (square.bottom - square.top) / 2;
  sprShadeMarker.cDiffuse = low ? RColorRGBA(255, 255, 255, 255) : RColorRGBA(0, 0, 0, 255);
  bSquareMoved = true;
  Invalidate();
}

// Returns true when the event is used up. The order of the steps decides who wins: escape, a
// palette item being moved, the editor's own controls, ring and square, then the remaining
// children.
bool RGUIColorPicker::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool /*fromParent*/) {
  if (event == nullptr || !bShown) return false;
  if (event->uMessage == kEscape) {
    OnCommand(kCancelId, this, nullptr, nullptr);
    return true;
  }
  const RRectF own = OwnRect(rect, scale);
  rLastScreen = own;
  fLastScale = scale;
  const RPointF point = EventPoint(event);
  const uint32_t m = event->uMessage;
  if (event->bHasPosition) ptLastPointer = point;
  if (m == kLeftDown) bPressInside = Contains(own, point);
  if (pMovingItem != nullptr && HandlePaletteMove(event, point)) return true;
  if (iMode == 1) {
    for (RGUIControl* first : {static_cast<RGUIControl*>(pTitleField),
                               static_cast<RGUIControl*>(pAddButton),
                               static_cast<RGUIControl*>(pDeleteButton)}) {
      if (first->bVisible && first->HandleInput(own, scale, event, true)) return true;
    }
  }
  if (!bPresetMode) {
    // Keeps the full dialog modal by swallowing left-button and move events outside it. A running
    // drag is exempt, so the marker goes on following the pointer beyond the edge.
    if (event->bHasPosition && (m == kLeftDown || m == kMove || m == kLeftUp) &&
        !Contains(own, point) && !bHueDrag && !bSquareDrag) {
      return true;
    }
    const RRectF ring = GetRingScreenRect();
    const RRectF square = GetSquareScreenRect();
    // A drag begins only with a press inside the rectangle but continues on moves anywhere. The
    // ring is tested first and wins where the two rectangles overlap.
    if ((m == kLeftDown && Contains(ring, point)) || (m == kMove && bHueDrag)) {
      MoveHueMarker(ring, point);
      return true;
    }
    if ((m == kLeftDown && Contains(square, point)) || (m == kMove && bSquareDrag)) {
      bSquareDrag = true;
      MoveSquareMarker(square, point);
      return true;
    }
    // The release that ends a drag is consumed here, so the general child handling below does not
    // take it for a click.
    if (m == kLeftUp && (bHueDrag || bSquareDrag)) {
      bHueDrag = bSquareDrag = false;
      return true;
    }
  }
  if (m == kLeftUp) bHueDrag = bSquareDrag = false;
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  // Checked after the children, because the close button hangs over the popup's edge and a press
  // on its outer part must reach it before counting as a press outside.
  if (bPresetMode && event->bHasPosition && m == kLeftDown && !Contains(own, point)) {
    OnCommand(kCancelId, this, nullptr, nullptr);
    return true;
  }
  // Unhandled keyboard and text events are passed on; everything else stops at the picker so that
  // nothing behind it reacts.
  return !(m == kKeyDown || m == kKeyUp || m == kCharacter || m == kTextInput);
}

// ---------------------------------------------------------------------------
// Recent presets.

void RGUIColorPicker::RememberRecentPreset() {
  if (pPresets == nullptr) return;
  RColorRGBA back = GetFillTargetColor();
  RColorRGBA frame = GetFrameTargetColor();
  const RColorRGBA text = GetTextTargetColor();
  const bool showBack = IsOptionChecked(0, true);
  const bool showFrame = IsOptionChecked(1, true);
  const bool showShadow = IsOptionChecked(2, true);
  // Must come before the search: stored entries hold completed colours, so an uncompleted
  // combination would miss its own earlier entry and be added twice.
  CompleteCombination(back, frame, text);
  for (uint32_t i = 0; i < pPresets->GetChildCount(); ++i) {
    RXMLTag* tag = pPresets->GetChildAt(i);
    if (tag->GetName() != u"RGUIColorPreset") continue;
    if (tag->GetAttributeColor(u"cPresetBackColor", kNoColour) != back ||
        tag->GetAttributeColor(u"cPresetFrameColor", kNoColour) != frame ||
        tag->GetAttributeColor(u"cPresetTextColor", kNoColour) != text ||
        tag->GetAttributeBool(u"bPresetShowBack", true) != showBack ||
        tag->GetAttributeBool(u"bPresetShowFrame", true) != showFrame ||
        tag->GetAttributeBool(u"bPresetShowShadow", true) != showShadow) {
      continue;
    }
    if (i > 0) {
      // The same element is taken out and put back at the front, so the list is ordered by last
      // use and its length does not change.
      pPresets->RemoveChild(tag);
      pPresets->InsertChildAt(tag, 0);
    }
    return;
  }
  pPresets->InsertChildAt(MakeColorPresetXml(back, frame, text, showBack, showFrame, true,
                                             showShadow),
                          0);
  // Removes from the end, where the least recently used entries are. A full list of 200 grows to
  // 201 and loses one; a longer list is cut down completely.
  while (pPresets->GetChildCount() > static_cast<uint32_t>(kMaxRecentPresets)) {
    pPresets->DeleteChildAt(pPresets->GetChildCount() - 1);
  }
}

// ---------------------------------------------------------------------------
// State.

void RGUIColorPicker::OnLanguageChanged() {
  // A hidden picker can skip this, since Show sets the button texts again.
  if (!bShown) return;
  ResetTexts();
  Invalidate();
}

bool RGUIColorPicker::IsShown() const {
  // A picker whose visible flag is already off still counts as shown while its wheel sprite is
  // drawn.
  return bVisible || sprWheel.IsDrawn() || (bPresetMode && pPresetPanel->IsShown());
}

bool RGUIColorPicker::HasText() const { return pTitle->HasText(); }

// ---------------------------------------------------------------------------
// Installation.

namespace {

RGUIControl* CreatePicker() { return new RGUIColorPicker(true); }

void AddTarget(RGUIControl* picker, const std::u16string& icon, const std::u16string& label,
               RSprite* preview, float x, float y, float w, float h, const RColorRGBA& colour) {
  // The cast is unchecked, so the control passed in must be one that CreatePicker made. The same
  // holds for ShowPicker, whose palettes pointer must also really be an RXMLTag or null.
  static_cast<RGUIColorPicker*>(picker)->AddColorTarget(icon, label, preview, x, y, w, h, colour,
                                                        true);
}

void ShowPicker(RGUIControl* picker, int32_t chosenId, int32_t cancelId, RInput* receiver,
                const std::u16string& title, void* palettes, bool offerTransparent,
                bool showPalettes, const RRectF& anchor, const RColorRGBA& /*skinColour*/) {
  static_cast<RGUIColorPicker*>(picker)->Show(chosenId, cancelId, receiver, title,
                                              static_cast<RXMLTag*>(palettes), offerTransparent,
                                              showPalettes, anchor);
}

}  // namespace

// Opens two routes to the class: creation by control type number, and the function table through
// which the text format bars create, fill and show a picker without naming this class.
void RGUIColorPicker::Install() {
  RegisterControlType(kType, &RGUIColorPicker::Create, nullptr);
  RTextFormatBars::ColorPickerUi ui;
  ui.create = &CreatePicker;
  ui.addColorTarget = &AddTarget;
  ui.show = &ShowPicker;
  RTextFormatBars::SetColorPickerUi(ui);
}
