// The working side of the font download manager: requests become
// downloads, finished downloads are checked and moved into place, and the
// user and the requester hear how it went.
#include <atomic>

#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RFileJobs.h"
#include "foundation/RLang.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RStringUtils.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RMissingGlyphTexts.h"

namespace {

using Manager = RFontDownloadManager;

// Null means that the built-in file downloader serves, so code that fetches goes through
// Downloader and not this pointer. The atomics cover only the two pointers: neither object is
// owned here, and both must outlive their use.
std::atomic<RFontDownloader*> g_downloader{nullptr};
std::atomic<RFontDownloadUserInterface*> g_ui{nullptr};

RFontDownloader& Downloader() {
  static RFontFileDownloader fileDownloader;
  // One load serves both the test and the return, so a SetDownloader call in between cannot turn a
  // tested pointer into null.
  RFontDownloader* downloader = g_downloader.load();
  return downloader ? *downloader : fileDownloader;
}

std::u16string T(const char16_t* english) { return RLang::GetInstance().Translate(english); }

void ShowMessage(const std::u16string& text) {
  // With no interface registered the text is dropped, and the download itself carries on.
  if (RFontDownloadUserInterface* ui = g_ui.load()) ui->QueueActionBarMessage(text, 1);
}

void InvalidateAllControls() {
  if (RFontDownloadUserInterface* ui = g_ui.load()) ui->InvalidateAllControls();
}

int32_t ChooseProgressDisplay() {
  RFontDownloadUserInterface* ui = g_ui.load();
  return ui ? ui->ChooseProgressDisplay() : 1;
}

// Each piece is translated by itself and then joined. With u"Failed" the English text reads
// "Download File - Done. Moving File - Failed".
std::u16string MoveMessage(const char16_t* outcome) {
  return T(u"Download File") + u" - " + T(u"Done") + u". " + T(u"Moving File") + u" - " +
         T(outcome);
}

std::u16string DownloadMessage(bool cancelled) {
  if (cancelled) {
    return T(u"Download Fonts") + u" - " + T(u"Canceled") + u". " + T(u"Try again later.");
  }
  // The last period is added here, while "Try again later." above carries its own inside the
  // lookup key. Moving either one changes the key that Translate is given.
  return T(u"Download Fonts") + u" - " + T(u"Failed") + u". " + T(u"Check connection") + u".";
}

bool ServesCurrentLanguage(const std::u16string& font) {
  return Manager::IsFontForLanguage(RLang::GetInstance().GetCurrentCode(), font);
}

void EnsureFolder(const std::u16string& folder) {
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
}

// Whether the file is the one the download location lists for the font.
bool HasListedChecksum(const std::u16string& font, const std::u16string& file) {
  // An empty checksum means that the current source does not list the font, and then no file
  // passes. The comparison is exact, so the listed digits must have the same letter case as those
  // from FileMD5Hex.
  const std::u16string checksum = Manager::GetChecksum(font);
  return !checksum.empty() && RCrypt::FileMD5Hex(file) == RStringUtils::ToUTF8(checksum);
}

}  // namespace

void RFontDownloadManager::SetDownloader(RFontDownloader* downloader) {
  g_downloader.store(downloader);
}

RFontDownloader* RFontDownloadManager::GetDownloader() { return g_downloader.load(); }

void RFontDownloadManager::SetUserInterface(RFontDownloadUserInterface* ui) { g_ui.store(ui); }

RFontDownloadUserInterface* RFontDownloadManager::GetUserInterface() { return g_ui.load(); }

void StartMissingFontsDownload() { RFontDownloadManager::GetInstance().DownloadMissingFonts(); }

std::u16string RFontDownloadManager::GetFontForAddress(const std::u16string& address) {
  RFontDownloadManager& manager = GetInstance();
  {
    RMutexLock lock(manager.m_mutex);
    // The served file may be named differently from the font. With the system source, the address
    // ending in "/NotoSansCJK-Regular.ttc" gives kCjkFont, which ends in
    // "NotoSansCJKscRegular.otf"; the file name alone would give a font that no table knows.
    for (const Source::File& file : manager.m_source.files) {
      if (manager.m_source.baseUrl + file.remotePath == address) return file.font;
    }
  }
  // Reached when the current source has no such address, for example after SetDownloadSource
  // replaced it during a download.
  return u"Fonts/FNT/" + RFile::GetFileNameWithExtension(address);
}

void RFontDownloadManager::PostCommand(int32_t id, const std::u16string& text,
                                       const std::u16string& payload) {
  RMutexLock lock(m_mutex);
  m_posted.push_back(PostedCommand{id, text, payload});
}

