/*
 * Selects and deselects nodes, content items and lines, and puts away the bars and panels that
 * belong to a selection. The single-item methods change highlight, marks and activation and may
 * send the editor a command; DeselectAll works from the editor's three selected pointers, clears
 * them and can sweep the whole canvas. Closing the side panels and showing the editor share one
 * helper for the open panels. Stored controls mostly pass through a liveness check before use, and
 * canvas items are copied to a list before they are deselected.
 */
#include "vevomap/editor/RVevoMapSelection.h"

#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeGroupingInfo.h"
#include "vevomap/editor/RVevoMapChildInput.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

constexpr int kNodeSelected = 10002;
constexpr int kNodeDeselected = 4003;
constexpr int kContentSelected = 4008;
constexpr int kContentDeselected = 4010;
constexpr int kGroupingChange = 7043;

constexpr int kButtonType = 3;
constexpr int kSingleLineTextType = 13;
constexpr int kMultiLineTextType = 42;
constexpr int kToolBarType = 21;
constexpr int kCornerToolBarType = 24;
constexpr int kResizerType = 30;
constexpr int kItemSelectDialogType = 44;
constexpr int kCanvasType = 7;

// Turns a stored pointer into null unless the registry knows it as a living control of that type,
// so callers need a single null test for missing, deleted and wrong-type controls.
template <typename T>
T* Live(T* control, int type) {
  return control && IsControlAlive(control, type) ? control : nullptr;
}

RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return Live(editor, RGUIVevoMapEditor::kType);
}

RGUIPanel* LiveCanvas(RGUIVevoMapEditor* editor) {
  return editor ? Live(editor->GetCanvas(), kCanvasType) : nullptr;
}

bool IsEditText(const RGUIControl* control) {
  return control && (IsControlAlive(control, kSingleLineTextType) ||
                     IsControlAlive(control, kMultiLineTextType));
}

bool NotesEditorShown(RGUIVevoMapEditor* editor) {
  RGUIRichTextEditor* notes = Live(editor->pNotesEditor, RGUIRichTextEditor::kType);
  return notes && notes->IsShown();
}

// Accepts null and skips a control that is not active, so it can be called on any content without
// a check.
void Deactivate(RGUIControl* control) {
  if (control && control->bActivated) control->SetActivated(false, nullptr, true, true);
}

// The editor's command slot, with the item as sender; false without a live
// editor.
bool Notify(RGUIVevoMapEditor* editor, int id, RGUIControl* sender) {
  // False therefore means either no live editor or a command that answered false; callers cannot
  // tell the two apart.
  editor = LiveEditor(editor);
  return editor && editor->OnCommand(id, sender, nullptr, nullptr);
}

void DetachResizer(RGUIVevoMapEditor* editor) {
  RGUIResizer* resizer = Live(editor->pResizer, kResizerType);
  if (resizer && resizer->bAttached) resizer->Detach();
}

// The content tool bar with its text size and text editor buttons, for an
// interactive editor or one whose notes editor is shown.
void HideContentBar(RGUIVevoMapEditor* editor) {
  if (!editor->bInteractive && !NotesEditorShown(editor)) return;
  if (RGUIToolBar* bar = Live(editor->pContentToolBar, kToolBarType)) bar->SetVisible(false);
  if (RGUIButtonSliderCombo* size = Live(editor->pTextSizeButton, RGUIButtonSliderCombo::kType))
    size->SetVisible(false);
  if (RGUIButton* text = Live(editor->pTextEditorButton, kButtonType)) text->SetVisible(false);
}

// The panels and bars that both closing the side panels and showing the
// editor put away (interactive editor only).
void ClosePanelsAndBars(RGUIVevoMapEditor* editor) {
  RGUIItemSelectDialog* dialog = Live(editor->pItemSelectDialog, kItemSelectDialogType);
  if (dialog && dialog->IsOpen()) dialog->Hide();
  RGUIListEditor* list = Live(editor->pListEditor, RGUIListEditor::kType);
  if (list && list->IsOpen()) list->Close();
  // Hiding saves the notes first, so nothing typed is lost.
  RGUIRichTextEditor* notes = Live(editor->pNotesEditor, RGUIRichTextEditor::kType);
  // A docked notes editor stays open; only one that slid in is hidden.
  if (notes && notes->IsShown() && !notes->IsDocked()) notes->HideSlideIn();
  DetachResizer(editor);
  RVevoMapSelection::HideNodeToolBar(editor);
  RVevoMapSelection::HideToolBars(editor);
  RVevoMapConnectionPaths::HideConnectionToolBar(editor);
}

