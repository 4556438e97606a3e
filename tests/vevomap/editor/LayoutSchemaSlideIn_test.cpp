// The layout schema panel with the real editor: opened from the schema
// menu, its previews built by the job behind a modal progress dialog,
// choices made by tapping previews, direction and scope radios, and the
// edit ending in OK (one 3007 step), Escape, Cancel or the editor switching
// nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "LayoutSchemaSupport.h"

namespace {

using P = RGUILayoutSchemaSlideIn;

void ExpectPlaces(const std::vector<RPointF>& want, const std::vector<RPointF>& got) {
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(want[i].x, got[i].x, 0.01f) << "node " << i;
    EXPECT_NEAR(want[i].y, got[i].y, 0.01f) << "node " << i;
  }
}

// The kept job's posts and what it built, shared by the tests that need
// the previews but not the job's own thread.
class LayoutSchemaKeptTest : public LayoutSchemaTest {
 public:
  void SetUp() override {
    LayoutSchemaTest::SetUp();
    KeepJobs();
  }
  // Opens for the node and runs the job (when one was started).
  void OpenReady(RGUIVevoMapNode* node) {
    Open(node);
    if (!KeptLayoutJobs().empty()) RunKeptJob();
    ASSERT_TRUE(WaitForPreviews());
    ASSERT_FALSE(Panel()->IsBusy());
  }
  RGUIContentButton* Preview(int layout) {
    for (RGUIContentButton* item : Panel()->GetPreviewItems()) {
      RGUIVevoMapEditor* preview = P::GetLayoutPreviewEditor(item);
      RGUIVevoMapNode* top = preview ? preview->GetFirstTopLevelNode() : nullptr;
      if (top && top->eSubNodeLayout == layout) return item;
    }
    return nullptr;
  }
};

TEST_F(LayoutSchemaTest, OpeningShowsTheModalProgressThenElevenPreviewsAndRefusesWhileBusy) {
  ASSERT_NE(Panel(), nullptr);
  Open(top);
  P* panel = Panel();
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetPreviewJobStarts(), 1);
  RGUIProcessDialog* dialog = ProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->bCancellable);

  // Busy until the job's end is delivered: every command but the job's
  // two is refused, input too.
  ASSERT_TRUE(panel->IsBusy());
  for (int id : {P::kOkId, P::kCancelId, -111, -114, P::kScopeImmediateId, 8003})
    EXPECT_FALSE(panel->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  RInputEvent escape;
  escape.uMessage = 9999;
  EXPECT_FALSE(panel->HandleInput(::GetScreenRect(), 1.0f, &escape, false));
  Escape();
  EXPECT_TRUE(panel->IsOpen());
  ASSERT_TRUE(WaitForPreviews());
  EXPECT_EQ(ProgressDialog(), nullptr);

  const std::vector<RGUIContentButton*> items = panel->GetPreviewItems();
  ASSERT_EQ(items.size(), 11u);
  for (int layout = 0; layout < 11; ++layout) {
    RGUIContentButton* item = items[static_cast<size_t>(layout)];
    EXPECT_EQ(item->iCommandId, 8000 + layout);
    EXPECT_EQ(item->txtHeader->GetText(), P::GetLayoutTypeNames(layout));
    RGUIVevoMapEditor* preview = P::GetLayoutPreviewEditor(item);
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->IsEnabled()) << "a preview records nothing";
    RGUIVevoMapNode* top = preview->GetFirstTopLevelNode();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->eSubNodeLayout, layout);
    EXPECT_EQ(top->eSubNodeLayoutDirection, 4);
    EXPECT_EQ(top->GetSubNodeCount(), layout == 0 ? 5 : 4);
    int below = 0;
    for (const auto& [index, sub] : top->subNodes) below += sub->GetSubNodeCount();
    EXPECT_EQ(below, layout == 0 ? 0 : 8);
  }
  // The node's own layout is the highlighted one.
  EXPECT_EQ(panel->GetSelectedPreview(), items[1]);
  // Now commands are taken.
  EXPECT_TRUE(panel->OnCommand(P::kOkId, nullptr, nullptr, nullptr));
  EXPECT_FALSE(panel->IsOpen());
}

