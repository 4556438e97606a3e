/*
 * Writes nodes, content items, connection lines, group frames and the watermark as SVG elements or
 * as PDF page content. Install enters the eight export functions in the editor's table. A
 * control's rectangle is worked out from its parent's with ControlRectIn, and lengths are divided
 * by the scale. SVG output goes into the tag tree or, where DirectTarget gives a streaming
 * document, straight out as text. The SVG and PDF functions come in pairs with nearly the same
 * drawing order, so a change to one usually concerns the other. PDF lines are first turned into
 * pieces and tested against the page.
 */
#include "vevomap/editor/RVevoMapExport.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteSvgPdf.h"
#include "render/RSvgDocument.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDrawing.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

using D = RVevoMapDrawing;

// An option that was never stored counts as on.
bool ExportOption(const char16_t* key) {
  return RSettings::GetBool(u"App", u"ExportOptions", key, true);
}

// Elements the last output step appended to the tag: [before, count).
bool WroteSomething(const RXMLTag* tag, uint32_t before) {
  return tag && tag->GetChildCount() > before;
}

// A tool tip goes only on an element the step itself wrote; otherwise the
// notes would land on whatever element came before (a fill, another node).
void AddNotesTitle(RXMLTag* tag, uint32_t before, const std::u16string& notes) {
  if (!WroteSomething(tag, before)) return;
  std::u16string text = notes;
  // The text is escaped here and the tag is told not to do it again; otherwise an ampersand in the
  // notes would come out escaped twice.
  RStringUtils::XMLEscape(text, u"", false);
  auto* title = new RXMLTag(u"title", text);
  title->SetEscape(false);
  tag->GetLastChild()->AddChild(title);
}

// Refers by id to a filter that the SVG document itself has to define.
constexpr const char16_t* kShadowFilter = u"url(#dropshadow)";

// When the step appended several elements, the last one alone gets the filter.
void AddShadowFilter(RXMLTag* tag, uint32_t before) {
  if (WroteSomething(tag, before)) tag->GetLastChild()->SetAttribute(u"filter", kShadowFilter);
}

constexpr int kDoubleStyle = 1;
constexpr int kFirstTaperedStyle = 7;
constexpr int kLastTaperedStyle = 9;

// Tapered lines are written as filled outlines rather than strokes, so both exporters branch on
// this before using the key points.
bool IsTapered(int style) { return style >= kFirstTaperedStyle && style <= kLastTaperedStyle; }
// In these layouts the line runs on past its last key point in a straight stretch, which
// ConnectionSvg and ConnectionPdf add themselves.
bool IsContinuous(int layoutType) { return layoutType == 9 || layoutType == 10; }

// The dash pattern of a style as the SVG writes it; empty for none.
const char16_t* SvgDash(int style) {
  switch (style) {
    case 2: return u"10 10";
    case 3: return u"20 20";
    case 4: return u"4 4";
    case 5: return u"20 10";
    default: return u"";
  }
}

// The key points with the line path's ends in place of the first and last
// one (the second-to-last in the continuous layouts); empty when the line
// cannot be written.
std::vector<RPointF> KeyPoints(const RGUIVevoMapConnection* connection) {
  // A result that is not empty also proves that the line sprite exists and has at least two
  // points; the callers rely on this when they read vecPoints.back() without a check.
  const RSpritePathAdvance* line = connection->sprites[D::kLineSprite].get();
  if (connection->pathPoints.empty() || !line || line->vecPoints.size() < 2) return {};
  const std::vector<RPointF>& path = line->vecPoints;
  std::vector<RPointF> points = connection->pathPoints;
  points.front() = path.front();
  // With a continuous path of 12 points the key points end at path[10], and the caller adds the
  // straight stretch to path[11]. The size check above keeps the index valid.
  points.back() = IsContinuous(connection->eLayoutType) ? path[path.size() - 2] : path.back();
  return points;
}

// Cuts towards zero and does not round: 2.9 gives "2" and 0.5 gives "0".
std::u16string WholeNumber(float value) {
  const int truncated = static_cast<int>(value);
  const std::string text = std::to_string(truncated);
  return std::u16string(text.begin(), text.end());
}

