// The search bar's walks over the scope: counting, finding forward and
// backward, and revealing a match that lies in a collapsed part.
#include <climits>

#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RSearchRevealHooks.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Type numbers that Reveal compares with ctControlType to tell tree items and map nodes from other
// hidden controls.
constexpr int kTreeViewType = 53;
constexpr int kTextWithIconType = 36;
constexpr int kMapEditorType = 27;
constexpr int kMapNodeType = 28;
constexpr int kMapNodeChildType = 29;
const RColorRGBA kMatchColour(150, 255, 255, 200);

// From the end of a text: past its length a backward search starts there.
constexpr int kFromEnd = INT_MAX;

}  // namespace

// ---------------------------------------------------------------------------
// Counting.

void RGUISearchBar::RunSearch() {
  // Taken before the test for empty text, so the tick's wait for the next recount starts anew even
  // when nothing is counted.
  tLastCount = RAppClock::GetFrameTime();
  if (sSearchText.empty()) {
    txtCounter.SetText(u" ");
    if (RGUIControl* match = lastMatch.Get()) match->ClearTextHighlights();
    return;
  }
  iMatchCount = 0;
  iCurrentMatch = 0;
  // The scope's own text is left out: counting begins at its children, as the find walks do.
  if (RGUIControl* root = scope.Get()) {
    for (int i = 0; i < root->GetChildCount(); ++i) CountMatchesIn(root->GetChild(i));
  }
  iCurrentMatch = 1;
  UpdateCounter();
}

// After a hit at q the search goes on at q + length, so matches do not overlap: "aa" in "aaaa" is
// counted at 0 and 2, not at 1. The step needs a search text that is not empty, or p would not
// move past a hit; RunSearch returns early for an empty one.
void RGUISearchBar::CountMatchesIn(RGUIControl* control) {
  if (control == nullptr || !IsControlAlive(control)) return;
  const int length = static_cast<int>(sSearchText.size());
  int p = 0;
  for (int q; (q = control->FindText(sSearchText, p, bCaseSensitive, true)) >= 0;) {
    ++iMatchCount;
    p = q + length;
  }
  // An edit box answers for its whole text; its inner parts would count it
  // again.
  if (IsEditBox(control)) return;
  for (int i = 0; i < control->GetChildCount(); ++i) CountMatchesIn(control->GetChild(i));
}

void RGUISearchBar::UpdateCounter() {
  if (iMatchCount > 0) {
    txtCounter.SetText(RStringUtils::Int64ToString(iCurrentMatch) + u" / " +
                       RStringUtils::Int64ToString(iMatchCount));
  } else {
    txtCounter.SetText(u" ");
  }
  Invalidate();
}

// ---------------------------------------------------------------------------
// Finding forward.

