// The open jobs: a map file is extracted into the loading folder and read
// from there; a cache folder left by auto-save is read from its newest
// readable timed copies. Both run on a job thread and touch the editor only
// inside the application lock (the readers take it themselves), each time
// after asking whether it still lives: it may go whenever the lock is free.
#include <algorithm>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RDocumentReadScope.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "render/RFrameHeap.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobSupport.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

// The read leaves free memory behind in the heaps of its thread and of the
// main thread (the parser's records, the read's lists, the steps' copies),
// in pages the map's later frames do not take: 3-5 MiB at 50,000 nodes,
// resident for as long as the map stays open. They go back to the system
// once the job has ended: a walk over the heaps' free blocks, some 6 ms at
// that size, on the job's thread.
void ReturnReadMemory() { RFrameHeap::ReturnFreePages(); }

constexpr int kCloseMapCommand = 3060;
constexpr char kMarkerTimeFormat[] = "%b %d, %Y %I:%M%p";
constexpr char16_t kNoCachedData[] = u"Error: Could not find cached data.";

std::u16string TempFolder(const char16_t* name) {
  return RFile::GetAppDataFolder() + u"/.TEMP/" + name;
}

std::u16string LoadingFolder() { return TempFolder(u"Loading"); }

std::u16string MarkerPath() { return LoadingFolder() + u"/loading.txt"; }

void EnsureFolder(const std::u16string& folder) {
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
}

void DeleteLoadingMarker() {
  const std::u16string marker = MarkerPath();
  if (RFile::FileExists(marker)) RFile::DeleteFile(marker);
}

// The last component as stored on disk: RFile's name helpers decode
// percent signs and cut at '?', which would misname a local file.
std::u16string LocalFileName(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// The editor's history is cleared and off while a job fills the map; false
// when the editor is gone.
bool PrepareEditor(RGUIVevoMapEditor* editor, RProcessInterface::Key job) {
  {
    RMutexLock lock(GetAppLock());
    if (!LiveMapEditor(editor)) return false;
    editor->Clear();
    editor->Disable();
  }
  RProcessInterface::SetTitle(job, TranslateJobText(u"Loading Vevo Map"));
  RProcessInterface::SetMessage(job, u"");
  return true;
}

bool LiveUnderLock(RGUIVevoMapEditor* editor) {
  RMutexLock lock(GetAppLock());
  return LiveMapEditor(editor) != nullptr;
}

// An editor queued for deletion while it loads still counts as busy, and
// a busy editor holds up the whole deletion queue: it must not stay
// loading once its job lets go. Only the flag is touched; the control is
// on its way out. Inside the application lock.
void LetGoOfGoneEditor(RGUIVevoMapEditor* editor) {
  if (editor && IsControlPendingDeletion(editor) &&
      editor->ctControlType == RGUIVevoMapEditor::kType)
    editor->SetLoading(false);
}

// The quiet ending of a job whose editor went away meanwhile.
void EndForGoneEditor(OpenMapArgs* args) {
  {
    RMutexLock lock(GetAppLock());
    LetGoOfGoneEditor(args->editor);
  }
  delete args;
}

// Files of the folder whose names start with prefix, by full path (so by
// the seconds in their names); the plain part's file when there are none.
std::vector<std::u16string> TimedCopies(const std::vector<std::u16string>& files,
                                        const std::u16string& folder, const std::u16string& prefix,
                                        const std::u16string& plain) {
  std::vector<std::u16string> found;
  for (const std::u16string& file : files) {
    if (LocalFileName(file).starts_with(prefix)) found.push_back(file);
  }
  std::sort(found.begin(), found.end());
  if (found.empty() && RFile::FileExists(folder + u"/" + plain))
    found.push_back(folder + u"/" + plain);
  return found;
}

bool ReadContent(RGUIVevoMapEditor* editor, const std::u16string& file, RProcessInterface::Key job,
                 const OpenMapArgs& args) {
  // The nodes join the editor only after the read: their views find the
  // map's cache folder through the scope.
  RDocumentReadScope scope(editor);
  return ReadMapContent(editor, file, job, args.bAutoSaveAfterLoad != 0);
}

// A header's text without its colour preset lists (the writer puts them
// together at its end): they are rebuilt from the map's palette whenever a
// map is read, so a map saved before they were filled differs there without
// any change. Empty when it cannot be read.
std::string HeaderWithoutPresets(const std::u16string& file) {
  std::string text;
  if (!RFile::ReadTextFileA(file, text)) return {};
  const size_t from = text.find("<NodeColorPresets");
  constexpr std::string_view kLast = "</SelectColorPresets>";
  const size_t to = text.find(kLast, from == std::string::npos ? 0 : from);
  if (from != std::string::npos && to != std::string::npos)
    text.erase(from, to + kLast.size() - from);
  return text;
}

// Whether the parts a reopen read are not those the map file holds: edits
// that only the cache folder keeps make the map unsaved; the copies of an
// unchanged map (its save's or its open's) hold the file's own content. A
// map file that is gone or cannot be read counts as different.
bool DiffersFromMapFile(const std::u16string& mapPath, const std::u16string& header,
                        const std::u16string& content) {
  if (!RFile::FileExists(mapPath) || !ArchiveIsSevenZip(mapPath)) return true;
  // Inside the loading folder, which the next open empties anyway.
  const std::u16string work = LoadingFolder() + u"/Compare";
  if (RFile::IsFolder(work)) RFile::DeleteFolder(work);
  bool same = RFile::CreateFolderTree(work) &&
              ArchiveExtractFiles(mapPath, work, {u"Header.xml", u"Content.xml"}) &&
              RFile::HaveSameContent(work + u"/Content.xml", content);
  if (same) {
    const std::string saved = HeaderWithoutPresets(work + u"/Header.xml");
    same = !saved.empty() && saved == HeaderWithoutPresets(header);
  }
  RFile::DeleteFolder(work);
  return !same;
}

}  // namespace

