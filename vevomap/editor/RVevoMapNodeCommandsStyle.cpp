// The node commands that change how a node looks or is sized: colours and
// the colour pickers' answers, grouping, schemas and spacing, resizing,
// node shape and its defaults, notes, collapse and expand.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildSizingInfo.h"
#include "vevomap/document/RVevoMapNodeSizingInfo.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr int kButtonType = 3;
constexpr int kCheckBoxType = 4;
constexpr int kBottomEdge = 0;
constexpr RColorRGBA kNoColour{0, 0, 0, 0};
// Outside preset mode an option that is off stands for "none" by a colour
// that differs from the no-colour value, so it is still applied.
constexpr RColorRGBA kAlmostTransparent{0, 0, 0, 1};
// The node colour picker's target roles and option boxes.
enum TargetRole { kShadowRole = 0, kFillRole = 1, kFrameRole = 2, kTitleRole = 3 };
enum NodeColorOption { kBackgroundOption = 0, kFrameOption = 1, kShadowOption = 2,
                       kSubNodesOption = 3 };
// The node shape dialog's check items, in the order they were added.
enum ShapeChoice { kShapeShadow = 0, kShapeFrame = 1, kShapeSubNodes = 2, kShapeKeepRatio = 3,
                   kShapeSetDefault = 4 };

bool Alive(const RGUIControl* control, int type) {
  return control && IsControlAlive(control, type);
}

std::u16string Translate(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// The editor holds the panel as a plain RGUIControl, hence the downcast. dynamic_cast reads the
// object, so the registry check has to come first; a destroyed panel gives null without being
// touched.
RGUIVevoMapLayoutSchemaSpacingSlideIn* LiveSpacingPanel(RGUIVevoMapEditor* editor) {
  RGUIControl* panel = editor->pSpacingSlideIn;
  if (!Alive(panel, RGUIVevoMapLayoutSchemaSpacingSlideIn::kType)) return nullptr;
  return dynamic_cast<RGUIVevoMapLayoutSchemaSpacingSlideIn*>(panel);
}

// The plain sum of the channels, with alpha left out. With 8-bit channels it runs from 0 to 765,
// so the 384 used in ToggleGrouping is about the middle: a grey of 128 in all three gives exactly
// 384 and still counts as dark there.
int Brightness(const RColorRGBA& c) { return c.r + c.g + c.b; }

void Reselect(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  node->Select(true, false);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
}

// The label names what the next tap will do, so a node that has just been grouped gets "Ungroup".
void SetGroupItemText(RGUIVevoMapEditor* editor, bool grouped) {
  if (!Alive(editor->pCornerBar2, RGUICornerToolBar::kType)) return;
  // The tool bar shows labels only when the user wants them.
  if (!RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true)) return;
  // "Group" is the second item of the second bar's horizontal arm.
  editor->pCornerBar2->SetItemText(
      1, RLang::GetInstance().Translate(grouped ? u"Ungroup" : u"Group", u"ToolBars"));
}

// 6027.
void ToggleGrouping(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  if (!node->HasGroupFrame()) {
    const RColorRGBA& back = node->cBackgroundColor;
    const RColorRGBA& frame = node->cFrameColor;
    // On equal brightness the frame colour is taken as the darker one and the background as the
    // lighter.
    const bool backDarker = Brightness(back) < Brightness(frame);
    const RColorRGBA darker = backDarker ? back : frame;
    const RColorRGBA lighter = backDarker ? frame : back;
    // SetGrouping takes the frame first, then the fill. On a light canvas the darker node colour
    // frames the group and the lighter one, lightened further, fills it; on a dark canvas the
    // roles swap. With a white canvas (765), a background of 200,200,200 (600) and a frame of
    // 0,0,120 (120), the blue becomes the group's frame and the lightened grey its fill.
    const RColorRGBA canvas =
        editor->GetCanvas() ? editor->GetCanvas()->GetBackgroundColor() : RColorRGBA{};
    // The colours chosen against the canvas are the group's own: without
    // the override the node's next update would put its colours back.
    if (Brightness(canvas) > 384)
      node->SetGrouping(darker, lighter.Lighten(0.5f), true, true);
    else
      node->SetGrouping(lighter, darker.Darken(0.5f), true, true);
    SetGroupItemText(editor, true);
  } else {
    node->RemoveGrouping(true);
    SetGroupItemText(editor, false);
  }
  // Needed after both branches, since the set of grouped nodes has changed either way, and it must
  // follow the change to see the new state.
  editor->RebuildGroupedNodeIndex();
  MarkGroupsDirty(node);
  editor->SetModified(true);
}

