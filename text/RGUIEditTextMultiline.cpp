/*
 * Runs a rich-text editing box as a scroll panel around one content child, which holds the text
 * and its layout. The content is made when first needed; until then plain queries read a shared
 * starting layout. Setters change the layout and invalidate; Update then settles the size, places
 * the content and lets the panel measure it, while Tick does the timed work of an active box.
 * Activation borrows the caret, handles and menu timer of the one RTextEditState, and deactivation
 * and destruction must release them. News for the owner goes to pReceiver.
 */
#include "text/RGUIEditTextMultiline.h"

#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RFontDownloadManager.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RSoftKeyboardHandler.h"
#include "text/RTextEditState.h"

// The record comes from the small-block pool, whose blocks are 8-byte aligned.
static_assert(alignof(RGUIEditTextMultiline) <= 8);

namespace {

constexpr int32_t kEditorType = 42;
constexpr int32_t kBusyType = 73;

// Clamping to [a, b] gives a when a > b.
float ClampLimits(float v, float a, float b) {
  if (v > b) v = b;
  if (v < a) v = a;
  return v;
}

bool FontDownloadPending() { return RFontDownloadManager::GetInstance().IsDownloading(); }

}  // namespace

// ---- Construction ----

RGUIEditTextMultiline::RGUIEditTextMultiline(int32_t textChangedId, int32_t selectionChangedId,
                                             int32_t activatedId, int32_t deactivatedId,
                                             RInput* receiver, bool bUseDPI)
    : RGUIPanel(bUseDPI, true) {
  Init();
  iTextChangedId = textChangedId;
  iSelectionChangedId = selectionChangedId;
  iActivatedId = activatedId;
  iDeactivatedId = deactivatedId;
  pReceiver = receiver;
}

RGUIEditTextMultiline::RGUIEditTextMultiline(RInput* receiver, bool bUseDPI)
    : RGUIPanel(bUseDPI, true) {
  Init();
  pReceiver = receiver;
}

RGUIEditTextMultiline::RGUIEditTextMultiline(bool bUseDPI) : RGUIPanel(bUseDPI, true) { Init(); }

void RGUIEditTextMultiline::Init() {
  ctControlType = kEditorType;
  // One word holds the content's pointer or, until there is one, the frame time at construction,
  // shifted left by one with the low bit set. An aligned pointer has that bit clear, so the bit
  // tells the two apart: a time of 1000 is stored as 2001.
  uContentOrMade = (static_cast<uintptr_t>(RAppClock::GetFrameTime()) << 1) | 1;
  SetActivationEnabled(true);
  SetPanelNotifications();
  SetAllowHorizontalScroll(false);
  bReadOnly = false;
  cBackgroundColor = RColorRGBA{255, 255, 255, 255};
  contentAlignV = 1;
  ApplySkin();
}

namespace {

// The starting text height and alignment of every box's content.
void SetStartingFormat(RTextRenderMLineMFormat& layout) {
  layout.SetTextHeight(23.0f);
  layout.SetAlignment(0);
}

}  // namespace

RGUITextMultilineContent* RGUIEditTextMultiline::MakeContent() {
  auto* content = new RGUITextMultilineContent(true);
  // The time must be read before the word is overwritten with the pointer below. The shift undoes
  // the packing of Init, 2001 giving 1000, so the content's fade clock starts when the box was
  // made and not when the content was first needed.
  content->layout.tLastFadeStep = static_cast<int64_t>(uContentOrMade) >> 1;
  SetStartingFormat(content->layout);
  content->ShareStartingRuns();
  // Stored before AddChild, so that a GetContent made during that call finds this content and does
  // not make a second one.
  uContentOrMade = reinterpret_cast<uintptr_t>(content);
  AddChild(content, 0);
  // What the box's own calls would have passed on to it.
  if (!bVisible) content->SetVisible(false);
  content->ApplySkin();
  return content;
}

// Even this const call may allocate and add a child. Queries that can be answered from the
// starting state go through ReadLayout or MadeContent instead, so that asking a box does not fill
// it.
RGUITextMultilineContent* RGUIEditTextMultiline::GetContent() const {
  if (MadeContent()) return MadeContent();
  // Making the content changes what the box holds, not what it answers.
  return const_cast<RGUIEditTextMultiline*>(this)->MakeContent();
}

// Do not hold the reference across a call that may make the content: it would go on naming the
// shared starting layout while the box had moved to its own.
const RTextRenderMLineMFormat& RGUIEditTextMultiline::ReadLayout() const {
  if (MadeContent()) return MadeContent()->layout;
  // Built once, on the main thread like every box; never changed.
  static const RTextRenderMLineMFormat* const starting = [] {
    auto* layout = new RTextRenderMLineMFormat();
    SetStartingFormat(*layout);
    return layout;
  }();
  return *starting;
}

void RGUIEditTextMultiline::SetEnabled(bool enable, bool recurse) {
  // A recursive change has to reach the content. One made later would miss it, since MakeContent
  // passes on just the visibility and the skin.
  if (recurse && !MadeContent()) MakeContent();
  RGUIPanel::SetEnabled(enable, recurse);
}

void RGUIEditTextMultiline::SetFade(bool fade) {
  // The fade setting is likewise not passed on by MakeContent, so the content must exist before
  // the panel spreads it.
  if (!MadeContent()) MakeContent();
  RGUIPanel::SetFade(fade);
}

RGUIEditTextMultiline::~RGUIEditTextMultiline() {
  // The shared caret and handles hang on the content: they must leave it
  // before the base destructor destroys the children, and the editing state
  // must not keep naming a content that no longer exists.
  ReleaseSharedState();
  // The button is a child or hangs elsewhere, and may already be gone, hence both tests. It is
  // taken out of the children before the delete so that the base destructor does not delete it
  // again.
  if (pFormatButton && IsControlLive(pFormatButton)) {
    if (HasChild(pFormatButton)) RemoveChild(pFormatButton);
    delete pFormatButton;
  }
  pFormatButton = nullptr;
  // The picker's pointer is kept in the extras record, so it has to be read before the record is
  // reset below.
  if (RGUIControl* picker = GetColorPicker(); picker && IsControlAlive(picker)) {
    picker->DeleteLater();
  }
  pExtras.reset();
  RemoveFromTopLayer(this);
}

void RGUIEditTextMultiline::ReleaseSharedState() {
  RTextEditState& state = RTextEditState::GetInstance();
  // A delayed menu is cancelled when it is this box's own; one waiting for another editor stays.
  if (state.GetDelayedMenuEditor() == this) state.SetDelayedMenu(0, nullptr);
  state.ForgetEditStart(this);
  // MadeContent and not GetContent: a box that never made its content must not make one while it
  // is being destroyed.
  if (MadeContent()) state.ForgetContent(MadeContent());
}

RGUIControl* RGUIEditTextMultiline::Create(bool bUseDPI) {
  return new RGUIEditTextMultiline(bUseDPI);
}

void RGUIEditTextMultiline::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  static_cast<RGUIEditTextMultiline&>(target).Assign(
      static_cast<const RGUIEditTextMultiline&>(source));
}

RGUIEditTextMultiline::RExtras& RGUIEditTextMultiline::Extras() {
  if (!pExtras) pExtras = std::make_unique<RExtras>();
  return *pExtras;
}

void RGUIEditTextMultiline::SetColorPicker(RGUIControl* picker) {
  // Null on a box without a record is already the default, so no record is made to hold it. With a
  // record it must be written, or the old picker would stay. The two setters below follow the same
  // rule with 0.
  if (picker || pExtras) Extras().pColorPicker = picker;
}

void* const* RGUIEditTextMultiline::GetToolObjects() const {
  // Callers index the result from 0 to 2 without a null test, as Assign does, so a box without a
  // record answers with three nulls.
  static void* const kNone[3] = {nullptr, nullptr, nullptr};
  return pExtras ? pExtras->pToolObjects : kNone;
}

void RGUIEditTextMultiline::SetControlTextDiffuse(int32_t value) {
  if (value != 0 || pExtras) Extras().fsControlTextDiffuse = value;
}

