// The document operations of the map editor: its identity, new, open, save
// and the "Save Changes" step. The jobs they start answer through the
// editor's commands (see vevomap/editor/).
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "gui/content/RGUITreeView.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"

namespace {

// Without the dot: MakeUniqueFileName adds it between the name and the extension.
constexpr char16_t kMapExtension[] = u"nodl";
constexpr int kModalDialog = 1;

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

// A refused start runs the failure ending at once, so the busy flag that
// the operation set does not stay set for a job that never runs.
void StartOpenJob(OpenMapArgs* args, bool cached, bool cancellable, int finished, int failed,
                  int cancelled, RInput* receiver) {
  RProcessRequest request;
  // The lambdas capture nothing; what they need travels through the untyped argument. The two
  // tasks read the path in OpenMapArgs differently: OpenFile puts a map file there, OpenFromCache
  // a cache folder, so the flag has to match the arguments.
  if (cached) {
    request.procedure = [](RProcessInterface::Key job, void* argument) {
      OpenCachedMapTask(job, static_cast<OpenMapArgs*>(argument));
    };
  } else {
    request.procedure = [](RProcessInterface::Key job, void* argument) {
      OpenMapTask(job, static_cast<OpenMapArgs*>(argument));
    };
  }
  request.argument = args;
  request.cancellable = cancellable;
  request.finishedId = finished;
  request.failedId = failed;
  request.cancelledId = cancelled;
  request.receiver = receiver;
  request.displayKind = kModalDialog;
  if (!StartBackgroundTask(request)) FailOpenMapTask(std::u16string(), args, nullptr);
}

}  // namespace

// Also makes the result the document's path, so GetCacheFolder follows it at once. For the name
// Plan it tries Plan.nodl, then Plan (2).nodl, Plan (3).nodl and so on, as the first copy counts
// as number one. Only the folder is created, not the file: until something is saved there, a
// second call with the same arguments gives the same path.
std::u16string RGUIVevoMapEditor::MakeUniqueFileName(const std::u16string& folder,
                                                     const std::u16string& name) {
  if (!RFile::IsFolder(folder + u"/")) RFile::CreateFolderTree(folder);
  const std::u16string stem = folder + u"/" + name;
  std::u16string path = stem + u"." + kMapExtension;
  // A folder of that name is taken as well: no map could be saved there.
  for (uint64_t k = 2; RFile::FileExists(path) || RFile::IsFolder(path); ++k) {
    path = stem + u" (" + RStringUtils::UInt64ToString(k) + u")." + kMapExtension;
  }
  sDocumentPath = path;
  return path;
}

// Derived from the current path on each call and not stored, so a change of sDocumentPath also
// changes which folder this and DeleteCacheFolder mean.
std::u16string RGUIVevoMapEditor::GetCacheFolder() const {
  return ::GetDocumentCacheFolder(sDocumentPath);
}

void RGUIVevoMapEditor::DeleteCacheFolder() {
  const std::u16string folder = GetCacheFolder();
  if (RFile::IsFolder(folder)) RFile::DeleteFolder(folder);
}

bool RGUIVevoMapEditor::NewMapWithRoot(const std::u16string& folder,
                                       const std::u16string& title) {
  RemoveAllNodes();
  Clear();
  // Off while the first node is made: CloneNodeSubtree shows that steps are recorded only while
  // the editor is enabled. Enable below turns this on again before editing starts.
  Disable();
  CreateNode(title, 300, 300, false);
  MakeUniqueFileName(folder, title);
  tCreationTime = tModificationTime = RTime::Now();
  // The path was chosen because no file has it, so the untouched map already counts as modified;
  // otherwise SaveWithPreview would skip it.
  bModified.exchange(1);
  bAutoSavePending.exchange(1);
  Enable();
  EnterEditMode();
  return true;
}

// The result is true in every case, also for a refused start. How the load ended comes later as a
// command to this editor: 2032 finished, 2033 failed, 2034 cancelled.
bool RGUIVevoMapEditor::OpenFile(const std::u16string& path, bool editMode) {
  ClearDocument(true);
  bModified.exchange(0);
  bAutoSavePending.exchange(1);
  // Raised before the job is requested: an ending that runs at once would otherwise come first and
  // the flag would stay up. While loading, StartSave also lets a map with no nodes through.
  bLoading.exchange(1);
  // The job reads the path (the cache folder) and may set it: it is set first.
  sDocumentPath = path;
  StartOpenJob(new OpenMapArgs{path, this, 1}, false, true, 2032, 2033, 2034, this);
  bOpenedWithVariant = 0;
  if (editMode)
    EnterEditMode();
  else
    EnterViewMode();
  return true;
}

