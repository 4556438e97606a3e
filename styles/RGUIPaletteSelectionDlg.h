#pragma once
// RGUIPaletteSelectionDlg (control type 86, "PaletteSelectionDialog"): a
// panel that slides out of an anchor control and lists the palettes:
// "New Palette" first (1004), then the user's palettes (50000 + i, each
// with an edit button, 100001), then the built-in ones (7000 + i), each a
// content button hosting an RGUIPaletteButton under the palette's name.
// Tapping a palette gives every selected node of the map editor a copy of
// its colour schema with that palette's name and colour groups, applied to
// the node's branch at once, and posts the change command. "New Palette"
// and an edit button open the colour picker's palette editor, whose save or
// delete (1005) rebuilds the list.
//
// The round confirm (1000) and close (1001) buttons, the press just
// outside the dialog (1002), escape, placement, layout, drawing and skin
// are the picture grid frame's (RGUIPictureGridDlg); this dialog adds a
// title button (1003) hanging over the top edge, whose tap posts the
// title command given to Open. The receiver closes the dialog.
//
// The map editor makes one (BuildParts), hidden, and reuses it; the list
// is built at the first Open and after the palette editor changed the
// user's palettes. Main thread only. Nothing fails: a palette index beyond
// the current list changes nothing and posts nothing; without a live map
// editor no node changes, but the change command is still posted.
#include <string>
#include <vector>

#include "styles/RColorPalette.h"
#include "styles/RGUIPictureGridDlg.h"

class RGUIPaletteSelectionDlg : public RGUIPictureGridDlg {
 public:
  static constexpr int32_t kType = 86;
  // The dialog's own command ids.
  static constexpr int32_t kConfirmId = 1000;
  static constexpr int32_t kCloseId = 1001;
  static constexpr int32_t kOutsideTapId = 1002;
  static constexpr int32_t kTitleId = 1003;
  static constexpr int32_t kNewPaletteId = 1004;
  static constexpr int32_t kEditorChangedId = 1005;
  static constexpr int32_t kEditorCancelledId = 1006;
  static constexpr int32_t kBuiltInBase = 7000;
  static constexpr int32_t kUserBase = 50000;
  static constexpr int32_t kEditBase = 100000;
  static constexpr int32_t kEditId = 100001;

  explicit RGUIPaletteSelectionDlg(bool bUseDPI);
  ~RGUIPaletteSelectionDlg() override;

  static RGUIControl* Create(bool bUseDPI);
  // Registers type 86 with the control factory.
  static void Install();

  // Clears all state and makes the three buttons; hidden, skinned.
  void BuildParts();
  // editor: the map editor (type 27) whose selected nodes take a palette;
  // 0 for a command posts nothing.
  void Open(RGUIControl* anchor, RGUIControl* editor, int32_t changeCommand,
            int32_t confirmCommand, int32_t closeCommand, int32_t outsideTapCommand,
            RInput* receiver, int32_t titleCommand, const std::u16string& title);
  // Brings the title button back to the top edge and forgets the title
  // command.
  void ScrollToTop();
  // Rereads both palette lists and makes the list's items anew.
  void BuildPaletteList();

  RGUIButton* GetTitleButton() const { return pTitleButton; }
  bool IsTitlePressed() const { return bTitlePressed; }

  // ---- Overrides ----
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

 protected:
  void BuildItems() override { BuildPaletteList(); }
  bool OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // When open: the title-pressed flag, the editor and the change and
  // title commands cleared.
  void ForgetOpenState() override;
  bool TakesInput(const RRectF& own, const RInputEvent* event) const override;
  bool IsPlacedRecord(const RInputEvent* event) const override;
  RGUIButton* GetTabButton() const override { return pTitleButton; }
  void LayOutExtras(float W) override;
  int SkinLeadingItems() override;

 private:
  // Applies palette index of the built-in or the user list.
  void ApplyPalette(int index, bool userList);
  void OpenPaletteEditor(const std::u16string& name);

  RGUIButton* pTitleButton = nullptr;
  bool bTitlePressed = false;
  int32_t iChangeCommand = 0;
  int32_t iTitleCommand = 0;
  RGUIControl* pEditor = nullptr;
  std::vector<RColorPalette> vBuiltInPalettes;
  std::vector<std::u16string> vBuiltInNames;
  std::vector<RColorPalette> vUserPalettes;
  std::vector<std::u16string> vUserNames;
};