void RGUIEditTextMultiline::SetControlTextHeight(int32_t value) {
  if (value != 0 || pExtras) Extras().fsControlTextHeight = value;
}

RTextLayoutMLineMFormat& RGUIEditTextMultiline::GetLayout() const {
  return GetContent()->layout;
}

void RGUIEditTextMultiline::SetPanelNotifications() {
  iScrollChangedId = kScrollId;
  commandReceiver = this;
}

float RGUIEditTextMultiline::MarginH() const { return fContentMarginX; }
float RGUIEditTextMultiline::MarginV() const { return fContentMarginY; }

float RGUIEditTextMultiline::VisibleVBarWidth() const {
  // A bar that is missing, hidden or not allowed takes no room. Update subtracts this from the
  // box's width to get the wrap width, so a bar that comes or goes makes the text wrap anew.
  if (!CanScrollVertically() || !pVerticalBar || !pVerticalBar->bVisible) return 0.0f;
  return GetVerticalBarThickness();
}

// ---- Sizes ----

void RGUIEditTextMultiline::SetSize(float w, float h) {
  const RTextLayoutMLineMFormat& layout = ReadLayout();
  if (layout.bGrowControlWithText) {
    // The layout's limits are for the text alone and the size is for the whole box, so both
    // margins are added. With limits 100 and 300 and a margin of 8, a width of 50 becomes 116 and
    // one of 400 becomes 316.
    const float ph = 2.0f * MarginH();
    const float pv = 2.0f * MarginV();
    w = ClampLimits(w, layout.fMinContentWidth + ph, layout.fWrapWidth + ph);
    h = ClampLimits(h, layout.fMinHeight + pv, layout.fMaxHeight + pv);
  }
  if (w == iWidth && h == iHeight) return;
  Invalidate();
  iWidth = w;
  iHeight = h;
  // The size just set becomes the final one. A target left standing would still count as the
  // current width in SetWidth and the current height in SetHeight.
  SetRawTargetWidth(kNoTarget);
  SetRawTargetHeight(kNoTarget);
  UpdateRect();
}

void RGUIEditTextMultiline::SetWidth(float w) {
  const RTextLayoutMLineMFormat& layout = ReadLayout();
  if (layout.bGrowControlWithText) {
    w = ClampLimits(w, layout.fMinContentWidth, layout.fWrapWidth);
  }
  // With a target set, the request is compared with where the width is going. For a box at 100
  // heading for 200, SetWidth(200) changes nothing, while SetWidth(100) drops the target and keeps
  // it at 100.
  const float current = IsTargetSet(RawTargetWidth()) ? RawTargetWidth() : iWidth;
  if (w == current) return;
  Invalidate();
  iWidth = w;
  SetRawTargetWidth(kNoTarget);
  UpdateRect();
}

void RGUIEditTextMultiline::SetHeight(float h) {
  const RTextLayoutMLineMFormat& layout = ReadLayout();
  if (layout.bGrowControlWithText) h = ClampLimits(h, layout.fMinHeight, layout.fMaxHeight);
  const float current = IsTargetSet(RawTargetHeight()) ? RawTargetHeight() : iHeight;
  if (h == current) return;
  Invalidate();
  iHeight = h;
  SetRawTargetHeight(kNoTarget);
  UpdateRect();
}

void RGUIEditTextMultiline::SetSizeLimits(bool grow, int32_t sizeChangedId, float w, float wMax,
                                          float h, float hMax, float lines,
                                          bool allowVerticalScroll) {
  // The size is set once the new mode and limits hold: sizing first would
  // clamp it to the limits being replaced.
  RTextLayoutMLineMFormat& layout = GetLayout();
  layout.bGrowControlWithText = grow;
  if (grow) {
    const float mh = MarginH();
    const float mv = MarginV();
    // The caller's limits are for the whole box and lose their margins here. Where they contradict
    // each other the maximum wins: with w 400, wMax 300 and a margin of 8, the minimum starts at
    // 384, the wrap width becomes 284 and the minimum is lowered to 284. The heights are settled
    // the same way, so minimum never exceeds maximum when SetSize clamps.
    layout.fMinContentWidth = w - 2.0f * mh;
    if (layout.fWrapWidth < layout.fMinContentWidth) layout.fWrapWidth = layout.fMinContentWidth;
    layout.fWrapWidth = wMax - 2.0f * mh;
    if (layout.fMinContentWidth > layout.fWrapWidth) layout.fMinContentWidth = layout.fWrapWidth;
    layout.fMinHeight = h - 2.0f * mv;
    if (layout.fMaxHeight < layout.fMinHeight) layout.fMaxHeight = layout.fMinHeight;
    layout.fMaxHeight = hMax - 2.0f * mv;
    if (layout.fMinHeight > layout.fMaxHeight) layout.fMinHeight = layout.fMaxHeight;
    layout.fMaxVisibleLines = lines;
    iSizeChangedId = sizeChangedId;
    SetSize(w, h);
  } else {
    SetSize(w, h);
    // Taken from iWidth, so the size has to be set first. Room for the bar is kept whether it
    // shows or not: a box 300 wide with a bar of 12 wraps at 288, until an Update that finds no
    // visible bar widens the wrap to 300.
    layout.fWrapWidth = iWidth - GetVerticalBarThickness();
    if (layout.fMinContentWidth > layout.fWrapWidth) layout.fMinContentWidth = layout.fWrapWidth;
    iSizeChangedId = 0;
  }
  GetContent()->MarkLayoutDirty();
  SetAllowVerticalScroll(allowVerticalScroll);
  SetAllowHorizontalScroll(false);
  if (!bActivated) HideBarsAtRest();
  InvalidateAll(false);
}

// Switches the mode but sets no limits and no size: those already in the layout stay, and the next
// Update applies them. A growing box is not meant to scroll, so both directions are turned off.
void RGUIEditTextMultiline::SetGrowWithText(bool grow, int32_t sizeChangedId) {
  GetLayout().bGrowControlWithText = grow;
  iSizeChangedId = sizeChangedId;
  SetAllowVerticalScroll(false);
  SetAllowHorizontalScroll(false);
  InvalidateAll(false);
}

void RGUIEditTextMultiline::SetMinHeight(float h) {
  RTextLayoutMLineMFormat& layout = GetLayout();
  if (layout.fMinHeight == h) return;
  layout.fMinHeight = h;
  // Raising the minimum past the maximum lifts the maximum too, which keeps the pair ordered. It
  // must happen before SetHeight below, since that clamps to both. The three setters that follow
  // keep the same order of steps.
  if (h > layout.fMaxHeight) layout.fMaxHeight = h;
  GetContent()->MarkLayoutDirty();
  if (h > iHeight) SetHeight(h);
  InvalidateAll(false);
}

void RGUIEditTextMultiline::SetMinWidth(float w) {
  RTextLayoutMLineMFormat& layout = GetLayout();
  if (layout.fMinContentWidth == w) return;
  layout.fMinContentWidth = w;
  if (w > layout.fWrapWidth) layout.fWrapWidth = w;
  GetContent()->MarkLayoutDirty();
  if (w > iWidth) SetWidth(w);
  InvalidateAll(false);
}

void RGUIEditTextMultiline::SetMaximumWidth(float w) {
  RTextLayoutMLineMFormat& layout = GetLayout();
  // An unchanged limit is not enough to stop here: a box sized while growth was off may be wider
  // than the limit and must still be brought in.
  if (layout.fWrapWidth == w && iWidth <= w) return;
  layout.fWrapWidth = w;
  if (layout.fMinContentWidth > w) layout.fMinContentWidth = w;
  GetContent()->MarkLayoutDirty();
  if (iWidth > w) SetWidth(w);
  InvalidateAll(false);
}

void RGUIEditTextMultiline::SetMaximumHeight(float h) {
  RTextLayoutMLineMFormat& layout = GetLayout();
  // As for the width, a box taller than an unchanged limit goes on and is lowered.
  if (layout.fMaxHeight == h && iHeight <= h) return;
  layout.fMaxHeight = h;
  if (layout.fMinHeight > h) layout.fMinHeight = h;
  GetContent()->MarkLayoutDirty();
  if (iHeight > h) SetHeight(h);
  InvalidateAll(false);
}

