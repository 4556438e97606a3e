// The save job: the map's cache folder brought up to date, the stored 7z
// archive built from it in the work folder, read back and tested, and only
// then moved over the target; afterwards the timed copies and the backup.
// Until the move the target is never written, so every failure leaves the
// previous file as it was.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/ArchiveProgressTarget.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RSignature.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RPanelSnapshots.h"
#include "platform/PlatformFiles.h"
#include "render/RBitmap.h"
#include "render/RImageResize.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapAutoSave.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobSupport.h"
#include "vevomap/document/RVevoMapJobs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLeaveEditorCommand = 1005;
constexpr int kPreviewSide = 256;
constexpr int kPreviewQuality = 100;
constexpr int64_t kPreviewWaitMs = 10000;
constexpr int64_t kPreviewPauseMs = 50;
constexpr int kArchiveAttempts = 3;
constexpr int32_t kRgbaPixels = 3;

std::string Narrow(const std::u16string& path) { return RStringUtils::ToUTF8(path); }

std::u16string SaveFailureText() {
  return TranslateJobText(u"Error occurred while saving.") + u" " +
         TranslateJobText(u"Please contact support at ") + RWeb::kSupportAddress +
         TranslateJobText(u" to report and get help with this.");
}

// Below this much free space a failed write is taken for a full disk.
constexpr uint64_t kLeastFreeBytes = 64 * 1024;

// The folder takes a new file. The probe is made under a fresh name,
// created exclusively, so that no file of the user's is ever opened or
// removed.
bool FolderTakesNewFile(const std::u16string& folder);

// The failure text, led by what a user can mend when it is one of those:
// a folder that takes no file, or a disk without room for `needed` bytes.
std::u16string SaveFailureText(const std::u16string& folder, uint64_t needed) {
  std::u16string reason;
  struct statvfs space;
  if (RFile::IsFolder(folder) && !FolderTakesNewFile(folder)) {
    reason = TranslateJobText(u"The folder cannot be written.");
  } else if (statvfs(Narrow(folder).c_str(), &space) == 0 &&
             uint64_t(space.f_bavail) * space.f_frsize < std::max(needed, kLeastFreeBytes)) {
    reason = TranslateJobText(u"The disk is full.");
  }
  return reason.empty() ? SaveFailureText() : reason + u"\n" + SaveFailureText();
}

