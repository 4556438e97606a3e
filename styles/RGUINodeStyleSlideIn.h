#pragma once
// RGUINodeStyleSlideIn: the bottom slide-in of the editor's bulk editing
// that changes the colours and the shape of every selected node at once.
// The left list holds the map's node colour presets behind a button that
// opens the colour picker to make a new one; the middle list the built-in
// node shapes; two boxes say whether a preset brings its text colour and
// whether a shape keeps a 1:1 aspect. Each choice reaches the nodes at
// once; Done (or Escape, or being hidden by another bottom slide-in) makes
// the whole edit one undo step under the opener's change code, Cancel puts
// every changed node back as it was at opening.
//
// Commands: 100 cancel, 101 done, 102 "Apply Text Color", 103 "Keep 1:1
// Aspect Ratio", 104 picker button, 105/106 the picker's done/cancel,
// 10000 + shape id a shape button, 50000 + key a preset.
//
// Main thread only. Nothing throws: a closed panel's change operations do
// nothing, selection items that are not live map nodes are skipped, and an
// edit without a change records nothing.
#include <unordered_map>
#include <utility>

#include "styles/RGUIStyleSlideIn.h"

class RGUIButton;
class RGUICheckBox;
class RGUIColorPreset;
class RGUIVevoMapNode;

class RGUINodeStyleSlideIn : public RGUIStyleSlideIn {
 public:
  // The command ids of the panel's own controls.
  static constexpr int kCancelId = 100;
  static constexpr int kDoneId = 101;
  static constexpr int kApplyTextId = 102;
  static constexpr int kKeepAspectId = 103;
  static constexpr int kPickerId = 104;
  static constexpr int kPickerDoneId = 105;
  static constexpr int kPickerCancelId = 106;
  static constexpr int kFirstShapeId = 10000;
  static constexpr int kFirstPresetId = 50000;
  // The kinds of snapshot an edit takes of a node.
  static constexpr int kColorKind = 0;
  static constexpr int kShapeKind = 1;

  explicit RGUINodeStyleSlideIn(bool bUseDPI = true);
  ~RGUINodeStyleSlideIn() override;

  // Opens for the selection; false (nothing changed) when open already, the
  // selection is null or empty, has no live map node, or that node's
  // editor is gone.
  bool OpenForNodes(const SelectionRequest& request);
  void EndEditing(bool close) override;
  void RevertChanges(bool close);

  void ApplyPreset(RGUIColorPreset* preset);
  void ApplyShape(int shapeId);
  // The nodes' own shapes again, so the aspect box takes effect.
  void ReapplyShapes();
  void OpenColorPicker(RGUIControl* sender);

  void BuildPresetList();
  void BuildShapeList();

  // The application offers a docked slide-in its events with the flag
  // that offers them to children cleared; the lists and buttons are
  // children, so they are offered the events all the same.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Shown only while an edit is open: the editor shows its children with
  // itself, and the lists inside stay visible when the panel is hidden;
  // neither makes a closed panel count as shown.
  bool IsShown() const override { return bOpen && bVisible; }

  RGUIPanel* GetPresetPanel() const { return pPresetPanel; }
  RGUIPanel* GetShapePanel() const { return pShapePanel; }
  RGUICheckBox* GetApplyTextBox() const { return pApplyTextBox; }
  RGUICheckBox* GetKeepAspectBox() const { return pKeepAspectBox; }
  RGUIButton* GetDoneButton() const { return pDoneButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void UpdateTexts() override;
  void RecolorParts() override;

 private:
  void BuildParts();
  float SX(float v) const;
  float SY(float v) const;
  // The live map nodes of the selection, in its order.
  template <typename Change>
  void ChangeNodes(int kind, Change change);
  void SnapshotNode(RGUIVevoMapNode* node, int kind);
  static RXMLTag* SnapshotOf(RGUIVevoMapNode* node, int kind);
  void ApplyShapeTo(int shapeId, bool ownShape);
  void LayOutGrid(RGUIPanel* panel, float gap, float cell, bool growWithGap);

  RGUIPanel* pPresetPanel = nullptr;
  RGUIPanel* pShapePanel = nullptr;
  RGUICheckBox* pApplyTextBox = nullptr;
  RGUICheckBox* pKeepAspectBox = nullptr;
  RGUIButton* pDoneButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  // Each changed node's frame and shadow switches at its first snapshot:
  // a preset changes them, so a shape snapshot taken after one carries the
  // opening switches instead, and restoring the snapshots in any order
  // brings the opening state back.
  std::unordered_map<const RGUIControl*, std::pair<bool, bool>> openingSwitches;
};
