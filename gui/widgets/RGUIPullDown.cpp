/*
 * Ties a list of menu entries to a single line of text through command ids. OnClick hands the
 * entries to a context menu; the id of the chosen one arrives in OnCommand, which turns it back
 * into an index and shows that entry's text. The methods that edit the list therefore have to keep
 * each id at index + 1. Geometry is worked out in Update alone, when the size differs from the
 * last pass or a flag asks for it, and drawing and both exports place the same parts through
 * OwnRect.
 */
#include "gui/widgets/RGUIPullDown.h"

#include <algorithm>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

RGUIPullDown::RGUIPullDown(bool bUseDPIValue)
    : RGUIControl(kType, bUseDPIValue), text(std::make_unique<RSpriteTextSingleline>()) {
  commandReceiver = this;
  // A virtual call from a constructor stops at this class, so an override in a derived class does
  // not run here.
  ApplySkin();
}

RGUIPullDown::~RGUIPullDown() = default;

RGUIControl* RGUIPullDown::Create(bool bUseDPI) { return new RGUIPullDown(bUseDPI); }

void RGUIPullDown::CopyPullDown(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIPullDown&>(target).CopyProperties(static_cast<const RGUIPullDown&>(source));
}

void RGUIPullDown::CopyProperties(const RGUIPullDown& other) {
  if (&other == this) return;
  background = other.background;
  *text = *other.text;
  items = other.items;
  for (RGUIMenuItem& item : items) {
    // Without this, a choice made in the copy's drop list would change the source. Entries with
    // another receiver, or none, keep it.
    if (item.target == &other) item.target = this;
  }
  RGUIControl::CopyFrom(&other);
  // Set after CopyFrom, so that the copy is its own receiver whatever the common properties bring
  // along.
  commandReceiver = this;
  Invalidate();
}

float RGUIPullDown::SX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIPullDown::SY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// ---------------------------------------------------------------------------
// Entries.

void RGUIPullDown::Renumber() {
  // OnCommand subtracts 1 from the id, so gaps would select the wrong entry. Removing the middle
  // of ids 1, 2, 3 leaves 1, 3, which become 1, 2.
  for (size_t i = 0; i < items.size(); ++i) items[i].iCommand = static_cast<int>(i) + 1;
}

void RGUIPullDown::SetItemList(const std::vector<std::u16string>& texts) {
  items.clear();
  for (const auto& t : texts) AddItem(t);
  Invalidate();
}

void RGUIPullDown::SetItemArray(const std::u16string* texts, size_t count) {
  items.clear();
  // A null array only empties the list, whatever the count says.
  for (size_t i = 0; texts && i < count; ++i) AddItem(texts[i]);
  Invalidate();
}

void RGUIPullDown::InsertItem(const std::u16string& sText, uint32_t index) {
  if (index >= items.size()) {
    AddItem(sText);
    return;
  }
  // The id 0 is a placeholder that Renumber replaces at once, along with the ids of the entries
  // that moved up.
  items.insert(items.begin() + index,
               RGUIMenuItem::ConstructFromSpec(u"", sText, 0, this, true, true, u""));
  Renumber();
  Invalidate();
}

void RGUIPullDown::AddItem(const std::u16string& sText) {
  // The size is read before the entry is appended, so size + 1 is the new entry's index + 1.
  items.push_back(RGUIMenuItem::ConstructFromSpec(u"", sText, static_cast<int>(items.size()) + 1,
                                                  this, true, true, u""));
  Invalidate();
}

void RGUIPullDown::RemoveItem(uint32_t index) {
  if (index >= items.size()) return;
  items.erase(items.begin() + index);
  Renumber();
  Invalidate();
}

void RGUIPullDown::ClearItems() {
  items.clear();
  Invalidate();
}

void RGUIPullDown::SelectIndex(uint32_t index) {
  if (index >= items.size()) return;
  uSelectedIndex = index;
  text->SetText(items[index].sText);
  Invalidate();
}

std::u16string RGUIPullDown::GetSelectedText() const {
  if (uSelectedIndex >= items.size()) return {};
  return items[uSelectedIndex].sText;
}

// ---------------------------------------------------------------------------
// Input and commands.