// Every node of the branch, the node first, depth first in index order.
template <typename Visit>
void ForEachInBranch(RGUIVevoMapNode* node, Visit visit) {
  // An explicit stack keeps deep branches off the call stack. Sub-nodes are pushed last to first:
  // with indices 0, 1, 2 the push order is 2, 1, 0, so 0 is popped first and its whole branch is
  // done before 1. A node's sub-nodes are read after its visit, so a visitor must not delete the
  // node.
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    visit(n);
    for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it)
      if (it->second) stack.push_back(it->second);
  }
}

template <typename Visit>
void ForEachNode(RGUIVevoMapEditor* editor, Visit visit) {
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
    if (Live(top, RGUIVevoMapNode::kType)) ForEachInBranch(top, visit);
}

// The canvas's children of one type; a copy, since deselecting may change
// the list.
template <typename T>
std::vector<T*> CanvasItems(RGUIVevoMapEditor* editor) {
  std::vector<T*> items;
  RGUIPanel* canvas = LiveCanvas(editor);
  if (!canvas) return items;
  // Looks at direct children of the canvas only. The exact type match is what makes the cast
  // valid.
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (child && child->ctControlType == T::kType) items.push_back(static_cast<T*>(child));
  }
  return items;
}

// Deselects the node's highlighted content items of the placement (-1:
// any); the walk starts again when the item count changed meanwhile.
void DeselectContentItems(RGUIVevoMapNode* node, int placement) {
  // Suppose there are five items and deselecting the one at index 2 leaves four: count becomes 4
  // and i becomes -1, which the loop raises to 0. The restart comes to an end because items
  // already deselected are no longer highlighted and are passed over.
  int count = node->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* child = node->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType || !child->bHighlighted)
      continue;
    if (placement >= 0 && child->parentRelationship != placement) continue;
    RVevoMapSelection::DeselectChild(static_cast<RGUIVevoMapNodeChild*>(child));
    if (node->GetChildCount() != count) {
      count = node->GetChildCount();
      i = -1;
    }
  }
}

// Called once before and once after a change, to give the two halves of an undo step; the caller
// receives a new record and must hand it on.
RVevoMapNodeGroupingInfo* CaptureGrouping(const RGUIVevoMapNode* node) {
  auto* info = new RVevoMapNodeGroupingInfo();
  info->bGrouped = node->HasGroupFrame();
  info->cGroupFrame = node->cGroupFrame;
  info->cGroupFill = node->cGroupFill;
  info->bOverrideGroupColor = node->bOverrideGroupColor;
  return info;
}

// While a text is typed into, the content bar labels its second item (the
// one that ends typing) and not its first.
void ShowTypingLabels(RGUIVevoMapEditor* editor) {
  // Meant to run right after the content bar has been built for the item, since it relies on items
  // 0 and 1 being there.
  RGUIToolBar* bar = editor->pContentToolBar;
  if (!bar || !IsControlAlive(bar)) return;
  bar->SetItemTextVisible(0, false);
  bar->SetItemTextVisible(1, true);
}

}  // namespace

void RVevoMapSelection::Install(RVevoMapEditorUi::Table& t) {
  t.selectNode = &SelectNode;
  t.deselectNode = &DeselectNode;
  t.deselectAll = &DeselectAll;
  t.hideNodeToolBar = &HideNodeToolBar;
  t.closeSidePanels = &CloseSidePanels;
  t.removeGrouping = &RemoveGrouping;
  t.showEditor = &ShowEditor;
  // The table entry fixes withHandles to false, so a line selected this way does not enter path
  // editing.
  t.selectConnection = [](RGUIVevoMapConnection* c) { SelectConnection(c, false, 0); };
}

// ---- Nodes ----

RColorRGBA RVevoMapSelection::SelectionColor(int state, bool darkTheme) {
  // State 1 is selected, 2 is selected and activated, and any other value gives the unselected
  // colour. States 1 and 2 share a hue and differ in alpha, 200 against 255; unselected is opaque
  // black in a dark theme and opaque white in a light one.
  switch (state) {
    case 1:
      return darkTheme ? RColorRGBA(50, 150, 150, 200) : RColorRGBA(150, 255, 255, 200);
    case 2:
      return darkTheme ? RColorRGBA(50, 150, 150, 255) : RColorRGBA(150, 255, 255, 255);
    default:
      return darkTheme ? RColorRGBA(0, 0, 0, 255) : RColorRGBA(255, 255, 255, 255);
  }
}

