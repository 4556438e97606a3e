// The node's colours, title colour and text, content fonts, frame
// thickness, group frame, spacing, selection colour and activation, and
// the colour behind a content item.
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RSpritePathAdvance.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeGroupingInfo.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

// Changes a node's stored look and the content items it holds, then invalidates what must be
// redrawn or measured again. Branch-wide changes first flatten the branch into a list, then run a
// per-node helper on it. Undo pairs a state taken before the change with one taken after it and
// hands both to the live editor. The title is an ordinary text item recognised by its
// significance, so title work starts with a search through the node's children. The helpers expect
// a non-null node; the public entries test for null themselves.
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
constexpr int kEditBoxType = 13;
constexpr int kMultilineType = 42;
constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kTitleSignificance = 1;
// A bit in the title's user-change mask. While it is set, SetTitleTextColor can be asked to leave
// the colour alone.
constexpr uint64_t kUserTextColour = 0x100;

// Hands out the stored editor pointer only after IsControlAlive has confirmed it, so a null result
// means there is no editor to work with, not an error.
RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// A true result implies that LiveEditor is non-null, which is why the recording branches below
// dereference LiveEditor without another test.
bool IsRecording(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = LiveEditor(node);
  return editor && editor->IsEnabled();
}

// The content wrappers of the node in child order.
std::vector<RGUIVevoMapNodeChild*> ContentItems(const RGUIVevoMapNode* node) {
  // The result is a separate list of pointers, so callers can format and update items without
  // walking the live child list. The node keeps the items; the list owns nothing.
  std::vector<RGUIVevoMapNodeChild*> items;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && child->ctControlType == RGUIVevoMapNodeChild::kType)
      items.push_back(static_cast<RGUIVevoMapNodeChild*>(child));
  }
  return items;
}

RGUIEditTextMultiline* WrappedText(const RGUIVevoMapNodeChild* item) {
  RGUIControl* content = item->GetContent();
  return content && content->ctControlType == kMultilineType
             ? static_cast<RGUIEditTextMultiline*>(content)
             : nullptr;
}

// The first match in child order wins. A non-null result also guarantees that WrappedText of it is
// non-null, and callers dereference that without testing.
RGUIVevoMapNodeChild* FindTitleItem(const RGUIVevoMapNode* node) {
  for (RGUIVevoMapNodeChild* item : ContentItems(node)) {
    RGUIEditTextMultiline* text = WrappedText(item);
    if (text && text->GetSignificance() == kTitleSignificance) return item;
  }
  return nullptr;
}

// The node and every node below it, each before its sub-nodes and the
// sub-nodes in index order.
std::vector<RGUIVevoMapNode*> BranchInOrder(RGUIVevoMapNode* node) {
  // Sub-nodes are pushed in reverse so that the lowest index is popped first. With A holding B and
  // C, and B holding D, the stack gets C then B, and the order becomes A, B, D, C. The starting
  // node is at position 0, which SetNodeColors relies on.
  std::vector<RGUIVevoMapNode*> order;
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    order.push_back(n);
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
      if (it->second) stack.push_back(it->second);
  }
  return order;
}

void ApplyOwnColors(RGUIVevoMapNode* node, const RColorRGBA& background, const RColorRGBA& frame,
                    const RColorRGBA& titleText, bool showShadow, bool showFrame) {
  // Set even when the three colours are the no-colour value and nothing is recoloured.
  node->bForceColor = true;
  if (background != kNoColour) RVevoMapNodeAppearance::SetNodeBackgroundColor(node, background);
  if (frame != kNoColour) {
    node->cFrameColor = frame;
    node->SetFrameColor();
  }
  // These flags make an explicit title colour win over one the user chose, and also drop the
  // user's mark.
  if (titleText != kNoColour) RVevoMapNodeAppearance::SetTitleTextColor(node, titleText, false, true);
  node->bShowShadow = showShadow;
  node->InvalidateAll(false);
  node->bShowFrame = showFrame;
  node->InvalidateAll(false);
  node->InvalidateAll(false);
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // Runs after the colours are stored, so the outline item is updated from the new ones.
  if (editor && editor->bInteractive && editor->GetOutline() && editor->GetOutline()->IsOpen())
    editor->GetOutline()->UpdateItemColor(node);
}

