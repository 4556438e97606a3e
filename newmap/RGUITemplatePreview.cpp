// The template tile's parts, paths, loading steps, posted results and menu.
#include "newmap/RGUITemplatePreview.h"

#include <cstdlib>
#include <utility>

#include "cloud/RUrlDownloader.h"
#include "foundation/RAppClock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RTemplateFiles.h"

namespace {

// Runs the life of one template tile as a chain of steps. iStep picks the next fetch, and each
// fetch reports back through OnCommand, which moves iStep on or notes the time of failure in
// uFailTime. Tick watches that time and, after a wait, has a worker ask whether the computer is
// online; the answer resumes the step. Downloads reach the local folder only through
// PlaceDownload. Picks from a click or the menu go to the gallery's receiver, and a missing map is
// fetched on the way.
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// The control type LiveGallery expects of the tile's direct parent.
constexpr int kPanelType = 7;

}  // namespace

RGUITemplatePreview::RGUITemplatePreview(const std::u16string& name,
                                         const std::u16string& assetPath,
                                         const std::u16string& webPath, bool bUseDPI)
    : RGUIControl(kType, bUseDPI), sName(name), sAssetPath(assetPath), sWebPath(webPath) {
  // Set before BuildParts, because HeaderLoad copies this declaration into the document that
  // replaces the header.
  header.SetDeclaration(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  BuildParts();
}

RGUITemplatePreview::~RGUITemplatePreview() = default;

RGUIControl* RGUITemplatePreview::Create(bool bUseDPI) {
  return new RGUITemplatePreview(u"", u"", u"", bUseDPI);
}

// Creates the children first, since ApplySkin and the posted results use them without a null
// check. It then shows what is already on disk and only at the end starts the steps that may go to
// the web.
void RGUITemplatePreview::BuildParts() {
  uFailTime = 0;
  iStep = 0;
  fLastWidth = fLastHeight = 0;
  iInitialImageState = -1;
  pImage = new RGUIImageView(bUseDPI);
  pImage->SetStretchImage(true);
  AddChild(pImage);
  pBusy = new RGUIBusy(bUseDPI);
  pBusy->iProgress = 0;
  AddChild(pBusy);
  pIcon = new RGUIImageView(bUseDPI);
  pIcon->SetResourceImage(kDownloadIcon);
  AddChild(pIcon);
  pMenuButton = new RGUIButton(kMenuButton, this, nullptr, bUseDPI);
  pMenuButton->SetCurrentResource(u"");
  pMenuButton->SetIcon(u"Icons/Simple/64x64/3DotVertical");
  AddChild(pMenuButton);
  shape.SetTypeAndCorners(RGUIShape::kRoundRect, 5, 0, 0, 0);
  shape.bDoShadow = true;
  shape.fFrameThickness = DpiScaleX(2);
  shape.pathShadow.SetLineWidth(DpiScaleX(4));
  shape.rPadding = {DpiScaleX(-1), DpiScaleX(-1), DpiScaleX(1), DpiScaleX(1)};
  cornerFlag.SetFade(true);

  // The local header wins, as it may be newer than the one among the assets, which serves only
  // when the local one can't be loaded.
  if (!HeaderLoad(GetLocalHeaderPath())) {
    std::u16string text;
    if (RFile::AssetExists(GetAssetHeaderPath()) &&
        RFile::ReadAssetText(GetAssetHeaderPath(), text)) {
      header.Parse(text);
    }
  }
  // The outcome arrives later as a command. Without a local picture iInitialImageState stays -1,
  // which HeaderChangeCheck tells apart from 0, a picture that failed to load.
  if (RFile::FileExists(GetLocalPreviewPath())) {
    pImage->LoadImage(GetLocalPreviewPath(), u"", kLocalImageShown, kLocalImageFailed, this,
                      false, false, 0, 0);
  }
  ApplySkin();
  uFailTime = 0;
  ContinueSteps();
}

// Loads into a separate document and moves it over only on success, so a missing or unreadable
// file leaves the current header as it was.
bool RGUITemplatePreview::HeaderLoad(const std::u16string& path) {
  RXMLDocument loaded;
  loaded.SetDeclaration(header.GetDeclaration());
  if (!RFile::FileExists(path) || !loaded.LoadFile(path)) return false;
  header = std::move(loaded);
  return true;
}

// ---------------------------------------------------------------------------
// Paths.

std::u16string RGUITemplatePreview::GetAssetHeaderPath() const { return sAssetPath + u"/Header.xml"; }

std::u16string RGUITemplatePreview::GetAssetArchivePath() const {
  return sAssetPath + u"/" + sName + u".nodl";
}

// Only the name is URL-encoded; sWebPath is used as it stands.
std::u16string RGUITemplatePreview::GetArchiveUrl() const {
  return sWebPath + u"/" + RStringUtils::URLEncodeW(sName) + u".nodl";
}

std::u16string RGUITemplatePreview::GetLocalFolder() const {
  // The asset path is "Templates/<category>/<name>"; this system's
  // separator is '/' (the data folder's Templates sits where the asset
  // folder's name says).
  return RFile::GetAppDataFolder() + u"/" + sAssetPath;
}

std::u16string RGUITemplatePreview::GetLocalHeaderPath() const { return GetLocalFolder() + u"/Header.xml"; }

std::u16string RGUITemplatePreview::GetLocalArchivePath() const {
  return GetLocalFolder() + u"/" + sName + u".nodl";
}

std::u16string RGUITemplatePreview::GetLocalPreviewPath() const {
  return GetLocalFolder() + u"/Preview.jpg";
}

// Drops a leading "Templates/", so "Templates/City/Plaza" lands in "City/Plaza" below the incoming
// folder. A path without that prefix is kept whole.
std::u16string RGUITemplatePreview::GetIncomingFolder() const {
  const std::u16string prefix = u"Templates/";
  const std::u16string below =
      sAssetPath.rfind(prefix, 0) == 0 ? sAssetPath.substr(prefix.size()) : sAssetPath;
  return RTemplateFiles::GetIncomingFolder() + u"/" + below;
}

// Reads an optional sign and then digits up to the first other character: "12" and a line break
// give 12, "(7)" gives -7, and empty text gives 0. Leading blanks are not skipped, so they also
// give 0.
int64_t RGUITemplatePreview::ReadLocalRevision() const {
  const std::string text =
      RStringUtils::ToUTF8(RFile::ReadTextFileString(GetLocalFolder() + u"/revision.txt"));
  size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '(')) {
    negative = true;
    ++at;
  } else if (at < text.size() && text[at] == '+') {
    ++at;
  }
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
  const int64_t signedValue = static_cast<int64_t>(value);
  return negative ? -signedValue : signedValue;
}