// 6029: target 0 is the fill, target 1 the frame.
void ApplyGroupingColors(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIControl* sender) {
  editor->SetModified(true);
  if (!Alive(sender, RGUIColorPicker::kType)) return;
  auto* picker = static_cast<RGUIColorPicker*>(sender);
  // The arguments are crossed on purpose: SetGrouping wants the frame first, while the picker has
  // the fill at target 0 and the frame at target 1. The final true keeps the picked colours as the
  // group's own override.
  node->SetGrouping(picker->FindValue(1), picker->FindValue(0), true, true);
  Reselect(editor, node);
  editor->RebuildGroupedNodeIndex();
  MarkGroupsDirty(node);
}

// 6053: each colour is read at its target's role, so a node without a
// shadow, fill or frame target still gets fill, frame and title as picked.
void ApplyNodeColors(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIControl* sender) {
  editor->SetModified(true);
  if (!Alive(sender, RGUIColorPicker::kType)) return;
  auto* picker = static_cast<RGUIColorPicker*>(sender);
  RColorRGBA picked[4] = {kNoColour, kNoColour, kNoColour, kNoColour};
  // The position in this list is the picker's target index and the value is that target's role.
  // With roles {1, 3}, target 0 supplies the fill and target 1 the title, while the frame stays at
  // kNoColour.
  const std::vector<int>& roles = editor->nodeColorTargetRoles;
  for (size_t i = 0; i < roles.size(); ++i) {
    // Besides skipping the shadow role, this keeps any other value from indexing outside the four
    // entries of picked.
    if (roles[i] == kFillRole || roles[i] == kFrameRole || roles[i] == kTitleRole)
      picked[roles[i]] = picker->FindValue(static_cast<int>(i));
  }
  RColorRGBA fill = picked[kFillRole];
  RColorRGBA frame = picked[kFrameRole];
  const RColorRGBA title = picked[kTitleRole];
  // A preset brings colours alone: the option boxes are not read, the node keeps its present
  // shadow setting and its sub-nodes are left out.
  if (picker->IsPresetMode()) {
    RVevoMapNodeAppearance::SetNodeColors(node, fill, frame, title, false, node->bShowShadow,
                                          true, true);
  } else {
    if (!picker->IsOptionChecked(kBackgroundOption, true)) fill = kAlmostTransparent;
    if (!picker->IsOptionChecked(kFrameOption, true)) frame = kAlmostTransparent;
    RVevoMapNodeAppearance::SetNodeColors(node, fill, frame, title,
                                          picker->IsOptionChecked(kSubNodesOption, false),
                                          picker->IsOptionChecked(kShadowOption, true), true,
                                          true);
  }
  Reselect(editor, node);
  // The group is drawn from its own stored colours, so it is applied again after the node's
  // colours change. It gets back the frame, fill and override flag it already had, so recolouring
  // a node does not turn a group without an override into one with it.
  if (node->HasGroupFrame()) {
    node->SetGrouping(node->cGroupFrame, node->cGroupFill, false, node->bOverrideGroupColor);
    MarkGroupsDirty(node);
  }
}

// 6032 and 6033.
void StartManualResize(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  editor->HideNodeToolBar();
  if (!Alive(editor->pResizer, kAnyControlType)) return;
  // A ratio of zero means free sizing. ApplyNodeShape stores 1 or 0 here, and the small tolerance
  // avoids an exact comparison of floats.
  const bool keepAspect = std::fabs(node->fNodeShapeAspectRatio) > 1e-6f;
  // Width and height are both held between 25 and 8000 while dragging.
  editor->pResizer->Attach(node, false, false, keepAspect, 25, 8000, 25, 8000);
}