bool PassesPlacement(const RGUIControl* item, int placement) {
  return placement == -1 || item->parentRelationship == placement;
}

// One node's own part of SetContentFonts (the title and its items, the
// texts of the lines to its sub-nodes).
void ApplyOwnFonts(RGUIVevoMapNode* node, const RTextChangeInfo& change, bool withText,
                   bool recursive, bool title, bool bodyText, bool checkBoxes, bool radioButtons,
                   bool hyperlinks, bool connectionTexts, uint64_t flags, int placement) {
  RGUIVevoMapNodeChild* titleItem = FindTitleItem(node);
  // The title is handled apart from the loop below, which takes text of significance 0 and 3 only.
  // The title has 1, so it is not formatted twice.
  if (title && titleItem && PassesPlacement(titleItem, placement)) {
    titleItem->GetContent()->ApplyFormatChange(change, withText, flags);
    titleItem->InvalidateAll(false);
    titleItem->Update();
  }
  for (RGUIVevoMapNodeChild* item : ContentItems(node)) {
    if (!PassesPlacement(item, placement)) continue;
    RGUIControl* content = item->GetContent();
    if (!content) continue;
    if (RGUIEditTextMultiline* text = WrappedText(item)) {
      const int kind = text->GetSignificance();
      if (bodyText && (kind == 3 || kind == 0)) {
        text->ApplyFormatChange(change, withText, flags);
        item->InvalidateAll(false);
        item->Update();
      }
      continue;
    }
    const int type = content->ctControlType;
    const bool wanted = (checkBoxes && type == kCheckBoxType) ||
                        (radioButtons && type == kRadioButtonType) ||
                        (hyperlinks && type == RGUIHyperLink::kType);
    if (!wanted) continue;
    content->ApplyFormatChange(change, withText, flags);
    // The height has to be read after the format change, since a larger font gives a larger text
    // height; the fit then works from that height.
    content->SetHeight(content->GetTextHeight());
    content->FitToContent();
    content->Invalidate();
  }
  // Labels sit on the lines to sub-nodes, so they change only when the sub-nodes are included. In
  // a recursive run the line leading into the starting node is left alone, because it belongs to
  // that node's parent.
  if (!recursive || !connectionTexts) return;
  for (const auto& [index, sub] : node->subNodes) {
    // Lines are stored under the same index as the sub-node they lead to; a missing or null line,
    // or one without a label, is skipped.
    const auto line = node->connections.find(index);
    if (line == node->connections.end() || !line->second || !line->second->HasLabel()) continue;
    RGUIEditTextMultiline* label = line->second->GetLabel();
    if (label->HasText()) label->ApplyFormatChange(change, withText, flags);
  }
}

}  // namespace

void RVevoMapNodeAppearance::SetNodeBackgroundColor(RGUIVevoMapNode* node,
                                                    const RColorRGBA& colour) {
  if (!node) return;
  // Edit boxes that still match the node's old background follow it to the new one, and the others
  // keep their own. On a white node turned blue, a white box becomes blue and a yellow one stays
  // yellow. This must run before cBackgroundColor is overwritten, or the comparison would use the
  // new colour.
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && child->ctControlType == kEditBoxType &&
        child->GetBackgroundColor() == node->cBackgroundColor)
      child->SetBackgroundColor(colour);
  }
  node->cBackgroundColor = colour;
  node->SetFrameColor();
}