// The folder is created first, as a template that was never fetched may have none yet.
bool RGUITemplatePreview::WriteLocalRevision(uint64_t value) const {
  RFile::CreateFolderTree(GetLocalFolder());
  return RTemplateFiles::WriteRevision(GetLocalFolder() + u"/revision.txt", value);
}

// The archive is tested again only when its size or time differs from the last tested file; a
// failed answer is kept as well. uValidSize starts at 0 and empty files return early, so the first
// file with content is sure to be tested.
bool RGUITemplatePreview::IsLocalMapValid() const {
  const std::u16string path = GetLocalArchivePath();
  if (sName.empty() || !RFile::FileExists(path)) return false;
  const uint64_t size = RFile::GetFileSize64(path);
  if (size == 0) return false;
  const int64_t time = RFile::GetModifiedTime(path);
  if (size != uValidSize || time != tValidTime) {
    uValidSize = size;
    tValidTime = time;
    bValid = ArchiveTest(path);
  }
  return bValid;
}

// ---------------------------------------------------------------------------
// Steps.

void RGUITemplatePreview::ContinueSteps() {
  // Disarms the retry in Tick until the step started here fails in its turn.
  uFailTime = 0;
  switch (iStep) {
    case 0:
      LoadOrDownloadHeader();
      break;
    case 1:
      LoadOrDownloadPreview();
      break;
    case 2:
      // Steps back so that the increment after a successful download lands on 2 again and not on
      // 3.
      iStep = 1;
      LoadOrDownloadPreview();
      break;
    case 3:
      // A retry at this step repeats the whole pick, including the message to the receiver.
      SelectOrDownload();
      break;
    default:
      break;
  }
}