RRectF RGUIPullDown::OwnRect(const RRectF& rect, float scale) const {
  // Offsets and sizes are divided by scale: x 40 and width 200 at scale 2 give a left edge 20 into
  // the parent's rectangle and a right edge 100 beyond it.
  RRectF r;
  r.left = rect.left + iRelativeX / scale;
  r.top = rect.top + iRelativeY / scale;
  r.right = r.left + iWidth / scale;
  r.bottom = r.top + iHeight / scale;
  return r;
}

bool RGUIPullDown::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                               bool fromParent) {
  if (!bVisible || event == nullptr) return false;
  const RRectF own = OwnRect(rect, scale);
  if (!InputHitsRect(own, event)) return false;
  return RGUIControl::HandleInput(own, scale, event, fromParent);
}

bool RGUIPullDown::OnPress(const RRectF&, float, float, float) { return bPointerInside; }

bool RGUIPullDown::OnClick(const RRectF&, float, float, float) {
  auto* menu = new RGUIContextMenu(true);
  menu->AddItems(items);
  menu->SetTextHeight(SY(20));
  menu->ShowForPullDown(this, true, true, true, true, true, false, true, false);
  return false;
}

bool RGUIPullDown::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  // Widening to 64 bits before the subtraction keeps even the smallest int from overflowing. Id 1
  // gives index 0; an id of 0 or below, or beyond the list, is refused.
  const int64_t index = static_cast<int64_t>(id) - 1;
  if (index < 0 || index >= static_cast<int64_t>(items.size())) return false;
  uSelectedIndex = static_cast<uint32_t>(index);
  // Two entries may share a text: the index has already moved then, though SetText finds nothing
  // to change, so its result is not passed on.
  SetText(items[uSelectedIndex].sText.c_str());
  return true;
}

// ---------------------------------------------------------------------------
// Text.

bool RGUIPullDown::SetText(const char16_t* value) {
  if (value == nullptr) return false;
  if (text->GetText() == value) return false;
  // Changes the shown text only; the selected index stays as it was.
  text->SetText(value);
  InvalidateAll(false);
  return true;
}

// Points into the layout's own string, so it must not be kept across a change of the text.
const char16_t* RGUIPullDown::GetText() const { return text->layout.sText.c_str(); }
bool RGUIPullDown::HasText() const { return !text->layout.sText.empty(); }

bool RGUIPullDown::HasRtlText() const {
  // The runs come from the layout, which has to be current before they are read; a single
  // right-to-left run is enough.
  text->layout.Update(false);
  for (const auto& [key, run] : text->layout.mpRuns) {
    (void)key;
    if (run.rightToLeft) return true;
  }
  return false;
}

bool RGUIPullDown::UsesCjkFont() const { return false; }

void RGUIPullDown::SetTextHeight(float height) {
  text->SetTextHeight(height);
  Invalidate();
}

float RGUIPullDown::GetTextHeight() const { return text->GetTextHeight(); }
float RGUIPullDown::GetTextWidth(int /*index*/) { return text->GetTextWidth(); }

void RGUIPullDown::SetTextColor(const RColorRGBA& colour) {
  text->SetTextColor(colour);
  Invalidate();
}

RColorRGBA RGUIPullDown::GetTextColor() const { return text->GetTextColor(); }

// ---------------------------------------------------------------------------
// Look.