bool RVevoMapSelection::SelectNode(RGUIVevoMapNode* node, bool select, bool notify) {
  if (!node) return false;
  // Must be read before SetHighlighted overwrites the flag. It limits the command to real changes:
  // selecting a node that is already selected refreshes its colour and drops its tool buttons, but
  // sends nothing and returns false.
  const bool changed = node->bHighlighted != select;
  node->SetHighlighted(select);
  // A selected node hears the records off its rectangle too.
  if (select) RVevoMapCanvasInputFilter::Watch(node);
  // The editor's selected-node pointer is not written here; a caller that deselects directly has
  // to look after it, as DeselectAll does.
  if (!select) {
    node->bActivatedSelection = false;
    node->bBeingDragged = false;
  }
  RGUIVevoMapEditor* editor = LiveEditor(node->GetEditor());
  if (editor) {
    // A selected node whose activated flag is set gets state 2, one without it state 1.
    // Deselecting gives 0 whatever the flags were.
    const int state = !select ? 0 : node->bActivatedSelection ? 2 : 1;
    RVevoMapNodeAppearance::SetSelectionColor(
        node, SelectionColor(state, editor->themeStyle.bDarkTheme));
  }
  bool answer = false;
  if (notify && changed) answer = Notify(editor, select ? kNodeSelected : kNodeDeselected, node);
  node->RemoveToolButtons();
  node->Invalidate();
  return answer;
}

// The notify flag covers the node's own command only. Highlighted content items with placement 0
// go through DeselectChild, which sends its command in either case.
void RVevoMapSelection::DeselectNode(RGUIVevoMapNode* node, bool notify) {
  if (!node) return;
  SelectNode(node, false, notify);
  DeselectContentItems(node, 0);
}

void RVevoMapSelection::DeselectSubtree(RGUIVevoMapNode* node, bool withContent) {
  if (!node) return;
  // DeselectNode has already handled the items with placement 0, so the second pass only finds
  // highlighted items with other placements.
  ForEachInBranch(node, [withContent](RGUIVevoMapNode* n) {
    DeselectNode(n, false);
    if (withContent) DeselectContentItems(n, -1);
  });
}

void RVevoMapSelection::OpenContent(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* child,
                                    bool activate) {
  if (!node || !Live(child, RGUIVevoMapNodeChild::kType)) return;
  RGUIControl* content = child->GetContent();
  if (!content) return;
  RGUIVevoMapEditor* editor = LiveEditor(node->GetEditor());
  // The command goes out before the content is activated and the bar is built. It is sent for any
  // content, whereas typing starts only if it was asked for and the content is an edit text.
  Notify(editor, kContentSelected, child);
  const bool typing = activate && IsEditText(content);
  if (typing) content->SetActivated(true, nullptr, true, true);
  if (editor) {
    RVevoMapContentToolBar::BuildContentToolBar(editor, child, false);
    if (typing) ShowTypingLabels(editor);
  }
  node->RemoveToolButtons();
}

void RVevoMapSelection::RemoveGrouping(RGUIVevoMapNode* node, bool record) {
  // A node without a group frame returns early, so no empty undo step is written.
  if (!node || !node->HasGroupFrame()) return;
  RGUIVevoMapEditor* editor = LiveEditor(node->GetEditor());
  const bool recording = record && editor && editor->IsEnabled();
  // Captured before the frame is deleted; the matching record is taken after the colours are reset
  // to zero. An undo can thus restore the old frame, fill and override flag.
  RVevoMapNodeGroupingInfo* before = recording ? CaptureGrouping(node) : nullptr;
  node->DeleteGroupFrame();
  node->bOverrideGroupColor = false;
  node->cGroupFrame = RColorRGBA(0, 0, 0, 0);
  node->cGroupFill = RColorRGBA(0, 0, 0, 0);
  if (recording) editor->AddChanged(node, kGroupingChange, before, CaptureGrouping(node), false);
  node->InvalidateAll(false);
}

