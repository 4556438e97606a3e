#pragma once
// RStylePanelsUi: where the style panels reach the map editor's own
// operations, which live in vevomap/editor above this folder. The editor
// folder fills the table at start-up with one explicit call
// (RVevoMapStylePanels::Install). An unset entry does nothing (or answers
// false/null): a panel then changes the map through the document alone.
// Main thread only.
#include <cstdint>
#include <string>

class RGUIControl;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RColorSchema;
class RTextChangeInfo;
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
    // The node's sub-node layout and direction (with recursive for its
    // whole branch), laid out at once; forced shapes stay unless
    // clearForcedShape.
    void (*setSubNodeLayout)(RGUIVevoMapNode* node, int type, int direction, bool recursive,
                             bool clearForcedShape) = nullptr;
    // The line's style onto every line leaving the node (and with recursive
    // the whole branch below, thinning a tapering style by level), each
    // marked userSet (lines further down: not user-set).
    void (*applyLineStyleToSubtree)(RGUIVevoMapNode* node, const RGUIVevoMapConnection* source,
                                    bool recursive, bool userSet) = nullptr;
    // -- end of shared --

    // -- colour schema --
    // The editor's colour preset lists rebuilt from the map's palettes
    // after a schema was committed.
    void (*applyColorSchemaToMap)(RGUIVevoMapEditor* editor) = nullptr;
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
    // A new sub-node with its line in the editor's default style, recording
    // nothing; null when refused.
    RGUIVevoMapNode* (*createChildNode)(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                                        const std::u16string& title) = nullptr;
    // -- end of layout schema --

    // -- line style --
    // -- end of line style --

    // -- direction and spacing --
    // The node's spacing to its sub-nodes (with the flag its whole branch).
    void (*setSubNodeSpacing)(RGUIVevoMapNode* node, float spacing, bool wholeBranch) = nullptr;
    // Re-applies the node's colour schema from its schema root.
    void (*applyColorSchemaDeferred)(RGUIVevoMapNode* node, bool adopt, bool themeBackground,
                                     bool force, bool themeStyle) = nullptr;
    // -- end of direction and spacing --

    // -- font format --
    // Applies a text change to the node's texts of the kinds asked (and
    // with recursive to its whole branch and, with lines, the texts of the
    // lines to its sub-nodes); placement 0 inside the node, 1 attached,
    // -1 both. The node's content is laid out again.
    void (*setContentFonts)(RGUIVevoMapNode* node, const RTextChangeInfo& change, bool withText,
                            bool recursive, bool title, bool bodyText, bool checkBoxes,
                            bool radioButtons, bool hyperlinks, bool connectionTexts,
                            uint64_t changeFlags, int placement) = nullptr;
    // -- end of font format --

    // -- theme level style --
    // -- end of theme level style --
  };

  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static const Table& Get();
};