// The colour for the middle of a double line, which has to look like the canvas behind it; white
// when there is no canvas to ask.
RColorRGBA CanvasBackground(const RGUIVevoMapConnection* connection) {
  const RGUIVevoMapEditor* editor = connection->GetEditor();
  if (editor && editor->GetCanvas()) return editor->GetCanvas()->cBackgroundColor;
  return RColorRGBA(255, 255, 255, 255);
}

// An empty label is left out unless it is activated.
RGUIEditTextMultiline* ShownLabel(RGUIVevoMapConnection* connection) {
  if (!connection->HasLabel()) return nullptr;
  RGUIEditTextMultiline* label = connection->GetLabel();
  return label->HasText() || label->bActivated ? label : nullptr;
}

// The element of a line, its attributes in the order d, fill,
// stroke-width, stroke, stroke-dasharray (keys sort the written order).
// The texts are moved in: a tapered line's path holds every point of its
// course, and a long line has many.
RXMLTag* LineElement(std::u16string d, std::u16string fill, std::u16string width,
                     std::u16string stroke, const char16_t* dash) {
  auto* element = new RXMLTag(u"path");
  std::vector<RXMLAttributeMap::value_type> attributes;
  attributes.reserve(5);
  attributes.push_back({u"1", {u"d", std::move(d)}});
  attributes.push_back({u"2", {u"fill", std::move(fill)}});
  attributes.push_back({u"3", {u"stroke-width", std::move(width)}});
  attributes.push_back({u"4", {u"stroke", std::move(stroke)}});
  // A solid line gets no dash attribute at all, rather than an empty one.
  if (*dash != 0) attributes.push_back({u"5", {u"stroke-dasharray", dash}});
  element->SetAttributes(std::move(attributes));
  return element;
}

// The same element written as text straight into a streaming document.
void WriteLineText(RSvgDocument& svg, const std::u16string& d, const std::u16string& fill,
                   const std::u16string& width, const std::u16string& stroke,
                   const char16_t* dash) {
  // Has to write the same attributes in the same order as LineElement, since the target alone
  // decides which of the two is used.
  std::string& out = svg.DirectText();
  out += "<path d=\"";
  svg.AppendEscaped(d);
  out += "\" fill=\"";
  svg.AppendEscaped(fill);
  out += "\" stroke-width=\"";
  svg.AppendEscaped(width);
  out += "\" stroke=\"";
  svg.AppendEscaped(stroke);
  if (*dash != 0) {
    out += "\" stroke-dasharray=\"";
    svg.AppendEscaped(dash);
  }
  out += "\"></path>\r\n";
  // Text added through DirectText bypasses the tag tree, so the document is told here that an
  // element is complete.
  svg.DirectElementDone();
}

// A line's path in page units: curves and straight segments in turn.
struct PathPiece {
  bool curve;
  RPointF p[4];  // a segment uses the first two
  RPointF At(float t) const {
    if (!curve) return {p[0].x + (p[1].x - p[0].x) * t, p[0].y + (p[1].y - p[0].y) * t};
    // The weights of a cubic Bezier curve. For the points (0, 0), (0, 10), (10, 10), (10, 0) and t
    // = 0.5 they are 0.125, 0.375, 0.375 and 0.125, which gives (5, 7.5).
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
            a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
  }
  // The piece between t0 and t1, as a piece of its own.
  PathPiece Part(float t0, float t1) const {
    PathPiece part{curve, {}};
    if (!curve) {
      part.p[0] = At(t0);
      part.p[1] = At(t1);
      return part;
    }
    // The derivative's control points scaled to the part's length.
    const auto tangent = [&](float t) {
      // The differences lack the derivative's factor 3, and the control points below would need a
      // division by 3; the two cancel out. For the curve (0, 0), (0, 10), (10, 10), (10, 0) cut to
      // 0..0.5 the tangents are (0, 10) and (5, 0), so the inner points become (0, 5) and (2.5,
      // 7.5).
      const float u = 1 - t;
      const RPointF d1{p[1].x - p[0].x, p[1].y - p[0].y};
      const RPointF d2{p[2].x - p[1].x, p[2].y - p[1].y};
      const RPointF d3{p[3].x - p[2].x, p[3].y - p[2].y};
      return RPointF{u * u * d1.x + 2 * u * t * d2.x + t * t * d3.x,
                     u * u * d1.y + 2 * u * t * d2.y + t * t * d3.y};
    };
    const float span = t1 - t0;
    const RPointF a = At(t0), b = At(t1), ta = tangent(t0), tb = tangent(t1);
    part.p[0] = a;
    part.p[1] = {a.x + ta.x * span, a.y + ta.y * span};
    part.p[2] = {b.x - tb.x * span, b.y - tb.y * span};
    part.p[3] = b;
    return part;
  }
};

