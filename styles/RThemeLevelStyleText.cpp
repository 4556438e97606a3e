// The node and title helpers of the theme application: text colours and
// heights read from a node's contents, and the title setters that respect
// what the user changed.
#include <cstdint>

#include "gui/core/RGUIRegistry.h"
#include "gui/core/RTextChangeInfo.h"
#include "styles/RThemeLevelStyle.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

RGUIControl* TitleOf(const RGUIVevoMapNode* node) {
  return IsLiveNode(node) ? node->GetNodeTitleControl() : nullptr;
}

// Whether the title may take the theme's value for the property of bit:
// force forgets the user's change, otherwise a user's change may stay.
bool MayChange(RGUIControl* title, uint64_t bit, bool onlyIfNotUserSet, bool force) {
  const uint64_t changes = title->GetUserChanges();
  if (force) {
    if (changes & bit) title->SetUserChanges(changes & ~bit);
    return true;
  }
  return !(onlyIfNotUserSet && (changes & bit));
}

// The node's contents follow their new text format at the next frame.
void RenewLayout(RGUIVevoMapNode* node) {
  node->bContentLayoutPending = true;
  node->InvalidateMeasure();
}

}  // namespace

RColorRGBA RThemeLevelStyle::GetNodeTitleTextColor(const RGUIVevoMapNode* node) {
  const RGUIControl* title = TitleOf(node);
  return title ? title->GetTextColor() : RColorRGBA(0, 0, 0, 255);
}

RColorRGBA RThemeLevelStyle::GetNodeBodyTextColor(const RGUIVevoMapNode* node) {
  if (!IsLiveNode(node)) return RColorRGBA(0, 0, 0, 255);
  const RGUIVevoMapNodeChild* item = node->FindBodyTextItem();
  const RGUIControl* body = item ? item->GetContent() : nullptr;
  return body ? body->GetTextColor() : GetNodeTitleTextColor(node);
}

float RThemeLevelStyle::GetNodeTitleTextHeight(const RGUIVevoMapNode* node) {
  if (!IsLiveNode(node)) return 0.0f;
  const RGUIControl* title = node->GetNodeTitleControl();
  return title ? title->GetTextHeight() : node->iDefaultTitleTextHeight;
}

int RThemeLevelStyle::GetSubNodeIndex(const RGUIVevoMapNode* node) {
  if (!IsLiveNode(node) || !node->GetParentNode()) return -1;
  return node->GetIndexInParent();
}

void RThemeLevelStyle::SetTitleBold(RGUIVevoMapNode* node, bool value, bool onlyIfNotUserSet,
                                    bool force) {
  RGUIControl* title = TitleOf(node);
  if (!title || !MayChange(title, kChangeBold, onlyIfNotUserSet, force)) return;
  title->SetBold(value);
  RenewLayout(node);
}

void RThemeLevelStyle::SetTitleItalic(RGUIVevoMapNode* node, bool value, bool onlyIfNotUserSet,
                                      bool force) {
  RGUIControl* title = TitleOf(node);
  if (!title || !MayChange(title, kChangeItalic, onlyIfNotUserSet, force)) return;
  title->SetItalic(value);
  RenewLayout(node);
}

void RThemeLevelStyle::SetTitleFont(RGUIVevoMapNode* node, const std::u16string& name,
                                    bool onlyIfNotUserSet, bool force) {
  RGUIControl* title = TitleOf(node);
  if (!title || !MayChange(title, kChangeFont, onlyIfNotUserSet, force)) return;
  title->SetFont(name.c_str());
  RenewLayout(node);
}

void RThemeLevelStyle::SetTitleTextHeight(RGUIVevoMapNode* node, float height,
                                          bool onlyIfNotUserSet, bool force) {
  if (!IsLiveNode(node)) return;
  node->iDefaultTitleTextHeight = height;
  RGUIControl* title = node->GetNodeTitleControl();
  if (!title) {
    node->InvalidateMeasure();
    return;
  }
  if (!MayChange(title, kChangeTextHeight, onlyIfNotUserSet, force)) return;
  title->SetTextHeight(height);
  RenewLayout(node);
}