// Same steps as OpenFile, but with its own ids, 2060 to 2062, so that the command handler can tell
// the two loads apart.
bool RGUIVevoMapEditor::OpenFileVariant(const std::u16string& path, bool editMode) {
  ClearDocument(true);
  bModified.exchange(0);
  bAutoSavePending.exchange(1);
  bLoading.exchange(1);
  // The job reads the path (the cache folder) and may set it: it is set first.
  sDocumentPath = path;
  StartOpenJob(new OpenMapArgs{path, this, 0}, false, true, 2060, 2061, 2062, this);
  bOpenedWithVariant = 1;
  if (editMode)
    EnterEditMode();
  else
    EnterViewMode();
  return true;
}

// Two paths are in play: the job opens the cache folder, while sDocumentPath names the map that
// the folder belongs to, as read from the folder's path file. The endings share OpenFile's ids.
void RGUIVevoMapEditor::OpenFromCache(const std::u16string& cacheFolder) {
  ClearDocument(false);
  bModified.exchange(0);
  bAutoSavePending.exchange(1);
  bLoading.exchange(1);
  // The job reads the path and sets the trimmed one it opened: set first.
  sDocumentPath = ReadCachePathFile(cacheFolder);
  StartOpenJob(new OpenMapArgs{cacheFolder, this, 0}, true, false, 2032, 2033, 2034, this);
  bOpenedWithVariant = 0;
  EnterEditMode();
  // Set once more after the mode switch, so the document starts unmodified whatever the steps in
  // between did to the flags.
  bModified.exchange(0);
  bAutoSavePending.exchange(1);
}

// False means that no save was started, either because nothing was modified or because StartSave
// refused an empty map.
bool RGUIVevoMapEditor::SaveWithPreview(bool renderPreview, int64_t creationTime,
                                        int64_t modificationTime) {
  if (!IsModified()) return false;
  if (pCanvas) {
    if (renderPreview)
      pCanvas->StartRenderJob(pCanvas->GetFitScale(256, 100, 100), 0, 0, nullptr, 0, 0, 0,
                              nullptr, 0);
    else
      pCanvas->ReleaseSnapshotJob();  // no stale preview
  }
  // The path passed is sDocumentPath itself, so StartSave finds it unchanged, and the undo steps
  // are kept.
  return StartSave(sDocumentPath, false, creationTime, modificationTime);
}

// Unlike SaveWithPreview it saves an unmodified map too. The leave report, 1005, is handed to the
// render job, so reportLeave has an effect only together with renderPreview and a canvas.
void RGUIVevoMapEditor::SaveAs(const std::u16string& path, bool renderPreview, bool clearHistory,
                               bool reportLeave, int64_t creationTime, int64_t modificationTime) {
  CloseAllActionBars();
  bSaving.exchange(1);
  if (renderPreview && pCanvas)
    pCanvas->StartRenderJobWithText(256, 100, reportLeave ? 1005 : 0, std::u16string(), this, 0,
                                    0, 0, nullptr, 0);
  StartSave(path, clearHistory, creationTime, modificationTime);
}

bool RGUIVevoMapEditor::StartSave(const std::u16string& path, bool clearHistory,
                                  int64_t creationTime, int64_t modificationTime) {
  // A count of zero is an error only when no load or import is still filling the map. The refusal
  // also clears the modified flag, so the next PromptSaveChanges leaves without asking again.
  if (uNodeCount == 0 && !IsLoading() && !IsImporting()) {
    ShowAlertMessage(Translate(u"Error occurred while saving.") + u": " +
                     Translate(u"No nodes found"));
    bSaving.exchange(0);
    bModified.exchange(0);
    return false;
  }
  // Compared and kept before the assignment below. Saving a.nodl as b.nodl gives pathChanged true
  // and previous a.nodl, while GetCacheFolder already answers for b.nodl; the job gets the old
  // path through previousPath.
  const bool pathChanged = path != sDocumentPath;
  const std::u16string previous = sDocumentPath;
  sDocumentPath = path;
  bSaving.exchange(1);
  ReloadAllAudioPlayers();
  if (clearHistory) Clear();
  auto* args = new SaveMapArgs;
  args->archivePath = path;
  args->previousPath = previous;
  args->tCreationTime = creationTime;
  args->tModificationTime = modificationTime;
  args->editor = this;
  args->bClearHistory = clearHistory ? 1 : 0;
  args->bPathChanged = pathChanged ? 1 : 0;
  // ShowEditor's second id: a save begins, with its path.
  if (iReturnIds[1] != 0) RInput::SendMessageStr(commandReceiver, iReturnIds[1], path);
  RProcessRequest request;
  request.procedure = [](RProcessInterface::Key job, void* argument) {
    SaveMapTask(job, static_cast<SaveMapArgs*>(argument));
  };
  request.argument = args;
  // Hence no cancelledId is set: the job ends as finished or failed.
  request.cancellable = false;
  request.finishedId = 2035;
  request.failedId = 2036;
  request.receiver = this;
  request.displayKind = kModalDialog;
  if (!StartBackgroundTask(request)) FailSaveMapTask(std::u16string(), nullptr, args);
  // Reached after a refused start as well, so true does not mean that the file was written.
  return true;
}

std::u16string RGUIVevoMapEditor::GetFileName() const {
  return RFile::GetFileNameWithExtension(sDocumentPath);
}

