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

  // force: rebuilt although the bar is shown.
  static void BuildContentToolBar(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                  bool force);
  static void ShowContentMoreMenu(RGUIVevoMapEditor* editor, RGUIControl* anchor);
  // True when the canvas moved.
  static bool ScrollToSelection(RGUIVevoMapEditor* editor, bool animate);
};