void RFontDownloadManager::DeliverPostedCommands() {
  std::vector<PostedCommand> posted;
  {
    RMutexLock lock(m_mutex);
    // Swapping empties the queue under the lock and lets the handlers run without it. A command
    // that a handler posts lands in the fresh m_posted and waits for the next delivery instead of
    // growing the list being walked.
    posted.swap(m_posted);
  }
  for (const PostedCommand& command : posted) {
    OnCommand(command.id, command.text.c_str(), command.payload.c_str());
  }
}

void RFontDownloadManager::ProcessQueuedDownloads() {
  // Results come first, so states and caller records are up to date before new downloads start.
  // What those starts post is delivered on the next update.
  DeliverPostedCommands();
  const std::map<std::u16string, CallerRecord> queued = CopyQueuedRequests();
  if (queued.empty()) return;
  for (const auto& [font, caller] : queued) StartFontDownload(font, caller, false);
  // Only the requests started here leave the queue: one that came in
  // meanwhile waits for the next update.
  RMutexLock lock(m_mutex);
  for (const auto& [font, caller] : queued) {
    auto it = m_queuedRequests.find(font);
    // RequestDownload overwrites the entry of the same font, so the name alone does not prove that
    // this is the request just started. An entry with another target or other ids stays queued.
    if (it != m_queuedRequests.end() && it->second == caller) m_queuedRequests.erase(it);
  }
}

void RFontDownloadManager::DownloadMissingFonts() {
  // The names are copied because StartFontDownload locks the mutex itself and writes to
  // m_fontStates, which must not happen while that map is being walked.
  std::vector<std::u16string> missing;
  {
    RMutexLock lock(m_mutex);
    for (const auto& [font, inProgress] : m_fontStates) {
      if (!inProgress) missing.push_back(font);
    }
  }
  // These downloads have no requester. The default record has a null target, so the user learns
  // the outcome from the messages alone.
  for (const std::u16string& font : missing) StartFontDownload(font, CallerRecord(), true);
}

bool RFontDownloadManager::StartFontDownload(const std::u16string& font,
                                             const CallerRecord& caller, bool forced) {
  {
    RMutexLock lock(m_mutex);
    auto it = m_fontStates.find(font);
    // The test and the marking below share one hold of the lock, so two unforced calls for one
    // font cannot both get past this point.
    if (it != m_fontStates.end() && it->second && !forced) return true;
    m_fontStates[font] = true;
  }
  const std::u16string address = GetDownloadUrl(font);
  // Under the system source kCjkFontTrueType has a local path but no address, so it ends here.
  // FailDownload also turns the state just set to true back to false.
  if (GetLocalPath(font).empty() || address.empty()) {
    // Nothing to fetch from this location: the requester must not wait.
    FailDownload(font, caller, false);
    return true;
  }
  StartDownload(font, address, caller);
  return true;
}

void RFontDownloadManager::StartDownload(const std::u16string& font,
                                         const std::u16string& address,
                                         const CallerRecord& caller) {
  const std::u16string temporary = GetTemporaryDownloadPath(font);
  const std::u16string downloadFolder = RFile::GetFolderPath(temporary);
  EnsureFolder(downloadFolder);
  EnsureFolder(RFile::GetFolderPath(GetDownloadedFontPath(font)));
  // Leftovers of an earlier attempt go first under both possible names, here
  // "NotoSansCJKscRegular.otf" and, for the system source, "NotoSansCJK-Regular.ttc", so that an
  // old file cannot be taken for the new one.
  RFile::DeleteFile(temporary);
  // The downloader names its file after the address, which may differ.
  RFile::DeleteFile(
      RFile::CombinePath(downloadFolder, RFile::GetFileNameWithExtension(address)));

  RFontDownloadRequest request;
  request.address = address;
  request.destinationFolder = downloadFolder;
  request.displayKind = ChooseProgressDisplay();
  // Only a font that the current language needs gets its own title and cancel text; for others the
  // request keeps its defaults.
  if (ServesCurrentLanguage(font)) {
    request.title = T(u"Downloading Language Fonts...");
    request.cancelText = T(u"Cancel Download");
  }
  // The caller is stored under the address because the downloader's reports carry the address and
  // not the font.
  SetDownloadInfo(address, caller);
  RFontDownloadManager* self = this;
  const bool started = Downloader().StartDownload(
      request, [self](int32_t id, const std::u16string& text, const std::u16string& file) {
        // The callback only queues, so the handlers run in DeliverPostedCommands whichever thread
        // reports. Capturing the manager is sound because the single instance is a function-local
        // static.
        self->PostCommand(id, text, file);
      });
  // A refused start takes the same route as a later failure: OnDownloadFailed finds the caller
  // stored above, removes it and reports.
  if (!started) PostCommand(kDownloadFailed, address, u"");
}

