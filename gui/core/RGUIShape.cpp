/*
 * Turns stored type, corner values, colours and padding into four paths, then draws, exports or
 * saves them. The type setters, ConstructPreset and LoadXml leave values in the fields; SetBounds
 * is the step that clears the paths and runs BuildOutline to give them points, so it has to follow
 * such a change before Draw shows it. Outlines are built in the body's own coordinates, starting
 * at (0, 0), and BodyRect moves them into the owner's rectangle for Draw and both exports alike.
 * The exports take the fill path's settings but build the outline afresh from the fields.
 */
#include "gui/core/RGUIShape.h"

#include <algorithm>
#include <cmath>

#include "foundation/RXMLTag.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};
// These four repeat the member initialisers in the class. Reset and LoadXml read them from here,
// so a change in one place needs the same change in the other, or a reset shape would differ from
// a new one.
constexpr RColorRGBA kDefaultBack{230, 230, 255, 255};
constexpr RColorRGBA kDefaultFrame{0, 0, 255, 255};
constexpr RColorRGBA kDefaultShadow{100, 100, 100, 255};
constexpr RColorRGBA kDefaultSelection{150, 255, 255, 255};

// Side angles of the slanted parallelogram.
constexpr float kParallelogramLeaning = 1.309f;  // 75 degrees
constexpr float kParallelogramDefault = 1.832f;  // 105 degrees

// Fill colour, fill flag and alpha of a path from one colour.
void FillFrom(RSpritePath& path, const RColorRGBA& colour) {
  path.cFillColor = colour;
  // The flag is worked out anew on each call, so a path that had no colour fills again once it
  // gets one. Zero alpha alone does not clear it: {10, 20, 30, 0} still fills, with alpha 0.
  path.bFill = !(colour == kNoColour);
  path.SetAlpha(colour.a);
}

// Both directions keep the order top, left, bottom, right, which is also the order RRectF is
// brace-initialised in. Swapping two entries in one function alone would turn saved paddings round
// on loading.
RXMLTag::Rect ToTagRect(const RRectF& r) { return {r.top, r.left, r.bottom, r.right}; }
RRectF FromTagRect(const RXMLTag::Rect& r) { return {r[0], r[1], r[2], r[3]}; }

}  // namespace

RGUIShape::RGUIShape() = default;

// The members first take their default initialisers, then the assignment overwrites them, so there
// is a single list of fields to keep up.
RGUIShape::RGUIShape(const RGUIShape& other) { *this = other; }

// The list is written by hand: a field added to the class must be added here too, or copies and
// ConstructPreset, which assigns a fresh shape, would silently keep the old value.
RGUIShape& RGUIShape::operator=(const RGUIShape& other) {
  if (&other == this) return *this;
  ptPosition = other.ptPosition;
  ptSize = other.ptSize;
  pathFill = other.pathFill;
  pathShadow = other.pathShadow;
  pathFrame = other.pathFrame;
  pathGlow = other.pathGlow;
  type = other.type;
  fCornerRadiusPercent = other.fCornerRadiusPercent;
  fCornerRadiusLength = other.fCornerRadiusLength;
  uCornerBitToRound = other.uCornerBitToRound;
  cornerPos = other.cornerPos;
  cBackColor = other.cBackColor;
  cFrameColor = other.cFrameColor;
  cShadowColor = other.cShadowColor;
  cSelectionColor = other.cSelectionColor;
  bFrameEqualsBack = other.bFrameEqualsBack;
  fFrameThickness = other.fFrameThickness;
  rShadowFrame = other.rShadowFrame;
  rPadding = other.rPadding;
  bSelected = other.bSelected;
  bDoShadow = other.bDoShadow;
  bGlowSelection = other.bGlowSelection;
  uGlowSpeed = other.uGlowSpeed;
  bGlowRising = other.bGlowRising;
  iGlowAlpha = other.iGlowAlpha;
  return *this;
}

// Members die in reverse order: glow, frame, shadow, then the fill path.
RGUIShape::~RGUIShape() = default;

