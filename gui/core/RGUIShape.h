#pragma once
// RGUIShape, the drawn background of most controls: a box outline (a rounded
// rectangle by default, or one of the other outline types) made of four
// path sprites: a filled body, the body's frame line, a soft drop shadow
// and a selection glow. It is a plain record owned by a control: no
// virtual operations, no parent, no input. The owner places it with
// SetBounds whenever its size changes, draws it first, exports it and
// stores it as a child element of its XML form (this unit owns the
// "RGUIShape" element for the whole program).
//
// Geometry and XML are plain CPU state usable on any thread that owns the
// shape; Draw needs the GL context of the main thread. Nothing here fails
// except LoadXml, which answers false for a missing tag.
#include <cstdint>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"

class RXMLTag;

class RGUIShape {
 public:
  // Outline types (the `type` field).
  enum : int32_t {
    kEllipse = 0,
    kEllipseWithTail = 1,
    kShield = 2,
    kHeart = 3,
    kRect = 4,
    kRoundRect = 5,
    kRoundRectSharpCorner = 6,
    kRoundRectWithPointer = 7,
    kHexagon = 8,
    kHexagonVertical = 9,
    kOctagon = 10,
    kSevenLobes = 11,
    kSixLobes = 12,
    kDiamond = 13,
    kTriangle = 14,
    kStar = 15,
    kNoOutline = 16,
    kParallelogram = 17,
  };
  // Corner bits of a length radius (0 = all four).
  enum : uint8_t {
    kCornerTopLeft = 1,
    kCornerTopRight = 2,
    kCornerBottomLeft = 4,
    kCornerBottomRight = 8,
  };

  RGUIShape();
  RGUIShape(const RGUIShape& other);
  // Copies every field, the four paths each through its own assignment.
  RGUIShape& operator=(const RGUIShape& other);
  ~RGUIShape();

  // Constructs with the defaults, then sets colours, thickness, padding and
  // the outline of a preset kind (lengths through DpiScaleX). An unknown
  // kind gives no outline.
  void ConstructPreset(int32_t kind, const RColorRGBA& back, const RColorRGBA& frame,
                       const RColorRGBA& shadow, const RColorRGBA& selection, float thickness,
                       float padTop, float padLeft, float padBottom, float padRight);
  // Type, radii, colours, flags and the glow pulse back to the
  // constructor's values; position, size, padding, shadow frame and the
  // paths are kept.
  void Reset();

  // Setters that only store; the next SetBounds builds from them.
  void SetType(int32_t newType);
  // Corner bits become 0.
  void SetTypeAndRadius(int32_t newType, float length);
  void SetTypeRadiusCorners(int32_t newType, float length, uint8_t cornerBits);
  void SetTypeAndCorners(int32_t newType, float percent, int32_t cornerPosition, float length,
                         uint8_t cornerBits);

  // Both apply at once to their path and keep bFrameEqualsBack current.
  void SetBackColor(const RColorRGBA& colour);
  void SetFrameColor(const RColorRGBA& colour);
  // Alpha of the fill, shadow and frame paths, and of the glow path unless
  // the glow pulses (the pulse owns its alpha then).
  void SetAlpha(uint8_t alpha);
  void SetVisible(bool visible);
  void SetHidden(bool hidden) { SetVisible(!hidden); }

  // Places the body inside (x, y, w, h) less the padding and rebuilds the
  // four paths from the current type, colours and widths.
  void SetBounds(float x, float y, float w, float h);

  // rect and scale as the owner's Draw receives them. Draw advances the
  // glow pulse once per call.
  void Draw(const RRectF& rect, float scale);
  // The outline where Draw puts it, stroked with the frame colour; no
  // shadow, no glow.
  void ExportSvg(const RRectF& rect, float scale, RXMLTag* tag) const;
  void ExportPdf(const RRectF& rect, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                 RPdfPage* page) const;

  // A new "RGUIShape" tag owned by the caller; owners rename it to their
  // member key.
  RXMLTag* SaveXml() const;
  // Stores the values only (absent attributes take the stored-form
  // defaults, which differ from construction: type 5, percent 10, no
  // shadow); the paths follow at the next SetBounds. False for no tag.
  bool LoadXml(const RXMLTag* tag);

  // ---- The record (owners read and set these directly) ----
  // Top-left and size of the body in the owner's frame, after padding.
  RPointF ptPosition{0, 0};
  RPointF ptSize{0, 0};
  // Keep this order: members die in reverse, so the destructor takes down
  // the glow, frame and shadow paths before the fill path.
  RSpritePath pathFill;
  RSpritePathAdvance pathShadow;
  RSpritePathAdvance pathFrame;
  RSpritePathAdvance pathGlow;
  int32_t type = -1;
  float fCornerRadiusPercent = 0;
  float fCornerRadiusLength = 0;
  uint8_t uCornerBitToRound = 0;
  int32_t cornerPos = 0;
  RColorRGBA cBackColor{230, 230, 255, 255};
  RColorRGBA cFrameColor{0, 0, 255, 255};
  RColorRGBA cShadowColor{100, 100, 100, 255};
  RColorRGBA cSelectionColor{150, 255, 255, 255};
  // Decides the drawing order: an invisible frame goes under the body.
  bool bFrameEqualsBack = false;
  float fFrameThickness = 2.0f;
  // Where the shadow box lies relative to the body; all zero = derived from
  // the frame thickness.
  RRectF rShadowFrame{0, 0, 0, 0};
  RRectF rPadding{0, 0, 0, 0};
  bool bSelected = false;
  bool bDoShadow = true;
  bool bGlowSelection = false;
  uint8_t uGlowSpeed = 7;
  bool bGlowRising = true;
  int32_t iGlowAlpha = 0;

 protected:
  // Appends the outline of the current type for the box (x0, y0)-(x1, y1).
  void BuildOutline(RSpritePath& path, float x0, float y0, float x1, float y1) const;
  // The fill path stroked with the frame colour, for SVG and PDF.
  void MakeExportPath(RSpritePath& out) const;
  // The owner's rectangle moved to the body, as Draw uses it.
  RRectF BodyRect(const RRectF& rect, float scale) const;
  void StepGlowPulse();
};