// The result comes back to OnCommand under one of the two ids; on success data2 holds the path of
// the downloaded file.
void RGUITemplatePreview::Download(const std::u16string& file, int successId, int failureId) {
  UrlDownloadRequest request;
  request.url = sWebPath + u"/" + file;
  request.folder = GetIncomingFolder();
  // Small files start over: a leftover of an older revision must not pass
  // for the new one.
  request.restart = RFile::GetExtension(file) == u"xml";
  request.successId = successId;
  request.failureId = failureId;
  request.target = this;
  request.progressControl = pBusy;
  StartUrlDownload(std::move(request), 0, u"");
}

// A result without a path counts as a failed download.
bool RGUITemplatePreview::PlaceDownload(const void* downloadedPath, const std::u16string& target) {
  if (!downloadedPath) return false;
  return RTemplateFiles::PlaceDownloaded(static_cast<const char16_t*>(downloadedPath), target);
}

// Fetches the header only when the local revision is behind: 3 against 5 downloads, 5 against 5
// does not. In the second case kHeaderReady is posted without data, so both ways continue in
// OnCommand. Posting also keeps the check from running inside the constructor, which gets here
// through BuildParts.
void RGUITemplatePreview::LoadOrDownloadHeader() {
  const uint64_t current = RSettings::GetInt64(u"Templates", u"Revision", u"uCurrentRevision", 0);
  if (static_cast<uint64_t>(ReadLocalRevision()) < current) {
    Download(u"Header.xml", kHeaderReady, kHeaderFailed);
  } else {
    RInput::PostMessageId(this, kHeaderReady);
  }
}

void RGUITemplatePreview::LoadOrDownloadPreview() {
  Download(u"Preview.jpg", kPreviewDownloaded, kPreviewFailed);
}

// Expects the tile inside a panel and that panel inside the gallery. Both are checked for life and
// type before the cast; a tile that sits elsewhere gets null, and its callers then do nothing.
RGUITemplateManager* RGUITemplatePreview::LiveGallery() const {
  if (!parent || !IsControlAlive(parent, kPanelType)) return nullptr;
  RGUIControl* gallery = parent->parent;
  if (!gallery || !IsControlAlive(gallery, RGUITemplateManager::kType)) return nullptr;
  return static_cast<RGUITemplateManager*>(gallery);
}

// The tile stays disabled and dimmed until DownloadEnded restores it. HandleInput ignores a
// disabled tile, so another click can't start a second download of the same map.
void RGUITemplatePreview::StartMapDownload() {
  UrlDownloadRequest request;
  request.url = GetArchiveUrl();
  request.folder = GetIncomingFolder();
  request.successId = kMapDownloaded;
  request.failureId = kMapFailed;
  request.target = this;
  request.progressControl = pBusy;
  StartUrlDownload(std::move(request), 0, u"");
  SetDisabled(true, false);
  pImage->SetAlpha(200);
}

// Posts the selection with the local path even when the map is not there yet, so the receiver may
// hold a path whose file is still being downloaded.
void RGUITemplatePreview::SelectOrDownload() {
  RGUITemplateManager* gallery = LiveGallery();
  if (!gallery) return;
  gallery->ClearHighlights();
  SetHighlighted(true);
  RInput::PostMessageFromStr(gallery->GetReceiver(), gallery->GetSelectionId(), this,
                             GetLocalArchivePath());
  if (IsLocalMapValid()) {
    ScrollIntoView();
  } else {
    StartMapDownload();
  }
}

// Unlike SelectOrDownload, this tells the receiver only about a valid map. When a download has to
// start instead, its end does not activate the template; the user has to open it again.
void RGUITemplatePreview::OpenOrDownload() {
  RGUITemplateManager* gallery = LiveGallery();
  if (!gallery) return;
  if (IsLocalMapValid()) {
    gallery->ClearHighlights();
    SetHighlighted(true);
    RInput::PostMessageFromStr(gallery->GetReceiver(), gallery->GetActivationId(), this,
                               GetLocalArchivePath());
    ScrollIntoView();
  } else {
    StartMapDownload();
  }
}

