// The map's cache folders as a whole (the newest, the others, whether any
// is left) and the auto-save: the timed copy of the two XML parts with its
// media, the media functions, and the per-frame update that starts it.
#include <algorithm>
#include <fstream>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RFramePhases.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RWeb.h"
#include "foundation/RXMLStreamReader.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RImageViewPaths.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "platform/PlatformFiles.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapAutoSave.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

using Job = RProcessInterface;

// Counted per prefix, so the Header_ and Content_ files each keep ten. Pruning runs before the new
// pair is written, so a timed save can leave eleven of each until the next one.
constexpr size_t kTimedCopiesKept = 10;
// Failures in a row, since one good save sets the count back to 0. The first two failures stay
// silent and the third shows the message.
constexpr int kFailuresBeforeNote = 3;
constexpr int kBottomEdge = 0;

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

// Deletes the oldest files whose names start with the prefix until at most
// kTimedCopiesKept are left (names hold the seconds, so path order is age).
void PruneTimedCopies(const std::u16string& folder, const std::vector<std::u16string>& names,
                      const std::u16string& prefix) {
  std::vector<std::u16string> copies;
  for (const std::u16string& name : names) {
    if (name.starts_with(prefix)) copies.push_back(folder + u"/" + name);
  }
  std::sort(copies.begin(), copies.end());
  // With 13 copies the loop deletes indexes 0, 1 and 2 and stops at 13 - 3 = 10. The unsigned
  // subtraction cannot wrap, because i stops growing once ten are left and never moves when there
  // are fewer.
  for (size_t i = 0; copies.size() - i > kTimedCopiesKept; ++i) RFile::DeleteFile(copies[i]);
}

// The content controls of a node's wrappers.
template <typename Visit>
void ForEachContent(RGUIVevoMapNode* node, Visit visit) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    // The type test is what makes the cast below valid, as a node can also have children that are
    // not wrappers.
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    if (RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent())
      visit(content);
  }
}

// The node, then (with recursive) its branch depth first in index order,
// on an explicit stack.
template <typename Visit>
void ForEachBranchNode(RGUIVevoMapNode* node, bool recursive, Visit visit) {
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* next = stack.back();
    // Popped before the visit, and the branch nodes are read after it, so the visitor must not
    // delete the node it is given.
    stack.pop_back();
    visit(next);
    if (!recursive) break;
    // Pushed in reverse, so that the lowest index is on top of the stack and is visited next, with
    // its whole branch, before its siblings.
    for (auto it = next->subNodes.rbegin(); it != next->subNodes.rend(); ++it) {
      if (it->second) stack.push_back(it->second);
    }
  }
}

bool SameFileContent(const std::u16string& a, const std::u16string& b) {
  // Comparing sizes first avoids reading two files that cannot match. A file that cannot be opened
  // counts as different.
  if (RFile::GetFileSize64(a) != RFile::GetFileSize64(b)) return false;
  std::ifstream first;
  std::ifstream second;
  if (!RFile::OpenInputStream(first, a) || !RFile::OpenInputStream(second, b)) return false;
  std::vector<char> x(64 * 1024);
  std::vector<char> y(x.size());
  // Compares in blocks of 64 KB. Files of 100,000 bytes take two rounds, 65,536 and then 34,464
  // bytes; the short second read sets eof on both streams and ends the loop.
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount()) return false;
    if (!std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) return false;
  }
  // A stream that stopped on a read error has not reached eof, so a half-read pair is never
  // reported as equal.
  return first.eof() && second.eof();
}

// Where a picture from outside goes in the folder: its own name when that
// is free or holds the same picture, else the first free "name (N).ext".
// Empty when the copy failed.
std::u16string CopyIntoFolder(const std::u16string& source, const std::u16string& folder) {
  const std::u16string name = RFile::GetFileNameWithExtension(source);
  if (name.empty()) return {};
  std::u16string target = folder + u"/" + name;
  if (RFile::FileExists(target) && SameFileContent(source, target)) return target;
  const std::u16string extension = RFile::GetExtension(name);
  // The extra 1 removes the dot: "cat.png" has 7 characters and an extension of 3, which leaves
  // the 3 of "cat". The first alternative name is then "cat (2).png".
  const std::u16string stem =
      extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
  // A folder of that name also blocks it, so both tests must fail before the name counts as free.
  for (uint64_t k = 2; RFile::FileExists(target) || RFile::IsFolder(target); ++k) {
    target = folder + u"/" + stem + u" (" + RStringUtils::UInt64ToString(k) + u")" +
             (extension.empty() ? u"" : u"." + extension);
  }
  return RFile::CopyFile(source, target, false) ? target : std::u16string();
}

}  // namespace

