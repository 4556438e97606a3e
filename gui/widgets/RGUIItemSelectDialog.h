#pragma once
// RGUIItemSelectDialog (control type 44, element "ItemSelectDialog"): a
// modal choice dialog over a dimmed area. Its upper part is a scrolling
// grid of shape items (buttons drawn with a caller's RGUIShape and an
// optional caption), of which the user picks one (direct or confirm mode)
// or several (multiple mode); below it a panel of extra choices (check
// boxes, reporting check boxes, flat buttons) in flowing rows, at most four
// of them visible; at the bottom Cancel, or Cancel and OK.
//
// The owner creates it once as a child of its own view and reuses it:
// ClearItems, AddShapeItem for every shape, the Add* choices, then Open.
// The outcome goes at once (RInput::SendMessage, the dialog as sender) to
// the target given to Open, only while that target is still the receiver
// registered then: data 1 points to an int (the item index), data 2 to the
// selection map, both valid only during the call. A true answer (or no
// message at all) closes the dialog, a false one keeps it open.
//
// Main thread only. Failures are user messages: OK with nothing selected
// shows "You must select something" in the action bar and sends nothing.
//
// Sources: RGUIItemSelectDialog.cpp (construction, items, opening,
// commands, input, state); RGUIItemSelectDialogLayout.cpp (Update, Draw,
// skin).
#include <map>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIPanel;
class RGUIShape;
class RGUIStaticText;

class RGUIItemSelectDialog : public RGUIControl {
 public:
  static constexpr int kControlType = 44;
  // Commands between the dialog and its own parts.
  static constexpr int kCancelId = -100;
  static constexpr int kOkId = -101;
  static constexpr int kShapeItemId = -102;

  explicit RGUIItemSelectDialog(bool bUseDPI);
  ~RGUIItemSelectDialog() override;

  // The control factory's routine for type 44.
  static RGUIControl* Create(bool bUseDPI);

  // ---- Filling, in this order before every use ----
  void ClearItems();
  // margin -1 leaves the item's margins alone; value is the item's own
  // command id in direct mode (0: the OK command id is sent instead).
  void AddShapeItem(const RGUIShape& shape, const std::u16string& caption, float margin,
                    int value, bool selected);
  // A check box that reports nothing (read it with IsItemChecked).
  void AddCheckItem(const std::u16string& caption, bool checked, float textHeight);
  // A check box that sends commandId to receiver on every click.
  void AddChoiceItem(const std::u16string& caption, bool checked, int commandId,
                     RInput* receiver, float textHeight);
  void AddButton(const std::u16string& caption, int commandId, RInput* receiver,
                 float textHeight);
  // Width over height of the shape cells (1 after ClearItems); 0 or less
  // gives square cells.
  void SetAspectRatio(float ratio) { fAspectRatio = ratio; }
  // Columns below 1 give one column. confirm applies to single selection.
  void Open(int columns, bool multiSelect, int okCommand, int cancelCommand, RInput* target,
            bool confirm);
  // Dismisses the dialog from outside; the items stay.
  void Hide();

  // True when the choice panel's child at index (buttons count too) is a
  // checked check box.
  bool IsItemChecked(int index) const;
  void UpdateTexts();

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
  bool HasText() const override { return false; }
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read access for owners and tests ----
  bool IsOpen() const { return bOpen; }
  bool IsMultiSelect() const { return bMultiSelect; }
  bool IsConfirm() const { return bConfirm; }
  int GetColumns() const { return iColumns; }
  const std::map<int, bool>& GetSelection() const { return mpSelected; }
  int GetShapeItemCount() const;
  RGUIButton* GetShapeItem(int index) const;
  RGUIControl* GetChoice(int index) const;
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIPanel* GetShapePanel() const { return pShapePanel; }
  RGUIPanel* GetChoicePanel() const { return pChoicePanel; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  // The number of choice rows of the last layout.
  int GetChoiceRows() const { return iChoiceRows; }

 protected:
  void BuildParts();
  void LayoutShapeItems();
  // Lays out the choices for width w; returns the choice content height.
  float LayoutChoices(float w);
  bool OnShapeItemClicked(RGUIControl* item);
  bool OnOk();
  bool OnCancel();
  void Close();
  // Sends to the target when it is still the receiver given to Open; false
  // (and sent false) otherwise.
  bool Send(int id, void* data1, void* data2, bool* sent);
  bool TargetAlive() const;
  void ApplyTextHeights();
  RRectF OwnRect(const RRectF& rect, float scale) const;
  RRectF Area() const;
  float ScaleX(float v) const;
  float ScaleY(float v) const;

  bool bConfirm = false;
  float fAspectRatio = 1.0f;
  int iColumns = 1;
  RSprite sprDim;
  std::map<int, bool> mpSelected;
  std::map<int, int> mpValues;
  RGUIStaticText* pTitle = nullptr;  // child
  RGUIPanel* pShapePanel = nullptr;  // child
  RGUIButton* pOkButton = nullptr;   // child
  RGUIButton* pCancelButton = nullptr;  // child
  RGUIPanel* pChoicePanel = nullptr;    // child
  bool bOpen = false;
  bool bMultiSelect = false;
  int iOkCommand = 0;
  int iCancelCommand = 0;
  RInput* pTarget = nullptr;
  uint64_t uTargetSerial = 0;
  int iChoiceRows = 0;
};