// Compares the header in memory with the one now on disk. If tModificationTime grew, say from 100
// to 200, or the picture is missing, the local map is deleted and the picture fetched. iStep goes
// up first, so ContinueSteps moves on to the picture and does not ask for the header again.
void RGUITemplatePreview::HeaderChangeCheck() {
  ++iStep;
  uFailTime = 0;
  // With this on disk the next LoadOrDownloadHeader finds the tile up to date and skips the
  // download.
  WriteLocalRevision(RSettings::GetInt64(u"Templates", u"Revision", u"uCurrentRevision", 0));
  // Must be read before HeaderLoad, which replaces the header.
  const int64_t old = header.GetRoot().GetAttributeInt64(u"tModificationTime", 0);
  HeaderLoad(GetLocalHeaderPath());
  const int64_t now = header.GetRoot().GetAttributeInt64(u"tModificationTime", 0);
  const bool changed = now > old || !RFile::FileExists(GetLocalPreviewPath());
  if (changed) {
    // The next pick fetches the new map.
    RFile::DeleteFile(GetLocalArchivePath());
    ContinueSteps();
    return;
  }
  // The picture exists but could not be shown, so it is fetched again although the header is
  // unchanged.
  if (iInitialImageState == 0) {
    iStep = 1;
    ContinueSteps();
  } else {
    // ContinueSteps has no case for 4, so the tile rests here.
    iStep = 4;
  }
}

// ---------------------------------------------------------------------------
// Results.

void RGUITemplatePreview::SetStateIcon(bool caution) {
  bCautionIcon = caution;
  pIcon->SetResourceImage(caution ? kCautionIcon : kDownloadIcon);
  fLastWidth = 0;  // the icon's colour follows it
}

void RGUITemplatePreview::EnableWithFullAlpha() {
  SetDisabled(false, false);
  pImage->SetAlpha(255);
}

void RGUITemplatePreview::DownloadEnded(bool failed, uint64_t now) {
  if (failed) {
    // iStep stays where it is, so the retry repeats the step that failed.
    uFailTime = now;
  } else {
    ++iStep;
    uFailTime = 0;
  }
  pBusy->iProgress = 0;
  EnableWithFullAlpha();
  SetStateIcon(failed);
  Invalidate();
}

void RGUITemplatePreview::ColoursFromHeader() {
  const RColorRGBA c = header.GetRoot().GetAttributeColor(u"cBackgroundColor", {0, 0, 0, 255});
  shape.SetBackColor(c);
  shape.SetFrameColor(c);
  RColorRGBA inverse = c.Inverted();
  // Keeps the menu icon opaque whatever alpha the header's colour has.
  inverse.a = 255;
  pMenuButton->SetIconColor(inverse);
}

void RGUITemplatePreview::StartOnlineProbe() {
  // One probe at a time: later calls return here until kOnline or kOffline clears the flag.
  if (std::exchange(bProbeRunning, true)) return;
  RProcessRequest request;
  // The answer reaches the tile only while it lives: posts to a receiver
  // that is gone are dropped.
  RInput* tile = this;
  request.procedure = [tile](RProcessInterface::Key job, void*) {
    const bool online = RDevice::HasInternetConnection();
    RInput::PostMessageId(tile, online ? kOnline : kOffline);
    RProcessInterface::SetState(job, RProcessInterface::kFinished);
  };
  // No answer will come from a job that did not start, so the flag is cleared here; otherwise the
  // tile could never probe again.
  if (!StartBackgroundTask(request)) bProbeRunning = false;
}