// ---- Cache folders ----

std::u16string RGUIVevoMapEditor::GetLatestCachedMap() {
  std::map<std::u16string, int64_t> folders;
  ListCachedMaps(folders);
  std::u16string latest;
  int64_t newest = 0;
  for (const auto& [folder, time] : folders) {
    // The empty test accepts the first folder whatever its time is, even 0 or less. On equal times
    // the earlier path in map order stays. With no folders the result is empty.
    if (latest.empty() || time > newest) {
      latest = folder;
      newest = time;
    }
  }
  return latest;
}

bool RGUIVevoMapEditor::HasCachedMaps() const {
  std::map<std::u16string, int64_t> folders;
  ListCachedMaps(folders);
  return !folders.empty();
}

// Folders are matched by exact string against the paths from ListCachedMaps, so folderToKeep must
// be spelled the same way; another spelling of the same folder would not protect it.
void RGUIVevoMapEditor::DeleteOtherCacheFolders(const std::u16string& folderToKeep) {
  std::map<std::u16string, int64_t> folders;
  ListCachedMaps(folders);
  for (const auto& [folder, time] : folders) {
    if (folder != folderToKeep) RFile::DeleteFolder(folder);
  }
}

// ---- Media ----

void RGUIVevoMapNode::CollectImages(std::set<RGUIImageView*>& views, bool recursive) {
  RMutexLock lock(GetAppLock());
  ForEachBranchNode(this, recursive, [&](RGUIVevoMapNode* node) {
    ForEachContent(node, [&](RGUIControl* content) {
      if (content->ctControlType == RGUIImageView::kType)
        views.insert(static_cast<RGUIImageView*>(content));
    });
  });
}

void RGUIVevoMapNode::CollectAudio(std::set<std::u16string>& files, bool recursive) {
  RMutexLock lock(GetAppLock());
  ForEachBranchNode(this, recursive, [&](RGUIVevoMapNode* node) {
    ForEachContent(node, [&](RGUIControl* content) {
      if (content->ctControlType != RGUIAudioPlayer::kType) return;
      const std::u16string& file = static_cast<RGUIAudioPlayer*>(content)->GetAudioFile();
      if (!file.empty()) files.insert(file);
    });
  });
}

// Does the work of a recursive CollectAudio, but accepts a null node. Players without a file are
// skipped, and a file used by several players enters the set once.
void RGUIVevoMapEditor::CollectContentMedia(RGUIVevoMapNode* node,
                                            std::set<std::u16string>& files) {
  if (!node) return;
  RMutexLock lock(GetAppLock());
  ForEachBranchNode(node, true, [&](RGUIVevoMapNode* each) {
    ForEachContent(each, [&](RGUIControl* content) {
      if (content->ctControlType != RGUIAudioPlayer::kType) return;
      const std::u16string& file = static_cast<RGUIAudioPlayer*>(content)->GetAudioFile();
      if (!file.empty()) files.insert(file);
    });
  });
}

// Hands the set of audio files in use to SaveMapAudioFiles. A caller that already has the set
// passes it as used; with null it is gathered here from all top-level branches.
bool RGUIVevoMapEditor::CollectMediaForAutoSave(const std::u16string& folder,
                                                RProcessInterface::Key job,
                                                const std::set<std::u16string>* used,
                                                std::map<std::u16string, std::u16string>* renamed) {
  std::set<std::u16string> files;
  if (!used) {
    std::vector<RGUIVevoMapNode*> tops;
    {
      RMutexLock lock(GetAppLock());
      // The list is copied so that the loop does not depend on topLevelNodes staying unchanged
      // between two locks. The copied pointers may go stale, hence the IsControlAlive test on
      // each.
      tops.assign(topLevelNodes.begin(), topLevelNodes.end());
    }
    // One top-level branch per lock, so the main thread draws in between.
    for (RGUIVevoMapNode* top : tops) {
      RMutexLock lock(GetAppLock());
      if (IsControlAlive(top, RGUIVevoMapNode::kType)) CollectContentMedia(top, files);
    }
    // Points at the local set, which lives until SaveMapAudioFiles has returned.
    used = &files;
  }
  return SaveMapAudioFiles(folder, job, used, renamed);
}