void RGUIVevoMapEditor::OpenAndShow(const std::u16string& path, bool editMode, int returnId1,
                                    int returnId2, int returnId3, RInput* returnReceiver) {
  Clear();
  OpenFile(path, editMode);
  ShowEditor(returnId1, returnId2, returnId3, returnReceiver);
}

// The ids and the receiver stay in force until the next call; ReshowEditor brings the editor back
// without touching them. A second id of 0 turns off StartSave's message.
void RGUIVevoMapEditor::ShowEditor(int returnId1, int returnId2, int returnId3,
                                   RInput* returnReceiver) {
  iReturnIds[0] = returnId1;
  iReturnIds[1] = returnId2;
  iReturnIds[2] = returnId3;
  SetCommandReceiver(returnReceiver, false);
  pReturnReceiver = returnReceiver;
  ReshowEditor();
}

void RGUIVevoMapEditor::ReshowEditor() {
  // A registered hook replaces the whole default, so the two flags below are then left to it.
  // LeaveEditor works the same way.
  if (auto fn = RVevoMapEditorUi::Get().showEditor) {
    fn(this);
    return;
  }
  bVisible = true;
  bEditorShown.exchange(1);
  Invalidate();
}

void RGUIVevoMapEditor::OpenVariantAndShow(const std::u16string& path, int returnId1,
                                           int returnId2, int returnId3,
                                           RInput* returnReceiver) {
  Clear();
  OpenFileVariant(path, true);
  ShowEditor(returnId1, returnId2, returnId3, returnReceiver);
}

void RGUIVevoMapEditor::LeaveEditor() {
  if (auto fn = RVevoMapEditorUi::Get().leaveEditor) {
    fn(this);
    return;
  }
  bVisible = false;
  Invalidate();
}

void RGUIVevoMapEditor::RequestClose() { RInput::PostMessageId(this, 3060); }

// The follow-up commands are stored first because the user's answer arrives later, as a command;
// SendDeferred then delivers one of them to the target.
void RGUIVevoMapEditor::PromptSaveChanges(bool leaveAfterSave, int afterSaveOrDiscard,
                                          int afterCancel, RInput* target) {
  CloseSearchBar();
  StopAllSounds();
  if (outline) outline->Close();
  bLeaveAfterSave = leaveAfterSave ? 1 : 0;
  iCommandAfterSave = afterSaveOrDiscard;
  iCommandAfterCancel = afterCancel;
  pDeferredTarget = target;
  if (!IsModified()) {
    // Goes before the clearing, while sDocumentPath still names this map.
    DeleteCacheFolder();
    ClearIfIdle();
    LeaveEditor();
    return;
  }
  const std::u16string folder = RFile::GetFolderPath(sDocumentPath);
  // Saving in place needs a file that is already there and a writable folder. A map fresh from
  // NewMapWithRoot has no file yet, so it goes on to the file picker.
  if (RFile::IsReadable(sDocumentPath) && !folder.empty() && RFile::HasWriteAccess(folder)) {
    if (RSettings::GetBool(u"App", u"UI", u"bAlwaysSaveOnBackButton", false)) {
      // The same command as the Save button of the question below, so both ways save alike.
      OnCommand(1001, nullptr, nullptr, nullptr);
      return;
    }
    SetAlertCheckBox(1004, Translate(u"Always save changes"), false);
    ShowAlertYesNoCancel(u"  " + Translate(u"Save Changes") + u"?", Translate(u"Save"), 1001,
                         Translate(u"Discard"), 1002, 1003, this, std::u16string(),
                         RColorRGBA(255, 255, 255, 255));
    return;
  }
  // A map in the data folder but outside the maps folder (a drive's list)
  // may only be saved back into its own list.
  std::u16string requiredRoot;
  const std::u16string data = RFile::GetAppDataFolder();
  // Takes the second folder level below the data folder: for data/drive/list/x.nodl, top is
  // data/drive and requiredRoot data/drive/list. In other cases requiredRoot stays empty.
  if (sDocumentPath.starts_with(data) && !sDocumentPath.starts_with(GetDefaultMapsFolder())) {
    const std::u16string top = RFile::GetTopFolderBelow(sDocumentPath, data);
    if (!top.empty()) requiredRoot = RFile::GetTopFolderBelow(sDocumentPath, top);
  }
  RFile::PickSaveAsFile(2007, 2059, this, u"SaveMap", folder,
                        RFile::GetFileNameWithExtension(sDocumentPath), requiredRoot,
                        u"Map Files|*.nodl");
}

// One prompt gives at most one message: both commands and the target are reset even when nothing
// was sent. The command comes in by value, so a caller can pass iCommandAfterSave itself.
void RGUIVevoMapEditor::SendDeferred(int command) {
  if (command != 0 && pDeferredTarget) RInput::SendMessageId(pDeferredTarget, command);
  iCommandAfterSave = 0;
  iCommandAfterCancel = 0;
  pDeferredTarget = nullptr;
}