// The last component exactly as spelled (no percent-decoding: the name
// must not turn into another path).
std::u16string LastComponent(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool FolderTakesNewFile(const std::u16string& folder) {
  std::string probe = Narrow(folder) + "/.tarlen-write-test-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// The file a save really replaces: the target of a symbolic link (the
// link keeps naming the map), the path itself otherwise.
std::u16string ReplacedFile(const std::u16string& path) {
  const std::string narrow = Narrow(path);
  struct stat info;
  if (lstat(narrow.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(narrow.c_str(), resolved) ? RStringUtils::ToUTF16(resolved) : path;
}

// The canvas's render result once its render job has finished, scaled so
// that the longer side is 256; null without one. The wait releases the
// lock between its pauses, which come from the device's sleep.
RImg::RBitmap* TakePreview(RGUIVevoMapEditor* editor, RProcessInterface::Key job) {
  const std::u16string generating = TranslateJobText(u"Generating preview...");
  RProcessInterface::SetMessage(job, generating);
  SetJobFlag(job, true);
  auto rendering = [editor] {
    RMutexLock lock(GetAppLock());
    RGUIVevoMapEditor* live = LiveMapEditor(editor);
    // A job not stepped yet is still to come: only a canvas without a job
    // has its picture (or never will).
    return live && live->GetCanvas() && live->GetCanvas()->HasRenderJob();
  };
  for (int64_t waited = 0; waited < kPreviewWaitMs && rendering(); waited += kPreviewPauseMs) {
    RProcessInterface::SetMessage(job, generating);
    RDevice::Sleep(kPreviewPauseMs);
  }
  RProcessInterface::SetMessage(job, TranslateJobText(u"Saving preview..."));
  std::unique_ptr<RImg::RBitmap> result;
  {
    RMutexLock lock(GetAppLock());
    RGUIVevoMapEditor* live = LiveMapEditor(editor);
    RGUIPanel* canvas = live ? live->GetCanvas() : nullptr;
    if (canvas && !canvas->HasRenderJob()) {
      result.reset(TakeRenderJobResult(canvas));
    } else if (canvas && !canvas->IsRenderJobRunning()) {
      // Given up before its first step: nothing waits for it any more, and
      // left queued it would draw whatever the canvas holds by then.
      canvas->ReleaseSnapshotJob();
    }
  }
  if (!result || !result->GetPixels() || result->GetPixelType() != kRgbaPixels) return nullptr;
  const int32_t width = result->GetWidth();
  const int32_t height = result->GetHeight();
  if (width <= 0 || height <= 0) return nullptr;
  const int64_t scaledWidth =
      height < width ? kPreviewSide : int64_t{width} * kPreviewSide / height;
  const int64_t scaledHeight =
      height < width ? int64_t{height} * kPreviewSide / width : kPreviewSide;
  if (scaledWidth <= 0 || scaledHeight <= 0 || scaledWidth > kPreviewSide ||
      scaledHeight > kPreviewSide) {
    return nullptr;
  }
  uint8_t* pixels =
      ResizeImagePixels(result->GetPixels(), width, height, static_cast<int32_t>(scaledWidth),
                        static_cast<int32_t>(scaledHeight), 4, nullptr);
  if (!pixels) return nullptr;
  auto preview = std::make_unique<RImg::RBitmap>();
  if (!preview->SetData(pixels, static_cast<int32_t>(scaledWidth),
                        static_cast<int32_t>(scaledHeight), kRgbaPixels, u"MapPreview", false)) {
    free(pixels);
    return nullptr;
  }
  return preview.release();
}

// Both parts read back as XML with at least one element below the root.
bool PartsReadBack(const std::u16string& folder, RProcessInterface::Key job) {
  return XmlPartRootHasChild(folder + u"/Header.xml", job) &&
         XmlPartRootHasChild(folder + u"/Content.xml", job);
}

// What goes into the archive, from the cache folder.
std::vector<std::u16string> ArchiveEntries(const std::u16string& cache) {
  std::vector<std::u16string> entries{cache + u"/Header.xml", cache + u"/Content.xml"};
  for (const char16_t* folder : {u"Images", u"Audio", u"Video"}) {
    if (RFile::IsFolder(cache + u"/" + folder)) entries.push_back(cache + u"/" + folder);
  }
  for (const char16_t* file : {u"Preview.jpg", u"Signature.txt"}) {
    if (RFile::FileExists(cache + u"/" + file)) entries.push_back(cache + u"/" + file);
  }
  return entries;
}

// Builds the archive and reads its two parts back; at most three attempts,
// each from a fresh archive.
bool CompressAndDecode(const std::vector<std::u16string>& entries, const std::u16string& archive,
                       const std::u16string& work, RProcessInterface::Key job) {
  const std::u16string decode = work + u"/DecodeTest";
  for (int attempt = 0; attempt < kArchiveAttempts; ++attempt) {
    if (RFile::FileExists(archive)) RFile::DeleteFile(archive);
    bool added;
    {
      ArchiveProgressTarget progress(job);
      added = ArchiveAddStored(entries, archive);
    }
    if (!added) continue;
    if (RFile::IsFolder(decode)) RFile::DeleteFolder(decode);
    RFile::CreateFolderTree(decode);
    if (ArchiveExtractFiles(archive, decode, {u"Header.xml", u"Content.xml"}) &&
        PartsReadBack(decode, job)) {
      return true;
    }
  }
  return false;
}

std::atomic<SaveArchiveCheck> g_archiveCheck{&ArchiveTest};

bool IsTimedCopyName(const std::string& name) {
  return name.rfind("Header_", 0) == 0 || name.rfind("Content_", 0) == 0;
}

bool SameVersion(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}


// Moves the finished archive over the target, through a link to the file
// it names. A read-only target is refused, as the archive calls refuse
// theirs; the new file keeps the permissions of the one it replaces.
bool ReplaceTarget(const std::u16string& archive, const std::u16string& target) {
  const std::u16string replaced = ReplacedFile(target);
  struct stat existing;
  if (stat(Narrow(replaced).c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) || (existing.st_mode & S_IWUSR) == 0) return false;
    chmod(Narrow(archive).c_str(), existing.st_mode & 07777);
  }
  return RFile::Move(archive, replaced, true, true);
}

}  // namespace

// Brings the backup of the cache folder in ".Archive" up to date: a file is
// copied when the backup lacks it or holds another version of it (size or
// modification time differ; copies keep the time). Timed copies never
// change once written, so one the backup holds is left alone. Links are not
// followed. A failure leaves the backup older and answers false.
bool BackUpCacheFolder(const std::u16string& cache) {
  const fs::path from(Narrow(cache));
  const fs::path to(Narrow(RFile::GetArchiveFolder() + u"/" + LastComponent(cache)));
  std::error_code error;
  fs::create_directories(to, error);
  if (error) return false;
  bool complete = true;
  fs::recursive_directory_iterator it(from, error), end;
  for (; !error && it != end; it.increment(error)) {
    const fs::path copy = to / it->path().lexically_relative(from);
    struct stat source;
    if (lstat(it->path().c_str(), &source) != 0) continue;
    if (S_ISDIR(source.st_mode)) {
      std::error_code made;
      fs::create_directories(copy, made);
      if (made) complete = false;
      continue;
    }
    if (!S_ISREG(source.st_mode)) continue;
    struct stat kept;
    if (lstat(copy.c_str(), &kept) == 0 && S_ISREG(kept.st_mode)) {
      const bool topLevel = it->path().parent_path() == from;
      if (topLevel && IsTimedCopyName(it->path().filename().string())) continue;
      if (SameVersion(source, kept)) continue;
    }
    if (!Platform::CopyFileSafely(it->path().string(), copy.string(), true, true))
      complete = false;
  }
  return complete && !error;
}

void SetSaveArchiveCheck(SaveArchiveCheck check) {
  g_archiveCheck.store(check ? check : &ArchiveTest);
}

void SetJobFlag(RProcessInterface::Key job, bool flag) {
  RProcessInterface::SetIndeterminate(job, flag);
}

void FailSaveMapTask(const std::u16string& message, RProcessInterface::Key job,
                     SaveMapArgs* args) {
  if (args) {
    {
      RMutexLock lock(GetAppLock());
      if (RGUIVevoMapEditor* editor = LiveMapEditor(args->editor)) editor->SetSaving(false);
    }
    delete args;
  }
  EndJobFailed(message, job);
}

// The job runner counts its running jobs and waits for them at shut-down,
// which is the thread scope of this body.
void SaveMapTask(RProcessInterface::Key job, SaveMapArgs* args) {
  if (!args) return;
  RGUIVevoMapEditor* editor = nullptr;
  {
    RMutexLock lock(GetAppLock());
    editor = LiveMapEditor(args->editor);
  }
  // The editor is not deleted while it is saving; one already gone has
  // nothing to save.
  if (!editor) return FailSaveMapTask(SaveFailureText(), job, args);
  const std::u16string data = RFile::GetAppDataFolder();

  // Write test; a folder that takes no file re-roots a path inside another
  // user's application folder into this user's data folder.
  std::u16string target = args->archivePath;
  std::u16string targetFolder = RFile::GetFolderPath(target);
  if (!RFile::IsFolder(targetFolder) || !FolderTakesNewFile(targetFolder)) {
    const std::u16string suffix = RFile::GetAppFolderSuffix();
    const size_t at = target.find(suffix);
    if (at != std::u16string::npos) {
      target = data + target.substr(at + suffix.size());
      args->previousPath = target;
      targetFolder = RFile::GetFolderPath(target);
      if (!RFile::IsFolder(targetFolder)) RFile::CreateFolderTree(targetFolder);
    }
  }

  // An earlier save cut short may have left the old map beside its path.
  RFile::RemoveReplacementLeftovers(target);

  // Made with its path.txt, so that the cache folder names its map.
  const std::u16string cache = GetDocumentCacheFolder(target, true, nullptr);

  const std::u16string work = data + u"/.TEMP/Saving";
  const std::u16string archive = work + u"/" + LastComponent(target);
  args->archivePath = archive;
  if (!RFile::IsFolder(targetFolder)) RFile::CreateFolderTree(targetFolder);
  if (RFile::IsFolder(work)) RFile::DeleteFolder(work);
  RFile::CreateFolderTree(work);
  if (RFile::FileExists(archive)) RFile::DeleteFile(archive);

  RProcessInterface::SetTitle(job, TranslateJobText(u"Saving Vevo Map"));
  RProcessInterface::SetMessage(job, u"");
  if (!RFile::IsFolder(work)) {
    return FailSaveMapTask(
        TranslateJobText(u"Error: The output folder does not exist. Select another folder."),
        job, args);
  }

  std::unique_ptr<RImg::RBitmap> preview(TakePreview(editor, job));
  RProcessInterface::SetMessage(job, TranslateJobText(u"Saving content..."));
  SetJobFlag(job, false);
  // Without a new render the older preview of the cache folder stays.
  if (preview) preview->SaveJPG(cache + u"/Preview.jpg", kPreviewQuality, 0, 0, nullptr);
  preview.reset();

  editor->AutoSaveMedia(job, true, false, false, cache);
  editor->AutoSaveMedia(job, false, true, false, cache);
  editor->AutoSaveMedia(job, false, false, true, cache);

  {
    RMutexLock lock(GetAppLock());
    if (args->bPathChanged) editor->tCreationTime = RTime::Now();
    editor->SetModified(true);
    if (args->tCreationTime != 0) editor->tCreationTime = args->tCreationTime;
    if (args->tModificationTime != 0) editor->tModificationTime = args->tModificationTime;
  }

  editor->AutoSaveContent(job, false, cache, false);
  if (!PartsReadBack(cache, job)) {
    editor->AutoSaveContent(job, false, cache, false);
    editor->AutoSaveContent(job, false, cache, false);
    return FailSaveMapTask(SaveFailureText(cache, 0), job, args);
  }
  RFile::WriteTextFileA(cache + u"/Signature.txt", Narrow(RSignature::Element()));

  const std::vector<std::u16string> entries = ArchiveEntries(cache);
  RProcessInterface::SetMessage(job, TranslateJobText(u"Compressing content") + u"...");
  if (!CompressAndDecode(entries, archive, work, job)) {
    return FailSaveMapTask(SaveFailureText(work, 0), job, args);
  }
  if (!g_archiveCheck.load()(archive)) return FailSaveMapTask(SaveFailureText(), job, args);
  if (!ReplaceTarget(archive, target)) {
    const int64_t size = RFile::GetFileSize64(archive);
    return FailSaveMapTask(SaveFailureText(targetFolder, size > 0 ? uint64_t(size) : 0), job,
                           args);
  }

  // A copy of the same second is replaced: it holds an older state.
  const std::u16string seconds = RTime::NowAsWText();
  RFile::Move(cache + u"/Header.xml", cache + u"/Header_" + seconds + u".xml", true, true);
  RFile::Move(cache + u"/Content.xml", cache + u"/Content_" + seconds + u".xml", true, true);

  RProcessInterface::SetMessage(job, u"Creating backup...");
  RDevice::Sleep(kPreviewPauseMs);
  BackUpCacheFolder(cache);

  if (args->bPathChanged && target != args->previousPath) {
    const std::u16string old = GetDocumentCacheFolder(args->previousPath);
    if (old != cache && RFile::IsFolder(old)) RFile::DeleteFolder(old);
  }

  const std::u16string accessible = data + u"/.TEMP/7ZipAccessible";
  if (!RFile::IsFolder(accessible)) RFile::CreateFolderTree(accessible);
  if (!RFile::CanListFolder(targetFolder)) {
    RFile::CopyFile(target,
                    accessible + u"/" + RStringUtils::MD5Hex(target) + u"." +
                        RFile::GetExtension(target),
                    true);
  }

  {
    RMutexLock lock(GetAppLock());
    if (args->bClearHistory) RInput::PostMessageId(editor, kLeaveEditorCommand);
    editor->SetLastSavedPath(target);
    editor->bModified.exchange(0);
    editor->bAutoSavePending.exchange(1);
    editor->SetSaving(false);
  }
  delete args;
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
}
