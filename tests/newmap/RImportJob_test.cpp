// The import frame's own steps: the cancel seen by the per-element step,
// progress in whole percent, and the end on every path clearing the
// editor's import flag and releasing the arguments (ASan's leak check).
#include "newmap/RImportJob.h"
#include "tests/newmap/ImportTestSupport.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"

using namespace importtest;

namespace {

class RImportJobTest : public ImportTest {
 protected:
  ImportTaskArgs* Args() {
    editor->SetImporting(true);
    return new ImportTaskArgs{u"/nowhere/Plan.opml", editor};
  }
};

TEST_F(RImportJobTest, ACancelSeenByTheStepClearsTheEditor) {
  RVevoMapContentInsertion::CreateNode(editor, u"Old", 0, 0, false);
  RProcessInterface record;
  {
    RImportJob frame(record.GetKey(), Args());
    ASSERT_TRUE(frame.PrepareEditor());
    frame.BeginWalk(3);
    RVevoMapContentInsertion::CreateNode(editor, u"Made", 0, 0, false);
    ASSERT_TRUE(frame.Step());
    EXPECT_EQ(RProcessInterface::GetProgress(record.GetKey()), 33);
    RProcessInterface::RequestCancel(record.GetKey());
    EXPECT_TRUE(frame.CancelRequested());
    EXPECT_FALSE(frame.Step());
  }
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kCancelled);
  EXPECT_EQ(RProcessInterface::GetResultText(record.GetKey()), u"Canceled import");
  EXPECT_TRUE(editor->GetTopLevelNodesInOrder().empty());
  EXPECT_FALSE(editor->IsImporting());
  EXPECT_TRUE(editor->IsEnabled());
}

TEST_F(RImportJobTest, EveryWayOutEndsTheJob) {
  // A frame dropped without an end fails the job; one that ended keeps its
  // end state.
  RProcessInterface dropped;
  { RImportJob frame(dropped.GetKey(), Args()); }
  EXPECT_EQ(RProcessInterface::GetState(dropped.GetKey()), RProcessInterface::kFailed);
  EXPECT_FALSE(editor->IsImporting());

  RProcessInterface failed;
  {
    RImportJob frame(failed.GetKey(), Args());
    frame.Fail(u"Failed to load opml xml");
  }
  EXPECT_EQ(RProcessInterface::GetState(failed.GetKey()), RProcessInterface::kFailed);
  EXPECT_EQ(RProcessInterface::GetResultText(failed.GetKey()), u"Failed to load opml xml");
  EXPECT_FALSE(editor->IsImporting());

  // Progress truncates and never reaches 100 while elements the walk does
  // not visit are counted.
  RProcessInterface walked;
  {
    RImportJob frame(walked.GetKey(), Args());
    ASSERT_TRUE(frame.PrepareEditor());
    frame.BeginWalk(7);
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(frame.Step());
    EXPECT_EQ(RProcessInterface::GetProgress(walked.GetKey()), 85);
    frame.Finish(nullptr);
  }
  EXPECT_EQ(RProcessInterface::GetState(walked.GetKey()), RProcessInterface::kFinished);
  EXPECT_EQ(editor->GetDocumentPath(), MapsFolder() + u"/Plan.nodl");
  EXPECT_FALSE(editor->IsImporting());
}

}  // namespace
