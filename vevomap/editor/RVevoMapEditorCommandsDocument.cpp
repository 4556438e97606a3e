// The document's commands: the save question's answers, saving and Save
// As, the ends of the open and save jobs, the export menu.
#include <filesystem>
#include <string>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/editor/RExportMenuHook.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

// The save that "Save" of the save question started.
constexpr uint8_t kNoLeaveSave = 0;
// SaveAndLeave has started its save and SaveFinished has not been called yet.
constexpr uint8_t kLeaveSaveRunning = 1;
// The save finished before the request to leave came; LeaveAfterSave uses up this state.
constexpr uint8_t kLeaveSaveFinished = 2;

constexpr int kPreviewSide = 256;
constexpr int kMessageMs = 5000;
constexpr int kBottomEdge = 0;
constexpr int kExportForSharing = 1;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// The folder must come without a trailing slash. The size test runs before the index, so
// path[folder.size()] exists, and the slash test keeps "/a/maps2/x" from counting as inside
// "/a/maps". A path equal to the folder is not inside it.
bool IsInside(const std::u16string& path, const std::u16string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.starts_with(folder) &&
         path[folder.size()] == u'/';
}

// The extension is compared without its dot and with A to Z lowered, so "Plan.NODL" counts as a
// map.
bool HasMapExtension(const std::u16string& path) {
  std::u16string extension = RFile::GetExtension(path);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return extension == u"nodl";
}

}  // namespace

void RVevoMapEditorCommands::InvalidatePage(RGUIVevoMapEditor* editor) {
  if (editor->pOwner && IsControlAlive(editor->pOwner)) editor->pOwner->Invalidate();
  editor->Invalidate();
}

// Clearing must not run under a job that still works on the document, so the call does nothing
// during a load or a save.
void RVevoMapEditorCommands::ClearAndLeave(RGUIVevoMapEditor* editor) {
  if (editor->IsLoading() || editor->IsSaving()) return;
  editor->ClearIfIdle();
  editor->LeaveEditor();
}

// Starts a handshake between two events that may come in either order: the finished save
// (SaveFinished) and the request to leave (LeaveAfterSave). The first to come leaves a mark, the
// second finds it and leaves the editor. The asked mark is cleared here so that one from an
// earlier save cannot count for this one.
void RVevoMapEditorCommands::SaveAndLeave(RGUIVevoMapEditor* editor) {
  editor->iLeaveSaveState = kLeaveSaveRunning;
  editor->bLeaveAfterSaveAsked = false;
  editor->SaveAs(editor->GetDocumentPath(), true, true, true, 0, 0);
  // No job started (nothing to save, the runner refused): no end will come.
  if (!editor->IsSaving()) editor->iLeaveSaveState = kNoLeaveSave;
}

// Without bLeaveAfterSave the map is cleared and the editor left through ClearAndLeave. With it
// the map is not cleared here; the modified mark and the flag are reset and the page is redrawn.
void RVevoMapEditorCommands::Discard(RGUIVevoMapEditor* editor) {
  editor->DeleteCacheFolder();
  editor->SetModified(false);
  CloseAllActionBars();
  if (!editor->bLeaveAfterSave) {
    ClearAndLeave(editor);
  } else {
    editor->SetModified(false);
    InvalidatePage(editor);
    editor->bLeaveAfterSave = 0;
  }
  // Discarding answers the question just as a finished save does, so the same waiting command is
  // sent.
  editor->SendDeferred(editor->iCommandAfterSave);
}

// Drops the wish to leave and sends the cancel command; the map and its modified mark stay as they
// are.
void RVevoMapEditorCommands::CancelQuestion(RGUIVevoMapEditor* editor) {
  editor->bLeaveAfterSave = 0;
  editor->SendDeferred(editor->iCommandAfterCancel);
}

// Both the preview render and the save job report 1005, in either order;
// a render may also end after the save failed. Only a save that finished
// (2035) may clear the map and leave.
void RVevoMapEditorCommands::LeaveAfterSave(RGUIVevoMapEditor* editor) {
  // A request that comes while the job still runs is dropped without a mark. The running state
  // below is therefore met when the job is over but SaveFinished has not been called yet.
  if (editor->IsLoading() || editor->IsSaving()) return;
  switch (editor->iLeaveSaveState) {
    case kLeaveSaveRunning:
      editor->bLeaveAfterSaveAsked = true;
      return;
    case kLeaveSaveFinished:
      // Reset before leaving, so a second 1005 falls to the default case and does not leave again.
      editor->iLeaveSaveState = kNoLeaveSave;
      ClearAndLeave(editor);
      return;
    default:
      return;
  }
}

void RVevoMapEditorCommands::SaveFinished(RGUIVevoMapEditor* editor) {
  // ShowEditor's third id: the save finished (the path is still the map's).
  if (editor->iReturnIds[2] != 0)
    RInput::SendMessageId(editor->commandReceiver, editor->iReturnIds[2]);
  editor->SendDeferred(editor->iCommandAfterSave);
  bool left = false;
  // This flag and iLeaveSaveState are separate wishes to leave and both may be set; "left" keeps
  // LeaveEditor from being called twice.
  if (editor->bLeaveAfterSave) {
    editor->LeaveEditor();
    editor->SetModified(false);
    InvalidatePage(editor);
    editor->bLeaveAfterSave = 0;
    left = true;
  }
  // A save that SaveAndLeave did not start ends here.
  if (editor->iLeaveSaveState != kLeaveSaveRunning) return;
  if (!editor->bLeaveAfterSaveAsked) {
    editor->iLeaveSaveState = kLeaveSaveFinished;
    return;
  }
  // The save's own 1005 came first: leave now, once.
  editor->iLeaveSaveState = kNoLeaveSave;
  editor->bLeaveAfterSaveAsked = false;
  editor->ClearIfIdle();
  if (!left) editor->LeaveEditor();
}

