#pragma once
// RVevoMapStylePanels: the editor's side of its style panels. Install fills
// the table through which the panels (styles/, below this folder in the
// include order) reach the editor's operations; Build makes one of each
// panel for an interactive editor's screen (children of the editor, hidden
// until opened). Main thread; Install at start-up, Build from BuildUI.
class RGUIVevoMapEditor;

class RVevoMapStylePanels {
 public:
  RVevoMapStylePanels() = delete;

  static void Install();
  static void Build(RGUIVevoMapEditor* editor);
};
