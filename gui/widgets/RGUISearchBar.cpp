/*
 * Runs a floating find bar that is placed against an anchor control and searches in a scope
 * control. The show functions hand out one shared bar, found again through a pointer and serial
 * that are tested before use. The field and the buttons report to the bar as commands, and
 * OnCommand turns these into a new search, a step to another match or a close. Tick fills in the
 * match count once typing pauses, and Update follows the anchor. Close only hides the bar and
 * drops its state; a later Draw that finds it closed and no longer shown schedules its deletion.
 */
#include "gui/widgets/RGUISearchBar.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Compared with the event's uMessage before any hit test, so this key closes an open bar wherever
// the pointer is.
constexpr uint32_t kEscape = 9999;
const RColorRGBA kCounterGrey(170, 170, 170, 255);
const RColorRGBA kCaseOnColour(150, 255, 150, 255);

// The one shared bar; tested for life before every use.
RGUISearchBar* g_shared = nullptr;
// Tells the remembered bar from a later one that was allocated at the same address.
uint64_t g_sharedSerial = 0;

// Pointer and serial must change together, since SharedIfAlive compares both. The bar must be
// alive here, because its serial is read from it; null clears the pair.
void Remember(RGUISearchBar* bar) {
  g_shared = bar;
  g_sharedSerial = bar ? bar->GetReceiverSerial() : 0;
}

// Life is tested before the serial is read, because reading it from a dead bar would touch freed
// memory. A mismatch counts as no bar at all.
RGUISearchBar* SharedIfAlive() {
  if (g_shared == nullptr || !IsControlAlive(g_shared, RGUISearchBar::kControlType)) {
    return nullptr;
  }
  return g_shared->GetReceiverSerial() == g_sharedSerial ? g_shared : nullptr;
}

// Remembers a new bar at once, even before it is opened, so a second call before the first Open
// finds the same one.
RGUISearchBar* SharedOrNew() {
  RGUISearchBar* bar = SharedIfAlive();
  if (bar == nullptr) {
    bar = new RGUISearchBar(true);
    Remember(bar);
  }
  return bar;
}

}  // namespace

// ---------------------------------------------------------------------------
// The shared instance.

// Open closes an open bar first, which forgets it as the shared one; the
// bar is remembered again so that its owner can still close it and the
// next show reuses it instead of making a second bar.
bool ShowSearchBar(RGUIControl* scope, int mode) {
  return ShowSearchBarWithAnchor(scope, scope, mode);
}

// When Open refuses the controls, a bar that was open has already been closed and forgotten, so
// the caller gets false and no bar remains on show.
bool ShowSearchBarWithAnchor(RGUIControl* scope, RGUIControl* anchor, int mode) {
  RGUISearchBar* bar = SharedOrNew();
  if (!bar->Open(scope, anchor, mode)) return false;
  Remember(bar);
  return true;
}

// Close forgets the shared bar only if it was open; the second Remember covers one that was made
// but never opened.
void CloseSearchBar() {
  RGUISearchBar* bar = SharedIfAlive();
  if (bar == nullptr) return;
  bar->Close();
  Remember(nullptr);
}

RGUISearchBar* GetSharedSearchBar() { return SharedIfAlive(); }

// ---------------------------------------------------------------------------
// Kept controls.

void RGUISearchBar::RKeptControl::Set(RGUIControl* control) {
  // The control must be alive when it is stored, as its serial is read here. Get later compares
  // that serial, so the kept pointer needs no notice of the control's death.
  pControl = control;
  uSerial = control ? control->GetReceiverSerial() : 0;
}

RGUIControl* RGUISearchBar::RKeptControl::Get() const {
  if (pControl == nullptr || !IsControlAlive(pControl)) return nullptr;
  // Only a live control may be read; a newer one at a dead one's address
  // carries another serial.
  return pControl->GetReceiverSerial() == uSerial ? pControl : nullptr;
}

// ---------------------------------------------------------------------------
// Construction.

RGUISearchBar::RGUISearchBar(bool bUseDPI) : RGUIControl(kControlType, bUseDPI) { BuildParts(); }