void RVevoMapNodeAppearance::SetNodeColors(RGUIVevoMapNode* node, const RColorRGBA& background,
                                           const RColorRGBA& frame, const RColorRGBA& titleText,
                                           bool recursive, bool showShadow, bool showFrame,
                                           bool recordUndo) {
  if (!node) return;
  const bool record = recordUndo && IsRecording(node);
  // The earlier state has to be stored before ApplyOwnColors touches the node.
  RXMLTag* before = record ? RGUIVevoMapNode::StoreFrameSnapshot(node, recursive, false) : nullptr;
  ApplyOwnColors(node, background, frame, titleText, showShadow, showFrame);
  if (record) {
    RXMLTag* after = RGUIVevoMapNode::StoreFrameSnapshot(node, false, recursive);
    LiveEditor(node)->AddChanged(node, 7042, before, after, false);
  }
  if (!recursive) return;
  const std::vector<RGUIVevoMapNode*> branch = BranchInOrder(node);
  // Starts at 1 because branch[0] is the node itself, already coloured above.
  for (size_t i = 1; i < branch.size(); ++i)
    ApplyOwnColors(branch[i], background, frame, titleText, node->bShowShadow, node->bShowFrame);
}

void RVevoMapNodeAppearance::SetTitleTextColor(RGUIVevoMapNode* node, const RColorRGBA& colour,
                                               bool keepUserColour, bool clearUserMark) {
  RGUIVevoMapNodeChild* item = node ? FindTitleItem(node) : nullptr;
  if (!item) return;
  RGUIEditTextMultiline* title = WrappedText(item);
  // Read before the mark is cleared, so a call with both flags still respects it. With user
  // changes 0x105 the mask becomes 0x005 and the colour stays; a later call with keepUserColour
  // then does change the colour.
  const bool userColour = (title->GetUserChanges() & kUserTextColour) != 0;
  if (clearUserMark) title->SetUserChanges(title->GetUserChanges() & ~kUserTextColour);
  if (keepUserColour && userColour) return;
  title->SetTextColor(colour);
  title->Invalidate();
}

void RVevoMapNodeAppearance::SetTitleText(RGUIVevoMapNode* node, const std::u16string& text,
                                          const RSpriteTextFormat* format) {
  if (!node) return;
  RGUIVevoMapNodeChild* item = FindTitleItem(node);
  RGUIEditTextMultiline* title = item ? WrappedText(item) : nullptr;
  // Remembered because title is filled in below, and the final Update is meant for a new box only.
  const bool made = !title;
  if (made) {
    // Made as a typed title is: a bare text box would never take the size
    // of its text, and the node would show no title until reopened. The
    // caller records and lays out, as before.
    title = RVevoMapContentInsertion::MakeTextBox(LiveEditor(node), text, true);
    auto* wrapper = new RGUIVevoMapNodeChild(title, node->GetEditor(), node->bUseDPI);
    node->AddChild(wrapper, 0);
    wrapper->SetEditor(node->GetEditor());
    RGUIVevoMapNodeChild::SetTextNotifications(title, RGUIVevoMapNodeChild::kTextIds, wrapper);
  }
  title->SetText(text.c_str());
  if (format) {
    title->SetTextFormat(*format);
    // A format made elsewhere (a dialog's) carries its own significance:
    // the text stays the node's title.
    title->SetSignificance(kTitleSignificance);
  }
  // A new title takes the size of its formatted text now, as a typed one
  // does when made: a map whose canvas has nothing else to lay out would
  // leave it at its smallest size.
  if (made) title->Update();
  node->Invalidate();
}

void RVevoMapNodeAppearance::SetContentFonts(RGUIVevoMapNode* node, const RTextChangeInfo& change,
                                             bool withText, bool recursive, bool title,
                                             bool bodyText, bool checkBoxes, bool radioButtons,
                                             bool hyperlinks, bool connectionTexts,
                                             uint64_t changeFlags, int placement) {
  if (!node) return;
  // Without recursion the list holds just this node, so the loops below serve both cases.
  const std::vector<RGUIVevoMapNode*> branch =
      recursive ? BranchInOrder(node) : std::vector<RGUIVevoMapNode*>{node};
  for (RGUIVevoMapNode* n : branch)
    ApplyOwnFonts(n, change, withText, recursive, title, bodyText, checkBoxes, radioButtons,
                  hyperlinks, connectionTexts, changeFlags, placement);
  // Each node's content is laid out after its sub-nodes', as the change
  // reached them first.
  for (auto it = branch.rbegin(); it != branch.rend(); ++it) (*it)->LayoutContent(false, false);
}

