#pragma once
// RVevoMapNodeShapes: the outline geometry of a node's four shape sprites
// for every shape id, the group frame around a grouped subtree, the callout
// lines of content attached outside a node, showing and hiding a node's
// attached controls and cross-links, and the free place a new sub-node is
// moved to. Sprites are made on first use: a node whose shape has no
// outline holds none, and callouts exist only beside attached content.
// No walk recurses once per level. Main thread; nothing fails: work that
// cannot be done is skipped.
#include <vector>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePathAdvance;

class RVevoMapNodeShapes {
 public:
  RVevoMapNodeShapes() = delete;

  static void Install(RVevoMapEditorUi::Table& t);

  // Fill, shadow and frame (frameSprites[0..2]) in the node's own frame,
  // when the size, the shape or the redraw mark changed; the highlight
  // (frameSprites[3]) too once it exists. Sprites not made yet only note
  // the size and shape they are to be built for.
  static void BuildShapeGeometry(RGUIVevoMapNode* node);
  // The fill, shadow or frame (0, 1, 2) of a path shape, made with the
  // other two at the first call (the first draw at a size where they show,
  // an export or a picker) in the state they would have had if made with
  // the shape: colours, widths, the outline last built, visibility and
  // fade. Null for other shapes and indexes.
  static RSpritePathAdvance* GetShapeSprite(RGUIVevoMapNode* node, int index);
  static void MakeShapeSprites(RGUIVevoMapNode* node);
  // The node's shape has the three sprites, not made yet.
  static bool AreShapeSpritesPending(const RGUIVevoMapNode* node);
  // The highlight outline, made and built at its first use (most nodes are
  // never highlighted); null for a shape without an outline.
  static RSpritePathAdvance* GetHighlight(RGUIVevoMapNode* node);
  static bool DrawsShape(const RGUIVevoMapNode* node);
  static void UpdateGroupFrame(RGUIVevoMapNode* node);
  // The deepest level met.
  static int CollectGroupRects(RGUIVevoMapNode* node, std::vector<RRectF>& rects,
                               const RPointF& origin, int level);
  // Items first to last (last -1: to the end).
  static void UpdateAttachedCallouts(RGUIVevoMapNode* node, int first = 0, int last = -1);
  static void SetAttachedControlsVisible(RGUIVevoMapNode* node, bool show);
  static void SetCrossLinksVisible(RGUIVevoMapNode* node, bool show);
  // Animates the node, already a sub-node of the parent, to the first
  // candidate place that meets neither the parent nor the subtree of a
  // sibling (touching counts as meeting); nothing while the map loads.
  static void PlaceNewSubNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                              RGUIVevoMapNode* node);

 private:
  // The highlight's outline and colours for the size last built.
  static void BuildHighlight(RGUIVevoMapNode* node, RSpritePathAdvance& highlight);
  // The outlines and colours of the fill, shadow and frame, made already,
  // for the size last built.
  static void BuildOutlines(RGUIVevoMapNode* node);
};
