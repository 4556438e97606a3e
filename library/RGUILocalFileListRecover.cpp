// Recovering deleted maps: the Recover menu over ".Archive" and the copy
// of a chosen entry into the work folder, which the editor then opens.
#include <iterator>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUILocalFileList.h"
#include "library/RLibraryPaths.h"

using namespace RLibraryPaths;

namespace {
constexpr int kRestored = 116;
constexpr int kRestoreFailed = 117;
constexpr int kRestoreCancelled = 118;

const char16_t* TextOf(void* data) {
  return data != nullptr ? static_cast<const char16_t*>(data) : u"";
}

void SayRecoveryFailed() {
  ShowAlertMessage(RLang::GetInstance().Translate(u"Failed to recover the map."));
}
}  // namespace

void RGUILocalFileList::ShowRecoverableItems(RGUIControl* anchor) {
  RLang& lang = RLang::GetInstance();
  archiveEntries.clear();
  RFile::ListArchive(archiveEntries);
  if (archiveEntries.empty()) {
    ShowAlertMessage(lang.Translate(u"No recoverable maps."));
    return;
  }
  auto* menu = new RGUIContextMenu(bUseDPI);
  const std::u16string daysLeft = lang.Translate(u"Days Left");
  int command = kRecoverBase;
  for (const auto& [entry, mapPath] : archiveEntries) {
    const int64_t days = RFile::GetArchiveTimeLeft(entry, RFile::kArchiveKeepSeconds);
    menu->AddItem(u"Icons/Simple/64x64/Recover",
                  u"  " + BaseNameOf(mapPath) + u" (" + RStringUtils::Int64ToString(days) + u" " +
                      daysLeft + u")",
                  command++, this, true);
  }
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20);
  menu->Show(anchor != nullptr && IsControlAlive(anchor) ? anchor : this, true);
}

void RGUILocalFileList::RecoverEntry(int i) {
  if (i < 0 || i >= static_cast<int>(archiveEntries.size())) return;
  auto it = archiveEntries.begin();
  std::advance(it, i);
  // A map put back at its place meanwhile, or an entry gone, starts
  // nothing: that is said rather than left silent.
  if (RFile::CopyToTempAsync(it->first, it->second, kRestored, kRestoreCancelled,
                             kRestoreFailed, this)
          .empty())
    SayRecoveryFailed();
}

bool RGUILocalFileList::OnRecoverCommand(int id, void* data1, void* data2) {
  (void)data1;
  // The restore copy posts the archive entry, then the folder it made.
  const std::u16string restored = TextOf(data2);
  const std::u16string work = RFile::GetAppDataFolder() + u"/.TEMP";
  const bool inWork = !restored.empty() && RFile::IsInsideFolder(restored, work);
  switch (id) {
    case kRecoverButton:
      ShowRecoverableItems(pRecoverButton);
      return true;
    case kRestored:
      if (inWork && RFile::IsFolder(restored))
        OpenFromCache(restored);
      else
        SayRecoveryFailed();
      return true;
    case kRestoreFailed:
    case kRestoreCancelled:
      // What the copy finished before would only be a broken map.
      if (inWork && RFile::IsFolder(restored)) RFile::DeleteFolder(restored);
      if (id == kRestoreFailed) SayRecoveryFailed();
      return true;
    default:
      break;
  }
  if (id >= kRecoverBase && id < kCopyToOtherBase) {
    RecoverEntry(id - kRecoverBase);
    return true;
  }
  return false;
}