// The depth argument is the level the starting node counts as; its sub-nodes count from there.
// With an empty theme list, a node takes its previous sibling's thickness if that is finite.
// Called on sub-node 2 at level 1 while sub-node 1 has 5, it gives 5 and not the default 3.
void RVevoMapNodeAppearance::ApplyThemeFrameThickness(RGUIVevoMapNode* node, int depth) {
  if (!node) return;
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // While the editor is loading, the thicknesses the nodes already hold are left as they are.
  if (node->GetEditor() && node->GetEditor()->IsLoading()) return;
  // Sub-nodes are pushed last first, so that each reads its previous
  // sibling's value already updated.
  std::vector<std::pair<RGUIVevoMapNode*, int>> stack{{node, depth}};
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    // Skipping here comes before the sub-nodes are pushed, so the whole branch under such a node
    // is left unchanged too.
    if (n->iBuiltShape == -2) continue;
    // The fallback by level: 4 for level 0, 3 for level 1 and 2 for anything deeper.
    float value = level == 0 ? 4.0f : (level == 1 ? 3.0f : 2.0f);
    if (editor) {
      RGUIVevoMapNode* parent = n->GetParentNode();
      // A theme with its own thickness list takes precedence over the sibling's value.
      if (!editor->themeStyle.vecFrameThickness.empty()) {
        GetPerLevelValue(editor->themeStyle, value, level);
      } else if (parent && n->GetIndexInParent() > 0) {
        const RGUIVevoMapNode* previous = parent->GetSubNode(n->GetIndexInParent() - 1);
        if (previous && std::isfinite(previous->fFrameThickness))
          value = previous->fFrameThickness;
      }
    }
    n->fFrameThickness = value;
    n->InvalidateAll(false);
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
      if (it->second) stack.emplace_back(it->second, level + 1);
  }
}

void RVevoMapNodeAppearance::SetGrouping(RGUIVevoMapNode* node, const RColorRGBA& groupFrame,
                                         const RColorRGBA& groupFill, bool recordUndo,
                                         bool overrideGroupColor) {
  if (!node) return;
  const bool record = recordUndo && IsRecording(node);
  // Copies the current grouping state into a new object. It runs twice when recording, once before
  // and once after the change.
  auto capture = [node]() {
    auto* info = new RVevoMapNodeGroupingInfo();
    info->bGrouped = node->HasGroupFrame();
    info->cGroupFrame = node->cGroupFrame;
    info->cGroupFill = node->cGroupFill;
    info->bOverrideGroupColor = node->bOverrideGroupColor;
    return info;
  };
  // Must come before CreateGroupFrame, because bGrouped is read from HasGroupFrame; otherwise a
  // node grouped for the first time would be recorded as grouped already.
  RVevoMapNodeGroupingInfo* before = record ? capture() : nullptr;
  node->CreateGroupFrame();
  node->bOverrideGroupColor = overrideGroupColor;
  node->cGroupFrame = groupFrame;
  node->cGroupFill = groupFill;
  if (record) LiveEditor(node)->AddChanged(node, 7043, before, capture(), false);
  node->InvalidateAll(false);
}

void RVevoMapNodeAppearance::SetSubNodeSpacing(RGUIVevoMapNode* node, float spacing,
                                               bool recursive) {
  if (!node) return;
  const std::vector<RGUIVevoMapNode*> branch =
      recursive ? BranchInOrder(node) : std::vector<RGUIVevoMapNode*>{node};
  for (RGUIVevoMapNode* n : branch) {
    n->fSubNodeLayoutSpacing = spacing;
    n->InvalidateMeasure();
  }
}

void RVevoMapNodeAppearance::SetSelectionColor(RGUIVevoMapNode* node, const RColorRGBA& colour) {
  // Without a drop shadow sprite the call does nothing, and the colour is not kept for later.
  if (!node || !node->dropShadow || !node->dropShadow->sprite) return;
  RSpritePathAdvance& sprite = *node->dropShadow->sprite;
  sprite.cDiffuse = colour;
  sprite.SetAlpha(colour.a);
  sprite.SetLineColor(colour);
}