void RVevoMapSelection::ScrollIntoView(RGUIVevoMapNode* node, bool wholeSubtree, int option) {
  if (!node) return;
  RGUIPanel* canvas = LiveCanvas(LiveEditor(node->GetEditor()));
  if (!canvas) return;
  const bool relayout = option != 0;
  // A single node is scrolled to without margins; only the branch case below adds them.
  if (!wholeSubtree) {
    canvas->ScrollToControl(node, 0, 0, 0, 0, relayout, false, true, true, true, 1.5f, true, true);
    return;
  }
  RRectF bounds;
  RVevoMapLayout::UniteSubtreeBounds(node, bounds);
  // The margin is added on all four sides. With a grow of 40, a branch reaching from left 100 to
  // right 300 is scrolled to as 60 to 340.
  const float grow = DpiScaleX(40);
  canvas->ScrollToRect(bounds.top - grow, bounds.left - grow, bounds.bottom + grow,
                       bounds.right + grow, nullptr, relayout, false, true, true, true, 1.5f,
                       true, true);
}

bool RVevoMapSelection::HasForcedColor(const RGUIVevoMapNode* node, bool recursive) {
  if (!node) return false;
  if (!recursive) return node->bForceColor;
  bool forced = false;
  // The walker takes a mutable node, hence the cast; the visitor only reads the flag. The walk
  // covers the whole branch even after a forced colour is found.
  ForEachInBranch(const_cast<RGUIVevoMapNode*>(node),
                  [&forced](RGUIVevoMapNode* n) { forced = forced || n->bForceColor; });
  return forced;
}

// ---- Content items ----

void RVevoMapSelection::SelectChild(RGUIVevoMapNodeChild* child, bool select, bool notify) {
  // Unlike DeselectChild, the deselecting path here obeys the notify flag, leaves the item's own
  // activation alone and does not hide the tool bars.
  if (!child) return;
  child->SetHighlighted(select);
  if (select) RVevoMapCanvasInputFilter::Watch(child);
  RGUIVevoMapEditor* editor = child->GetEditor();
  if (select) {
    if (notify) Notify(editor, kContentSelected, child);
  } else {
    // Marks go first, then the command, then the content's activation ends, so the command's
    // receiver still finds a text that was being typed into active.
    RVevoMapChildInput::ClearContentMarks(child);
    if (notify) Notify(editor, kContentDeselected, child);
    Deactivate(child->GetContent());
  }
  child->Invalidate();
}

void RVevoMapSelection::DeselectChild(RGUIVevoMapNodeChild* child) {
  if (!child) return;
  child->SetHighlighted(false);
  RVevoMapChildInput::ClearContentMarks(child);
  // Fetched before the command and tested for life again before the bars are hidden, because the
  // command runs the editor's own handling in between.
  RGUIVevoMapEditor* editor = child->GetEditor();
  Notify(editor, kContentDeselected, child);
  RGUIControl* content = child->GetContent();
  Deactivate(content);
  child->Invalidate();
  // The content is deactivated before the item that wraps it; both may have been active.
  Deactivate(child);
  if (LiveEditor(editor)) HideToolBars(editor);
}

void RVevoMapSelection::BeginTextEditing(RGUIVevoMapNodeChild* child) {
  // Does nothing for content that is not an edit text. In contrast to OpenContent it sends no
  // selection command, and without a live editor the text is still activated, just with no bar.
  if (!Live(child, RGUIVevoMapNodeChild::kType)) return;
  RGUIControl* content = child->GetContent();
  if (!IsEditText(content)) return;
  content->SetActivated(true, nullptr, true, true);
  if (RGUIVevoMapEditor* editor = LiveEditor(child->GetEditor())) {
    RVevoMapContentToolBar::BuildContentToolBar(editor, child, false);
    ShowTypingLabels(editor);
  }
}

// ---- Lines ----

void RVevoMapSelection::SelectConnection(RGUIVevoMapConnection* connection, bool withHandles,
                                         int option) {
  if (!connection) return;
  // Ends typing in the line's label, so the line itself is what is selected.
  if (connection->HasLabel()) Deactivate(connection->GetLabel());
  connection->SetHighlighted(true);
  RVevoMapCanvasInputFilter::Watch(connection);
  // The option matters only together with handles; otherwise it is ignored.
  if (withHandles) RVevoMapConnectionPaths::SetPathEditMode(connection, true, option != 0);
  connection->Invalidate();
}

void RVevoMapSelection::DeselectConnection(RGUIVevoMapConnection* connection) {
  if (!connection) return;
  connection->SetHighlighted(false);
  // Path editing is switched off even if the line was selected without handles, so callers need
  // not know how it was selected.
  RVevoMapConnectionPaths::SetPathEditMode(connection, false, true);
  Deactivate(connection);
  connection->Invalidate();
}

// ---- Editor ----

