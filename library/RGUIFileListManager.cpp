#include "library/RGUIFileListManager.h"

#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIPageFlipper.h"
#include "library/RGUILocalFileList.h"

RGUIFileListManager::RGUIFileListManager(bool bUseDPI) : RGUIControl(kType, bUseDPI) {}

void RGUIFileListManager::BuildParts(RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                                     const std::u16string& folderName,
                                     const std::u16string& enumerationName, bool useDpi) {
  if (pFlipper != nullptr) return;
  pEditor = editor;
  pWizard = wizard;
  sEnumerationName = enumerationName;
  pFlipper = new RGUIPageFlipper(useDpi);
  AddChild(pFlipper);
  auto* local = new RGUILocalFileList(this, editor, wizard, folderName, enumerationName, useDpi);
  pFlipper->AddPage(local);
  pFlipper->SetCurrentPage(0);
  InvalidateAll(false);
}

RGUIBaseFileList* RGUIFileListManager::GetCurrentPage() const {
  if (pFlipper == nullptr || !IsControlAlive(pFlipper)) return nullptr;
  return dynamic_cast<RGUIBaseFileList*>(pFlipper->GetCurrentPage());
}

void RGUIFileListManager::RebuildAllLists() {
  if (pFlipper == nullptr || !IsControlAlive(pFlipper)) return;
  for (int i = 0; i < pFlipper->GetChildCount(); ++i) {
    if (auto* page = dynamic_cast<RGUIBaseFileList*>(pFlipper->GetChild(i))) page->RequestReload();
  }
}

bool RGUIFileListManager::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                      bool /*fromParent*/) {
  if (event == nullptr || !bVisible || pFlipper == nullptr) return false;
  return pFlipper->HandleInput(ControlRectIn(*this, rect, scale), scale, event, true);
}

void RGUIFileListManager::Draw(RRectF& rect, float scale) {
  if (!IsShown() || pFlipper == nullptr) return;
  RRectF own = ControlRectIn(*this, rect, scale);
  pFlipper->Draw(own, scale);
}

void RGUIFileListManager::Update() {
  if (pFlipper != nullptr) {
    pFlipper->SetPosition(0, 0);
    pFlipper->SetSize(iWidth, iHeight);
  }
  RGUIControl::Update();
}

bool RGUIFileListManager::Tick() {
  const bool result = RGUIControl::Tick();
  if (pFlipper != nullptr) pFlipper->Tick();
  return result;
}
