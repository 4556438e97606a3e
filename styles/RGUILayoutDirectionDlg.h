#pragma once
// RGUILayoutDirectionDlg (control type 88, "LayoutDirectionDialog"): a
// small pop-up on the top layer that slides out of an anchor control and
// offers the layout directions as picture buttons. Picking one (7000 + d)
// gives every top-level node of the map editor that direction, keeping the
// node's own layout type and its forced shapes, re-applies the node's
// colour schema, and posts the direction-changed command.
//
// The buttons are built from the highest direction down (6 ... 0) at the
// first opening and kept; the last one, free-form, is never shown, so the
// dialog reads "Left-Right", "Up-Down", "Right", "Left", "Down", "Up".
// A dialog too narrow for the six in one row grows upwards from the
// anchor's bottom into rows that show all six.
//
// The round confirm (101) and close (100) buttons, the press outside
// (99), escape, placement, layout, drawing and skin are the picture grid
// frame's (RGUIPictureGridDlg); the dialog plans the frame's grid and, on a
// dark skin, lays its pictures in a white well. It never closes itself on
// a pick and records no undo step: the receiver decides.
//
// Main thread only. Nothing fails: commands and input are refused while
// closed; without a live map editor a direction changes nothing, but the
// direction-changed command is still posted.
#include "styles/RGUIPictureGridDlg.h"

class RGUIVevoMapEditor;

class RGUILayoutDirectionDlg : public RGUIPictureGridDlg {
 public:
  static constexpr int32_t kType = 88;
  static constexpr int32_t kOutsideId = 99;
  static constexpr int32_t kCloseId = 100;
  static constexpr int32_t kConfirmId = 101;
  static constexpr int32_t kDirectionBase = 7000;

  explicit RGUILayoutDirectionDlg(bool bUseDPI);

  static RGUIControl* Create(bool bUseDPI);
  // Registers type 88 with the control factory.
  static void Install();

  // Clears all state and makes the two round buttons; hidden, skinned.
  void BuildParts();
  // editor: the map whose top-level nodes take a picked direction. A
  // command id of 0 posts nothing.
  void Open(RGUIControl* anchor, RGUIVevoMapEditor* editor, int32_t directionChangedCommand,
            int32_t confirmCommand, int32_t closeCommand, int32_t outsideCommand,
            RInput* receiver, bool applyToSubtree);
  // Removes the children and makes one button per direction.
  void BuildDirectionButtons();

  bool GetApplyToSubtree() const { return bApplyToSubtree; }

  // ---- Overrides ----
  void Draw(RRectF& rect, float scale) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void ApplySkin() override;

 protected:
  void BuildItems() override { BuildDirectionButtons(); }
  bool OnItemCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // When open: apply-to-sub-tree true again, the editor forgotten.
  void ForgetOpenState() override;
  bool TakesInput(const RRectF& own, const RInputEvent* event) const override;
  bool IsPlacedRecord(const RInputEvent* event) const override;
  void AfterLayout() override;
  GridPlan PlanGrid(float W) const override;
  float NeededHeight(float W) const override;

 private:
  void ApplyDirection(int direction);

  bool bApplyToSubtree = true;
  int32_t iDirectionChangedCommand = 0;
  RGUIVevoMapEditor* pEditor = nullptr;
};
