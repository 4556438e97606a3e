#pragma once
// RGUILayoutSchemaSlideIn: the bottom panel in which the user picks, for
// one map node, the sub-node layout (eleven types, each shown as a small
// live preview map) and the layout direction, and whether the choice
// reaches the whole branch or only the immediate sub-nodes. Every choice is
// applied to the node at once; OK (or Escape, or the panel being hidden)
// records one undo step (3007) holding the branch's layout before and
// after, Cancel puts the branch back. With no choice made, OK changes and
// records nothing.
//
// The previews are built once, by a background job with a modal progress
// dialog, and kept for later openings. The job builds each preview in its
// own preview editor under the application lock, one short section per
// object, and hands the finished item to the main thread as a queued child
// change; the strip's child list is only ever touched on the main thread.
// While the job runs the panel is busy: it takes no input, refuses every
// command but the job's finished and failed ids, and neither lays out,
// draws nor ticks the strip.
//
// Main thread only (besides the job body). Nothing fails: a target that
// is not a live node opens nothing; a node that dies while the panel is
// open makes no undo entry, and the OK or cancel command is still posted.
//
// Sources by concern:
//   RGUILayoutSchemaSlideIn.cpp          parts, opening, commands, commit,
//                                        cancel, input, drawing, ticks
//   RGUILayoutSchemaSlideInPreviews.cpp  the preview job and its results
//   RGUILayoutSchemaSlideInLayout.cpp    docking height, placement, skin
#include <string>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "styles/RGUIStyleSlideIn.h"

class RGUIButton;
class RGUIContentButton;
class RGUIRadioButton;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RGUILayoutSchemaSlideIn : public RGUIStyleSlideIn {
 public:
  // Command ids of the parts and of the preview job.
  static constexpr int kCancelId = -100;
  static constexpr int kOkId = -101;
  static constexpr int kJobFinishedId = -108;
  static constexpr int kJobFailedId = -109;
  static constexpr int kScopeAllId = -53;
  static constexpr int kScopeImmediateId = -54;
  static constexpr int kFirstDirectionId = -111;  // .. -116
  static constexpr int kPreviewBaseId = 8000;     // + layout type
  static constexpr int kLayoutTypeCount = 11;

  explicit RGUILayoutSchemaSlideIn(bool bUseDPI = true);
  ~RGUILayoutSchemaSlideIn() override;

  // Opens the panel for a node; with a target that is not a live node only
  // the texts are refreshed.
  void OpenFor(RGUIVevoMapNode* node, int okCommand, int cancelCommand, RInput* receiver,
               int callerValue);
  // The commit; without close the panel stays up (the editor reopens it
  // for another node) and the scope turns to the immediate sub-nodes.
  void EndEditing(bool close) override;
  // The cancel: the branch as it was at opening, no undo entry.
  void CancelEditing();

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  // Shown while an edit is open: the panel's own answer would come from
  // its first part (the strip), which stays visible while the panel is
  // hidden, and the editor takes a shown panel for an open side panel.
  bool IsShown() const override { return bVisible && bOpen; }
  void Update() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // The translated display name of a sub-node layout type; empty for an
  // unknown id.
  static std::u16string GetLayoutTypeNames(int id);
  // The preview editor a preview item holds, or null.
  static RGUIVevoMapEditor* GetLayoutPreviewEditor(RGUIControl* item);

  // ---- State the editor and tests read ----
  bool IsBusy() const { return bBusy; }
  int GetChosenLayout() const { return iChosenLayout; }
  int GetChosenDirection() const { return iChosenDirection; }
  RGUIVevoMapNode* GetTargetNode() const;
  RGUIContentButton* GetSelectedPreview() const { return pSelectedPreview; }
  // The preview items in strip order (the strip's scroll bars left out).
  std::vector<RGUIContentButton*> GetPreviewItems() const;
  RGUIPanel* GetPreviewStrip() const { return pPreviewStrip; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIRadioButton* GetDirectionRadio(int index) const { return pDirectionRadios[index]; }
  RGUIRadioButton* GetScopeAllRadio() const { return pScopeAll; }
  RGUIRadioButton* GetScopeImmediateRadio() const { return pScopeImmediate; }
  // How many times the preview job was started (previews are built once).
  int GetPreviewJobStarts() const { return iJobStarts; }

  // The direction id of each radio, in radio order (-111 .. -116).
  static constexpr int kRadioDirections[6] = {1, 2, 5, 3, 4, 6};

 protected:
  float GetDockHeight() const override;
  void LayOutParts() override;
  void UpdateTexts() override;
  void RecolorParts() override;

 private:
  void BuildParts();
  // Sets busy and either starts the preview job or, with previews present
  // (and no job still running), goes straight to OnPreviewsReady.
  void ShowPreviews();
  void StartPreviewJob();
  void OnPreviewsReady();
  void HighlightLayout(int layout);
  // The chosen layout and direction onto the node with the present scope.
  void ApplyToNode();
  // The branch back to the opening snapshot (the node's own values, the
  // lines to and below it, the places).
  void RestoreBranch(RGUIVevoMapNode* node);
  void CheckDirectionRadio(int direction);
  int ReadCheckedDirection() const;
  // Every preview root laid out again in the chosen direction.
  void RelayPreviews(bool freshView);
  RGUIVevoMapNode* LiveTarget() const;

  // The body of the preview job (on its own thread).
  struct JobContext;
  static void BuildLayoutPreviewsTask(RProcessInterface::Key job, JobContext* context);

  int iChosenLayout = 0;
  int iChosenDirection = 1;
  RGUIContentButton* pSelectedPreview = nullptr;
  bool bBusy = false;
  // The preview job has started and its finished or failed id has not
  // arrived yet.
  bool bJobRunning = false;
  // A preview, direction or scope was chosen since the opening: only then
  // does the commit have anything to record.
  bool bChoiceMade = false;
  int iCallerValue = 0;
  int iJobStarts = 0;

  RGUIPanel* pPreviewStrip = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIButton* pOkButton = nullptr;
  RGUIPanel* pDirectionPanel = nullptr;
  RGUIRadioButton* pDirectionRadios[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  RGUIPanel* pScopePanel = nullptr;
  RGUIRadioButton* pScopeAll = nullptr;
  RGUIRadioButton* pScopeImmediate = nullptr;
  // The strip scrolls horizontally once it was laid out the first time.
  bool bStripLaidOut = false;
};
