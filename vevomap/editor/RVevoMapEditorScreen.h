#pragma once
// RVevoMapEditorScreen: the map editor's screen, built once by the editor's
// constructor. Every editor gets its canvas: zoomable, white, with the
// editor's render hook, 300 units of room beyond the map on each side and
// flings that die out quickly. An interactive editor also gets, in this
// order, the spare button (no parent), the resize handles, the navigation
// bar (back; undo and redo; find and menu), the main-menu button, the
// multi-select tool bar and its rubber band, the content tool bar with the
// text size and text editor buttons, the node edit button, the five line
// buttons, the collapse button, the peanut button (on the top layer), the
// watermark picture and text (never children: the render hook draws them),
// the two corner tool bars, the item-select dialog, the list editor and
// the notes editor, and the canvas's zoom button. Each control reports to
// the editor; all but the canvas and the navigation bar are attached
// children (relationship 1). A preview editor gets the canvas alone and
// moves its nodes directly; an interactive one animates layout moves.
// Main thread; nothing fails.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;

class RVevoMapEditorScreen {
 public:
  RVevoMapEditorScreen() = delete;

  // Sets buildUI.
  static void Install(RVevoMapEditorUi::Table& t);

  static void BuildUI(RGUIVevoMapEditor* editor);
  // Refills the navigation bar's third tool bar: Find Text (1009), then
  // the menu (1008); any number of calls leave those two.
  static void BuildNavigationActions(RGUIVevoMapEditor* editor);
  // The navigation bar's place before it shows: off the left edge (-t, 0)
  // on a small landscape screen, else off the top (0, -t), t its
  // thickness; in edit mode it then slides to (0, 0).
  static void PlaceNavigationBar(RGUIVevoMapEditor* editor);
  // The navigation bar's thickness: 40, DPI-scaled when the editor scales.
  static float NavigationBarThickness(const RGUIVevoMapEditor* editor);
};
