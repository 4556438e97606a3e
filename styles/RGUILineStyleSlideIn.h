#pragma once
// RGUILineStyleSlideIn: the bottom panel that edits the look of map lines
// (line type, dash style, width, colour, both end shapes). It edits one
// line, with boxes that spread each change to the line's siblings and to
// the lines below it and one that makes the result the map's default line,
// or the editor's whole multi-selection of lines. Every change reaches the
// map at once; Done (or Escape, or being hidden) makes one undo step,
// Cancel puts back what was changed.
//
// An edit costs what it changes: a change of the line alone is recorded
// from the line's own style (a nameless container with one "ControlIndex"
// child, undone like a selection's), and the sub-tree below the line's
// origin node is recorded only once a scope box makes a change reach
// beyond the line. A selection's cancel restores each line from the
// snapshot taken of that very line.
//
// Main thread only. Nothing throws; a line that dies while the panel is
// open makes no undo entry, and the Done or cancel command is still posted.
//
// Sources by concern:
//   RGUILineStyleSlideIn.cpp        construction, parts, opening, commands
//   RGUILineStyleSlideInEdit.cpp    applying changes, commit and cancel
//   RGUILineStyleSlideInLayout.cpp  docking height, layout, drawing, skin,
//                                   texts, the style menu and colour picker
#include <memory>
#include <set>

#include "styles/RGUIStyleSlideIn.h"

class RGUIButton;
class RGUICheckBox;
class RGUIColorPicker;
class RGUISliderH;
class RGUIToolBar;
class RGUIVevoMapConnection;
class RGUIVevoMapNode;

class RGUILineStyleSlideIn : public RGUIStyleSlideIn {
 public:
  // Command ids of the panel's parts.
  static constexpr int kDoneId = -101;
  static constexpr int kCancelId = -100;
  static constexpr int kFirstTypeId = -58;   // .. -61
  static constexpr int kSiblingsId = -55;
  static constexpr int kSubLinesId = -56;
  static constexpr int kDefaultId = -57;
  static constexpr int kFirstTargetEndId = -42;  // .. -49
  static constexpr int kFirstOriginEndId = -34;  // .. -41
  static constexpr int kColorButtonId = -33;
  static constexpr int kWidthId = -32;
  static constexpr int kFirstStyleId = -22;  // .. -31
  static constexpr int kStyleButtonId = -21;
  static constexpr int kColorPickedId = -18;
  static constexpr int kColorClosedId = -19;

  // What a change replaces in a line's style.
  enum ChangeKind {
    kReapply = 0,
    kType = 1,
    kStyle = 2,
    kWidth = 3,
    kColor = 4,
    kOriginEnd = 5,
    kTargetEnd = 6,
  };

  explicit RGUILineStyleSlideIn(bool bUseDPI);
  ~RGUILineStyleSlideIn() override;

  // One line; false (nothing opened) unless it is a live line. An edit
  // still open is committed first.
  bool OpenFor(RGUIVevoMapConnection* line, int doneCommand, int cancelCommand, RInput* receiver,
               int changeCode);
  // The caller's selection, read at every change (not copied); false on a
  // null or empty set or one without a live line.
  bool OpenForLines(const std::set<RGUIControl*>* lines, int doneCommand, int cancelCommand,
                    RInput* receiver, int changeCode);
  void EndEditing(bool close) override;
  void RevertChanges(bool close);

  // One change applied to the edited line or to every selected line.
  void ApplyChange(int kind);
  // The change applied to one line and spread by the scope boxes.
  void ApplyStyleToLine(RGUIVevoMapConnection* line, int kind);
  // A selected line's style before its first change.
  void RecordLineBefore(RGUIVevoMapConnection* line);

  void ShowStyleMenu();
  void ShowColorPicker();

