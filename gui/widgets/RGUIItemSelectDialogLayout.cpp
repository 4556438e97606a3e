// The item-select dialog's layout, drawing and skin.
#include <algorithm>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIItemSelectDialog.h"

namespace {

bool HasTextOf(const RGUIControl* control) {
  const char16_t* text = control ? control->GetText() : nullptr;
  return text != nullptr && text[0] != 0;
}

}  // namespace

// The area in the parent's own coordinates, hence the zero origin; without a parent the saved
// screen rectangle is used. The four values are top, left, bottom, right.
RRectF RGUIItemSelectDialog::Area() const {
  if (parent != nullptr) return {0, 0, parent->iHeight, parent->iWidth};
  return GetSavedScreenRect(false);
}

// Fills the grid row by row with equal cells. At 400 wide with 4 columns and a ratio of 2, a cell
// is 100 by 50; a caption adds 40 (unscaled), and item 5 then sits at x 100, y 90.
void RGUIItemSelectDialog::LayoutShapeItems() {
  const float cellWidth = std::min(ScaleY(400), GetScreenWidth()) / float(iColumns);
  float cellHeight = fAspectRatio > 0 ? cellWidth / fAspectRatio : cellWidth;
  // The first item decides for the whole grid whether cells get room for a caption, which keeps
  // the rows equally high.
  if (HasTextOf(pShapePanel->GetChild(0))) cellHeight += ScaleY(20 + 10 + 10);
  for (int k = 0; k < pShapePanel->GetChildCount(); ++k) {
    RGUIControl* item = pShapePanel->GetChild(k);
    if (item == nullptr) continue;
    item->SetSize(cellWidth, cellHeight);
    item->SetPosition(float(k % iColumns) * cellWidth, float(k / iColumns) * cellHeight);
    // The highlight shows the selection only.
    if (auto* button = dynamic_cast<RGUIButton*>(item)) {
      button->bHighlightOnMouseOverOrPress = false;
    }
  }
}

// Places the choices from left to right and wraps them into rows. At w 400 and m 10, two choices
// 180 wide start at 10 and 210 and share a row, since the second ends exactly at 390; a third
// starts a new row.
float RGUIItemSelectDialog::LayoutChoices(float w) {
  iChoiceRows = 0;
  const int count = pChoicePanel->GetChildCount();
  if (count == 0) return 0;
  const float m = ScaleY(10);
  const float rowHeight = pChoicePanel->GetChild(0)->GetTextHeight();
  float x = m;
  float y = m;
  int rows = 1;
  bool rowUsed = false;
  for (int i = 0; i < count; ++i) {
    RGUIControl* choice = pChoicePanel->GetChild(i);
    if (choice == nullptr) continue;
    choice->SetHeight(rowHeight);
    float width = 0;
    if (choice->IsCheckBox()) {
      width = choice->GetContentWidth();
    } else if (choice->IsButton()) {
      width = choice->GetTextWidth(0) + 2 * m;
    } else {
      width = (w - 3 * m) / 2;
    }
    // A choice that does not fit starts a new row, unless its row is still
    // empty: a row is never left blank.
    if (x + width > w - m && rowUsed) {
      ++rows;
      x = m;
      y += rowHeight + m;
    }
    if (width > w - 2 * m && width - (m + rowHeight) > 0) {
      // Shrinks the text so that the choice fits between the side margins; m + rowHeight is the
      // part of the width that does not scale. At w 400, m 10, row height 20 and width 430 the
      // factor is 350 / 400 = 0.875, and 350 + 30 gives the 380 available.
      const float factor = (w - (2 * m + rowHeight + m)) / (width - (m + rowHeight));
      if (factor > 0) choice->SetTextHeight(choice->GetTextHeight() * factor);
    }
    choice->SetSize(width, rowHeight);
    choice->SetPosition(x, y);
    x += width + 2 * m;
    rowUsed = true;
  }
  iChoiceRows = rows;
  // At most four rows add to the height, while iChoiceRows keeps the real count. Two rows of 20
  // with m 10 give 3 * 10 + 2 * 20 = 70, plus 10 because there is more than one row.
  const int shown = std::min(rows, 4);
  float height = float(shown + 1) * m + float(shown) * rowHeight;
  if (rows > 1) height += m;
  return height;
}

