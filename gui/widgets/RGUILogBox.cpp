/*
 * A scrolling text log built as a shell around one list view, which holds the lines, colours,
 * margins and scroll bar. Property calls go on to the list, while drawing, export and input first
 * turn the box's place into a rectangle for it. The list is not added as a child, so Update, Tick
 * and Draw each have to call it themselves. bAutoScroll decides whether new lines and full layouts
 * bring the newest line into view. The user's scrolling sets it again: through OnCommand for the
 * bar itself, and through HandleInput and SettleUserScroll for wheel, drag and fling.
 */
#include "gui/widgets/RGUILogBox.h"

#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"

namespace {
constexpr uint32_t kWheel = 522;
}  // namespace

RGUILogBox::RGUILogBox(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  // The box passes itself as receiver, so the list's select and scroll commands arrive in
  // OnCommand.
  pList = new RGUIListView(kListSelectCommand, kListScrolledCommand, this, bUseDPI);
  // Rows go to their places at once: a log scrolls too often to animate.
  pList->bAnimateMoves = false;
  pList->SetMaxLines(kDefaultMaxLines);
  pList->parent = this;
  pList->SetItemMargins(1, 0, 1, 0);
  // The list's back shape has no outline of its own: without one the log's
  // background colour would never show.
  pList->pBackShape->SetType(RGUIShape::kRect);
}

RGUILogBox::~RGUILogBox() {
  // The box owns the list: it was made with new in the constructor and is freed here.
  delete pList;
  pList = nullptr;
}

RGUIControl* RGUILogBox::Create(bool bUseDPI) { return new RGUILogBox(bUseDPI); }

void RGUILogBox::CopyLogBox(RGUIControl& target, const RGUIControl& source) {
  // The casts are not checked at run time: both controls must be log boxes.
  static_cast<RGUILogBox&>(target).CopyProperties(static_cast<const RGUILogBox&>(source));
}

void RGUILogBox::CopyProperties(const RGUILogBox& other) {
  if (&other == this) return;
  pList->CopyProperties(*other.pList);
  // The copied list would report to the other box.
  pList->parent = this;
  pList->SetReceiver(this);
  RGUIControl::CopyFrom(&other);
}

// ---------------------------------------------------------------------------
// Lines.

void RGUILogBox::SetSkin(const std::u16string& path) { SetCurrentResource(path); }

// Does without a scroll bar if the list has none; the list is laid out again in either case.
void RGUILogBox::ScrollToNewest() {
  if (RGUIScrollBarV* bar = pList->GetVBar()) bar->ScrollToEnd();
  pList->Invalidate();
}

RGUIStaticText* RGUILogBox::AddLine(const std::u16string& text) {
  auto* line = new RGUIStaticText(bUseDPI);
  line->SetText(text.c_str());
  // New rows take the list's colour, so that a colour set on the log holds
  // for the lines still to come.
  line->SetTextColor(pList->GetTextColor());
  pList->AddItem(line, 0);
  // Scrolls only while the log is being followed, so a user reading older lines is not pulled away
  // from them.
  if (bAutoScroll) ScrollToNewest();
  Invalidate();
  return line;
}

RGUIStaticText* RGUILogBox::AddLine(const char16_t* text) {
  // A null pointer adds a line with empty text.
  return AddLine(std::u16string(text ? text : u""));
}

// Unlike AddLine, it sets no text and does not scroll to the end.
RGUIStaticText* RGUILogBox::AddEmptyLine() {
  auto* line = new RGUIStaticText(bUseDPI);
  line->SetTextColor(pList->GetTextColor());
  pList->AddItem(line, 0);
  Invalidate();
  return line;
}

// Trims the whole text first and then adds one line for each piece, so "a\nb" makes two rows. If
// the split reports failure, no line is added.
void RGUILogBox::AddText(const std::u16string& text) {
  std::u16string trimmed = RStringUtils::Trimmed(text);
  std::vector<std::u16string> lines;
  if (RStringUtils::SplitLines(trimmed, lines, false)) {
    for (const std::u16string& line : lines) AddLine(line);
  }
  if (bAutoScroll) ScrollToNewest();
  Invalidate();
}

void RGUILogBox::AddText(const char16_t* text) {
  AddText(std::u16string(text ? text : u""));
}

bool RGUILogBox::RemoveLine(uint32_t index) {
  // Checked before the list is asked for the item. The index is unsigned, so a negative number
  // passed in turns into a huge one and is refused as well.
  if (index >= GetLineCount()) return false;
  const bool removed = pList->RemoveItem(pList->GetItem(index));
  Invalidate();
  return removed;
}

