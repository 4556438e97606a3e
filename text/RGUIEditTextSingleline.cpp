#include "text/RGUIEditTextSingleline.h"

#include <algorithm>
#include <cmath>

#include "foundation/RAppClock.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "render/RFontDownloadManager.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditSelector.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

// The record comes from the small-block pool, whose blocks are 8-byte aligned.
static_assert(alignof(RGUIEditTextSingleline) <= 8);

namespace {

constexpr int32_t kSingleLineType = 13;
constexpr uint32_t kTextReplacement = 99;
constexpr uint32_t kKeyDown = 256;
constexpr uint32_t kChar = 258;
constexpr uint32_t kMove = 512;
// No wrapping: the wrap width is out of reach of any line.
constexpr float kNoWrapWidth = 1e8f;

bool IsLineBreakOrTab(char16_t c) { return c == 13 || c == 10 || c == 9; }

}  // namespace

// ---- Construction ----

RGUIEditTextSingleline::RGUIEditTextSingleline(bool bUseDPI) : RGUIEditTextMultiline(bUseDPI) {
  Init();
}

RGUIEditTextSingleline::RGUIEditTextSingleline(RInput* receiver, bool bUseDPI)
    : RGUIEditTextMultiline(receiver, bUseDPI) {
  Init();
}

RGUIEditTextSingleline::~RGUIEditTextSingleline() = default;

void RGUIEditTextSingleline::Init() {
  bActivateOnLongPress = true;
  iEnterId = 0;
  iTabId = 0;
  ctControlType = kSingleLineType;
  SetAllowHorizontalScroll(true);
  SetShowScrollBarsOnlyIfActivated(true);
  SetShowHScrollOnlyWhileScrolling(true);
  SetAllowVerticalScroll(false);
  // Never wrapped, not even by a layout that runs before the first pass.
  GetLayout().fWrapWidth = kNoWrapWidth;
  GetContent()->MarkLayoutDirty();
  if (pHorizontalBar) OnScrollBarsMade();
  bShowBackgroundOnlyWhenActivated = false;
  SetUseSnapshot(false);
  // Format button off; follows the selection (low byte), typing does not
  // close tool bars (high byte).
  SetFormatButtonOptions(false, nullptr, nullptr, nullptr, 0x0001, 0.66f);
  ApplySkin();
}

void RGUIEditTextSingleline::OnScrollBarsMade() {
  pHorizontalBar->SetCurrentResource(u"GUI/ScrollBars/Mobile");
}

RGUIControl* RGUIEditTextSingleline::Create(bool bUseDPI) {
  return new RGUIEditTextSingleline(bUseDPI);
}

void RGUIEditTextSingleline::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  auto& to = static_cast<RGUIEditTextSingleline&>(target);
  const auto& from = static_cast<const RGUIEditTextSingleline&>(source);
  to.CopyFromEditor(from);
  to.iEnterId = from.iEnterId;
  to.iTabId = from.iTabId;
}

std::u16string RGUIEditTextSingleline::ToSingleLine(std::u16string text) {
  std::replace_if(text.begin(), text.end(), IsLineBreakOrTab, u' ');
  return text;
}

bool RGUIEditTextSingleline::SetText(const char16_t* text) {
  const std::u16string line = ToSingleLine(text ? std::u16string(text) : std::u16string());
  return RGUIEditTextMultiline::SetText(line.c_str());
}

// ---- Input ----