void RGUIItemSelectDialog::Update() {
  if (!bOpen) return;
  const float m = ScaleY(10);
  // Read before the base Update runs, because the scrolling step after that call still needs the
  // value this pass began with.
  const bool full = bNeedsRebuild;
  if (full) ApplyTextHeights();

  const RRectF area = Area();
  const float areaWidth = area.right - area.left;
  const float areaHeight = area.bottom - area.top;
  const float w = std::min(areaWidth, ScaleY(400));
  const float h = std::min(areaHeight, ScaleY(600));
  // The grid is laid out again only when something it depends on may have changed; the positions
  // below are set on every pass.
  if (full || HasScreenSizeChanged() || iWidth != w || iHeight != h) {
    RememberScreenSize();
    LayoutShapeItems();
    SetSize(w, h);
  }
  SetPosition(area.left + (areaWidth - w) / 2, area.top + (areaHeight - h) / 2);
  sprDim.SetPosition(area.left, area.top);
  sprDim.SetSize(areaWidth, areaHeight);

  float contentTop = 0;
  if (HasTextOf(pTitle)) {
    pTitle->SetPosition(m, m);
    pTitle->SetSize(w - 2 * m, ScaleY(30));
    contentTop = m + ScaleY(30) + m;
  } else {
    pTitle->SetPosition(0, 0);
    pTitle->SetSize(0, 0);
  }

  const float choiceHeight = LayoutChoices(w);
  const float buttonRow = ScaleY(60);
  pShapePanel->SetPosition(0, contentTop);
  // The grid takes what the other parts leave, and never a negative height on a small area. With h
  // 600, no title and a choice height of 40 it gets 600 - 60 - 40 = 500.
  pShapePanel->SetSize(w, std::max(0.0f, h - (buttonRow + contentTop + choiceHeight)));
  if (pChoicePanel->GetChildCount() > 0) {
    pChoicePanel->SetVisible(true);
    pChoicePanel->SetPosition(0, pShapePanel->iRelativeY + pShapePanel->iHeight);
    // The panel also covers the button row, so it reaches the bottom edge: 500 + 60 + 40 = 600.
    // The buttons lie on top of it.
    pChoicePanel->SetSize(w, buttonRow + choiceHeight);
  } else {
    pChoicePanel->SetSize(0, 0);
  }

  const float buttonY = h - ScaleY(70);
  const bool direct = !bConfirm && !bMultiSelect;
  // A click on an item already chooses in this mode, so OK is hidden and Cancel takes the full
  // width. Otherwise both share it: at w 400 and m 10 each is 185 wide, starting at 10 and 205.
  if (direct) {
    pCancelButton->SetPosition(m, buttonY);
    pCancelButton->SetSize(w - 2 * m, buttonRow);
    pOkButton->SetPosition(0, 0);
    pOkButton->SetSize(0, 0);
    pOkButton->SetVisible(false);
  } else {
    const float bw = (w - 3 * m) / 2;
    pCancelButton->SetPosition(m, buttonY);
    pCancelButton->SetSize(bw, buttonRow);
    pOkButton->SetVisible(true);
    pOkButton->SetPosition(2 * m + bw, buttonY);
    pOkButton->SetSize(bw, buttonRow);
  }

  RGUIControl::Update();
  // Selected items are brought into view only on a rebuild; doing so on every pass would undo the
  // user's own scrolling.
  if (full) {
    for (int i = 0; i < pShapePanel->GetChildCount(); ++i) {
      RGUIControl* item = pShapePanel->GetChild(i);
      if (item && item->bHighlighted) item->ScrollIntoView();
    }
  }
}

void RGUIItemSelectDialog::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // The dim sprite was placed relative to the parent's area, so it is drawn with the caller's
  // rectangle and the children with the dialog's own.
  sprDim.Draw(rect, scale);
  const RRectF saved = rect;
  const RRectF own = OwnRect(saved, scale);
  const auto draw = [&](RGUIControl* control) {
    if (control && control->IsShown()) {
      // Each control gets a fresh copy because Draw takes the rectangle by reference and may
      // change it. The order matters: the buttons come last, over the choice panel.
      RRectF r = own;
      control->Draw(r, scale);
    }
  };
  draw(pTitle);
  draw(pShapePanel);
  if (pChoicePanel->GetChildCount() > 0) draw(pChoicePanel);
  draw(pCancelButton);
  draw(pOkButton);
  rect = saved;
}

void RGUIItemSelectDialog::ApplySkin() {
  if (bLoadedFromXml) return;
  // Runs first so that the dialog's own colours set below have the last word.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c1 = skin.GetColor(1);
  const RColorRGBA c2 = skin.GetColor(2);
  const RColorRGBA c3 = skin.GetColor(3);
  const RColorRGBA c6 = skin.GetColor(6);
  const RColorRGBA c8 = skin.GetColor(8);
  const RColorRGBA shadow(0, 0, 0, 200);
  const RColorRGBA white(255, 255, 255, 255);

  sprDim.cDiffuse = RColorRGBA(20, 20, 20, 255);
  sprDim.SetAlpha(200);
  // The title stands on the dimmed area, dark in every skin: colour 8 of
  // the Day skin would not be read there.
  pTitle->SetTextColor(skin.GetColor(10));
  pShapePanel->SetBackgroundColor(c3);
  pShapePanel->SetBackShape(RGUIShape::kRoundRect, c3, c3, shadow, c3, true, ScaleX(4), 0, 0,
                            ScaleX(10), 3);
  pChoicePanel->SetBackgroundColor(c2);
  pChoicePanel->SetBackShape(RGUIShape::kRoundRect, c2, c2, shadow, white, true, ScaleX(4), 0, 0,
                             ScaleX(30), 12);
  pCancelButton->SetTextColor(c8);
  pCancelButton->SetShape(RGUIShape::kRoundRect, c1, c8, c1, c1, false, ScaleX(2), 49.5f, 0, 0,
                          0);
  pOkButton->SetTextColor(c8);
  pOkButton->SetShape(RGUIShape::kRoundRect, c6, c8, c6, c6, false, ScaleX(2), 49.5f, 0, 0, 0);
  for (int i = 0; i < pChoicePanel->GetChildCount(); ++i) {
    RGUIControl* choice = pChoicePanel->GetChild(i);
    if (choice == nullptr) continue;
    choice->SetTextColor(c8);
    if (choice->IsButton()) choice->SetColor(c1);
  }
}
