#pragma once
// RVevoMapConnectionPaths: a line's path from its style and its two nodes'
// rectangles - the anchors with the user's adjustments, the points of each
// line shape, the sampled path, the end shapes, clipping at node borders,
// the middle point; line style propagation, cross-link creation, and the
// places of the path handles and connection buttons. Main thread; nothing
// fails: a line without two live nodes is left as it is.
#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePath;

class RVevoMapConnectionPaths {
 public:
  RVevoMapConnectionPaths() = delete;

  // Sets the table entries this file answers (connectionUpdate,
  // copyConnectionStyle, setLineShapeForLayout).
  static void Install(RVevoMapEditorUi::Table& t);

  static void Update(RGUIVevoMapConnection* connection);
  static void BuildPathPoints(RGUIVevoMapConnection* connection, const RRectF& origin,
                              const RRectF& target, RPointF& farEnd);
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
  static void PlacePathHandles(RGUIVevoMapConnection* connection);
  static void PlaceConnectionButtons(RGUIVevoMapEditor* editor);
  static void HideConnectionToolBar(RGUIVevoMapEditor* editor);
  static bool IsPointNearSegment(const RPointF& a, const RPointF& b, const RPointF& p,
                                 float tolerance);
  static bool IsPointNearSegmentWithExcess(const RPointF& a, const RPointF& b, const RPointF& p,
                                           float tolerance, float& excess);
};