TEST_F(LayoutSchemaKeptTest, TheJobIsModalNotCancellableAndItsProgressEndsAt89) {
  Open(top);
  ASSERT_EQ(KeptLayoutJobs().size(), 1u);
  const RProcessRequest& request = KeptLayoutJobs().front();
  EXPECT_EQ(request.displayKind, 1);
  EXPECT_FALSE(request.cancellable);
  EXPECT_EQ(request.finishedId, -108);
  EXPECT_EQ(request.failedId, -109);
  EXPECT_EQ(request.cancelledId, 0);
  EXPECT_EQ(request.receiver, Panel());
  // The strip is empty before the job: the worker never touches its list.
  EXPECT_TRUE(Panel()->GetPreviewItems().empty());
  const JobEnd end = RunKeptJob();
  EXPECT_EQ(end.progress, 89);
  EXPECT_EQ(end.state, RProcessInterface::kFinished);
  EXPECT_EQ(end.title, u"Loading Layout Schemas");
  EXPECT_EQ(end.message, u"Please wait...");
  // Handed over as queued child changes: nothing in the strip until the
  // main thread's pass.
  EXPECT_TRUE(Panel()->GetPreviewItems().empty());
  ASSERT_TRUE(WaitForPreviews());
  EXPECT_EQ(Panel()->GetPreviewItems().size(), 11u);
}

TEST_F(LayoutSchemaKeptTest, AFailedJobIsTakenAsFinished) {
  Open(top);
  ASSERT_EQ(KeptLayoutJobs().size(), 1u);
  KeptLayoutJobs().clear();
  ASSERT_TRUE(Panel()->IsBusy());
  RInput::PostMessageId(Panel(), P::kJobFailedId);
  AppFrames(2);
  EXPECT_FALSE(Panel()->IsBusy());
  EXPECT_TRUE(Panel()->IsOpen());
}

TEST_F(LayoutSchemaKeptTest, ChoosingAPreviewAppliesItOkRecordsOneStepAndUndoRestoresPlaces) {
  const std::vector<RPointF> before = Places();
  OpenReady(top);
  const int steps = HistoryCount();
  RGUIContentButton* list = Preview(3);
  ASSERT_NE(list, nullptr);
  Tap(list);
  EXPECT_EQ(Panel()->GetChosenLayout(), 3);
  EXPECT_EQ(top->eSubNodeLayout, 3);
  EXPECT_EQ(Panel()->GetSelectedPreview(), list);
  // The whole branch took it (scope "all").
  EXPECT_EQ(subs[1]->eSubNodeLayout, 3);
  AppFrames(40);
  const std::vector<RPointF> applied = Places();
  EXPECT_NE(applied[1].x, before[1].x) << "a list places its sub-nodes elsewhere";

  Tap(Panel()->GetOkButton());
  EXPECT_FALSE(Panel()->IsOpen());
  EXPECT_EQ(HistoryCount(), steps + 1);
  editor->Undo();
  AppFrames(60);
  EXPECT_EQ(top->eSubNodeLayout, 1);
  EXPECT_EQ(top->eSubNodeLayoutDirection, 4);
  ExpectPlaces(before, Places());
  editor->Redo();
  AppFrames(60);
  EXPECT_EQ(top->eSubNodeLayout, 3);
  ExpectPlaces(applied, Places());
}

TEST_F(LayoutSchemaKeptTest, CancelRestoresTheBranchAndRecordsNothing) {
  const std::vector<RPointF> before = Places();
  OpenReady(top);
  const int steps = HistoryCount();
  Tap(Preview(7));
  Tap(Panel()->GetDirectionRadio(4));  // Right
  EXPECT_EQ(top->eSubNodeLayout, 7);
  Tap(Panel()->GetCancelButton());
  AppFrames(60);
  EXPECT_FALSE(Panel()->IsOpen());
  EXPECT_EQ(HistoryCount(), steps);
  EXPECT_EQ(top->eSubNodeLayout, 1);
  EXPECT_EQ(top->eSubNodeLayoutDirection, 4);
  EXPECT_EQ(subs[1]->eSubNodeLayout, 1);
  ExpectPlaces(before, Places());
}

TEST_F(LayoutSchemaKeptTest, OkWithoutAChoiceChangesAndRecordsNothing) {
  // A free-form node: OK must neither turn its direction 0 into 1 nor
  // clear the forced shapes below it.
  RVevoMapLayout::SetSubNodeLayout(top, 1, 0, true, false);
  subs[0]->bForceShape = true;
  OpenReady(top);
  // Shown as "Up".
  EXPECT_TRUE(Panel()->GetDirectionRadio(0)->IsChecked());
  AppFrames(30);
  const std::string map = MapXml();
  const std::vector<RPointF> before = Places();
  const int steps = HistoryCount();
  Escape();
  EXPECT_FALSE(Panel()->IsOpen());
  AppFrames(10);
  EXPECT_EQ(HistoryCount(), steps);
  EXPECT_EQ(top->eSubNodeLayoutDirection, 0);
  EXPECT_TRUE(subs[0]->bForceShape);
  ExpectPlaces(before, Places());
  EXPECT_EQ(MapXml(), map);
}

