#pragma once
// RGUIBaseFileList: one drive page of the home screen's map library, the
// interface through which the drive pages manager, the home screen's menus
// and the application reach a local or a cloud list. It holds what both
// lists share: the sort menu and sort keys, the selection-mode and reload
// flags, the loading-marker test, the last-folder setting, the row drag
// gesture and the command ids both lists answer alike. Page operations a list does not implement
// tell the user "Not available yet" as an action-bar message.
//
// Main thread only, but for the atomic flags, which workers may read.
// Operations report failure by their result or by a message to the user.
#include <atomic>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "gui/core/RGUIControl.h"

class RGUIDetailList;
class RGUIDetailListItem;
class RGUIToolBar;

class RGUIBaseFileList : public RGUIControl {
 public:
  // Ids both lists answer alike.
  // The new-map wizard's answers: cancelled, a map made (with its path),
  // a blank map made.
  static constexpr int kWizardCancelled = 50;
  static constexpr int kWizardCreated = 51;
  static constexpr int kWizardBlankCreated = 52;
  static constexpr int kShowOpenDialog = 60;
  static constexpr int kOpenDialogChoice = 61;
  static constexpr int kImportCommand = 63;
  static constexpr int kImportChoice = 64;
  static constexpr int kImportDialogFailed = 65;
  static constexpr int kImportOverwrite = 67;
  static constexpr int kImportRename = 68;
  static constexpr int kStartFreeVevoImport = 71;
  static constexpr int kFreeVevoImported = 72;
  static constexpr int kStartOpmlImport = 75;
  static constexpr int kOpmlImported = 76;
  // The sort keys.
  static constexpr int kSortTitle = -1;
  static constexpr int kSortCreated = 0;
  static constexpr int kSortModified = 1;
  static constexpr int kSortNodeCount = 2;
  static constexpr int kSortFileSize = 3;

  RGUIBaseFileList(int type, bool bUseDPI);

  // ---- The interface ----
  virtual std::u16string GetDriveIcon() const { return std::u16string(); }
  virtual std::u16string GetDriveDisplayName() const { return std::u16string(); }
  virtual bool IsCloudList() const { return false; }
  virtual bool IsReservedKindList() const { return false; }
  virtual bool IsLocalList() const { return false; }
  virtual std::u16string GetRootPath() { return std::u16string(); }
  // Every file and folder below the root, recursively, as absolute paths.
  virtual void ListAllUnderRoot(std::vector<std::u16string>& paths);
  // Posts the import command (63) to the list itself.
  virtual void PostImportCommand();
  virtual void ReceiveFileFromOtherList(const std::u16string& source,
                                        const std::u16string& target);
  virtual void ReceiveFolderFromOtherList(const std::u16string& source,
                                          const std::u16string& target);
  virtual void NavigateTo(const std::u16string& path, bool force);
  virtual std::u16string GetCurrentFullPath() { return GetRootPath(); }
  virtual std::u16string GetCurrentPath() const { return std::u16string(); }
  virtual std::u16string GetLocalRootPath() { return GetRootPath(); }
  // The list's group name in the settings store ("Local", a service name).
  virtual std::u16string GetDriveTypeName() const = 0;
  virtual int GetFileCount() const { return 0; }
  // The sort menu: "Title", "Date Created", "Date Modified", "File Size",
  // "Node Count" with the list's five sort-menu ids.
  virtual void BuildSortMenu(RGUIControl* anchor);
  // Stores the key, sorts the rows by it and saves it.
  virtual void ApplySort(int key);
  // Sorts again by the stored key and scrolls the pending reveal path's row
  // into view.
  virtual void ResortAndReveal();
  // Leaves the delete and the export selection modes.
  virtual void EndSelectionModes();
  // The rebuild; off the main thread it only requests a reload.
  virtual void LoadListSettings() {}
  // The row of one path when it lies in the shown folder; null otherwise.
  virtual RGUIControl* AddOrRefreshItem(const std::u16string& /*path*/) { return nullptr; }
  virtual bool IsInitialised() const { return bInitialised.load(); }
  // The next per-frame service rebuilds.
  virtual void RequestReload();
  virtual void SetListBackgroundColor(const RColorRGBA& colour);
  virtual void SetBlockBackgroundColor(const RColorRGBA& colour);
  virtual RColorRGBA GetListBackgroundColor() const;
  virtual RColorRGBA GetBlockBackgroundColor() const;
  virtual void ScrollToTop() {}
  virtual void ScrollToBottom() {}
  virtual void ShowRecoverableItems(RGUIControl* anchor);
  // False when nothing was started.
  virtual bool OpenMap(const std::u16string& path);
  // The open dialog for a map file; false when it could not be shown.
  virtual bool ShowOpenFileDialog();
  // The map editor's auto-save when it is shown; false when nothing saved.
  virtual bool AutoSaveOpenMap(int /*reason*/) { return false; }
  virtual void OpenFromCache(const std::u16string& cacheFolder);
  // False only when the path is an existing folder while a map is being
  // opened (the loading marker exists).
  virtual bool IsPathFreeOfLoadingMarker(const std::u16string& path);
  virtual void CreateNewMap();
  virtual void CreateNewFolder();
  virtual void RenameItem(RGUIControl* row, const std::u16string& title,
                          const std::u16string& confirm);
  // Enters the selection mode for deleting or exporting, the row (may be
  // null) checked.
  virtual void DeleteItems(RGUIControl* row);
  virtual void ExportItems(RGUIControl* row);

