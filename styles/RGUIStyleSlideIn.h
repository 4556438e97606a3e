#pragma once
// RGUIStyleSlideIn: what every style panel docked on the bottom edge over an
// open map shares. A panel edits one node or line (single-target form) or
// the editor's whole selection (multi-target form); each choice reaches the
// map at once, and the edit ends in a commit (Done/OK, Escape, being hidden
// by another bottom slide-in) that makes exactly one undo step, or in a
// cancel that puts the targets back as they were at opening. A derived
// panel builds its parts, lays them out, recolours them and says what its
// commit and cancel do; the edit state, docking, the layout pass, input,
// language and skin handling and the snapshot bookkeeping live here once.
//
// Multi-target snapshots: before a target's first change of a kind its
// snapshot is appended to the "before" container with "ControlIndex" (its
// index among the canvas's children, which the stored undo record uses) and
// the target itself is kept beside it, so a cancel restores each snapshot
// onto the control it was taken from even when nodes were added or deleted
// meanwhile. Targets are used only after IsControlAlive confirms them.
//
// Main thread only. Nothing throws: input and change operations of a closed
// panel do nothing; a dead target makes no undo entry while the done or
// cancel command is still posted.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIPanel.h"

class RGUIVevoMapEditor;
class RInput;

class RGUIStyleSlideIn : public RGUIPanel {
 public:
  // The type code the map's style slide-ins share.
  static constexpr int kType = 47;

  // What a multi-target opener passes.
  struct SelectionRequest {
    const std::set<RGUIControl*>* selection = nullptr;
    int doneId = 0;
    int cancelId = 0;
    RInput* receiver = nullptr;
    int changeCode = 0;
  };

  ~RGUIStyleSlideIn() override;

  bool IsOpen() const { return bOpen; }
  // Commits the running edit; closing hides the docked panel.
  virtual void EndEditing(bool close) = 0;
  // Docks the panel on the bottom edge at the full screen width and its
  // own height; another panel docked there is hidden (and commits).
  virtual void Show();

  // ---- The protocol's overrides ----
  // Closed, or a context menu open: not handled. Escape commits.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  // Docks again after a screen size change; places the parts when asked,
  // resized or re-docked; then the panel's own pass.
  void Update() override;
  // While open: the texts again and a new layout of the panel itself.
  void OnLanguageChanged() override;
  // Children first, then the panel's own controls from the UI skin (not
  // for a panel loaded from XML).
  void ApplySkin() override;
  // Being hidden by the system commits.
  void HideSlideIn() override;
  // Shown while open and visible: a closed panel is not a side panel on
  // screen, whatever its children's flags say.
  bool IsShown() const override { return bVisible && bOpen; }

 protected:
  explicit RGUIStyleSlideIn(bool bUseDPI);

  // ---- What a panel provides ----
  // The docked height.
  virtual float GetDockHeight() const = 0;
  // Places and sizes the children for the present size.
  virtual void LayOutParts() = 0;
  // Refreshes every translated text.
  virtual void UpdateTexts() {}
  // Recolours the panel's own controls from the current UI skin.
  virtual void RecolorParts() {}

  // ---- Edit state helpers ----
  // The multi-target opener's checks: not open, a selection with a live
  // control of targetType whose editor is a live map editor. Answers that
  // editor, or null (nothing changed).
  RGUIVevoMapEditor* AcceptSelection(const SelectionRequest& request, int targetType) const;
  // Takes the request over for the editor: ids, receiver, change code, an
  // empty "before" container, empty snapshot sets; open.
  void StartSelectionEdit(const SelectionRequest& request, RGUIVevoMapEditor* editor);
  // Single target: ids, receiver, target and its "before" record; open.
  void StartSingleEdit(RGUIControl* target, int doneId, int cancelId, RInput* receiver,
                       RXMLTag* beforeRecord);

  // Multi target: whether the target's snapshot of the kind was taken.
  bool HasSnapshot(const RGUIControl* target, int kind) const;
  // Before the target's first change of the kind: appends the snapshot
  // (owned from now on) with "ControlIndex" and, when given, the mark
  // attribute written as true; false (snapshot deleted) when it was taken
  // already or there is no container.
  bool TakeSnapshot(RGUIControl* target, int kind, RXMLTag* snapshot,
                    const char16_t* markAttribute);
  // The commit of the multi-target form: with a change code, a live editor,
  // a snapshot taken and the container held, an "after" container is built
  // (per kind in ascending order, the targets in the order they were first
  // changed; each child from snapshotNow, marked like its "before" child)
  // and one entry recorded on the editor; both modified marks are set.
  // Otherwise the container is dropped. True when an entry was recorded.
  using SnapshotFn = std::function<RXMLTag*(RGUIControl* target, int kind)>;
  bool RecordSelectionEdit(const SnapshotFn& snapshotNow);
  // The cancel of the multi-target form: every snapshot taken goes back
  // onto its own control when that is still alive, in the order taken;
  // then the container is dropped and the sets emptied.
  using RestoreFn = std::function<void(RGUIControl* target, const RXMLTag* snapshot, int kind)>;
  void RevertSelectionEdit(const RestoreFn& restore);
  // The commit of the single-target form: one entry on the target's map
  // editor (the target, code, before, after, value 0), both modified marks
  // set, the "before" record handed over. False (after deleted) when the
  // before record or a live editor is missing.
  bool RecordSingleEdit(RGUIVevoMapEditor* editor, int code, RXMLTag* afterRecord);
  // Every field of the edit state back to closed and empty.
  void ResetEditState();

  // Posts through the message queue, the panel as sender.
  void PostDone() const;
  void PostCancel() const;
  // Posts a bare id to the editor when it is alive.
  static void PostToEditor(RGUIVevoMapEditor* editor, int id);
  // Both modified marks of the editor's document.
  static void MarkModified(RGUIVevoMapEditor* editor);
  // The editor a node or line belongs to, when it is a live map editor.
  static RGUIVevoMapEditor* EditorOf(RGUIControl* target);

  // ---- Edit state ----
  bool bOpen = false;
  int iDoneId = 0;
  int iCancelId = 0;
  RInput* pReceiver = nullptr;
  RGUIControl* pTarget = nullptr;
  const std::set<RGUIControl*>* pSelection = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  int iChangeCode = 0;
  std::unique_ptr<RXMLTag> before;
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;

 private:
  struct Taken {
    RGUIControl* target;
    int kind;
    const char16_t* mark;
  };
  std::vector<Taken> vecTaken;
  std::vector<std::set<const RGUIControl*>> snapshotted;
};
