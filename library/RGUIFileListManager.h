#pragma once
// RGUIFileListManager (control type 79): the home screen's map library. A
// tab bar with one tab per drive page and an add-cloud tab, over a page
// flipper that shows one drive page at a time: page 0 the local list,
// pages 1 to 3 the Google Drive, Dropbox and OneDrive lists. A cloud page
// is offered (tab shown, page visible) while its drive's mirror folder
// exists in the data folder; the pages follow the folders at every layout
// pass. At start-up the manager restores the last page and folder, or
// reopens the map that was open when the program last ended, asking first
// when that map was still being loaded then; the answer acts on the cache
// folder the question named, whatever is newest by then.
//
// Main thread only. Nothing fails: a missing part, page or editor is
// skipped; the only alert is the recovery question. Before BuildParts
// there is no page, and callers test GetCurrentPage for null.
//
// Sources by concern:
//   RGUIFileListManager.cpp         parts, pages, tabs, commands
//   RGUIFileListManagerLayout.cpp   layout, input, drawing, skin
//   RGUIFileListManagerRestore.cpp  start-up restore and recovery
#include <map>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"

class RGUIBaseFileList;
class RGUICloudFileList;
class RGUILocalFileList;
class RGUIPageFlipper;
class RGUITabBar;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;

class RGUIFileListManager : public RGUIControl {
 public:
  static constexpr int kType = 79;
  // Tab commands (104 has no tab and shows page 0).
  static constexpr int kLocalTab = 100;
  static constexpr int kAddCloudTab = 101;
  static constexpr int kGoogleDriveTab = 102;
  static constexpr int kDropBoxTab = 103;
  static constexpr int kNoTab = 104;
  static constexpr int kOneDriveTab = 105;
  // The add-cloud dialog's answers.
  static constexpr int kDriveChosen = 106;
  static constexpr int kAddCloudClosed = 107;
  // The recovery question's answers.
  static constexpr int kReload = 200;
  static constexpr int kDiscard = 201;
  // The add-cloud tab's index on the tab bar (after the four drive tabs).
  static constexpr int kAddCloudTabIndex = 4;

  explicit RGUIFileListManager(bool bUseDPI);

  // Builds the tab bar, the page flipper and the four drive pages (the
  // local page's maps live in the data folder's folder of that name).
  virtual void BuildParts(RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                          const std::u16string& folderName,
                          const std::u16string& enumerationName, bool useDpi);
  // The page on screen; null without pages.
  virtual RGUIBaseFileList* GetCurrentPage() const;
  // Once after start-up: the last page and folder, or the map that was open
  // when the program ended (asking first when it was still loading).
  virtual void RestoreLastState();
  // Every page rebuilds its rows.
  virtual void RebuildAllLists();
  // The local list unless excluded, then every cloud list whose drive
  // client has a saved session, unless excluded.
  std::vector<RGUIBaseFileList*> GetOtherSignedInLists(const RGUIBaseFileList* excluded) const;
  // Makes the page that owns the path current (the local page for a path
  // under no cloud root; an empty path keeps the current page). Neither
  // the tab bar nor the stored page changes.
  void SelectPageForPath(const std::u16string& path);
  // Makes the page current and selects its tab; the stored page stays.
  void ShowPage(int index);
  // Offers the cloud pages whose mirror folders exist and the add-cloud tab
  // while a service can still be added.
  void SyncDrivePages();

  RGUIPageFlipper* GetPageFlipper() const { return pFlipper; }
  RGUITabBar* GetTabBar() const { return pTabBar; }
  RGUILocalFileList* GetLocalList() const { return pLocalList; }
  // Pages 1 to 3; null for any other index.
  RGUICloudFileList* GetCloudList(int page) const;
  // The page a tab command shows (0 for a command without a tab).
  int PageForTab(int id);
  // The cache folder the open recovery question names; "" when none is
  // open.
  const std::u16string& GetRecoveryFolder() const { return sRecoveryFolder; }
  // The mirror folder of a cloud page (1 to 3) in the data folder.
  static std::u16string MirrorFolderOf(int page);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void ApplySkin() override;

  // Set before BuildParts.
  RGUIVevoMapEditor* pEditor = nullptr;

 protected:
  int PageCount() const;
  void ChooseTab(int id);
  void ShowAddCloudDialog();
  void AddDrive(const void* payload);
  void OpenLastPath(const std::u16string& path);
  // The list whose root holds the map named in the cache folder's
  // "path.txt": a cloud list, else the local list.
  RGUIBaseFileList* OwnerOfCache(const std::u16string& cacheFolder) const;
  bool IsCacheFreeOfLoadingMarker(const std::u16string& cacheFolder) const;
  void OpenFromCache(const std::u16string& cacheFolder);
  void AskToRecover(const std::u16string& cacheFolder);
  void AnswerRecovery(bool reload);
  RGUIVevoMapEditor* LiveEditor() const;

  RGUITabBar* pTabBar = nullptr;     // child
  RGUIPageFlipper* pFlipper = nullptr;  // child
  RGUILocalFileList* pLocalList = nullptr;  // page 0
  RGUICloudFileList* pCloudLists[3] = {nullptr, nullptr, nullptr};  // pages 1 to 3
  std::map<int, int> tabPages;
  RGUIVevoMapWizard* pWizard = nullptr;
  std::u16string sEnumerationName;
  std::u16string sRecoveryFolder;
  // Each page's last folder as stored before the pages' first rebuilds,
  // which store their root over it.
  std::map<std::u16string, std::u16string> lastPaths;
  float fLastWidth = 0;
  float fLastHeight = 0;
};