float RGUIEditTextMultiline::GetMaximumWidth() const { return ReadLayout().fWrapWidth; }
float RGUIEditTextMultiline::GetMaximumHeight() const { return ReadLayout().fMaxHeight; }

// ---- Options ----

void RGUIEditTextMultiline::SetFormatButtonOptions(bool enabled, void* tool1, void* tool2,
                                                   void* tool3, uint16_t followAndClose,
                                                   float toolBarScale) {
  bFormatButtonEnabled = enabled;
  // Turning the button off drops the palettes as well. If a record exists the nulls are written to
  // it below, so the old ones do not come back when the button is turned on again.
  if (!enabled) tool1 = tool2 = tool3 = nullptr;
  // Boxes without palettes at the usual scale keep no record for them.
  if (tool1 || tool2 || tool3 || toolBarScale != 0.66f || pExtras) {
    RExtras& extras = Extras();
    extras.pToolObjects[0] = tool1;
    extras.pToolObjects[1] = tool2;
    extras.pToolObjects[2] = tool3;
    extras.fFormatToolBarScale = toolBarScale;
  }
  // Two flags packed in one number: the low byte is for following the selection, the high byte for
  // closing on typing. 0x0101 sets both, 0x0100 just the second.
  bFormatButtonFollowsSelection = (followAndClose & 0xff) != 0;
  bTypingClosesFormatToolBars = (followAndClose >> 8) != 0;
}

void RGUIEditTextMultiline::SetUseSnapshot(bool use) {
  bSnapshotUse = use;
  RGUIPanel::SetUseSnapshot(use, false);
}

void RGUIEditTextMultiline::RefreshSnapshot() {
  if (bSnapshotUse && !bActivated && !IsSnapshotShown()) RequestSnapshot(1.0f, 0);
}

void RGUIEditTextMultiline::SetBusy(bool on, const std::u16string& text) {
  RGUIControl* busy = GetBusyStrip();
  if (on) {
    // A strip that is still alive is left as it is, its text included: a new text needs the strip
    // turned off first.
    if (busy && IsControlAlive(busy)) return;
    busy = CreateControlByType(kBusyType, bUseDPI);
    if (!busy) return;
    Extras().pBusy = busy;
    busy->SetTextColor(GetTextColor());
    busy->SetBackgroundColor(cBackgroundColor);
    busy->SetText(text.c_str());
    busy->Update();
    AddChild(busy);
    return;
  }
  if (busy && IsControlLive(busy)) DeleteChild(busy);
  // Cleared even when the strip was already destroyed elsewhere, so that no stale pointer stays in
  // the record.
  if (pExtras) pExtras->pBusy = nullptr;
}

void RGUIEditTextMultiline::SetReadOnly(bool readOnly) {
  bReadOnly = readOnly;
  // Editing ends before activation is disabled, so the shared caret is hidden and the deactivation
  // is announced. bReadOnly is already set, so what runs during it sees a read-only box.
  if (readOnly && bActivated) SetActivated(false, nullptr, true, true);
  SetActivationEnabled(!readOnly);
  Invalidate();
}

void RGUIEditTextMultiline::SetVisible(bool bShow) {
  // The button may hang outside the box's children, where the panel's own call would not reach it.
  if (pFormatButton && IsControlAlive(pFormatButton)) pFormatButton->SetVisible(bShow);
  RGUIPanel::SetVisible(bShow);
  if (!bShow) ReleaseIdleParts();
}

void RGUIEditTextMultiline::SetHint(const std::u16string& text) {
  // No sprite is made just to hold an empty hint.
  if (text.empty() && !HintSprite()) {
    Invalidate();
    return;
  }
  Hint().SetText(text);
  Invalidate();
}

void RGUIEditTextMultiline::MoveCaretIfEditing(int position) {
  // The caret is shared by the editors: without this test an idle box would move the caret of the
  // one being edited.
  if (!bActivated || bReadOnly) return;
  GetContent()->SetCaretPosition(position);
}

RSpriteTextSingleline& RGUIEditTextMultiline::Hint() {
  std::unique_ptr<RSpriteTextSingleline>& hint = Extras().hint;
  if (!hint) {
    // Made hidden: the next layout pass places it before it can show.
    hint = std::make_unique<RSpriteTextSingleline>();
    hint->SetTextColor(RColorRGBA{170, 170, 170, 255});
    hint->layout.SetItalic(true);
    hint->SetVisible(false);
  }
  return *hint;
}

void RGUIEditTextMultiline::DropEmptyHint() {
  // Destroys the sprite, so a reference got from Hint() must not be kept across a call that may
  // end here.
  if (pExtras && pExtras->hint && pExtras->hint->GetText().empty()) pExtras->hint.reset();
}

void RGUIEditTextMultiline::PlaceHint(float height, float x, float y, bool hasText) {
  RSpriteTextSingleline* hint = HintSprite();
  // Tells whether there is a hint text at all, not whether it shows. PostTextChanged reads it to
  // decide if a change between empty and filled needs a new layout pass.
  bHintPresent = hint && !hint->GetText().empty();
  if (!hint) return;
  hint->SetTextHeight(height);
  hint->SetPosition(x, y);
  // Shown last, when height and position already hold, and over an empty box alone.
  hint->SetVisible(bHintPresent && !hasText);
}

void RGUIEditTextMultiline::SetKeepWarm(bool warm) {
  bKeepWarm = warm;
  // Turning it off frees nothing at once; the parts go at the next ReleaseIdleParts or
  // deactivation. Turning it on makes the bars, hint, record, content and GPU cache now, so that a
  // later activation finds them ready.
  if (!warm) return;
  EnsureScrollBars();
  Hint();
  Extras();
  GetContent()->layout.GpuCache();
  GetContent()->HoldCharRules();
}

void RGUIEditTextMultiline::ReleaseIdleParts() {
  // An active box needs its bars to scroll, so it gives up nothing even when it is hidden or
  // leaves the view.
  if (bKeepWarm || bActivated) return;
  ReleaseScrollBars();
  DropEmptyHint();
  if (MadeContent()) MadeContent()->layout.ReleaseGpuCache();
}

void RGUIEditTextMultiline::OnLeftView() {
  RGUIPanel::OnLeftView();
  ReleaseIdleParts();
}

void RGUIEditTextMultiline::SetAllowedChars(const std::u16string& chars) {
  GetContent()->SetAllowedChars(chars);
}
void RGUIEditTextMultiline::SetForbiddenChars(const std::u16string& chars) {
  GetContent()->SetForbiddenChars(chars);
}
std::u16string RGUIEditTextMultiline::GetAllowedChars() const {
  // Without a content no rule can have been set, so the answer is an empty string and none is made
  // for the question.
  return MadeContent() ? MadeContent()->GetAllowedChars() : std::u16string();
}
std::u16string RGUIEditTextMultiline::GetForbiddenChars() const {
  return MadeContent() ? MadeContent()->GetForbiddenChars() : std::u16string();
}