bool RGUISearchBar::FindNext() {
  RGUIControl* root = scope.Get();
  if (root == nullptr || root->GetChildCount() == 0 || sSearchText.empty()) return false;
  SetFieldColor(2);
  const int length = static_cast<int>(sSearchText.size());

  // iMatchPosition is the end of the match after a forward move and its start after a backward
  // one, so a change of direction adds the length: a match of 3 characters at 4, reached backward,
  // is left for 7 and not found again.
  RGUIControl* last = lastMatch.Get();
  if (last == nullptr) {
    last = root->GetChild(0);
    lastMatch.Set(last);
    iMatchPosition = 0;
  } else if (!bLastMoveForward) {
    iMatchPosition += length;
  }
  bLastMoveForward = true;
  last->ClearTextHighlights();

  RGUIControl* container = last->GetParent();
  if (container == nullptr || !IsControlAlive(container)) {
    SetFieldColor(6);
    return false;
  }
  // The walk starts in the control of the last match, with what follows iMatchPosition there, and
  // then goes on to its later siblings. Coming round to stop ends it.
  int begin = container->GetChildIndex(last);
  int stop = begin;
  bool firstSearch = true;
  while (true) {
    const int count = container->GetChildCount();
    int i = begin;
    // Bounded: a reveal may change the children while the walk runs.
    for (int steps = 0; steps <= count && count > 0; ++steps) {
      RGUIControl* child = container->GetChild(i);
      const int start = firstSearch ? iMatchPosition : 0;
      firstSearch = false;
      if (child && FindInControl(child, start)) {
        iCurrentMatch = iCurrentMatch < iMatchCount ? iCurrentMatch + 1 : 1;
        UpdateCounter();
        return true;
      }
      ++i;
      if (i >= container->GetChildCount()) {
        if (container != root) break;
        i = 0;
      }
      if (i == stop) break;
    }
    // Climb: the scope's own children wrap, nothing above the scope does.
    while (true) {
      if (container == root) return false;
      RGUIControl* parentControl = container->GetParent();
      if (parentControl == nullptr || !IsControlAlive(parentControl)) {
        // The last match no longer lies below the scope.
        SetFieldColor(6);
        return false;
      }
      const int index = parentControl->GetChildIndex(container);
      const int siblings = parentControl->GetChildCount();
      container = parentControl;
      // The subtree just searched is skipped. If it is child 2 of the scope's 5, the next round
      // visits 3, 4, 0 and 1 and ends on reaching 2.
      if (index != siblings - 1 && siblings > 1) {
        begin = index + 1;
        stop = index;
        break;
      }
    }
  }
}

// The control's own text comes first, its children after it, each from position 0. That is why
// FindNext need not read a parent's text again when it climbs out of the children.
bool RGUISearchBar::FindInControl(RGUIControl* control, int start) {
  if (control == nullptr || !IsControlAlive(control)) return false;
  const int q = control->FindText(sSearchText, start, bCaseSensitive, true);
  if (q == -1) {
    if (IsEditBox(control) || control->GetChildCount() == 0) return false;
    bool found = false;
    for (int i = 0; i < control->GetChildCount() && !found; ++i) {
      found = FindInControl(control->GetChild(i), 0);
    }
    if (!found) return false;
  } else {
    ShowMatch(control, q);
    iMatchPosition = q + static_cast<int>(sSearchText.size());
  }
  // This runs at each level as the recursion returns, so hidden controls between the match and the
  // child where the walk began are revealed too. A false answer lets the loop one level up try its
  // next child.
  return Reveal(control);
}

void RGUISearchBar::ShowMatch(RGUIControl* control, int q) {
  lastMatch.Set(control);
  RGUIControl* root = scope.Get();
  if (root && root->IsScrollContainer()) {
    if (auto* panel = dynamic_cast<RGUIPanel*>(root)) {
      const float m = ScaleY(50);
      panel->ScrollToControl(control, m, m, m, m, true, false, true, true, false, 1.5f, true,
                             true);
    }
  }
  control->AddTextHighlight(q, static_cast<int>(sSearchText.size()), true, &kMatchColour);
}

// ---------------------------------------------------------------------------
// Finding backward.

bool RGUISearchBar::FindPrevious() {
  RGUIControl* root = scope.Get();
  if (root == nullptr || root->GetChildCount() == 0 || sSearchText.empty()) return false;
  SetFieldColor(2);
  const int length = static_cast<int>(sSearchText.size());

  // A match of 3 characters at 10, found forward, left 13; taking off the length gives 10, and the
  // search goes on before it. Without a live last match, position 0 in the first child has nothing
  // before it, so the walk wraps at once to the scope's last child.
  RGUIControl* last = lastMatch.Get();
  if (last == nullptr) {
    last = root->GetChild(0);
    lastMatch.Set(last);
    iMatchPosition = 0;
  } else if (bLastMoveForward) {
    iMatchPosition -= length;
  }
  bLastMoveForward = false;
  last->ClearTextHighlights();

  RGUIControl* container = last->GetParent();
  if (container == nullptr || !IsControlAlive(container)) {
    SetFieldColor(6);
    return false;
  }
  int begin = container->GetChildIndex(last);
  int stop = begin;
  bool firstSearch = true;
  while (true) {
    const int count = container->GetChildCount();
    int i = begin;
    for (int steps = 0; steps <= count && count > 0; ++steps) {
      RGUIControl* child = container->GetChild(i);
      const int start = firstSearch ? iMatchPosition : -1;
      firstSearch = false;
      if (child && FindInControlBackwards(child, start)) {
        iCurrentMatch = iCurrentMatch > 1 ? iCurrentMatch - 1 : iMatchCount;
        UpdateCounter();
        return true;
      }
      --i;
      if (i < 0) {
        if (container != root) break;
        i = container->GetChildCount() - 1;
      }
      if (i == stop) break;
    }
    while (true) {
      if (container == root) return false;
      RGUIControl* parentControl = container->GetParent();
      if (parentControl == nullptr || !IsControlAlive(parentControl)) {
        SetFieldColor(6);
        return false;
      }
      const int index = parentControl->GetChildIndex(container);
      const int siblings = parentControl->GetChildCount();
      container = parentControl;
      if (index != 0 && siblings > 1) {
        begin = index - 1;
        stop = index;
        break;
      }
    }
  }
}