void RVevoMapNodeAppearance::Activate(RGUIVevoMapNode* node, bool on) {
  // A node that is not highlighted keeps its bActivatedSelection value, even when the call is
  // meant to switch it off.
  if (!node || !node->bHighlighted) return;
  node->bActivatedSelection = on;
  // The glow is fetched from the theme for both on and off. Without a live editor the sprite keeps
  // the colour it has.
  if (RGUIVevoMapEditor* editor = LiveEditor(node)) SetSelectionColor(node, GetGlowColor(editor));
  node->Invalidate();
}

// Answers white when there is no live editor, canvas or node to ask, the canvas colour when the
// item does not stand on a node fill, and otherwise the fill colour.
RColorRGBA RVevoMapNodeAppearance::GetBackdropColor(const RGUIVevoMapNodeChild* child) {
  const RColorRGBA white{255, 255, 255, 255};
  if (!child) return white;
  RGUIVevoMapEditor* editor = child->GetEditor();
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || !editor->GetCanvas())
    return white;
  RGUIControl* parent = child->parent;
  if (!parent || !IsControlAlive(parent, RGUIVevoMapNode::kType)) return white;
  const RColorRGBA canvas = editor->GetCanvas()->GetBackgroundColor();
  // Relationship 1 means attached outside the node, so the canvas is behind the item whatever the
  // node's fill is.
  if (child->parentRelationship == 1) return canvas;
  auto* node = static_cast<RGUIVevoMapNode*>(parent);
  const RGUIVevoMapNode* up = node->GetParentNode();
  // The fill as drawn (made now if it waits to be made).
  RVevoMapNodeShapes::MakeShapeSprites(node);
  // Read after MakeShapeSprites, which may have just made the sprite. Either kind counts: the
  // outline fill of path shapes or the fill image of the button look.
  const bool fillSprite = node->frameSprites[0] || node->rare->buttonFill;
  const bool simpleUnderSimple =
      node->eSubNodeLayout >= 5 && up && up->eSubNodeLayout >= 5 && !node->bForceShape;
  if (simpleUnderSimple || node->nsNodeShape <= 0 || !fillSprite) return canvas;
  if (!editor->themeStyle.bFilledNodes && node->eSubNodeLayout != 0) return canvas;
  // The fillSprite test above guarantees that at least one of the two is non-null here.
  const RColorRGBA fill =
      node->frameSprites[0] ? node->frameSprites[0]->cFillColor : node->rare->buttonFill->cDiffuse;
  // A fill of 0, 0, 0, 0 shows nothing of its own, so the canvas colour is what the text stands
  // on.
  return fill == kNoColour ? canvas : fill;
}

void RVevoMapNodeAppearance::FitToContent(RGUIVevoMapNodeChild* child) {
  if (!child) return;
  // The targets are reset even when the item turns out to have no content.
  child->SetRawTargetX(kNoTarget);
  child->SetRawTargetY(kNoTarget);
  child->SetRawTargetWidth(kNoTarget);
  child->SetRawTargetHeight(kNoTarget);
  RGUIControl* content = child->GetContent();
  if (!content) return;
  // The content is fitted first, as the wrapper then copies the resulting width and height.
  content->FitToContent();
  child->SetSize(content->iWidth, content->iHeight);
}

void RVevoMapNodeAppearance::SetUseDpiRecursive(RGUIControl* control, bool useDpi,
                                                bool recursive) {
  if (!control) return;
  std::vector<RGUIControl*> stack{control};
  while (!stack.empty()) {
    RGUIControl* c = stack.back();
    stack.pop_back();
    // Only the flag changes; nothing is laid out here. Children are visited last first, which does
    // not matter because the same value goes to each.
    c->bUseDPI = useDpi;
    if (!recursive) continue;
    for (int i = 0; i < c->GetChildCount(); ++i)
      if (RGUIControl* sub = c->GetChild(i)) stack.push_back(sub);
  }
}