// The order is top, left, bottom, right, so y comes before x. A control at x 10, y 20 that is 100
// wide and 50 high gives {20, 10, 70, 110}. Swapping the pairs would exchange width and height in
// OnResize.
RRectF RectOf(RGUIControl* control) {
  return {control->GetTargetY(), control->GetTargetX(), control->GetTargetY() + control->iHeight,
          control->GetTargetX() + control->iWidth};
}

// 6034.
void AutoResize(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  // Taken before ClearUserSize, while the user's size and the bForceSize flag are still in place;
  // undo needs both.
  auto* before = new RVevoMapNodeSizingInfo(RectOf(node), node->bForceSize);
  node->ClearUserSize();
  node->InvalidateMeasure();
  node->LayoutContent(true, false);
  RelayoutFromTop(node);
  // Read after the layout has run, because only then does the node have its automatic size. Taken
  // earlier, redo would bring back the old rectangle.
  auto* after = new RVevoMapNodeSizingInfo(RectOf(node), node->bForceSize);
  editor->AddChanged(node, 7038, before, after, false);
  editor->SetModified(true);
}

// Gives null when the item has no parent or the parent is not a live node. OnResize then still
// handles the item but skips the node's layout.
RGUIVevoMapNode* NodeOfItem(RGUIControl* item) {
  RGUIControl* node = item ? item->parent : nullptr;
  return Alive(node, RGUIVevoMapNode::kType) ? static_cast<RGUIVevoMapNode*>(node) : nullptr;
}

// 6050-6052: the resizer's target is a node or a content item.
void OnResize(RGUIVevoMapEditor* editor, int id) {
  if (!Alive(editor->pResizer, kAnyControlType)) return;
  // The commands go by the resizer's target instead of the selection. One drag runs through 6050,
  // which saves the starting state in the editor, then 6051 while the size changes, and 6052,
  // which builds the undo step from that saved state.
  RGUIControl* target = editor->pResizer->pTarget;
  const bool isNode = Alive(target, RGUIVevoMapNode::kType);
  const bool isItem = Alive(target, RGUIVevoMapNodeChild::kType);
  if (!isNode && !isItem) return;
  auto* node = isNode ? static_cast<RGUIVevoMapNode*>(target) : NodeOfItem(target);
  if (id == 6050) {
    editor->rSizingRect = RectOf(target);
    if (isNode) {
      // The flag must be saved before SetForceSize turns it on. Otherwise the before state would
      // always say "forced", and undoing the first manual resize would leave the node at a fixed
      // size.
      editor->bSizingUserSized = node->bForceSize;
      RVevoMapNodeToolBar::SetForceSize(node, true);
    } else {
      // An item's place depends on its relationship to its parent and on the node's content area
      // as well as on its own rectangle, so all three are kept for undo.
      editor->iSizingRelationship = target->parentRelationship;
      editor->rSizingContentRect = node ? node->GetContentRect() : RRectF{};
    }
    return;
  }
  editor->SetModified(true);
  if (id == 6051) {
    // While a node is dragged it is merely redrawn, and its content is laid out at the end. For an
    // item the node is laid out at every step, so that it follows the item's size.
    if (isNode) {
      target->Invalidate();
    } else {
      if (node) node->LayoutContent(false, false);
      editor->HideNodeToolBar();
      RVevoMapSelection::HideToolBars(editor);
    }
    return;
  }
  if (isNode) {
    // The before state comes from what 6050 saved, as the node already has its new size by now. A
    // node dragged from 200 by 80 to 260 by 90 records 200 by 80 with its old flag, then 260 by 90
    // with the flag set.
    auto* before = new RVevoMapNodeSizingInfo(editor->rSizingRect, editor->bSizingUserSized);
    const RRectF now = RectOf(node);
    auto* after = new RVevoMapNodeSizingInfo(now, true);
    node->SetUserSize(true, now.right - now.left, now.bottom - now.top);
    editor->AddChanged(node, 7038, before, after, false);
    node->InvalidateMeasure();
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
    return;
  }
  auto* before = new RVevoMapNodeChildSizingInfo();
  before->rRect = editor->rSizingRect;
  before->parentRelationship = editor->iSizingRelationship;
  before->rContentRect = editor->rSizingContentRect;
  auto* after = new RVevoMapNodeChildSizingInfo();
  // The after state is taken and recorded before the layout below, so it holds the item as the
  // user left it, not as the layout may then arrange it.
  after->rRect = RectOf(target);
  after->parentRelationship = target->parentRelationship;
  after->rContentRect = node ? node->GetContentRect() : RRectF{};
  editor->AddChanged(static_cast<RGUIVevoMapNodeChild*>(target), 7015, before, after, false);
  if (node) {
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
  }
}

