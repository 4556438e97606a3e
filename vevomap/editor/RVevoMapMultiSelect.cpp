#include "vevomap/editor/RVevoMapMultiSelect.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapStructuralEdits.h"

namespace {

constexpr int kToolBarType = 21;
constexpr int kCanvasType = 7;
constexpr int kTopEdgeStyle = 0;
constexpr uint64_t kMessageMs = 5000;

// The bar's commands, in bar order.
constexpr int kLeave = 100;
constexpr int kUndoAndLeave = 101;
constexpr int kKeepMode = 102;
constexpr int kDelete = 103;
constexpr int kDeselect = 104;
constexpr int kFormatText = 105;
constexpr int kStyleNodes = 108;
constexpr int kStyleLines = 111;
constexpr int kUndoStep = 117;
constexpr int kRedoStep = 118;
constexpr int kFinish = 120;

// The slide-ins' answers: applied and cancelled for each kind, and the undo
// codes their changes are recorded under.
constexpr int kTextApplied = 106;
constexpr int kTextCancelled = 107;
constexpr int kNodesApplied = 109;
constexpr int kNodesCancelled = 110;
constexpr int kLinesApplied = 112;
constexpr int kLinesCancelled = 113;
constexpr int kTextUndoCode = 7055;
constexpr int kNodesUndoCode = 7056;
constexpr int kLinesUndoCode = 7057;

struct BarItem {
  const char16_t* icon;
  int command;
};
constexpr BarItem kBarItems[8] = {
    {u"GUI/ContextMenu/Delete", kDelete},
    {u"Icons/Simple/64x64/Deselect", kDeselect},
    {u"Icons/Simple/64x64/Text", kFormatText},
    {u"Icons/Simple/64x64/Fill", kStyleNodes},
    {u"Icons/Simple/64x64/LineStyle", kStyleLines},
    {u"Icons/Simple/64x64/Undo", kUndoStep},
    {u"Icons/Simple/64x64/Undo?FlipH=true", kRedoStep},
    {u"GUI/CheckBoxes/Simple/Checked", kFinish},
};

RVevoMapBulkStyleSlideIn* gSlideIns[RVevoMapBulkStyleSlideIn::kKindCount] = {};

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

RGUIToolBar* LiveBar(RGUIVevoMapEditor* editor) {
  RGUIToolBar* bar = editor->pMultiSelectToolBar;
  return bar && IsControlAlive(bar, kToolBarType) ? bar : nullptr;
}

RGUIPanel* LiveCanvas(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = editor->GetCanvas();
  return canvas && IsControlAlive(canvas, kCanvasType) ? canvas : nullptr;
}

float ScaleX(const RGUIVevoMapEditor* editor, float v) {
  return editor->bUseDPI ? DpiScaleX(v) : v;
}
float ScaleY(const RGUIVevoMapEditor* editor, float v) {
  return editor->bUseDPI ? DpiScaleY(v) : v;
}

// The canvas width the bar is centred on: where a resize is taking it.
float CanvasWidth(RGUIVevoMapEditor* editor) {
  RGUIPanel* canvas = LiveCanvas(editor);
  if (!canvas) return editor->iWidth;
  return IsTargetSet(canvas->RawTargetWidth()) ? canvas->RawTargetWidth() : canvas->iWidth;
}

RGUIControl* SlideInControl(RGUIVevoMapEditor* editor, RVevoMapBulkStyleSlideIn::Kind kind) {
  switch (kind) {
    case RVevoMapBulkStyleSlideIn::kFontFormat:
      return editor->pFontFormatSlideIn;
    case RVevoMapBulkStyleSlideIn::kNodeStyle:
      return editor->pNodeStyleSlideIn;
    case RVevoMapBulkStyleSlideIn::kLineStyle:
      return editor->pLineStyleSlideIn;
    default:
      return nullptr;
  }
}

// The live slide-in of the kind with its driver; {null, null} when either
// is missing.
std::pair<RGUIControl*, RVevoMapBulkStyleSlideIn*> SlideIn(RGUIVevoMapEditor* editor,
                                                           RVevoMapBulkStyleSlideIn::Kind kind) {
  RGUIControl* control = SlideInControl(editor, kind);
  RVevoMapBulkStyleSlideIn* driver = gSlideIns[kind];
  if (!control || !driver || !IsControlAlive(control)) return {nullptr, nullptr};
  return {control, driver};
}

enum class Close { kKeep, kRevert };

// Every style slide-in that is shown ends its edit, keeping or reverting
// its changes, and closes.
void CloseShownSlideIns(RGUIVevoMapEditor* editor, Close how) {
  for (int k = 0; k < RVevoMapBulkStyleSlideIn::kKindCount; ++k) {
    auto [control, driver] = SlideIn(editor, static_cast<RVevoMapBulkStyleSlideIn::Kind>(k));
    if (!control || !control->IsShown()) continue;
    if (how == Close::kKeep)
      driver->EndEditing(control);
    else
      driver->Revert(control);
  }
}

// Leaves the mode; the collected set goes with it (its items lost their
// marks in the leaving).
void FinishMode(RGUIVevoMapEditor* editor) {
  RVevoMapStructuralEdits::EndMultiSelectEditing(editor);
  if (editor->bBulkEditMode) return;
  editor->multiSelection.clear();
  editor->bRubberBandDrag = false;
}

// Every step taken in the mode is taken back, whatever recorded it (the
// slide-ins' changes, deletions, steps redone in the mode), and no further:
// a count of changes would miss the uncounted steps or reach past the
// mode's start.
void UndoBackToStart(RGUIVevoMapEditor* editor) {
  while (editor->GetCurrentIndex() > editor->iHistoryStartIndex) {
    const int before = editor->GetCurrentIndex();
    if (!editor->Undo() || editor->GetCurrentIndex() >= before) break;
  }
  // Only when the history stands at the start: a refused undo keeps what
  // is still in effect redoable.
  if (editor->GetCurrentIndex() <= editor->iHistoryStartIndex) editor->DropRedoEntries(true);
}

void Leave(RGUIVevoMapEditor* editor) {
  if (editor->iMultiSelectChanges > 0) {
    ShowAlertTwoButtons(Tr(u"Are you sure you want to undo the last changes?"), Tr(u"Undo"),
                        kUndoAndLeave, Tr(u"No"), kKeepMode, editor, u"Icons/Colored/Warning",
                        RColorRGBA(255, 255, 255, 255));
    return;
  }
  CloseShownSlideIns(editor, Close::kRevert);
  FinishMode(editor);
}

void UndoAndLeave(RGUIVevoMapEditor* editor) {
  CloseShownSlideIns(editor, Close::kRevert);
  UndoBackToStart(editor);
  FinishMode(editor);
  // The answer closed the alert already; one still shown is this one's.
  if (IsAlertShown()) CloseSharedAlert();
}

// 104: everything collected loses its mark and leaves the set, content
// items inside nodes too (the canvas walk reaches only its own children).
void DeselectEverything(RGUIVevoMapEditor* editor) {
  const std::vector<RGUIControl*> items(editor->multiSelection.begin(),
                                        editor->multiSelection.end());
  editor->multiSelection.clear();
  for (RGUIControl* item : items)
    if (IsControlAlive(item)) RVevoMapMultiSelect::MarkItem(item, false);
  editor->DeselectAll(true, true, true, true);
}

bool ItemHasText(RGUIControl* item) {
  if (item->HasText()) return true;
  if (item->ctControlType != RGUIVevoMapNodeChild::kType) return false;
  RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent();
  return content && IsControlAlive(content) && content->HasText();
}

bool NodeHasInsideText(RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child && child->ctControlType == RGUIVevoMapNodeChild::kType &&
        child->parentRelationship == 0 && ItemHasText(child))
      return true;
  }
  return false;
}