  // App / <drive type name> / "LastActivePath", saved at once.
  void SaveLastActivePath(const std::u16string& path);
  // The loading marker file (exists while a map is being opened).
  static std::u16string GetLoadingMarkerPath();

  int GetSortKey() const { return iSortBy.load(); }
  bool IsDeleteMode() const { return bDeleteMode.load(); }
  bool IsExportMode() const { return bExportMode.load(); }
  bool IsReloadRequested() const { return bReloadRequest.load(); }
  const std::u16string& GetPendingRevealPath() const { return sPendingRevealPath; }

  // What asks the application to close its window (Escape at the root);
  // the application registers it at start-up. Null clears it.
  using CloseRequestHandler = void (*)();
  static void SetCloseRequestHandler(CloseRequestHandler handler);
  static void RequestAppClose();

  // The command ids 60 to 78 both lists share; true when answered.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;

  // What a list answers to a page operation it does not implement, as an
  // action-bar message.
  static const char16_t kNotAvailableMessage[];

  // Dragging a row: held still for kDragHoldMs, then moved, a row follows
  // the pointer and is dropped on a row or a breadcrumb button; the list
  // hears its own drag ids (begun, dropped on a row, dropped on a crumb)
  // with the row or the button as sender. True when the record belonged
  // to a drag. A list without drag ids takes no drags.
  static constexpr int64_t kDragHoldMs = 500;
  bool HandleRowDrag(const RInputEvent* event);
  bool IsDraggingRow() const { return bRowDragging; }
  // The dragged row's picture under the pointer, while a drag runs.
  RGUIControl* GetDragPicture() const { return pDragPicture; }
  // The path of the row being moved or dragged; empty when none.
  const std::u16string& GetMoveSource() const { return sMoveSource; }
  void SetMoveSource(const std::u16string& path) { sMoveSource = path; }

  // A path handed to NavigateTo before the list was initialised.
  std::u16string sPendingPath;

 protected:
  // The path the latest SaveLastActivePath stored and saved.
  std::u16string sSavedActivePath;
  static void ShowNotAvailable();
  // A timed action-bar message, translated.
  static void ShowMessage(const std::u16string& english);
  // The detail list that shows the rows, when the list has one.
  virtual RGUIDetailList* GetDetailList() const { return nullptr; }
  // The five sort-menu ids (Title, Date Created, Date Modified, File Size,
  // Node Count).
  virtual void GetSortMenuIds(int ids[5]) const;
  // Saves the sort key where the list keeps it.
  virtual void SaveSortKey() {}
  // The breadcrumb bar of a folder below the root ("/" between parts):
  // Back (backId), Home (baseId, hidden info "::Tarlen::"), then one button
  // per part with the part as text and hidden info, ids from baseId + 2.
  RGUIToolBar* MakeBreadcrumbBar(const std::u16string& folder, int backId, int baseId);
  // Shows the import dialog.
  virtual void ShowImportDialog() { ShowNotAvailable(); }

  // The list's three drag ids; zero takes no drags.
  struct DragIds {
    int begun = 0;
    int onRow = 0;
    int onCrumb = 0;
  };
  virtual DragIds GetDragIds() const { return {}; }
  void DrawRowDrag(RRectF& own, float scale);
  void DropDragPicture();
  std::u16string sMoveSource;
  // The row pressed and, once held, dragged.
  RGUIControl* pDragRow = nullptr;
  float fDragPressX = 0;
  float fDragPressY = 0;
  int64_t tDragPress = 0;
  bool bRowDragging = false;
  // A half-transparent copy of the dragged row (a child, so it goes with
  // the list; drawn only by DrawRowDrag) and where the pointer holds it.
  RGUIControl* pDragPicture = nullptr;
  float fDragGrabX = 0;
  float fDragGrabY = 0;

  // -- rows kept across rebuilds, found by the path they show --
  // The live row showing the path: the row index first; outside a rebuild
  // a search of the rows (a row may have taken another path since).
  RGUIDetailListItem* FindRow(const std::u16string& path) const;
  // The rebuild begins: the index holds the rows shown now, none in use.
  void IndexShownRows();
  // The row shows the path and stays at the end of this rebuild.
  void KeepRow(const std::u16string& path, RGUIDetailListItem* row);
  // Rows the running rebuild neither made nor kept are removed.
  void RemoveRowsNotInUse();
  // A row removed by RemoveRowsNotInUse showed the path.
  virtual void OnRowDropped(const std::u16string& /*path*/) {}
  std::unordered_map<std::u16string, RGUIDetailListItem*> rowsByPath;

  // -- rows showing a map keep the map's colour over the skin's --
  // The path's row takes the colour its map's details gave it.
  void ShowMapColour(RGUIDetailListItem* row, const std::u16string& path,
                     const RColorRGBA& colour);
  // The path's row shows the skin's colour again at the next skin.
  void ForgetMapColour(const std::u16string& path) { mapColours.erase(path); }
  // After the rows took a skin: each map's row takes its colour again, as a
  // row built in that skin has it.
  void ReapplyMapColours();
  std::unordered_map<std::u16string, RColorRGBA> mapColours;
  std::unordered_set<const RGUIDetailListItem*> rowsInUse;
  bool bRebuilding = false;
  std::atomic<int> iSortBy{1};
  std::atomic<bool> bInitialised{false};
  std::atomic<bool> bReloadRequest{false};
  std::atomic<bool> bDeleteMode{false};
  std::atomic<bool> bExportMode{false};
  std::u16string sLanguageAtRebuild;
  std::u16string sPendingRevealPath;
};
