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
class RInput;
struct RColorRGBA;
struct RRectF;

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
    // The node's background, frame and title colours (the title's own
    // mark cleared), its shadow switch and the frame shown; no undo entry.
    void (*setNodeColors)(RGUIVevoMapNode* node, const RColorRGBA& background,
                          const RColorRGBA& frame, const RColorRGBA& title,
                          bool showShadow) = nullptr;
    // The colour picker for a new node colour preset, its previews from the
    // model node, the map's node presets as its recent list, opened at the
    // anchor; it answers the receiver with confirmId or cancelId.
    void (*openNodePresetPicker)(RGUIVevoMapEditor* editor, RGUIVevoMapNode* model,
                                 RInput* receiver, int confirmId, int cancelId,
                                 const RRectF& anchor) = nullptr;
    // -- end of node style --

    // -- layout schema --
    // -- end of layout schema --

    // -- line style --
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