void FailOpenMapTask(const std::u16string& message, OpenMapArgs* args, RProcessInterface::Key job) {
  if (args) {
    bool gone = false;
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveMapEditor(args->editor)) {
        editor->Enable();
        RInput::PostMessageId(editor, kCloseMapCommand);
        editor->SetLoading(false);
      } else {
        // Nobody is left to be told: a failure text would only raise an
        // alert about a map no one is opening any more.
        LetGoOfGoneEditor(args->editor);
        gone = true;
      }
    }
    delete args;
    if (gone) return;
  }
  EndJobFailed(message, job);
}

bool RGUIVevoMapEditor::LoadVideo(const std::u16string& /*videoFolder*/,
                                  const std::u16string& /*cacheVideoFolder*/,
                                  RProcessInterface::Key job) {
  RProcessInterface::SetTitle(job, TranslateJobText(u"Loading Video"));
  return true;
}

void OpenMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  RGUIVevoMapEditor* editor = args->editor;
  if (!LiveUnderLock(editor)) {
    EndForGoneEditor(args);
    return;
  }
  const std::u16string loading = LoadingFolder();
  EnsureFolder(loading);
  DeleteLoadingMarker();
  const std::u16string markerTime = RTime::FormatNow(kMarkerTimeFormat);
  if (!PrepareEditor(editor, job)) {
    EndForGoneEditor(args);
    return;
  }

  const std::u16string path = args->path;
  // A save cut short may have left the map's old file beside its path.
  if (!path.empty()) RFile::RemoveReplacementLeftovers(path);
  if (path.empty() || !RFile::FileExists(path)) {
    FailOpenMapTask(TranslateJobText(u"Error: The file does not exist. Select another file."), args,
                    job);
    return;
  }

  // A folder that cannot be listed keeps the archive reader out as well:
  // it reads a copy in a folder of ours instead.
  const std::u16string accessible = TempFolder(u"7ZipAccessible");
  EnsureFolder(accessible);
  std::u16string archive = path;
  if (!RFile::CanListFolder(path)) {
    archive = accessible + u"/" + RStringUtils::MD5Hex(path) + u"." + RFile::GetExtension(path);
    if (!RFile::CopyFile(path, archive, true)) {
      FailOpenMapTask(u"No more permissions to:" + LocalFileName(path) +
                          u" Please open using the top-right menu for opening maps.",
                      args, job);
      return;
    }
  }

  if (!ArchiveIsSevenZip(archive)) {
    FailOpenMapTask(
        std::u16string(u"This file was likely created by a really old version of Tarlen and "
                       u"has a format we no longer support. Please open and save it with "
                       u"version 2.59 then update to the current version of Tarlen. Email us "
                       u"if you need help: ") +
            RWeb::kSupportAddress,
        args, job);
    return;
  }

  RFile::WriteTextFile(MarkerPath(), markerTime);
  // The editor keeps the map's own path, also when a working copy is read:
  // the media go where its views and its saves look for them.
  std::u16string cache;
  {
    RMutexLock lock(GetAppLock());
    cache = GetDocumentCacheFolder(path);
  }
  // Emptied before every extraction; the marker goes with it.
  if (RFile::IsFolder(loading)) RFile::DeleteFolder(loading);
  RProcessInterface::SetMessage(job, TranslateJobText(u"Decompressing content") + u"...");

  const std::u16string failed = TranslateJobText(u"Error: Failed to open the file:") + archive;
  if (!ArchiveExtract(archive, loading)) {
    FailOpenMapTask(failed, args, job);
    return;
  }
  // Signature.txt is written by the save but never asked for here.
  const std::u16string header = loading + u"/Header.xml";
  ReachOpenJobStage(OpenJobStage::kBeforeHeader);
  if (!RFile::FileExists(header) || RFile::GetFileSize64(header) == 0 ||
      !ReadMapHeader(editor, header)) {
    FailOpenMapTask(failed, args, job);
    return;
  }
  ReachOpenJobStage(OpenJobStage::kBeforeContent);

  // A media entry that is a file where its folder belongs is a damaged map:
  // moved over the cache folder it would stand where the folder must be.
  const std::u16string images = loading + u"/Images";
  const bool hasImages = RFile::IsFolder(images);
  if (!hasImages && RFile::FileExists(images)) {
    FailOpenMapTask(failed, args, job);
    return;
  }
  if (hasImages) RFile::MoveArgs(images, cache + u"/Images", true, true);
  if (RFile::IsFolder(loading + u"/Audio")) {
    RMutexLock lock(GetAppLock());
    CollectMapAudioFiles(loading + u"/Audio", cache + u"/Audio", job);
  }
  if (RFile::IsFolder(loading + u"/Video")) {
    RMutexLock lock(GetAppLock());
    if (LiveMapEditor(editor)) editor->LoadVideo(loading + u"/Video", cache + u"/Video", job);
  }

  if (!ReadContent(editor, loading + u"/Content.xml", job, *args)) {
    FailOpenMapTask(failed, args, job);
    return;
  }
  ReachOpenJobStage(OpenJobStage::kBeforeEnd);
  if (!LiveUnderLock(editor)) {
    EndForGoneEditor(args);
    return;
  }
  DeleteLoadingMarker();
  delete args;
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
  ReturnReadMemory();
}