RRectF RGUIEditTextMultiline::GetRectScaled(const RRectF& origin, float scale) const {
  RRectF r;
  r.top = origin.top + iRelativeY / scale;
  r.left = origin.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

void RGUIEditTextMultiline::SetShowBackground(bool show) {
  if (show == bShowEditBackground) return;
  bShowEditBackground = show;
  // Two flags: the editor's own wish and what the panel shows now. They can differ, as when the
  // background shows during editing alone, so the panel is called just when it has something to
  // change.
  if (bShowBackground != show) {
    RGUIPanel::SetShowBackground(show);
    InvalidateAll(false);
  }
  Invalidate();
}

void RGUIEditTextMultiline::SetBackShape(int32_t type, const RColorRGBA& backColour,
                                         const RColorRGBA& frameColour,
                                         const RColorRGBA& shadowColour,
                                         const RColorRGBA& selectionColour, bool dropShadow,
                                         float frameThickness, float cornerPercent,
                                         int32_t cornerPosition, float cornerLength,
                                         uint8_t cornerBits) {
  // Kept here as well as in the panel: the caret's contrast, the busy strip and OnDeactivated read
  // the colour from this field.
  cBackgroundColor = backColour;
  RGUIPanel::SetBackShape(type, backColour, frameColour, shadowColour, selectionColour,
                          dropShadow, frameThickness, cornerPercent, cornerPosition, cornerLength,
                          cornerBits);
}

void RGUIEditTextMultiline::OnZoomStep() {
  // Only an edited box (which has its content) moves the anchor.
  if (MadeContent()) MadeContent()->UpdateTextEditAnchor();
}

// ---- Notifications ----

void RGUIEditTextMultiline::PostTextChanged() {
  // The hint shows only over an empty box: the layout pass that places it
  // runs again when the first character comes or the last one goes.
  if (const RSpriteTextSingleline* hint = HintSprite();
      hint && bHintPresent && hint->IsVisible() == HasText()) {
    Invalidate();
  }
  OnTextChanged();
  RInput::PostMessageFrom(pReceiver, iTextChangedId, this);
}

void RGUIEditTextMultiline::PostSelectionChanged() {
  RInput::PostMessageId(pReceiver, iSelectionChangedId);
}

void RGUIEditTextMultiline::PostFormatChanged() {
  RInput::PostMessageId(pReceiver, iFormatChangedId);
}

void RGUIEditTextMultiline::PostHandleMoved(RGUIControl* handle) {
  RInput::PostMessageFrom(pReceiver, iHandleMovedId, handle);
}

void RGUIEditTextMultiline::SendSizeChanged() {
  // Unlike the notifications above, this one is sent and not posted. Off the main thread it is
  // dropped, not put off, so a change made there is not announced by this call.
  if (iSizeChangedId == 0 || !RDevice::IsMainThread()) return;
  RInput::SendMessageFrom(pReceiver, iSizeChangedId, this);
}

// ---- Copies ----

void RGUIEditTextMultiline::Assign(const RGUIEditTextMultiline& other) {
  if (&other == this) return;
  fLastWidth = other.fLastWidth;
  fLastHeight = other.fLastHeight;
  if (RSpriteTextSingleline* hint = other.HintSprite()) {
    Hint() = *hint;
  } else if (RSpriteTextSingleline* own = HintSprite()) {
    // An existing sprite is emptied and not destroyed here; DropEmptyHint can take it later.
    own->SetText(u"");
  }
  bHintPresent = other.bHintPresent;
  iTextChangedId = other.iTextChangedId;
  iActivatedId = other.iActivatedId;
  iDeactivatedId = other.iDeactivatedId;
  iPressedId = other.iPressedId;
  iClickedId = other.iClickedId;
  iSelectionChangedId = other.iSelectionChangedId;
  iFormatChangedId = other.iFormatChangedId;
  iHandleMovedId = other.iHandleMovedId;
  iSizeChangedId = other.iSizeChangedId;
  // The copy reports to nobody until it is given a receiver of its own. CopyFromEditor differs in
  // this: it takes over the other's receiver.
  pReceiver = nullptr;
  bTwoFingerScroll = false;
  bSnapshotUse = other.bSnapshotUse;
  bReadOnly = other.bReadOnly;
  SetActivationEnabled(!bReadOnly);
  SetControlTextDiffuse(other.GetControlTextDiffuse());
  SetControlTextHeight(other.GetControlTextHeight());
  iScrollOnActivation = other.iScrollOnActivation;
  iScrollOnDeactivation = other.iScrollOnDeactivation;
  cBackgroundColor = other.cBackgroundColor;
  bShowEditBackground = other.bShowEditBackground;
  bShowBackgroundOnlyWhenActivated = other.bShowBackgroundOnlyWhenActivated;
  bPendingFormatShown = other.bPendingFormatShown;
  bFormatButtonEnabled = other.bFormatButtonEnabled;
  bFormatButtonFollowsSelection = other.bFormatButtonFollowsSelection;
  bTypingClosesFormatToolBars = other.bTypingClosesFormatToolBars;
  bActivateOnLongPress = other.bActivateOnLongPress;
  {
    void* const* tools = other.GetToolObjects();
    const float scale = other.GetFormatToolBarScale();
    // A copy of plain defaults makes no record, but an existing one is overwritten even with
    // defaults, or the target would keep its earlier palettes and scale.
    if (tools[0] || tools[1] || tools[2] || scale != 0.66f || pExtras) {
      RExtras& extras = Extras();
      for (int i = 0; i < 3; ++i) extras.pToolObjects[i] = tools[i];
      extras.fFormatToolBarScale = scale;
    }
  }
  bClipboardItemsInFormatToolBar = other.bClipboardItemsInFormatToolBar;
  // The copy owns no picker, button, strip or attached controls of the
  // other's: those are the other's own.
  GetContent()->Assign(*other.GetContent());
  InvalidateAll(false);
  SetPanelNotifications();
}

void RGUIEditTextMultiline::CopyFrom(const RGUIControl* other) {
  if (!other || other == this) return;
  // Other kinds of control have no text to take over in this way, so just the panel's properties
  // are copied.
  if (!other->IsEditTextMultiline() && !other->IsEditText()) {
    RGUIPanel::CopyFrom(other);
    return;
  }
  CopyFromEditor(*static_cast<const RGUIEditTextMultiline*>(other));
}

void RGUIEditTextMultiline::CopyFromEditor(const RGUIEditTextMultiline& other) {
  if (&other == this) return;
  RTextLayoutMLineMFormat& layout = GetLayout();
  const RTextLayoutMLineMFormat& source = other.ReadLayout();
  layout.SetText(source.sText);
  RTextEditState& state = RTextEditState::GetInstance();
  // The text under the caret was just replaced, so the same index is set again to place the caret
  // in the new one.
  if (bActivated && !bReadOnly) GetContent()->SetCaretPosition(state.GetCaretPosition());
  // The state's range may belong to another text: HighlightRange clamps it.
  GetContent()->HighlightRange(GetTextSelectionStart(), GetTextSelectionLength(),
                           RColorRGBA{255, 255, 150, 200});
  bReadOnly = other.bReadOnly;
  SetActivationEnabled(!bReadOnly);
  bShowBackgroundOnlyWhenActivated = other.bShowBackgroundOnlyWhenActivated;
  const RParagraphFormat paragraph = source.format.GetParagraphAt(0);
  layout.SetAlignment(paragraph.alignment);
  layout.SetSignificance(paragraph.significance);
  layout.SetTextHeight(source.format.GetTextHeightAt(0));
  GetContent()->SetAllowedChars(other.GetAllowedChars());
  GetContent()->SetForbiddenChars(other.GetForbiddenChars());
  RColorRGBA colour = other.GetTextColor();
  const bool white = colour.r == 255 && colour.g == 255 && colour.b == 255;
  const bool black = colour.r == 0 && colour.g == 0 && colour.b == 0;
  const bool dark = colour.r == 20 && colour.g == 20 && colour.b == 20;
  if (white || black || dark) colour.a = 254;
  layout.SetTextColor(colour);
  iTextChangedId = other.iTextChangedId;
  iActivatedId = other.iActivatedId;
  iDeactivatedId = other.iDeactivatedId;
  pReceiver = other.pReceiver;
  SetControlTextDiffuse(other.GetControlTextDiffuse());
  SetControlTextHeight(other.GetControlTextHeight());
  // The colour first: setting it switches the background by transparency,
  // and the copy must show it exactly when the other does.
  SetBackgroundColor(other.cBackgroundColor);
  SetShowBackground(other.bShowEditBackground);
  layout.SetFormat(source.format);
  // Margins and line spacing are not taken from the source: the copy gets 8 and 2, scaled where it
  // uses DPI itself.
  const float margin = bUseDPI ? DpiScaleX(8.0f) : 8.0f;
  SetMarginsAll(margin);
  layout.fLineSpacing = bUseDPI ? DpiScaleY(2.0f) : 2.0f;
  bPendingFormatShown = false;
  // Calls the control's copy directly and passes over the panel's. The notifications are set up
  // again after it, so the box goes on hearing its own scroll messages.
  RGUIControl::CopyFrom(&other);
  InvalidateAll(false);
  SetPanelNotifications();
}

// ---- Activation ----

bool RGUIEditTextMultiline::SetActivated(bool bActivate, RGUIControl* keep, bool bNotify,
                                         bool bInvalidate) {
  // Just the step from idle to active is refused. Deactivation passes through, which is how
  // SetReadOnly can close a box after setting bReadOnly.
  if (bActivate && !bActivated && (bReadOnly || !bActivationEnabled)) return false;
  return RGUIPanel::SetActivated(bActivate, keep, bNotify, bInvalidate);
}

bool RGUIEditTextMultiline::LastPressInsideContent() const {
  RRectF r = GetContent()->GetScreenRect(true, false);
  return RectContainsPoint(r, GetLastPointerPosition());
}

RPointF RGUIEditTextMultiline::ScreenToContent(const RPointF& point) {
  const RRectF r = GetContent()->GetScreenRect(true, false);
  // A scale of 0 or less counts as 1. The product undoes the division in GetRectScaled: with the
  // content's left at 100 and a scale of 2, a point at 150 is 100 units into the content.
  const float scale = GetContent()->fScreenScale > 0 ? GetContent()->fScreenScale : 1.0f;
  return {(point.x - r.left) * scale, (point.y - r.top) * scale};
}

void RGUIEditTextMultiline::ApplyScrollSetting(int32_t setting) {
  // 1 scrolls to the start and 2 to the end; other values leave the position alone.
  if (setting == 1) {
    ScrollToTopLeft();
  } else if (setting == 2) {
    ScrollToBottomRight();
  }
}

void RGUIEditTextMultiline::DeleteFormatButton() {
  if (pFormatButton && IsControlLive(pFormatButton)) {
    // As a child it is deleted through the panel, which also takes it from the list; elsewhere it
    // is left to DeleteLater. The pointer is cleared in both cases, so a new button can be made
    // right after.
    if (HasChild(pFormatButton)) {
      DeleteChild(pFormatButton);
    } else {
      pFormatButton->DeleteLater();
    }
  }
  pFormatButton = nullptr;
}

bool RGUIEditTextMultiline::OnActivated(bool byUser) {
  // Editing scrolls: the bars are there for as long as it lasts.
  EnsureScrollBars();
  RTextEditState& state = RTextEditState::GetInstance();
  // Comes before the controls are attached: the state is shared, and what it holds of another
  // content must not be carried into this one.
  state.ResetIfOtherContent(MadeContent());
  state.SetToolBarShown(false);
  state.SetGestureConsumed(false);
  state.AttachEditControls(MadeContent());

  if (!bReadOnly) state.GetCaretControl()->SetVisible(true);
  ApplyScrollSetting(iScrollOnActivation);
  ScrollIntoView();
  if (!IsSingleLineEdit()) {
    SetAllowVerticalScroll(true);
    SetShowVScrollOnlyWhileScrolling(false);
  }
  if (!bReadOnly) GetSoftKeyboardHandler().Poll();

  // Taken once, so that the replayed click and the word selection below use the same point.
  const RPointF press = GetLastPointerPosition();
  bool pressInside = false;
  if (byUser) {
    InvalidateAll(false);
    pressInside = LastPressInsideContent();
    // A press beside or below the text names no character, so the caret goes to the end. A press
    // inside is placed later by the replayed click.
    if (!pressInside) GetContent()->SetCaretPosition(GetContent()->GetTextLength());
    state.ClearSelection();
    GetContent()->ResetRenderCache();
  }
  if (bShowBackgroundOnlyWhenActivated) RGUIPanel::SetShowBackground(true);

  RInput::PostMessageFrom(pReceiver, iActivatedId, this);
  GetContent()->NotifySelectionChange(true);
  CloseFormatToolBars();
  if (bFormatButtonEnabled && !bReadOnly) {
    CreateFormatButton();
  } else {
    DeleteFormatButton();
  }

  if (byUser && pressInside) {
    // Both click records are cleared first, or the replayed click could be counted with the user's
    // press as a double click.
    ResetDoubleClick();
    GetContent()->ResetDoubleClick();
    SimulateClick(press);
    InvalidateAll(false);
    // The layout must be current before the caret is scrolled to, since that works from the
    // positions of the caret and the content.
    Update();
    ScrollCaretIntoView();
  }
  AddToTopLayer(this);
  if (pFormatButton && IsControlAlive(pFormatButton)) AddToTopLayer(pFormatButton);
  if (GetPressState().tLastPress != 0) {
    // SelectWordAt works in content units, while the press was taken in screen units.
    GetContent()->SelectWordAt(ScreenToContent(press), GetContent()->GetDefaultSelectionColor());
  }
  // What an undo of this editing goes back to.
  state.SaveEditStart(this);
  return true;
}

bool RGUIEditTextMultiline::OnDeactivated(bool byUser) {
  RTextEditState& state = RTextEditState::GetInstance();
  state.SetToolBarShown(false);
  state.SetGestureConsumed(false);
  state.GetCaretControl()->SetVisible(false);
  if (state.GetDelayedMenuEditor() == this) state.SetDelayedMenu(0, nullptr);

  // The companions count for one editing only, so the set is emptied as it ends.
  if (pExtras) pExtras->companions.clear();

  // With the context menu open, its flag is cleared and the background stays as it is. Otherwise
  // the box takes its own colour again, provided it shows a background at rest.
  if (state.IsContextMenuOpen()) {
    state.SetContextMenuOpen(false);
  } else if (bShowEditBackground && !bShowBackgroundOnlyWhenActivated) {
    RGUIPanel::SetBackgroundColor(cBackgroundColor);
  }
  ApplyScrollSetting(iScrollOnDeactivation);
  HideBarsAtRest();

  if (byUser) {
    if (GetShowScrollBarsOnlyIfActivated() && !IsSingleLineEdit()) {
      SetShowVScrollOnlyWhileScrolling(true);
    }
    InvalidateAll(false);
    {
      RSoftKeyboardHandler& keyboard = GetSoftKeyboardHandler();
      // The test and the clearing stand under one lock, so a thread that takes the same lock
      // cannot change bKeepRaised between them.
      RMutexLock lock(keyboard.mtxKeyboard);
      if (!keyboard.bKeepRaised) keyboard.Clear();
    }
    DeleteFormatButton();
    state.DetachEditControls();
    // At rest the background shows if it is wanted and not reserved for editing; this undoes what
    // OnActivated may have turned on.
    RGUIPanel::SetShowBackground(bShowEditBackground && !bShowBackgroundOnlyWhenActivated);
  }

  RInput::PostMessageFrom(pReceiver, iDeactivatedId, this);
  // Serves a deactivation not made by the user. After the branch above the pointer is already null
  // and the call does nothing.
  DeleteFormatButton();
  state.CommitPendingContent(MadeContent());
  QueueRemoveFromTopLayer(false);
  // A box at rest on screen keeps its text's GPU data; the bars and an
  // empty hint go.
  if (!bKeepWarm) {
    ReleaseScrollBars();
    DropEmptyHint();
  }
  // Last: the picture of the box at rest shows it as it now stands, without
  // the bars editing showed.
  if (bSnapshotUse) RequestSnapshot(1.0f, 0);
  return true;
}

void RGUIEditTextMultiline::HideBarsAtRest() {
  // A box that grows with its text shows the whole of it at rest: its
  // content with the margins around it is taller than the box, so a bar
  // shown for good (as editing shows it, OnActivated) would stand over the
  // text's end.
  if (IsSingleLineEdit() || !ReadLayout().bGrowControlWithText) return;
  SetShowVScrollOnlyWhileScrolling(true);
  // A bar being dragged is left alone, or it would vanish from under the pointer.
  if (pVerticalBar && pVerticalBar->bVisible && !pVerticalBar->IsDragging()) {
    pVerticalBar->SetHidden(true);
    Invalidate();
  }
}

// ---- Gestures ----

bool RGUIEditTextMultiline::OnPress(const RRectF&, float, float, float) {
  RInput::PostMessageFrom(pReceiver, iPressedId, this);
  return true;
}

bool RGUIEditTextMultiline::OnClick(const RRectF&, float, float, float) {
  RInput::PostMessageFrom(pReceiver, iClickedId, this);
  return true;
}

bool RGUIEditTextMultiline::OnRightClick(const RRectF& rect, float scale, float x, float y) {
  const bool handled = GetContent()->OnLongPress(rect, scale, x, y);
  // A right click takes the long press's path, but must not leave the gesture marked as consumed
  // afterwards.
  RTextEditState::GetInstance().SetGestureConsumed(false);
  return handled;
}

bool RGUIEditTextMultiline::OnLongPress(const RRectF& rect, float scale, float x, float y) {
  return GetContent()->OnLongPress(rect, scale, x, y);
}

bool RGUIEditTextMultiline::OnDoubleClick(const RRectF& rect, float scale, float x, float y) {
  return GetContent()->OnDoubleClick(rect, scale, x, y);
}

// ---- Layout pass and frame tick ----

void RGUIEditTextMultiline::Update() {
  // A hidden box does no layout, and so does not make its content here either.
  if (!IsShown()) return;
  RTextLayoutMLineMFormat& layout = GetLayout();
  const float mh = MarginH();
  const float mv = MarginV();
  if (layout.bGrowControlWithText) {
    const float minW = layout.fMinContentWidth + 2.0f * mh;
    const float maxW = layout.fWrapWidth + 2.0f * mh;
    const float minH = layout.fMinHeight + 2.0f * mv;
    const float maxH = layout.fMaxHeight + 2.0f * mv;
    auto resize = [&](float w, float h) {
      // Goes to the control's SetSize, past the box's own override, which would clamp once more.
      // Each test below reads the size the one before it left: with a minimum text height of 30
      // and a margin of 4, a box 20 high becomes 38.
      RGUIControl::SetSize(w, h);
      GetContent()->Invalidate();
    };
    if (iWidth < minW) resize(minW, iHeight);
    if (iHeight < minH) resize(iWidth, minH);
    if (iWidth > maxW) resize(maxW, iHeight);
    if (iHeight > maxH) resize(iWidth, maxH);
  } else {
    // The floor of 50 keeps a very narrow box from wrapping at nothing or less: a width of 40
    // still wraps at 50, while 300 with a visible bar of 12 wraps at 288. Minimum and wrap width
    // are then set equal.
    const float wrap = std::max(50.0f, iWidth - VisibleVBarWidth());
    // A difference too small to see must not cause a new layout in every pass.
    if (std::fabs(wrap - layout.fWrapWidth) >= 1e-6f) {
      layout.fMinContentWidth = wrap;
      layout.fWrapWidth = wrap;
      GetContent()->MarkLayoutDirty();
      GetContent()->Invalidate();
    }
  }

  // A new picture is asked for when the text needs a rebuild or the size differs from the last
  // pass, so a pass without changes costs none.
  if (GetContent()->bNeedsRebuild || iWidth != fLastWidth || iHeight != fLastHeight) {
    if (bSnapshotUse && !bActivated && !IsSnapshotShown()) RequestSnapshot(1.0f, 0);
    fLastWidth = iWidth;
    fLastHeight = iHeight;
  }

  const bool hasText = HasText();
  if (RGUIControl* busy = GetBusyStrip(); busy && IsControlAlive(busy)) {
    if (hasText) {
      busy->SetVisible(false);
    } else {
      busy->SetVisible(true);
      const float h = DpiScaleY(10.0f);
      busy->SetSize(iWidth, h);
      // The strip spans the width at mid-height: in a box 100 high a strip of 10 stands at 45.
      busy->SetPosition(0.0f, (iHeight - h) * 0.5f);
    }
  }

  const float textHeight = layout.format.GetTextHeightAt(0);
  if (IsSingleLineEdit()) {
    // On a single line the hint is two thirds of the text's height and centred: text of 24 in a
    // box of 40 gives a hint of 16 at 12. With more lines it has the full height and starts at the
    // margins, where the first line begins.
    const float hh = textHeight * 2.0f / 3.0f;
    PlaceHint(hh, mh, (iHeight - hh) * 0.5f, hasText);
  } else {
    PlaceHint(textHeight, mh, mv, hasText);
  }

  // A box that grows with its text takes its size from the lines before its
  // panel measures them: measured first, a content left from an earlier
  // size (the item's, a shorter text's) would overflow the box and make it
  // scroll bars it never shows.
  // The pass below measures the content as placed here: a measure of its
  // own for a changed height would be the same measure made twice.
  if (layout.bGrowControlWithText && !IsSingleLineEdit() && GetContent()->IsShown()) {
    GetContent()->LayoutIfDirty();
    GetContent()->FitToText(*this, false);
  }
  PlaceContent();
  const float heightBefore = GetContent()->iHeight;

  RGUIPanel::Update();
  // A pass that returned before measuring leaves the measure put off to it
  // to be made here (held off by a render job, it makes nothing either), so
  // that none stays due.
  if (bBoundsDue) UpdateContentBounds(true);
  // The pass above measures the lines; a box placed by their old height
  // (none yet, on a new box) would show them shifted and cut until some
  // later pass, which a box at rest may never get.
  if (GetContent()->iHeight != heightBefore) PlaceContent();

  if (bActivated && !FontDownloadPending()) {
    if (RGUIControl* busy = RTextEditState::GetInstance().GetBusyIndicator()) {
      busy->SetSize(iWidth, iHeight);
      busy->Update();
    }
  }
}

void RGUIEditTextMultiline::PlaceContent() {
  RGUITextMultilineContent* content = GetContent();
  const float contentHeight = content->iHeight;
  float top = 0.0f;
  // The panel measures the content with its margins around it: the last
  // line stands a bottom margin above the box's edge, or the box would
  // take a scroll bar for it.
  if (iHeight - fContentMarginY > contentHeight && contentAlignV == 2) {
    // In a box 100 high with a margin of 8 and a content of 40, bottom alignment puts the top at
    // 52. Centring, the setting made by Init, ignores the margin and gives 30.
    top = iHeight - fContentMarginY - contentHeight;
  } else if (iHeight > contentHeight && contentAlignV == 1) {
    top = (iHeight - contentHeight) * 0.5f;
  } else {
    // Reached when the text overflows or is aligned to the top: it starts at 0, and a position
    // target still standing is dropped so that it cannot pull the content away.
    content->SetRawTargetX(kNoTarget);
    content->SetRawTargetY(kNoTarget);
  }
  // Layout passes run often; the position is set just when it differs.
  if (content->iRelativeY != top) content->SetPosition(content->iRelativeX, top);
}

bool RGUIEditTextMultiline::Tick() {
  // The content must be among the children before the panel ticks them.
  if (!MadeContent()) MakeContent();
  const bool result = RGUIPanel::Tick();
  // The rest works on the shared caret, handles and timer, which would otherwise be ticked by idle
  // boxes as well.
  if (!bActivated) return result;
  RTextEditState& state = RTextEditState::GetInstance();
  if (!bReadOnly) {
    state.GetCaretControl()->Tick();
    state.GetStartHandle()->Tick();
    state.GetEndHandle()->Tick();
    state.GetCaretHandle()->Tick();
  }
  AutoScrollWhileDragging();

  const int64_t due = state.GetDelayedMenuDue();
  // A due time of 0 means that no menu waits. If the selection has gone by then, no menu opens,
  // but the entry is cleared all the same, or it would be tested again at each tick.
  if (due != 0 && state.GetDelayedMenuEditor() == this && RAppClock::GetFrameTime() >= due) {
    if (HasTextSelection()) ShowContextMenu();
    state.SetDelayedMenu(0, nullptr);
  }

  if (bSelectionChanged) {
    // The flag gathers the changes made since the last tick: however many there were, the button
    // moves once and the parent gets one message.
    bSelectionChanged = false;
    if (pFormatButton && IsControlAlive(pFormatButton)) {
      if (bActivated && bFormatButtonEnabled && bFormatButtonFollowsSelection) {
        pFormatButton->SetSize(DpiScaleX(58.0f), DpiScaleY(58.0f));
        PlaceFormatButton();
      }
      if (parent) RInput::PostMessageFrom(parent, kSelectionFollowedId, this);
    }
  }
  if (FontDownloadPending()) {
    if (RGUIControl* busy = state.GetBusyIndicator()) busy->Tick();
  }
  return result;
}

void RGUIEditTextMultiline::InvalidateAll(bool bRecurse) {
  RGUIControl::InvalidateAll(bRecurse);
  for (int i = 0; i < GetChildCount(); ++i) {
    // Goes one level down whatever bRecurse says, so the content is reached by a plain call too.
    if (RGUIControl* child = GetChild(i)) child->InvalidateAll(false);
  }
  // The picture, or the job still making it, shows the state before the change. It is dropped
  // first, so that the request below is for a new one.
  if (IsRenderJobRunning() || IsSnapshotShown()) DropSnapshot();
  if (bSnapshotUse && IsShown() && !IsRenderJobRunning()) RequestSnapshot(1.0f, 0);
}

// ---- Scrolling ----

bool RGUIEditTextMultiline::ScrollVerticallyBy(float delta) {
  EnsureScrollBars();
  const float before = GetVerticalScrollPosition();
  SetScrollPosition(GetHorizontalScrollPosition(), before + delta);
  // False when the position did not move, as at either end. Callers rely on this to do nothing
  // more.
  return GetVerticalScrollPosition() != before;
}

void RGUIEditTextMultiline::AutoScrollWhileDragging() {
  if (!bActivated) return;
  EnsureScrollBars();
  RTextEditState& state = RTextEditState::GetInstance();
  const bool pressDrag = state.IsPressDragSelecting();
  const bool handleDrag = state.IsDraggingAnyHandle();
  if (!pressDrag && !handleDrag) return;

  const RRectF r = GetScreenRect(true, false);
  const float height = r.bottom - r.top;
  // The strip at the top and bottom edge where scrolling starts is a fifth of the height for a
  // press drag and a sixth for a handle, but no less than 60 scaled units. At scale 1 a press drag
  // in a box 500 high gets 100, in one 200 high 60.
  const float zone = std::max(DpiScaleY(60.0f), height / (pressDrag ? 5.0f : 6.0f));
  const RPointF pointer = GetLastPointerPosition();
  float y = pointer.y;
  // For a handle the point tested lies one caret height above the pointer.
  if (!pressDrag) y -= state.GetCaretControl()->iHeight;
  const float pressY = GetContent()->GetScreenRect(true, false).top + state.GetPressPoint().y;

  const float topZoneBottom = r.top + zone;
  const float bottomZoneTop = r.bottom - zone;
  bool scrolled = false;
  // A press drag that began inside the strip does not scroll towards that edge, so selecting
  // within the first or last visible lines leaves the text still.
  if (y <= topZoneBottom && (!pressDrag || pressY > topZoneBottom)) {
    // The speed grows with the depth in the strip, between 1 and 7 units a tick: 2 deep gives 1,
    // 25 gives 5, 60 gives 7.
    const float step = std::clamp((topZoneBottom - y) / 5.0f, 1.0f, 7.0f);
    if (GetVerticalScrollPosition() > 0.0f) scrolled = ScrollVerticallyBy(-step);
  } else if (y >= bottomZoneTop && (!pressDrag || pressY < bottomZoneTop)) {
    const float step = std::clamp((y - bottomZoneTop) / 5.0f, 1.0f, 7.0f);
    // The page's lower end must lie above the end of the content: at position 300 with a page of
    // 200 and a total of 500 there is nothing left to scroll.
    if (GetVerticalScrollPosition() + pVerticalBar->GetPageSize() < pVerticalBar->GetTotal()) {
      scrolled = ScrollVerticallyBy(step);
    }
  }
  if (!scrolled) return;

  MutableLayoutState().tLastScrollActivity = RAppClock::GetFrameTime();
  ShowBarForScroll(pVerticalBar, false);
  if (pressDrag) {
    // The text has moved under a pointer that may be at rest, and no event would come to extend
    // the selection. A move at the same position is made up for it, with the message number the
    // handles know as a move.
    RInputEvent move;
    move.uMessage = 512;
    move.tTime = RAppClock::GetFrameTime();
    move.fX = pointer.x;
    move.fY = pointer.y;
    move.bHasPosition = true;
    RGUIPanel::HandleInput(rParentRect, fScreenScale > 0 ? fScreenScale : 1.0f, &move, false);
    return;
  }
  // Likewise for a handle: its drag command is run again with the last drag point, so the
  // selection follows the scrolled text. The end handle needs no test, since one of the three is
  // known to be dragged.
  RGUIControl* handle = nullptr;
  int32_t id = 0;
  if (state.IsDraggingCaretHandle()) {
    handle = state.GetCaretHandle();
    id = 107;
  } else if (state.IsDraggingStartHandle()) {
    handle = state.GetStartHandle();
    id = 101;
  } else {
    handle = state.GetEndHandle();
    id = 104;
  }
  RPointF drag = state.GetDragPoint();
  OnCommand(id, handle, &drag, nullptr);
}

void RGUIEditTextMultiline::ScrollCaretIntoView() {
  if (!bActivated) return;
  RTextEditState& state = RTextEditState::GetInstance();
  RGUIEditTextCursor* caret = state.GetCaretControl();
  bool scrolled = false;
  if (state.IsDraggingAnyHandle() && HasTextSelection() && !state.IsDraggingStartHandle() &&
      !state.IsDraggingEndHandle()) {
    EnsureScrollBars();
    // While the caret handle is dragged over a selection, the box scrolls just far enough. With
    // position 100 and page 200, a caret bottom at 320 scrolls by 20 and a caret top at 90 by -10.
    const float p = GetVerticalScrollPosition();
    const float g = pVerticalBar->GetPageSize();
    const float caretTop = GetContent()->iRelativeY + caret->iRelativeY;
    const float caretBottom = caretTop + caret->iHeight;
    if (caretBottom > p + g) {
      scrolled = ScrollVerticallyBy(caretBottom - (p + g));
    } else if (caretTop < p) {
      scrolled = ScrollVerticallyBy(caretTop - p);
    }
  } else if (caret->GetParent() == MadeContent()) {
    // The caret scrolls itself into view through its panels: this one
    // first, then each panel around it.
    constexpr float kMargin = 20.0f;
    constexpr float kSpeed = 1.5f;
    // Nested panels each have to bring the caret into their own view. Parents that are not scroll
    // containers are passed over, and the walk ends at the first control no longer alive.
    for (RGUIControl* c = this; c != nullptr && IsControlAlive(c); c = c->GetParent()) {
      RGUIPanel* panel = c->IsScrollContainer() ? dynamic_cast<RGUIPanel*>(c) : nullptr;
      if (!panel) continue;
      const bool moved = panel->ScrollToControl(caret, kMargin, kMargin, kMargin, kMargin, true,
                                                false, false, false, false, kSpeed, false, false);
      // A move of an outer panel does not count: the bar shown below is this box's own.
      if (panel == this) scrolled = moved;
    }
  }
  if (scrolled) {
    MutableLayoutState().tLastScrollActivity = RAppClock::GetFrameTime();
    ShowBarForScroll(pVerticalBar, false);
  }
}

// ---- Text properties ----

bool RGUIEditTextMultiline::SetText(const char16_t* text) {
  // Null counts as an empty text. The result tells whether the text really changed, and without a
  // change nothing is invalidated.
  const bool changed = GetLayout().SetText(text ? std::u16string_view(text) : std::u16string_view());
  if (changed) Invalidate();
  return changed;
}
// The queries read the layout the box has or would start with.
const char16_t* RGUIEditTextMultiline::GetText() const { return ReadLayout().sText.c_str(); }
int RGUIEditTextMultiline::GetTextLength() const {
  return static_cast<int>(ReadLayout().sText.size());
}
bool RGUIEditTextMultiline::HasText() const { return !ReadLayout().sText.empty(); }
// A box without a content has no text, so the answer is false.
bool RGUIEditTextMultiline::HasRtlText() const { return MadeContent() && MadeContent()->HasRtlText(); }
bool RGUIEditTextMultiline::UsesCjkFont() const { return ReadLayout().UsesCjkFont(); }
bool RGUIEditTextMultiline::UsesShapedFont() const { return ReadLayout().UsesShapedFont(); }

void RGUIEditTextMultiline::SetTextHeight(float height) {
  if (GetLayout().SetTextHeight(height)) Invalidate();
}
float RGUIEditTextMultiline::GetTextHeightAt(int pos) const {
  // Raised to 0 before the cast: -1 as an unsigned number would ask for position 4294967295. The
  // other position queries guard themselves in the same way.
  return ReadLayout().format.GetTextHeightAt(static_cast<uint32_t>(std::max(pos, 0)));
}
float RGUIEditTextMultiline::GetTextHeight() const { return GetTextHeightAt(0); }

void RGUIEditTextMultiline::SetTextColorRange(const RColorRGBA& colour, int start, int count) {
  // A range with a negative start or no length is refused before the cast, and before GetLayout
  // could make a content for it.
  if (start < 0 || count <= 0) return;
  GetLayout().SetTextColorRange(colour, static_cast<uint32_t>(start),
                                static_cast<uint32_t>(count));
  Invalidate();
}
void RGUIEditTextMultiline::SetTextColor(const RColorRGBA& colour) {
  // The setter for the whole text reports a change and skips the redraw without one; the range
  // setter above invalidates each time.
  if (GetLayout().SetTextColor(colour)) Invalidate();
}
RColorRGBA RGUIEditTextMultiline::GetTextColorAt(int pos) const {
  const RSpriteTextFormat& f = ReadLayout().format;
  return GetRunValueAt(f.mpTextColor, static_cast<uint32_t>(std::max(pos, 0)),
                       f.cDefaultTextColor);
}
RColorRGBA RGUIEditTextMultiline::GetTextColor() const { return GetTextColorAt(0); }

void RGUIEditTextMultiline::SetSelectionColorRange(const RColorRGBA& colour, int start,
                                                   int count) {
  if (start < 0 || count <= 0) return;
  GetLayout().SetSelectionColorRange(colour, static_cast<uint32_t>(start),
                                     static_cast<uint32_t>(count));
  Invalidate();
}
void RGUIEditTextMultiline::SetSelectionColor(const RColorRGBA& colour) {
  if (GetLayout().SetSelectionColor(colour)) Invalidate();
}
RColorRGBA RGUIEditTextMultiline::GetSelectionColorAt(int pos) const {
  // Without a colour at the position the answer is kNoColor and not a default from the format, as
  // it is for the text colour.
  return GetRunValueAt(ReadLayout().format.mpSelectionColor,
                       static_cast<uint32_t>(std::max(pos, 0)), RSpriteTextFormat::kNoColor);
}
RColorRGBA RGUIEditTextMultiline::GetSelectionColor() const { return GetSelectionColorAt(0); }

void RGUIEditTextMultiline::SetAlignment(int alignment) {
  GetLayout().SetAlignment(alignment);
  Invalidate();
}
int RGUIEditTextMultiline::GetAlignment() const {
  return ReadLayout().format.GetParagraphAt(0).alignment;
}

int RGUIEditTextMultiline::FindText(const std::u16string& text, int from, bool caseSensitive,
                                    bool forward) {
  return GetContent()->FindText(text, from, caseSensitive, forward);
}

void RGUIEditTextMultiline::ClearTextHighlights() {
  // The selection is shared, so an idle box must not clear the one of the active editor.
  if (bActivated) RTextEditState::GetInstance().ClearSelection();
  Invalidate();
}

void RGUIEditTextMultiline::AddTextHighlight(int start, int length, bool, const RColorRGBA* colour) {
  if (length == 0) return;
  // Without a colour given, the content's default selection colour is used.
  GetContent()->HighlightRange(start, length,
                           colour ? *colour : GetContent()->GetDefaultSelectionColor());
}

void RGUIEditTextMultiline::SetFontRange(const char16_t* name, int start, int count) {
  if (!name || start < 0 || count <= 0) return;
  GetLayout().SetFontRange(name, static_cast<uint32_t>(start), static_cast<uint32_t>(count));
  Invalidate();
}
void RGUIEditTextMultiline::SetFont(const char16_t* name) {
  if (!name) return;
  GetLayout().SetFont(name);
  Invalidate();
}
const char16_t* RGUIEditTextMultiline::GetFontNameAt(int pos) const {
  // The starting format names no font.
  return MadeContent() ? MadeContent()->GetFontNameAt(pos) : RSpriteTextFormat::DefaultFontName().c_str();
}
const char16_t* RGUIEditTextMultiline::GetFontName() const { return GetFontNameAt(0); }

// Each use makes a pair: a range setter that refuses bad ranges and invalidates each time, and a
// whole-text setter that invalidates just on a change. Name must be a method of the layout too,
// with the same pair of forms.
#define EDITOR_FLAG_RANGE(Name)                                                              \
  void RGUIEditTextMultiline::Name##Range(bool value, int start, int count) {                \
    if (start < 0 || count <= 0) return;                                                     \
    GetLayout().Name##Range(value, static_cast<uint32_t>(start), static_cast<uint32_t>(count)); \
    Invalidate();                                                                            \
  }                                                                                          \
  void RGUIEditTextMultiline::Name(bool value) {                                             \
    if (GetLayout().Name(value)) Invalidate();                                               \
  }
