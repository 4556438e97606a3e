/*
 * Lays out and draws an icon beside one label, and passes input and text operations on to the
 * right part. The label is a child control that holds the text and its format, so the getters read
 * from it and nothing is stored twice. The setters change the label first and then invalidate this
 * control. The drawing and export methods narrow the caller's rect to the control, hand it to icon
 * and label, and restore it. Derived classes join in through TakesInput and OnReleaseOver.
 */
#include "gui/content/RGUIIconLabel.h"

#include <string_view>

#include "gui/content/RIconLabelLayout.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"

RGUIIconLabel::RGUIIconLabel(int type, bool bUseDPI) : RGUIControl(type, bUseDPI) {
  // pLabel is a plain pointer to a control that is handed to the child list at once; the
  // destructor here does not delete it.
  pLabel = new RGUITextWithIcon(bUseDPI);
  pLabel->SetTextHeight(bUseDPI ? DpiScaleY(25) : 25);
  AddChild(pLabel);
}

RGUIIconLabel::~RGUIIconLabel() = default;

// ---------------------------------------------------------------------------
// Input.

bool RGUIIconLabel::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                bool /*fromParent*/) {
  if (!TakesInput()) return false;
  bool releaseOver = false;
  const bool taken = HandleIconContentInput(*this, rect, scale, event, releaseOver);
  // Called after the input helper has finished. The answer was fixed before, so what the hook does
  // cannot change whether the event counts as taken.
  if (releaseOver) OnReleaseOver();
  return taken;
}

// ---------------------------------------------------------------------------
// Layout and output.

void RGUIIconLabel::Update() {
  if (!bVisible) return;
  const float h = pLabel->GetTextHeight();
  const float w = IconWidthFor(sprIcon, h);
  // The gap of a quarter of the text height exists only beside an icon. With a left margin of 4, a
  // text height of 20 and an icon 20 wide the text starts at 4 + 20 + 5 = 29; without an icon it
  // starts at 4.
  const float x = GetControlMargins().left + (w > 0 ? w + 0.25f * h : 0);
  LayoutIconAndLines(*this, sprIcon, {pLabel}, iWidth - GetControlMargins().left - x);
  UpdateAnimation();
}

float RGUIIconLabel::GetContentWidth() const {
  // Measured from the text height, like the layout in Update: margins of 4 and 4, an icon of 20, a
  // gap of 5 and a text of 100 make 133.
  const float h = pLabel->GetTextHeight();
  return GetControlMargins().left + IconWidthFor(sprIcon, h) + 0.25f * h +
         pLabel->GetTextWidth(-1) + GetControlMargins().right;
}

void RGUIIconLabel::FitToContent() {
  FitControlAndWrapper(
      *this, GetContentWidth(),
      GetControlMargins().top + GetControlMargins().bottom + pLabel->GetTextHeight());
}

void RGUIIconLabel::Draw(RRectF& rect, float scale) {
  // A shown label is enough for drawing, whereas the exports below go by bVisible alone.
  if (!IsShown()) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.Draw(rect, scale);
  pLabel->Draw(rect, scale);
  rect = incoming;
}

void RGUIIconLabel::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.ExportSvg(rect, scale, tag);
  pLabel->ExportSvg(rect, scale, tag);
  rect = incoming;
}

void RGUIIconLabel::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                              RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  const RRectF incoming = rect;
  rect = ControlRectIn(*this, incoming, scale);
  sprIcon.ExportPdf(rect, scale, pdfDocument, doc, page);
  pLabel->ExportPdf(rect, scale, pdfDocument, doc, page);
  rect = incoming;
}

// ---------------------------------------------------------------------------
// Forwarding to the label.

bool RGUIIconLabel::IsShown() const { return bVisible || pLabel->IsShown(); }

bool RGUIIconLabel::SetText(const char16_t* text) {
  if (text == nullptr) return false;
  const char16_t* current = pLabel->GetText();
  // Compares the characters and not the pointers, so setting an equal text causes no new layout
  // and answers false.
  if (current != nullptr && std::u16string_view(current) == std::u16string_view(text)) {
    return false;
  }
  pLabel->SetText(text);
  InvalidateAll(false);
  return true;
}

const char16_t* RGUIIconLabel::GetText() const { return pLabel->GetText(); }
bool RGUIIconLabel::HasText() const { return pLabel->HasText(); }
float RGUIIconLabel::GetItemTopAt(float x, float y) { return pLabel->GetItemTopAt(x, y); }

void RGUIIconLabel::SetTextHeight(float height) {
  pLabel->SetTextHeight(height);
  Invalidate();
}

float RGUIIconLabel::GetTextHeight() const { return pLabel->GetTextHeight(); }
float RGUIIconLabel::GetTextWidth(int index) { return pLabel->GetTextWidth(index); }

// Unlike SetText, this and the style setters below invalidate even when the value stays the same.
void RGUIIconLabel::SetFont(const char16_t* name) {
  pLabel->SetFont(name);
  InvalidateAll(false);
}
const char16_t* RGUIIconLabel::GetFontName() const { return pLabel->GetFontName(); }
void RGUIIconLabel::SetBold(bool value) {
  pLabel->SetBold(value);
  InvalidateAll(false);
}
bool RGUIIconLabel::GetBold() const { return pLabel->GetBold(); }
void RGUIIconLabel::SetItalic(bool value) {
  pLabel->SetItalic(value);
  InvalidateAll(false);
}
bool RGUIIconLabel::GetItalic() const { return pLabel->GetItalic(); }
void RGUIIconLabel::SetUnderline(bool value) {
  pLabel->SetUnderline(value);
  InvalidateAll(false);
}
bool RGUIIconLabel::GetUnderline() const { return pLabel->GetUnderline(); }
void RGUIIconLabel::SetStrikeOut(bool value) {
  pLabel->SetStrikeOut(value);
  InvalidateAll(false);
}
bool RGUIIconLabel::GetStrikeOut() const { return pLabel->GetStrikeOut(); }