// Where a stroke of a path, `pad` wide either side, leaves ink on a page
// of w x h (page units, from its lower left): the parameter range of each
// piece whose control points' box meets the page so enlarged, halved until
// a part lies inside it, misses it, or is under a unit long.
class PageReach {
 public:
  // `whole`: only whether the path reaches the page is asked, not where.
  PageReach(float w, float h, float pad, bool whole) : w_(w), h_(h), pad_(pad), whole_(whole) {}
  bool Span(const PathPiece& piece, float& lo, float& hi) const {
    // An impossible range stands for "nothing found"; the first part that Visit accepts replaces
    // both ends, since parameters lie between 0 and 1. The range is therefore to be used only when
    // the result is true.
    lo = 2;
    hi = -1;
    Visit(piece, 0, 1, lo, hi);
    return lo <= hi;
  }
  // Whether the library, which writes coordinates clamped to +-32767,
  // draws the piece as it is.
  static bool InRange(const PathPiece& piece) {
    for (int i = 0; i < (piece.curve ? 4 : 2); ++i) {
      // Written as a negated "within the limit" so that a NaN coordinate, which fails any
      // comparison, counts as out of range too.
      if (!(std::fabs(piece.p[i].x) <= kLimit && std::fabs(piece.p[i].y) <= kLimit)) return false;
    }
    return true;
  }

 private:
  static constexpr float kLimit = 32767;
  // Bounds the recursion for pieces so long that halving does not soon bring them inside the page
  // or under a unit.
  static constexpr int kDepth = 30;
  void Visit(const PathPiece& piece, float t0, float t1, float& lo, float& hi,
             int depth = kDepth) const {
    // One accepted part answers the yes-or-no question, so the remaining halves need no visit.
    if (whole_ && lo <= hi) return;
    const int n = piece.curve ? 4 : 2;
    // A Bezier curve stays within the box of its control points, so a box that misses the page
    // proves that the curve does. The reverse does not hold, which is why an overlapping box is
    // halved further.
    float left = piece.p[0].x, right = left, bottom = piece.p[0].y, top = bottom;
    for (int i = 1; i < n; ++i) {
      left = std::min(left, piece.p[i].x);
      right = std::max(right, piece.p[i].x);
      bottom = std::min(bottom, piece.p[i].y);
      top = std::max(top, piece.p[i].y);
    }
    if (!(right >= -pad_ && left <= w_ + pad_ && top >= -pad_ && bottom <= h_ + pad_)) return;
    const bool inside = left >= -pad_ && right <= w_ + pad_ && bottom >= -pad_ && top <= h_ + pad_;
    // A part accepted at the depth limit or for its small size may reach a little beyond the page,
    // so the range can be slightly too wide. Since both ends only grow outwards, a curve that
    // leaves the page and comes back yields one range with the gap included.
    if (inside || depth == 0 || (right - left < 1 && top - bottom < 1)) {
      lo = std::min(lo, t0);
      hi = std::max(hi, t1);
      return;
    }
    const float tm = (t0 + t1) / 2;
    // Part works in the current piece's own 0..1, while t0 and t1 stay in the parameters of the
    // piece Span was given: the first half of its second half is reported as 0.5..0.75.
    Visit(piece.Part(0, 0.5f), t0, tm, lo, hi, depth - 1);
    Visit(piece.Part(0.5f, 1), tm, t1, lo, hi, depth - 1);
  }
  float w_, h_, pad_;
  bool whole_;
};

}  // namespace