void RVevoMapEditorCommands::SaveEnded(RGUIVevoMapEditor* editor) {
  // The map stays with every change; the job's dialog shows why.
  editor->bLeaveAfterSave = 0;
  // A 1005 that arrives late now meets the default case of LeaveAfterSave.
  editor->iLeaveSaveState = kNoLeaveSave;
  editor->bLeaveAfterSaveAsked = false;
}

void RVevoMapEditorCommands::SaveWithPreview(RGUIVevoMapEditor* editor,
                                             const std::u16string& path) {
  // This save's end is not the one the save question waits for.
  editor->iLeaveSaveState = kNoLeaveSave;
  editor->bLeaveAfterSaveAsked = false;
  // Without a canvas the map is saved with no preview render started.
  if (RGUIPanel* canvas = editor->GetCanvas()) {
    canvas->StartRenderJob(canvas->GetFitScale(kPreviewSide, 100, 100), 0, 0, nullptr, 0, 0, 0,
                           nullptr, 0);
  }
  editor->StartSave(path, false, 0, 0);
}

void RVevoMapEditorCommands::SaveToPicked(RGUIVevoMapEditor* editor, const char16_t* picked) {
  if (!picked || !*picked) return;
  std::u16string path = picked;
  // "plan.txt" becomes "plan.nodl", while "Plan.NODL" keeps its name as picked.
  if (!HasMapExtension(path)) {
    std::filesystem::path named(RStringUtils::ToUTF8(path));
    named.replace_extension(".nodl");
    path = RStringUtils::ToUTF16(named.string());
  }
  SaveWithPreview(editor, path);
}

void RVevoMapEditorCommands::ShowSaveAsDialog(RGUIVevoMapEditor* editor) {
  const std::u16string path = editor->GetDocumentPath();
  const std::u16string data = RFile::GetAppDataFolder();
  const std::u16string maps = GetDefaultMapsFolder();
  std::u16string start;
  // With data "/d" and maps "/d/maps", a map at "/d/maps/trips/x.nodl" starts the dialog in
  // "/d/maps", not in "trips". Elsewhere under "/d" the start is the top folder below it, and a
  // path outside "/d" starts in its own folder.
  if (IsInside(path, data)) {
    start = IsInside(path, maps) ? maps : RFile::GetTopFolderBelow(path, data);
  } else {
    start = RFile::GetFolderPath(path);
  }
  RFile::PickSaveAsFile(2007, 2059, editor, u"SaveMap", start,
                        RFile::GetFileNameWithExtension(path), std::u16string(),
                        u"Map Files|*.nodl");
}

void RVevoMapEditorCommands::ShowExportMenu(RGUIVevoMapEditor* editor) {
  using Hook = RExportMenuHook;
  RGUIPanel* canvas = editor->GetCanvas();
  Hook::Reset();
  // The options offered for sharing (the menu opens in that mode).
  const Hook::Item items[] = {
      {Hook::kMap, false, false, false, false, nullptr},
      {Hook::kJpeg, true, false, false, false, nullptr},
      {Hook::kPng, true, true, false, false, nullptr},
      {Hook::kPdfSimple, false, false, false, false, nullptr},
      {Hook::kPdfAdvanced, false, false, false, false, canvas},
      {Hook::kSvg, true, true, false, false, nullptr},
      {Hook::kHtml, false, false, true, false, nullptr},
      {Hook::kOpml, false, false, true, false, nullptr},
      {Hook::kXml, false, false, true, true, nullptr},
      {Hook::kTxt, false, false, true, true, nullptr},
      {Hook::kBmp, true, false, false, false, nullptr},
      {Hook::kTga, true, false, false, false, nullptr},
  };
  for (const Hook::Item& item : items) Hook::AddItem(item);
  Hook::Open(editor, canvas, editor->GetDocumentPath(), kExportForSharing,
             editor->bOpenedWithVariant != 0);
}

void RVevoMapEditorCommands::OpenFinished(RGUIVevoMapEditor* editor) {
  editor->tLoadedTime = RAppClock::GetFrameTime();
  editor->Invalidate();
  if (!editor->IsEditMode()) return;
  for (RGUIVevoMapNode* node : editor->GetTopLevelNodesInOrder()) {
    // The first top-level node with something hidden is enough: one bar is shown and the search
    // ends.
    if (RVevoMapLayout::IsFullyExpanded(node)) continue;
    ShowActionBarWithTwoButtons(Tr(u"Some nodes are hidden."), Tr(u"Expand All"), 3022,
                                Tr(u"OK"), 3023, editor, kMessageMs, true, 3023, false,
                                kBottomEdge);
    return;
  }
}

// The editor is cleared and left whether or not the job failed; failure adds the message, shown
// after leaving.
void RVevoMapEditorCommands::OpenVariantEnded(RGUIVevoMapEditor* editor, bool failed) {
  editor->Invalidate();
  editor->ClearIfIdle();
  editor->LeaveEditor();
  if (failed) ShowActionBarMessage(Tr(u"Failed to load vevo map"), kBottomEdge, kMessageMs);
}