bool RFontDownloadManager::OnCommand(int32_t id, const char16_t* text, const char16_t* payload) {
  if (id < kDownloadFinished || id > kMoveCanceled) return false;
  // The download target gets its copy before the text is tested, so it hears of a command even
  // when false is returned for a null text.
  RReceiverHooks::PostMessageId(GetFontDownloadTarget(), id);
  // Ids 90 to 93 need an address or path in the text. 94 and 95 ignore it and may come with null.
  if (text == nullptr && id <= kMoveFinished) return false;
  switch (id) {
    case kDownloadFinished:
      OnDownloadFinished(text, payload ? payload : u"");
      break;
    case kDownloadFailed:
      OnDownloadFailed(text);
      break;
    case kDownloadCanceled:
      OnDownloadCanceled(text);
      break;
    case kMoveFinished:
      OnMoveFinished(text);
      break;
    case kMoveFailed:
      ShowMessage(MoveMessage(u"Failed"));
      break;
    default:
      // After the range test above only kMoveCanceled can get here. A new id inside the range
      // would need its own case.
      ShowMessage(MoveMessage(u"Canceled"));
      break;
  }
  return true;
}

// A file that is not the listed one never reaches its place: it is
// deleted and counts as a failed download, so that it is not loaded,
// found bad, deleted and fetched again without end.
void RFontDownloadManager::OnDownloadFinished(const std::u16string& address,
                                              const std::u16string& file) {
  const std::u16string font = GetFontForAddress(address);
  const std::u16string finalPath = GetDownloadedFontPath(font);
  EnsureFolder(RFile::GetFolderPath(finalPath));
  // An empty path counts as a failure too, but leaves nothing to delete.
  if (file.empty() || !HasListedChecksum(font, file)) {
    if (!file.empty()) RFile::DeleteFile(file);
    OnDownloadFailed(address);
    return;
  }
  if (!StartMoveIntoPlace(file, finalPath)) ShowMessage(MoveMessage(u"Failed"));
  const CallerRecord caller = GetDownloadInfo(address);
  // finishedId tells that the download passed its check and the move was requested, not that the
  // font is in place. The state stays true until OnMoveFinished erases it.
  RReceiverHooks::PostMessageId(caller.target, caller.finishedId);
  RemoveDownloadInfo(address);
}

bool RFontDownloadManager::StartMoveIntoPlace(const std::u16string& file,
                                              const std::u16string& finalPath) {
  RFontDownloadManager* self = this;
  auto* request = new RFileMoveRequest();
  request->source = file;
  request->target = finalPath;
  request->replace = true;
  request->finishedId = kMoveFinished;
  request->failedId = kMoveFailed;
  request->cancelledId = kMoveCanceled;
  // Across file systems the font is copied with progress before the
  // download goes.
  request->copyWhenMoveFails = true;
  request->showMessages = true;
  // The manager is no receiver: its own queue takes the end, once.
  request->report = [self](int32_t id, const std::u16string&, const std::u16string& target) {
    // The target path travels as the command's text, from which OnMoveFinished works out the font.
    self->PostCommand(id, target, u"");
  };
  return RFile::StartMoveRequest(request, false);
}

void RFontDownloadManager::OnMoveFinished(const std::u16string& path) {
  // This works because each local path in kFonts ends in the same file name as its asset:
  // ".../fonts/NotoSansCJKscRegular.otf" gives back kCjkFont.
  const std::u16string font = u"Fonts/FNT/" + RFile::GetFileNameWithExtension(path);
  {
    RMutexLock lock(m_mutex);
    // No entry means neither running nor missing, so DownloadMissingFonts no longer picks the font
    // up.
    m_fontStates.erase(font);
  }
  // Only the texts that lacked a glyph can change with the new font: they
  // are laid out again, not every control of the program.
  RMissingGlyphTexts::RelayoutAll();
}

void RFontDownloadManager::OnDownloadFailed(const std::u16string& address) {
  // The record is copied before it is removed, since FailDownload still needs its target and ids.
  const CallerRecord caller = GetDownloadInfo(address);
  RemoveDownloadInfo(address);
  FailDownload(GetFontForAddress(address), caller, false);
}

void RFontDownloadManager::OnDownloadCanceled(const std::u16string& address) {
  const CallerRecord caller = GetDownloadInfo(address);
  RemoveDownloadInfo(address);
  FailDownload(GetFontForAddress(address), caller, true);
}

void RFontDownloadManager::FailDownload(const std::u16string& font, const CallerRecord& caller,
                                        bool cancelled) {
  // False marks the font as missing, which lets DownloadMissingFonts try it again.
  SetFontState(font, false);
  if (ServesCurrentLanguage(font)) {
    // English has no entry in kLanguageFonts, so it needs no downloaded font. The switch comes
    // before DownloadMessage, whose words are translated on the spot and would otherwise be in a
    // language whose font has just failed to arrive.
    RLang::GetInstance().LoadLanguage(RLang::kEnglish);
    InvalidateAllControls();
  }
  ShowMessage(DownloadMessage(cancelled));
  RReceiverHooks::PostMessageId(caller.target, cancelled ? caller.cancelledId : caller.failedId);
}
