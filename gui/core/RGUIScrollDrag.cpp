/*
 * Forwards both drag calls to the functions stored last; each pointer is loaded once into a local,
 * so the null test and the call see the same value.
 */
#include "gui/core/RGUIScrollDrag.h"

#include <atomic>

namespace {

std::atomic<void (*)(RGUIControl*)> g_stopExcept{nullptr};
std::atomic<bool (*)()> g_inProgress{nullptr};

}  // namespace

void SetScrollDragFunctions(const RScrollDragFunctions& functions) {
  g_stopExcept.store(functions.stopExcept);
  g_inProgress.store(functions.inProgress);
}

void StopScrollDragsExcept(RGUIControl* owner) {
  if (auto stop = g_stopExcept.load()) stop(owner);
}

bool IsScrollDragInProgress() {
  auto inProgress = g_inProgress.load();
  return inProgress != nullptr && inProgress();
}