// 6059: the shape dialog's choice for the node (and its branch).
void ApplyNodeShape(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIControl* sender,
                    void* data1) {
  editor->SetModified(true);
  if (!Alive(sender, RGUIItemSelectDialog::kControlType) || !data1) return;
  auto* dialog = static_cast<RGUIItemSelectDialog*>(sender);
  // Here data1 is not text as elsewhere in this group: it points to an int, the position of the
  // chosen entry in the dialog.
  const int index = *static_cast<const int*>(data1);
  // The position is a place in the display order, not a shape number, so it is range-checked and
  // then translated through vecNodeShapeOrder.
  if (index < 0 || index >= static_cast<int>(vecNodeShapeOrder.size())) return;
  const int shape = vecNodeShapeOrder[static_cast<size_t>(index)];
  // Stored as a ratio of 1 for keeping the proportions and 0 for free sizing; StartManualResize
  // later reads it to decide whether the drag is bound to a ratio.
  const float aspect = dialog->IsItemChecked(kShapeKeepRatio) ? 1.0f : 0.0f;
  const bool shadow = dialog->IsItemChecked(kShapeShadow);
  const bool frame = dialog->IsItemChecked(kShapeFrame);
  node->BuildFrameSprites(shape, aspect, shadow, frame, dialog->IsItemChecked(kShapeSubNodes),
                          true, true);
  // New defaults are written to the editor's default node, if there is one. The node's colours are
  // not carried over.
  if (dialog->IsItemChecked(kShapeSetDefault) && editor->defaultNode) {
    RGUIVevoMapNode* fallback = editor->defaultNode.get();
    fallback->nsNodeShape = shape;
    fallback->fNodeShapeAspectRatio = aspect;
    fallback->bShowShadow = shadow;
    fallback->bShowFrame = frame;
    fallback->bHighlighted = true;
  }
  // The shape affects how much room the content needs, so the old measurement is dropped before
  // the layout. The rest of the map and the group outlines follow, since both depend on the node's
  // final size.
  node->InvalidateMeasure();
  node->LayoutContent(true, false);
  RelayoutFromTop(node);
  MarkGroupsDirty(node);
  if (editor->GetCanvas()) editor->GetCanvas()->InvalidateAll(false);
}

// 6055.
void ShowNotes(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  // Applied before the two modes part, so the editor and the viewer both see it. It changes the
  // node's own format, not a copy, and is skipped when the format has colour entries of its own or
  // the theme has no body text colour.
  if (node->textFormat->mpTextColor.empty() && editor->themeStyle.cBodyText != kNoColour) {
    const RColorRGBA colour = editor->themeStyle.cBodyText;
    node->textFormat.Change([colour](RSpriteTextFormat& format) { format.cDefaultTextColor = colour; });
  }
  editor->DeselectAll(true, true, true, false);
  if (editor->outline && editor->outline->IsOpen()) editor->outline->Close();
  // Stored after DeselectAll, so the node whose notes are shown is the selected one for the
  // commands that follow.
  editor->pSelectedNode = node;
  if (editor->IsEditMode()) {
    RVevoMapLaunchers::ShowNodeNotes(editor, node);
    editor->HideNodeToolBar();
    return;
  }
  // The viewer is created at the first use in view mode and then kept; later calls just fill it
  // again, and HideNotesViewer slides it out without destroying it.
  if (!Alive(editor->pNotesViewer, kAnyControlType)) {
    auto* viewer = new RGUIEditTextMultiline(editor->bUseDPI);
    viewer->SetReadOnly(true);
    editor->AddChild(viewer);
    viewer->ApplyParentRelationship(1);
    editor->pNotesViewer = viewer;
  }
  auto* viewer = static_cast<RGUIEditTextMultiline*>(editor->pNotesViewer);
  // A copy, because the heights are scaled for the screen next. Scaling the node's own format
  // would enlarge its stored text each time the notes are shown.
  RSpriteTextFormat format = *node->textFormat;
  format.ScaleTextHeightsForDpi();
  viewer->SetText(node->sNotes.c_str());
  viewer->SetTextFormat(format);
  viewer->SetBackgroundColor(node->cNotesBackgroundColor);
  const float width = GetScreenWidth();
  // The width is fixed first so that FitToContent can find the height of the wrapped text. The
  // result is capped at half the screen: on a screen 800 high, notes needing 600 get 400, and
  // notes needing 250 keep 250.
  viewer->SetSize(width, 0);
  viewer->FitToContent();
  const float height = std::min(viewer->iHeight, GetScreenHeight() / 2);
  viewer->SetSize(width, height);
  viewer->SetVisible(true);
  viewer->ShowSlideInFromBottom(height, false, false);
}