bool Qualifies(RGUIControl* item, RVevoMapBulkStyleSlideIn::Kind kind) {
  if (!item || !IsControlAlive(item)) return false;
  switch (kind) {
    case RVevoMapBulkStyleSlideIn::kFontFormat:
      if (item->ctControlType == RGUIVevoMapNode::kType &&
          NodeHasInsideText(static_cast<RGUIVevoMapNode*>(item)))
        return true;
      return ItemHasText(item);
    case RVevoMapBulkStyleSlideIn::kNodeStyle:
      return item->ctControlType == RGUIVevoMapNode::kType;
    case RVevoMapBulkStyleSlideIn::kLineStyle:
      return item->ctControlType == RGUIVevoMapConnection::kType;
    default:
      return false;
  }
}

bool OpenBulkEdit(RGUIVevoMapEditor* editor, RVevoMapBulkStyleSlideIn::Kind kind) {
  editor = LiveEditor(editor);
  if (!editor || !editor->bInteractive || !editor->bBulkEditMode) return false;
  const bool found = std::any_of(editor->multiSelection.begin(), editor->multiSelection.end(),
                                 [kind](RGUIControl* item) { return Qualifies(item, kind); });
  if (!found) {
    static const char16_t* const kWords[] = {u"Text", u"Nodes", u"Lines"};
    ShowActionBarMessage(Tr(u"No selection found") + u": " + Tr(kWords[kind]), kTopEdgeStyle,
                         kMessageMs);
    return false;
  }
  CloseShownSlideIns(editor, Close::kKeep);
  auto [control, driver] = SlideIn(editor, kind);
  if (!control) return false;
  static constexpr int kIds[3][3] = {{kTextApplied, kTextCancelled, kTextUndoCode},
                                     {kNodesApplied, kNodesCancelled, kNodesUndoCode},
                                     {kLinesApplied, kLinesCancelled, kLinesUndoCode}};
  RVevoMapBulkStyleSlideIn::Request request;
  request.editor = editor;
  request.targets = &editor->multiSelection;
  request.appliedId = kIds[kind][0];
  request.cancelledId = kIds[kind][1];
  request.undoCode = kIds[kind][2];
  return driver->Open(control, request);
}

