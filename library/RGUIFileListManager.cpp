#include "library/RGUIFileListManager.h"

namespace {
constexpr int kLocalFileListType = 77;
constexpr int kFileListManagerType = 79;
}  // namespace

RGUIFileList::RGUIFileList(bool bUseDPI) : RGUIControl(kLocalFileListType, bUseDPI) {}

// No map can be opened or saved yet.
bool RGUIFileList::OpenMap(const std::u16string& /*path*/) { return false; }
bool RGUIFileList::AutoSave(int /*reason*/) { return false; }
void RGUIFileList::Draw(RRectF& /*rect*/, float /*scale*/) {}
bool RGUIFileList::OnCommand(int, RGUIControl*, void*, void*) { return false; }

RGUIFileListManager::RGUIFileListManager(bool bUseDPI)
    : RGUIControl(kFileListManagerType, bUseDPI) {}

void RGUIFileListManager::Draw(RRectF& /*rect*/, float /*scale*/) {}
bool RGUIFileListManager::OnCommand(int, RGUIControl*, void*, void*) { return false; }