// The buttons have the bar as parent but are not its children, so they are deleted here. Each is
// first taken out of the field's attached set, because the field outlives them until the base
// destructor runs and would otherwise hold dangling pointers.
RGUISearchBar::~RGUISearchBar() {
  if (g_shared == this) Remember(nullptr);
  for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
    if (pFindField && pFindField->HasEditAttachedControls()) {
      pFindField->EditAttachedControls().erase(button);
    }
    delete button;
  }
  // The find field is a child: the base destructor takes it.
}

float RGUISearchBar::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUISearchBar::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Order matters: the buttons must exist before the field's attached set is filled with them, and
// ApplySkin comes last because it colours all the parts.
void RGUISearchBar::BuildParts() {
  // A bar made afresh is not the shared one until ShowSearchBar says so;
  // a live shared bar stays remembered, so that only one is ever used.
  if (SharedIfAlive() == nullptr) Remember(nullptr);
  iMatchCount = 0;
  iCurrentMatch = 0;
  bOpen = false;
  anchor.Clear();
  scope.Clear();
  lastMatch.Clear();
  iMatchPosition = 0;
  iPlacementMode = 2;
  bCaseSensitive = false;

  const auto makeButton = [this](int command, const char16_t* icon) {
    // The bar is the receiver of each button, so a press arrives in OnCommand with the id given
    // here.
    auto* button = new RGUIButton(command, this, nullptr, bUseDPI);
    button->parent = this;  // served and drawn by the bar, not a child
    button->SetCurrentResource(u"");
    button->SetIconWithPosition(icon, 0);
    return button;
  };
  pPreviousButton = makeButton(kPreviousId, u"Icons/Simple/64x64/Play?FlipH=true");
  pNextButton = makeButton(kNextId, u"Icons/Simple/64x64/Play");
  pCaseButton = makeButton(kCaseId, u"Icons/Simple/64x64/CaseSensitive");
  pCloseButton = makeButton(kCloseId, u"Icons/Simple/64x64/ThinX");

  pFindField = new RGUIEditTextSingleline(this, bUseDPI);
  pFindField->iTextChangedId = kTextChangedId;
  pFindField->iActivatedId = kActivatedId;
  pFindField->iDeactivatedId = kDeactivatedId;
  pFindField->iEnterId = kEnterId;
  pFindField->iTabId = kTabId;
  pFindField->SetTextHeight(ScaleY(20));
  pFindField->SetText(u"");
  pFindField->EditAttachedControls() = {pPreviousButton, pNextButton, pCaseButton,
                                         pCloseButton};
  AddChild(pFindField);

  sprBackground.SetAnimationGroup(u"GUI/Misc");
  sprBackground.SetAnimation(u"WhitePixel");
  AddToTopLayer(this);
  AddDropShadow();
  txtCounter.SetTextColor(kCounterGrey);
  SetHidden(true);
  ApplySkin();
}

// Indices follow the order of the buttons from left to right in the bar; any other index gives
// null.
RGUIButton* RGUISearchBar::GetButton(int index) const {
  switch (index) {
    case 0:
      return pPreviousButton;
    case 1:
      return pNextButton;
    case 2:
      return pCaseButton;
    case 3:
      return pCloseButton;
    default:
      return nullptr;
  }
}

// Reads the control without a test, so it must be neither null nor dead.
bool RGUISearchBar::IsEditBox(const RGUIControl* control) {
  return control->ctControlType == 13 || control->ctControlType == 42;
}

// ---------------------------------------------------------------------------
// Opening and closing.

bool RGUISearchBar::Open(RGUIControl* newScope, RGUIControl* newAnchor, int mode) {
  // Done before the arguments are checked: the old match's highlights and search text go even if
  // this call then returns false.
  if (bOpen) Close();
  if (newScope == nullptr || newAnchor == nullptr || !IsControlAlive(newScope) ||
      !IsControlAlive(newAnchor)) {
    return false;
  }
  iPlacementMode = mode;
  scope.Set(newScope);
  anchor.Set(newAnchor);
  bCaseSensitive = false;
  SetVisible(true);
  InvalidateAll(false);

  pFindField->EditAttachedControls() = {pPreviousButton, pNextButton, pCaseButton,
                                         pCloseButton};
  // Opened by the program (a key, a menu): a user activation would replay
  // the last press, wherever it was, as a click on the bar.
  pFindField->SetActivated(true, nullptr, true, false);

  // The counter is drawn below the bar, over whatever lies there, so its colour follows the
  // scope's background and not the skin. The channels add up to at most 765 and 384 is about half:
  // a grey of 200 gives 600 and dark text, a grey of 100 gives 300 and white text.
  const RColorRGBA back = newScope->GetBackgroundColor();
  const bool light = int(back.r) + back.g + back.b > 384;
  txtCounter.SetTextColor(light ? RColorRGBA(20, 20, 20, 255) : RColorRGBA(255, 255, 255, 255));
  // Set last, so commands the field may send while it is being activated are still refused by
  // OnCommand.
  bOpen = true;
  return true;
}