  // The shell offers a docked panel input without the offer-to-children
  // flag; the parts are the panel's own, so they are offered always.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Shown only while an edit is open: the editor showing its children
  // leaves a closed panel hidden, and a closed one counts as no side panel.
  void SetVisible(bool show) override;
  bool IsShown() const override;
  void Draw(RRectF& rect, float scale) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read by the editor and by tests ----
  bool IsMultiLine() const { return pSelection != nullptr; }
  RGUIVevoMapConnection* GetEditedLine() const { return pLine; }
  int GetStyle() const { return iStyle; }
  RColorRGBA GetLineColor() const { return cLineColor; }
  // The default image of a dash style, empty outside 0..9.
  static const char16_t* StyleImage(int style);
  // Line type <-> type tool bar item; end value <-> end tool bar item.
  static int TypeOfItem(int item);
  static int ItemOfType(int type);
  static int EndOfItem(int item);
  static int ItemOfEnd(int value);
  // The colour button's text colour for a line colour.
  static RColorRGBA TextColorFor(const RColorRGBA& colour);

  RGUIButton* GetDoneButton() const { return pDoneButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIToolBar* GetTypeBar() const { return pTypeBar; }
  RGUIButton* GetStyleButton() const { return pStyleButton; }
  RGUISliderH* GetWidthSlider() const { return pWidthSlider; }
  RGUIButton* GetColorButton() const { return pColorButton; }
  RGUIToolBar* GetOriginEndBar() const { return pOriginEndBar; }
  RGUIToolBar* GetTargetEndBar() const { return pTargetEndBar; }
  RGUICheckBox* GetSiblingsBox() const { return pSiblingsBox; }
  RGUICheckBox* GetSubLinesBox() const { return pSubLinesBox; }
  RGUICheckBox* GetDefaultBox() const { return pDefaultBox; }
  RGUIColorPicker* GetColorPicker() const;

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void UpdateTexts() override;
  void RecolorParts() override;

 private:
  void BuildParts();
  // The panel's parts from the line's present style.
  void ShowLineStyle(RGUIVevoMapConnection* line);
  void SetColorButton(const RColorRGBA& colour);
  // Siblings or sub-lines switched off: the others back as they were, the
  // edited line keeps its new look.
  void RestoreScope();
  // Before a change first reaches beyond the edited line: the sub-tree of
  // its origin node as it was at opening.
  void TakeSubtreeBefore(RGUIVevoMapNode* origin);
  RXMLTag* SubtreeSnapshot(RGUIVevoMapNode* origin) const;
  bool ScopeReachesBeyond(const RGUIVevoMapConnection* line) const;
  bool IsChecked(const RGUICheckBox* box) const;
  RGUIVevoMapNode* LiveOrigin() const;
  // The end of both forms: closed, hidden when closing, what was not
  // recorded put back, the editor and the receiver told.
  void FinishSingle(bool close, bool cancelled);
  void LayOutOneLine(int columns);
  void LayOutSeveralLines(int columns);
  int ColumnCount() const;
  float SX(float v) const;
  float SY(float v) const;

  // ---- Parts ----
  RGUIButton* pDoneButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIToolBar* pTypeBar = nullptr;
  RGUIButton* pStyleButton = nullptr;
  RGUISliderH* pWidthSlider = nullptr;
  RGUIButton* pColorButton = nullptr;
  RGUIToolBar* pOriginEndBar = nullptr;
  RGUIToolBar* pTargetEndBar = nullptr;
  RGUICheckBox* pSiblingsBox = nullptr;
  RGUICheckBox* pSubLinesBox = nullptr;
  RGUICheckBox* pDefaultBox = nullptr;
  RGUIColorPicker* pColorPicker = nullptr;

  // ---- Edit state beside the base's ----
  RGUIVevoMapConnection* pLine = nullptr;
  // The origin node the line had at opening: its sub-tree snapshot belongs
  // to it.
  RGUIVevoMapNode* pOrigin = nullptr;
  int iStyle = 0;
  RColorRGBA cLineColor{0, 0, 0, 255};
  // Single-line form: the base's "before" holds the line's own style; this
  // the origin's sub-tree, once a change reached beyond the line.
  std::unique_ptr<RXMLTag> subtreeBefore;
  int iConnectionChanged = -1;
  // A choice reached the map since opening.
  bool bAnyChange = false;
  // The check boxes' states at the last command, to see one switched off.
  bool bSiblingsWas = false;
  bool bSubLinesWas = false;
};
