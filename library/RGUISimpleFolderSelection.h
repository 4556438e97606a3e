#pragma once
// RGUISimpleFolderSelection (control type 61): the small modal dialog in
// which a file list picks the folder to move items into: a title, a tree
// of the folders below the list's root, Cancel and Select. One shared
// dialog serves one request at a time (a new request replaces the shown
// one); it stands on the top layer over a dimmed screen.
//
// Select posts the select id with the chosen folder's full path as text to
// the requester; Cancel and Escape post the cancel id. For a folder move
// (skip checks off) the moved folder itself and every folder inside it are
// refused with a message and the dialog stays open; "inside" means below a
// separator, so a sibling whose name only begins alike is accepted.
//
// After closing, the dialog deletes itself at a later draw, but only once
// the answer it posted has been delivered (a post from a control pending
// deletion would be dropped). Main thread only; nothing else can fail.
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIStaticText;
class RGUITreeView;

class RGUISimpleFolderSelection : public RGUIControl {
 public:
  static constexpr int kType = 61;
  static constexpr int kCancelCommand = 101;
  static constexpr int kSelectCommand = 102;

  explicit RGUISimpleFolderSelection(bool bUseDPI);
  ~RGUISimpleFolderSelection() override;

  static RGUIControl* Create(bool bUseDPI);
  // The shared dialog while it is alive (tests and callers); null otherwise.
  static RGUISimpleFolderSelection* GetShared();

  void BuildParts();
  void FillTree(int selectId, int cancelId, RInput* target, const std::u16string& title,
                const std::u16string& rootFolder, const std::u16string& rootLabel,
                const std::u16string& referenceFolder, bool skipChecks);
  void RefreshTexts();
  // Hides the shared dialog and forgets the request.
  static void Close();

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  bool Tick() override;

  // ---- Read access for callers and tests ----
  bool IsOpen() const { return bShown; }
  RGUITreeView* GetTree() const { return pTree; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetSelectButton() const { return pSelectButton; }
  const std::u16string& GetRootFolder() const { return sRootFolder; }
  const std::u16string& GetReferenceFolder() const { return sReferenceFolder; }
  bool GetSkipChecks() const { return bSkipChecks; }
  int GetSelectId() const { return iSelectId; }
  int GetCancelId() const { return iCancelId; }

 protected:
  void Select();
  void Cancel();
  void CloseThis();
  RRectF OwnRect(const RRectF& rect, float scale) const;

  bool bShown = false;
  RGUIShape shpPanel;
  RSprite sprBackdrop;
  RGUIStaticText* pTitle = nullptr;       // child
  RGUITreeView* pTree = nullptr;          // child
  RGUIButton* pCancelButton = nullptr;    // child
  RGUIButton* pSelectButton = nullptr;    // child
  int iSelectId = 0;
  int iCancelId = 0;
  RInput* pTarget = nullptr;
  bool bSkipChecks = false;
  std::u16string sRootLabel;
  std::u16string sRootFolder;
  std::u16string sReferenceFolder;
  float fLastWidth = 0;
  float fLastHeight = 0;
  bool bTextSizesPending = true;
};

// Shows the shared folder selection (made when there is none) for one
// request. The pointer is not to be kept: the dialog deletes itself.
RGUISimpleFolderSelection* ShowFolderSelection(int selectId, int cancelId, RInput* target,
                                               const std::u16string& title,
                                               const std::u16string& rootFolder,
                                               const std::u16string& rootLabel,
                                               const std::u16string& referenceFolder,
                                               bool skipChecks);