void RGUISearchBar::Close() {
  if (!bOpen) return;
  // Cleared before the field is emptied below, so that a text-changed command caused by it is
  // refused and starts no new search.
  bOpen = false;
  if (RGUIControl* match = lastMatch.Get()) match->ClearTextHighlights();
  anchor.Clear();
  scope.Clear();
  lastMatch.Clear();
  bCaseSensitive = false;
  // An empty rectangle makes the next Update see a moved anchor and work out the size again for
  // the new anchor and mode.
  rPlacedAnchor = RRectF{0, 0, 0, 0};
  pFindField->SetText(u"");
  ResetMatchState();
  SetHidden(true);
  if (g_shared == this) Remember(nullptr);
}

// Emptying the counter is also what asks for a new count, since Tick searches only while the
// counter holds at most one character.
void RGUISearchBar::ResetMatchState() {
  txtCounter.SetText(u"");
  iMatchCount = 0;
  iCurrentMatch = 0;
  iMatchPosition = 0;
  bLastMoveForward = true;
  sSearchText.clear();
}

void RGUISearchBar::OnSearchTextChanged() {
  // Restarts the pause that Tick waits for, so the count does not run between quick keystrokes.
  tLastEdit = RAppClock::GetFrameTime();
  ResetMatchState();
  const char16_t* text = pFindField->GetText();
  sSearchText = text ? text : u"";
  // The stored text depends on the case flag, so a change of the flag has to come through here
  // again.
  if (!bCaseSensitive) sSearchText = RStringUtils::ToLower(sSearchText);
  FindNext();
}

// ---------------------------------------------------------------------------
// Commands and input.

bool RGUISearchBar::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                              void* /*data2*/) {
  if (!bOpen) return false;
  switch (id) {
    case kTextChangedId:
      OnSearchTextChanged();
      return true;
    case kEnterId:
    case kTabId:
      FindNext();
      return true;
    case kActivatedId:
    case kDeactivatedId:
      return true;
    case kPreviousId:
      FindPrevious();
      return true;
    case kNextId:
      FindNext();
      return true;
    case kCaseId:
      // The flag is switched first because both the icon colour and the stored search text are
      // derived from it.
      bCaseSensitive = !bCaseSensitive;
      RefreshCaseIcon();
      OnSearchTextChanged();
      return true;
    case kCloseId:
      Close();
      return true;
    default:
      return false;
  }
}

// Offsets and sizes are divided by the scale, while the parent's corner is taken as it is. With
// rect.left 100, iRelativeX 50, iWidth 300 and scale 2, left is 125 and right is 275.
RRectF RGUISearchBar::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

bool RGUISearchBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool /*fromParent*/) {
  if (!bOpen || event == nullptr) return false;
  if (event->uMessage == kEscape) return OnCommand(kCloseId, this, nullptr, nullptr);
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;

  bool handled = RGUIControl::HandleInput(own, scale, event, true);
  // The buttons are not children, so the base call does not reach them and they are served here,
  // but not while the field is activated. The first one to take the event ends the loop.
  if (!handled && !pFindField->bActivated) {
    for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
      if (button->HandleInput(own, scale, event, true)) {
        handled = true;
        break;
      }
    }
  }
  // A click on the bar's background stays with the bar.
  if (event->bHasPosition && RectContainsPoint(own, {event->fX, event->fY})) return true;
  return handled;
}