TEST_F(LayoutSchemaKeptTest, ReopeningDoesNotRebuildThePreviews) {
  OpenReady(top);
  const std::vector<RGUIContentButton*> items = Panel()->GetPreviewItems();
  Tap(Panel()->GetOkButton());
  OpenReady(subs[1]);
  EXPECT_EQ(Panel()->GetPreviewJobStarts(), 1);
  EXPECT_EQ(Panel()->GetPreviewItems(), items);
  EXPECT_EQ(Panel()->GetTargetNode(), subs[1]);
}

TEST_F(LayoutSchemaKeptTest, ADirectionRadioRelaysThePreviewsAndTheNode) {
  OpenReady(top);
  // Radio order: Up, Down, Up-Down, Left, Right, Left-Right.
  const int directions[6] = {1, 2, 5, 3, 4, 6};
  for (int i : {0, 1, 2, 3, 5}) {
    Tap(Panel()->GetDirectionRadio(i));
    EXPECT_EQ(Panel()->GetChosenDirection(), directions[i]) << i;
    EXPECT_EQ(top->eSubNodeLayoutDirection, directions[i]) << i;
    for (RGUIContentButton* item : Panel()->GetPreviewItems()) {
      RGUIVevoMapNode* top = P::GetLayoutPreviewEditor(item)->GetFirstTopLevelNode();
      EXPECT_EQ(top->eSubNodeLayoutDirection, directions[i]) << i;
    }
  }
  // A preview gives its own direction with its layout.
  Tap(Preview(4));
  EXPECT_EQ(top->eSubNodeLayout, 4);
  EXPECT_EQ(top->eSubNodeLayoutDirection, 6);
  Tap(Panel()->GetOkButton());
}

TEST_F(LayoutSchemaKeptTest, AScopeChangeRestoresAndAppliesAgain) {
  // The sub-node keeps a layout of its own unless the choice reaches it.
  RVevoMapLayout::SetSubNodeLayout(subs[1], 2, 4, true, false);
  OpenReady(top);
  Tap(Preview(8));
  EXPECT_EQ(subs[1]->eSubNodeLayout, 8);
  Tap(Panel()->GetScopeImmediateRadio());
  EXPECT_TRUE(Panel()->GetScopeImmediateRadio()->IsChecked());
  EXPECT_EQ(top->eSubNodeLayout, 8);
  EXPECT_EQ(subs[1]->eSubNodeLayout, 2) << "restored, then not reached";
  Tap(Panel()->GetScopeAllRadio());
  EXPECT_EQ(subs[1]->eSubNodeLayout, 8);
  const int steps = HistoryCount();
  Tap(Panel()->GetOkButton());
  EXPECT_EQ(HistoryCount(), steps + 1);
  // Closing brings "all" back for the next opening.
  EXPECT_TRUE(Panel()->GetScopeAllRadio()->IsChecked());
}

TEST_F(LayoutSchemaKeptTest, PressingAnotherNodeCommitsAndReopensForIt) {
  OpenReady(top);
  const int steps = HistoryCount();
  Tap(Preview(2));
  AppFrames(60);
  editor->pSelectedNode = nullptr;
  top->Deselect(false);
  // The editor's own reaction to a press on an unselected node.
  const RRectF r = subs[2]->GetScreenRect(true, false);
  Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  AppFrames(3);
  EXPECT_EQ(HistoryCount(), steps + 1);
  ASSERT_TRUE(Panel()->IsOpen());
  EXPECT_EQ(Panel()->GetTargetNode(), subs[2]);
  EXPECT_TRUE(Panel()->GetScopeImmediateRadio()->IsChecked());
  Tap(Panel()->GetCancelButton());
}

TEST(LayoutSchemaNames, TheElevenNamesAndNothingElse) {
  const char16_t* names[11] = {u"Free-form (Manual)",   u"Curved line tree",
                               u"Direct line tree",     u"Cornered list",
                               u"Cornered tree",        u"Simple tree curved",
                               u"Simple tree direct",   u"Simple list cornered",
                               u"Simple tree cornered", u"Continuous tree",
                               u"Continuous list"};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(P::GetLayoutTypeNames(i), names[i]) << i;
  EXPECT_EQ(P::GetLayoutTypeNames(-1), u"");
  EXPECT_EQ(P::GetLayoutTypeNames(11), u"");
  EXPECT_EQ(P::GetLayoutPreviewEditor(nullptr), nullptr);
}

}  // namespace