bool RGUIEditTextSingleline::HandleInput(const RRectF& rect, float scale,
                                         const RInputEvent* event, bool fromParent) {
  if (event == nullptr || !bVisible || !bEnabled) return false;
  const uint32_t message = event->uMessage;
  const uint32_t code = event->uParam;
  if (bActivated) {
    const bool enter = (message == kKeyDown && code == 13) ||
                       (message == kChar && (code == 13 || code == 10));
    const bool tab = (message == kKeyDown || message == kChar) && code == 9;
    if (enter) {
      // Sent at once: the receiver's answer is whether the key was handled.
      if (iEnterId != 0) return RInput::SendMessageFrom(pReceiver, iEnterId, this);
      SetActivated(false, nullptr, true, true);
      return true;
    }
    if (tab) {
      if (iTabId != 0) return RInput::SendMessageFrom(pReceiver, iTabId, this);
      return true;
    }
  }
  if (message == kTextReplacement &&
      std::any_of(event->sText.begin(), event->sText.end(), IsLineBreakOrTab)) {
    GetContent()->NotifySelectionChange(true);
    return true;
  }
  return RGUIEditTextMultiline::HandleInput(rect, scale, event, fromParent);
}

// ---- Layout pass ----

float RGUIEditTextSingleline::LineHeight() {
  RTextLayoutMLineMFormat& layout = GetLayout();
  GetContent()->LayoutIfDirty();
  // The first line: before the box's first pass the text may still be
  // wrapped at the editor's width.
  if (layout.mpLines.empty()) return layout.format.GetTextHeightAt(0);
  return layout.mpLines.begin()->second.height;
}

void RGUIEditTextSingleline::Update() {
  if (!IsShown()) return;
  RTextLayoutMLineMFormat& layout = GetLayout();

  // The line's height centres it: the margins take what is left.
  const float m = std::max(2.0f, (iHeight - LineHeight()) * 0.5f);
  if (fContentMarginX != m || fContentMarginY != m) SetContentMargins(m, m);

  // One line that never wraps, at least as wide as the box inside its
  // margins. Marked dirty only when a width changed: a relayout at every
  // pass would cost the whole line each frame.
  bool dirty = false;
  if (layout.fWrapWidth != kNoWrapWidth) {
    layout.fWrapWidth = kNoWrapWidth;
    if (layout.fMinContentWidth > layout.fWrapWidth) layout.fMinContentWidth = layout.fWrapWidth;
    dirty = true;
  }
  const float minWidth = std::max(0.0f, iWidth - 2.0f * m);
  if (layout.fMinContentWidth != minWidth) {
    layout.fMinContentWidth = minWidth;
    if (layout.fWrapWidth < minWidth) layout.fWrapWidth = minWidth;
    dirty = true;
  }
  if (dirty) GetContent()->MarkLayoutDirty();

  // Right-to-left text aligns right, left-to-right text left.
  const RParagraphFormat paragraph = layout.format.GetParagraphAt(0);
  const int wanted = paragraph.rtl ? 2 : 0;
  if (paragraph.alignment != wanted) {
    layout.SetAlignment(wanted);
    InvalidateAll(false);
  }

  if (bNeedsRebuild && bSnapshotUse && !bActivated && !IsSnapshotShown()) {
    RequestSnapshot(1.0f, 0);
  }

  const bool hasText = HasText();
  if (RGUIControl* busy = GetBusyStrip(); busy && IsControlAlive(busy)) {
    if (hasText) {
      busy->SetVisible(false);
    } else {
      busy->SetVisible(true);
      const float h = DpiScaleY(10.0f);
      busy->SetSize(iWidth, h);
      busy->SetPosition(0.0f, (iHeight - h) * 0.5f);
    }
  }
  const float hintHeight = layout.format.GetTextHeightAt(0) * 2.0f / 3.0f;
  PlaceHint(hintHeight, m, (iHeight - hintHeight) * 0.5f, hasText);

  RGUIPanel::Update();

  if (bActivated && !RFontDownloadManager::GetInstance().IsDownloading()) {
    if (RGUIControl* busy = RTextEditState::GetInstance().GetBusyIndicator()) {
      busy->SetSize(iWidth, iHeight);
      busy->Update();
    }
  }
}

// ---- Horizontal scrolling ----

bool RGUIEditTextSingleline::ScrollHorizontallyBy(float delta) {
  EnsureScrollBars();
  const float before = GetHorizontalScrollPosition();
  SetScrollPosition(before + delta, GetVerticalScrollPosition());
  return GetHorizontalScrollPosition() != before;
}

