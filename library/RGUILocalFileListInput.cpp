// Input: Escape leaves a selection, a folder or the program; the rest goes
// to the children.
#include "gui/content/RGUIDetailList.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"

namespace {
// Decides who gets an event: the two window-level events are handled first, then a row drag, then
// the buttons and the list, and the first to accept it ends the search.
constexpr uint32_t kEscape = 9999;
constexpr uint32_t kCloseRequest = 10000;
}  // namespace

// True means the event was used up. Each Escape undoes one layer only: open bars and selection
// modes, then one folder level, then the program.
bool RGUILocalFileList::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  if (event == nullptr || !bVisible) return false;
  if (event->uMessage == kEscape) {
    if (IsAnyActionBarShown() || bDeleteMode.load() || bExportMode.load()) {
      CloseAllActionBars();
      EndSelectionModes();
      return true;
    }
    if (!sCurrentFolder.empty()) {
      // "A/B" becomes "A"; the reload then shows that folder.
      sCurrentFolder = RLibraryPaths::FolderOf(sCurrentFolder);
      LoadListSettings();
    } else {
      RequestAppClose();
    }
    return true;
  }
  if (event->uMessage == kCloseRequest) {
    RequestAppClose();
    return true;
  }
  if (HandleRowDrag(event)) return true;
  const RRectF own = ControlRectIn(*this, rect, scale);
  for (RGUIControl* child : {static_cast<RGUIControl*>(pNewMapButton),
                             static_cast<RGUIControl*>(pRecoverButton),
                             static_cast<RGUIControl*>(pDetailList)}) {
    if (child != nullptr && IsControlAlive(child) && child->bVisible &&
        child->HandleInput(own, scale, event, true))
      return true;
  }
  return false;
}
