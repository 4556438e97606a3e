// Applying the panel's choices to lines, and the two ends of an edit.
#include <algorithm>
#include <memory>

#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr int kLineType = RGUIVevoMapConnection::kType;
constexpr int kNodeType = RGUIVevoMapNode::kType;
constexpr int kLineChangeCode = 7057;
constexpr int kLayoutChangeCode = 3007;
constexpr int kShowNavigationBar = 11002;

bool LiveLine(const RGUIControl* c) { return c && IsControlAlive(c, kLineType); }
bool LiveNode(const RGUIControl* c) { return c && IsControlAlive(c, kNodeType); }

void ApplyToSubtree(RGUIVevoMapNode* node, const RGUIVevoMapConnection* source, bool recursive) {
  if (auto fn = RStylePanelsUi::Get().applyLineStyleToSubtree) fn(node, source, recursive, true);
}

// The style onto the line alone, which the user has styled now.
void CopyOnto(RGUIVevoMapConnection* line, const RGUIVevoMapConnection& style) {
  line->CopyStyle(style);
  line->bUserSet = true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scope.

RGUIVevoMapNode* RGUILineStyleSlideIn::LiveOrigin() const {
  if (!LiveLine(pLine) || !LiveNode(pOrigin) || pLine->origin != pOrigin) return nullptr;
  return pOrigin;
}

bool RGUILineStyleSlideIn::ScopeReachesBeyond(const RGUIVevoMapConnection* line) const {
  return !line->bIsCrossLink && (IsChecked(pSiblingsBox) || IsChecked(pSubLinesBox));
}

RXMLTag* RGUILineStyleSlideIn::SubtreeSnapshot(RGUIVevoMapNode* origin) const {
  RXMLTag* tag = RGUIVevoMapNode::StoreLayoutSnapshot(origin, true, false);
  if (tag) tag->SetAttributeInt(u"iConnectionChanged", iConnectionChanged);
  return tag;
}

void RGUILineStyleSlideIn::TakeSubtreeBefore(RGUIVevoMapNode* origin) {
  if (subtreeBefore || !origin || !LiveLine(pLine)) return;
  // Changes so far stayed on the line: the record shows it as it was at
  // opening, from its own snapshot.
  std::unique_ptr<RXMLTag> now;
  if (before) {
    now.reset(pLine->StoreStyleSnapshot());
    pLine->RestoreStyleSnapshot(before.get());
  }
  subtreeBefore.reset(SubtreeSnapshot(origin));
  if (now) pLine->RestoreStyleSnapshot(now.get());
}

void RGUILineStyleSlideIn::RestoreScope() {
  RGUIVevoMapNode* origin = LiveOrigin();
  // Nothing reached beyond the line yet: nothing to put back.
  if (!origin || !subtreeBefore) return;
  std::unique_ptr<RXMLTag> keep(pLine->StoreStyleSnapshot());
  RGUIVevoMapNode::RestoreLayoutSnapshot(origin, subtreeBefore.get(), false);
  pLine->RestoreStyleSnapshot(keep.get());
}

// ---------------------------------------------------------------------------
// Changes.

void RGUILineStyleSlideIn::RecordLineBefore(RGUIVevoMapConnection* line) {
  if (!before || !LiveLine(line) || HasSnapshot(line, 0)) return;
  TakeSnapshot(line, 0, line->StoreStyleSnapshot(), nullptr);
}

void RGUILineStyleSlideIn::ApplyChange(int kind) {
  if (!bOpen) return;
  if (pSelection && !pSelection->empty()) {
    // A copy: a change may not alter the caller's set, but a line is
    // looked at once even then.
    const std::vector<RGUIControl*> items(pSelection->begin(), pSelection->end());
    for (RGUIControl* item : items) {
      if (!LiveLine(item)) continue;
      auto* line = static_cast<RGUIVevoMapConnection*>(item);
      RecordLineBefore(line);
      ApplyStyleToLine(line, kind);
    }
    return;
  }
  if (LiveLine(pLine)) ApplyStyleToLine(pLine, kind);
}

void RGUILineStyleSlideIn::ApplyStyleToLine(RGUIVevoMapConnection* line, int kind) {
  if (!LiveLine(line) || !LiveNode(line->origin)) return;
  RGUIVevoMapNode* origin = line->origin;

  auto style = std::make_unique<RGUIVevoMapConnection>(bool(bUseDPI));
  style->type = line->type;
  style->style = line->style;
  style->cColor = line->cColor;
  style->fLineWidth = RGUIVevoMapConnection::ClampWidth(line->fLineWidth);
  style->epParent = origin->eSubNodeLayout != 0 ? origin->eSubNodeLayoutDirection : 0;
  style->eShapeOrigin = line->eShapeOrigin;
  style->eShapeTarget = line->eShapeTarget;
  switch (kind) {
    case kType:
      style->type = TypeOfItem(pTypeBar->GetSelectedIndex());
      break;
    case kStyle:
      style->style = iStyle;
      break;
    case kWidth:
      style->fLineWidth = RGUIVevoMapConnection::ClampWidth(pWidthSlider->fVal);
      break;
    case kColor:
      style->cColor = cLineColor;
      break;
    case kOriginEnd:
      style->eShapeOrigin = EndOfItem(pOriginEndBar->GetSelectedIndex());
      break;
    case kTargetEnd:
      style->eShapeTarget = EndOfItem(pTargetEndBar->GetSelectedIndex());
      break;
    default:
      break;
  }
  if (kind != kReapply || !line->bUserSet) bAnyChange = true;

  // In multi-line mode the boxes are hidden and have no effect.
  const bool single = line == pLine && !pSelection;
  const bool siblings = single && IsChecked(pSiblingsBox);
  const bool subLines = single && IsChecked(pSubLinesBox);
  if (line->bIsCrossLink || (!siblings && !subLines)) {
    CopyOnto(line, *style);
    return;
  }
  // The change now reaches beyond the line: what it reaches is recorded
  // from here on.
  TakeSubtreeBefore(LiveOrigin());
  if (siblings) {
    ApplyToSubtree(origin, style.get(), false);
    if (!subLines) return;
  }
  CopyOnto(line, *style);
  if (line->target && LiveNode(line->target)) {
    auto below = std::make_unique<RGUIVevoMapConnection>(bool(bUseDPI));
    below->type = style->type;
    below->style = style->style;
    below->cColor = style->cColor;
    below->eShapeOrigin = style->eShapeOrigin;
    below->eShapeTarget = style->eShapeTarget;
    below->epParent = style->epParent;
    below->fLineWidth = style->style == 9
                            ? RGUIVevoMapConnection::ClampWidth(style->fLineWidth - 3)
                            : style->fLineWidth;
    ApplyToSubtree(line->target, below.get(), true);
  }
}

// ---------------------------------------------------------------------------
// Commit and cancel.

void RGUILineStyleSlideIn::EndEditing(bool close) {
  if (!bOpen) return;
  if (pSelection) {
    RecordSelectionEdit([](RGUIControl* target, int) -> RXMLTag* {
      return static_cast<RGUIVevoMapConnection*>(target)->StoreStyleSnapshot();
    });
    // The lines were changed with every choice already; applying again
    // would mark untouched ones user-set outside the undo step.
    bOpen = false;
    if (close) {
      RGUIPanel::HideSlideIn();
      SetVisible(false);
    }
    PostDone();
    ResetEditState();
    return;
  }

  RGUIVevoMapNode* origin = LiveOrigin();
  RGUIVevoMapEditor* editor = EditorOf(pLine);
  if (origin && editor && (bAnyChange || subtreeBefore)) {
    // Lines added below meanwhile take the edit too.
    ApplyChange(kReapply);
    if (subtreeBefore) {
      RXMLTag* after = SubtreeSnapshot(origin);
      MarkGroupsDirty(origin);
      if (RGUIControl* parent = origin->GetParent(); parent && IsControlAlive(parent))
        parent->Invalidate();
      editor->AddChanged(origin, kLayoutChangeCode, subtreeBefore.release(), after, false);
      before.reset();
      MarkModified(editor);
    } else if (before) {
      // The line alone: its own style before and after, found again by its
      // place on the canvas.
      RGUIPanel* canvas = editor->GetCanvas();
      const int index = canvas ? canvas->GetChildIndex(pLine) : -1;
      auto* beforeList = new RXMLTag();
      RXMLTag* first = before.release();
      first->SetAttributeInt(u"ControlIndex", index);
      beforeList->AddChild(first);
      auto* afterList = new RXMLTag();
      RXMLTag* now = pLine->StoreStyleSnapshot();
      now->SetAttributeInt(u"ControlIndex", index);
      afterList->AddChild(now);
      editor->AddChanged(editor, kLineChangeCode, beforeList, afterList, false);
      MarkModified(editor);
    }
  }
  if (origin && editor && IsChecked(pDefaultBox) && editor->defaultConnection) {
    RGUIVevoMapConnection* fallback = editor->defaultConnection.get();
    fallback->CopyFrom(*pLine);
    // The default is a style: it belongs to no two nodes, and pointers to
    // them would outlive them.
    fallback->origin = nullptr;
    fallback->target = nullptr;
    fallback->pathPoints.clear();
  }
  FinishSingle(close, false);
}

void RGUILineStyleSlideIn::RevertChanges(bool close) {
  if (!bOpen) return;
  if (pSelection) {
    // Each snapshot goes back onto the line it was taken from, wherever
    // that stands on the canvas now.
    RevertSelectionEdit([](RGUIControl* target, const RXMLTag* snapshot, int) {
      if (LiveLine(target))
        static_cast<RGUIVevoMapConnection*>(target)->RestoreStyleSnapshot(snapshot);
    });
    bOpen = false;
    if (close) {
      RGUIPanel::HideSlideIn();
      SetVisible(false);
    }
    PostCancel();
    ResetEditState();
    return;
  }
  FinishSingle(close, true);
}

void RGUILineStyleSlideIn::FinishSingle(bool close, bool cancelled) {
  bOpen = false;
  if (close) {
    RGUIPanel::HideSlideIn();
    SetVisible(false);
  }
  RGUIVevoMapNode* origin = LiveOrigin();
  // What no undo entry took is put back: the sub-tree first (it holds the
  // line as it was at opening), then the line from its own record.
  if (subtreeBefore && origin) RGUIVevoMapNode::RestoreLayoutSnapshot(origin, subtreeBefore.get(), false);
  if (before && LiveLine(pLine)) pLine->RestoreStyleSnapshot(before.get());
  subtreeBefore.reset();
  before.reset();
  if (origin) PostToEditor(origin->GetEditor(), kShowNavigationBar);
  if (cancelled)
    PostCancel();
  else
    PostDone();
  ResetEditState();
  pLine = nullptr;
  pOrigin = nullptr;
  iConnectionChanged = -1;
  bAnyChange = false;
}
