#pragma once
// RGUIVevoMapLayoutSchemaSpacingSlideIn (control type 47): the bottom panel
// that sets the spacing between a node and its sub-nodes with one slider
// (10 to 200, step 2) while the map lays itself out again at every move;
// "Apply to Subnodes" carries the value to the node's whole sub-tree from
// the next move on, and "Done" closes.
//
// Unlike the other style panels it keeps no snapshot and makes no undo
// entry: the opener does, on the command the panel posts to it each time
// it closes (Done, Escape, command 203, hidden by another bottom panel).
// Only "Done" marks the document modified.
//
// Main thread only. Nothing fails: while closed, input and commands are
// refused; a node that died while the panel is open is left alone (moves
// change nothing, "Done" only closes), and the command is still posted.
#include "styles/RGUIStyleSlideIn.h"

class RGUICheckBox;
class RGUISliderH;
class RGUIButton;
class RGUIVevoMapNode;

class RGUIVevoMapLayoutSchemaSpacingSlideIn : public RGUIStyleSlideIn {
 public:
  static constexpr int kSliderId = 200;
  static constexpr int kSubtreeId = 201;
  static constexpr int kDoneId = 202;
  static constexpr int kCloseId = 203;
  static constexpr float kMinSpacing = 10;
  static constexpr float kMaxSpacing = 200;
  static constexpr float kSpacingStep = 2;

  explicit RGUIVevoMapLayoutSchemaSpacingSlideIn(bool bUseDPI);
  ~RGUIVevoMapLayoutSchemaSpacingSlideIn() override;

  // Closed and cleared, the three parts made anew, skinned, hidden.
  void BuildParts();
  // Shows and docks the panel for the node, the slider at the node's
  // spacing; command is posted to receiver at every close.
  virtual void Open(RGUIVevoMapNode* node, int command, int callerValue, RInput* receiver);

  // The node of the last opening while it is alive (kept after closing:
  // the receiver reads it when the posted command arrives).
  RGUIVevoMapNode* GetNode() const;
  RGUISliderH* GetSlider() const { return pSlider; }
  RGUICheckBox* GetSubtreeBox() const { return pSubtreeBox; }
  RGUIButton* GetDoneButton() const { return pDoneButton; }

  // ---- Overrides ----
  // Closed: refused. Escape closes; everything else goes to the parts.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Closes as HideSlideIn does.
  void EndEditing(bool close) override;
  // When open: closed, undocked, the command posted.
  void HideSlideIn() override;

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void UpdateTexts() override;
  void RecolorParts() override;

 private:
  float ScaledX(float n) const;
  float ScaledY(float n) const;
  void ApplySpacing();

  int iCallerValue = 0;
  RGUISliderH* pSlider = nullptr;
  RGUICheckBox* pSubtreeBox = nullptr;
  RGUIButton* pDoneButton = nullptr;
};