// A quick check that a written part can be read back: the file must open and the first step of the
// reader must give a child tag. Nothing beyond that tag is read, so true does not prove that the
// rest is complete.
bool XmlPartRootHasChild(const std::u16string& path, RProcessInterface::Key job) {
  RXMLStreamReader reader;
  if (!reader.Open(path, job)) return false;
  RXMLTag child;
  return reader.Next(child) == 1;
}

void DeleteUnusedImageFiles(const std::u16string& folder) {
  std::vector<std::u16string> files;
  RFile::ListFolder(folder, files, false, false, true, nullptr, nullptr, true);
  if (files.empty()) return;
  std::set<std::u16string> named;
  // The paths are expanded to the full form that is built for the files below. A plain string
  // comparison decides what is deleted, so both sides must have the same form.
  for (const std::u16string& path : GetImageViewPaths()) named.insert(RImageViewPaths::Expand(path));
  for (const std::u16string& name : files) {
    const std::u16string path = folder + u"/" + name;
    if (!named.count(path)) RFile::DeleteFile(path);
  }
}

void ResolveImageMediaPaths(const std::u16string& folder, const std::set<RGUIImageView*>& views,
                            RProcessInterface::Key job) {
  Job::SetTitle(job, Translate(u"Loading Resources"));
  // The closing slash keeps a sibling such as "Images2/a.png" from passing as a file inside
  // "Images".
  const std::u16string inside = folder + u"/";
  // Each source is copied once; later views of it take the same copy.
  std::map<std::u16string, std::u16string> copies;
  size_t i = 0;
  for (RGUIImageView* view : views) {
    std::u16string path;
    {
      // The lock covers only the reading of the path. The file copy below runs without it, so a
      // large picture does not hold up the main thread.
      RMutexLock lock(GetAppLock());
      if (IsControlAlive(view, RGUIImageView::kType))
        path = RImageViewPaths::Expand(view->GetImagePath());
    }
    if (!path.empty() && !path.starts_with(inside) && RFile::FileExists(path)) {
      auto known = copies.find(path);
      if (known == copies.end()) {
        if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
        // A failed copy is remembered as an empty path, so later views of the same source do not
        // try again in this run.
        known = copies.emplace(path, CopyIntoFolder(path, folder)).first;
      }
      if (!known->second.empty()) {
        RMutexLock lock(GetAppLock());
        // Tested a second time because the view may have been deleted while the lock was released
        // for the copy.
        if (IsControlAlive(view, RGUIImageView::kType)) view->RelocateImage(known->second);
      }
    }
    // Skipped views count too. Four views report 0, 25, 50 and 75. An empty set never gets here,
    // so there is no division by zero.
    Job::SetProgress(job, static_cast<int32_t>(i * 100 / views.size()));
    ++i;
  }
}

// ---- Auto-save ----

bool RGUIVevoMapEditor::Tick() {
  // A function set here replaces the document's tick, and its result is returned. The due save and
  // the timed auto-save then run only if that function calls for them.
  if (auto fn = RVevoMapEditorUi::GetHot().editorTick) return fn(this);
  return TickDocument();
}

void RGUIVevoMapEditor::Update() {
  if (auto fn = RVevoMapEditorUi::GetHot().editorUpdate) {
    fn(this);
    return;
  }
  RGUIControl::Update();
}

bool RGUIVevoMapEditor::TickDocument() {
  const bool result = RGUIControl::Tick();
  if (IsLoading()) return result;
  const int64_t now = RAppClock::GetFrameTime();
  // The due save goes first, so that the IsSaving test in RunTimedAutoSave can see a save it has
  // begun.
  RunDueSave(now);
  RunTimedAutoSave(now);
  return result;
}

// Starts the delayed save once its time has passed; a tDelayedSaveDue of 0 means none is waiting.
// While layout work is outstanding the due time stays set, so each later tick tries again. An
// outstanding layout of a hidden editor does not hold it back.
bool RGUIVevoMapEditor::RunDueSave(int64_t now) {
  if (tDelayedSaveDue == 0 || now <= tDelayedSaveDue || bRelayoutRequested ||
      (bNeedsLayout && bVisible))
    return false;
  // Cleared before the call, so that a new due time set during the save is not wiped out
  // afterwards.
  tDelayedSaveDue = 0;
  SaveWithPreview(true, 0, 0);
  return true;
}

