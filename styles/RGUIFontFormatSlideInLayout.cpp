// The font format panel's docking, its landscape and portrait grids and
// the text-kind switches.
#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

// The label colour of the switches while the scope is the single control and they cannot be
// operated.
constexpr RColorRGBA kDisabledLabel{220, 220, 220, 255};

bool IsText(const RGUIControl* c) { return c->ctControlType == 42 || c->ctControlType == 13; }

// Which kinds of text a selected item holds.
void AddKinds(RGUIControl* item, bool present[RGUIFontFormatSlideIn::kKindCount]) {
  using K = RGUIFontFormatSlideIn;
  // Adds to the flags and never clears one, so calling it for each selected item gives the union
  // of their kinds. The caller starts with all flags false.
  if (!item || !IsControlAlive(item)) return;
  const int type = item->ctControlType;
  if (type == RGUIVevoMapNode::kType) {
    const auto* node = static_cast<const RGUIVevoMapNode*>(item);
    present[K::kTitle] |= node->HasTitleText(-1);
    present[K::kBody] |= node->HasBodyText(-1);
    present[K::kCheckBox] |= node->HasCheckBox(-1);
    present[K::kRadioButton] |= node->HasRadioButton(-1);
    present[K::kHyperlink] |= node->HasHyperlink(-1);
    return;
  }
  if (type == RGUIVevoMapConnection::kType) {
    present[K::kLine] |= item->HasText();
    return;
  }
  // A node child stands for the control inside it; an item of another type is judged as the
  // content itself.
  RGUIControl* content = item;
  if (type == RGUIVevoMapNodeChild::kType) {
    content = item->GetChild(0);
    if (!content || !IsControlAlive(content)) return;
  }
  if (IsText(content)) {
    // The same significance values as in ApplyPendingChange, so a switch appears for just those
    // texts it can change.
    const int significance = content->GetSignificance();
    present[K::kTitle] |= significance == 1;
    present[K::kBody] |= significance == 3 || significance == 0;
    return;
  }
  present[K::kCheckBox] |= content->ctControlType == 4;
  present[K::kRadioButton] |= content->ctControlType == 6;
  present[K::kHyperlink] |= content->ctControlType == 40;
}

// A missing part is skipped. Sizes below zero become 0, which happens when the panel is narrower
// than its margins.
void Place(RGUIControl* control, float x, float y, float w, float h) {
  if (!control) return;
  control->SetPosition(x, y);
  control->SetSize(std::max(w, 0.0f), std::max(h, 0.0f));
}

}  // namespace

// A square screen counts as landscape.
bool RGUIFontFormatSlideIn::IsLandscape() const {
  const RRectF screen = GetSavedScreenRect(false);
  return screen.bottom - screen.top <= screen.right - screen.left;
}

// Without DPI scaling this gives 3 * 50 = 150 in landscape and 4 * 50 + 10 = 210 in portrait. The
// row unit must stay the same as in LayOutParts, or the rows no longer fill the panel.
float RGUIFontFormatSlideIn::GetDockHeight() const {
  const float u = bUseDPI ? DpiScaleY(50) : 50;
  if (IsLandscape()) return 3 * u;
  return 4 * u + (bUseDPI ? DpiScaleY(10) : 10);
}

void RGUIFontFormatSlideIn::ShowDocked() { RGUIStyleSlideIn::Show(); }

void RGUIFontFormatSlideIn::LayOutParts() {
  for (int k = 0; k < kKindCount; ++k) pSwitches[k]->InvalidateAll(false);
  const float u = bUseDPI ? DpiScaleY(50) : 50;
  const float m = bUseDPI ? DpiScaleX(5) : 5;
  // Until a preferred width is set, the present width is used.
  const float w = GetPreferredWidth() > 0 ? GetPreferredWidth() : iWidth;
  // A row of 50 with margins of 5 leaves 40 for the part, and rowY(2) is 2 * 50 + 5 = 105.
  const float rowH = u - 2 * m;
  auto rowY = [&](int row) { return row * u + m; };
  // Cancel and scope button share one cell of the grid: with a cancel id the cancel button is
  // placed there, otherwise the scope button.
  RGUIButton* modeButton = iCancelId != 0 ? pCancelButton : pScopeButton;
  // The vertical alignment bar stands beside the horizontal one (which
  // also holds the colour button): four items to three.
  auto placeBars = [&](float x, float y, float width) {
    // With a width of 145 and a gap of 5, the 140 left over are split into 80 for the horizontal
    // bar and 60 for the vertical one, which gives each item 20.
    const float gap = m;
    const float hw = (width - gap) * 4.0f / 7.0f;
    Place(pAlignBar, x, y, hw, rowH);
    Place(pVAlignBar, x + hw + gap, y, width - hw - gap, rowH);
  };
  if (IsLandscape()) {
    // Three columns and four margins: a width of 620 with margins of 5 gives columns of 200 at 5,
    // 210 and 415.
    const float c = (w - 4 * m) / 3;
    const float x1 = m, x2 = 2 * m + c, x3 = 3 * m + 2 * c;
    // The switch panel takes the whole first column, 150 - 10 = 140 high.
    Place(pSwitchPanel, x1, m, c, 3 * u - 2 * m);
    Place(pSizeSlider, x2, rowY(0), c, rowH);
    placeBars(x2, rowY(1), c);
    Place(modeButton, x2, rowY(2), c, rowH);
    Place(pFontButton, x3, rowY(0), c, rowH);
    Place(pStyleBar, x3, rowY(1), c, rowH);
    Place(pDoneButton, x3, rowY(2), c, rowH);
  } else {
    // Two columns and three margins: a width of 415 gives columns of 200 at 5 and 210.
    const float c = (w - 3 * m) / 2;
    const float x1 = m, x2 = 2 * m + c;
    Place(pFontButton, x1, rowY(0), c, rowH);
    Place(pSizeSlider, x2, rowY(0), c, rowH);
    // Spans rows 1 and 2, beside the alignment bars and the style bar.
    Place(pSwitchPanel, x1, rowY(1), c, 2 * u - 2 * m);
    placeBars(x2, rowY(1), c);
    Place(pStyleBar, x2, rowY(2), c, rowH);
    Place(modeButton, x1, rowY(3), c, rowH);
    Place(pDoneButton, x2, rowY(3), c, rowH);
  }
  // Comes last, because the width of the switches is derived from the width just given to
  // pSwitchPanel.
  UpdateTextKindSwitches();
}

