/*
 * Fills the two corner tool bars for a map node and sets a node's forced size. A fixed table
 * drives the bars: the build walks it in order and adds one button per entry to the bar and arm
 * the entry names, passing the editor along with the command id. The collapse button is brought up
 * to date before that, because it also matters outside edit mode, where the bars are not refilled.
 * The size setters are separate from the bars: they write the node's size fields and mark it for
 * layout, and the editor's function table reaches one of them.
 */
#include "vevomap/editor/RVevoMapNodeToolBar.h"

#include <string>

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// One item of a corner bar arm.
struct Item {
  // The build sends 1 to the first bar and any other value to the second.
  int bar;  // 1 or 2
  bool horizontal;
  const char16_t* key;
  const char16_t* group;
  const char16_t* icon;
  // Also how the code recognises items that need special treatment. Label compares 5002 and 6003
  // as plain literals, so changing those ids in the table means changing them there too.
  int command;
};

constexpr char16_t kBars[] = u"ToolBars";
constexpr int kNotesCommand = 6055;
constexpr int kGroupCommand = 6027;
constexpr int kPasteCommand = 6037;

// In the order the arms show them; the Group item's key follows the node.
constexpr Item kItems[] = {
    {1, true, u"Text", u"", u"Icons/Simple/64x64/Title", 5002},
    {1, true, u"Image", kBars, u"Icons/Simple/64x64/Picture1", 5007},
    {1, true, u"Connect", kBars, u"Icons/Simple/64x64/AddCrossLink", 6047},
    {1, true, u"Notes", kBars, u"Icons/Simple/64x64/Notes", kNotesCommand},
    {1, true, u"More", kBars, u"Icons/Simple/64x64/3DotVertical", 6003},
    {1, false, u"Child", kBars, u"Icons/Simple/64x64/AddChild", 6008},
    {1, false, u"Sibling", kBars, u"Icons/Simple/64x64/AddSibling", 6009},
    {1, false, u"Duplicate", kBars, u"Icons/Simple/64x64/Duplicate", 6013},
    {1, false, u"Reattach", kBars, u"Icons/Simple/64x64/CurvedArrow", 6044},
    {2, true, u"Resize", kBars, u"Icons/Simple/64x64/Resize2", 6032},
    {2, true, u"Group", kBars, u"Icons/Simple/64x64/Grouping", kGroupCommand},
    {2, true, u"Color", kBars, u"Icons/Simple/64x64/ColorPicker", 6038},
    {2, true, u"Shape", kBars, u"Icons/Simple/64x64/Fill", 6031},
    {2, true, u"Schema", kBars, u"Icons/Simple/64x64/Schema", 6017},
    {2, false, u"Copy", u"", u"GUI/ContextMenu/Copy", 6035},
    {2, false, u"Cut", u"", u"GUI/ContextMenu/Cut", 6036},
    {2, false, u"Paste", u"", u"GUI/ContextMenu/Paste", kPasteCommand},
    {2, false, u"Delete", u"", u"GUI/ContextMenu/Delete", 6043},
};

// The null test comes first, so IsControlAlive is never asked about a null pointer.
bool Alive(const RGUIControl* control, int type) {
  return control && IsControlAlive(control, type);
}

// Content placed outside the node hangs on it as attached children.
bool HasAttachedContent(const RGUIVevoMapNode* node) {
  // Stops at the first child whose parentRelationship is 1, the value UpdateAttachedCallouts also
  // tests for attached items.
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const RGUIControl* child = node->GetChild(i);
    if (child && child->parentRelationship == 1) return true;
  }
  return false;
}

std::u16string Label(const Item& item, bool groupingSet, bool withText) {
  // Returns before the padding below, so an item without text gets a truly empty label and not two
  // spaces.
  if (!withText) return u"";
  // For a node with a group frame, command 6027 looks up "Ungroup" instead of "Group", still in
  // the "ToolBars" group.
  const std::u16string key =
      item.command == kGroupCommand && groupingSet ? u"Ungroup" : item.key;
  const std::u16string text = RLang::GetInstance().Translate(key, item.group);
  // The two outer items of the top arm get room around their short words.
  if (item.command == 5002 || item.command == 6003) return u" " + text + u" ";
  return text;
}

// Hidden for a node with nothing to fold; else the fold state as icon, or
// the number of hidden sub-nodes.
void SetCollapseFace(RGUIButton* button, const RGUIVevoMapNode* node) {
  const int subNodes = node->GetSubNodeCount();
  if (subNodes == 0 && !HasAttachedContent(node)) {
    button->SetVisible(false);
    return;
  }
  button->SetVisible(true);
  // A folded node with 3 sub-nodes shows 3. A node with attached content but no sub-nodes skips
  // this and gets an icon, since a count of 0 would say nothing.
  if (subNodes > 0 && !node->bSubNodesExpanded) {
    RVevoMapNodeAppearance::SetSubNodeCountText(button, true, subNodes);
    return;
  }
  button->SetIcon(RVevoMapLayout::IsFullyExpanded(node) ? u"Icons/Simple/64x64/Minus"
                                                        : u"Icons/Simple/64x64/PlusMinus");
  // The same button serves one node after another, so text left from an earlier one must go when
  // the icon takes over.
  button->SetText(u"");
}

// The node alone: its content keeps its own layout state.
void MarkForLayout(RGUIVevoMapNode* node) {
  node->Invalidate();
  node->InvalidateMeasure();
}

}  // namespace

