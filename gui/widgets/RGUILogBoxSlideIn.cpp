/*
 * Holds a log box and two round buttons together as one docked panel and forwards the log
 * operations and text and colour properties to the log box. ShowSlideIn raises the shown flag that
 * input, button commands and re-docking depend on; Escape and the close button both end in
 * HideSlideIn, which drops it. Update docks again after a screen change and then places the
 * children, Tick runs their ticks, and Draw paints the log before the buttons so that they lie on
 * top of it.
 */
#include "gui/widgets/RGUILogBoxSlideIn.h"

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUILogBox.h"

namespace {
constexpr uint32_t kEscape = 9999;
// These lengths are unscaled; each use passes them through DpiScaleX or DpiScaleY first. At a
// factor of 1.5 the height of 300 becomes 450.
constexpr float kHeight = 300;
constexpr float kButtonSize = 50;
constexpr float kIconLimit = 20;
constexpr float kTextHeight = 20;
const RColorRGBA kWhite{255, 255, 255, 255};
}  // namespace

// The children are always built with DPI scaling on; the caller's flag reaches only the base
// class. ApplySkin must come last because it uses all three child pointers.
RGUILogBoxSlideIn::RGUILogBoxSlideIn(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  pLogBox = new RGUILogBox(true);
  AddChild(pLogBox);
  pCloseButton = new RGUIButton(kCloseCommand, this, nullptr, true);
  pCloseButton->SetCurrentResource(u"GUI/Buttons/Round");
  pCloseButton->SetIcon(u"Icons/Simple/64x64/ThinX");
  AddChild(pCloseButton);
  pClearButton = new RGUIButton(kClearCommand, this, nullptr, true);
  pClearButton->SetCurrentResource(u"GUI/Buttons/Round");
  pClearButton->SetIcon(u"Icons/Simple/64x64/Fill");
  AddChild(pClearButton);
  ApplySkin();
}

// The children go with the control part.
RGUILogBoxSlideIn::~RGUILogBoxSlideIn() = default;

RGUIControl* RGUILogBoxSlideIn::Create(bool bUseDPI) { return new RGUILogBoxSlideIn(bUseDPI); }

void RGUILogBoxSlideIn::CopySlideIn(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUILogBoxSlideIn&>(target).CopyProperties(
      static_cast<const RGUILogBoxSlideIn&>(source));
}

// Copies part by part instead of replacing the children, so this control keeps its own log box and
// buttons. The shown and clear-on-hide flags are not copied.
void RGUILogBoxSlideIn::CopyProperties(const RGUILogBoxSlideIn& other) {
  if (&other == this) return;
  RGUIListView* list = pLogBox->GetList();
  list->CopyProperties(*other.pLogBox->GetList());
  // The copied list reports to this log, and a clone starts without lines.
  list->parent = pLogBox;
  list->SetReceiver(pLogBox);
  pLogBox->Clear();
  pLogBox->RGUIControl::CopyFrom(other.pLogBox);
  *pCloseButton = *other.pCloseButton;
  *pClearButton = *other.pClearButton;
  // The assignments above can bring in the source's receiver; without these two lines the clone's
  // buttons could close or clear the source.
  pCloseButton->commandReceiver = this;
  pClearButton->commandReceiver = this;
  RGUIControl::CopyFrom(&other);
}

// ---------------------------------------------------------------------------
// Showing, docking and hiding.

void RGUILogBoxSlideIn::ShowSlideIn(bool clearOnHide) {
  // Each show replaces the earlier choice, even while the panel is open: ShowSlideIn(true)
  // followed by ShowSlideIn(false) keeps the lines at the next hide.
  bClearOnHide = clearOnHide;
  bSlideInShown = true;
  SetVisible(true);
  DeactivateOtherControls(nullptr, true, true);
  DockAtBottom();
  InvalidateAll(false);
}

// Takes its width from the saved screen rectangle, so edges at 0 and 1920 give 1920. The screen
// size is remembered first, as the baseline for the HasScreenSizeChanged test in Update.
void RGUILogBoxSlideIn::DockAtBottom() {
  RememberScreenSize();
  const float h = DpiScaleY(kHeight);
  const RRectF screen = GetSavedScreenRect(false);
  SetSize(screen.right - screen.left, h);
  ShowSlideInFromBottom(h, false, false);
}

// The guard also protects lines written after a hide: bClearOnHide stays set, so a second hide
// would otherwise empty them. The base call is qualified because an unqualified one would come
// back here.
void RGUILogBoxSlideIn::HideSlideIn() {
  if (!bSlideInShown) return;
  bSlideInShown = false;
  if (bClearOnHide) pLogBox->Clear();
  SetHidden(true);
  RGUIControl::HideSlideIn();
}

// ---------------------------------------------------------------------------
// Input and commands.

