/*
 * Narrows an input record to the canvas children it can concern, working in two halves around the
 * dispatch. ChooseChildren gathers child indexes from the geometry near the point, the watched set
 * and the controls the editor names; a false answer leaves the choice unmade, so the record goes
 * to every child. AfterDispatch then rebuilds the watched set from what was offered, watched or
 * named. The set counts only while the filter's epoch equals the global one, so a new, re-attached
 * or re-enabled filter needs one full dispatch first. Kept pointers may outlive their controls and
 * are checked for life before use.
 */
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapConnectionInput.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapLineIndex.h"
#include "vevomap/editor/RVevoMapPathHandles.h"

namespace {

bool gEnabled = true;
// Counts the switches of gEnabled: a filter whose set was kept before the
// last switch offers the next record to every child and starts over.
uint32_t gEpoch = 1;
RVevoMapCanvasInputFilter::Checker gChecker;
// A control deeper than this below the canvas is not looked into (a map's
// controls nest a few levels: node, item, content, its parts).
constexpr int kMostDepth = 32;

bool Alive(const RGUIControl* control) {
  return control != nullptr && IsControlAlive(control, kAnyControlType);
}

bool Finite(const RRectF& r) {
  return std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.bottom) &&
         std::isfinite(r.right);
}

// Edges that only touch count as meeting, so a zero-sized rectangle on a border is still found.
bool Meets(const RRectF& a, const RRectF& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The marks of one control that make a record off its rectangle matter.
bool HasBusyMarks(const RGUIControl& c) {
  if (c.bPressed || c.bRightPressed || c.bHandleCaptured || c.bPointerInside || c.bDragging ||
      c.bActivated || c.bHighlighted || c.bDoubleTapPending)
    return true;
  // A release clears a momentary toggle wherever it happens.
  if (c.bToggled && c.toggleStyle == 0) return true;
  if (c.GetPressState().tLongPressStart != 0) return true;
  // The type tag decides which static_cast is valid; the marks read here exist only on that class.
  switch (c.ctControlType) {
    case RGUIVevoMapNode::kType: {
      const auto& node = static_cast<const RGUIVevoMapNode&>(c);
      return node.bBeingDragged || node.bActivatedSelection || node.bContentButtonsShown;
    }
    case RGUIVevoMapConnection::kType:
      return static_cast<const RGUIVevoMapConnection&>(c).bPathEditMode;
    default:
      return false;
  }
}

// Searches depth first and stops at the first mark found. A control at depth 32 still has its own
// marks read, but nothing below it is visited.
bool IsBusyAt(const RGUIControl& c, int depth) {
  if (HasBusyMarks(c)) return true;
  if (depth >= kMostDepth) return false;
  if (c.ctControlType == RGUIVevoMapNode::kType) {
    // The badges are the node's, not its children.
    const auto& node = static_cast<const RGUIVevoMapNode&>(c);
    for (const RGUIButton* badge : {node.FindNotesButton(), node.FindSecondButton()}) {
      if (badge != nullptr && IsBusyAt(*badge, depth + 1)) return true;
    }
  }
  for (const RGUIControl* child : c.childList) {
    if (child != nullptr && IsBusyAt(*child, depth + 1)) return true;
  }
  return false;
}

RGUIVevoMapEditor* LiveEditor(RGUIVevoMapEditor* editor) {
  return editor != nullptr && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

// The editor of a control of the map (node, content item, line, or a
// control inside one).
RGUIVevoMapEditor* EditorOf(RGUIControl* control) {
  // Climbs until the first node, content item or line and takes the editor from that one, even if
  // it yields null. Other controls pass the question to their parent, for at most 32 steps.
  for (int depth = 0; Alive(control) && depth < kMostDepth; ++depth) {
    switch (control->ctControlType) {
      case RGUIVevoMapNode::kType:
        return LiveEditor(static_cast<RGUIVevoMapNode*>(control)->GetEditor());
      case RGUIVevoMapNodeChild::kType:
        return LiveEditor(static_cast<RGUIVevoMapNodeChild*>(control)->GetEditor());
      case RGUIVevoMapConnection::kType:
        return LiveEditor(static_cast<RGUIVevoMapConnection*>(control)->GetEditor());
      default:
        control = control->GetParent();
    }
  }
  return nullptr;
}

}  // namespace

RVevoMapCanvasInputFilter::RVevoMapCanvasInputFilter(RGUIVevoMapEditor* editor)
    : pEditor(editor) {}

RVevoMapCanvasInputFilter::~RVevoMapCanvasInputFilter() {
  // The canvas holds a plain pointer to this filter, so it must be cleared here; a canvas that
  // already has another filter is left alone.
  if (Alive(pCanvas) && pCanvas->GetChildInputFilter() == this)
    pCanvas->SetChildInputFilter(nullptr);
}

void RVevoMapCanvasInputFilter::Attach(RGUIVevoMapEditor* editor) {
  if (editor == nullptr) return;
  RGUIPanel* canvas = editor->GetCanvas();
  if (!Alive(canvas)) return;
  // Also replaces a filter that was made for a different editor, since its pEditor would fail to
  // match.
  if (!editor->canvasInputFilter || editor->canvasInputFilter->pEditor != editor)
    editor->canvasInputFilter = std::make_shared<RVevoMapCanvasInputFilter>(editor);
  RVevoMapCanvasInputFilter* filter = editor->canvasInputFilter.get();
  // The usual path on repeated calls: returning here keeps the watched set and its epoch.
  if (filter->pCanvas == canvas && canvas->GetChildInputFilter() == filter) return;
  if (Alive(filter->pCanvas) && filter->pCanvas != canvas &&
      filter->pCanvas->GetChildInputFilter() == filter)
    filter->pCanvas->SetChildInputFilter(nullptr);
  filter->pCanvas = canvas;
  // The old entries are children of the previous canvas and would mean nothing on this one.
  filter->watched.clear();
  // Nothing is known of this canvas's children yet.
  filter->iEpoch = 0;
  canvas->SetChildInputFilter(filter);
}

void RVevoMapCanvasInputFilter::Watch(RGUIControl* control) {
  RGUIVevoMapEditor* editor = EditorOf(control);
  // Before Attach there is no set to join. Nothing is lost, because a new filter's first record
  // goes to every child and the busy ones are collected afterwards.
  if (editor == nullptr || !editor->canvasInputFilter) return;
  RVevoMapCanvasInputFilter* filter = editor->canvasInputFilter.get();
  RGUIControl* child = filter->CanvasChildOf(control);
  if (child == nullptr) return;
  if (std::find(filter->watched.begin(), filter->watched.end(), child) == filter->watched.end())
    filter->watched.push_back(child);
}

void RVevoMapCanvasInputFilter::SetChecker(Checker checker) { gChecker = std::move(checker); }

void RVevoMapCanvasInputFilter::SetEnabled(bool on) {
  // Only a real change counts. A set kept under epoch 1 sees 2 after switching off and 3 after
  // switching on again, so it no longer matches; setting the same value twice discards nothing.
  if (on != gEnabled) ++gEpoch;
  gEnabled = on;
}

bool RVevoMapCanvasInputFilter::IsEnabled() { return gEnabled; }

size_t RVevoMapCanvasInputFilter::GetWatchedCount(const RGUIVevoMapEditor* editor) {
  return editor != nullptr && editor->canvasInputFilter ? editor->canvasInputFilter->watched.size()
                                                        : 0;
}

bool RVevoMapCanvasInputFilter::IsBusy(const RGUIControl* control) {
  return control != nullptr && IsBusyAt(*control, 0);
}

RGUIControl* RVevoMapCanvasInputFilter::CanvasChildOf(RGUIControl* control) const {
  if (!Alive(pCanvas)) return nullptr;
  // Starts with the control itself, so a direct child of the canvas is its own answer. A control
  // outside the canvas runs out of parents and gives null.
  for (int depth = 0; Alive(control) && depth < kMostDepth; ++depth) {
    RGUIControl* parent = control->GetParent();
    if (parent == pCanvas) return control;
    control = parent;
  }
  return nullptr;
}

void RVevoMapCanvasInputFilter::CollectNamed(std::vector<RGUIControl*>& out) const {
  RGUIVevoMapEditor* editor = LiveEditor(pEditor);
  if (editor == nullptr) return;
  RVevoMapDragState& drag = RVevoMapDragState::Get();
  // These can change between two dispatches without Watch being called, so they are read afresh
  // instead of being taken from the watched set. Null or dead entries drop out in CanvasChildOf.
  RGUIControl* named[] = {editor->pSelectedNode,
                          editor->pSelectedChild,
                          editor->pSelectedConnection,
                          drag.pressedConnection,
                          RVevoMapPathHandles::GetOwner(),
                          GetPressCapture(),
                          GetHandleCapture(),
                          GetRightPressCapture(),
                          GetLastPressedControl()};
  for (RGUIControl* control : named) {
    if (RGUIControl* child = CanvasChildOf(control)) out.push_back(child);
  }
  for (RGUIControl* control : GetActivatedControls()) {
    if (RGUIControl* child = CanvasChildOf(control)) out.push_back(child);
  }
}

// Translates a child into its present position in the canvas's list. Positions shift as children
// come and go, which is why pointers are kept and indexes are looked up for each record.
void RVevoMapCanvasInputFilter::AddIndexOf(RGUIControl* child, std::vector<int>& indexes) const {
  if (!Alive(child) || child->GetParent() != pCanvas) return;
  const int at = pCanvas->childList.IndexOf(child);
  if (at >= 0) indexes.push_back(at);
}

bool RVevoMapCanvasInputFilter::ChooseChildren(RGUIPanel& panel, const RRectF& content,
                                               float contentScale, const RInputEvent& event,
                                               std::vector<int>& indexes) {
  indexes.clear();
  // Comes before the early returns so that the line input also sees records the filter declines,
  // including those that arrive while it is switched off.
  RVevoMapConnectionInput::NotePress(event);
  if (!gEnabled || iEpoch != gEpoch || &panel != pCanvas || LiveEditor(pEditor) == nullptr)
    return false;
  if (event.iPointerCount > 1 || event.pTouchPoints != nullptr || event.bGesture) return false;
  // The negated comparison also catches NaN, which a plain test for zero or less would let
  // through.
  if (!(contentScale > 0) || !std::isfinite(contentScale)) return false;

  if (event.bHasPosition) {
    // The point as the children test it: the raw point where one is given.
    const float xs[2] = {event.fX, event.fRawX};
    const float ys[2] = {event.fY, event.fRawY};
    // Raw coordinates of exactly 0, 0 count as not given. Otherwise both points go into one
    // bounding box, because a child may test either.
    const int points = event.fRawX != 0 || event.fRawY != 0 ? 2 : 1;
    RRectF near{0, 0, 0, 0};
    for (int i = 0; i < points; ++i) {
      // Turns a screen position into canvas units: with content.left 100 and contentScale 2, an fX
      // of 150 gives (150 - 100) * 2 = 100.
      const float x = (xs[i] - content.left) * contentScale;
      const float y = (ys[i] - content.top) * contentScale;
      if (i == 0) {
        near = {y, x, y, x};
      } else {
        near = {std::min(near.top, y), std::min(near.left, x), std::max(near.bottom, y),
                std::max(near.right, x)};
      }
    }
    // The screen allowance is scaled into canvas units, and the last term grows with distance from
    // the origin, where floats are coarser. If DpiScaleY(48) is 48, contentScale 2 and the point
    // lies at x 10000, y 0, the margin is 64 + 96 + 1 = 161.
    const float margin = kNearCanvasUnits + DpiScaleY(kNearScreenUnits) * contentScale +
                         1e-4f * (std::fabs(near.left) + std::fabs(near.top));
    near = {near.top - margin, near.left - margin, near.bottom + margin, near.right + margin};
    if (!Finite(near)) return false;
    panel.FindChildrenMeeting(near, indexes);

    std::vector<RGUIVevoMapConnection*> lines;
    if (RVevoMapLineIndex::GetEntryCount(pEditor) > 0) {
      // Lines whose path passes near; those with a label, whose label may
      // lie there.
      if (!RVevoMapLineIndex::Query(pEditor, near, lines)) return false;
      for (RGUIVevoMapConnection* line : lines) AddIndexOf(line, indexes);
      // The wider search finds lines by path whose label might reach the point: half of the
      // largest label side is 400.5, within the 420 added on each side. The loop below then keeps
      // only labels that really meet the near rectangle.
      const RRectF reach{near.top - kLabelReach, near.left - kLabelReach,
                         near.bottom + kLabelReach, near.right + kLabelReach};
      if (!RVevoMapLineIndex::Query(pEditor, reach, lines)) return false;
      for (RGUIVevoMapConnection* line : lines) {
        if (!line->HasLabel()) continue;
        const RGUIControl* label = line->GetLabel();
        // The label's position is relative to its line, so the two are added: a line at Y 200 with
        // a label at 30 and height 40 spans 230 to 270.
        const RRectF at{line->iRelativeY + label->iRelativeY, line->iRelativeX + label->iRelativeX,
                        line->iRelativeY + label->iRelativeY + label->iHeight,
                        line->iRelativeX + label->iRelativeX + label->iWidth};
        // A label rectangle that is not finite cannot be compared, so its line is offered anyway.
        if (!Finite(at) || Meets(at, near)) AddIndexOf(line, indexes);
      }
    }
  }

  // Added whatever their position, and for records without a point too, where the watched and
  // named children are the whole choice.
  for (RGUIControl* child : watched) AddIndexOf(child, indexes);
  std::vector<RGUIControl*> named;
  CollectNamed(named);
  for (RGUIControl* child : named) AddIndexOf(child, indexes);
  // One child can be added several times, for example a selected node near the point. Sorting and
  // removing repeats happens only for the checker; without one, the indexes go out in the order
  // they were appended, repeats included.
  if (gChecker) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    gChecker(panel, content, contentScale, event, indexes);
  }
  return true;
}