// 6057 and 6058.
void CollapseOrExpand(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool completely) {
  // The button is optional. Without a live one the node is still collapsed or expanded and just
  // the button updates are skipped.
  RGUIButton* button =
      Alive(editor->pCollapseButton, kAnyControlType) ? editor->pCollapseButton : nullptr;
  if (completely) {
    node->Expand(true);
    if (button) button->SetIcon(u"Icons/Simple/64x64/Minus");
  } else if (node->bSubNodesExpanded) {
    node->Collapse();
    if (button) {
      // A collapsed node's button shows the number of hidden sub-nodes instead of an icon, so the
      // icon is cleared first. The expanding branch does the reverse and empties the text before
      // it sets an icon.
      button->SetIcon(u"");
      RVevoMapNodeAppearance::SetSubNodeCountText(button, true, node->GetSubNodeCount());
    }
  } else {
    node->Expand(false);
    // Asked after Expand(false), which may leave deeper branches folded. If some are, the button
    // gets PlusMinus instead of Minus, and in edit mode a hint tells how to open everything.
    const bool whole = RVevoMapLayout::IsFullyExpanded(node);
    if (button) {
      button->SetText(u"");
      button->SetIcon(whole ? u"Icons/Simple/64x64/Minus" : u"Icons/Simple/64x64/PlusMinus");
    }
    if (!whole && editor->IsEditMode())
      ShowActionBarMessage(Translate(u"Long-Press to expand completely."), kBottomEdge, 5000);
  }
  // Shared by all three branches: showing or hiding a branch changes the room it needs, so the
  // map, the groups, the outline and the search results are all brought up to date.
  RelayoutFromTop(node);
  MarkGroupsDirty(node);
  if (editor->GetCanvas()) editor->GetCanvas()->InvalidateAll(false);
  editor->SetModified(true);
  editor->Invalidate();
  RVevoMapEditorFrame::RequestOutlineRefresh(editor);
  RVevoMapNodeAppearance::RefreshSearchResults();
}

}  // namespace

void RVevoMapNodeCommands::HideNotesViewer(RGUIVevoMapEditor* editor) {
  if (!editor || !Alive(editor->pNotesViewer, kAnyControlType)) return;
  editor->pNotesViewer->HideSlideIn();
}

