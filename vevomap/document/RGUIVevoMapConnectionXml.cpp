/*
 * Writes a line with its label as an XML element and reads it back. SaveXml and WriteXml both run
 * BeginLineXml, so the tag and the streamed form carry the same attributes. LoadXml picks the
 * known attributes in one pass, reads the middle points by index and gives the first child to the
 * label. The ends are written as node ids, but LoadXml does not turn them back into nodes, so
 * origin and target have to be set elsewhere. A key must be spelled the same in the writer and in
 * the pick list.
 */
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLAttributePick.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlXmlOut.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapReadContext.h"
#include "vevomap/document/RVevoMapWriteContext.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

// Index 2 gives "vecUserAdjustedMidPts[2]". The form for index 0 must equal the literal in
// LinePick, which decides whether the points are read at all.
std::u16string MidPointKey(size_t index) {
  return u"vecUserAdjustedMidPts[" + RStringUtils::UInt64ToString(index, 10) + u"]";
}

// The exact point (0, 0) stands for an end the user has not moved: it is not written, and a
// missing attribute reads back as (0, 0). A point such as (0, 5) is written.
bool IsZero(const RPointF& point) { return point.x == 0 && point.y == 0; }

RPointF ReadPoint(const std::u16string* text) {
  const RXMLTag::Point p = RXMLTag::ReadPointText(text, RXMLTag::Point{0, 0});
  return RPointF{p[0], p[1]};
}

// A line element's own attributes, found in one pass over them: a map has
// a line for nearly every node.
enum LineKey : size_t {
  // The values index the picked texts, so a key's place here must equal its place in LinePick:
  // kLineWidth is 8 and "fLineWidth" is the ninth string. New keys go before kLineKeyCount in both
  // lists.
  kVisible,
  kLineType,
  kStyle,
  kEndParent,
  kEndChild,
  kShapeOrigin,
  kShapeTarget,
  kColor,
  kLineWidth,
  kLayoutType,
  kCrossLink,
  kUserSet,
  kForceColor,
  kAdjustedOrigin,
  kAdjustedTarget,
  kFirstMidPoint,
  kSelected,
  kLineKeyCount
};
using LineTexts = RXMLAttributePick<kLineKeyCount>::Texts;

// Built once at the first call and shared by all lines afterwards; the language guards that first
// construction when several threads arrive together.
const RXMLAttributePick<kLineKeyCount>& LinePick() {
  // In LineKey's order.
  static const RXMLAttributePick<kLineKeyCount> pick({
      u"bConnectionVisible"sv,
      u"type"sv,
      u"style"sv,
      u"epParent"sv,
      u"epChild"sv,
      u"eShapeOrigin"sv,
      u"eShapeTarget"sv,
      u"cColor"sv,
      u"fLineWidth"sv,
      u"eLayoutType"sv,
      u"bIsCrossLink"sv,
      u"bUserSet"sv,
      u"bForceColor"sv,
      u"ptUserAdjustedOrigin"sv,
      u"ptUserAdjustedTarget"sv,
      u"vecUserAdjustedMidPts[0]"sv,
      u"bConnectionSelected"sv,
  });
  return pick;
}

}  // namespace

RXMLTag* RGUIVevoMapConnection::SaveXml() { return SaveXmlThrough(this, &RGUIVevoMapConnection::BeginLineXml); }

void RGUIVevoMapConnection::WriteXml(RXMLOut& out) { WriteXmlThrough(this, &RGUIVevoMapConnection::BeginLineXml, out); }