// Where an item stands in the canvas's drawing order, for deleting in that
// order: a node or line by its own place, a content item by its node's and
// then its place in the node.
std::pair<int, int> CanvasPlace(RGUIPanel* canvas, RGUIControl* item) {
  if (item->ctControlType == RGUIVevoMapNodeChild::kType) {
    RGUIControl* node = item->GetParent();
    return {node ? canvas->GetChildIndex(node) : -1, node ? node->GetChildIndex(item) : -1};
  }
  return {canvas->GetChildIndex(item), 0};
}

// A node whose ancestor is deleted too goes with that ancestor.
bool HasCollectedAncestor(const RGUIVevoMapNode* node, const std::set<RGUIControl*>& collected) {
  for (RGUIVevoMapNode* up = node->GetParentNode(); up; up = up->GetParentNode())
    if (collected.count(up)) return true;
  return false;
}

// The content item's node, while the item belongs to a node on the canvas.
RGUIVevoMapNode* HoldingNode(RGUIPanel* canvas, RGUIControl* item) {
  RGUIControl* holder = item->GetParent();
  if (!holder || !IsControlAlive(holder, RGUIVevoMapNode::kType) || !holder->HasChild(item) ||
      !canvas->HasChild(holder))
    return nullptr;
  return static_cast<RGUIVevoMapNode*>(holder);
}

// Still part of the map: a node or line on the canvas, a content item in a
// node on the canvas.
bool IsOnCanvas(RGUIPanel* canvas, RGUIControl* item) {
  if (item->ctControlType == RGUIVevoMapNodeChild::kType)
    return HoldingNode(canvas, item) != nullptr;
  return canvas->HasChild(item);
}

}  // namespace

void RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::Kind kind,
                                              RVevoMapBulkStyleSlideIn* slideIn) {
  if (kind >= 0 && kind < RVevoMapBulkStyleSlideIn::kKindCount) gSlideIns[kind] = slideIn;
}

RVevoMapBulkStyleSlideIn* RVevoMapMultiSelect::GetBulkStyleSlideIn(
    RVevoMapBulkStyleSlideIn::Kind kind) {
  return kind >= 0 && kind < RVevoMapBulkStyleSlideIn::kKindCount ? gSlideIns[kind] : nullptr;
}

void RVevoMapMultiSelect::MarkItem(RGUIControl* control, bool on) {
  if (!control) return;
  switch (control->ctControlType) {
    case RGUIVevoMapNode::kType:
      RVevoMapSelection::SelectNode(static_cast<RGUIVevoMapNode*>(control), on, false);
      break;
    case RGUIVevoMapNodeChild::kType: {
      control->SetHighlighted(on);
      if (!on) {
        RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(control)->GetContent();
        if (content && IsControlAlive(content) && content->bActivated)
          content->SetActivated(false, nullptr, true, true);
      }
      control->Invalidate();
      break;
    }
    case RGUIVevoMapConnection::kType: {
      auto* line = static_cast<RGUIVevoMapConnection*>(control);
      if (on)
        RVevoMapSelection::SelectConnection(line, false, 1);
      else
        RVevoMapSelection::DeselectConnection(line);
      break;
    }
    default:
      break;
  }
}

