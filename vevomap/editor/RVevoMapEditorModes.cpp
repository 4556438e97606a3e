// The editor's edit and view modes, the per-content buttons of a node, the
// sub-node count text, the node anchors and a few small state operations.
#include <initializer_list>
#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"
#include "gui/widgets/RGUISearchBar.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

// These three are control type ids: IsControlAlive takes the first in RefreshSearchResults, and
// CaptureEditState compares a content box's type with the other two.
constexpr int kSearchBarType = 62;
constexpr int kMultilineTextType = 42;
constexpr int kSingleLineTextType = 13;

// The button is in no child list, so whoever calls this has to record it in the node's
// contentButtons: RemoveContentButtons deletes just what is keyed there.
RGUIButton* MakeContentButton(RGUIVevoMapNode* node, int command, const std::u16string& icon,
                              const RColorRGBA& iconColour) {
  auto* button = new RGUIButton(command, node, nullptr, true);
  button->SetCurrentResource(u"GUI/Buttons/Round");
  button->SetIcon(icon);
  button->SetText(u"");
  button->SetIconColor(iconColour);
  // Attached to the node without being one of its children: the node
  // draws it.
  button->parent = node;
  button->parentRelationship = 1;
  RGUIVevoMapEditor* editor = node->GetEditor();
  // Without a live editor there is no glow colour to ask for, and the button keeps the colour it
  // was made with.
  if (editor && IsControlAlive(editor, RGUIVevoMapEditor::kType))
    button->SetColor(RVevoMapNodeAppearance::GetGlowColor(editor));
  button->SetVisible(true);
  return button;
}

}  // namespace

// Deletes the buttons before dropping the map, because the map's plain pointers are the way to
// reach them. The mapped content items belong to the node and stay. The map has to be gone before
// DropRareWhenEmpty, or the rare record would still hold something. The shown flag is cleared even
// when there was no map.
void RVevoMapNodeAppearance::RemoveContentButtons(RGUIVevoMapNode* node) {
  if (!node) return;
  if (node->rare->contentButtons) {
    for (const auto& [button, item] : *node->rare->contentButtons) delete button;
    node->rare.Edit().contentButtons.reset();
    node->DropRareWhenEmpty();
  }
  node->bContentButtonsShown = false;
}

// The toolkit's view-only flag is the one process-wide view-mode flag: it
// is what keeps activation from changing while a map is only viewed.
bool RVevoMapNodeAppearance::IsViewModeOn() { return IsViewOnlyMode(); }

// Returns true when the editor is in edit mode afterwards, also when it was there already, and
// false for a null editor. EnterViewMode answers differently.
bool RVevoMapNodeAppearance::EnterEditMode(RGUIVevoMapEditor* editor) {
  if (!editor) return false;
  if (editor->bEditMode) return true;
  editor->CloseSidePanels(true, true);
  SetViewOnlyMode(false);
  editor->bEditMode = true;
  if (editor->pMainMenuButton) editor->pMainMenuButton->SetHidden(true);
  ResetNavigationBarPosition(editor);
  editor->InvalidateAll(false);
  return true;
}

// Returns true only when the mode really changed: an editor that is already viewing gives false,
// so the result cannot be read as "is now in view mode".
bool RVevoMapNodeAppearance::EnterViewMode(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bEditMode) return false;
  editor->CloseSidePanels(true, true);
  SetViewOnlyMode(true);
  editor->bEditMode = false;
  editor->DeselectAll(true, true, true, false);
  if (editor->pMainMenuButton) editor->pMainMenuButton->SetHidden(false);
  // The navigation bar slides out of view across its shorter side.
  if (RGUIControl* bar = editor->pNavigationBar) {
    // A bar 800 wide and 40 high goes to (0, -40); one 40 wide and 600 high goes to (-40, 0). A
    // square bar takes the second way.
    if (bar->iWidth > bar->iHeight)
      bar->AnimateToPosition(0, -bar->iHeight);
    else
      bar->AnimateToPosition(-bar->iWidth, 0);
  }
  editor->InvalidateAll(false);
  return true;
}

// Activity is marked first, so it counts even for a null editor or a bar that needs no move. The
// test reads the target position, not the current one: a bar already sliding to (0, 0) is left to
// finish.
void RVevoMapNodeAppearance::ResetNavigationBarPosition(RGUIVevoMapEditor* editor) {
  RInput::MarkActivity();
  RGUIControl* bar = editor ? editor->pNavigationBar : nullptr;
  if (!bar || (bar->GetTargetX() == 0 && bar->GetTargetY() == 0)) return;
  bar->AnimateToPosition(0, 0);
  bar->Invalidate();
}

// Gives a content item a remove button and, when the node has more than one child, an edit button
// before it. Both buttons map to the same item, so a pressed button leads back to the item it acts
// on.
void RVevoMapNodeAppearance::AddContentButtons(RGUIVevoMapNode* node) {
  if (!node) return;
  node->RemoveToolButtons();
  node->bContentButtonsShown = true;
  auto& buttons = node->rare.Edit().contentButtons;
  // The map holds plain pointers, so replacing it frees no button; those of an earlier call must
  // be gone by this point.
  buttons = std::make_unique<std::map<RGUIControl*, RGUIVevoMapNodeChild*>>();
  const bool several = node->GetChildCount() > 1;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    // Controls attached to the node (a relationship other than 0) are not content and get no
    // buttons.
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType ||
        child->parentRelationship != 0)
      continue;
    auto* item = static_cast<RGUIVevoMapNodeChild*>(child);
    if (several) {
      RGUIButton* edit =
          MakeContentButton(node, 7026, u"Icons/Simple/64x64/Pencil1", RColorRGBA(20, 20, 20, 255));
      (*buttons)[edit] = item;
    }
    RGUIButton* remove =
        MakeContentButton(node, 7027, u"Icons/Simple/64x64/X", RColorRGBA(221, 51, 51, 255));
    (*buttons)[remove] = item;
  }
  node->Invalidate();
}