void RGUIVevoMapConnection::BeginLineXml(RXMLOut& out) {
  BeginControlXml(out);
  out.SetAttributeBool(u"bConnectionVisible"sv, bConnectionVisible);
  out.SetAttributeInt(u"type"sv, type);
  out.SetAttributeInt(u"style"sv, style);
  out.SetAttributeInt(u"epParent"sv, epParent);
  out.SetAttributeInt(u"epChild"sv, epChild);
  out.SetAttributeInt(u"eShapeOrigin"sv, eShapeOrigin);
  out.SetAttributeInt(u"eShapeTarget"sv, eShapeTarget);
  out.SetAttributeColor(u"cColor"sv, cColor);
  out.SetAttributeFloat(u"fLineWidth"sv, fLineWidth);
  out.SetAttributeInt(u"eLayoutType"sv, eLayoutType);
  // Goes out as the number 1 or 0, while the other flags use SetAttributeBool; LoadXml reads both
  // kinds with ReadBoolText.
  out.SetAttributeInt(u"bIsCrossLink"sv, bIsCrossLink ? 1 : 0);
  out.SetAttributeBool(u"bUserSet"sv, bUserSet);
  if (!IsZero(ptUserAdjustedOrigin))
    out.SetAttributePoint(u"ptUserAdjustedOrigin"sv, ptUserAdjustedOrigin.x,
                           ptUserAdjustedOrigin.y);
  if (!IsZero(ptUserAdjustedTarget))
    out.SetAttributePoint(u"ptUserAdjustedTarget"sv, ptUserAdjustedTarget.x,
                           ptUserAdjustedTarget.y);
  // Indices run from 0 without a gap, which the reader relies on to find the end.
  for (size_t i = 0; i < vecUserAdjustedMidPts.size(); ++i)
    out.SetAttributePoint(MidPointKey(i), vecUserAdjustedMidPts[i].x, vecUserAdjustedMidPts[i].y);
  // The selection is held by the editor, not the line, so the editor must be alive before it is
  // asked.
  if (pEditor && IsControlAlive(pEditor) && pEditor->pSelectedConnection == this)
    out.SetAttributeBool(u"bConnectionSelected"sv, true);

  // A line written alone numbers its ends in a context of its own.
  RVevoMapWriteContext own;
  // While a whole map is written the shared context gives the ids, so that lines and nodes agree
  // on them.
  RVevoMapWriteContext* ids = RVevoMapWriteContext::Current();
  if (!ids) ids = &own;
  // Fetched before the target's id although written after it, so that a context numbering nodes as
  // they are asked for reaches the origin first.
  const uint64_t originId = ids->IdOf(origin);
  out.SetAttributeUInt64(u"iTargetNodeID"sv, ids->IdOf(target));
  out.SetAttributeUInt64(u"iOriginNodeID"sv, originId);

  // The label is made on first use: a line without one has nothing to add.
  if (RGUIEditTextMultiline* text = LiveLabel(); text && text->GetTextLength() > 0) {
    // The label becomes a child element, so it must follow the last attribute. A label with no
    // characters writes no child.
    WriteControlXml(out, text);
  }
}

bool RGUIVevoMapConnection::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  RGUIControl::LoadXml(tag);
  LineTexts texts;
  LinePick().Find(*tag, texts);
  // A missing attribute sets its field to the default given here instead of leaving the old value,
  // so a line can be loaded over an earlier state.
  bConnectionVisible = RXMLTag::ReadBoolText(texts[kVisible], true);
  type = RXMLTag::ReadIntText(texts[kLineType], 0);
  style = RXMLTag::ReadIntText(texts[kStyle], 0);
  epParent = RXMLTag::ReadIntText(texts[kEndParent], 0);
  epChild = RXMLTag::ReadIntText(texts[kEndChild], 0);
  eShapeOrigin = RXMLTag::ReadIntText(texts[kShapeOrigin], 0);
  eShapeTarget = RXMLTag::ReadIntText(texts[kShapeTarget], 0);
  cColor = RXMLTag::ReadColorText(texts[kColor], RColorRGBA(0, 0, 0, 255));
  fLineWidth = RXMLTag::ReadFloatText(texts[kLineWidth], 0);
  eLayoutType = RXMLTag::ReadIntText(texts[kLayoutType], 0);
  bIsCrossLink = RXMLTag::ReadBoolText(texts[kCrossLink], false);
  RVevoMapReadContext* context = RVevoMapReadContext::Current();
  // Older files kept the flag under another name.
  const bool userSetNamed = texts[kUserSet] != nullptr;
  bUserSet = RXMLTag::ReadBoolText(userSetNamed ? texts[kUserSet] : texts[kForceColor], false);
  // The writer puts out bUserSet for every line, so its absence marks an older element, even when
  // bForceColor is missing too.
  if (context && !userSetNamed) context->repaired = true;
  ptUserAdjustedOrigin = ReadPoint(texts[kAdjustedOrigin]);
  ptUserAdjustedTarget = ReadPoint(texts[kAdjustedTarget]);
  const bool midPoints = texts[kFirstMidPoint] != nullptr;
  const bool selected = RXMLTag::ReadBoolText(texts[kSelected], false);
  vecUserAdjustedMidPts.Reset();
  // Most lines have none: the first key is found with the others.
  if (midPoints) {
    // Stops at the first missing index: keys 0, 1 and 3 give two points. Edit() is reached only
    // with a point in hand, so a line without any makes no list.
    for (size_t i = 0;; ++i) {
      const std::u16string key = MidPointKey(i);
      const std::u16string* point = tag->GetAttribute(key);
      if (!point) break;
      vecUserAdjustedMidPts.Edit().push_back(ReadPoint(point));
    }
  }
  // Only noted in the read context; the editor's own selection is not touched here.
  if (context && selected) context->selectedConnection = this;
  if (RXMLTag* label = tag->GetChildAt(0)) GetLabel()->LoadXml(label);
  // Comes after the label's own LoadXml so that these limits stand over whatever it read, and also
  // reaches a label that existed before this load.
  if (pLabel) pLabel->SetSizeLimits(true, 4045, 0, 801, 0, 801, 500, false);
  Invalidate();
  return true;
}