void RVevoMapNodeToolBar::Install(RVevoMapEditorUi::Table& t) {
  // The undo of a sizing change sets or clears the user size.
  t.setUserSize = [](RGUIVevoMapNode* node, bool on, float w, float h) {
    // With on false, w and h are ignored and a zero size is stored.
    if (on)
      SetForceSizeAndUserSize(node, true, w, h);
    else
      SetForceSizeAndUserSize(node, false, 0, 0);
  };
  t.clearUserSize = [](RGUIVevoMapNode* node) { SetForceSizeAndUserSize(node, false, 0, 0); };
}

void RVevoMapNodeToolBar::BuildNodeToolBar(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  // All the checks run before the first change, so a refused call leaves the bars and the buttons
  // as they were.
  if (!editor || !Alive(node, RGUIVevoMapNode::kType)) return;
  if (editor->IsLoading() || editor->IsSaving() || editor->IsImporting()) return;
  if (!editor->bInteractive || RVevoMapEditorFrame::IsSidePanelOpen(editor)) return;
  if (!Alive(editor->pSelectedNode, RGUIVevoMapNode::kType)) return;
  RGUICornerToolBar* bar1 = editor->pCornerBar1;
  RGUICornerToolBar* bar2 = editor->pCornerBar2;
  if (!Alive(bar1, RGUICornerToolBar::kType) || !Alive(bar2, RGUICornerToolBar::kType)) return;

  if (Alive(editor->pCollapseButton, kAnyControlType))
    SetCollapseFace(editor->pCollapseButton, node);
  // Outside edit mode the bars keep their items; only the collapse button's face and the placement
  // are refreshed.
  if (!editor->IsEditMode()) {
    RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, true);
    return;
  }

  if (Alive(editor->pResizer, kAnyControlType) && editor->pResizer->bAttached)
    editor->pResizer->Detach();
  if (Alive(editor->pNodeEditButton, kAnyControlType)) editor->pNodeEditButton->SetVisible(true);
  editor->bContentToolBarShown = false;
  // Both bars are emptied before the loop, otherwise a second build would add every item again.
  bar1->ClearItems();
  bar2->ClearItems();

  const bool withText = RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true);
  const bool groupingSet = node->HasGroupFrame();
  // An empty node clipboard still leaves Paste on the bar, only disabled, so the arm keeps its
  // length.
  const bool canPaste = RClipboardNode::Get() != nullptr;
  for (const Item& item : kItems) {
    RGUICornerToolBar* bar = item.bar == 1 ? bar1 : bar2;
    const std::u16string label = Label(item, groupingSet, withText);
    const bool enabled = item.command != kPasteCommand || canPaste;
    RGUIButton* button =
        item.horizontal
            ? bar->AddHorizontalItem(item.icon, label, item.command, editor, enabled, true)
            : bar->AddVerticalItem(item.icon, label, item.command, editor, enabled, true);
    // The accent colour marks a node that already has notes; the add call's result is tested for
    // null before use.
    if (item.command == kNotesCommand && button) {
      const RGUIColorManager& skin = RGUIColorManager::GetInstance();
      button->SetIconColor(node->sNotes.empty() ? skin.GetTextColor()
                                                : skin.GetColor(RSkinColors::kAccent));
    }
  }
  bar1->SetTextHeight(DpiScaleY(17));
  bar2->SetTextHeight(DpiScaleY(17));

  // A node that fits the view is brought into it, with room for the bars.
  RGUIPanel* canvas = editor->GetCanvas();
  if (Alive(canvas, kAnyControlType)) {
    // Only the 50 depends on bUseDPI; the 20 is scaled either way. Where scaling changes nothing,
    // m is 70 and the scroll call gets a margin of 140 on each side.
    const float m = (editor->bUseDPI ? DpiScaleY(50) : 50) + DpiScaleY(20);
    const RRectF view = canvas->GetVisibleRect();
    // Both sides must be strictly smaller than the view, so a node exactly as wide as the view is
    // not scrolled to.
    if (node->iWidth < view.right - view.left && node->iHeight < view.bottom - view.top) {
      canvas->ScrollToControl(node, 2 * m, 2 * m, 2 * m, 2 * m, true, false, true, true, false,
                              1.5f, false, true);
    }
  }

  bar1->Open();
  bar2->Open();
  RVevoMapNodeAppearance::AddContentButtons(node);
  RVevoMapNodeAppearance::Activate(node, true);
  // Placement comes last, once the bars are filled and open and the content buttons are added.
  RVevoMapToolBarPlacement::PlaceNodeToolBar(editor, true);
}

void RVevoMapNodeToolBar::SetForceSize(RGUIVevoMapNode* node, bool flag) {
  // An unchanged flag costs no layout pass. ptUserSize is left alone, so switching the flag off
  // and on again here keeps the stored size.
  if (!node || node->bForceSize == flag) return;
  node->bForceSize = flag;
  MarkForLayout(node);
}

void RVevoMapNodeToolBar::SetForceSizeAndUserSize(RGUIVevoMapNode* node, bool flag, float width,
                                                  float height) {
  if (!node) return;
  // There is no early return for an equal flag, as in SetForceSize, because the size may change
  // while the flag stays set, for example from 200 x 100 to 300 x 100.
  node->bForceSize = flag;
  node->ptUserSize = RPointF{width, height};
  MarkForLayout(node);
}
