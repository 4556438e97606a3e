#include "library/RGUIBaseFileList.h"

#include "foundation/RLang.h"
#include "gui/widgets/RUserMessages.h"

const char16_t RGUIBaseFileList::kNotAvailableMessage[] = u"Not available yet";

namespace {
constexpr int kBottomEdge = 0;
}  // namespace

RGUIBaseFileList::RGUIBaseFileList(int type, bool bUseDPI) : RGUIControl(type, bUseDPI) {}

void RGUIBaseFileList::PostRefresh() { RInput::PostMessageId(this, kRefreshCommand); }

void RGUIBaseFileList::ShowNotAvailable() {
  ShowActionBarMessage(RLang::GetInstance().Translate(kNotAvailableMessage), kBottomEdge);
}

void RGUIBaseFileList::BuildSortMenu(RGUIControl* /*anchor*/) { ShowNotAvailable(); }
void RGUIBaseFileList::ShowRecoverableItems(RGUIControl* /*anchor*/) { ShowNotAvailable(); }

bool RGUIBaseFileList::OpenMap(const std::u16string& /*path*/) {
  ShowNotAvailable();
  return false;
}

bool RGUIBaseFileList::ShowOpenFileDialog() {
  ShowNotAvailable();
  return false;
}

void RGUIBaseFileList::CreateNewMap() { ShowNotAvailable(); }
void RGUIBaseFileList::CreateNewFolder() { ShowNotAvailable(); }
void RGUIBaseFileList::DeleteItems(RGUIControl* /*row*/) { ShowNotAvailable(); }
void RGUIBaseFileList::ExportItems(RGUIControl* /*row*/) { ShowNotAvailable(); }

bool RGUIBaseFileList::OnCommand(int id, RGUIControl* /*sender*/, void*, void*) {
  if (id != kRefreshCommand) return false;
  ShowNotAvailable();
  return true;
}

void RGUIBaseFileList::Draw(RRectF& /*rect*/, float /*scale*/) {}
