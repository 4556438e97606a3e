#pragma once
// RVevoMapConnectionPaths: a line's path from its style and its two nodes'
// rectangles - the anchors with the user's adjustments, the points of each
// line shape, the sampled path, the end shapes, clipping at node borders,
// the middle point; line style propagation, cross-link creation, and the
// places of the path handles and connection buttons. Main thread; nothing
// fails: a line without two live nodes is left as it is.
#include <cstdint>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePath;
class RSpritePathAdvance;

class RVevoMapConnectionPaths {
 public:
  RVevoMapConnectionPaths() = delete;

  // Sets the table entries this file answers (connectionUpdate,
  // connectionTick, drawPathHandles, copyConnectionStyle,
  // setLineShapeForLayout).
  static void Install(RVevoMapEditorUi::Table& t);

  // The fill of the hollow end shapes (4, 6, 8).
  static const RColorRGBA kHollowFill;
  // The command ids of the five connection buttons: edit, delete,
  // visibility, text, path.
  static constexpr int kButtonIds[5] = {6070, 6073, 6074, 6075, 6076};

  // Rebuilds the path when anything it is made from changed since the last
  // build (the two node rectangles, the line's fields, the theme's taper).
  static void Update(RGUIVevoMapConnection* connection);
  // How many paths were built since start-up (benchmarks).
  static uint64_t GetBuildCount();
  // A laid-out line's sprites are made at its first near draw or export,
  // from its key points and what its path was built from, exactly as the
  // build would have made them, with the visibility and fades asked since.
  static bool AreLineSpritesPending(const RGUIVevoMapConnection* connection);
  static void MakeLineSprites(RGUIVevoMapConnection* connection);
  // The sprite (line 0, origin end 1, target end 2, selection outline 3),
  // made when pending; null when the line has none of that kind.
  static RSpritePathAdvance* GetLineSprite(RGUIVevoMapConnection* connection, int index);
  // The line's drawn points in its own frame, which the hit tests and the
  // line index measure: its sprite's, or, while that waits to be made,
  // the same points made in scratch storage that the next call reuses
  // (main thread). Without a path, the key points.
  static const std::vector<RPointF>& GetLinePoints(const RGUIVevoMapConnection* connection);
  // The points the far view draws at this scale: the sprite's thinned
  // points, or, while it waits, thinned the same way and kept on the
  // line's path state for the band of zooms (valid until the next call
  // when there are two points or fewer).
  static const std::vector<RPointF>& GetFarPoints(RGUIVevoMapConnection* connection,
                                                  float scale);
  static void BuildPathPoints(RGUIVevoMapConnection* connection, const RRectF& origin,
                              const RRectF& target, RPointF& farEnd);
  // The key points BuildPathPoints gives the line, into `points`.
  static void ComputeKeyPoints(const RGUIVevoMapConnection* connection, const RRectF& origin,
                               const RRectF& target, std::vector<RPointF>& points,
                               RPointF& farEnd);
  static void GetElbowPointsOffset(const RPointF& a, const RPointF& b, int side, float offset,
                                   RPointF& bend1, RPointF& bend2);
  static void GetElbowPointsMid(const RPointF& a, const RPointF& b, int side, RPointF& bend1,
                                RPointF& bend2);
  static void BuildOriginEndShape(RGUIVevoMapConnection* connection, const RRectF& nodeRect);
  static void BuildTargetEndShape(RGUIVevoMapConnection* connection, const RRectF& nodeRect);
  static void ClipPathStart(RGUIVevoMapConnection* connection, const RRectF& rect);
  static void ClipPathEnd(RGUIVevoMapConnection* connection, const RRectF& rect);
  static RPointF GetPathMidPoint(const RSpritePath& path, bool byLength);
  // Canvas coordinates; all zero without a title.
  static RRectF GetTitleRect(const RGUIVevoMapNode* node);
  static void SetType(RGUIVevoMapConnection* connection, int type);
  static void CopyStyle(RGUIVevoMapConnection* target, const RGUIVevoMapConnection* source);
  static void ApplyLineStyleToSubtree(RGUIVevoMapNode* node, const RGUIVevoMapConnection* source,
                                      bool recursive, bool userSet);
  static void SetLineShapeForLayout(RGUIVevoMapConnection* connection, int layoutType,
                                    int direction);
  // The new cross-link (null when refused).
  static RGUIVevoMapConnection* CreateCrossLink(RGUIVevoMapEditor* editor,
                                                RGUIVevoMapNode* origin,
                                                RGUIVevoMapNode* target, bool selectOrigin);
  // Path handles on or off (a line being edited shows them); turning them
  // on activates the line and, with option, offers to reset a path the
  // user adjusted.
  static void SetPathEditMode(RGUIVevoMapConnection* connection, bool on, bool option);
  // The action bar that offers to reset the line's path (6077 to the line).
  static void OfferPathReset(RGUIVevoMapConnection* connection);
  // Puts the shared handles on the line's ends and bends (they keep their
  // screen size at any zoom) and clears its handle-placement mark.
  static void PlacePathHandles(RGUIVevoMapConnection* connection);
  // The handles of the selected line in path editing, by line shape.
  static void DrawPathHandles(RGUIVevoMapConnection* connection, RRectF& rect, float scale);
  // The line's per-frame step: its own and its label's, then the handles
  // when they are to be placed again.
  static bool Tick(RGUIVevoMapConnection* connection);
  // The path-edit handles of a line as canvas rectangles: origin and
  // target, then the curve's control points, the list's corner or the
  // tree's bend points; empty unless the line is selected in path-edit
  // mode.
  static std::vector<RRectF> GetPathHandleRects(RGUIVevoMapConnection* connection, float zoom);
  // The tangent lines' colour on a canvas of this background.
  static RColorRGBA GetTangentLineColor(const RColorRGBA& background);
  static void PlaceConnectionButtons(RGUIVevoMapEditor* editor);
  // The five buttons' final rectangles (kButtonIds order) around the middle
  // point p of the selected line in editor coordinates, in an editor of
  // this size; p itself is first kept 70 scaled units inside.
  static void GetConnectionButtonRects(RPointF p, float editorWidth, float editorHeight,
                                       RRectF rects[5]);
  static void HideConnectionToolBar(RGUIVevoMapEditor* editor);
  static bool IsPointNearSegment(const RPointF& a, const RPointF& b, const RPointF& p,
                                 float tolerance);
  static bool IsPointNearSegmentWithExcess(const RPointF& a, const RPointF& b, const RPointF& p,
                                           float tolerance, float& excess);

 private:
  // Builds the path from the key points and inputs just noted.
  static void Rebuild(RGUIVevoMapConnection* connection);
};
