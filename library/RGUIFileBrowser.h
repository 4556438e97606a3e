#pragma once
// RGUIFileBrowser (control type 37, "FileBrowser"): the program's own file
// picker. One shared browser serves one request at a time: a page over the
// whole window on the top layer with the request's title, a bar of start
// places (the one root "/" and the user's Desktop, Documents, Pictures,
// Music and Videos folders), a path bar with one button per folder of the
// current path, and the current folder's subfolders and the files that
// pass the request's extension filter. Picking a file posts its full path
// as text to the requester with the requester's success id; escape and the
// close button post the cancel id. The folder of the last pick is kept per
// request kind (the action id) in "FileBrowser.xml" of the settings folder
// and is where the next request of that kind starts.
//
// Callers go through ShowFileBrowser and never delete the browser: once
// closed it deletes itself at a later draw, but only after the answer it
// posted was delivered (a post whose sender is gone is dropped, and the
// sender of a pick is one of the browser's rows).
//
// Main thread only. Failures are messages: folder creation answers with an
// action-bar message, a path outside a root folder with an alert; a
// missing or damaged "FileBrowser.xml" leaves no remembered folders.
//
// Sources: RGUIFileBrowser.cpp (construction, requests, navigation,
// commands, remembered folders), RGUIFileBrowserLayout.cpp (layout, input,
// drawing, skin).
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "library/RGUIDialogFrame.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIContextMenu;
class RGUIDetailList;
class RGUIPanel;
class RGUIStaticText;
class RGUIToolBar;

class RGUIFileBrowser : public RGUIDialogFrame {
 public:
  static constexpr int kType = 37;
  // Commands of its parts.
  static constexpr int kBackId = 100;
  static constexpr int kCloseId = 101;
  static constexpr int kItemActivatedId = 105;
  static constexpr int kItemCheckId = 106;
  static constexpr int kPickKeepOpenId = 107;
  static constexpr int kNewFolderId = 108;
  static constexpr int kCreateFolderId = 109;
  static constexpr int kCreateCancelledId = 110;
  static constexpr int kHomeId = 200;
  static constexpr int kPlaceBase = 4000;
  static constexpr int kDriveBase = 5000;
  static constexpr int kSegmentBase = 6000;
  // places: 0 every place, -1 none, otherwise bits of the place kinds.
  static constexpr int kAllPlaces = 0;
  static constexpr int kNoPlaces = -1;

  explicit RGUIFileBrowser(bool bUseDPI);
  ~RGUIFileBrowser() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyFileBrowser(RGUIControl& target, const RGUIControl& source);

  // The shared browser exists, is alive and is open.
  static bool IsOpen();
  // The live shared browser, or null.
  static RGUIFileBrowser* GetShared();

  // Serves a request: the answer goes to target with successId (the chosen
  // path as text) or cancelId. filter: "|"-separated extensions; an empty
  // one shows every file. An empty start folder starts on the Desktop; a
  // non-zero action id starts where the last pick of that kind was made.
  // rootFolder confines the walk (empty: anywhere).
  void Open(int successId, int cancelId, RInput* target, const std::u16string& title,
            const std::u16string& startFolder, const std::u16string& filter, int actionId,
            int places, const std::u16string& rootFolder);
  // Hides the browser and forgets the request; the remembered folders are
  // saved.
  void Close();

  // "FileBrowser.xml" in the settings folder.
  static std::u16string LastPathsFile();
  void LoadLastPaths();
  bool SaveLastPaths() const;

  void RefreshTexts();

  // ---- Read access for tests and callers ----
  bool IsRequestOpen() const { return bOpen; }
  const std::u16string& GetCurrentFolder() const { return sCurrentFolder; }
  const std::map<int, std::u16string>& GetActionFolders() const { return actionFolders; }
  const std::set<std::u16string>& GetFilter() const { return filter; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIButton* GetBackButton() const { return pBackButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  RGUIToolBar* GetPathBar() const { return pPathBar; }
  RGUIToolBar* GetPlacesBar() const { return pPlacesBar; }
  RGUIPanel* GetPathPanel() const { return pPathPanel; }
  RGUIDetailList* GetItemList() const { return pItemList; }

  // ---- Overrides of RGUIControl ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void InvalidateAll(bool bRecurse) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnLanguageChanged() override;
  void ApplySkin() override;

 protected:
  void BuildParts();

  std::u16string ResolveStartFolder(const std::u16string& start) const;
  void ShowPlaces(int flags);
  void OpenPlace(int kind, RGUIControl* sender);
  void ShowDriveMenu(RGUIControl* anchor);
  void OpenDrive();
  std::u16string ClampToRoot(const std::u16string& path) const;
  void SetCurrentFolder(const std::u16string& path, bool scrollToEnd);
  std::u16string PathForSegment(int k) const;
  void ListFolder();
  void ActivateItem(RGUIControl* sender, bool close);
  void AskForNewFolder();
  void CreateNewFolder(const std::u16string& name);
  // The back button stands only where there is a parent to go to.
  bool HasParentFolder() const;
  bool TargetIsAlive() const;

  // ---- The frame's questions ----
  bool IsDialogOpen() const override { return bOpen; }
  // Escape answers as the close button does.
  bool OnEscape() override;
  bool bLayoutDue = true;

  // Members in the order the page is described.
  RSprite sprPanel;
  RGUIStaticText* pTitle = nullptr;        // child of the page
  RGUIButton* pBackButton = nullptr;       // child of the path panel
  RGUIToolBar* pPathBar = nullptr;         // child of the path panel
  RGUIDetailList* pItemList = nullptr;     // child
  RGUIButton* pCloseButton = nullptr;      // child
  RGUIToolBar* pPlacesBar = nullptr;       // child
  RGUIPanel* pPathPanel = nullptr;         // child
  std::map<int, std::u16string> actionFolders;
  int iActionId = 0;
  bool bOpen = false;
  int iSuccessId = 0;
  int iCancelId = 0;
  RInput* pTarget = nullptr;
  // Tells the requester from a receiver made later at its address.
  uint64_t uTargetSerial = 0;
  std::set<std::u16string> filter;
  std::u16string sCurrentFolder;
  std::u16string sRootFolder;
  std::u16string sDesktopDrive;
  std::u16string sCurrentDriveRoot;
  std::map<std::u16string, std::u16string> drives;
  RGUIContextMenu* pDriveMenu = nullptr;
  std::u16string sHomePath;
  float fLastScreenWidth = 0;
  float fLastScreenHeight = 0;
  std::u16string sTitleText;
};

// Creates the shared browser when there is no live one and opens it with
// the request (RGUIFileBrowser::Open).
bool ShowFileBrowser(int successId, int cancelId, RInput* target, const std::u16string& title,
                     const std::u16string& startFolder, const std::u16string& filter,
                     int actionId, int places, const std::u16string& rootFolder);