void RGUIShape::ConstructPreset(int32_t kind, const RColorRGBA& back, const RColorRGBA& frame,
                                const RColorRGBA& shadow, const RColorRGBA& selection,
                                float thickness, float padTop, float padLeft, float padBottom,
                                float padRight) {
  *this = RGUIShape();
  cBackColor = back;
  cFrameColor = frame;
  cShadowColor = shadow;
  cSelectionColor = selection;
  bFrameEqualsBack = frame == back;
  pathFill.cFillColor = back;
  pathFrame.SetLineColor(frame);
  pathShadow.SetLineColor(shadow);
  pathGlow.cFillColor = selection;
  pathGlow.SetLineColor(selection);
  fFrameThickness = thickness;
  pathFrame.SetLineWidth(thickness);
  pathShadow.SetLineWidth(2 * thickness);
  rPadding = {padTop, padLeft, padBottom, padRight};

  // -1 survives the switch for a kind without a case, such as 28, and SetBounds then builds no
  // body, shadow or frame.
  int32_t newType = -1;
  float percent = 0, length = 0;
  uint8_t bits = 0;
  int32_t position = 0;
  switch (kind) {
    case 3: newType = kRect; break;
    case 4: case 5: case 6:
      newType = kRoundRect;
      // Kinds 4, 5 and 6 give radii of 10, 20 and 50 before DPI scaling. The scaled value is
      // stored, so a later change of scale does not reach it.
      length = DpiScaleX(kind == 4 ? 10.0f : kind == 5 ? 20.0f : 50.0f);
      break;
    case 7: case 8: case 9: case 10: case 11: case 12: {
      // Indexed by kind - 7, so the case labels and the table must stay the same length. The
      // positions skip 3 to 5: kind 9 gives 2 and kind 10 gives 6.
      static constexpr int32_t kPointerAt[] = {0, 1, 2, 6, 7, 8};
      newType = kRoundRectWithPointer;
      percent = 10;
      position = kPointerAt[kind - 7];
      break;
    }
    case 13: newType = kEllipse; break;
    case 14: newType = kEllipseWithTail; break;
    case 15: newType = kDiamond; break;
    case 16: newType = kSevenLobes; break;
    case 17: newType = kSixLobes; break;
    case 18: case 19: newType = kHexagon; percent = kind == 19 ? 10.0f : 0.0f; break;
    case 20: case 21: newType = kHexagonVertical; percent = kind == 21 ? 10.0f : 0.0f; break;
    case 22: case 23: newType = kOctagon; percent = kind == 23 ? 10.0f : 0.0f; break;
    case 24: case 25: case 26: case 27: {
      // Corner bits with one corner left sharp: 14 = 2 + 4 + 8 leaves out the top left, 13 the top
      // right, 11 the bottom left and 7 the bottom right.
      static constexpr uint8_t kRounded[] = {14, 13, 11, 7};
      newType = kRoundRect;
      length = DpiScaleX(10);
      bits = kRounded[kind - 24];
      break;
    }
    // BuildOutline tests the position just for being non-zero: 6 selects the 75 degree angle and 0
    // the 105 degree one. Kinds 35 and 36 repeat the pair with rounded corners.
    case 33: case 34: newType = kParallelogram; position = kind == 33 ? 6 : 0; break;
    case 35: case 36:
      newType = kParallelogram;
      percent = 10;
      position = kind == 35 ? 6 : 0;
      break;
    default: break;
  }
  SetTypeAndCorners(newType, percent, position, length, bits);
}

// Paths keep their old points and colours, so the shape looks unchanged until SetBounds runs
// again. bFrameEqualsBack can be set to false outright because the default back and frame colours
// differ.
void RGUIShape::Reset() {
  type = -1;
  fCornerRadiusPercent = 0;
  fCornerRadiusLength = 0;
  uCornerBitToRound = 0;
  cornerPos = 0;
  cBackColor = kDefaultBack;
  cFrameColor = kDefaultFrame;
  cShadowColor = kDefaultShadow;
  cSelectionColor = kDefaultSelection;
  bFrameEqualsBack = false;
  fFrameThickness = 2.0f;
  bSelected = false;
  bDoShadow = true;
  bGlowSelection = false;
  uGlowSpeed = 7;
  bGlowRising = true;
  iGlowAlpha = 0;
}

