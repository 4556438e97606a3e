#pragma once
// RVevoMapEditorScreen: the map editor's screen, built once by the editor's
// constructor: the canvas for every editor, and for an interactive one the
// navigation bar, the floating buttons and tool bars, the resize handles,
// the side editors and the watermark controls, each wired to the editor as
// command receiver. A preview editor gets the canvas alone. Main thread;
// nothing fails.
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;

class RVevoMapEditorScreen {
 public:
  RVevoMapEditorScreen() = delete;

  // Sets buildUI.
  static void Install(RVevoMapEditorUi::Table& t);

  static void BuildUI(RGUIVevoMapEditor* editor);
  // Refills the navigation bar's third tool bar: Find Text, then the menu.
  static void BuildNavigationActions(RGUIVevoMapEditor* editor);
};