bool RGUIVevoMapEditor::RunTimedAutoSave(int64_t now) {
  // The first tick only starts the clock, so a full interval passes before the first auto-save.
  // Later the time moves only when a save is started: one held back by bulk editing or an open
  // theme menu runs on the first tick after that ends.
  if (tLastAutoSave == 0) tLastAutoSave = now;
  if (bBulkEditMode || bThemeMenuShown || !IsAutoSavePending() ||
      now - tLastAutoSave <= kAutoSaveIntervalMs || IsAutoSaving() || IsSaving())
    return false;
  AutoSave(false);
  tLastAutoSave = now;
  bAutoSavePending.exchange(0);
  return true;
}

void RGUIVevoMapEditor::AutoSave(bool skipMedia) {
  // The exchange comes last, so the flag is claimed only when neither a load nor a save is under
  // way. Being atomic, it lets just one caller through.
  if (IsLoading() || IsSaving() || bAutoSaving.exchange(1) != 0) return;
  RFramePhases::Scope phase(RFramePhases::kAutoSave);
  RProcessRequest request;
  // The procedure holds a plain pointer to the editor, which must therefore outlive the job.
  request.procedure = [this, skipMedia](RProcessInterface::Key job, void*) {
    AutoSaveContent(job, true, std::u16string(), skipMedia);
    Job::SetState(job, Job::kFinished);
    bAutoSaving.exchange(0);
  };
  // When the task does not start, the procedure never clears the flag, so it is cleared here;
  // otherwise every later AutoSave would return at once.
  if (!StartBackgroundTask(request)) bAutoSaving.exchange(0);
}

bool RGUIVevoMapEditor::AutoSaveContent(RProcessInterface::Key job, bool timed,
                                        const std::u16string& folderGiven, bool skipMedia) {
  return AutoSaveParts(job, timed, folderGiven, skipMedia, std::u16string());
}

bool RGUIVevoMapEditor::AutoSaveOpenedContent(RProcessInterface::Key job,
                                              const std::u16string& readContent) {
  return AutoSaveParts(job, true, std::u16string(), false, readContent);
}

// Writes the header and content parts, reads both back as a check, then brings the media up to
// date. With no folder given it uses the cache folder of the current document, and returns false
// if a load or save is running or the document file does not exist.
bool RGUIVevoMapEditor::AutoSaveParts(RProcessInterface::Key job, bool timed,
                                      const std::u16string& folderGiven, bool skipMedia,
                                      const std::u16string& contentCopy) {
  // Taken before the application lock, here and in AutoSaveMedia. A caller must not already hold
  // the application lock, or the two orders can deadlock. The mutex must be re-entrant, since
  // AutoSaveMedia locks it again on this thread.
  RMutexLock serial(*autoSaveMutex);
  Job::SetTitle(job, Translate(u"Saving Content"));
  // Cleared before the map is read, so an edit made during the writing marks the map as pending
  // again and goes into the next auto-save.
  bAutoSavePending.exchange(0);
  std::u16string folder = folderGiven;
  std::u16string documentPath;
  if (folder.empty()) {
    {
      RMutexLock lock(GetAppLock());
      if (IsLoading() || IsSaving()) return false;
      documentPath = sDocumentPath;
    }
    if (!RFile::FileExists(documentPath)) return false;
    folder = ::GetDocumentCacheFolder(documentPath, true, nullptr);
  }

  std::vector<std::u16string> names;
  RFile::ListFolder(folder, names, false, false, true, nullptr, nullptr, true);
  PruneTimedCopies(folder, names, u"Header_");
  PruneTimedCopies(folder, names, u"Content_");

  // Untimed saves use the fixed names Header.xml and Content.xml, which the pruning above leaves
  // alone because they lack the underscore.
  const std::u16string stamp = timed ? u"_" + RTime::NowAsWText() : std::u16string();
  const std::u16string header = folder + u"/Header" + stamp + u".xml";
  const std::u16string content = folder + u"/Content" + stamp + u".xml";
  // Old files go first, so the check below cannot pass on a leftover when a writer fails, and no
  // write reaches data that a link shares with another name.
  RFile::DeleteFile(header);
  RFile::DeleteFile(content);
  // Each writer takes the application lock itself while it reads the map.
  WriteMapHeader(this, header);
  bool copied = false;
  if (!contentCopy.empty()) {
    bool unchanged = false;
    {
      RMutexLock lock(GetAppLock());
      // The file that was read matches the map only while nothing has been edited. After an edit,
      // or when both link and copy fail, the content is written from the map instead.
      unchanged = !IsModified();
    }
    if (unchanged) {
      Job::SetMessage(job, Translate(u"Writing Node Content..."));
      // The read file is an extracted part or a timed copy, and neither is
      // written again: a second name for it serves as well as a copy of
      // many megabytes.
      copied = Platform::LinkFileDurably(RFile::PathToSystem(contentCopy),
                                         RFile::PathToSystem(content)) ||
               RFile::CopyFile(contentCopy, content, true);
    }
  }
  if (!copied) WriteMapContent(this, content, job);

  const bool good = XmlPartRootHasChild(header, job) && XmlPartRootHasChild(content, job);
  iAutoSaveFailures = good ? 0 : iAutoSaveFailures + 1;
  if (iAutoSaveFailures < kFailuresBeforeNote) {
    if (!skipMedia) {
      // A copy of its own stops here when an open or save began meanwhile
      // or the map now has another path: that job owns the folders.
      bool current = true;
      if (folderGiven.empty()) {
        RMutexLock lock(GetAppLock());
        current = !IsLoading() && !IsSaving() && sDocumentPath == documentPath;
      }
      // The resolved folder is passed on, not the empty one, so the media goes beside the parts
      // just written even if the document path changes later.
      if (current) AutoSaveMedia(job, true, true, true, folder);
    }
  } else {
    RInput::QueueActionBarMessage(
        Translate(u"Oops! Auto-Save is not working on your device.") + u" " +
            Translate(u"Please contact support at ") + RWeb::kSupportAddress +
            Translate(u" to report and get help with this."),
        kBottomEdge);
  }
  return good;
}