// The corner values stay as they are, so a switch to kRoundRect picks up whatever radius, percent
// and bits were stored before.
void RGUIShape::SetType(int32_t newType) { type = newType; }

void RGUIShape::SetTypeAndRadius(int32_t newType, float length) {
  SetTypeRadiusCorners(newType, length, 0);
}

// fCornerRadiusPercent and cornerPos keep their old values. With a length of 0 a round rectangle
// therefore falls back to the percent set earlier.
void RGUIShape::SetTypeRadiusCorners(int32_t newType, float length, uint8_t cornerBits) {
  type = newType;
  fCornerRadiusLength = length;
  uCornerBitToRound = cornerBits;
}

void RGUIShape::SetTypeAndCorners(int32_t newType, float percent, int32_t cornerPosition,
                                  float length, uint8_t cornerBits) {
  type = newType;
  fCornerRadiusPercent = percent;
  cornerPos = cornerPosition;
  fCornerRadiusLength = length;
  uCornerBitToRound = cornerBits;
}

void RGUIShape::SetBackColor(const RColorRGBA& colour) {
  cBackColor = colour;
  // Also replaces the fill path's alpha with the colour's own, so an alpha given through SetAlpha
  // has to be set again afterwards.
  FillFrom(pathFill, colour);
  bFrameEqualsBack = cFrameColor == cBackColor;
}

void RGUIShape::SetFrameColor(const RColorRGBA& colour) {
  cFrameColor = colour;
  pathFrame.SetLineColor(colour);
  bFrameEqualsBack = cFrameColor == cBackColor;
}

void RGUIShape::SetAlpha(uint8_t alpha) {
  pathFill.SetAlpha(alpha);
  pathShadow.SetAlpha(alpha);
  pathFrame.SetAlpha(alpha);
  // StepGlowPulse writes this alpha from iGlowAlpha; a value set here would show as a jump in the
  // pulse until the next step.
  if (!bGlowSelection) pathGlow.SetAlpha(alpha);
}

void RGUIShape::SetVisible(bool visible) {
  pathFill.SetVisible(visible);
  pathShadow.SetVisible(visible);
  pathFrame.SetVisible(visible);
  pathGlow.SetVisible(visible);
}

void RGUIShape::SetBounds(float x, float y, float w, float h) {
  const float t = fFrameThickness;
  // With 5 of padding on each side, SetBounds(0, 0, 200, 50) puts the body at (5, 5) with a size
  // of 190 by 40. The frame thickness takes no part in this.
  ptPosition = {x + rPadding.left, y + rPadding.top};
  ptSize = {w - (rPadding.right + rPadding.left), h - (rPadding.bottom + rPadding.top)};

  pathFill.Clear(false);
  // The colours are applied again from the fields because LoadXml and owners write the fields
  // directly, without touching the paths. This also resets the fill's alpha to that of the colour.
  FillFrom(pathFill, cBackColor);

  pathFrame.ClearPath(false);
  pathFrame.SetLineColor(cFrameColor);
  pathFrame.SetLineWidth(t);

  pathShadow.ClearPath(false);
  pathShadow.SetLineColor(cShadowColor);
  FillFrom(pathShadow, cShadowColor);
  // The line is at least twice the frame thickness and grows to the largest shadow side: thickness
  // 2 with sides 0, 0, 6, 6 gives 6, and with all sides zero it gives 4.
  pathShadow.SetLineWidth(std::max({2 * t, rShadowFrame.top, rShadowFrame.left,
                                    rShadowFrame.bottom, rShadowFrame.right}));
  pathShadow.bPathIsShadow = true;
  pathShadow.MarkRebuild();

  pathGlow.ClearPath(false);
  pathGlow.SetLineColor(cSelectionColor);
  FillFrom(pathGlow, cSelectionColor);
  pathGlow.SetLineWidth(7 * t);
  pathGlow.bPathIsShadow = true;
  pathGlow.MarkRebuild();

  const float w1 = ptSize.x, h1 = ptSize.y;
  // All four sides must be zero for the derived box; one non-zero side makes the other three count
  // literally as zero offsets. For thickness 3 and a 100 by 40 body the derived box runs from (1,
  // 1) to (100.5, 40.5), a slight shift down and right.
  const bool derivedShadow = rShadowFrame.top == 0 && rShadowFrame.left == 0 &&
                             rShadowFrame.bottom == 0 && rShadowFrame.right == 0;
  const RRectF shadowBox = derivedShadow
                               ? RRectF{t / 3, t / 3, h1 + t / 6, w1 + t / 6}
                               : RRectF{rShadowFrame.top, rShadowFrame.left,
                                        h1 + rShadowFrame.bottom, w1 + rShadowFrame.right};
  if (type >= 0 && type <= 17 && type != kNoOutline) {
    BuildOutline(pathFill, 0, 0, w1, h1);
    BuildOutline(pathShadow, shadowBox.left, shadowBox.top, shadowBox.right, shadowBox.bottom);
    BuildOutline(pathFrame, 0, 0, w1, h1);
    BuildOutline(pathGlow, 0, 0, w1, h1);
  } else {
    // Without an outline the body, shadow and frame stay empty, but the glow gets an ellipse over
    // the body's box, so a selected shape can still show its selection.
    pathGlow.AddEllipseInRect({0, 0}, {w1, h1});
  }
  // Owners may have set the colours directly, bypassing the setters that keep this flag current,
  // so it is compared again here for Draw.
  bFrameEqualsBack = cFrameColor == cBackColor;
}