bool RGUILogBox::RemoveLastLine() {
  const uint32_t count = GetLineCount();
  // Without this, count - 1 would wrap round to 4294967295 on an empty log.
  if (count == 0) return false;
  return RemoveLine(count - 1);
}

void RGUILogBox::Clear() {
  pList->ClearItems();
  Invalidate();
}

uint32_t RGUILogBox::GetLineCount() const { return static_cast<uint32_t>(pList->GetItemCount()); }

void RGUILogBox::SetMaxLines(uint32_t count) { pList->SetMaxLines(count); }

uint32_t RGUILogBox::GetMaxLines() const { return pList->GetMaxLines(); }

// ---------------------------------------------------------------------------
// Input, commands, layout and ticks.

RRectF RGUILogBox::OwnRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

bool RGUILogBox::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                             bool fromParent) {
  (void)fromParent;
  // Written as a negated comparison so that NaN is refused along with zero and negative scales;
  // OwnRect divides by the scale.
  if (event == nullptr || !bVisible || !(scale > 0)) return false;
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  RGUIScrollBarV* bar = pList->GetVBar();
  // The list's bar turns the wheel only inside its wheel rectangle, which
  // the list itself never sets: the log's own rectangle is it.
  if (bar && event->uMessage == kWheel) bar->SetWheelRect(own);
  // The bar's state before the list sees the event. Comparing it afterwards shows whether the
  // event scrolled: a position going from 100 to 60 counts, a plain click that moves nothing does
  // not.
  const float position = bar ? bar->GetPosition() : 0;
  const float target = bar ? bar->GetTargetPosition() : 0;
  const float fling = bar ? bar->GetFlingVelocity() : 0;
  if (pList->HandleInput(own, scale, event, true)) {
    // Wheel steps, drags of the rows and flings move the bar without its
    // user mark: they are the user's scrolls all the same.
    if (bar && (bar->GetPosition() != position || bar->GetTargetPosition() != target ||
                bar->GetFlingVelocity() != fling)) {
      // Only noted here, as the bar may still be moving; SettleUserScroll decides once it has come
      // to rest.
      bUserScrollPending = true;
    }
    return true;
  }
  return RGUIControl::HandleInput(own, scale, event, true);
}

bool RGUILogBox::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)sender;
  (void)data1;
  (void)data2;
  if (id == kListScrolledCommand) {
    RGUIScrollBarV* bar = pList->GetVBar();
    // Moving the bar away from the end stops the following, and bringing it back near the end
    // starts it again. Scrolls made by the program lack the user mark and change nothing.
    if (bar && bar->WasChangedByUser()) bAutoScroll = bar->IsNearEnd();
    return true;
  }
  // Selecting a line has no effect but is reported as handled; any other id returns false.
  return id == kListSelectCommand;
}

void RGUILogBox::SettleUserScroll() {
  if (!bUserScrollPending) return;
  RGUIScrollBarV* bar = pList->GetVBar();
  if (bar == nullptr) {
    bUserScrollPending = false;
    return;
  }
  // Waits for a later tick while the bar still moves. Judged halfway, a fling towards the end
  // would wrongly count as leaving it.
  if (bar->IsAnimating() || bar->GetFlingVelocity() != 0) return;
  bAutoScroll = bar->IsNearEnd();
  bUserScrollPending = false;
}

void RGUILogBox::Update() {
  if (!bVisible) return;
  pList->SetPosition(0, 0);
  pList->SetSize(iWidth, iHeight);
  pList->SetItemContentHeight(pList->GetTextHeight());
  RGUIControl::Update();
  // Has to be read before the list's Update, which may change both the rebuild flag and the bar's
  // position that the answer depends on.
  const bool follow = FollowsThroughRebuild();
  pList->Update();
  if (follow) KeepNewestInView();
}

bool RGUILogBox::Tick() {
  const bool result = RGUIControl::Tick();
  TickChildren();
  // The list's Tick can lay it out too, so the same question is asked before it as in Update.
  const bool follow = FollowsThroughRebuild();
  pList->Tick();
  if (follow) KeepNewestInView();
  // Comes last, so that it judges the bar after this tick's movement.
  SettleUserScroll();
  return result;
}

bool RGUILogBox::FollowsThroughRebuild() const {
  RGUIScrollBarV* bar = pList->GetVBar();
  // True only when a rebuild is due, the log is being followed and the bar is already near its
  // end; a log scrolled up is left where it is.
  return bAutoScroll && pList->bNeedsRebuild && bar != nullptr && bar->IsNearEnd();
}

