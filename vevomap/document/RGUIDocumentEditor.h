#pragma once
// RGUIDocumentEditor: the abstract base of controls that are documents (the
// map editor). Every document editor is in one process-wide set from its
// construction to its destruction, guarded by "RGUIDocumentEditor::mtx";
// the toolkit's deferred deletion postpones every deletion while any of
// them answers true to IsBusy (IsAnyDocumentEditorBusy, installed as the
// toolkit's hook). Main thread; the set may be read from any thread.
//
// Everything outside the map document opens, creates, saves and closes maps
// only through the document operations declared here; the map editor gives
// them their bodies. Paths are full paths with "/" as separator; times are
// seconds since 1970 unless named frame-clock times (milliseconds).
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIControl.h"

class RInput;
class RMutex;

class RGUIDocumentEditor : public RGUIControl {
 public:
  RGUIDocumentEditor(int ctControlType, bool bUseDPI);
  ~RGUIDocumentEditor() override;

  bool IsDocumentEditor() const override { return true; }

  // ---- Document operations ----
  virtual std::u16string GetDocumentPath() const = 0;
  virtual std::u16string GetLastSavedPath() const = 0;
  virtual void SetLastSavedPath(const std::u16string& path) = 0;
  // A map path in the folder that names no existing file; it also becomes
  // the document path.
  virtual std::u16string MakeUniqueFileName(const std::u16string& folder,
                                            const std::u16string& name) = 0;
  // The document's cache folder, named only (nothing is created).
  virtual std::u16string GetCacheFolder() const = 0;
  virtual bool NewMapWithRoot(const std::u16string& folder, const std::u16string& title) = 0;
  virtual bool OpenFile(const std::u16string& path, bool editMode) = 0;
  virtual bool OpenFileVariant(const std::u16string& path, bool editMode) = 0;
  // False, doing nothing, when the map is not modified.
  virtual bool SaveWithPreview(bool renderPreview, int64_t creationTime,
                               int64_t modificationTime) = 0;
  virtual void SaveAs(const std::u16string& path, bool renderPreview, bool clearHistory,
                      bool reportLeave, int64_t creationTime, int64_t modificationTime) = 0;
  // False, with an alert, when there is nothing to save.
  virtual bool StartSave(const std::u16string& path, bool clearHistory, int64_t creationTime,
                         int64_t modificationTime) = 0;
  virtual void SetDocumentPath(const std::u16string& path) = 0;
  virtual std::u16string GetFileName() const = 0;
  virtual int64_t GetCreationTime() const = 0;
  virtual int64_t GetModificationTime() const = 0;
  virtual void EnterViewMode() = 0;
  virtual void EnterEditMode() = 0;
  virtual bool IsViewMode() const = 0;
  virtual bool IsEditMode() const = 0;
  // Export and print set these around rendering the document: the
  // watermark shows, and the output is marked as an export.
  virtual void SetWatermarkShown(bool /*on*/) {}
  virtual void SetExportMark(bool /*on*/) {}
  // Frame-clock time at which the last open was reported finished.
  virtual int64_t GetLoadedTime() const = 0;
  virtual void OpenAndShow(const std::u16string& path, bool editMode, int returnId1,
                           int returnId2, int returnId3, RInput* returnReceiver) = 0;
  virtual void ShowEditor(int returnId1, int returnId2, int returnId3,
                          RInput* returnReceiver) = 0;
  virtual void ReshowEditor() = 0;
  virtual void OpenVariantAndShow(const std::u16string& path, int returnId1, int returnId2,
                                  int returnId3, RInput* returnReceiver) = 0;
  virtual void LeaveEditor() = 0;
  virtual void RequestClose() = 0;
  // Asks whether to save a modified map; the answer sends afterSaveOrDiscard
  // or afterCancel to target.
  virtual void PromptSaveChanges(bool leaveAfterSave, int afterSaveOrDiscard, int afterCancel,
                                 RInput* target) = 0;
  virtual bool IsModified() const = 0;
  virtual bool IsLoading() const = 0;
  virtual bool IsImporting() const = 0;
  virtual bool IsSaving() const = 0;
  // A job is loading, importing or saving the document. The base answers
  // false, also while a derived editor is being destroyed.
  virtual bool IsBusy() const { return false; }
  virtual std::u16string GetLatestCachedMap() = 0;
  virtual void DeleteOtherCacheFolders(const std::u16string& folderToKeep) = 0;
  virtual bool HasCachedMaps() const = 0;
  virtual bool AutoSaveContent(RProcessInterface::Key job, bool timed,
                               const std::u16string& folder, bool skipMedia) = 0;
  virtual void AutoSave(bool skipMedia) = 0;
  virtual void AutoSaveMedia(RProcessInterface::Key job, bool images, bool audio, bool video,
                             const std::u16string& folder) = 0;
  virtual void OpenFromCache(const std::u16string& cacheFolder) = 0;
  virtual void ClearIfIdle() = 0;

  // Whether any open document editor is busy; takes
  // "RGUIDocumentEditor::mtx" itself.
  static bool IsAnyDocumentEditorBusy();
  static size_t GetOpenEditorCount();
  static RMutex& GetMutex();
};