// Takes the results of downloads, image loads and the probe, as well as the menu's commands. A
// download that fails its check calls this method again with the matching failure id, so a bad
// file and a broken transfer end the same way.
bool RGUITemplatePreview::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  (void)sender;
  (void)data1;
  const uint64_t now = static_cast<uint64_t>(RAppClock::GetFrameTime());
  switch (id) {
    case RGUIBusy::kProgressCommand:
      return pBusy->OnCommand(id, sender, data1, data2);
    case kLocalImageShown:
      iInitialImageState = 1;
      ColoursFromHeader();
      EnableWithFullAlpha();
      SetStateIcon(false);
      Invalidate();
      return true;
    case kLocalImageFailed:
      iInitialImageState = 0;
      EnableWithFullAlpha();
      SetStateIcon(true);
      // Goes back to the header step with iInitialImageState at 0, which makes HeaderChangeCheck
      // fetch the picture even if nothing else changed.
      iStep = 0;
      ContinueSteps();
      return true;
    case kImageShown:
      ++iStep;
      uFailTime = 0;
      ColoursFromHeader();
      EnableWithFullAlpha();
      SetStateIcon(false);
      Invalidate();
      return true;
    case kImageFailed:
      uFailTime = now;
      // After a preview download the step is 2; going back to 1 makes the retry download the
      // picture again and not just reload the same file.
      --iStep;
      EnableWithFullAlpha();
      SetStateIcon(true);
      return true;
    case kPreviewDownloaded:
      if (!PlaceDownload(data2, GetLocalPreviewPath())) return OnCommand(kPreviewFailed, nullptr, nullptr, nullptr);
      // Moves the step from 1 to 2 before the load starts; kImageShown then takes it to 3.
      DownloadEnded(false, now);
      pImage->LoadImage(GetLocalPreviewPath(), u"", kImageShown, kImageFailed, this, false, false,
                        0, 0);
      return true;
    case kPreviewFailed:
      DownloadEnded(true, now);
      return true;
    case kMapDownloaded:
      if (!PlaceDownload(data2, GetLocalArchivePath())) return OnCommand(kMapFailed, nullptr, nullptr, nullptr);
      DownloadEnded(false, now);
      return true;
    case kMapFailed:
      DownloadEnded(true, now);
      RInput::QueueActionBarMessage(Tr(u"Check connection"), 0);
      return true;
    case kHeaderReady:
      // A header that came from the web is checked before it is used.
      if (data2 && !PlaceDownload(data2, GetLocalHeaderPath())) {
        return OnCommand(kHeaderFailed, nullptr, nullptr, nullptr);
      }
      HeaderChangeCheck();
      return true;
    case kHeaderFailed:
      // With a readable local header the tile makes do with its local picture, and no failure is
      // noted at this point.
      if (HeaderLoad(GetLocalHeaderPath())) {
        pImage->LoadImage(GetLocalPreviewPath(), u"", kImageShown, kImageFailed, this, false,
                          false, 0, 0);
        return true;
      }
      DownloadEnded(true, now);
      return true;
    case kOnline:
      bProbeRunning = false;
      // Checked again because another command may have cleared the failure while the probe ran.
      if (uFailTime != 0) ContinueSteps();
      return true;
    case kOffline:
      bProbeRunning = false;
      // Starts the wait over, so an offline computer is probed again only after another full
      // delay.
      if (uFailTime != 0) uFailTime = now;
      return true;
    case kMenuButton:
      ShowMenu();
      return true;
    case kMenuDownload:
      SelectOrDownload();
      return true;
    case kMenuCreate:
      OpenOrDownload();
      return true;
    case kMenuRemove:
      // Only the map goes; header and picture stay, and the next Update shows the download mark
      // again.
      RFile::DeleteFile(GetLocalArchivePath());
      Invalidate();
      return true;
    default:
      return false;
  }
}

void RGUITemplatePreview::ShowMenu() {
  auto* menu = new RGUIContextMenu(bUseDPI);
  if (IsLocalMapValid()) {
    menu->AddItem(u"Icons/Simple/64x64/ZeraVur", Tr(u"Create"), kMenuCreate, this, true);
    // Remove is offered only when the assets hold no archive of this template.
    if (!RFile::AssetExists(GetAssetArchivePath()))
      menu->AddItem(u"Icons/Simple/64x64/ThinX", Tr(u"Remove"), kMenuRemove, this, true);
  } else {
    menu->AddItem(kDownloadIcon, Tr(u"Download"), kMenuDownload, this, true);
  }
  menu->SetTextHeight(bUseDPI ? DpiScaleY(20) : 20.0f);
  menu->Show(pMenuButton, true);
}

bool RGUITemplatePreview::Tick() {
  if (uFailTime != 0) {
    const uint64_t now = static_cast<uint64_t>(RAppClock::GetFrameTime());
    // Gives 11000 to 14999, drawn anew on each tick. Within that range the start is a matter of
    // chance, so tiles that failed together tend not to retry together.
    const uint64_t wait = 10000 + static_cast<uint64_t>(1000 + std::rand() % 4000);
    // The probe blocks for seconds: a worker asks, the answer is posted.
    if (now - uFailTime > wait) StartOnlineProbe();
  }
  return RGUIControl::Tick();
}