RRectF RGUILogBoxSlideIn::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  // Offsets and sizes are divided by the scale, and only the left and top of the incoming
  // rectangle count. With rect.left 10, iRelativeX 100, iWidth 400 and scale 2, left is 60 and
  // right is 260.
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

bool RGUILogBoxSlideIn::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  (void)fromParent;
  // Written as a negation so that a NaN scale is refused along with zero and negative ones;
  // OwnRect divides by it.
  if (event == nullptr || !bSlideInShown || !(scale > 0)) return false;
  // Tested before any rectangle is worked out, so Escape hides the panel wherever the pointer is.
  if (event->uMessage == kEscape) {
    HideSlideIn();
    return true;
  }
  // The shell offers docked slide-ins their input as top-level controls;
  // the log and the buttons are reached only through the children pass.
  return RGUIControl::HandleInput(OwnRect(rect, scale), scale, event, true);
}

bool RGUILogBoxSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)sender;
  (void)data1;
  (void)data2;
  if (!bSlideInShown) return false;
  // The ids 100 and 101 are also those the log's list reports with. They do not clash because the
  // list's receiver is the log box; a list reporting here would close the panel when scrolled.
  if (id == kCloseCommand) {
    HideSlideIn();
    return true;
  }
  if (id == kClearCommand) {
    pLogBox->Clear();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Layout, ticks and drawing.

void RGUILogBoxSlideIn::Update() {
  // Only a shown slide-in follows the screen: docking again would show a
  // hidden one.
  if (bSlideInShown && HasScreenSizeChanged()) DockAtBottom();
  // Read after the possible docking above, which can change the size.
  const float w = iWidth;
  const float h = iHeight;
  if (bNeedsRebuild || w != fLastWidth || h != fLastHeight) {
    pLogBox->SetPosition(0, 0);
    pLogBox->SetSize(w, h);
    // One horizontal scaling serves both sides, which keeps the buttons square. With w 1000 and d
    // 75 the close button sits at (925, 0) and the clear button right below it at (925, 75).
    const float d = DpiScaleX(kButtonSize);
    pCloseButton->SetSize(d, d);
    pCloseButton->SetPosition(w - d, 0);
    pClearButton->SetSize(d, d);
    pClearButton->SetPosition(w - d, d);
  }
  RGUIControl::Update();
  fLastWidth = w;
  fLastHeight = h;
}

// The result is the base class's alone; what the children do in their ticks does not change it.
bool RGUILogBoxSlideIn::Tick() {
  const bool result = RGUIControl::Tick();
  // The shell ticks docked slide-ins only: the log's scrolling and the
  // buttons' looks run on their ticks.
  TickChildren();
  return result;
}

void RGUILogBoxSlideIn::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The rectangle belongs to the caller, so it is put back once the children have drawn relative
  // to this control's own area.
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  pLogBox->Draw(rect, scale);
  pCloseButton->Draw(rect, scale);
  pClearButton->Draw(rect, scale);
  rect = saved;
}

// ---------------------------------------------------------------------------
// Appearance.

void RGUILogBoxSlideIn::ApplySkin() {
  // A control loaded from XML keeps the look it was given there.
  if (bLoadedFromXml) return;
  // Comes before the colours below, which would otherwise be overwritten by the children's own
  // skin.
  ApplySkinToChildren();
  pCloseButton->SetIconColor(RGUIColorManager::GetInstance().GetBackgroundColor());
  pClearButton->SetIconColor(kWhite);
  // Faces the icons stand out on: a button's own skin face is the skin's
  // background, the close icon's colour.
  pCloseButton->SetColor(SkinText());
  pClearButton->SetColor(SkinAccent());
  const float limitW = DpiScaleX(kIconLimit);
  const float limitH = DpiScaleY(kIconLimit);
  for (RGUIButton* button : {pCloseButton, pClearButton}) {
    // Invalidates a button only when its limit really changes, so applying the skin again at the
    // same scale costs no redraw here.
    if (button->iIconLimitW == limitW && button->iIconLimitH == limitH) continue;
    button->iIconLimitW = limitW;
    button->iIconLimitH = limitH;
    button->InvalidateAll(false);
  }
  SetBackgroundColor(kWhite);
  // The ground is white in both skins: the skin's text colour would vanish
  // on it at night.
  SetTextColor(ContrastingColor(kWhite));
  SetTextHeight(DpiScaleY(kTextHeight));
}

