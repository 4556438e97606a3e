/*
 * Looks up content items by kind and applies changes to an item or a whole branch. The lookups
 * share FindItem, which searches one node's own children and never its sub-nodes; branch changes
 * share ForEachNodeBelow, which leaves out the starting node. Whether a text is a title or body
 * text is decided by the significance of the wrapped control, not by the wrapper.
 */
#include <climits>
#include <vector>

#include "foundation/RFile.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kHyperlinkType = 40;
constexpr int kTextBoxType = 42;
constexpr int kTitleSignificance = 1;
constexpr int kBodySignificance = 3;
constexpr int kPlainTextSignificance = 0;
constexpr int kImageLoadedId = 4026;
constexpr int kImageFailedId = 4027;

// The first live content item of the node in child order whose placement
// passes the filter and for which test(item, wrapped control) holds.
template <typename Test>
RGUIVevoMapNodeChild* FindItem(const RGUIVevoMapNode& node, int placement, Test test) {
  for (int i = 0; i < node.GetChildCount(); ++i) {
    RGUIControl* child = node.GetChild(i);
    if (!IsControlAlive(child, RGUIVevoMapNodeChild::kType)) continue;
    // A negative placement, as FindTitleItem passes, turns the filter off; otherwise it must equal
    // parentRelationship, 0 for items inside the node and 1 for attached ones.
    if (placement >= 0 && child->parentRelationship != placement) continue;
    RGUIControl* content = child->GetChild(0);
    // A wrapper may have no child, for instance when it holds an unread element, and the tests
    // take references, so such an item is passed over first.
    if (content && test(*child, *content))
      return static_cast<RGUIVevoMapNodeChild*>(child);
  }
  return nullptr;
}

bool IsTitle(const RGUIControl& /*item*/, const RGUIControl& content) {
  return content.ctControlType == kTextBoxType &&
         content.GetSignificance() == kTitleSignificance;
}

// Significance 3 and 0 both count as body text, 1 is a title, and a text with another value, such
// as 2, is neither.
bool IsBodyText(const RGUIControl& /*item*/, const RGUIControl& content) {
  if (content.ctControlType != kTextBoxType) return false;
  const int significance = content.GetSignificance();
  return significance == kBodySignificance || significance == kPlainTextSignificance;
}

template <int kContentType>
bool IsOfType(const RGUIControl& /*item*/, const RGUIControl& content) {
  return content.ctControlType == kContentType;
}

// Each node below the root (not the root), depth first in index order.
template <typename Visit>
void ForEachNodeBelow(RGUIVevoMapNode* root, Visit visit) {
  std::vector<RGUIVevoMapNode*> stack;
  auto pushSubNodes = [&stack](const RGUIVevoMapNode* node) {
    // Pushed in reverse because the stack hands back the last entry first: sub-nodes 0, 1, 2 go on
    // as 2, 1, 0 and are visited as 0, 1, 2.
    for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it) {
      if (it->second) stack.push_back(it->second);
    }
  };
  pushSubNodes(root);
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    // The visit comes before the node's sub-nodes are read, so it may change that list, but it
    // must not delete the node or one still waiting on the stack.
    visit(node);
    pushSubNodes(node);
  }
}

}  // namespace

// ---- Node ----

bool RGUIVevoMapNode::HasTitleText(int placement) const {
  return FindItem(*this, placement, IsTitle) != nullptr;
}

bool RGUIVevoMapNode::HasBodyText(int placement) const {
  return FindItem(*this, placement, IsBodyText) != nullptr;
}

bool RGUIVevoMapNode::HasCheckBox(int placement) const {
  return FindItem(*this, placement, IsOfType<kCheckBoxType>) != nullptr;
}

bool RGUIVevoMapNode::HasRadioButton(int placement) const {
  return FindItem(*this, placement, IsOfType<kRadioButtonType>) != nullptr;
}

