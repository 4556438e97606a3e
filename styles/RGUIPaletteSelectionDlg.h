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
// A confirm (1000), a close (1001) and a title (1003) button hang over the
// top edge; they have the dialog as parent but are not its children: the
// dialog lays them out, ticks, draws and feeds them itself. Their taps, a
// press just outside the dialog (1002) and the title post the commands
// given to Open to its receiver; the receiver closes the dialog. Escape
// closes it at once.
//
// The map editor makes one (BuildParts), hidden, and reuses it; the list
// is built at the first Open and after the palette editor changed the
// user's palettes. Main thread only. Nothing fails: a palette index beyond
// the current list changes nothing and posts nothing; without a live map
// editor no node changes, but the change command is still posted.
#include <string>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "styles/RColorPalette.h"

class RGUIButton;

class RGUIPaletteSelectionDlg : public RGUIPanel {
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
  void Close();
  // Brings the title button back to the top edge and forgets the title
  // command.
  void ScrollToTop();
  // Rereads both palette lists and makes the list's items anew.
  void BuildPaletteList();
  bool IsOpen() const { return bOpen; }

  // The slide-out from an anchor, shared with the layout direction dialog:
  // placement takes the anchor's screen rectangle (the screen's when the
  // anchor is gone); the dialog starts at the anchor's bottom-left corner,
  // 0 high, as wide as the anchor's parent (or the anchor), and animates to
  // a rectangle of that width whose bottom is the anchor's bottom and whose
  // height is 0.6 x the anchor's, within 80..100 (scaled with the dialog's
  // DPI flag), moved inside the screen.
  static void PlaceAtAnchor(RGUIControl& dialog, RGUIControl* anchor, RRectF& placement);

  RGUIButton* GetConfirmButton() const { return pConfirmButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  RGUIButton* GetTitleButton() const { return pTitleButton; }
  const RRectF& GetPlacementRect() const { return rPlacement; }
  bool IsTitlePressed() const { return bTitlePressed; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;

 private:
  void DeleteButtons();
  // Applies palette index of the built-in or the user list.
  void ApplyPalette(int index, bool userList);
  void OpenPaletteEditor(const std::u16string& name);
  void Post(int32_t command, bool withSender);
  // Design lengths scaled with the DPI flag, vertically and horizontally.
  float Scaled(float n) const;
  float ScaledX(float n) const;

  RRectF rPlacement;
  RGUIControl* pAnchor = nullptr;
  bool bOpen = false;
  RGUIButton* pConfirmButton = nullptr;
  RGUIButton* pCloseButton = nullptr;
  RGUIButton* pTitleButton = nullptr;
  bool bTitlePressed = false;
  int32_t iChangeCommand = 0;
  int32_t iConfirmCommand = 0;
  int32_t iCloseCommand = 0;
  int32_t iOutsideTapCommand = 0;
  int32_t iTitleCommand = 0;
  RInput* pReceiver = nullptr;
  RGUIControl* pEditor = nullptr;
  float fLaidOutW = 0;
  float fLaidOutH = 0;
  std::vector<RColorPalette> vBuiltInPalettes;
  std::vector<std::u16string> vBuiltInNames;
  std::vector<RColorPalette> vUserPalettes;
  std::vector<std::u16string> vUserNames;
};
