#pragma once
// RStylePanelsUi: where the style panels reach the map editor's own
// operations, which live in vevomap/editor above this folder. The editor
// folder fills the table at start-up with one explicit call
// (RVevoMapStylePanels::Install). An unset entry does nothing (or answers
// false/null): a panel then changes the map through the document alone.
// Main thread only.
#include <string>

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RColorSchema;

class RStylePanelsUi {
 public:
  RStylePanelsUi() = delete;

  struct Table {
    // -- shared --
    // Brings the node (and with the flag its sub-tree) into view.
    void (*scrollIntoView)(RGUIVevoMapNode* node, bool wholeSubtree) = nullptr;
    // -- end of shared --

    // -- colour schema --
    // -- end of colour schema --

    // -- node style --
    // -- end of node style --

    // -- layout schema --
    // -- end of layout schema --

    // -- line style --
    // The line's style onto every line leaving the node (and with recursive
    // the whole branch below, thinning a tapering style by level), each
    // marked userSet (lines further down: not user-set).
    void (*applyLineStyleToSubtree)(RGUIVevoMapNode* node, const RGUIVevoMapConnection* source,
                                    bool recursive, bool userSet) = nullptr;
    // -- end of line style --

    // -- direction and spacing --
    // -- end of direction and spacing --

    // -- font format --
    // -- end of font format --

    // -- theme level style --
    // -- end of theme level style --
  };

  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static const Table& Get();
};