// A start of -1 means the whole control: children from last to first, then its own text, the
// reverse of FindInControl. With a position the children are skipped, since they come after that
// text in forward order. Position 4 searches from 3 downward; position 0 leaves nothing to search.
bool RGUISearchBar::FindInControlBackwards(RGUIControl* control, int start) {
  if (control == nullptr || !IsControlAlive(control) || start == 0) return false;
  bool found = false;
  if (start == -1 && !IsEditBox(control)) {
    for (int i = control->GetChildCount() - 1; i >= 0 && !found; --i) {
      found = FindInControlBackwards(control->GetChild(i), -1);
    }
  }
  if (!found) {
    const int q =
        control->FindText(sSearchText, start == -1 ? kFromEnd : start - 1, bCaseSensitive, false);
    if (q == -1) return false;
    ShowMatch(control, q);
    iMatchPosition = q;
  }
  return Reveal(control);
}

// ---------------------------------------------------------------------------
// Revealing.

bool RGUISearchBar::Reveal(RGUIControl* control) {
  if (control->bVisible) return true;
  RGUIControl* parentControl = control->GetParent();
  if (parentControl == nullptr || !IsControlAlive(parentControl)) return false;
  RGUIControl* root = scope.Get();
  if (root == nullptr) return true;
  const RSearchRevealHooks::Table hooks = RSearchRevealHooks::Get();

  if (root->ctControlType == kTreeViewType && control->ctControlType == kTextWithIconType) {
    // Each round hands the item just expanded back to the hook, so the chain goes on until no
    // other live item is given.
    RGUIControl* from = control;
    // Bounded by the depth of the tree: an item never holds itself.
    for (int depth = 0; depth < 1000 && hooks.findTreeItem; ++depth) {
      RGUIControl* item = hooks.findTreeItem(root, from);
      if (item == nullptr || !IsControlAlive(item) || item == from) break;
      if (hooks.expandTreeItem) hooks.expandTreeItem(root, item);
      from = item;
    }
    root->InvalidateAll(true);
    return true;
  }

  // Expands the nodes from the inside out and keeps the outermost as topMost. The layout hooks run
  // once, after the climb, and only if the scope's parent is a live map editor.
  if (parentControl->ctControlType == kMapNodeChildType) {
    RGUIControl* node = parentControl->GetParent();
    RGUIControl* topMost = nullptr;
    while (node && IsControlAlive(node, kMapNodeType)) {
      if (hooks.expandMapNode) hooks.expandMapNode(node);
      topMost = node;
      node = node->GetParent();
    }
    RGUIControl* editor = root->GetParent();
    if (topMost && editor && IsControlAlive(editor, kMapEditorType)) {
      if (hooks.relayoutFromTop) hooks.relayoutFromTop(topMost);
      if (hooks.markGroupsDirty) hooks.markGroupsDirty(topMost);
      root->InvalidateAll(true);
    }
  }
  // Hidden controls of other kinds are accepted as found too, with nothing changed to show them.
  return true;
}
