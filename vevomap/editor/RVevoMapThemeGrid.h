#pragma once
// RVevoMapThemeGrid: the theme list's pop-up, a context menu whose items
// are thumbnails in a grid of equal cells (the bar presentation, wrapped
// into rows) instead of a row or a list. In landscape it stands at the
// right edge of the screen, two cells wide and as high as the screen; in
// portrait at the bottom edge, as many cells wide as fit and at most half
// the screen high; it scrolls vertically when the cells do not fit. So the
// map stays visible beside it while themes are previewed.
//
// A thumbnail fills its cell at the list's inner width, as high as its
// picture's proportions (the cell's) make it; the theme's name lies on the
// dark strip the pictures keep free along their bottom edge, in the caption
// colour (the skin's text colour until one is given).
//
// Every close reports the cancel command, also the close by a press
// outside (the menu's own outside policy closes silently there): the
// receiver must learn that the list is gone to settle its preview. A press
// outside closes with the item picked last as the choice; Escape closes
// without a choice, as does a press outside after ForgetChoice.
//
// Main thread only; like every context menu it deletes itself once closed
// and no longer shown. Nothing fails.
#include "gui/widgets/RGUIContextMenu.h"

class RVevoMapThemeGrid : public RGUIContextMenu {
 public:
  explicit RVevoMapThemeGrid(bool bUseDPI);

  // Cells of w x h; a thumbnail is innerW wide.
  void SetCellSize(float w, float h, float innerW);
  void SetCaptionColor(const RColorRGBA& colour) {
    cCaption = colour;
    bCaptionSet = true;
  }
  // The grid's own rectangle on the screen for the current screen.
  RRectF GridRect() const;
  int GetColumnCount() const;
  // The item picked last no longer counts as the choice.
  void ForgetChoice() { iClickedItem = -1; }

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void Update() override;

 private:
  void PlaceThumbnail(RGUIButton* cell);

  RColorRGBA cCaption;
  bool bCaptionSet = false;
  float fCellW = 0;
  float fCellH = 0;
  float fInnerW = 0;
};
