#pragma once
// RVevoMapDrawing: how the editor, its nodes, their content items and the
// lines reach the screen, and in which order: group frames and the
// watermark under everything (the canvas's render hook), each line under
// the nodes after it, a node's shadow, frame, fill, content, frame on top
// and buttons, the items outside a node in two passes so that all their
// backdrops lie under all their contents, and the selected node over every
// other node and line. The rules that decide which parts of a node show
// are shared with the SVG and PDF output (RVevoMapExport).
//
// Sprites build their vertex data themselves at their first draw after a
// change, so only what is drawn costs; the canvas leaves out what lies
// outside its visible rectangle and the nodes hidden under nodes drawn
// after them (RVevoMapNodeOcclusion). Main thread, inside the frame tick.
#include <cstdint>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RSpritePath;
class RSpritePathAdvance;
struct ThemeLevelStyle;

class RVevoMapDrawing {
 public:
  RVevoMapDrawing() = delete;

  // The node's four shape sprites by index (as the shape pass makes them).
  static constexpr int kFillSprite = 0;
  static constexpr int kShadowSprite = 1;
  static constexpr int kFrameSprite = 2;
  static constexpr int kHighlightSprite = 3;
  // A line's sprites by index.
  static constexpr int kLineSprite = 0;
  static constexpr int kOriginEndSprite = 1;
  static constexpr int kTargetEndSprite = 2;
  static constexpr int kLineHighlightSprite = 3;
  // The alpha of a hidden line while the map is edited.
  static constexpr uint8_t kHiddenLineAlpha = 50;

  // Sets the drawing entries (editorDraw, nodeDraw, childDrawPass,
  // connectionDraw, editorRender).
  static void Install(RVevoMapEditorUi::Table& t);

  // ---- Process-wide shadows flag (export clears it while it renders
  // without shadows); true at start. One atomic exchange; answers the
  // previous value ----
  static bool SetShadowsEnabled(bool on);
  static bool AreShadowsEnabled();

  // ---- What of a node shows ----
  // Fill, frame and shadow are drawn at all: a shape above 0, and not a
  // simple or continuous layout under another one unless the shape is
  // forced.
  static bool IsShapeDrawn(const RGUIVevoMapNode* node);
  // Whether the editor draws itself and its map now: not while a job
  // rewrites the map nor while a map just read is still being built.
  static bool DrawsEditor(const RGUIVevoMapEditor* editor);
  // Whether the editor's frame covers the whole of its rectangle with
  // opaque pixels: its canvas fills it and draws there, under the map or
  // alone while the map is read, a background of one opaque colour at the
  // end of its fade. What lies under the editor then shows nowhere.
  static bool CoversItsRect(const RGUIVevoMapEditor* editor);
  // The theme of the node's map (the default theme without an editor).
  static const ThemeLevelStyle& ThemeOf(const RGUIVevoMapNode* node);
  static bool HasFrameUnderFill(const RGUIVevoMapNode* node);
  // `settled`: the fill as it stands once its fade has ended, which the
  // exports write (a node never drawn, far off in a big map, has not
  // faded in yet).
  static bool HasFill(const RGUIVevoMapNode* node, bool settled = false);
  // The alpha a fill is drawn with once its fade has ended.
  static uint8_t SettledFillAlpha(const RSpritePath& fill);
  static bool HasFrameOverContent(const RGUIVevoMapNode* node);
  // `shadowsOn` is the shadows flag on screen, the export option in SVG.
  static bool CastsShadow(const RGUIVevoMapNode* node, bool shadowsOn);
  // One of the node's shape sprites; null when it has none or they are not
  // made yet (RVevoMapNodeShapes::GetShapeSprite makes them).
  static RSpritePathAdvance* NodeSprite(const RGUIVevoMapNode* node, int index);
  // A content item outside its node (placed beside it, not in its shape).
  static bool IsOutside(const RGUIControl* item);
  // The item's first (wedge) or second (line) callout path, by its index
  // among the node's children; null when it has none.
  static RSpritePathAdvance* CalloutSprite(const RGUIVevoMapNode* node, int childIndex,
                                           bool second);
  // Whether a content item gets its drop-shadow outline in a pass.
  static bool DrawsBackdrop(const RGUIVevoMapNodeChild* child, bool backdrop);

  // ---- The drawing operations ----
  // The map, then for an interactive editor with a document the screen's
  // bars and buttons in the states that use them, and its side editors.
  static void DrawEditor(RGUIVevoMapEditor* editor, RRectF& rect, float scale);
  // The canvas with the selected node over everything else; own is the
  // editor's rectangle. Its scroll bars and zoom button go over it after
  // (DrawMapOverlays): a frame may copy the map without them.
  static void DrawMap(RGUIVevoMapEditor* editor, const RRectF& own, float scale);
  static void DrawMapOverlays(RGUIVevoMapEditor* editor, const RRectF& own, float scale);
  static void DrawNode(RGUIVevoMapNode* node, RRectF& rect, float scale);
  static void DrawPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale, bool backdrop,
                       bool content, bool selection);
  static void DrawConnection(RGUIVevoMapConnection* connection, RRectF& rect, float scale);
  // Group frames and the watermark for the screen (render id 3061 only).
  static void RenderPass(RGUIVevoMapEditor* editor, int id, const RRectF& rect, float scale);
  // The watermark shows: its flag, the canvas at its start and the
  // "bGenWaterMark" setting.
  static bool ShowsWatermark(const RGUIVevoMapEditor* editor);
};