// Counts from 1000 are cut down to whole thousands: 7 gives "+7", 350 gives "350", 1999 gives "1K"
// and 15000 gives "15K".
std::u16string RVevoMapNodeAppearance::SubNodeCountText(int count, float* textHeight) {
  int shown = count;
  std::u16string text;
  // The digits are plain ASCII, so widening them one by one gives correct UTF-16.
  auto decimal = [](int v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  };
  if (count < 100) {
    text = u"+" + decimal(count);
  } else if (count < 1000) {
    text = decimal(count);
  } else {
    shown = count / 1000;
    text = decimal(shown) + u"K";
  }
  // The height follows the number shown, without its sign or suffix: 42 gets 18 and 350 gets 16,
  // but 2500 is shown as 2 and gets 20 again.
  if (textHeight)
    *textHeight = shown < 10 ? 20.0f : (shown < 100 ? 18.0f : (shown < 1000 ? 16.0f : 12.0f));
  return text;
}

void RVevoMapNodeAppearance::SetSubNodeCountText(RGUIControl* button, bool scaleByDpi, int count) {
  if (!button) return;
  button->SetIcon(u"");
  float height = 0;
  const std::u16string text = SubNodeCountText(count, &height);
  button->SetTextHeight(scaleByDpi ? DpiScaleY(height) : height);
  button->SetText(text.c_str());
}

namespace {

// Calls back with each node on the item's canvas, in canvas order, and its
// nine anchor points: centre, the four corners, the four edge middles.
template <typename Fn>
void ForEachNodeAnchors(const RGUIVevoMapNodeChild* child, Fn&& fn) {
  RGUIVevoMapEditor* editor = child ? child->GetEditor() : nullptr;
  // With no child, live editor or canvas the callback does not run, and the collectors add
  // nothing.
  if (!editor || !IsControlAlive(editor, RGUIVevoMapEditor::kType) || !editor->GetCanvas())
    return;
  RGUIPanel* canvas = editor->GetCanvas();
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* c = canvas->GetChild(i);
    if (!c || c->ctControlType != RGUIVevoMapNode::kType) continue;
    const RRectF r = c->GetTargetRect();
    const float mx = (r.left + r.right) / 2;
    const float my = (r.top + r.bottom) / 2;
    // The points come in this fixed order: for a rectangle from (0, 0) to (100, 40) they start
    // (50, 20), (0, 0), (100, 0), (50, 0) and end with (50, 40). The list lives for the length of
    // the call, so a callback must copy what it keeps.
    fn(static_cast<RGUIVevoMapNode*>(c),
       std::initializer_list<RPointF>{{mx, my},
                                      {r.left, r.top},
                                      {r.right, r.top},
                                      {mx, r.top},
                                      {r.left, my},
                                      {r.right, my},
                                      {r.left, r.bottom},
                                      {r.right, r.bottom},
                                      {mx, r.bottom}});
  }
}

}  // namespace

// Gives one flat list, nine points per node, so point i belongs to the node at i / 9 in canvas
// order. The child's own node is among them.
void RVevoMapNodeAppearance::CollectNodeAnchors(const RGUIVevoMapNodeChild* child,
                                                std::vector<RPointF>& anchors) {
  anchors.clear();
  ForEachNodeAnchors(child, [&](RGUIVevoMapNode*, std::initializer_list<RPointF> points) {
    anchors.insert(anchors.end(), points);
  });
}

// Unlike CollectNodeAnchors this does not clear first: a node met again has its points replaced,
// while entries for other nodes stay in the map.
void RVevoMapNodeAppearance::CollectNodeAnchorsByNode(
    const RGUIVevoMapNodeChild* child,
    std::map<RGUIVevoMapNode*, std::vector<RPointF>>& anchors) {
  ForEachNodeAnchors(child, [&](RGUIVevoMapNode* node, std::initializer_list<RPointF> points) {
    anchors[node].assign(points);
  });
}

void RVevoMapNodeAppearance::CaptureEditState(const RGUIVevoMapNodeChild* child) {
  RGUIControl* box = child ? child->GetContent() : nullptr;
  if (!box || !IsControlAlive(box, kAnyControlType)) return;
  // Multi-line and single-line edit boxes are one class; a single-line box
  // keeps no format runs.
  if (box->ctControlType != kMultilineTextType && box->ctControlType != kSingleLineTextType)
    return;
  RTextEditState::GetInstance().SaveEditStart(static_cast<RGUIEditTextMultiline*>(box));
}

// A null node skips the layout part, but scroll drags are still stopped; the null argument there
// means that no control is spared.
void RVevoMapNodeAppearance::StopAllDrags(RGUIVevoMapNode* node, bool recursive) {
  if (node) RVevoMapLayout::ClearSubtreeDragged(node, recursive);
  StopScrollDragsExcept(nullptr);
}

// Does nothing unless a search bar exists and is still alive, so it can be called after a change
// whether or not a search is open.
void RVevoMapNodeAppearance::RefreshSearchResults() {
  RGUISearchBar* bar = GetSharedSearchBar();
  if (bar && IsControlAlive(bar, kSearchBarType)) bar->RunSearch();
}