void RVevoMapExport::Install(RVevoMapEditorUi::Table& t) {
  t.nodeExportSvg = &NodeSvg;
  t.nodeExportPdf = &NodePdf;
  t.childExportSvgPass = &ChildSvgPass;
  t.childExportPdfPass = &ChildPdfPass;
  t.connectionExportSvg = &ConnectionSvg;
  t.connectionExportPdf = &ConnectionPdf;
  t.editorRenderSvg = &RenderSvg;
  t.editorRenderPdf = &RenderPdf;
}

// ---------------------------------------------------------------------------
// Nodes and content items.

void RVevoMapExport::NodeSvg(RGUIVevoMapNode* node, RRectF& rect, float scale, RXMLTag* tag) {
  // Draws from back to front: the wedges of outside items, the frame under the fill, the fill, the
  // inside items, the frame over the content, the notes button, then the outside items' backdrops
  // with their lines, and last their content. Moving a step changes what covers what.
  if (!node->bVisible || !tag) return;
  RVevoMapNodeShapes::MakeShapeSprites(node);
  const RRectF own = ControlRectIn(*node, rect, scale);
  const bool shadow = D::CastsShadow(node, ExportOption(u"bDropShadowOption"));
  const bool notes = !node->sNotes.empty() && ExportOption(u"bIncludeNotesOption");
  const int count = node->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item) || !item->bVisible) continue;
    if (RSpritePathAdvance* wedge = D::CalloutSprite(node, i, false)) wedge->ExportSvg(own, scale, tag);
  }
  // The shapes of a node drawn into a streaming root with nothing waiting
  // are written as text, their shadow filter with them.
  const bool ownsWaiting = RSvgDocument::DirectTarget(tag) != nullptr;
  // Writes a shape as text if it can. Without a streaming target, or when the sprite declines, it
  // falls back to an element and adds the filter afterwards. The target is asked for at each
  // shape, because an earlier step may have left elements waiting in the tag.
  const auto shape = [&](RSpritePathAdvance* sprite, bool withShadow) {
    RSvgDocument* svg = RSvgDocument::DirectTarget(tag);
    if (svg && sprite->WriteSvgText(own, scale, *svg, withShadow ? kShadowFilter : nullptr))
      return;
    const uint32_t before = tag->GetChildCount();
    sprite->ExportSvg(own, scale, tag);
    if (withShadow) AddShadowFilter(tag, before);
  };
  RSpritePathAdvance* frame = D::NodeSprite(node, D::kFrameSprite);
  if (frame && D::HasFrameUnderFill(node)) shape(frame, shadow);
  if (D::HasFill(node, true)) shape(D::NodeSprite(node, D::kFillSprite), shadow);
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType || D::IsOutside(item)) continue;
    const uint32_t before = tag->GetChildCount();
    // The export call takes the rectangle by a reference it may change, so it gets a copy and own
    // stays as it is for the next item.
    RRectF r = own;
    item->ExportSvg(r, scale, tag);
    // The title goes on the element of each inside item that wrote something, so the tool tip
    // appears wherever the pointer rests on the content.
    if (notes) AddNotesTitle(tag, before, node->sNotes);
  }
  if (frame && D::HasFrameOverContent(node)) {
    // What waits now is this node's own, finished: it goes first.
    if (ownsWaiting) RSvgDocument::FlushFinished(tag);
    shape(frame, false);
  }
  if (notes) {
    const uint32_t before = tag->GetChildCount();
    RRectF r = own;
    node->GetNotesButton()->ExportSvg(r, scale, tag);
    AddNotesTitle(tag, before, node->sNotes);
  }
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item) || !item->bVisible) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->ExportSvgPass(r, scale, true, false, tag);
    if (RSpritePathAdvance* line = D::CalloutSprite(node, i, true)) line->ExportSvg(own, scale, tag);
  }
  // A loop of its own, so that no outside item's backdrop or line, drawn in the loop above, covers
  // another one's content. Hidden items need no test here, as ChildSvgPass leaves them out.
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item)) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->ExportSvgPass(r, scale, false, true, tag);
  }
}