bool RGUIVevoMapNode::HasHyperlink(int placement) const {
  return FindItem(*this, placement, IsOfType<kHyperlinkType>) != nullptr;
}

bool RGUIVevoMapNode::HasInsideText() const {
  // The question goes to the wrapper, not to the wrapped control, whose type plays no part here.
  return FindItem(*this, 0, [](const RGUIControl& item, const RGUIControl&) {
           return item.HasText();
         }) != nullptr;
}

RGUIVevoMapNodeChild* RGUIVevoMapNode::FindTitleItem() const {
  return FindItem(*this, -1, IsTitle);
}

RGUIVevoMapNodeChild* RGUIVevoMapNode::FindBodyTextItem() const {
  return FindItem(*this, -1, IsBodyText);
}

void RGUIVevoMapNode::SetColorSchema(const RColorSchema& schema, bool recursive) {
  // Has to come first, because the nodes below take over this node's colorSchema as it stands
  // after the change.
  colorSchema.Set(schema);
  // The branch shares the one copy.
  if (recursive) ForEachNodeBelow(this, [this](RGUIVevoMapNode* node) {
      node->colorSchema = colorSchema;
    });
}

// ---- Content item ----

int RGUIVevoMapNodeChild::GetContentType() const {
  // A wrapper that keeps an unread element has no child and so answers -1 as well.
  const RGUIControl* content = GetContent();
  return content ? content->ctControlType : -1;
}

void RGUIVevoMapNodeChild::ReplaceImage(const std::u16string& path) {
  RGUIControl* content = GetContent();
  if (!IsControlAlive(content, RGUIImageView::kType)) return;
  auto* view = static_cast<RGUIImageView*>(content);
  // The old picture is dropped before loading starts, so it does not come back if the load fails.
  view->ClearImage();
  // Without a map there is no cache folder to copy into: the file is shown
  // where it lies.
  const std::u16string cache = GetDocumentCacheFolder();
  // A cache folder named c gives c/Images.
  const std::u16string folder =
      cache.empty() ? std::u16string() : RFile::CombinePath(cache, u"Images", u'/');
  view->LoadImage(path, folder, kImageLoadedId, kImageFailedId, this, false, false, 0.0f, 0);
}

// ---- Editor ----

RGUIVevoMapNode* RGUIVevoMapEditor::GetFirstTopLevelNode() const {
  if (!pCanvas) return nullptr;
  RGUIVevoMapNode* first = nullptr;
  int firstAt = INT_MAX;
  for (RGUIVevoMapNode* node : topLevelNodes) {
    // The order of topLevelNodes does not matter: with nodes at canvas indices 5, 2 and 7, the one
    // at 2 is returned. Nodes with a negative index are passed over, and null is the answer if
    // none is left.
    const int at = pCanvas->GetChildIndex(node);
    if (at >= 0 && at < firstAt) {
      first = node;
      firstAt = at;
    }
  }
  return first;
}

void RGUIVevoMapEditor::SetSubtreeTitles(RGUIVevoMapNode* node, const std::u16string& text) {
  if (!IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  // The given node keeps its own title; only the nodes below it change.
  ForEachNodeBelow(node, [&text](RGUIVevoMapNode* n) { n->SetTitleText(text, nullptr); });
}

void RGUIVevoMapEditor::SetSubtreeTitleColors(RGUIVevoMapNode* node, const RColorRGBA& colour) {
  if (!IsControlAlive(node, RGUIVevoMapNode::kType)) return;
  ForEachNodeBelow(node, [&colour](RGUIVevoMapNode* n) {
    const RGUIVevoMapNodeChild* item = FindItem(*n, -1, IsTitle);
    RGUIControl* title = item ? item->GetContent() : nullptr;
    // This return leaves the lambda, not the method: a node without a title is skipped and the
    // walk goes on. Where a node has several titles, just the first is coloured.
    if (!IsControlAlive(title, kTextBoxType)) return;
    title->SetTextColor(colour);
    title->Invalidate();
  });
}
