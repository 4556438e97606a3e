// The spreadsheet's XML form and copy: the panel's element with the edit
// mode and selection type, and one "Panel" element per part, told apart
// by its "Component" attribute.
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

constexpr char16_t kPanelElement[] = u"Panel";
constexpr char16_t kComponent[] = u"Component";
constexpr char16_t kBackShapeKey[] = u"pBackShape";

// Takes every child out of the panel at once (a queued deletion would
// leave it listed until the next frame) and deletes it later.
void DropChildren(RGUIControl* panel) {
  std::vector<RGUIControl*> children;
  for (int i = 0; i < panel->GetChildCount(); ++i) children.push_back(panel->GetChild(i));
  for (RGUIControl* child : children) {
    panel->RemoveChild(child);
    child->DeleteLater();
  }
}

// The element's child elements that hold controls (not the panel's own
// back shape).
std::vector<RXMLTag*> ControlElements(RXMLTag* element) {
  std::vector<RXMLTag*> out;
  for (size_t i = 0; i < element->GetChildCount(); ++i) {
    RXMLTag* child = element->GetChildAt(i);
    if (child && child->GetName() != kBackShapeKey) out.push_back(child);
  }
  return out;
}

}  // namespace

RXMLTag* RGUISpreadSheet::SaveXml() {
  RXMLTag* tag = RGUIPanel::SaveXml();
  if (!tag) return nullptr;
  tag->SetAttributeBool(u"bEditMode", bEditMode);
  tag->SetAttributeInt(u"SelectionType", SelectionType);
  const struct {
    RGUIPanelSS* panel;
    const char16_t* name;
  } parts[] = {{pHeaderPanel, u"pHeaderPanel"},
               {pSpacerPanel, u"pSpacerPanel"},
               {pColumnPanel, u"pColumnPanel"},
               {pRowPanel, u"pRowPanel"},
               {pCellPanel, u"pCellPanel"}};
  for (const auto& part : parts) {
    RXMLTag* element = SaveControlXml(part.panel);
    bool complete = element != nullptr;
    if (element) {
      element->SetAttribute(kComponent, part.name);
      tag->AddChild(element);
      for (int i = 0; complete && i < part.panel->GetChildCount(); ++i) {
        RGUIControl* child = part.panel->GetChild(i);
        if (child->parentRelationship != 0) continue;
        RXMLTag* saved = SaveControlXml(child);
        complete = saved != nullptr;
        if (saved) element->AddChild(saved);
      }
    }
    if (!complete) {
      // A part written only in part would give another table.
      delete tag;
      return nullptr;
    }
  }
  return tag;
}

bool RGUISpreadSheet::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  bLoading = true;
  RGUIPanel::LoadXml(tag);
  // Written for the record: a loaded sheet starts out of edit mode and
  // without selection, whatever it was saved with.
  (void)tag->GetAttributeBool(u"bEditMode", false);
  (void)tag->GetAttributeInt(u"SelectionType", 0);

  if (RXMLTag* header = tag->FindChildByAttribute(kPanelElement, kComponent, u"pHeaderPanel")) {
    pHeaderPanel->LoadXml(header);
    const std::vector<RXMLTag*> heads = ControlElements(header);
    if (heads.size() > 0) pTitle->LoadXml(heads[0]);
    if (heads.size() > 1) pDescription->LoadXml(heads[1]);
  }
  if (RXMLTag* spacer = tag->FindChildByAttribute(kPanelElement, kComponent, u"pSpacerPanel")) {
    pSpacerPanel->LoadXml(spacer);
  }
  const struct {
    RGUIPanelSS* panel;
    const char16_t* name;
    int base;
  } lists[] = {{pColumnPanel, u"pColumnPanel", kColumnHeaderBase},
               {pRowPanel, u"pRowPanel", kRowHeaderBase},
               {pCellPanel, u"pCellPanel", kBodyCellBase}};
  for (const auto& list : lists) {
    RXMLTag* element = tag->FindChildByAttribute(kPanelElement, kComponent, list.name);
    if (!element) continue;
    list.panel->LoadXml(element);
    DropChildren(list.panel);
    for (RXMLTag* child : ControlElements(element)) {
      RGUIControl* control = CreateControlFromXml(child, list.panel, bUseDPI);
      if (!control) continue;
      list.panel->AddChild(control);
      AdoptCell(control, list.base);
    }
  }
  // The file's own count of cells is not trusted: the layout reads
  // rows x columns of them.
  NormaliseCells();
  for (RGUIEditTextMultiline* head : {pTitle, pDescription}) head->pReceiver = this;
  pTitle->iSizeChangedId = kTitleSizeId;
  pDescription->iSizeChangedId = kDescriptionSizeId;
  // The parts keep their place among the sheet's children and their
  // reports to it.
  for (RGUIPanelSS* panel : {pHeaderPanel, pColumnPanel, pRowPanel, pCellPanel}) {
    panel->SetCommandReceiver(this, false);
    panel->SetAllowScroll(false);
  }
  pSpacerPanel->SetAllowScroll(false);
  pCellPanel->SetRenderCallbacks(nullptr, 0, this, kFrameCallbackId);
  RGUISpreadSheet::SetAllowScroll(false);
  ApplyReadOnly();
  ShowAddButtons();
  SetShowBackground(true);
  SetBackgroundColor(pHeaderPanel->GetBackgroundColor());
  InvalidateAll(false);
  Renew();
  bLoading = false;
  return true;
}

void RGUISpreadSheet::CopyFrom(const RGUIControl* other) {
  if (const auto* sheet = dynamic_cast<const RGUISpreadSheet*>(other)) {
    CopyProperties(*sheet);
  } else {
    RGUIPanel::CopyFrom(other);
  }
}

void RGUISpreadSheet::CopyProperties(const RGUISpreadSheet& other) {
  if (&other == this) return;
  bEditMode = other.bEditMode;
  pHeaderPanel->CopyFrom(other.pHeaderPanel);
  pTitle->CopyFrom(other.pTitle);
  pDescription->CopyFrom(other.pDescription);
  pSpacerPanel->CopyFrom(other.pSpacerPanel);
  const struct {
    RGUIPanelSS* panel;
    const RGUIPanelSS* from;
    int base;
  } lists[] = {{pColumnPanel, other.pColumnPanel, kColumnHeaderBase},
               {pRowPanel, other.pRowPanel, kRowHeaderBase},
               {pCellPanel, other.pCellPanel, kBodyCellBase}};
  for (const auto& list : lists) {
    list.panel->CopyFrom(list.from);
    DropChildren(list.panel);
    for (int i = 0; i < list.from->GetChildCount(); ++i) {
      RGUIControl* clone = CloneControl(list.from->GetChild(i), bUseDPI);
      if (!clone) continue;
      list.panel->AddChild(clone);
      // A clone would still report to the other sheet.
      AdoptCell(clone, list.base);
    }
  }
  NormaliseCells();
  RGUIPanel::CopyFrom(&other);
  ctControlType = kType;
  for (RGUIEditTextMultiline* head : {pTitle, pDescription}) head->pReceiver = this;
  pTitle->iSizeChangedId = kTitleSizeId;
  pDescription->iSizeChangedId = kDescriptionSizeId;
  for (RGUIPanelSS* panel : {pHeaderPanel, pColumnPanel, pRowPanel, pCellPanel}) {
    panel->SetCommandReceiver(this, false);
  }
  pCellPanel->SetRenderCallbacks(nullptr, 0, this, kFrameCallbackId);
  ApplyReadOnly();
  ShowAddButtons();
  InvalidateAll(false);
  Renew();
}
