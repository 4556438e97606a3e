// Input: Escape leaves a selection, a folder or the program; the rest goes
// to the connect page's parts or the page's buttons, then the rows.
#include "gui/content/RGUIDetailList.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "library/RLibraryPaths.h"
#include "text/RGUIEditTextSingleline.h"

namespace {
constexpr uint32_t kEscape = 9999;
constexpr uint32_t kCloseRequest = 10000;
}  // namespace

bool RGUICloudFileList::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  if (event == nullptr || pClient == nullptr) return false;
  if (event->uMessage == kEscape) {
    if (IsAnyActionBarShown()) {
      // The bar goes with both selection modes; the rows still see the key.
      CloseAllActionBars();
      EndSelectionModes();
    } else if (!sCurrentFolder.empty()) {
      sCurrentFolder = RLibraryPaths::FolderOf(sCurrentFolder);
      LoadListSettings();
      return true;
    } else {
      RequestAppClose();
      return true;
    }
  } else if (event->uMessage == kCloseRequest) {
    RequestAppClose();
    return true;
  }
  if (!bConnectPageShown.load() && HandleRowDrag(event)) return true;
  const RRectF own = ControlRectIn(*this, rect, scale);
  std::vector<RGUIControl*> order;
  if (bConnectPageShown.load())
    order = {pCancelButton, pRetryButton, pCodeField, pCodeButton, pOtherWayButton};
  else
    order = {pRemoveButton, pConnectButton, pNewMapButton};
  order.push_back(pDetailList);
  for (RGUIControl* child : order) {
    if (child != nullptr && IsControlAlive(child) && child->bVisible &&
        child->HandleInput(own, scale, event, true))
      return true;
  }
  return false;
}