void RVevoMapSelection::DeselectAll(RGUIVevoMapEditor* editor, bool nodes, bool content,
                                    bool connections, bool wholeCanvas) {
  if (!editor) return;
  // Read once at the start, so every sweep below uses the same answer even if a deselect command
  // changes the mode.
  const bool multiSelect = editor->bBulkEditMode;
  if (nodes) {
    // The stored selection is handled first and its pointer cleared, even when the node is dead.
    // Nodes are deselected without a command of their own.
    if (RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType))
      DeselectNode(node, false);
    editor->pSelectedNode = nullptr;
    if (wholeCanvas) {
      for (RGUIVevoMapNode* node : CanvasItems<RGUIVevoMapNode>(editor)) {
        DeselectNode(node, false);
        if (multiSelect) RVevoMapMultiSelect::RemoveFromMultiSelection(editor, node);
      }
    }
  }
  if (content) {
    // Content items do send their command. With wholeCanvas it goes out for every content item
    // directly on the canvas, highlighted or not, and a selected item lying there gets it twice.
    if (RGUIVevoMapNodeChild* child = Live(editor->pSelectedChild, RGUIVevoMapNodeChild::kType))
      DeselectChild(child);
    editor->pSelectedChild = nullptr;
    if (wholeCanvas)
      for (RGUIVevoMapNodeChild* child : CanvasItems<RGUIVevoMapNodeChild>(editor))
        DeselectChild(child);
  }
  if (connections) {
    if (RGUIVevoMapConnection* line =
            Live(editor->pSelectedConnection, RGUIVevoMapConnection::kType))
      DeselectConnection(line);
    editor->pSelectedConnection = nullptr;
    if (wholeCanvas) {
      for (RGUIVevoMapConnection* line : CanvasItems<RGUIVevoMapConnection>(editor)) {
        DeselectConnection(line);
        if (multiSelect) RVevoMapMultiSelect::RemoveFromMultiSelection(editor, line);
      }
    }
  }
  // When nodes is true, the selected pointer is already null here, so HideNodeToolBar finds no
  // node; its tool buttons went during deselection. When nodes is false, the node stays
  // highlighted but loses those buttons.
  if (editor->bInteractive) {
    DetachResizer(editor);
    HideNodeToolBar(editor);
    HideContentBar(editor);
    editor->bContentToolBarShown = false;
  }
  // The node text editor goes with the selection; what was typed in it
  // reaches its text first.
  if (RVevoMapLaunchers::IsNodeTextEditorOpen(editor)) editor->pNotesEditor->HideSlideIn();
}

// Leaves the editor's selected-line pointer as it is; callers that need it cleared use DeselectAll
// as well.
void RVevoMapSelection::DeselectAllConnections(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  for (RGUIVevoMapConnection* line : CanvasItems<RGUIVevoMapConnection>(editor))
    DeselectConnection(line);
}

// Deselects the nodes of every live branch too, not just their content. The flag decides whether
// items with a placement other than 0 are included.
void RVevoMapSelection::DeselectContent(RGUIVevoMapEditor* editor, bool withContent) {
  if (!editor) return;
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
    if (Live(top, RGUIVevoMapNode::kType)) DeselectSubtree(top, withContent);
}

void RVevoMapSelection::HideNodeToolBar(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  for (RGUICornerToolBar* corner : {editor->pCornerBar1, editor->pCornerBar2}) {
    corner = Live(corner, kCornerToolBarType);
    // A bar that is already collapsed is skipped, so repeated calls do not redraw it.
    if (!corner || !corner->IsExpanded()) continue;
    // Collapsed, its arms shrink away on the next frames.
    corner->SetExpanded(false);
    corner->InvalidateAll(false);
  }
  // The loop variable is a copy, so the assignment in the condition does not clear the editor's
  // own pointers.
  for (RGUIButton* button : {editor->pNodeEditButton, editor->pCollapseButton})
    if ((button = Live(button, kButtonType))) button->SetVisible(false);
  if (RGUIVevoMapNode* node = Live(editor->pSelectedNode, RGUIVevoMapNode::kType))
    node->RemoveToolButtons();
}

void RVevoMapSelection::HideToolBars(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  HideContentBar(editor);
  editor->bContentToolBarShown = false;
}

