#include <cmath>
#include <memory>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlXmlOut.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapReadContext.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kMultilineTextType = 42;
constexpr int kDetailListWithBarType = 76;

// Node content sizes itself on the map's own scale, not the screen's.
void ClearUseDpi(RGUIControl* content) {
  std::vector<RGUIControl*> stack{content};
  while (!stack.empty()) {
    RGUIControl* control = stack.back();
    stack.pop_back();
    control->bUseDPI = false;
    for (int i = 0; i < control->GetChildCount(); ++i) {
      if (RGUIControl* child = control->GetChild(i)) stack.push_back(child);
    }
  }
}

float ReadSize(const RXMLTag& element, const char16_t* key) {
  const float value = element.GetAttributeFloat(key, 0);
  return std::isfinite(value) && value > 0 ? value : 0;
}

// Older files name a list "MainMenuList" and write it flat, bar and list
// settings in one element; the list with a bar reads that form.
RGUIControl* CreateOlderList(RXMLTag* element, RGUIControl* wrapper) {
  RGUIControl* made = CreateControlByType(kDetailListWithBarType, false);
  auto* list = dynamic_cast<RGUIDetailListWithBar*>(made);
  if (!list) {
    delete made;
    return nullptr;
  }
  list->parent = wrapper;
  list->LoadXmlFlat(element);
  return list;
}

}  // namespace

RXMLTag* RGUIVevoMapNodeChild::SaveXml() { return SaveXmlThrough(this, &RGUIVevoMapNodeChild::BeginWrapperXml); }

void RGUIVevoMapNodeChild::WriteXml(RXMLOut& out) { WriteXmlThrough(this, &RGUIVevoMapNodeChild::BeginWrapperXml, out); }

void RGUIVevoMapNodeChild::BeginWrapperXml(RXMLOut& out) {
  BeginControlXml(out);
  if (pEditor && IsControlAlive(pEditor) && pEditor->pSelectedChild == this)
    out.SetAttributeBool(u"bNodeChildSelected"sv, true);
  if (const RXMLTag* unread = rare->pUnreadContent.get()) {
    out.AddTag(*unread);
  } else {
    WriteControlXml(out, GetContent());
  }
}

bool RGUIVevoMapNodeChild::LoadXml(RXMLTag* tag) {
  if (!tag) return false;
  RGUIControl::LoadXml(tag);
  RVevoMapReadContext* context = RVevoMapReadContext::Current();
  if (context && tag->GetAttributeBool(u"bNodeChildSelected"sv, false))
    context->selectedChild = this;
  RemoveAllChildren();
  if (rare.IsMade()) rare.Edit().pUnreadContent.reset();
  if (RXMLTag* element = tag->GetChildAt(0)) {
    const bool older = element->GetName() == u"MainMenuList"sv;
    if (older && context) context->repaired = true;
    RGUIControl* content =
        older ? CreateOlderList(element, this) : CreateFromXml(element, this, false);
    if (!content) {
      // A content this program cannot make is kept as it was written, so
      // that a save gives it back; the wrapper keeps the content's size.
      rare.Edit().pUnreadContent = std::make_unique<RXMLTag>(*element);
      SetSize(ReadSize(*element, u"iWidth"), ReadSize(*element, u"iHeight"));
    } else {
      if (content->ctControlType == kCheckBoxType || content->ctControlType == kRadioButtonType) {
        if (auto* box = dynamic_cast<RGUICheckBox*>(content)) box->bNodeContent = true;
        content->Invalidate();
      }
      ClearUseDpi(content);
      if (content->ctControlType == kMultilineTextType)
        SetTextNotifications(content, kTextIds, this);
      AddChild(content);
    }
  }
  rLastRect = GetRect();
  Invalidate();
  return true;
}
