#pragma once
// Shared pieces of the content tool bar tests: the items a bar holds as
// the user sees them, and content items made in a node.
#include <ostream>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUIToolBar.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

struct BarItem {
  int command = 0;
  std::u16string icon;
  std::u16string label;
  bool enabled = true;
  bool shown = true;
  bool operator==(const BarItem&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BarItem& item) {
  return out << "{" << item.command << ", " << RStringUtils::ToUTF8(item.icon) << ", \""
             << RStringUtils::ToUTF8(item.label) << "\", " << (item.enabled ? "enabled" : "disabled")
             << ", " << (item.shown ? "shown" : "hidden") << "}";
}

// The bar's items after a layout pass: what each button shows and posts,
// and whether it is pressable and laid out.
inline std::vector<BarItem> ItemsOf(RGUIToolBar* bar) {
  bar->SetSize(1600, 60);
  bar->Update();
  std::vector<BarItem> items;
  for (int i = 0; i < bar->GetItemCount(); ++i) {
    RGUIButton* button = bar->GetButton(i);
    const RGUIMenuItem* record = bar->GetItemRecord(i);
    if (button == nullptr || record == nullptr) continue;
    const char16_t* label = button->GetText();
    items.push_back({button->iCommandId, button->GetIconName(), label ? label : u"",
                     button->bEnabled, button->bVisible && button->iWidth > 0});
  }
  return items;
}

// A content item of a new top-level node wrapping the control, inside the
// node (0) or attached outside (1).
inline RGUIVevoMapNodeChild* AddContentItem(RGUIVevoMapEditor* editor, RGUIControl* content,
                                            int placement) {
  RGUIVevoMapNode* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  auto* item = new RGUIVevoMapNodeChild(content, editor, true);
  node->AddChild(item);
  item->ApplyParentRelationship(placement);
  return item;
}
