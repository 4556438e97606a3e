#pragma once
// RVevoMapContentToolBar: the content tool bar of the selected content item
// (its items by kind of content, the text size and text editor buttons of a
// text), its "More" menu with the "Show toolbar text" switch, and scrolling
// the canvas to the selection. Main thread; "not now" cases return
// silently, a kind without items gets only "More".
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNodeChild;

class RVevoMapContentToolBar {
 public:
  RVevoMapContentToolBar() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  // Fills the bar for the item and scrolls the item (a text being edited:
  // its caret) into view. Nothing while a map job (open, save, import)
  // runs; the bars hide in view mode, in a preview or while a side panel
  // or the notes editor is open. force: rebuilt although the bar is shown.
  static void BuildContentToolBar(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                  bool force);
  // A new menu against the anchor with the "Show toolbar text" switch
  // (5061 on, 5062 off, 5063 when its knob arrives, to the editor).
  static void ShowContentMoreMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  // To the selected item, else the selected node, else a text being edited
  // on the canvas. True when the canvas moved; false without a target and
  // while the text size sliders are open over an item not being edited.
  static bool ScrollToSelection(RGUIVevoMapEditor* editor, bool animate);
};
