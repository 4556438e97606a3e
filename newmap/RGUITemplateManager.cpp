// The template gallery's parts, its two downloads, commands and tick.
#include "newmap/RGUITemplateManager.h"

#include "cloud/RUrlDownloader.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanelWithFadeMargins.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RUserMessages.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RTemplateFiles.h"

namespace {

// Keeps the template gallery supplied with an index and reacts to its buttons and download
// results. Refresh first builds from what is at hand, then asks for the revision. A good revision
// answer starts the index download, and a good index answer reloads the local copy and rebuilds
// all categories. Both downloads report back through OnCommand, which clears the matching running
// flag and stamps the time that Tick measures its retries from. The control vectors are parallel,
// one slot per category, so they are emptied and refilled together.
uint64_t Now() { return static_cast<uint64_t>(RAppClock::GetFrameTime()); }

}  // namespace

RGUITemplateManager::RGUITemplateManager(int selectionId, int activationId, RInput* receiver,
                                         bool bUseDPI)
    : RGUIPanel(bUseDPI),
      iSelectionId(selectionId),
      iActivationId(activationId),
      pReceiver(receiver) {
  index.SetDeclaration(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  BuildParts();
}

RGUITemplateManager::~RGUITemplateManager() = default;

RGUIControl* RGUITemplateManager::Create(bool bUseDPI) {
  return new RGUITemplateManager(0, 0, nullptr, bUseDPI);
}

void RGUITemplateManager::CopyGallery(RGUIControl& target, const RGUIControl& source) {
  target.CopyFrom(&source);
}

void RGUITemplateManager::BuildParts() {
  bRevisionDownloadRunning.store(false);
  bIndexDownloadRunning.store(false);
  uRevision = 0;
  bScrollToTopRequest = true;
  pFirstNewTile = nullptr;
  ctControlType = kType;
  fLastWidth = fLastHeight = 0;
  SetRenderCallbacks(this, 1, nullptr, 0);
  NewBusy();
  SetAllowHorizontalScroll(false);
  SetAllowVerticalScroll(true);
  ApplySkin();
}

void RGUITemplateManager::NewBusy() {
  pBusy = new RGUIBusy(bUseDPI);
  AddChild(pBusy);
}

// Can be called repeatedly: with an index loaded and panels built it only asks for the revision
// again, and that request is dropped while one is still running.
void RGUITemplateManager::Refresh() {
  bScrollToTopRequest = true;
  // Shown without a connection the gallery still shows what it has at
  // once (the loaded index, else the local one, else the built-in one);
  // the web's answers rebuild it later.
  if (!index.IsLoaded()) {
    UseLocalOrBuiltInIndex();
  } else if (panels.empty()) {
    BuildCategories(u"", &index.GetRoot());
    InvalidateAll(true);
  }
  DownloadRevision();
}

// The vectors hold pointers to child controls, so they are emptied together with the children.
// Afterwards the busy control is the only part this method has put back, and pBusy points to the
// new one.
void RGUITemplateManager::ClearAndShowBusy() {
  RemoveAllChildren();
  titles.clear();
  moreButtons.clear();
  headers.clear();
  toggleButtons.clear();
  panels.clear();
  entryCounts.clear();
  expandedFlags.clear();
  keys.clear();
  pFirstNewTile = nullptr;
  NewBusy();
  ApplySkin();
}

bool RGUITemplateManager::StartDownload(const std::u16string& file, int successId,
                                        int failureId) {
  UrlDownloadRequest request;
  request.url = RTemplateFiles::GetWebBase() + file;
  request.folder = RTemplateFiles::GetIncomingFolder();
  // Small files: a leftover must not pass for the new one.
  request.restart = true;
  request.successId = successId;
  request.failureId = failureId;
  // Results arrive as OnCommand calls on this gallery with the given ids; on success, data2
  // carries the path of the downloaded file.
  request.target = this;
  request.progressControl = pBusy;
  return StartUrlDownload(std::move(request), 0, u"");
}

void RGUITemplateManager::DownloadRevision() {
  // The exchange tests and sets the flag in one step, so a second call while a request is running
  // does nothing.
  if (bRevisionDownloadRunning.exchange(true)) return;
  StartDownload(u"revision.txt", kRevisionDone, kRevisionFailed);
}

void RGUITemplateManager::DownloadIndex() {
  // A revision of 0 counts as unknown, so no index is fetched before a revision has been read.
  if (uRevision == 0 || bRevisionDownloadRunning.load() || bIndexDownloadRunning.load()) return;
  bIndexDownloadRunning.store(true);
  StartDownload(u"index.xml", kIndexDone, kIndexFailed);
}

void RGUITemplateManager::LoadLocalIndex() {
  const std::u16string folder = RTemplateFiles::GetLocalFolder();
  const std::u16string path = folder + u"/index.xml";
  // Parsed into a separate document and moved over only on success, so a missing or broken file
  // leaves the current index and its controls untouched.
  RXMLDocument loaded;
  loaded.SetDeclaration(index.GetDeclaration());
  if (!RFile::FileExists(path) || !loaded.LoadFile(path)) return;
  index = std::move(loaded);
  ClearAndShowBusy();
  // Extraction comes before the build, so the stale-folder sweep at the end of BuildCategories
  // sees the extracted folders too.
  RFile::ExtractAsset(u"Templates", folder, false);
  BuildCategories(u"", &index.GetRoot());
  InvalidateAll(true);
}

void RGUITemplateManager::UseLocalOrBuiltInIndex() {
  const std::u16string folder = RTemplateFiles::GetLocalFolder();
  const std::u16string path = folder + u"/index.xml";
  // The built-in index is written only when no local one exists; a downloaded index is never
  // replaced by it here.
  if (!RFile::FileExists(path)) {
    std::u16string text;
    if (RFile::ReadAssetText(u"Templates/index.xml", text)) {
      RFile::CreateFolderTree(folder);
      RFile::WriteTextFile(path, text);
    }
  }
  LoadLocalIndex();
}

void RGUITemplateManager::ShowCheckConnection() {
  const std::u16string text = RLang::GetInstance().Translate(u"Check connection", u"");
  // The text travels as the untyped data1 of OnCommand, which takes no const pointer, hence the
  // cast.
  pBusy->OnCommand(RGUIBusy::kTextCommand, nullptr, const_cast<char16_t*>(text.c_str()),
                   nullptr);
  pBusy->Invalidate();
}

bool RGUITemplateManager::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  const std::u16string folder = RTemplateFiles::GetLocalFolder();
  switch (id) {
    case kMore:
      if (sender) AddTemplateEntries(sender->GetHiddenInfo());
      return true;
    case kToggle:
      if (sender) ToggleCategory(sender->GetHiddenInfo());
      return true;
    case kInfoTile: {
      if (!sender) return true;
      const std::u16string text = sender->GetHiddenInfo();
      // AddInfoTile stores either a link or an alert text in the hidden info; the "http" prefix
      // tells them apart. A tile with neither does nothing.
      if (RStringUtils::StartsWith(text, u"http")) {
        RWeb::LaunchDefaultBrowser(text);
      } else if (!text.empty()) {
        ShowAlertMessage(text);
      }
      return true;
    }
    case kRevisionDone: {
      const std::u16string target = folder + u"/revision.txt";
      uLastRequestTime = Now();
      // Must be cleared before DownloadIndex below, which returns at once while this flag is set.
      bRevisionDownloadRunning.store(false);
      if (!data2 ||
          !RTemplateFiles::PlaceDownloaded(static_cast<const char16_t*>(data2), target)) {
        ShowCheckConnection();
        return true;
      }
      uRevision = RTemplateFiles::ReadRevision(target);
      RSettings::SetInt64(u"Templates", u"Revision", u"uCurrentRevision", uRevision);
      // If the file gave revision 0 this call does nothing, and Tick asks for the revision again
      // after the retry time.
      DownloadIndex();
      return true;
    }
    case kRevisionFailed:
      uLastRequestTime = Now();
      bRevisionDownloadRunning.store(false);
      ShowCheckConnection();
      return true;
    case kIndexDone:
      uLastRequestTime = Now();
      bIndexDownloadRunning.store(false);
      // An index that does not parse keeps the one in use.
      if (data2 && RTemplateFiles::PlaceDownloaded(static_cast<const char16_t*>(data2),
                                                   folder + u"/index.xml")) {
        LoadLocalIndex();
        return true;
      }
      // A missing path or a refused file is treated like a failed download.
      [[fallthrough]];
    case kIndexFailed:
      uLastRequestTime = Now();
      bIndexDownloadRunning.store(false);
      ShowCheckConnection();
      // A gallery that already has an index keeps it; only an empty one falls back to the local or
      // built-in copy.
      if (!index.IsLoaded()) UseLocalOrBuiltInIndex();
      return true;
    default:
      return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}

bool RGUITemplateManager::Tick() {
  const uint64_t now = Now();
  if (uRevision == 0) {
    // The wait counts from the last answer, not from the request: after a failure at 40000 the
    // next try comes on the first tick past 55000.
    if (!bRevisionDownloadRunning.load() && now - uLastRequestTime > kRetryMs) DownloadRevision();
  } else if (!bIndexDownloadRunning.load() && !index.IsLoaded() &&
             now - uLastRequestTime > kRetryMs) {
    DownloadIndex();
  }
  return RGUIPanel::Tick();
}