void RGUIPullDown::SetVisible(bool bShow) {
  background.SetVisible(bShow);
  text->SetVisible(bShow);
  arrow.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

bool RGUIPullDown::IsShown() const {
  // Stays true after hiding for as long as the fill or the text is still drawn, so that Draw does
  // not cut a fade short.
  return bVisible || background.pathFill.IsDrawn() || text->IsDrawn();
}

void RGUIPullDown::SetAlpha(int alpha) {
  if (alpha == uAlpha) return;
  // The parts get the clamped value and the base class the argument as it came: 300 sets 255 on
  // the parts.
  uAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  background.SetAlpha(uAlpha);
  text->SetAlpha(uAlpha);
  arrow.SetAlpha(uAlpha);
  RGUIControl::SetAlpha(alpha);
}

void RGUIPullDown::SetFade(bool fade) {
  background.pathFill.SetFade(fade);
  background.pathFrame.SetFade(fade);
  background.pathShadow.SetFade(fade);
  background.pathGlow.SetFade(fade);
  text->SetFade(fade);
  arrow.SetFade(fade);
  RGUIControl::SetFade(fade);
}

void RGUIPullDown::ApplySkin() {
  // A control read from XML keeps its stored look, and its children are not given the skin from
  // here either.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RColorRGBA back = SkinBackground();
  const RColorRGBA fore = SkinText();
  background.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, DpiScaleX(10), 0);
  background.bDoShadow = false;
  background.fFrameThickness = DpiScaleX(2);
  background.SetBackColor(back);
  background.SetFrameColor(fore);
  background.cShadowColor = RColorRGBA(0, 0, 0, 200);
  background.cSelectionColor = RColorRGBA(255, 255, 255, 255);
  arrow.SetAnimationGroup(u"Icons/Simple/64x64");
  arrow.SetAnimation(u"LeftDoubleArrow?Rotate=270");
  arrow.cDiffuse = fore;
  text->SetTextColor(fore);
  // No real width equals -1, so the next Update lays the parts out again even at an unchanged
  // size.
  fLaidOutWidth = -1;
  InvalidateAll(false);
}

void RGUIPullDown::Update() {
  if (!bVisible) return;
  const float m = SX(10);
  const float W = iWidth;
  const float H = iHeight;
  if (bNeedsLayout || bNeedsRebuild || W != fLaidOutWidth || H != fLaidOutHeight) {
    fLaidOutWidth = W;
    fLaidOutHeight = H;
    background.SetBounds(0, 0, W, H);
    // Without DPI scaling, a height of 50 gives a text height of 20, placed 15 from the top. A
    // height of 40 would leave only 10, which is not above 15, so it takes 40 - 15 = 25 instead.
    // Each pass sets the height anew, so a value from SetTextHeight lasts until the next one.
    float t = H - SY(30);
    if (SY(15) >= t) t = H - 1.5f * m;
    text->SetTextHeight(t);
    // The text starts at m and ends at W - H + m, exactly where the arrow begins. For 200 x 50 and
    // a margin of 10 that is 160, with an arrow of 30 and 10 left over at the right.
    text->SetSize(W - H, H);
    text->SetPosition(m, (H - t) / 2);
    // A box lower than two margins gets an arrow of size 0 rather than a negative one.
    const float s = std::max(0.0f, H - 2 * m);
    arrow.SetPosition(W - (s + m), m);
    arrow.SetSize(s, s);
  }
  RGUIControl::Update();
}

void RGUIPullDown::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  const RRectF clip = GetCurrentClipRect();
  // The shadow goes first so that it lies under the background. Neither export writes it.
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(rect, scale);
  background.Draw(rect, scale);
  text->Draw(rect, scale);
  arrow.Draw(rect, scale);
  // Puts back the clip from before the parts were drawn, so that a change made by one of them does
  // not reach the next control.
  SetClipRect(clip);
  rect = saved;
}

void RGUIPullDown::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  background.ExportSvg(rect, scale, tag);
  text->ExportSvg(rect, scale, tag);
  arrow.ExportSvg(rect, scale, tag);
  rect = saved;
}

void RGUIPullDown::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                             RPdfPage* page) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  rect = OwnRect(saved, scale);
  background.ExportPdf(rect, scale, pdfDocument, doc, page);
  text->ExportPdf(rect, scale, pdfDocument, doc, page);
  arrow.ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = saved;
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIPullDown::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  // The shown text is stored but not the selected index, and LoadXml leaves the index alone.
  tag->SetAttribute(u"sText", text->GetText());
  for (const RGUIMenuItem& item : items) tag->AddChild(item.SaveXml());
  return tag;
}

bool RGUIPullDown::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  const std::u16string* stored = tag->GetAttribute(u"sText");
  // A missing attribute clears the text instead of leaving the old one.
  text->SetText(stored ? *stored : std::u16string());
  items.clear();
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    RGUIMenuItem item;
    item.LoadXml(tag->GetChildAt(i), this);
    // Read entries keep their stored ids and have no receiver.
    item.target = nullptr;
    items.push_back(item);
  }
  Invalidate();
  return true;
}