void RVevoMapCanvasInputFilter::AfterDispatch(RGUIPanel& panel,
                                              const std::vector<RGUIControl*>& offered,
                                              bool /*taken*/) {
  // The reference way keeps nothing; the filter starts over when it is
  // turned on again.
  if (&panel != pCanvas || !gEnabled) return;
  // From here the set can be relied on: while the epochs differed, ChooseChildren declined, so the
  // offered list covers the children whose state was unknown.
  iEpoch = gEpoch;
  // Everything that may be busy now: what heard the record, what was busy
  // before (a child the dispatch did not reach keeps its marks), and what
  // the editor names.
  std::vector<RGUIControl*> candidates;
  candidates.reserve(watched.size() + offered.size() + 8);
  candidates.insert(candidates.end(), watched.begin(), watched.end());
  candidates.insert(candidates.end(), offered.begin(), offered.end());
  CollectNamed(candidates);
  // Sorting by address serves only to bring repeats together; the order of the watched set carries
  // no meaning.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  watched.clear();
  for (RGUIControl* child : candidates) {
    // Handling the record may have deleted a child or moved it off the canvas, so life and parent
    // are checked before its marks are read.
    if (!Alive(child) || child->GetParent() != pCanvas) continue;
    // Children now at rest are left out, which is how they leave the set.
    if (IsBusyAt(*child, 0)) watched.push_back(child);
  }
}
