#include <string>

#include "foundation/RStringUtils.h"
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

std::u16string MidPointKey(size_t index) {
  return u"vecUserAdjustedMidPts[" + RStringUtils::UInt64ToString(index, 10) + u"]";
}

bool IsZero(const RPointF& point) { return point.x == 0 && point.y == 0; }

RPointF ReadPoint(const RXMLTag& tag, std::u16string_view key) {
  const RXMLTag::Point p = tag.GetAttributePoint(key, RXMLTag::Point{0, 0});
  return RPointF{p[0], p[1]};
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
  out.SetAttributeInt(u"bIsCrossLink"sv, bIsCrossLink ? 1 : 0);
  out.SetAttributeBool(u"bUserSet"sv, bUserSet);
  if (!IsZero(ptUserAdjustedOrigin))
    out.SetAttributePoint(u"ptUserAdjustedOrigin"sv, ptUserAdjustedOrigin.x,
                           ptUserAdjustedOrigin.y);
  if (!IsZero(ptUserAdjustedTarget))
    out.SetAttributePoint(u"ptUserAdjustedTarget"sv, ptUserAdjustedTarget.x,
                           ptUserAdjustedTarget.y);
  for (size_t i = 0; i < vecUserAdjustedMidPts.size(); ++i)
    out.SetAttributePoint(MidPointKey(i), vecUserAdjustedMidPts[i].x, vecUserAdjustedMidPts[i].y);
  if (pEditor && IsControlAlive(pEditor) && pEditor->pSelectedConnection == this)
    out.SetAttributeBool(u"bConnectionSelected"sv, true);

  // A line written alone numbers its ends in a context of its own.
  RVevoMapWriteContext own;
  RVevoMapWriteContext* ids = RVevoMapWriteContext::Current();
  if (!ids) ids = &own;
  const uint64_t originId = ids->IdOf(origin);
  out.SetAttributeUInt64(u"iTargetNodeID"sv, ids->IdOf(target));
  out.SetAttributeUInt64(u"iOriginNodeID"sv, originId);

  // The label is made on first use: a line without one has nothing to add.
  if (RGUIEditTextMultiline* text = LiveLabel(); text && text->GetTextLength() > 0) {
    WriteControlXml(out, text);
  }
}

bool RGUIVevoMapConnection::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  RGUIControl::LoadXml(tag);
  bConnectionVisible = tag->GetAttributeBool(u"bConnectionVisible"sv, true);
  type = tag->GetAttributeInt(u"type"sv, 0);
  style = tag->GetAttributeInt(u"style"sv, 0);
  epParent = tag->GetAttributeInt(u"epParent"sv, 0);
  epChild = tag->GetAttributeInt(u"epChild"sv, 0);
  eShapeOrigin = tag->GetAttributeInt(u"eShapeOrigin"sv, 0);
  eShapeTarget = tag->GetAttributeInt(u"eShapeTarget"sv, 0);
  cColor = tag->GetAttributeColor(u"cColor"sv, RColorRGBA(0, 0, 0, 255));
  fLineWidth = tag->GetAttributeFloat(u"fLineWidth"sv, 0);
  eLayoutType = tag->GetAttributeInt(u"eLayoutType"sv, 0);
  bIsCrossLink = tag->GetAttributeBool(u"bIsCrossLink"sv, false);
  RVevoMapReadContext* context = RVevoMapReadContext::Current();
  // Older files kept the flag under another name.
  const bool userSetNamed = tag->HasAttribute(u"bUserSet"sv);
  bUserSet = userSetNamed ? tag->GetAttributeBool(u"bUserSet"sv, false)
                          : tag->GetAttributeBool(u"bForceColor"sv, false);
  if (context && !userSetNamed) context->repaired = true;
  ptUserAdjustedOrigin = ReadPoint(*tag, u"ptUserAdjustedOrigin"sv);
  ptUserAdjustedTarget = ReadPoint(*tag, u"ptUserAdjustedTarget"sv);
  vecUserAdjustedMidPts.Reset();
  // Most lines have none: the first key is asked without making it.
  if (tag->HasAttribute(u"vecUserAdjustedMidPts[0]"sv)) {
    for (size_t i = 0;; ++i) {
      const std::u16string key = MidPointKey(i);
      if (!tag->HasAttribute(key)) break;
      vecUserAdjustedMidPts.Edit().push_back(ReadPoint(*tag, key));
    }
  }
  if (context && tag->GetAttributeBool(u"bConnectionSelected"sv, false))
    context->selectedConnection = this;
  if (RXMLTag* label = tag->GetChildAt(0)) GetLabel()->LoadXml(label);
  if (pLabel) pLabel->SetSizeLimits(true, 4045, 0, 801, 0, 801, 500, false);
  Invalidate();
  return true;
}
