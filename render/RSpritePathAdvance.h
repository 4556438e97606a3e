#pragma once
// RSpritePathAdvance draws a path as a thick line with soft edges (map
// connections, outlines, shadows): a triangle strip of two vertices per
// point whose third coordinate is a signed distance from the centre line,
// which the anti-aliased line program turns into coverage. It supports a
// width tapering from the first to the last point, a one-sided shadow band,
// a double line and a dash pattern, and turns its strip into a closed
// outline polygon for SVG and PDF.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/RSpritePath.h"

// One strip vertex: position and the signed distance value for the shader.
struct RStripVertex {
  float x = 0;
  float y = 0;
  float d = 0;
  bool operator==(const RStripVertex&) const = default;
};

class RSpritePathAdvance : public RSpritePath {
 public:
  // The mitre is limited to this many times the width.
  static constexpr float kMitreLimit = 4.0f;
  // The soft edge of a line in pixels; a shadow band starts this far inside
  // its line width.
  static constexpr float kFringeWidth = 2.5f;

  RSpritePathAdvance();
  RSpritePathAdvance(const RSpritePathAdvance& other);
  RSpritePathAdvance& operator=(const RSpritePathAdvance& other);
  ~RSpritePathAdvance() override;

  bool IsPath() const override { return false; }
  bool IsPathAdvance() const override { return true; }

  void Draw(const RRectF& origin, float scale) override;
  // The path's output; a dashed path's element also gets "stroke-dasharray".
  void ExportSvg(const RRectF& origin, float scale, RXMLTag* parent) override;
  // RSpritePath's text form; a dashed path is left to ExportSvg (false).
  bool WriteSvgText(const RRectF& origin, float scale, RSvgDocument& svg,
                    const char16_t* filter) const {
    return !IsDashed() && RSpritePath::WriteSvgText(origin, scale, svg, filter);
  }
  void UpdateVertexBuffer() override;
  RXMLTag* SaveXml(bool withPoints) const override;
  bool LoadXml(const RXMLTag* tag, bool withPoints) override;
  // Bounds, then the strip vertices (and path lengths when dashed).
  void RebuildGeometry() override;

  // Copies strip, lengths, dash, widths and flags, then the path part.
  RSpritePathAdvance& Assign(const RSpritePathAdvance& other);
  // Clears strip and lengths; dash (0, 0) and widths -1; with resetFlags
  // the shadow and double-line flags too; then the path's Clear.
  void ClearPath(bool resetFlags);
  // The closed outline of the strip: the A side forward, the B side back.
  // Fewer than 4 strip vertices leave `points` as it was.
  void BuildOutline(std::vector<RPointF>& points);
  // "M x y L x y ... Z" of the outline, offset by (left, top) and divided
  // by the scale; empty when there is no outline.
  void BuildSvgPathData(float top, float left, float scale, std::u16string& text);
  // The outline filled with the line colour (and stroked) on the page.
  void ExportOutlinePdf(const RRectF& origin, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                        RPdfPage* page);

  // Some of the strip may fall inside the current clip rectangle drawn at
  // origin and scale (a cheap test on the points' bounds).
  bool MeetsClip(const RRectF& origin, float scale) const;

  // The drawn points thinned for a one-pixel polyline at this far scale
  // (screen unit = point / scale), within a quarter pixel of the path:
  // made on first use, kept while the scale stays in its band (a fifth of
  // an octave) and the points keep their stamp, dropped when the path draws
  // as its strip again. A path of two points or fewer answers its points
  // and keeps nothing.
  const std::vector<RPointF>& GetFarPoints(float scale);
  // What the thinned points hold on the heap (benches).
  size_t GetFarPointsBytes() const;
  // The band of far scales that share one thinning, and the thinning
  // GetFarPoints keeps, for callers that hold the points elsewhere (a path
  // not made yet): the first `count` points into `out`.
  static int32_t FarBandOf(float scale);
  static void ThinForFarBand(const RPointF* points, size_t count, int32_t band,
                             std::vector<RPointF>& out);

  // For a sprite made after its owner was laid out: the visibility and
  // fades asked of the owner while it waited (fades 0 none, 1 off, 2 off
  // then on), a fade starting at the first frame as for a sprite made long
  // before.
  void TakeWaitingState(bool visible, uint8_t fades);
  // What was drawn elsewhere (the far view) has faded in there: a fading
  // sprite shows its alpha at once.
  void SkipFadeIn();

  bool IsTapered() const { return fLineWidthS > -0.1f; }
  bool IsDashed() const { return ptDashedLineSpec.x > 1.0f; }
  // Empty until the first build of a path with two points or more.
  const std::vector<RStripVertex>& GetStripVertices() const;
  const std::vector<float>& GetPathLengths() const;

  // ---- The record ----
  // Start and end widths; -1 when the line is not tapered.
  float fLineWidthS = -1.0f;
  float fLineWidthE = -1.0f;
  // (dash length, gap length); dashed when the dash is above 1.
  RPointF ptDashedLineSpec{0, 0};
  // The line is a soft band on one side of the points.
  bool bPathIsShadow = false;
  // A transparent hairline down the middle.
  bool bDoubleLine = false;
  // The drawn width ignores the zoom.
  bool bZoomIndependentWidth = true;

  // Gives up what drawing made: the buffers (queued for deletion) and the
  // strip, as a sprite never drawn holds none. The next draw or output
  // builds them again from the points, alike.
  void ReleaseDrawing();

  // Takes the two buffer names as the strip's own, as a draw would make
  // them (tests of the deletion queue).
  void AdoptStripBuffers(uint32_t strip, uint32_t lengths);

 private:
  // What is made from the points for drawing, in one record made at the
  // first build that has a strip or the first far draw: most paths of a
  // big map are never drawn and hold none, so the sprite stays small.
  struct Strip {
    // The strip and the path lengths (two per point, only when dashed),
    // with their buffers.
    std::vector<RStripVertex> vertices;
    std::vector<float> lengths;
    uint32_t uStripBuffer = kNoBuffer;
    int32_t iStripBufferSize = 0;
    uint32_t uLengthBuffer = kNoBuffer;
    int32_t iLengthBufferSize = 0;
    // The thinned points and what the points were when thinned: their
    // stamp, count and storage; farBand kNoFarBand while there are none.
    uint16_t farStamp = 0;
    int32_t farBand = kNoFarBand;
    size_t farCount = 0;
    const RPointF* farSource = nullptr;
    std::vector<RPointF> farPoints;
  };
  static constexpr int32_t kNoFarBand = INT32_MIN;
  // The record to write, made when there is none.
  Strip& OwnStrip();
  // Drops the thinned points (the path draws as its strip again).
  void DropFarPoints();
  std::unique_ptr<Strip> strip_;
};