void RVevoMapSelection::CloseSidePanels(RGUIVevoMapEditor* editor, bool hideSlideIns,
                                        bool leaveMultiSelect) {
  // Does nothing for an editor that is not interactive, including the slide-in step at the end.
  if (!editor || !editor->bInteractive) return;
  ClosePanelsAndBars(editor);
  if (editor->bBulkEditMode && leaveMultiSelect) {
    if (RGUIToolBar* bar = Live(editor->pMultiSelectToolBar, kToolBarType))
      bar->SetVisible(false);
    // This call handles only the three stored selections and clears their pointers. The two sweeps
    // after it reach the other selected nodes, items and lines that bulk editing may have left
    // highlighted.
    DeselectAll(editor, true, true, true, false);
    DeselectContent(editor, true);
    DeselectAllConnections(editor);
    editor->bBulkEditMode = false;
    if (RGUINavigationToolBar* bar = Live(editor->pNavigationBar, RGUINavigationToolBar::kType))
      bar->AnimateToPosition(0, 0);
  }
  if (hideSlideIns) HideSlideIns(true, nullptr);
}

void RVevoMapSelection::HideNavigationBar(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  RGUINavigationToolBar* bar = Live(editor->pNavigationBar, RGUINavigationToolBar::kType);
  if (!bar) return;
  // The bar leaves along its short side: one of 800 by 60 goes to (0, -60), one of 60 by 800 to
  // (-60, 0). A square bar counts as not wide and goes left.
  const bool wide = bar->iWidth > bar->iHeight;
  const float x = wide ? 0.0f : -bar->iWidth;
  const float y = wide ? -bar->iHeight : 0.0f;
  // Compares the target and not the current position, so a second call while the bar is still
  // sliding does not start the animation again.
  if (bar->RawTargetX() == x && bar->RawTargetY() == y) return;
  bar->AnimateToPosition(x, y);
}

bool RVevoMapSelection::ScrollToControl(RGUIVevoMapEditor* editor, RGUIControl* control,
                                        const RRectF& margins) {
  RGUIPanel* canvas = LiveCanvas(LiveEditor(editor));
  // False without a live canvas or a control; otherwise the canvas's own answer is passed on.
  if (!canvas || !control) return false;
  return canvas->ScrollToControl(control, margins.top, margins.left, margins.bottom,
                                 margins.right, false, false, true, true, false, 1.5f, true,
                                 true);
}

void RVevoMapSelection::ShowEditor(RGUIVevoMapEditor* editor) {
  if (!editor) return;
  editor->Clear();
  // Collapse states are applied again before the zoom to fit is requested, so the request follows
  // the branches' final state.
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
    if (Live(top, RGUIVevoMapNode::kType)) RVevoMapLayout::ReapplyCollapse(top);
  if (editor->bInteractive) ClosePanelsAndBars(editor);
  if (RGUIPanel* canvas = LiveCanvas(editor)) canvas->RequestZoomToFit(true);
  // The editor's own flag: a cascade would show its hidden bars again.
  editor->bVisible = true;
  // This atomic flag is what IsEditorShown reads; it is separate from bVisible, and the previous
  // value is not used.
  editor->bEditorShown.exchange(1);
  if (editor->bEditMode) {
    RGUINavigationToolBar* bar = Live(editor->pNavigationBar, RGUINavigationToolBar::kType);
    // Brings back a bar that HideNavigationBar moved away; one already at the origin is not
    // animated.
    if (bar && (bar->iRelativeX != 0 || bar->iRelativeY != 0)) bar->AnimateToPosition(0, 0);
  }
  editor->InvalidateWithParents();
}

bool RVevoMapSelection::IsEditorShown(const RGUIVevoMapEditor* editor) {
  return editor && editor->bEditorShown.load() != 0;
}

void RVevoMapSelection::SetAllTitleColors(RGUIVevoMapEditor* editor, const RColorRGBA& colour) {
  if (!editor) return;
  ForEachNode(editor, [&colour](RGUIVevoMapNode* node) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent();
      // The title is taken to be the first multi-line text with significance 1. The break after
      // colouring it leaves further matches in the same node unchanged.
      if (!content || content->ctControlType != kMultiLineTextType ||
          content->GetSignificance() != 1)
        continue;
      content->SetTextColor(colour);
      child->InvalidateAll(false);
      break;
    }
  });
}

void RVevoMapSelection::SetAllTitles(RGUIVevoMapEditor* editor, const std::u16string& rootText,
                                     const std::u16string& otherText) {
  if (!editor) return;
  // Walks the top-level nodes itself, because the visitor must know which one heads the branch.
  // With two roots, both get rootText and all nodes below them get otherText.
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
    if (!Live(top, RGUIVevoMapNode::kType)) continue;
    ForEachInBranch(top, [&](RGUIVevoMapNode* node) {
      node->SetTitleText(node == top ? rootText : otherText, nullptr);
    });
  }
}
