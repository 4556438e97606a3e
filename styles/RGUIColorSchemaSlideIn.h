#pragma once
// RGUIColorSchemaSlideIn: the bottom slide-in through which the user gives
// one map node, and through it the node's branch, a colour schema - a
// built-in or user palette, coloured by branch or by level, lines taking
// the colour of their origin or target. Every choice is applied at once and
// starts again from the state at opening, so only the last choice shows.
// OK (and Escape, and being hidden by another bottom slide-in) records one
// undo step (3008) holding the branch's colours before and after; Cancel
// puts the branch back. "New Palette" and a user palette's pencil open the
// colour picker's palette editor; its save rebuilds the strip at once.
//
// With "Apply Text Color" unchecked the node's and branch's text colours
// are left alone, at preview and commit alike; when checked, the undo step
// carries the text colours too, so undo and redo restore exactly what the
// commit changed. A cancel restores the node the edit was opened for, and
// only when it is still alive.
//
// Main thread only. Nothing fails: a dead node makes no undo entry while
// the done command is still posted; a palette index outside its list and a
// palette item command from anything but a palette card are ignored.
#include <string>
#include <vector>

#include "styles/RColorPalette.h"
#include "styles/RGUIStyleSlideIn.h"
#include "vevomap/document/RColorSchema.h"

class RGUIButton;
class RGUICheckBox;
class RGUIRadioButton;
class RGUIVevoMapNode;

class RGUIColorSchemaSlideIn : public RGUIStyleSlideIn {
 public:
  // The panel's own command ids.
  static constexpr int kCancelId = -100;
  static constexpr int kConfirmId = -101;
  static constexpr int kBranchColorsId = -103;
  static constexpr int kLevelColorsId = -104;
  static constexpr int kOriginLineId = -105;
  static constexpr int kTargetLineId = -106;
  static constexpr int kSkipNodeId = -107;
  static constexpr int kApplyTextId = -108;
  static constexpr int kNewPaletteId = -109;
  static constexpr int kEditorSavedId = -110;
  static constexpr int kEditorCancelledId = -111;
  static constexpr int kBuiltInBase = 1000;
  static constexpr int kUserBase = 2000;
  static constexpr int kEditBase = 50000;
  static constexpr int kEditId = 50001;

  explicit RGUIColorSchemaSlideIn(bool bUseDPI = true);
  ~RGUIColorSchemaSlideIn() override;

  // Opens the panel for the node (a live map node; anything else only
  // refreshes the texts). The opening posts 11003 to the node's editor.
  void OpenFor(RGUIVevoMapNode* node, int doneId, int cancelId, RInput* receiver,
               int callerValue);
  // Commits the edit (one undo step when a palette was chosen); closing
  // hides the panel. Posts 11002 to the editor and the done command.
  void EndEditing(bool close) override;
  // The previews of a palette of the built-in or the user list.
  void SelectBuiltInPalette(int index);
  void SelectUserPalette(int index);

  // Rereads both palette lists and fills the strip anew.
  void BuildPaletteList();
  void UpdateTexts() override;

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Only an open panel counts as shown: a panel reports itself shown
  // through its visible parts, which stay set between edits.
  bool IsShown() const override;

  // ---- Read by tests and the editor ----
  const RColorSchema& GetEditedSchema() const { return schema; }
  RGUIVevoMapNode* GetTargetNode() const;
  RGUIPanel* GetPaletteStrip() const { return pPaletteStrip; }
  RGUIButton* GetConfirmButton() const { return pConfirmButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIRadioButton* GetRadio(int id) const;
  RGUICheckBox* GetSkipNodeBox() const { return pSkipNodeBox; }
  RGUICheckBox* GetApplyTextBox() const { return pApplyTextBox; }
  const std::vector<std::u16string>& GetBuiltInNames() const { return vBuiltInNames; }
  const std::vector<std::u16string>& GetUserNames() const { return vUserNames; }
  // The strip's height in design units before scaling.
  static constexpr float kStripHeight = 100;

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void RecolorParts() override;

 private:
  void BuildParts();
  void SelectPalette(const RColorPalette& palette, bool userPalette);
  // Restores the node from the opening snapshot, marks the branch for text
  // colouring when asked, applies the edited schema, refreshes the outline.
  void Reapply(RGUIVevoMapNode* node, bool markText);
  void ApplyEditedSchema(RGUIVevoMapNode* node, bool markText);
  void RestoreBefore(RGUIVevoMapNode* node);
  void Cancel();
  void OpenPaletteEditor(const std::u16string& name);
  // The node of the edit when it is still a live map node.
  RGUIVevoMapNode* LiveTarget() const;
  // The opening snapshot of the node's branch (text colours included).
  static RXMLTag* Snapshot(RGUIVevoMapNode* node);
  float Sy(float n) const;
  float Sx(float n) const;

  RColorSchema schema;
  RGUIPanel* pPaletteStrip = nullptr;
  RGUIPanel* pTypePanel = nullptr;
  RGUIRadioButton* pBranchColors = nullptr;
  RGUIRadioButton* pLevelColors = nullptr;
  RGUIPanel* pLinePanel = nullptr;
  RGUIRadioButton* pTargetLine = nullptr;
  RGUIRadioButton* pOriginLine = nullptr;
  RGUICheckBox* pSkipNodeBox = nullptr;
  RGUICheckBox* pApplyTextBox = nullptr;
  RGUIButton* pConfirmButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  int iCallerValue = 0;
  // A schema was applied to the branch since opening or the last restore.
  bool bApplied = false;
  std::vector<RColorPalette> vBuiltInPalettes;
  std::vector<std::u16string> vBuiltInNames;
  std::vector<RColorPalette> vUserPalettes;
  std::vector<std::u16string> vUserNames;
};