void OpenCachedMapTask(RProcessInterface::Key job, OpenMapArgs* args) {
  if (!args) return;
  RGUIVevoMapEditor* editor = args->editor;
  if (!PrepareEditor(editor, job)) {
    EndForGoneEditor(args);
    return;
  }
  // Stays until the map is back: a reopen that fails or crashes is asked
  // about at the next start.
  EnsureFolder(LoadingFolder());
  DeleteLoadingMarker();
  RFile::WriteTextFile(MarkerPath(), RTime::FormatNow(kMarkerTimeFormat));

  const std::u16string cache = args->path;
  if (!RFile::IsFolder(cache) || !RFile::FileExists(cache + u"/path.txt")) {
    FailOpenMapTask(kNoCachedData, args, job);
    return;
  }
  std::u16string mapPath = ReadCachePathFile(cache);
  if (mapPath.empty()) {
    FailOpenMapTask(kNoCachedData, args, job);
    return;
  }
  const std::u16string mapFolder = RStringUtils::Trimmed(RFile::GetFolderPath(mapPath));
  EnsureFolder(mapFolder);
  if (!RFile::IsFolder(mapFolder)) {
    FailOpenMapTask(kNoCachedData, args, job);
    return;
  }
  mapPath = RStringUtils::Trimmed(mapPath);

  // A cache folder renamed by hand (or made under another spelling of the
  // path) takes the name its map asks for before anything is read.
  const std::u16string folder = GetDocumentCacheFolder(mapPath);
  if (folder != cache) RFile::Rename(cache, folder);
  {
    // The document took the stored path untrimmed; blanks or a line end
    // would name another file and another cache folder.
    RMutexLock lock(GetAppLock());
    if (LiveMapEditor(editor)) editor->SetDocumentPath(mapPath);
  }

  std::vector<std::u16string> files;
  RFile::ListFolder(folder, files, false, false, true);
  const std::vector<std::u16string> headers = TimedCopies(files, folder, u"Header_", u"Header.xml");
  const std::vector<std::u16string> contents =
      TimedCopies(files, folder, u"Content_", u"Content.xml");

  uint64_t created = 0;
  uint64_t modified = 0;
  bool headerRead = false;
  std::u16string headerFile;
  ReachOpenJobStage(OpenJobStage::kBeforeHeader);
  for (auto it = headers.rbegin(); it != headers.rend() && !headerRead; ++it) {
    RXMLDocument document;
    if (document.LoadFile(*it)) {
      created = document.GetRoot().GetAttributeUInt64(u"tCreationTime", 0);
      modified = document.GetRoot().GetAttributeUInt64(u"tModificationTime", 0);
    }
    headerRead = RFile::GetFileSize64(*it) != 0 && ReadMapHeader(editor, *it);
    if (headerRead) headerFile = *it;
  }
  if (!headerRead) {
    FailOpenMapTask(kNoCachedData, args, job);
    return;
  }
  ReachOpenJobStage(OpenJobStage::kBeforeContent);

  if (folder != cache) RFile::CopyFolder(cache + u"/Images", folder + u"/Images", false, false);
  // After the move the media are in the new folder only; the engine must
  // still learn of the map's sound folder.
  auto media = [&](const char16_t* name) {
    const std::u16string old = cache + u"/" + name;
    return RFile::IsFolder(old) ? old : folder + u"/" + name;
  };
  if (const std::u16string audio = media(u"Audio"); RFile::IsFolder(audio)) {
    RMutexLock lock(GetAppLock());
    CollectMapAudioFiles(audio, folder + u"/Audio", job);
  }
  if (const std::u16string video = media(u"Video"); RFile::IsFolder(video)) {
    RMutexLock lock(GetAppLock());
    if (LiveMapEditor(editor)) editor->LoadVideo(video, folder + u"/Video", job);
  }
  RProcessInterface::SetTitle(job, TranslateJobText(u"Loading node data"));

  bool contentRead = false;
  std::u16string contentFile;
  // An older copy is no use to an editor that is gone.
  for (auto it = contents.rbegin(); it != contents.rend() && !contentRead && LiveUnderLock(editor);
       ++it) {
    contentRead = ReadContent(editor, *it, job, *args);
    if (contentRead) contentFile = *it;
  }
  if (!contentRead) {
    FailOpenMapTask(kNoCachedData, args, job);
    return;
  }
  const bool unsaved = DiffersFromMapFile(mapPath, headerFile, contentFile);
  ReachOpenJobStage(OpenJobStage::kBeforeEnd);
  bool live = false;
  {
    // The read has cleared the loading flag: the editor may have gone at
    // the deletion step since.
    RMutexLock lock(GetAppLock());
    if (LiveMapEditor(editor)) {
      live = true;
      editor->tCreationTime = static_cast<int64_t>(created);
      editor->tModificationTime = static_cast<int64_t>(modified);
      // Only edits the map file lacks make the restored map unsaved.
      editor->SetModified(unsaved);
    }
  }
  if (!live) {
    EndForGoneEditor(args);
    return;
  }
  DeleteLoadingMarker();
  delete args;
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
  ReturnReadMemory();
}