void RGUILogBoxSlideIn::SetVisible(bool bShow) {
  pLogBox->SetVisible(bShow);
  pCloseButton->SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

void RGUILogBoxSlideIn::SetFade(bool fade) {
  pLogBox->SetFade(fade);
  pCloseButton->SetFade(fade);
  RGUIControl::SetFade(fade);
}

// Clearing bVisible alone does not stop Draw: it goes on for as long as the log box reports itself
// shown.
bool RGUILogBoxSlideIn::IsShown() const { return bVisible || pLogBox->IsShown(); }

// ---------------------------------------------------------------------------
// The log's operations and properties, passed on unchanged.

void RGUILogBoxSlideIn::SetSkin(const std::u16string& path) { pLogBox->SetSkin(path); }

// The returned row belongs to the log's list and goes with a clear, a removal or the line limit,
// so don't hold the pointer across later additions.
RGUIStaticText* RGUILogBoxSlideIn::AddLine(const std::u16string& text) {
  return pLogBox->AddLine(text);
}

RGUIStaticText* RGUILogBoxSlideIn::AddLine(const char16_t* text) { return pLogBox->AddLine(text); }

RGUIStaticText* RGUILogBoxSlideIn::AddEmptyLine() { return pLogBox->AddEmptyLine(); }

void RGUILogBoxSlideIn::AddText(const std::u16string& text) { pLogBox->AddText(text); }

void RGUILogBoxSlideIn::AddText(const char16_t* text) { pLogBox->AddText(text); }

bool RGUILogBoxSlideIn::RemoveLine(uint32_t index) { return pLogBox->RemoveLine(index); }

bool RGUILogBoxSlideIn::RemoveLastLine() { return pLogBox->RemoveLastLine(); }

// Works while the panel is hidden too, unlike the clear button's command, which OnCommand ignores
// then.
void RGUILogBoxSlideIn::Clear() { pLogBox->Clear(); }

uint32_t RGUILogBoxSlideIn::GetLineCount() const { return pLogBox->GetLineCount(); }

void RGUILogBoxSlideIn::SetMaxLines(uint32_t count) { pLogBox->SetMaxLines(count); }

uint32_t RGUILogBoxSlideIn::GetMaxLines() const { return pLogBox->GetMaxLines(); }

// Reaches the log box only; the buttons keep the round resource set in the constructor.
void RGUILogBoxSlideIn::SetCurrentResource(const std::u16string& path) {
  pLogBox->SetCurrentResource(path);
}

void RGUILogBoxSlideIn::SetMargins(float top, float left, float bottom, float right) {
  pLogBox->SetMargins(top, left, bottom, right);
}

void RGUILogBoxSlideIn::SetMarginsRect(const RRectF& margins) {
  pLogBox->SetMarginsRect(margins);
}

const RRectF* RGUILogBoxSlideIn::GetMargins() { return pLogBox->GetMargins(); }

float RGUILogBoxSlideIn::GetItemTopAt(float x, float y) { return pLogBox->GetItemTopAt(x, y); }

// The height is passed on as it is, so a caller wanting DPI scaling applies it first, as ApplySkin
// does.
void RGUILogBoxSlideIn::SetTextHeight(float height) { pLogBox->SetTextHeight(height); }

float RGUILogBoxSlideIn::GetTextHeight() const { return pLogBox->GetTextHeight(); }

float RGUILogBoxSlideIn::GetTextWidth(int index) { return pLogBox->GetTextWidth(index); }

void RGUILogBoxSlideIn::SetTextColor(const RColorRGBA& colour) { pLogBox->SetTextColor(colour); }

// Read back from the log box, like the other getters here, so no second copy of the value can
// drift from it.
RColorRGBA RGUILogBoxSlideIn::GetTextColor() const { return pLogBox->GetTextColor(); }

void RGUILogBoxSlideIn::SetAlpha(int alpha) { pLogBox->SetAlpha(alpha); }

uint8_t RGUILogBoxSlideIn::GetAlpha() const { return pLogBox->GetAlpha(); }

void RGUILogBoxSlideIn::SetColor(const RColorRGBA& colour) { pLogBox->SetColor(colour); }

RColorRGBA RGUILogBoxSlideIn::GetColor() const { return pLogBox->GetColor(); }

void RGUILogBoxSlideIn::SetBackgroundAlpha(int alpha) { pLogBox->SetBackgroundAlpha(alpha); }

uint8_t RGUILogBoxSlideIn::GetBackgroundAlpha() const { return pLogBox->GetBackgroundAlpha(); }

void RGUILogBoxSlideIn::SetBackgroundColor(const RColorRGBA& colour) {
  pLogBox->SetBackgroundColor(colour);
}

RColorRGBA RGUILogBoxSlideIn::GetBackgroundColor() const { return pLogBox->GetBackgroundColor(); }

void RGUILogBoxSlideIn::StoreBackgroundColor(const RColorRGBA& colour) {
  pLogBox->StoreBackgroundColor(colour);
}

RColorRGBA RGUILogBoxSlideIn::GetStoredBackgroundColor() const {
  return pLogBox->GetStoredBackgroundColor();
}