// Two waits apply to the count: one since the last edit, one since the last count. The buttons are
// ticked by hand because TickChildren does not know them.
bool RGUISearchBar::Tick() {
  if (!bOpen) return false;
  const int64_t now = RAppClock::GetFrameTime();
  // An empty or single-space counter means not counted or nothing found;
  // without a match the recount waits its interval instead of running
  // every frame over the whole scope.
  if (txtCounter.GetText().size() <= 1 && now - tLastEdit > kRecountIntervalMs &&
      now - tLastCount >= kRecountIntervalMs) {
    RunSearch();
  }
  const bool result = RGUIControl::Tick();
  TickChildren();
  for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
    button->Tick();
  }
  return result;
}

// ---------------------------------------------------------------------------
// State.

void RGUISearchBar::SetVisible(bool bShow) {
  sprBackground.SetVisible(bShow);
  txtCounter.SetVisible(bShow);
  for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
    button->SetVisible(bShow);
  }
  RGUIControl::SetVisible(bShow);
}

void RGUISearchBar::SetFade(bool fade) {
  sprBackground.SetFade(fade);
  txtCounter.SetFade(fade);
  RGUIControl::SetFade(fade);
}

// Stays true while the background is still being drawn after bVisible is cleared, which keeps Draw
// from deleting the bar too early.
bool RGUISearchBar::IsShown() const { return bVisible || sprBackground.IsDrawn(); }

bool RGUISearchBar::HasText() const { return pFindField->HasText(); }
bool RGUISearchBar::HasRtlText() const { return pFindField->HasRtlText(); }
bool RGUISearchBar::UsesCjkFont() const { return pFindField->UsesCjkFont(); }

void RGUISearchBar::SetFieldColor(int skinIndex) {
  pFindField->SetBackgroundColor(RGUIColorManager::GetInstance().GetColor(skinIndex));
}

void RGUISearchBar::RefreshCaseIcon() {
  pCaseButton->SetIconColor(bCaseSensitive ? kCaseOnColour : SkinText());
}

// ---------------------------------------------------------------------------
// Layout, drawing and skin.