// Appends without clearing, so the caller empties the path first. The same corner values serve the
// shadow's box as the body's, which keeps the two outlines alike. Types without a case add
// nothing.
void RGUIShape::BuildOutline(RSpritePath& path, float x0, float y0, float x1, float y1) const {
  const RPointF p0{x0, y0}, p1{x1, y1};
  const float percent = fCornerRadiusPercent;
  switch (type) {
    case kEllipse: path.AddEllipseInRect(p0, p1); break;
    case kEllipseWithTail: path.AddEllipseCalloutInRect(p0, p1); break;
    case kShield: path.AddShield(p0, p1); break;
    case kHeart: path.AddHeart(p0, p1); break;
    case kRect: path.AddRectFromPoints(p0, p1); break;
    case kRoundRect:
      // A positive length wins over the percent, and the corner bits matter just in that case.
      // Preset kind 24 has a length and bits 14, so it takes the corner variant; kind 4 has bits 0
      // and rounds all four.
      if (fCornerRadiusLength > 0) {
        if (uCornerBitToRound != 0) {
          path.AddRoundRectCorners(p0, p1, fCornerRadiusLength, uCornerBitToRound);
        } else {
          path.AddRoundRectRadius(p0, p1, fCornerRadiusLength);
        }
      } else {
        path.AddRoundRect(p0, p1, percent);
      }
      break;
    case kRoundRectSharpCorner: path.AddRoundRectOneSharp(p0, p1, percent, cornerPos); break;
    case kRoundRectWithPointer: path.AddRoundRectPointer(p0, p1, percent, cornerPos); break;
    case kHexagon: path.AddRoundHexagon(p0, p1, percent); break;
    case kHexagonVertical: path.AddRoundHexagonTall(p0, p1, percent); break;
    case kOctagon: path.AddRoundOctagon(p0, p1, percent); break;
    case kSevenLobes: path.AddCloudSevenArcs(p0, p1); break;
    case kSixLobes: path.AddCloudSixArcs(p0, p1); break;
    case kDiamond: path.AddDiamond(p0, p1); break;
    case kTriangle: path.AddTriangle(p0, p1); break;
    case kStar: path.AddStar(p0, p1); break;
    case kParallelogram: {
      const float angle = cornerPos != 0 ? kParallelogramLeaning : kParallelogramDefault;
      if (std::fabs(percent) < 1e-6f) {
        path.AddParallelogramAngle(p0, p1, angle);
      } else {
        path.AddRoundParallelogramAngle(p0, p1, angle, percent);
      }
      break;
    }
    default: break;
  }
}