void RGUIEditTextSingleline::AutoScrollWhileDragging() {
  if (!bActivated) return;
  EnsureScrollBars();
  RTextEditState& state = RTextEditState::GetInstance();
  const bool pressDrag = state.IsPressDragSelecting();
  const bool handleDrag = state.IsDraggingAnyHandle();
  if (!pressDrag && !handleDrag) return;

  const RRectF r = GetScreenRect(true, false);
  const float width = r.right - r.left;
  const float zone = std::max(DpiScaleX(60.0f), width / (pressDrag ? 5.0f : 6.0f));
  const RPointF pointer = GetLastPointerPosition();
  float x = pointer.x;
  if (!pressDrag) x -= state.GetCaretControl()->iWidth;

  const float leftZoneEnd = r.left + zone;
  const float rightZoneStart = r.right - zone;
  const float position = GetHorizontalScrollPosition();
  const RGUIScrollBarV& bar = *pHorizontalBar;
  bool scrolled = false;
  if (x <= leftZoneEnd) {
    const float step = std::clamp((leftZoneEnd - x) / 10.0f, 1.0f, 7.0f);
    if (position > bar.GetMinimum()) scrolled = ScrollHorizontallyBy(-step);
  } else if (x >= rightZoneStart) {
    const float step = std::clamp((x - rightZoneStart) / 10.0f, 1.0f, 7.0f);
    if (position + bar.GetPageSize() < bar.GetMinimum() + bar.GetTotal()) {
      scrolled = ScrollHorizontallyBy(step);
    }
  }
  if (!scrolled) return;

  MutableLayoutState().tLastScrollActivity = RAppClock::GetFrameTime();
  ShowBarForScroll(pHorizontalBar, true);
  if (pressDrag) {
    // The selection follows the pointer over the text that scrolled in.
    RInputEvent move;
    move.uMessage = kMove;
    move.tTime = RAppClock::GetFrameTime();
    move.fX = pointer.x;
    move.fY = pointer.y;
    move.bHasPosition = true;
    RGUIPanel::HandleInput(rParentRect, fScreenScale > 0 ? fScreenScale : 1.0f, &move, false);
    return;
  }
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

void RGUIEditTextSingleline::ScrollCaretIntoView() {
  if (!bActivated) return;
  EnsureScrollBars();
  RTextEditState& state = RTextEditState::GetInstance();
  RGUIEditTextCursor* caret = state.GetCaretControl();
  if (caret->GetParent() != GetContent()) return;
  const float p = GetHorizontalScrollPosition();
  const float g = pHorizontalBar->GetPageSize();
  if (g <= 0.0f) return;
  // The caret's target: it may still be gliding to where it belongs.
  const float left = GetContent()->GetTargetX() + caret->GetTargetX();
  const float right = left + caret->iWidth;
  bool scrolled = false;
  if (state.IsDraggingAnyHandle() && HasTextSelection() && !state.IsDraggingStartHandle() &&
      !state.IsDraggingEndHandle()) {
    // The dragged caret handle: its right edge stays inside the page.
    if (right > p + g) {
      scrolled = ScrollHorizontallyBy(right - (p + g));
    } else if (right < p) {
      scrolled = ScrollHorizontallyBy(right - p);
    }
  } else {
    const float margin = bUseDPI ? DpiScaleX(20.0f) : 20.0f;
    float delta = 0.0f;
    if (right + margin > p + g) delta = right + margin - (p + g);
    // A page too narrow for the caret and both margins keeps its left side.
    if (left - margin < p + delta) delta = left - margin - p;
    if (delta != 0.0f) scrolled = ScrollHorizontallyBy(delta);
  }
  if (scrolled) {
    MutableLayoutState().tLastScrollActivity = RAppClock::GetFrameTime();
    ShowBarForScroll(pHorizontalBar, true);
  }
}