// Keeps the back-to-front order of NodeSvg, but writes no shadow filter, no notes button and no
// note titles. A change of order belongs in both functions.
void RVevoMapExport::NodePdf(RGUIVevoMapNode* node, RRectF& rect, float scale,
                             RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) {
  if (!node->bVisible) return;
  RVevoMapNodeShapes::MakeShapeSprites(node);
  const RRectF own = ControlRectIn(*node, rect, scale);
  const int count = node->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item) || !item->bVisible) continue;
    if (RSpritePathAdvance* wedge = D::CalloutSprite(node, i, false))
      wedge->ExportPdf(own, scale, cache, doc, page);
  }
  RSpritePathAdvance* frame = D::NodeSprite(node, D::kFrameSprite);
  if (frame && D::HasFrameUnderFill(node)) frame->ExportPdf(own, scale, cache, doc, page);
  if (D::HasFill(node, true)) D::NodeSprite(node, D::kFillSprite)->ExportPdf(own, scale, cache, doc, page);
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType || D::IsOutside(item)) continue;
    RRectF r = own;
    item->ExportPdf(r, scale, cache, doc, page);
  }
  if (frame && D::HasFrameOverContent(node)) frame->ExportPdf(own, scale, cache, doc, page);
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item) || !item->bVisible) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->ExportPdfPass(r, scale, true, false, cache, doc, page);
    if (RSpritePathAdvance* line = D::CalloutSprite(node, i, true))
      line->ExportPdf(own, scale, cache, doc, page);
  }
  for (int i = 0; i < count; ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!D::IsOutside(item)) continue;
    RRectF r = own;
    static_cast<RGUIVevoMapNodeChild*>(item)->ExportPdfPass(r, scale, false, true, cache, doc, page);
  }
}

// The two flags let NodeSvg draw an item's backdrop and its content at different moments; with
// both set, the backdrop comes first and lies beneath. An item without a wrapped control can still
// have a backdrop.
void RVevoMapExport::ChildSvgPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale,
                                  bool backdrop, bool content, RXMLTag* tag) {
  if (!child->bVisible) return;
  const RRectF own = ControlRectIn(*child, rect, scale);
  if (D::DrawsBackdrop(child, backdrop)) child->ExportDropShadowSvg(own, scale, tag);
  RGUIControl* wrapped = child->GetContent();
  if (content && wrapped) {
    RRectF r = own;
    wrapped->ExportSvg(r, scale, tag);
  }
}

// The PDF twin of ChildSvgPass, with the same flags and order.
void RVevoMapExport::ChildPdfPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale,
                                  bool backdrop, bool content, RPdfImageCache* cache,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!child->bVisible) return;
  const RRectF own = ControlRectIn(*child, rect, scale);
  if (D::DrawsBackdrop(child, backdrop)) child->ExportDropShadowPdf(own, scale, cache, doc, page);
  RGUIControl* wrapped = child->GetContent();
  if (content && wrapped) {
    RRectF r = own;
    wrapped->ExportPdf(r, scale, cache, doc, page);
  }
}

// ---------------------------------------------------------------------------
// Lines.

int RVevoMapExport::PdfDash(int style, float scale, uint16_t out[2]) {
  // Returns how many entries of out are filled; for a solid style that is 0 and out is left
  // untouched. Style 5 at scale 2 gives 10 and 5. Style 4 at scale 8 would give 0.5, which the
  // cast would turn into 0, so values are first raised to at least 1. A single entry stands for
  // equal dashes and gaps.
  float values[2] = {0, 0};
  int count = 0;
  switch (style) {
    case 2: values[0] = 10; count = 1; break;
    case 3: values[0] = 20; count = 1; break;
    case 4: values[0] = 4; count = 1; break;
    case 5: values[0] = 20; values[1] = 10; count = 2; break;
    default: return 0;
  }
  for (int i = 0; i < count; ++i)
    out[i] = static_cast<uint16_t>(std::max(1.0f, values[i] / scale));
  return count;
}