// Position and size are divided by the scale before they meet the rectangle, whose own right and
// bottom are ignored. With rect.left 10, ptPosition.x 20, ptSize.x 100 and scale 2, left becomes
// 20 and right 70.
RRectF RGUIShape::BodyRect(const RRectF& rect, float scale) const {
  RRectF moved = rect;
  moved.left += ptPosition.x / scale;
  moved.top += ptPosition.y / scale;
  moved.right = moved.left + ptSize.x / scale;
  moved.bottom = moved.top + ptSize.y / scale;
  return moved;
}

void RGUIShape::Draw(const RRectF& rect, float scale) {
  // A shape hidden while fading out still draws until its alpha reaches 0.
  if (!pathFill.IsVisible() && !pathFill.IsDrawn()) return;
  const RRectF body = BodyRect(rect, scale);
  // Glow and shadow go first so that the body covers their inner part. Neither depends on the
  // frame's visibility.
  if (bSelected) pathGlow.Draw(body, scale);
  if (bDoShadow) pathShadow.Draw(body, scale);
  // A frame of the body's own colour would hide the body's soft edge: it
  // goes underneath.
  if (bFrameEqualsBack) {
    if (pathFrame.IsVisible()) pathFrame.Draw(body, scale);
    pathFill.Draw(body, scale);
  } else {
    pathFill.Draw(body, scale);
    if (pathFrame.IsVisible()) pathFrame.Draw(body, scale);
  }
  // Stepping after drawing means the new alpha shows in the next Draw. A hidden shape that is
  // still fading out no longer pulses.
  if (bSelected && bGlowSelection && pathFill.IsVisible()) StepGlowPulse();
}

// The pulse moves by a fixed amount per Draw, so its pace follows the frame rate. At speed 7 it
// climbs 0, 7, ... 252, then 259 is clamped to 255; the next call finds the top, turns round and
// gives 248. At the bottom 3 - 7 is clamped to 0, and the call after that gives 7.
void RGUIShape::StepGlowPulse() {
  int32_t a = iGlowAlpha;
  const int32_t s = uGlowSpeed;
  if (bGlowRising) {
    if (a < 255) {
      a += s;
    } else {
      bGlowRising = false;
      a -= s;
    }
  } else {
    if (a > 0) {
      a -= s;
    } else {
      bGlowRising = true;
      a += s;
    }
  }
  iGlowAlpha = std::clamp(a, 0, 255);
  pathGlow.SetAlpha(static_cast<uint8_t>(iGlowAlpha));
}

void RGUIShape::MakeExportPath(RSpritePath& out) const {
  out = pathFill;
  // The outline again without the hub point that a filled callout or cloud
  // puts first for its triangle fan: a stroked polygon would show it as a
  // spoke from the centre.
  const bool fill = out.bFill;
  // BuildOutline appends, so the copied points must go first or the polygon would hold the outline
  // twice. The fill flag is off during the build and restored afterwards, so the exported body is
  // still filled.
  out.vecPoints.clear();
  out.bFill = false;
  BuildOutline(out, 0, 0, ptSize.x, ptSize.y);
  out.bFill = fill;
  // The line takes the frame's colour; the path keeps the alpha it is drawn
  // with, so a shape without a frame colour still exports its body.
  out.cLineColor = cFrameColor;
  out.bDrawLine = !(cFrameColor == kNoColour);
  out.SetLineWidth(fFrameThickness);
}

void RGUIShape::ExportSvg(const RRectF& rect, float scale, RXMLTag* tag) const {
  // The type test matches the one in SetBounds, so shapes that draw no body export nothing.
  if (!tag || !pathFill.IsVisible() || type < 0 || type > 17 || type == kNoOutline) return;
  RSpritePath copy;
  MakeExportPath(copy);
  // Fewer than two points make no line, so no child is added to the tag.
  if (copy.vecPoints.size() < 2) return;
  tag->AddChild(copy.BuildSvgPolygon(BodyRect(rect, scale), scale));
}

void RGUIShape::ExportPdf(const RRectF& rect, float scale, RPdfImageCache* cache, RPdfDoc* doc,
                          RPdfPage* page) const {
  if (!pathFill.IsVisible() || type < 0 || type > 17 || type == kNoOutline) return;
  RSpritePath copy;
  MakeExportPath(copy);
  copy.DrawPdf(BodyRect(rect, scale), scale, cache, doc, page, false);
}

