#pragma once
// RGUIFontFormatSlideIn (type 47, never made from XML): the panel docked on
// the bottom edge through which the user changes the look of map texts -
// font family, height, colour, bold/italic/underline/strike-out and the
// horizontal and vertical alignment. Every control writes into a hidden
// sample text; its change info, gated by the change flags gathered since
// opening, reaches the targets at once.
//
// Two modes:
//  - one control (OpenFor): the content control of a node child and, by the
//    scope button, the node, its siblings or its whole branch. A node is
//    snapshotted the first time a scope reaches it, so the one undo entry
//    (7052, "FontChanges") holds exactly the nodes (and line texts) the
//    edit touched, each located by its path from the edited node.
//  - a selection (OpenForNodes): nodes, node children and lines of the
//    editor's multi-selection, filtered by six text-kind switches; Cancel
//    puts every touched node and line text back onto the very controls it
//    was taken from, Done records one entry (7055) keyed by "ControlIndex".
//
// Every way the edit ends commits except Cancel; being hidden by another
// bottom slide-in commits too (record and both modified marks) but posts
// no done command. Main thread only. Targets are used only after
// IsControlAlive confirms them; a dead one makes its step do nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "styles/RGUIStyleSlideIn.h"

class RGUIButton;
class RGUIColorPicker;
class RGUIEditTextMultiline;
class RGUISliderH;
class RGUISwitchWithText;
class RGUIToolBar;
class RGUIVevoMapConnection;
class RGUIVevoMapNode;
class RTextChangeInfo;
class RVevoMapFontChange;
struct RVevoMapFontStateSharing;
class RXMLTag;

class RGUIFontFormatSlideIn : public RGUIStyleSlideIn {
 public:
  // The six text kinds, in switch order.
  enum Kind { kTitle = 0, kBody, kCheckBox, kRadioButton, kHyperlink, kLine, kKindCount };
  // The scopes of the one-control mode.
  enum Scope { kScopeControl = 0, kScopeNode, kScopeSiblings, kScopeSubNodes };
  static constexpr int kFirstFontId = 1000;

  explicit RGUIFontFormatSlideIn(bool bUseDPI = true);
  ~RGUIFontFormatSlideIn() override;

  // ---- Opening ----
  // One control: true. The scope button starts at "this node" for a node's
  // text, else "this control".
  bool OpenFor(void* context, RGUIControl* source, int doneId, int cancelId, RInput* receiver,
               RXMLTag* textPresets, uint8_t scopeFlag, int changeCode);
  // The selection: false (nothing opened) without a live control that has
  // text.
  bool OpenForNodes(void* context, const std::set<RGUIControl*>* selection, int doneId,
                    int cancelId, RInput* receiver, RXMLTag* textPresets, uint8_t scopeFlag,
                    int changeCode);
  // Commits, posts the done command; closing hides.
  void EndEditing(bool close) override;
  // Reverts the selection's changes, posts the cancel command; closing
  // hides. Works whether or not the panel is open.
  void Cancel(bool close);

