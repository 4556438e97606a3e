#pragma once
// RVevoMapColorSchemas: applying colour schemas (palettes) to a map's
// nodes and lines, and the editor's six colour preset lists.
//
// A node that roots a schema (level 0) holds the palette's colour groups;
// ApplyColorSchema walks the node's branch and gives each node a fill and a
// frame from its group (by level, by branch, inherited from the parent, or
// group 0), passed through the map theme's level colours, and each line
// below a colour by the schema's `con`. Nodes the user fixed (bForceColor),
// lines the user styled (bUserSet) and text colours the user chose keep
// theirs unless the force flag is given; a sub-node rooting another palette
// keeps its own unless the adopt or force flag is given. The walk keeps its
// own stack, so a chain of any depth is safe. Only the schema roots among
// the nodes with sub-nodes keep their groups; leaves keep the copy they got.
//
// The preset rebuild replaces every generated preset of the six lists
// (colours with alpha 254, or 0 and 1 for "none") by the presets of the
// theme's and the map's palettes, keeping the user's own presets (any
// colour with another alpha) in front. A load colour set collects the
// palette colours (packed r << 16 | g << 8 | b) so that the reader can mark
// matching node colours as generated again.
//
// Main thread. Nothing fails: a node without an editor uses theme 0 and no
// canvas, a palette no list knows gives no groups.
#include <cstdint>
#include <set>
#include <vector>

#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RXMLTag;

class RVevoMapColorSchemas {
 public:
  RVevoMapColorSchemas() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  // ---- Nodes ----
  // Applies the schema to the node and its branch. force resets the user's
  // marks (forced colours and shape, user-set lines, user text colours);
  // adopt lets a node rooting another palette take this one; with
  // themeBackground the schema's background for the current theme becomes
  // the canvas colour (from the walk's root only); with themeStyle the
  // theme's level style is applied to every node reached. A schema without
  // groups changes nothing.
  static void ApplyColorSchema(RGUIVevoMapNode* node, const RColorSchema& schema, bool force,
                               bool adopt, bool themeBackground, bool themeStyle);
  // Re-applies the node's schema from its schema root; nothing right after
  // a read (built shape -2), while the editor loads, for a node without a
  // schema name or below a negative level.
  static void ApplyColorSchemaDeferred(RGUIVevoMapNode* node, bool adopt, bool themeBackground,
                                       bool force, bool themeStyle);
  // The next application also sets the text colours of the node (and with
  // recursive of its whole branch).
  static void MarkForSchemaUpdate(RGUIVevoMapNode* node, bool recursive);
  // The schema root above the node and its whole branch get an empty
  // schema; the colours stay as they are.
  static void ClearColorSchema(RGUIVevoMapNode* node);
  // The group of the branch that child starts or lies in: a schema root
  // answers (child's index + 1) modulo its group count, 0 for a node below
  // a negative level, for no groups or for a child that is not its own.
  static int GetBranchColorIndex(const RGUIVevoMapNode* node, const RGUIVevoMapNode* child);
  // Pushes the node's fill, frame and the theme's shadow colour into its
  // shape sprites (those it has).
  static void SetFrameColor(RGUIVevoMapNode* node);

  // ---- The editor's preset lists ----
  // The six lists by their Header.xml names; any may be null.
  struct PresetLists {
    RXMLTag* node = nullptr;
    RXMLTag* draw = nullptr;
    RXMLTag* line = nullptr;
    RXMLTag* back = nullptr;
    RXMLTag* text = nullptr;
    RXMLTag* select = nullptr;
  };
  // What one palette contributes (AddPaletteColorPresets).
  struct PaletteSwitches {
    bool showFrame = false;
    bool showFill = false;
    bool levelPresets = false;
    bool textPresets = false;
    bool linePresets = false;
    bool tint = false;
  };
  // After a read: each top-level node that was a sub-node (schema level not
  // 0) takes the first top-level schema root's schema, or "rainbow".
  static void EnsureTopLevelColorSchemas(RGUIVevoMapEditor* editor);
  // Regenerates the lists from the editor's theme and palettes, keeping
  // the user's presets; loadColours (may be null) collects the palette
  // colours.
  static void RebuildColorPresets(RGUIVevoMapEditor* editor, const PresetLists& lists,
                                  std::set<uint32_t>* loadColours);
  // The same on the editor's own six lists.
  static void RefreshColorPresets(RGUIVevoMapEditor* editor);
  static PresetLists EditorPresetLists(RGUIVevoMapEditor* editor);
  static void AddPaletteColorPresets(const RGUIVevoMapEditor* editor, const PresetLists& lists,
                                     const std::vector<ColorGroup>& groups,
                                     std::set<uint32_t>* loadColours,
                                     const PaletteSwitches& switches);
  // True when one of the preset's back, frame and text colours (missing:
  // opaque black) has an alpha above 1 other than 254.
  static bool IsUserColorPreset(const RXMLTag& preset);
};
