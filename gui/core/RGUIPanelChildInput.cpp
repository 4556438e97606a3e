// The panel's child loop through an optional filter, and the culling index
// asked for the children near a point.
#include <algorithm>
#include <memory>
#include <vector>

#include "gui/core/RGUIChildInputFilter.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPanelCullIndex.h"

void RGUIPanel::SetChildInputFilter(RGUIChildInputFilter* filter) {
  // A panel without a filter keeps no side record for it.
  if (filter == nullptr && !pPanelExtras) return;
  MutablePanelExtras().pChildInputFilter = filter;
}

void RGUIPanel::FindChildrenMeeting(const RRectF& rect, std::vector<int>& out) {
  if (!RGUIPanelCullIndex::KeptFor(*this, pCullIndex)) {
    RGUIPanelCullIndex::FindEveryChildMeeting(*this, rect, out);
    return;
  }
  if (!pCullIndex->IsBuiltFor(*this)) pCullIndex->Rebuild(*this);
  if (!pCullIndex->Query(*this, rect, out)) {
    pCullIndex->Rebuild(*this);
    pCullIndex->Query(*this, rect, out);
  }
}

bool RGUIPanel::DispatchInputToChosenChildren(const RRectF& content, float scale,
                                              const RInputEvent* event) {
  RGUIChildInputFilter* filter = GetChildInputFilter();
  if (filter == nullptr || event == nullptr) return DispatchInputToChildren(content, scale, event);

  const int count = GetChildCount();
  int first = 0;
  int last = count - 1;
  if (0 <= GetVisibleFirst() && GetVisibleFirst() <= GetVisibleLast() && GetVisibleLast() < count) {
    first = GetVisibleFirst();
    last = GetVisibleLast();
  }
  std::vector<int> chosen;
  const bool filtered = filter->ChooseChildren(*this, content, scale, *event, chosen);
  if (filtered) {
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  }

  // The same loop as DispatchInputToChildren, over the chosen indexes.
  std::vector<RGUIControl*> offered;
  bool taken = false;
  auto offer = [&](int i) {  // false: the dispatch ends
    RGUIControl* child = childList.At(i);
    if (child == nullptr) return false;
    if (child->parentRelationship != 0) return true;
    offered.push_back(child);
    if (child->HandleInput(content, scale, event, true)) {
      taken = true;
      return false;
    }
    // A handler that added or removed children has shifted the indexes.
    return GetChildCount() == count;
  };
  if (filtered) {
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      if (*it > last) continue;
      if (*it < first || !offer(*it)) break;
    }
  } else {
    offered.reserve(static_cast<size_t>(std::max(0, last - first + 1)));
    for (int i = last; i >= first; --i) {
      if (!offer(i)) break;
    }
  }
  // A handler may have taken the filter off (its owner went).
  if (GetChildInputFilter() == filter) filter->AfterDispatch(*this, offered, taken);
  return taken;
}
