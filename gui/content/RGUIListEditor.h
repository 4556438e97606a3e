#pragma once
// RGUIListEditor (control type 41, element "ListEditor"): the full-window
// modal editor of a node's list content. OpenForList copies the content
// (an RGUIDetailListWithBar) into the editor's own work list; the user
// adds, edits and deletes items, tests links, changes the title, the
// strip and back colours and switches the check boxes; OK copies it all
// back and posts the opener's done id, Cancel (or ESC) leaves the content
// untouched and posts the cancel id. Undo is the opener's business.
//
// The editor talks to its dialogs, menus and pickers through negative ids
// (kFirstCommand .. kLastCommand) that cannot meet the opener's positive
// ones. The input dialog and the last colour picker stay alive between
// openings; the title and description colours offered for a new item are
// the last ones used. The colour picker lives in a higher folder: it is
// reached through RTextFormatBars' picker table and opens nothing while
// that table is empty.
//
// While open the editor swallows pointer input outside itself and reports
// as unhandled only key and character input (types 99, 256 to 258) that
// no child took, so nothing below it receives pointer input.
//
// Main thread only. Failures are messages: an empty title or a link
// without an accepted scheme shows an action-bar message and keeps the
// dialog open with what was typed.
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/widgets/RGUIMenuItem.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIDetailListItem;
class RGUIDetailListWithBar;
class RGUIInputDialog;

class RGUIListEditor : public RGUIControl {
 public:
  static constexpr int kType = 41;

  // The editor's own command ids.
  enum : int {
    kDeleteItem = static_cast<int>(0xFED11C98),
    kTestLink = static_cast<int>(0xFED11C99),
    kEditCancelled = static_cast<int>(0xFED11C9A),
    kEditDone = static_cast<int>(0xFED11C9B),
    kEditItem = static_cast<int>(0xFED11C9C),
    kListMenu = static_cast<int>(0xFED11C9D),
    kNewCancelled = static_cast<int>(0xFED11C9E),
    kAnother = static_cast<int>(0xFED11C9F),
    kNewDone = static_cast<int>(0xFED11CA0),
    kNewItem = static_cast<int>(0xFED11CA1),
    kItemMenu = static_cast<int>(0xFED11CA2),
    kItemChecked = static_cast<int>(0xFED11CA3),
    kItemActivated = static_cast<int>(0xFED11CA4),
    kToggleCheckBoxes = static_cast<int>(0xFED11CA5),
    kBackColorCancelled = static_cast<int>(0xFED11CA6),
    kBackColorChosen = static_cast<int>(0xFED11CA7),
    kChangeBackColor = static_cast<int>(0xFED11CA8),
    kPanelColorCancelled = static_cast<int>(0xFED11CA9),
    kPanelColorChosen = static_cast<int>(0xFED11CAA),
    kChangePanelColor = static_cast<int>(0xFED11CAB),
    kTitleCancelled = static_cast<int>(0xFED11CAC),
    kTitleDone = static_cast<int>(0xFED11CAD),
    kChangeTitle = static_cast<int>(0xFED11CAE),
    kCancel = static_cast<int>(0xFED11CAF),
    kOk = static_cast<int>(0xFED11CB0),
    kFirstCommand = kDeleteItem,
    kLastCommand = kOk,
  };

  explicit RGUIListEditor(bool bUseDPI);
  ~RGUIListEditor() override;

  static RGUIControl* Create(bool bUseDPI);

  // Copies the content into the work list and shows the editor; OK posts
  // doneId, Cancel cancelId, each to opener with the editor as sender.
  void OpenForList(RGUIDetailListWithBar* content, int doneId, int cancelId, RInput* opener);
  // Hidden, work list emptied.
  void Close();
  void UpdateTexts();
  bool IsOpen() const { return bOpen; }

  RGUIDetailListWithBar* GetWorkList() const { return pWorkList; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  // The input dialog, when it is alive.
  RGUIInputDialog* GetInputDialog() const;
  RGUIControl* GetColorPicker() const { return pColorPicker; }
  RColorRGBA GetNewTitleColor() const { return cTitleColor; }
  RColorRGBA GetNewDescriptionColor() const { return cDescriptionColor; }

  // ---- Overrides ----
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

 protected:
  void BuildParts();
  // The dialog, made when it is not alive.
  RGUIInputDialog* EnsureInputDialog();
  void ShowNewItemDialog();
  void ShowEditItemDialog(RGUIControl* item);
  bool AddNewItem();
  bool ApplyEdit();
  void ShowItemMenu(RGUIControl* item);
  void ShowListMenu(RGUIControl* anchor);
  void ShowTitleDialog();
  void OpenColorPicker(bool panel);
  void TakeChosenColor(bool panel);
  void CopyBack();
  float SX(float v) const;
  float SY(float v) const;

  RGUIControl* pColorPicker = nullptr;
  RGUIInputDialog* pInputDialog = nullptr;
  RGUIDetailListItem* pEditedItem = nullptr;
  bool bOpen = false;
  RSprite sprBackground;
  RGUIDetailListWithBar* pContent = nullptr;
  RGUIDetailListWithBar* pWorkList = nullptr;  // child
  RColorRGBA cTitleColor{0, 0, 0, 0};
  RColorRGBA cDescriptionColor{0, 0, 0, 0};
  bool bSavedShowNewButton = false;
  int iSavedIds[4] = {0, 0, 0, 0};
  RInput* pSavedReceiver = nullptr;
  int iDoneId = 0;
  int iCancelId = 0;
  RInput* pOpener = nullptr;
  RGUIButton* pOkButton = nullptr;      // child
  RGUIButton* pCancelButton = nullptr;  // child
  std::vector<RGUIMenuItem> vSavedBarMenu;
  std::vector<RGUIMenuItem> vSavedSubMenu;
  RRectF rLastScreen{0, 0, 0, 0};
  float fLastWidth = -1;
  float fLastHeight = -1;
};
