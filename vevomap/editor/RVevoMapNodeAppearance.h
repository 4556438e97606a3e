#pragma once
// RVevoMapNodeAppearance: a node's look - frame sprites, colours, title
// colour and fonts, frame thickness, grouping, spacing, activation, the view
// and edit modes. Main thread.
//
// The sprites follow the shape id: path shapes (3 to 27, 33 to 36) get the
// fill, shadow, frame and highlight outlines in the node's frameSprites
// (0 fill, 1 shadow, 2 frame, 3 highlight), shape 0 only its highlight
// (it draws nothing else), shape 1 the button look (fill and glow images
// and a nine-piece frame), every other id nothing. The outlines' geometry
// is the shapes' pass; here they are only made, released and given their
// widths. Branch-wide operations walk with an explicit stack in sub-node
// index order, so a chain of any depth is safe. Colour arguments equal to
// the no-colour value (0, 0, 0, 0) change nothing. Undo steps are recorded
// only when the node's editor is live and its history is enabled.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUICornerToolBar;
class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RSpriteTextFormat;
class RTextChangeInfo;

class RVevoMapNodeAppearance {
 public:
  RVevoMapNodeAppearance() = delete;

  // Sets buildFrameSprites, releaseFrameSprites, setBackgroundColor,
  // setTitleText, applyThemeLineWidth, setGrouping, removeToolButtons,
  // setEditMode, the visibility, fade and skin entries and
  // childFitToContent.
  static void Install(RVevoMapEditorUi::Table& t);

  // ---- Sprites (RVevoMapNodeAppearance.cpp) ----
  static bool IsPathShape(int shape);
  // The selection glow of the editor's theme; the light one without a live
  // editor.
  static RColorRGBA GetGlowColor(const RGUIVevoMapEditor* editor);
  static void BuildFrameSprites(RGUIVevoMapNode* node, int shape, float aspect, bool showShadow,
                                bool showFrame, bool recursive, bool recordUndo,
                                bool forceShape);
  static void ReleaseFrameSprites(RGUIVevoMapNode* node);

  // ---- Colours, fonts, frame and group (RVevoMapNodeColors.cpp) ----
  static void SetNodeBackgroundColor(RGUIVevoMapNode* node, const RColorRGBA& colour);
  static void SetNodeColors(RGUIVevoMapNode* node, const RColorRGBA& background,
                            const RColorRGBA& frame, const RColorRGBA& titleText, bool recursive,
                            bool showShadow, bool showFrame, bool recordUndo);
  static void SetTitleTextColor(RGUIVevoMapNode* node, const RColorRGBA& colour,
                                bool keepUserColour, bool clearUserMark);
  static void SetTitleText(RGUIVevoMapNode* node, const std::u16string& text,
                           const RSpriteTextFormat* format);
  // placement: 0 inside the node, 1 attached outside, -1 both.
  static void SetContentFonts(RGUIVevoMapNode* node, const RTextChangeInfo& change,
                              bool withText, bool recursive, bool title, bool bodyText,
                              bool checkBoxes, bool radioButtons, bool hyperlinks,
                              bool connectionTexts, uint64_t changeFlags, int placement);
  static void ApplyThemeFrameThickness(RGUIVevoMapNode* node, int depth);
  static void SetGrouping(RGUIVevoMapNode* node, const RColorRGBA& groupFrame,
                          const RColorRGBA& groupFill, bool recordUndo, bool overrideGroupColor);
  static void SetSubNodeSpacing(RGUIVevoMapNode* node, float spacing, bool recursive);
  static void SetSelectionColor(RGUIVevoMapNode* node, const RColorRGBA& colour);
  static void Activate(RGUIVevoMapNode* node, bool on = true);
  // The colour a content item's text stands on.
  static RColorRGBA GetBackdropColor(const RGUIVevoMapNodeChild* child);
  static void FitToContent(RGUIVevoMapNodeChild* child);
  static void SetUseDpiRecursive(RGUIControl* control, bool useDpi, bool recursive);

  // ---- Visibility, fade and skin of node, line and editor
  // (RVevoMapNodeVisibility.cpp) ----
  static void SetNodeVisible(RGUIVevoMapNode* node, bool show);
  static void SetNodeFade(RGUIVevoMapNode* node, bool on);
  static void ApplyNodeSkin(RGUIVevoMapNode* node);
  // A cross-link shows only while both its nodes are visible.
  static void SetConnectionVisible(RGUIVevoMapConnection* connection, bool show);
  static void SetConnectionFade(RGUIVevoMapConnection* connection, bool on);
  // An editor made from XML keeps its look.
  static void ApplyEditorSkin(RGUIVevoMapEditor* editor);

  // ---- Modes, buttons and small editor state (RVevoMapEditorModes.cpp) ----
  // The process-wide view-mode flag.
  static bool IsViewModeOn();
  // True when the editor was in edit mode already.
  static bool EnterEditMode(RGUIVevoMapEditor* editor);
  // False when the editor was not in edit mode.
  static bool EnterViewMode(RGUIVevoMapEditor* editor);
  // Brings the navigation bar back to the top-left corner.
  static void ResetNavigationBarPosition(RGUIVevoMapEditor* editor);
  static void AddContentButtons(RGUIVevoMapNode* node);
  // Deletes the node's content buttons (the document's RemoveToolButtons).
  static void RemoveContentButtons(RGUIVevoMapNode* node);
  // The text of a sub-node count ("+5", "123", "1K") and its height before
  // any DPI scaling.
  static std::u16string SubNodeCountText(int count, float* textHeight);
  static void SetSubNodeCountText(RGUIControl* button, bool scaleByDpi, int count);
  // The nine anchor points of every node on the item's canvas, node by node
  // in canvas order: centre, the four corners and the four edge middles.
  static void CollectNodeAnchors(const RGUIVevoMapNodeChild* child,
                                 std::vector<RPointF>& anchors);
  // The same points, node by node (added to what the map holds).
  static void CollectNodeAnchorsByNode(
      const RGUIVevoMapNodeChild* child,
      std::map<RGUIVevoMapNode*, std::vector<RPointF>>& anchors);
  // The wrapped edit box's text, selection, format, background and
  // alignment as the start of an edit, for the undo step that compares
  // with it when the edit ends; an item of another kind leaves it alone.
  static void CaptureEditState(const RGUIVevoMapNodeChild* child);
  static void StopAllDrags(RGUIVevoMapNode* node, bool recursive);
  static void RefreshSearchResults();
};