void RVevoMapExport::ConnectionSvg(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                                   RXMLTag* tag) {
  if (!connection->bVisible || !tag) return;
  // Has to come before KeyPoints, which takes the ends of the line from the sprite made here.
  RVevoMapConnectionPaths::MakeLineSprites(connection);
  const std::vector<RPointF> points = KeyPoints(connection);
  if (points.empty()) return;
  const RRectF own = ControlRectIn(*connection, rect, scale);
  const auto at = [&](size_t i) {
    return FloatToWString(points[i].x / scale + own.left) + u"," +
           FloatToWString(points[i].y / scale + own.top);
  };
  const size_t n = points.size();
  std::u16string d = u"M" + at(0) + u" ";
  // Type 0 is one cubic curve, and types 1 to 3 are that many straight segments. Type 2 with
  // points (0, 0), (50, 0), (50, 40), scale 2 and the control at (10, 10) starts at 10,10 and runs
  // through 35,10 to 35,30. With too few points the path keeps just its starting point.
  switch (connection->type) {
    case 0:
      if (n > 3) d += u" C" + at(1) + u" " + at(2) + u" " + at(3);
      break;
    case 1:
      if (n > 1) d += u" L" + at(1);
      break;
    case 2:
      if (n > 2) d += u" L" + at(1) + u" L" + at(2);
      break;
    case 3:
      if (n > 3) d += u" L" + at(1) + u" L" + at(2) + u" L" + at(3);
      break;
    default:
      break;
  }
  RSpritePathAdvance* line = connection->sprites[D::kLineSprite].get();
  if (IsContinuous(connection->eLayoutType)) {
    const RPointF& last = line->vecPoints.back();
    d += u" L" + FloatToWString(last.x / scale + own.left) + u"," +
         FloatToWString(last.y / scale + own.top);
  }
  const float width = RGUIVevoMapConnection::ClampWidth(connection->fLineWidth);
  // The clamped width is stored back, so an SVG export can change the connection itself.
  // ConnectionPdf uses the field as it finds it.
  connection->fLineWidth = width;
  const std::u16string stroke = connection->cColor.ToCSSString(true);
  const int style = connection->style;
  std::u16string fill = u"none";
  if (IsTapered(style)) {
    // The centre line gathered so far is dropped for the sprite's outline, which is filled in the
    // line's colour. Note that BuildSvgPathData takes top before left.
    d.clear();
    line->BuildSvgPathData(own.top, own.left, scale, d);
    fill = stroke;
  }
  if (RSvgDocument* svg = RSvgDocument::DirectTarget(tag)) {
    WriteLineText(*svg, d, fill, WholeNumber(width / scale), stroke, SvgDash(style));
    // A double line is a full line with a second one, a third as wide and in the canvas colour, on
    // top: width 9 at scale 1 leaves 3 visible on either side of a gap of 3.
    if (style == kDoubleStyle) {
      WriteLineText(*svg, d, fill, WholeNumber(width / 3 / scale),
                    CanvasBackground(connection).ToCSSString(true), u"");
    }
  } else if (style == kDoubleStyle) {
    // The first element gets copies, because the second still needs both texts and may then take
    // them over.
    tag->AddChild(LineElement(d, fill, WholeNumber(width / scale), stroke, SvgDash(style)));
    tag->AddChild(LineElement(std::move(d), std::move(fill), WholeNumber(width / 3 / scale),
                              CanvasBackground(connection).ToCSSString(true), u""));
  } else {
    tag->AddChild(LineElement(std::move(d), std::move(fill), WholeNumber(width / scale), stroke,
                              SvgDash(style)));
  }
  for (int i : {D::kOriginEndSprite, D::kTargetEndSprite}) {
    if (RSpritePathAdvance* end = connection->sprites[i].get()) end->ExportSvg(own, scale, tag);
  }
  if (RGUIEditTextMultiline* label = ShownLabel(connection)) {
    RRectF r = own;
    label->ExportSvg(r, scale, tag);
  }
}