void RGUISearchBar::Update() {
  RGUIControl* anchorControl = anchor.Get();
  if (!bVisible || !bOpen || scope.Get() == nullptr || anchorControl == nullptr) return;
  const RRectF a = anchorControl->GetTargetScreenRect(true, false);
  const float aw = a.right - a.left;
  const float ah = a.bottom - a.top;
  const bool anchorMoved = a.top != rPlacedAnchor.top || a.left != rPlacedAnchor.left ||
                           a.bottom != rPlacedAnchor.bottom || a.right != rPlacedAnchor.right;
  // The size is worked out only on a rebuild or when the anchor's rectangle changes; the position
  // below is set on each pass.
  if (bNeedsRebuild || anchorMoved) {
    if (bNeedsRebuild) pFindField->SetTextHeight(ScaleY(20));
    const float screenWidth = GetScreenWidth();
    float w, h;
    // Mode 7 follows the anchor's size: unscaled, an anchor of 1000 by 60 on a wider screen gives
    // a bar of 1000 by 60, the height being held between 51 and 70. Other modes keep the width
    // between 300 and 400, so the same anchor gives 400 by 51. The screen width caps both.
    if (iPlacementMode == 7) {
      w = std::min(screenWidth, std::max(ScaleY(300), aw));
      h = std::max(ScaleY(51), std::min(ScaleY(70), ah));
    } else {
      w = std::min(screenWidth, std::min(ScaleY(400), std::max(ScaleY(300), aw)));
      h = ScaleY(51);
    }
    SetSize(w, h);
    rPlacedAnchor = a;
  }
  const float W = iWidth;
  const float H = iHeight;
  sprBackground.SetSize(W, H);
  sprBackground.SetPosition(0, 0);

  const float g = ScaleX(2);
  float x = 0, y = 0;
  const float midX = (a.left + a.right) / 2 - W / 2;
  // Modes 0 to 2 sit inside the anchor's top edge and 3 to 5 inside its bottom edge, each left,
  // middle, right. Mode 6 is centred, 7 starts at the anchor's corner, and 8 and 9 lie above and
  // below it, aligned right. An unknown mode leaves the position at 0, 0.
  switch (iPlacementMode) {
    case 0: x = a.left + g; y = a.top + g; break;
    case 1: x = midX; y = a.top + g; break;
    case 2: x = a.right - g - W; y = a.top + g; break;
    case 3: x = a.left + g; y = a.bottom - g - H; break;
    case 4: x = midX; y = a.bottom - g - H; break;
    case 5: x = a.right - g - W; y = a.bottom - g - H; break;
    case 6: x = midX; y = (a.top + a.bottom) / 2 - H / 2; break;
    case 7: x = a.left; y = a.top; break;
    case 8: x = a.right - g - W; y = a.top - g - H; break;
    case 9: x = a.right - g - W; y = a.bottom + g; break;
    default: break;
  }
  const RRectF screen = GetSavedScreenRect(false);
  // Right and bottom are limited first, left and top last, so a bar larger than the screen keeps
  // its top left corner in view.
  if (x + W > screen.right) x = screen.right - W;
  if (y + H > screen.bottom) y = screen.bottom - H;
  x = std::max(x, screen.left);
  y = std::max(y, screen.top);
  SetPosition(x, y);

  // Unscaled, with W 400 and H 51, the padding is 7 and the square buttons are 37 wide. The field
  // gets 400 - (148 + 14) = 238, and the buttons start at 245, 282, 319 and 356, ending at 393,
  // one padding from the edge.
  const float p = ScaleY(7);
  const float b = H - 2 * p;
  const float fieldWidth = W - (4 * b + 2 * p);
  pFindField->SetPosition(p, p);
  pFindField->SetSize(fieldWidth, b);
  int k = 0;
  for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
    button->SetPosition(fieldWidth + p + k * b, p);
    button->SetSize(b, b);
    button->Update();
    ++k;
  }
  RefreshCaseIcon();

  if (!txtCounter.GetText().empty()) {
    txtCounter.SetTextHeight(pFindField->GetTextHeight());
    const float cw = txtCounter.GetTextWidth();
    txtCounter.SetSize(cw, txtCounter.GetTextHeight());
    // The text ends half a padding short of the field's right edge. Since H is b + 2p, its top
    // lies half a padding below the bar.
    txtCounter.SetPosition(fieldWidth + p - (cw + p / 2), b + 2.5f * p);
  }
  RGUIControl::Update();
}

void RGUISearchBar::Draw(RRectF& rect, float scale) {
  if (!IsShown()) {
    // Deletion is deferred, so the bar may still return from this call. Opening it again before it
    // is hidden from view avoids this branch, as bOpen is then true.
    if (!bOpen && IsControlAlive(this)) DeleteLater();
    return;
  }
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  // The counter lies below the bar, outside its rectangle.
  const RRectF clip = GetCurrentClipRect();
  // The clip is global state, so the old one is put back after the last part is drawn.
  SetClipRect(::GetScreenRect());
  sprBackground.Draw(rect, scale);
  pFindField->Draw(rect, scale);
  for (RGUIButton* button : {pPreviousButton, pNextButton, pCaseButton, pCloseButton}) {
    button->Draw(rect, scale);
  }
  if (!txtCounter.GetText().empty()) txtCounter.Draw(rect, scale);
  SetClipRect(clip);
  // The rectangle belongs to the caller and was overwritten with the bar's own for the parts.
  rect = saved;
}

void RGUISearchBar::ApplySkin() {
  // A bar loaded from XML keeps the colours it was given there.
  if (bLoadedFromXml) return;
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA text = SkinText();
  const RColorRGBA c2 = skin.GetColor(2);
  sprBackground.cDiffuse = skin.GetColor(1);
  sprBackground.SetAlpha(skin.GetColor(1).a);
  pPreviousButton->SetIconColor(text);
  pNextButton->SetIconColor(text);
  pCaseButton->SetIconColor(text);
  pCloseButton->SetIconColor(skin.GetColor(6));
  // Must follow the plain colouring of the case button, which would otherwise hide that
  // case-sensitive search is on.
  RefreshCaseIcon();
  pFindField->SetTextColor(text);
  pFindField->SetBackShape(4, c2, text, c2, c2, false, ScaleX(1), 10, 0, 0, 0);
  InvalidateAll(false);
}