// Position and size are stored after padding, as SetBounds left them. bFrameEqualsBack and the
// state of the pulse are left out: the first is worked out again by SetBounds, the second is
// running state. The keys must match those in LoadXml, where a misspelt one would quietly yield
// the default.
RXMLTag* RGUIShape::SaveXml() const {
  auto* tag = new RXMLTag(u"RGUIShape");
  tag->SetAttributeInt(u"type", type);
  tag->SetAttributeFloat(u"fCornerRadiusPercent", fCornerRadiusPercent);
  tag->SetAttributeFloat(u"fCornerRadiusLength", fCornerRadiusLength);
  tag->SetAttributeByte(u"uCornerBitToRound", uCornerBitToRound);
  tag->SetAttributeInt(u"cornerPos", cornerPos);
  tag->SetAttributeColor(u"cBackColor", cBackColor);
  tag->SetAttributeColor(u"cFrameColor", cFrameColor);
  tag->SetAttributeColor(u"cShadowColor", cShadowColor);
  tag->SetAttributeColor(u"cSelectionColor", cSelectionColor);
  tag->SetAttributeFloat(u"fFrameThickness", fFrameThickness);
  tag->SetAttributeRect(u"rPadding", ToTagRect(rPadding));
  tag->SetAttributeBool(u"bSelected", bSelected);
  tag->SetAttributeBool(u"bDoShadow", bDoShadow);
  tag->SetAttributePoint(u"ptPosition", ptPosition.x, ptPosition.y);
  tag->SetAttributePoint(u"ptSize", ptSize.x, ptSize.y);
  tag->SetAttributeBool(u"bGlowSelection", bGlowSelection);
  tag->SetAttributeByte(u"uGlowSpeed", uGlowSpeed);
  tag->SetAttributeRect(u"rShadowFrame", ToTagRect(rShadowFrame));
  return tag;
}

bool RGUIShape::LoadXml(const RXMLTag* tag) {
  if (!tag) return false;
  // The stored form's defaults differ from the constructor's on purpose:
  // files written without these keys meant a plain rounded box.
  type = tag->GetAttributeInt(u"type", kRoundRect);
  fCornerRadiusPercent = tag->GetAttributeFloat(u"fCornerRadiusPercent", 10);
  fCornerRadiusLength = tag->GetAttributeFloat(u"fCornerRadiusLength", 0);
  uCornerBitToRound = tag->GetAttributeByte(u"uCornerBitToRound", 0);
  cornerPos = tag->GetAttributeInt(u"cornerPos", 0);
  cBackColor = tag->GetAttributeColor(u"cBackColor", kDefaultBack);
  cFrameColor = tag->GetAttributeColor(u"cFrameColor", kDefaultFrame);
  cShadowColor = tag->GetAttributeColor(u"cShadowColor", kDefaultShadow);
  cSelectionColor = tag->GetAttributeColor(u"cSelectionColor", kDefaultSelection);
  fFrameThickness = tag->GetAttributeFloat(u"fFrameThickness", 2);
  rPadding = FromTagRect(tag->GetAttributeRect(u"rPadding", {0, 0, 0, 0}));
  bSelected = tag->GetAttributeBool(u"bSelected", false);
  // An absent key means no shadow here, while a newly constructed shape has one.
  bDoShadow = tag->GetAttributeBool(u"bDoShadow", false);
  const RXMLTag::Point position = tag->GetAttributePoint(u"ptPosition", {0, 0});
  ptPosition = {position[0], position[1]};
  const RXMLTag::Point size = tag->GetAttributePoint(u"ptSize", {0, 0});
  ptSize = {size[0], size[1]};
  bGlowSelection = tag->GetAttributeBool(u"bGlowSelection", false);
  uGlowSpeed = tag->GetAttributeByte(u"uGlowSpeed", 7);
  // An absent key gives four zeros, which SetBounds takes as the request to derive the shadow from
  // the frame thickness.
  rShadowFrame = FromTagRect(tag->GetAttributeRect(u"rShadowFrame", {0, 0, 0, 0}));
  return true;
}