void RVevoMapMultiSelect::EnterMultiSelectEditing(RGUIVevoMapEditor* editor) {
  editor = LiveEditor(editor);
  if (!editor || editor->bBulkEditMode || !editor->bInteractive) return;
  RGUIToolBar* bar = LiveBar(editor);
  if (!bar) return;
  const RGUIColorManager& colours = RGUIColorManager::GetInstance();
  const RColorRGBA back = colours.GetColor(1);
  const RColorRGBA ink = colours.GetColor(7);

  HideSlideIns(true, nullptr);
  editor->CloseSidePanels(false, false);
  editor->DeselectAll(true, true, true, false);
  RVevoMapSelection::DeselectContent(editor, true);
  RVevoMapSelection::DeselectAllConnections(editor);
  RVevoMapSelection::HideNavigationBar(editor);

  editor->multiSelection.clear();
  bar->ClearItems();
  for (const BarItem& item : kBarItems) {
    RGUIButton* button =
        bar->InsertItem(item.icon, u"", item.command, editor, true, true, u"", u"", -1);
    if (!button) continue;
    button->SetIconPosition(0);
    button->SetCurrentResource(u"");
    button->SetIconColor(ink);
    button->SetTextColor(ink);
  }
  bar->SetBackgroundColor(back);
  bar->SetChildButtonColors(back, back);
  bar->SetTextColor(ink);
  bar->SetButtonIconSize(ScaleX(editor, 25), ScaleY(editor, 25));
  bar->SetButtonIconLimits(ScaleX(editor, 25), ScaleY(editor, 25));

  editor->bRubberBandDrag = false;
  // The band spans what a drag spans: nothing yet. At the size it was made
  // with it would stand in the corner from the start.
  if (RGUIButton* band = editor->pRubberBand; band && IsControlAlive(band)) band->SetSize(0, 0);
  const float canvasWidth = CanvasWidth(editor);
  const float height = ScaleY(editor, 60);
  const float measured = bar->MeasureItemsWidth(canvasWidth, height);
  // It grows from nothing to its width, centred (CentreMultiSelectToolBar
  // follows the growth), coming down from above the top edge.
  bar->SetSize(0, height);
  bar->AnimateToSize(measured, height);
  bar->SetPosition((canvasWidth - measured) * 0.5f, -(height + ScaleY(editor, 7)));
  bar->SetVisible(true);

  editor->iMultiSelectChanges = 0;
  editor->bBulkEditMode = true;
  editor->iHistoryStartIndex = editor->GetCurrentIndex();
  RVevoMapEditorFrame::PlaceMultiSelectToolBar(editor);
}

bool RVevoMapMultiSelect::OnBulkEditCommand(RGUIVevoMapEditor* editor, int id) {
  editor = LiveEditor(editor);
  if (!editor || !editor->bBulkEditMode || id < 100 || id > 120) return false;
  RGUIToolBar* bar = LiveBar(editor);
  auto disableBarIf = [bar](bool opened) {
    if (opened && bar) bar->SetDisabled(true, true);
  };
  switch (id) {
    case kLeave:
      Leave(editor);
      break;
    case kUndoAndLeave:
      UndoAndLeave(editor);
      break;
    case kKeepMode:
      if (IsAlertShown()) CloseSharedAlert();
      break;
    case kDelete:
      DeleteMultiSelected(editor);
      break;
    case kDeselect:
      DeselectEverything(editor);
      break;
    case kFormatText:
      disableBarIf(BulkEditText(editor));
      break;
    case kStyleNodes:
      disableBarIf(BulkEditNodes(editor));
      break;
    case kStyleLines:
      disableBarIf(BulkEditLines(editor));
      break;
    case kTextApplied:
    case kNodesApplied:
    case kLinesApplied:
    case 115:
      if (bar) bar->SetEnabled(true, true);
      ++editor->iMultiSelectChanges;
      break;
    case kTextCancelled:
    case kNodesCancelled:
    case kLinesCancelled:
    case 116:
      if (bar) bar->SetEnabled(true, true);
      break;
    case kUndoStep:
      // Never past the step the mode began at.
      if (editor->GetCurrentIndex() > editor->iHistoryStartIndex) editor->Undo();
      break;
    case kRedoStep:
      editor->Redo();
      break;
    case kFinish:
      CloseShownSlideIns(editor, Close::kKeep);
      FinishMode(editor);
      break;
    default:
      // 114 and 119 are taken without effect.
      break;
  }
  return true;
}

bool RVevoMapMultiSelect::BulkEditText(RGUIVevoMapEditor* editor) {
  return OpenBulkEdit(editor, RVevoMapBulkStyleSlideIn::kFontFormat);
}

