#pragma once
// RGUIPictureGridDlg: the frame of a pop-up panel that slides out of an
// anchor control and lists picture buttons in a grid (the palette
// selection and the layout direction dialogs). It holds what both share:
// the placement against the anchor, the round close and confirm buttons
// hanging over the top corners, opening and closing on the top layer, the
// grid layout pass, input, drawing, tick and skin. A dialog adds its items,
// their ids and texts and what a pick does through the hooks below; it may
// plan the grid's columns itself and have the frame grow it upwards at
// opening until its rows show whole.
//
// The round buttons (and a dialog's optional tab button) have the dialog
// as parent but are not its children: the frame lays them out, ticks,
// draws and feeds them itself, and deletes them with the dialog. Their
// taps and a left press outside the dialog post the commands given at
// opening to the receiver, the dialog as sender; the press outside is not
// consumed. Escape closes the dialog and posts nothing.
//
// Main thread only. Nothing fails: commands and input are refused while
// closed; a command of 0 or a missing receiver posts nothing.
#include "gui/core/RGUIPanel.h"

class RGUIButton;

class RGUIPictureGridDlg : public RGUIPanel {
 public:
  // What differs between the dialogs in the shared parts.
  struct Setup {
    int32_t confirmId = 0;
    int32_t closeId = 0;
    int32_t outsideId = 0;
    // How many items a single row (a low dialog) shows across its width.
    float rowItems = 3;
    // Whether the gap between items follows the horizontal DPI scale
    // rather than the vertical one.
    bool gapAcross = false;
  };

  RGUIPictureGridDlg(bool bUseDPI, const Setup& setup);
  ~RGUIPictureGridDlg() override;

  // When open: the dialog's own state forgotten (ForgetOpenState), hidden,
  // queued off the top layer.
  void Close();

  bool IsOpen() const { return bOpen; }
  // The control the dialog was opened against (null once closed).
  RGUIControl* GetAnchor() const { return pAnchor; }
  RGUIButton* GetConfirmButton() const { return pConfirmButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  const RRectF& GetPlacementRect() const { return rPlacement; }

  // The slide-out from an anchor: placement takes the anchor's screen
  // rectangle (the screen's when the anchor is gone); the dialog starts at
  // the anchor's bottom-left corner, 0 high, as wide as the anchor's parent
  // (or the anchor), and animates to a rectangle of that width whose bottom
  // is the anchor's bottom and whose height is 0.6 x the anchor's, within
  // 80..100 (scaled with the dialog's DPI flag), moved inside the screen.
  static void PlaceAtAnchor(RGUIControl& dialog, RGUIControl* anchor, RRectF& placement);

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;

 protected:
  // ---- Hooks for the dialogs ----
  // Makes the items anew (called at opening when there are none).
  virtual void BuildItems() = 0;
  // Commands other than the round buttons' and the press outside, while
  // open; the panel's handling by default.
  virtual bool OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2);
  // Clears the dialog's own state at closing.
  virtual void ForgetOpenState() {}
  // Whether the dialog looks at a record at all (after escape).
  virtual bool TakesInput(const RRectF& own, const RInputEvent* event) const = 0;
  // Whether a record not taken by the buttons or the list is one whose
  // place matters: consumed inside, a left press outside tells the
  // receiver.
  virtual bool IsPlacedRecord(const RInputEvent* event) const = 0;
  // A button hanging over the top edge besides the round ones: fed and
  // drawn first (under the list), null when there is none.
  virtual RGUIButton* GetTabButton() const { return nullptr; }
  // How the items of a dialog W wide sit. The frame's own by default: as
  // many to a row as fit at its widths, scrolled.
  struct GridPlan {
    // Items to a row (0: as many as fit) and their width, for rows.
    int columns = 0;
    float width = 0;
    // All items in one row at that width, no scroll bar under it.
    bool oneRow = false;
  };
  virtual GridPlan PlanGrid(float W) const {
    (void)W;
    return {};
  }
  // The height the items need to show whole in a dialog W wide; a dialog
  // placed lower grows upwards from its bottom to it at opening (0: never).
  virtual float NeededHeight(float W) const {
    (void)W;
    return 0;
  }
  // Lays out what the dialog adds to the round buttons, width W.
  virtual void LayOutExtras(float W) { (void)W; }
  // Every open layout pass, after the grid.
  virtual void AfterLayout() {}
  // Skins the leading items that keep their own look; returns how many.
  virtual int SkinLeadingItems() { return 0; }

  // Clears the shared state and makes the close and confirm buttons anew;
  // background skin colour 2.
  void BuildFrame();
  // Stores the shared arguments of an opening and marks the dialog open.
  void BeginOpen(RGUIControl* anchor, int32_t confirmCommand, int32_t closeCommand,
                 int32_t outsideCommand, RInput* receiver);
  // Builds the items when there are none, places (grown to NeededHeight),
  // shows and raises the dialog.
  void FinishOpen();
  // Posts command (0: nothing) to the receiver, the dialog as sender.
  void Post(int32_t command);
  // Deletes a button that is not a child.
  static void DeleteHangingButton(RGUIButton*& button);
  // Design lengths scaled with the DPI flag, vertically and horizontally.
  float Scaled(float n) const;
  float ScaledX(float n) const;

  RRectF rPlacement;
  RGUIControl* pAnchor = nullptr;
  bool bOpen = false;
  RGUIButton* pConfirmButton = nullptr;
  RGUIButton* pCloseButton = nullptr;
  int32_t iConfirmCommand = 0;
  int32_t iCloseCommand = 0;
  int32_t iOutsideCommand = 0;
  RInput* pReceiver = nullptr;
  float fLaidOutW = 0;
  float fLaidOutH = 0;

 private:
  void LayOutGrid(float W, float H);
  void GrowUpwards();

  Setup setup;
};
