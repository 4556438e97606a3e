// The template gallery's layout and skin.
#include <algorithm>

#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanelWithFadeMargins.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIBusy.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RNewMapLayout.h"

using namespace RNewMapLayout;

// Stacks the gallery's sections from top to bottom, each with a header strip, title, toggle, tile
// panel and optional button for more entries, all found under the same index k. The positions are
// rebuilt only when a layout is asked for or the size differs from the last one. `top` carries
// each section's lower edge to the next. Scroll requests are served after the base Update, when
// the tiles have their new places. ApplySkin forces a rebuild by zeroing fLastWidth.
void RGUITemplateManager::Update() {
  const float pw = GetPreferredWidth();
  const float ph = GetPreferredHeight();
  // A preferred size counts only when it is positive and below 1e8; otherwise the control's actual
  // size is used.
  const float W = pw > 0 && pw < 1e8f ? pw : iWidth;
  const float H = ph > 0 && ph < 1e8f ? ph : iHeight;
  if (bNeedsLayout || W != fLastWidth || H != fLastHeight) {
    // ApplySkin also leaves a zero width here, so a change of skin scrolls the panels back to the
    // top.
    if (fLastWidth == 0 || fLastHeight == 0) bScrollToTopRequest = true;
    SetBackgroundColor(Skin(3));
    const float m = bUseDPI ? DpiScaleX(20) : 20.0f;
    const bool large = LargeScreen();
    const float left = large ? m : 0;
    float top = large ? m : 0;
    const float tile = large ? (bUseDPI ? DpiScaleY(220) : 220.0f) : (bUseDPI ? DpiScaleY(150) : 150.0f);
    const float radius = large ? DpiScaleX(20) : 0;
    const float bar = GetVerticalBarThickness();
    const float cw = W - bar - (large ? 2 * m : 0);
    SetContentMargins(0, large ? m : 0);
    const float h40 = bUseDPI ? DpiScaleY(40) : 40.0f;
    for (size_t k = 0; k < panels.size(); ++k) {
      const bool expanded = IsExpanded(k);
      const auto [shown, total] = entryCounts[k];
      RGUIStaticText* title = titles[k];
      const float titleWidth = title->GetContentWidth();
      Place(title, left + m / 2, top + h40 / 6, titleWidth, h40);
      // The button starts where the title ends, so the title must be placed first.
      Place(toggleButtons[k], title->iRelativeX + titleWidth, top + (h40 - h40 * 2 / 3) / 2,
            h40 * 2 / 3, h40 * 2 / 3);
      RGUIView* head = headers[k];
      head->backShape.uCornerBitToRound = expanded ? 3 : 0;
      head->backShape.fCornerRadiusLength = radius;
      Place(head, left, top, cw, h40);
      const float y0 = top + h40;
      const float more = shown < total ? h40 : 0;
      RGUIPanelWithFadeMargins* panel = panels[k];
      panel->SetAllowHorizontalScroll(true);
      panel->SetAllowVerticalScroll(true);
      float next = 0;
      int index = 0;
      if (!large) {
        panel->SetFadeMargins(0, 0, 0, 0, {255, 255, 255, 255});
        panel->SetContentMargins(m, 0);
        const float pbar = panel->GetVerticalBarThickness();
        for (int c = 0; c < panel->GetChildCount(); ++c) {
          RGUIControl* child = panel->GetChild(c);
          // Skipped children take no slot, which is why index counts apart from c.
          if (!child || child->parentRelationship != 0) continue;
          Place(child, index * (tile + m), m, tile, tile);
          ++index;
        }
        Place(panel, 0, y0, cw, expanded ? pbar + 2 * m + tile + more : 0);
        next = y0 + panel->iHeight;
      } else {
        panel->SetFadeMargins(0, 0, 0, 0, {255, 255, 255, 255});
        panel->SetContentMargins(m, m);
        float x = 0;
        float y = m;
        int col = 0;
        for (int c = 0; c < panel->GetChildCount(); ++c) {
          RGUIControl* child = panel->GetChild(c);
          if (!child || child->parentRelationship != 0) continue;
          // With tile 220, m 20 and cw 950 the columns start at 0, 260 and 520; a fourth would end
          // at 1000, so it wraps. The test on col keeps a panel narrower than one tile from
          // opening with an empty row.
          x = col * (tile + 2 * m);
          if (x + tile > cw && col > 0) {
            y += tile + 2 * m;
            x = 0;
            col = 0;
          }
          Place(child, x, y, tile, tile);
          ++col;
        }
        // y is the top of the last row here, so one row gives 220 + 20 + 20 = 260, plus the row
        // for the button.
        Place(panel, m, y0, cw, expanded ? tile + m + y + more : 0);
        next = y0 + panel->iHeight + m;
      }
      RGUIButton* moreButton = moreButtons[k];
      if (shown < total && expanded) {
        ShowIf(moreButton, true);
        // In the large layout the m taken off is the gap just added to next, so the button starts
        // h40 above the panel's lower edge.
        Place(moreButton, left + m,
              next - h40 - m - (large ? 0 : panel->GetVerticalBarThickness()), 3 * h40,
              h40 * 2 / 3);
      } else {
        ShowIf(moreButton, false);
      }
      ShowIf(panel, expanded);
      top = next;
    }
    const float bw = bUseDPI ? DpiScaleY(220) : 220.0f;
    Place(pBusy, (W - bw) / 2, (H - bw / 3) / 2, bw, bw / 3);
    fLastWidth = W;
    fLastHeight = H;
  }
  // Outside the layout block, because the index can finish loading without a change of size.
  ShowIf(pBusy, !index.IsLoaded());
  RGUIPanel::Update();
  if (bScrollToTopRequest) {
    for (RGUIPanelWithFadeMargins* panel : panels) panel->ScrollToTopLeft();
  }
  if (pFirstNewTile) {
    // The tile may have been deleted since it was noted, so it is checked before use and forgotten
    // either way.
    if (IsControlAlive(pFirstNewTile, RGUITemplatePreview::kType)) {
      ScrollToControl(pFirstNewTile, 0, 0, 0, 0, true, false, false, false, false, 1, false,
                      false);
    }
    pFirstNewTile = nullptr;
  }
  bScrollToTopRequest = false;
}

// Zeroing fLastWidth makes the next Update lay out again and read the background colour from the
// new skin.
void RGUITemplateManager::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  if (pBusy) pBusy->ApplyTextAndSkin();
  fLastWidth = 0;
}