  // ---- The application ----
  void ApplyPendingChange();
  void ApplyToScope(RGUIVevoMapNode* node);
  // Records the edit (one entry) and marks the document changed.
  void Commit();
  void RevertChanges();
  void RefreshTargets();
  void UpdateTextKindSwitches();
  void ShowScopeMenu(RGUIControl* sender);
  // Docks at the full width, 3U high in landscape, 4U + 10 in portrait.
  void ShowDocked();
  void Show() override { ShowDocked(); }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void OnLanguageChanged() override;
  void SetVisible(bool bShow) override;
  // Commits without posting the done command, then closes.
  void HideSlideIn() override;
  // The panel's tick, then the pending-font check.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- State for the editor and tests ----
  Scope GetScope() const { return eScope; }
  bool IsSingleMode() const { return pSelection == nullptr; }
  uint32_t GetChangeFlags() const { return uChangeFlags; }
  const std::u16string& GetPendingFont() const { return sPendingFont; }
  RGUIEditTextMultiline* GetSample() const { return pSample; }
  RGUIColorPicker* GetColorPicker() const { return pColorPicker; }
  RGUISwitchWithText* GetSwitch(Kind kind) const { return pSwitches[kind]; }
  bool IsKindOn(Kind kind) const;
  RGUIButton* GetScopeButton() const { return pScopeButton; }
  RGUIButton* GetFontButton() const { return pFontButton; }
  RGUIButton* GetColorButton() const { return pColorButton; }
  RGUIButton* GetDoneButton() const { return pDoneButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUISliderH* GetSizeSlider() const { return pSizeSlider; }
  RGUIToolBar* GetAlignBar() const { return pAlignBar; }
  RGUIToolBar* GetVAlignBar() const { return pVAlignBar; }
  RGUIToolBar* GetStyleBar() const { return pStyleBar; }
  RGUIPanel* GetSwitchPanel() const { return pSwitchPanel; }
  const std::map<int32_t, std::u16string>& GetFontMenuMap() const { return fontMenu; }

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void UpdateTexts() override;
  void RecolorParts() override;

 private:
  void BuildParts();
  // Font button, colour, slider and both bars from the control's look.
  void ShowFormatOf(RGUIControl* control, bool colourFromControl);
  void Highlight(RGUIToolBar* bar, int chosen);
  void OpenColorPicker();
  void ChooseFont(int id);
  void SetScope(Scope scope);
  std::u16string ScopeText(Scope scope) const;
  // Ends the edit: records it, optionally posts the done command, closes.
  void Finish(bool post, bool close);
  void Close();
  bool IsLandscape() const;
  // The sample's change info with its vertical alignment.
  std::unique_ptr<RTextChangeInfo> SampleChange() const;

  // One-control mode: the node the source's text belongs to, when alive.
  RGUIVevoMapNode* SourceNode() const;
  // Snapshots a node (and with lines the texts of the lines to its
  // sub-nodes) the first time the edit reaches it.
  void ReachNode(RGUIVevoMapNode* node, std::u16string path, bool lines);
  void ReachBranch(RGUIVevoMapNode* node, bool lines);
  void RecordSingle(RGUIVevoMapNode* node);
  void DropSingleRecord();

  // ---- Parts ----
  RGUIColorPicker* pColorPicker = nullptr;
  RXMLTag* pTextPresets = nullptr;
  void* pOpenerContext = nullptr;
  RGUIButton* pScopeButton = nullptr;
  RGUIButton* pFontButton = nullptr;
  RGUIButton* pColorButton = nullptr;
  RGUISliderH* pSizeSlider = nullptr;
  RGUIToolBar* pAlignBar = nullptr;
  RGUIToolBar* pVAlignBar = nullptr;
  RGUIToolBar* pStyleBar = nullptr;
  RGUIButton* pDoneButton = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIPanel* pSwitchPanel = nullptr;
  RGUISwitchWithText* pSwitches[kKindCount] = {};
  RGUIEditTextMultiline* pSample = nullptr;

  // ---- Edit state ----
  std::map<int32_t, std::u16string> fontMenu;
  std::u16string sPendingFont;
  Scope eScope = kScopeControl;
  bool bNodeText = false;
  bool bScrolled = false;
  bool bEventInside = false;
  bool bShowing = false;
  uint32_t uChangeFlags = 0;
  uint8_t uScopeFlag = 0;
  // The scope and flags the scope was last applied with.
  int appliedScope = -1;
  uint32_t uAppliedFlags = 0;
  // One-control mode: the record of the nodes and lines reached so far as
  // they stood, and which ones they are (a node's place in the record).
  std::unique_ptr<RVevoMapFontChange> singleBefore;
  // The formats the before record shares among the nodes reached.
  std::unique_ptr<RVevoMapFontStateSharing> singleSharing;
  std::unordered_map<RGUIVevoMapNode*, size_t> reachedNodes;
  std::vector<RGUIVevoMapNode*> reachedOrder;
  std::set<RGUIVevoMapConnection*> reachedLines;
};