void RGUIVevoMapEditor::AutoSaveMedia(RProcessInterface::Key job, bool images, bool audio,
                                      bool video, const std::u16string& folderGiven) {
  RMutexLock serial(*autoSaveMutex);
  std::u16string folder = folderGiven;
  bool existedBefore = true;
  if (folder.empty()) {
    std::u16string documentPath;
    {
      RMutexLock lock(GetAppLock());
      if (IsLoading() || IsSaving()) return;
      documentPath = sDocumentPath;
    }
    if (!RFile::FileExists(documentPath)) return;
    bool created = false;
    folder = ::GetDocumentCacheFolder(documentPath, true, &created);
    existedBefore = !created;
  } else {
    // Checked before any media is written, because copying pictures can create the folder.
    existedBefore = RFile::IsFolder(folder);
  }

  if (images) {
    const std::u16string imageFolder = folder + u"/Images";
    // Runs before the copying, so that names held only by unused pictures are free again and need
    // no number.
    DeleteUnusedImageFiles(imageFolder);
    std::vector<RGUIVevoMapNode*> tops;
    {
      RMutexLock lock(GetAppLock());
      tops.assign(topLevelNodes.begin(), topLevelNodes.end());
    }
    std::set<RGUIImageView*> views;
    for (RGUIVevoMapNode* top : tops) {
      RMutexLock lock(GetAppLock());
      // The views are gathered under one lock per branch, so some may be gone by the time they are
      // resolved.
      if (IsControlAlive(top, RGUIVevoMapNode::kType)) top->CollectImages(views, true);
    }
    ResolveImageMediaPaths(imageFolder, views, job);
  }
  if (audio) {
    std::map<std::u16string, std::u16string> renamed;
    CollectMediaForAutoSave(folder + u"/Audio", job, nullptr, &renamed);
    // A second file of one name was written as "name (N).ext": its players
    // name that copy from now on, as the saved map does.
    if (!renamed.empty()) {
      RMutexLock lock(GetAppLock());
      RepointAudioPlayers(renamed);
    }
    RFile::DeleteFile(folder + u"/Audio.dat");
  }
  if (video) RFile::DeleteFile(folder + u"/Video.dat");
  // A new folder has no XML parts yet, so they are written now. That call comes back to
  // AutoSaveMedia with the same folder, and the exchange ends once IsFolder finds it there.
  if (!existedBefore) AutoSaveContent(job, true, folder, false);
}
