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
// A confirm (101) and a close (100) button hang over the top corners; they
// have the dialog as parent but are not its children: the dialog lays
// them out, ticks, draws and feeds them itself. Their taps and a press
// outside the dialog (99) post the commands given to Open to the receiver,
// the dialog as sender; the press outside is not consumed, so it reaches
// what lies below. The dialog never closes itself on a pick and records no
// undo step: the receiver decides. Escape closes it and posts nothing.
//
// Main thread only. Nothing fails: commands and input are refused while
// closed; without a live map editor a direction changes nothing, but the
// direction-changed command is still posted.
#include "gui/core/RGUIPanel.h"

class RGUIButton;
class RGUIVevoMapEditor;

class RGUILayoutDirectionDlg : public RGUIPanel {
 public:
  static constexpr int32_t kType = 88;
  static constexpr int32_t kOutsideId = 99;
  static constexpr int32_t kCloseId = 100;
  static constexpr int32_t kConfirmId = 101;
  static constexpr int32_t kDirectionBase = 7000;

  explicit RGUILayoutDirectionDlg(bool bUseDPI);
  ~RGUILayoutDirectionDlg() override;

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
  // When open: state cleared (apply-to-sub-tree true again), hidden,
  // queued off the top layer.
  void Close();
  // Removes the children and makes one button per direction.
  void BuildDirectionButtons();

  bool IsOpen() const { return bOpen; }
  bool GetApplyToSubtree() const { return bApplyToSubtree; }
  // The control the dialog was opened against (null once closed).
  RGUIControl* GetAnchor() const { return pAnchor; }
  RGUIButton* GetConfirmButton() const { return pConfirmButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  const RRectF& GetPlacementRect() const { return rPlacement; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  void SetFade(bool fade) override;
  bool Tick() override;

 private:
  void DeleteButtons();
  void ApplyDirection(int direction);
  void Post(int32_t command);
  float Scaled(float n) const;
  float ScaledX(float n) const;
  // Columns and button width for a dialog W wide; the height the rows
  // need when six do not fit in one row (0 when they do).
  struct Grid {
    int columns = 1;
    float width = 0;
  };
  static constexpr int kShownDirections = 6;
  float UsableWidth(float W) const;
  Grid PlanGrid(float W) const;
  float GridHeight(float W) const;

  RRectF rPlacement;
  RGUIControl* pAnchor = nullptr;
  bool bApplyToSubtree = true;
  bool bOpen = false;
  RGUIButton* pConfirmButton = nullptr;
  RGUIButton* pCloseButton = nullptr;
  int32_t iDirectionChangedCommand = 0;
  int32_t iConfirmCommand = 0;
  int32_t iCloseCommand = 0;
  int32_t iOutsideCommand = 0;
  RInput* pReceiver = nullptr;
  float fLaidOutW = 0;
  float fLaidOutH = 0;
  RGUIVevoMapEditor* pEditor = nullptr;
};