bool RVevoMapNodeCommands::OnStyleCommand(RGUIVevoMapEditor* editor, int id,
                                          RGUIControl* sender, void* data1, void*) {
  // May be null, so the cases that use it test it first. 6050 to 6052 do without it and use the
  // resizer's target, while 6055, 6057 and 6058 prefer the sender, as a node's own button can be
  // pressed while another node is selected.
  RGUIVevoMapNode* node = LiveSelectedNode(editor);
  switch (id) {
    case 6016:
      if (!node) return true;
      // A shape of zero or below counts as no shape; the user is asked to choose one and the
      // colour picker does not open.
      if (node->nsNodeShape <= 0) {
        ShowActionBarMessage(Translate(u"Select a shape first."), kBottomEdge, 5000);
        return true;
      }
      editor->HideNodeToolBar();
      RVevoMapColorPickers::ShowNodeColorPicker(editor, node);
      return true;
    case 6020:
      if (node) RVevoMapColorSchemas::ClearColorSchema(node);
      return true;
    case 6024:
      if (!node) return true;
      // Nothing happens while the notes editor is open: no snapshot is taken and the tool bars
      // stay.
      if (Alive(editor->pNotesEditor, RGUIRichTextEditor::kType) && editor->pNotesEditor->IsOpen())
        return true;
      // Taken before the panel opens, so it holds the spacing as it was before any change made
      // there. 6066 compares against it, and a snapshot left from an earlier opening is replaced.
      editor->spacingSnapshot.reset(RGUIVevoMapNode::StoreSpacingSnapshot(node, true));
      if (auto* panel = LiveSpacingPanel(editor)) panel->Open(node, 6066, 6067, editor);
      editor->HideNodeToolBar();
      RVevoMapSelection::HideToolBars(editor);
      return true;
    case 6066: {
      // The panel's node, not the selection: the user may have tapped
      // another node while the panel was open.
      auto* panel = LiveSpacingPanel(editor);
      RGUIVevoMapNode* edited = panel && sender == panel ? panel->GetNode() : node;
      // Releasing empties the editor's field, so a second 6066 without a new opening cannot
      // compare against an outdated state. The local owner frees the snapshot on the early
      // returns.
      std::unique_ptr<RXMLTag> before(editor->spacingSnapshot.release());
      if (!edited) return true;
      // With no snapshot, before and after both describe the present state, so the comparison
      // below finds them equal and no undo step is made.
      if (!before) before.reset(RGUIVevoMapNode::StoreSpacingSnapshot(edited, true));
      std::unique_ptr<RXMLTag> after(RGUIVevoMapNode::StoreSpacingSnapshot(edited, true));
      // Closing without a change leaves no empty undo step and the
      // document as it was.
      if (before->ToString(true, false) == after->ToString(true, false)) return true;
      // Both snapshots are handed over to the undo record here, so the local owners must let go of
      // them.
      editor->AddChanged(edited, 7051, before.release(), after.release(), false);
      if (editor->GetCanvas()) editor->GetCanvas()->InvalidateAll(true);
      editor->SetModified(true);
      return true;
    }
    case 6027:
      if (node) ToggleGrouping(editor, node);
      return true;
    case 6028:
      if (node) RVevoMapColorPickers::ShowGroupingColorPicker(editor, node);
      return true;
    case 6029:
      if (node) ApplyGroupingColors(editor, node, sender);
      return true;
    case 6031:
      if (node) RVevoMapLaunchers::ShowNodeShapeDialog(editor);
      return true;
    case 6032:
      if (!node) return true;
      // A node that already has a fixed size gets a menu; one sized automatically goes straight to
      // dragging.
      if (node->bForceSize)
        RVevoMapEditorMenus::ShowSizingMenu(editor, sender);
      else
        StartManualResize(editor, node);
      return true;
    case 6033:
      if (node) StartManualResize(editor, node);
      return true;
    case 6034:
      if (node) AutoResize(editor, node);
      return true;
    case 6050:
    case 6051:
    case 6052:
      OnResize(editor, id);
      return true;
    case 6053:
      if (node) ApplyNodeColors(editor, node, sender);
      return true;
    case 6055:
      if (RGUIVevoMapNode* target = SenderOrSelected(editor, sender)) ShowNotes(editor, target);
      return true;
    case 6057:
    case 6058:
      if (RGUIVevoMapNode* target = SenderOrSelected(editor, sender))
        CollapseOrExpand(editor, target, id == 6058);
      return true;
    case 6059:
      if (node) ApplyNodeShape(editor, node, sender, data1);
      return true;
    case 6060:
      // The notice appears when the box is ticked, not when it is cleared.
      if (Alive(sender, kCheckBoxType) && static_cast<RGUICheckBox*>(sender)->IsChecked())
        ShowActionBarMessage(Translate(u"Schemas may override defaults"), kBottomEdge, 5000);
      return true;
    case 6061:
      if (!Alive(sender, kButtonType)) return true;
      editor->ResetDefaultNode();
      // Once the defaults are reset there is nothing more for the button to do, so it is switched
      // off.
      sender->SetEnabled(false, false);
      return true;
    default:
      return false;
  }
}
