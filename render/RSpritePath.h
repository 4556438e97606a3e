#pragma once
// RSpritePath: a sprite whose content is a list of points, filled as a
// triangle fan and outlined as separate line segments (point 0 to 1, 2 to
// 3, ...; outlines that must show whole are RSpritePathAdvance). Its shape
// builders append the outline of a shape that fits a box, or a piece of an
// open outline; node shapes and connection ends are made from them, so the
// geometry (start point, direction, points per curve) is exact.
//
// The position and size of a path come from its points: moving and sizing
// move and scale the points themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "render/RPointList.h"
#include "render/RSprite.h"

class RSvgDocument;

class RSpritePath : public RSprite {
 public:
  // The "unset" position of the toolkit.
  static constexpr float kUnsetPosition = 1e8f;
  // Only this many points are drawn on screen.
  static constexpr size_t kMaxDrawnPoints = 1000;

  RSpritePath();
  RSpritePath(const RSpritePath& other);
  RSpritePath& operator=(const RSpritePath& other);
  ~RSpritePath() override;

  bool IsPath() const override { return true; }
  bool HasTexture() const override { return !vecPoints.empty(); }

  // Geometry overrides: they move and scale the points.
  void SetPositionPoint(const RPointF& point) override;
  void SetPosition(float x, float y) override;
  void MoveBy(float dx, float dy) override;
  void SetWidth(float width) override;
  void SetHeight(float height) override;
  // Scales every point about the position when the old size is positive;
  // otherwise only stores the size.
  void SetSize(float width, float height) override;
  void SetRect(const RRectF& rect) override;

  // Alpha overrides: the alpha in effect also goes into the alpha bytes of
  // the line and fill colours.
  void UpdateAlpha() override;
  void SetFade(bool fade) override;
  void StepFade() override;

  void SetLineWidth(float width) override { fLineWidth = width; }
  // bDrawLine = the colour is not (0, 0, 0, 0); target alpha = its alpha.
  void SetLineColor(const RColorRGBA& colour) override;
  void SetLineAlpha(uint8_t alpha) override { cLineColor.a = alpha; }