void RVevoMapExport::ConnectionPdf(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                                   RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) {
  // Both the pointers and the handles they hold are checked, as the libharu calls below use the
  // handles directly.
  if (!connection->bVisible || !doc || !*doc || !page || !*page) return;
  RVevoMapConnectionPaths::MakeLineSprites(connection);
  const RRectF own = ControlRectIn(*connection, rect, scale);
  RSpritePathAdvance* line = connection->sprites[D::kLineSprite].get();
  if (IsTapered(connection->style)) {
    if (line) line->ExportPdf(own, scale, cache, doc, page);
    return;
  }
  const std::vector<RPointF> points = KeyPoints(connection);
  if (!points.empty()) {
    HPDF_Page target = *page;
    const float h = HPDF_Page_GetHeight(target);
    const auto x = [&](const RPointF& p) { return p.x / scale + own.left; };
    // PDF counts y from the bottom of the page, the map from the top: on a page 800 high, 100 from
    // the top becomes 700.
    const auto y = [&](const RPointF& p) { return h - (p.y / scale + own.top); };
    const size_t n = points.size();
    const RPointF start{x(points[0]), y(points[0])};
    std::vector<PathPiece> pieces;
    RPointF last = start;
    if (connection->type == 0 && n > 3) {
      pieces.push_back({true, {start, {x(points[1]), y(points[1])}, {x(points[2]), y(points[2])},
                               {x(points[3]), y(points[3])}}});
      last = pieces.back().p[3];
    } else if (connection->type >= 1 && connection->type <= 3) {
      // The type is also the number of straight segments, limited by the points there are: type 3
      // with three points draws two.
      const size_t end = std::min<size_t>(n - 1, static_cast<size_t>(connection->type));
      for (size_t i = 1; i <= end; ++i) {
        pieces.push_back({false, {last, {x(points[i]), y(points[i])}}});
        last = pieces.back().p[1];
      }
    }
    if (IsContinuous(connection->eLayoutType)) {
      const RPointF& end = line->vecPoints.back();
      pieces.push_back({false, {last, {x(end), y(end)}}});
    }
    // A line's box meets every page between its ends, and a top-level line
    // of a tall map spans hundreds: it is written only on the pages its
    // stroke reaches. One reaching past the library's coordinate range is
    // cut to its part from where it enters the page to where it leaves,
    // which the library could not place otherwise.
    bool inRange = true;
    for (const PathPiece& piece : pieces) inRange = inRange && PageReach::InRange(piece);
    // The margin is half the stroke's width on the page plus one unit: a width of 4 at scale 2
    // gives 2. If the whole path can be written as it is, it is enough to learn whether it touches
    // the page.
    const PageReach reach(HPDF_Page_GetWidth(target), h, connection->fLineWidth / scale / 2 + 1,
                          inRange);
    // The value pieces.size() means that no piece has reached the page yet.
    size_t first = pieces.size(), lastPiece = 0;
    float from = 0, to = 1;
    for (size_t i = 0; i < pieces.size(); ++i) {
      float lo = 0, hi = 0;
      if (!reach.Span(pieces[i], lo, hi)) continue;
      if (first == pieces.size()) {
        first = i;
        from = lo;
      }
      lastPiece = i;
      // Overwritten by each later piece that reaches the page, so in the end it belongs to
      // lastPiece, as from belongs to first. If piece 1 is met from 0.25 to 1 and piece 2 from 0
      // to 0.5, the line is drawn from 0.25 of piece 1 to 0.5 of piece 2.
      to = hi;
      if (inRange) break;
    }
    const bool reaches = first < pieces.size();
    // A path within the range is drawn from end to end, so the first piece found above does not
    // matter.
    if (inRange && reaches) {
      first = 0;
      lastPiece = pieces.size() - 1;
    }
    // Lays down the path without painting it. Stroking uses a path up, so this runs again for the
    // second stroke of a double line. Pieces between the first and the last are taken whole, even
    // where they leave the page, to keep the line connected.
    const auto trace = [&] {
      if (inRange) HPDF_Page_MoveTo(target, start.x, start.y);
      for (size_t i = first; i <= lastPiece; ++i) {
        const PathPiece part = inRange ? pieces[i]
                                       : pieces[i].Part(i == first ? from : 0,
                                                        i == lastPiece ? to : 1);
        if (!inRange && i == first) HPDF_Page_MoveTo(target, part.p[0].x, part.p[0].y);
        if (part.curve) {
          HPDF_Page_CurveTo(target, part.p[1].x, part.p[1].y, part.p[2].x, part.p[2].y,
                            part.p[3].x, part.p[3].y);
        } else {
          HPDF_Page_LineTo(target, part.p[1].x, part.p[1].y);
        }
      }
    };
    // Width, colour, alpha and dash are set before the path begins, because libharu does not
    // accept such changes while a path is open. The saved graphics state keeps them from reaching
    // whatever is drawn next.
    const auto stroke = [&](float width, const RColorRGBA& colour, float alpha,
                            const uint16_t* dash, int dashCount) {
      HPDF_Page_GSave(target);
      HPDF_Page_SetLineWidth(target, width);
      HPDF_Page_SetLineJoin(target, HPDF_ROUND_JOIN);
      HPDF_Page_SetRGBStroke(target, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
      SetPdfAlpha(cache, *doc, target, true, alpha);
      if (dashCount > 0) HPDF_Page_SetDash(target, dash, static_cast<HPDF_UINT>(dashCount), 1);
      trace();
      HPDF_Page_Stroke(target);
      if (dashCount > 0) HPDF_Page_SetDash(target, nullptr, 0, 0);
      HPDF_Page_GRestore(target);
    };
    if (reaches) {
      uint16_t dash[2] = {0, 0};
      const int dashCount = PdfDash(connection->style, scale, dash);
      stroke(connection->fLineWidth / scale, connection->cColor, connection->cColor.a / 255.0f,
             dash, dashCount);
      // The thin line in the canvas colour goes over the first one and is not dashed, which leaves
      // two parallel lines.
      if (connection->style == kDoubleStyle) {
        stroke(connection->fLineWidth / 3 / scale, CanvasBackground(connection), 1.0f, nullptr,
               0);
      }
      // libharu remembers an error in the document and refuses further work until it is cleared,
      // so a line it rejects would otherwise stop the output after it.
      HPDF_ResetError(*doc);
    }
  }
  // Outside the page test on purpose of order: the ends and the label are written even when the
  // stroke misses this page, as they can reach further than the line.
  for (int i : {D::kOriginEndSprite, D::kTargetEndSprite}) {
    if (RSpritePathAdvance* end = connection->sprites[i].get())
      end->ExportPdf(own, scale, cache, doc, page);
  }
  if (RGUIEditTextMultiline* label = ShownLabel(connection)) {
    RRectF r = own;
    label->ExportPdf(r, scale, cache, doc, page);
  }
}

// ---------------------------------------------------------------------------
// The render hook.

void RVevoMapExport::RenderSvg(RGUIVevoMapEditor* editor, int id, const RRectF& rect,
                               float scale, RXMLTag* tag) {
  // The hook is called with a render id, and anything but the canvas is left alone. The watermark
  // comes first and so lies beneath the group frames. ShowsWatermark must be true only for an
  // editor that has a watermark picture, since the pointer is used unchecked.
  if (id != RGUIVevoMapEditor::kCanvasRenderId) return;
  if (D::ShowsWatermark(editor)) {
    RRectF r = rect;
    editor->pWatermarkImage->ExportSvg(r, scale, tag);
  }
  for (const auto& [position, node] : editor->groupedNodePositions) {
    // An entry may hold no node; it is skipped.
    if (!node) continue;
    RRectF r = rect;
    node->ExportGroupFrameSvg(r, scale, tag);
  }
}

// The PDF twin of RenderSvg: the same id test, and the watermark again before the group frames.
void RVevoMapExport::RenderPdf(RGUIVevoMapEditor* editor, int id, const RRectF& rect,
                               float scale, RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) {
  if (id != RGUIVevoMapEditor::kCanvasRenderId) return;
  if (D::ShowsWatermark(editor)) {
    RRectF r = rect;
    editor->pWatermarkImage->ExportPdf(r, scale, cache, doc, page);
  }
  for (const auto& [position, node] : editor->groupedNodePositions) {
    if (!node) continue;
    RRectF r = rect;
    node->ExportGroupFramePdf(r, scale, cache, doc, page);
  }
}