bool RVevoMapMultiSelect::BulkEditNodes(RGUIVevoMapEditor* editor) {
  return OpenBulkEdit(editor, RVevoMapBulkStyleSlideIn::kNodeStyle);
}

bool RVevoMapMultiSelect::BulkEditLines(RGUIVevoMapEditor* editor) {
  return OpenBulkEdit(editor, RVevoMapBulkStyleSlideIn::kLineStyle);
}

int32_t RVevoMapMultiSelect::DeleteMultiSelected(RGUIVevoMapEditor* editor) {
  editor = LiveEditor(editor);
  if (!editor || !editor->bInteractive || !editor->bBulkEditMode) return 0;
  RGUIPanel* canvas = LiveCanvas(editor);
  // The collected items by kind, each in canvas order. Content items inside
  // their nodes are collected too: they are not canvas children, yet the
  // user selected them.
  std::vector<std::pair<std::pair<int, int>, RGUIControl*>> nodes, lines, items;
  if (canvas) {
    for (RGUIControl* item : editor->multiSelection) {
      if (!item || !IsControlAlive(item) || !IsOnCanvas(canvas, item)) continue;
      switch (item->ctControlType) {
        case RGUIVevoMapNode::kType:
          if (!HasCollectedAncestor(static_cast<RGUIVevoMapNode*>(item), editor->multiSelection))
            nodes.push_back({CanvasPlace(canvas, item), item});
          break;
        case RGUIVevoMapConnection::kType:
          lines.push_back({CanvasPlace(canvas, item), item});
          break;
        case RGUIVevoMapNodeChild::kType:
          items.push_back({CanvasPlace(canvas, item), item});
          break;
        default:
          break;
      }
    }
  }
  if (nodes.empty() && lines.empty() && items.empty()) {
    ShowActionBarMessage(Tr(u"No selection found"), kTopEdgeStyle, kMessageMs);
    return 0;
  }
  for (auto* list : {&nodes, &lines, &items}) std::sort(list->begin(), list->end());

  // Each deletion after the first joins the step before it: one undo
  // brings them all back. What an earlier deletion took along (the lines
  // and content of a deleted node) is skipped.
  int32_t deleted = 0;
  auto grouped = [&deleted]() { return deleted > 0; };
  for (const auto& [place, item] : nodes) {
    if (!IsControlAlive(item, RGUIVevoMapNode::kType) || !canvas->HasChild(item)) continue;
    if (RVevoMapStructuralEdits::DeleteSelectedNode(editor, static_cast<RGUIVevoMapNode*>(item),
                                                    grouped()))
      ++deleted;
  }
  for (const auto& [place, item] : lines) {
    if (!IsControlAlive(item, RGUIVevoMapConnection::kType) || !canvas->HasChild(item)) continue;
    if (RVevoMapStructuralEdits::DeleteConnection(
            editor, static_cast<RGUIVevoMapConnection*>(item), grouped()))
      ++deleted;
  }
  for (const auto& [place, item] : items) {
    if (!IsControlAlive(item, RGUIVevoMapNodeChild::kType) || !HoldingNode(canvas, item))
      continue;
    RVevoMapStructuralEdits::DeleteContentChild(editor, static_cast<RGUIVevoMapNodeChild*>(item),
                                                grouped());
    ++deleted;
  }

  // What left the map leaves the set without its mark, so that an undo
  // brings it back plain.
  std::vector<RGUIControl*> gone;
  for (RGUIControl* item : editor->multiSelection)
    if (!item || !IsControlAlive(item) || !IsOnCanvas(canvas, item)) gone.push_back(item);
  for (RGUIControl* item : gone) {
    editor->multiSelection.erase(item);
    if (item && IsControlAlive(item)) MarkItem(item, false);
  }
  return deleted;
}

void RVevoMapMultiSelect::RemoveFromMultiSelection(RGUIVevoMapEditor* editor,
                                                   RGUIControl* control) {
  if (!LiveEditor(editor)) return;
  editor->multiSelection.erase(control);
}

void RVevoMapMultiSelect::CentreMultiSelectToolBar(RGUIVevoMapEditor* editor) {
  editor = LiveEditor(editor);
  if (!editor || !editor->bInteractive) return;
  RGUIToolBar* bar = LiveBar(editor);
  if (!bar) return;
  bar->SetPosition((CanvasWidth(editor) - bar->iWidth) * 0.5f, ScaleY(editor, 7));
}