  void Draw(const RRectF& origin, float scale) override;
  void ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) override;
  // The element ExportSvg adds (with "filter" when `filter` is given),
  // written as text straight into a streaming document (see
  // RSvgDocument::DirectTarget), its numbers formatted in place. False,
  // writing nothing, when it is not written so (fewer than two points).
  bool WriteSvgText(const RRectF& origin, float scale, RSvgDocument& svg,
                    const char16_t* filter) const;
  void ExportPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page) override;
  void UpdateVertexBuffer() override;

  // ---- XML form: the element "p" ----
  // A new tag owned by the caller.
  virtual RXMLTag* SaveXml(bool withPoints) const;
  // False (nothing changed) unless the tag is named "p". Points are
  // appended to the existing ones.
  virtual bool LoadXml(const RXMLTag* tag, bool withPoints);

  // Empties the points; position unset, size 0; with resetFlags the draw
  // flags and the path flag are cleared too.
  virtual void Clear(bool resetFlags);

  // ---- Builders: each appends to the points and marks the path for a
  // rebuild. Boxes are given by two corners p0 = (x0, y0), p1 = (x1, y1),
  // normally top-left and bottom-right. Percent radii are of the smaller
  // side; closed shapes run clockwise on screen. ----
  virtual void AddLine(const RPointF& a, const RPointF& b);
  virtual void AddRoundedCorner(const RPointF& a, const RPointF& corner, const RPointF& b,
                                float percent);
  virtual void AddCorner(const RPointF& a, const RPointF& b, const RPointF& c);
  virtual void AddRoundedCorners(const RPointF& a, const RPointF& b, const RPointF& c,
                                 const RPointF& d, float percent);
  virtual void AddCorners(const RPointF& a, const RPointF& b, const RPointF& c, const RPointF& d);
  virtual void AddCubicCurve(const RPointF& a, const RPointF& b, const RPointF& c,
                             const RPointF& d);
  virtual void AddQuadCurveEx(const RPointF& a, const RPointF& control, const RPointF& b,
                              bool includeStart);
  virtual void AddQuadCurve(const RPointF& a, const RPointF& control, const RPointF& b);
  virtual void AddEllipse(float cx, float cy, float rx, float ry);
  virtual void AddEllipseInRect(const RPointF& p0, const RPointF& p1);
  virtual void AddEllipseCallout(float cx, float cy, float rx, float ry);
  virtual void AddEllipseCalloutInRect(const RPointF& p0, const RPointF& p1);
  virtual void AddShield(const RPointF& p0, const RPointF& p1);
  virtual void AddHeart(const RPointF& p0, const RPointF& p1);
  virtual void AddRect(const RRectF& rect);
  virtual void AddRoundRect(const RPointF& p0, const RPointF& p1, float percent);
  virtual void AddRectFromPoints(const RPointF& p0, const RPointF& p1);
  // corners: 1 top-left, 2 top-right, 8 bottom-right, 4 bottom-left.
  virtual void AddRoundRectCorners(const RPointF& p0, const RPointF& p1, float radius,
                                   uint32_t corners);
  virtual void AddRoundRectRadius(const RPointF& p0, const RPointF& p1, float radius);
  // corner: 0 top-left, 2 top-right, 6 bottom-left, 8 bottom-right stays sharp.
  virtual void AddRoundRectOneSharp(const RPointF& p0, const RPointF& p1, float percent,
                                    int32_t corner);
  // position: 0, 1, 2 along the top edge, 6, 7, 8 along the bottom edge.
  virtual void AddRoundRectPointer(const RPointF& p0, const RPointF& p1, float percent,
                                   int32_t position);
  virtual void AddRoundHexagon(const RPointF& p0, const RPointF& p1, float percent);
  virtual void AddHexagon(const RPointF& p0, const RPointF& p1);
  virtual void AddRoundHexagonTall(const RPointF& p0, const RPointF& p1, float percent);
  virtual void AddHexagonTall(const RPointF& p0, const RPointF& p1);
  virtual void AddRoundOctagon(const RPointF& p0, const RPointF& p1, float percent);
  virtual void AddOctagon(const RPointF& p0, const RPointF& p1);
  virtual void AddCloudSevenArcs(const RPointF& p0, const RPointF& p1);
  virtual void AddCloudSixArcs(const RPointF& p0, const RPointF& p1);
  virtual void AddDiamond(const RPointF& p0, const RPointF& p1);
  virtual void AddTriangle(const RPointF& p0, const RPointF& p1);
  virtual void AddStar(const RPointF& p0, const RPointF& p1);
  virtual void AddParallelogram(const RPointF& p0, const RPointF& p1, float offset);
  virtual void AddParallelogramRatio(const RPointF& p0, const RPointF& p1, float ratio);
  // angle in radians.
  virtual void AddParallelogramAngle(const RPointF& p0, const RPointF& p1, float angle);
  virtual void AddRoundParallelogram(const RPointF& p0, const RPointF& p1, float offset,
                                     float percent);
  virtual void AddRoundParallelogramRatio(const RPointF& p0, const RPointF& p1, float ratio,
                                          float percent);
  virtual void AddRoundParallelogramAngle(const RPointF& p0, const RPointF& p1, float angle,
                                          float percent);

  virtual bool GetDrawLine() const { return bDrawLine; }
  virtual bool GetFill() const { return bFill; }

  // ---- SVG and PDF output ----
  // New elements owned by the caller.
  virtual RXMLTag* BuildSvgPath(const RRectF& origin, float scale) const;
  virtual RXMLTag* BuildSvgPolygon(const RRectF& origin, float scale) const;
  virtual void DrawPdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                       RPdfPage* page, bool fillWithLineColour);
  // Any point list with this path's colours and flags.
  virtual void DrawPdfPoints(const RRectF& origin, float scale, RPdfImageCache* ignored,
                             RPdfDoc* doc, RPdfPage* page, const std::vector<RPointF>& points,
                             bool fillWithLineColour);

  // Stored and copied; no path operation reads it.
  virtual void SetPathOption(bool option) { bPathOption = option; }
  // Recomputes the bounds and clears the rebuild flag.
  virtual void RebuildGeometry();
  // The same, under its other name.
  void Rebuild() { RebuildGeometry(); }

  // ---- Non-virtual members ----
  RSpritePath& Assign(const RSpritePath& other);
  void AddPoint(const RPointF& point);
  // Appends, or inserts before the first point when not atEnd.
  void AddPointEx(const RPointF& point, bool atEnd, bool markRebuild);
  void RemoveLastPoint(bool markRebuild);
  // Replaces the point at index; past the end it is appended.
  void SetPoint(const RPointF& point, size_t index, bool markRebuild);
  // rect in screen units: true when some point / scale + the rectangle's
  // top-left lies inside it.
  bool AnyPointInRect(const RRectF& rect, float scale) const;
  // The convex outline with 10-pixel rounded corners around the rectangles
  // grown by the margin (replaces the points).
  void BuildHullAroundRects(const std::vector<RRectF>& rects, float margin);
  // Position and size from the points (see the invariant in the notes of
  // RebuildGeometry); marks the sprite dirty.
  void UpdateBounds();

  const std::vector<RPointF>& GetPoints() const { return vecPoints; }
  // How many points a draw uses (all kept points are uploaded).
  uint32_t GetDrawnPointCount() const {
    return static_cast<uint32_t>(vecPoints.size() < kMaxDrawnPoints ? vecPoints.size()
                                                                    : kMaxDrawnPoints);
  }
  bool NeedsRebuild() const { return bRebuild; }
  void MarkRebuild() {
    bRebuild = true;
    ++uPointsStamp;
  }
  // Changes whenever the points may have changed (a builder, a point edit,
  // a move, a size, a copy, a rebuild): what is made from the points keeps
  // the stamp it was made at. It wraps after 65,536 changes (it lives in
  // the padding after the rebuild flag), so a keeper also compares what
  // else it can.
  uint16_t GetPointsStamp() const { return uPointsStamp; }
  // For code that sets the points directly (shared outlines).
  void NotePointsChanged() { ++uPointsStamp; }

  // ---- The path record ----
  bool bPathOption = true;
  bool bDrawLine = false;
  bool bFill = false;
  // Line width in pixels; also the smallest extent of the bounds.
  float fLineWidth = 1.0f;
  // Shared with copies of the path and with equal outlines until changed.
  RPointList vecPoints;
  float fMinX = 0;
  float fMaxX = 0;
  float fMinY = 0;
  float fMaxY = 0;
  RColorRGBA cLineColor{0, 0, 0, 0};
  RColorRGBA cFillColor{0, 0, 0, 0};

 protected:
  // The fill (triangle fan) and the outline (GL_LINES) of Draw, each with
  // the program already in use.
  void DrawFillWithProgram(uint32_t count);
  void DrawLinesWithProgram(uint32_t count);
  // The path's own buffer of its points, drawn as the fill only (the
  // advance kind strokes differently).
  void DrawFillOnly(const RRectF& origin, float scale);
  // Paint attributes of the SVG elements.
  void AddSvgPaint(RXMLTag* tag, float scale) const;
  // Sets the path flag and the rebuild flag (what every shape builder does).
  void MarkShapeBuilt();

  bool bRebuild = false;
  uint16_t uPointsStamp = 0;
};

// Sorts the index range [first, last] of the points in place by angle
// around points[0], clockwise on screen; points in line with the anchor
// nearer first.
void SortPointsByAngle(std::vector<RPointF>& points, int64_t first, int64_t last);