void RGUILogBox::KeepNewestInView() {
  // The list's full layout starts again from its top: a followed log stays
  // at its newest line through it.
  if (RGUIScrollBarV* bar = pList->GetVBar()) bar->ScrollToEnd();
  // A second Update places the rows for the new scroll position.
  pList->Update();
}

// ---------------------------------------------------------------------------
// Drawing and export: the list in the box's frame.

void RGUILogBox::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  // The list draws at 0, 0 of the box, so the rectangle is moved to the box for the call and
  // restored for the caller.
  rect = OwnRect(saved, scale);
  pList->Draw(rect, scale);
  rect = saved;
}

void RGUILogBox::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  // Export goes by bVisible and not by IsShown, so a box that is only fading out is left out.
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  pList->ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUILogBox::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                           RPdfPage* page) {
  if (!bVisible) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  pList->ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// Properties: the list holds them.

void RGUILogBox::Invalidate() {
  pList->Invalidate();
  RGUIControl::Invalidate();
}

void RGUILogBox::InvalidateAll(bool bRecurse) {
  // The recursion flag goes to the base class only; the list always gets false.
  pList->InvalidateAll(false);
  RGUIControl::InvalidateAll(bRecurse);
}

void RGUILogBox::SetCurrentResource(const std::u16string& path) {
  sCurrentResource = path;
  pList->SetCurrentResource(path);
  Invalidate();
}

bool RGUILogBox::IsScrollable() const { return pList->IsScrollable(); }

RGUIControl* RGUILogBox::GetHorizontalScrollBar() const { return pList->GetHorizontalScrollBar(); }

RGUIControl* RGUILogBox::GetVerticalScrollBar() const { return pList->GetVerticalScrollBar(); }

void RGUILogBox::SetVisible(bool bShow) {
  pList->SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// Remains true while the list is still fading out, so that Draw can finish the fade.
bool RGUILogBox::IsShown() const { return bVisible || pList->IsShown(); }

void RGUILogBox::SetFade(bool fade) {
  pList->SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUILogBox::SetMargins(float top, float left, float bottom, float right) {
  // The order is top, left, bottom, right, not left first.
  SetMarginsRect(RRectF{top, left, bottom, right});
}

void RGUILogBox::SetMarginsRect(const RRectF& margins) {
  pList->SetMarginsRect(margins);
  Invalidate();
}

const RRectF* RGUILogBox::GetMargins() { return pList->GetMargins(); }

float RGUILogBox::GetItemTopAt(float x, float y) { return pList->GetItemTopAt(x, y); }

void RGUILogBox::SetTextHeight(float height) {
  pList->SetTextHeight(height);
  Invalidate();
}

float RGUILogBox::GetTextHeight() const { return pList->GetTextHeight(); }

float RGUILogBox::GetTextWidth(int index) { return pList->GetTextWidth(index); }

// AddLine and AddEmptyLine read this colour back from the list for each new row.
void RGUILogBox::SetTextColor(const RColorRGBA& colour) { pList->SetTextColor(colour); }

RColorRGBA RGUILogBox::GetTextColor() const { return pList->GetTextColor(); }

void RGUILogBox::SetAlpha(int alpha) {
  // Compared with the list's alpha, which GetAlpha returns. When they are equal, neither the list
  // nor the base class is touched.
  if (alpha == GetAlpha()) return;
  pList->SetAlpha(alpha);
  RGUIControl::SetAlpha(alpha);
}

uint8_t RGUILogBox::GetAlpha() const { return pList->GetAlpha(); }

void RGUILogBox::SetColor(const RColorRGBA& colour) {
  // Kept in both places, but GetColor answers from the list.
  pList->SetColor(colour);
  RGUIControl::SetColor(colour);
}

RColorRGBA RGUILogBox::GetColor() const { return pList->GetColor(); }

void RGUILogBox::SetBackgroundAlpha(int alpha) { pList->SetBackgroundAlpha(alpha); }

uint8_t RGUILogBox::GetBackgroundAlpha() const { return pList->GetBackgroundAlpha(); }

void RGUILogBox::SetBackgroundColor(const RColorRGBA& colour) {
  // Held by the list alone; the box keeps no background colour of its own.
  pList->SetBackgroundColor(colour);
}

RColorRGBA RGUILogBox::GetBackgroundColor() const { return pList->GetBackgroundColor(); }

void RGUILogBox::StoreBackgroundColor(const RColorRGBA& colour) {
  pList->StoreBackgroundColor(colour);
}

RColorRGBA RGUILogBox::GetStoredBackgroundColor() const {
  return pList->GetStoredBackgroundColor();
}