// Sizes and stacks the switches. For a selection it shows the kinds the items hold; for one
// control it shows them as a choice or, in control scope, as a mere display of the control's own
// kind.
void RGUIFontFormatSlideIn::UpdateTextKindSwitches() {
  if (!pSwitchPanel) return;
  const float m = bUseDPI ? DpiScaleY(5) : 5;
  const float row = bUseDPI ? DpiScaleY(26) : 26;
  const float labelHeight = 18;
  float widest = 0;
  for (RGUISwitchWithText* sw : pSwitches) {
    // The label height is settled before the content width is measured.
    if (sw->GetLabel() && sw->GetLabel()->GetTextHeight() != labelHeight)
      sw->GetLabel()->SetTextHeight(labelHeight);
    widest = std::max(widest, sw->GetContentWidth());
  }
  // A panel 200 wide with margins of 5 leaves 180, so a widest switch of 230 is cut to 180 and one
  // of 150 stays. Before the panel has a width the limit is not positive and is ignored.
  const float limit = pSwitchPanel->iWidth - 4 * m;
  const float width = limit > 0 ? std::min(widest, limit) : widest;

  if (!IsSingleMode()) {
    bool present[kKindCount] = {};
    if (pSelection)
      for (RGUIControl* item : *pSelection) AddKinds(item, present);
    float y = m;
    for (int k = 0; k < kKindCount; ++k) {
      RGUISwitchWithText* sw = pSwitches[k];
      if (present[k]) {
        // A switch is turned on only when it appears. Doing so on every pass would undo the user's
        // choice to switch a kind off.
        if (!sw->bVisible) {
          sw->SetVisible(true);
          sw->GetSwitch()->SetOn(true, false);
        }
        Place(sw, m, y, width, row);
        // y moves on only for a kind that is present, so no gaps arise: with title and hyperlink
        // alone the rows start at 5 and 31.
        y += row;
      } else {
        if (sw->bVisible) sw->SetVisible(false);
        // A hidden switch must also be off, since IsKindOn looks at its state and not at its
        // visibility.
        if (sw->GetSwitch()->IsOn()) sw->GetSwitch()->SetOn(false, false);
      }
    }
    return;
  }

  if (!pTarget || !IsControlAlive(pTarget)) return;
  const RColorRGBA back = RGUIColorManager::GetInstance().GetColor(0);
  pSwitchPanel->SetBackgroundColor(back);
  // In the wider scopes the switches decide which texts change, so they can be operated.
  if (eScope != kScopeControl) {
    pSwitchPanel->SetEnabled(true, true);
    for (RGUISwitchWithText* sw : pSwitches) sw->SetTextColor(SkinText());
  } else {
    // In control scope the format goes to the source whatever the switches say; they are disabled
    // and follow the kind of that control.
    pSwitchPanel->SetEnabled(false, true);
    for (RGUISwitchWithText* sw : pSwitches) sw->SetTextColor(kDisabledLabel);
    const int type = pTarget->ctControlType;
    // -1 keeps controls other than texts from matching title or body.
    const int significance = IsText(pTarget) ? pTarget->GetSignificance() : -1;
    const bool follow[kKindCount] = {significance == 1,
                                     significance == 3 || significance == 0,
                                     type == 4,
                                     type == 6,
                                     type == 40,
                                     type == RGUIVevoMapConnection::kType};
    for (int k = 0; k < kKindCount; ++k)
      if (pSwitches[k]->GetSwitch()->IsOn() != follow[k])
        pSwitches[k]->GetSwitch()->SetOn(follow[k], false);
  }
  float y = m;
  for (int k = 0; k < kKindCount; ++k) {
    RGUISwitchWithText* sw = pSwitches[k];
    // The line switch keeps the visibility it has (hidden since opening).
    if (k != kLine && !sw->bVisible) sw->SetVisible(true);
    // Every switch gets its row here, hidden or not; the line switch is the last, so hiding it
    // leaves no gap.
    Place(sw, m, y, width, row);
    y += row;
  }
}