EDITOR_FLAG_RANGE(SetBold)
EDITOR_FLAG_RANGE(SetItalic)
EDITOR_FLAG_RANGE(SetUnderline)
EDITOR_FLAG_RANGE(SetStrikeOut)
#undef EDITOR_FLAG_RANGE

#define EDITOR_FLAG_GET(Name, Map)                                                        \
  bool RGUIEditTextMultiline::Name##At(int pos) const {                                   \
    return GetRunValueAt(ReadLayout().format.Map, static_cast<uint32_t>(std::max(pos, 0)), \
                         false);                                                          \
  }                                                                                       \
  bool RGUIEditTextMultiline::Name() const { return Name##At(0); }
EDITOR_FLAG_GET(GetBold, mpBold)
EDITOR_FLAG_GET(GetItalic, mpItalic)
EDITOR_FLAG_GET(GetUnderline, mpUnderline)
EDITOR_FLAG_GET(GetStrikeOut, mpStrikeOut)
#undef EDITOR_FLAG_GET

RSpriteTextFormat RGUIEditTextMultiline::GetTextFormat() const { return ReadLayout().format; }

void RGUIEditTextMultiline::SetTextFormat(const RSpriteTextFormat& format) {
  GetLayout().SetFormat(format);
  Invalidate();
}

// Hands out the content's own layout, making it if need be. The pointer stays owned by the
// content, and a change made through it is not followed by an Invalidate.
RTextLayoutBase* RGUIEditTextMultiline::GetTextLayout() const { return &GetLayout(); }

void RGUIEditTextMultiline::SetSignificance(int significance) {
  GetLayout().SetSignificance(significance);
  Invalidate();
}
int RGUIEditTextMultiline::GetSignificance() const {
  return ReadLayout().format.GetParagraphAt(0).significance;
}

uint64_t RGUIEditTextMultiline::GetUserChanges() const {
  return ReadLayout().format.uUserChanges;
}
void RGUIEditTextMultiline::SetUserChanges(uint64_t bits) {
  // Replaces the whole set of bits, while OrUserChanges adds to it: 1 set over 2 leaves 1, added
  // to 2 it gives 3. Neither invalidates the box.
  GetLayout().format.uUserChanges = bits;
}
void RGUIEditTextMultiline::OrUserChanges(uint64_t bits) {
  GetLayout().format.uUserChanges |= bits;
}
