// An open whose editor goes away while it runs: at each point where the
// job has let go of the application lock the editor is deleted at once or
// queued for deletion (and the deletion step run, as the main thread
// would). The job must end quietly, free every control it made and leave
// no editor half alive; the sanitizer build catches any touch of the dead
// editor or its canvas.
#include <optional>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "support/TestEnv.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapJobs.h"

namespace {

std::u16string W(const std::string& s) { return RStringUtils::ToUTF16(s); }

// Two nodes under a root, a cross-link and a repeated identity (dropped as
// it is read): every kind of control the reader makes and lets go of.
const std::string kHeader = "<Header tCreationTime=\"21\" tModificationTime=\"22\"/>";
const std::string kContent =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n"
    "<VevoMapNode ctControlType=\"28\" iNodeID=\"1\" iParentID=\"0\"/>\n"
    "<VevoMapNode ctControlType=\"28\" iNodeID=\"2\" iParentID=\"1\" iIndex=\"0\">"
    "<VevoMapConnection ctControlType=\"39\" bIsCrossLink=\"1\" iOriginNodeID=\"2\" "
    "iTargetNodeID=\"1\"/></VevoMapNode>\n"
    "<VevoMapNode ctControlType=\"28\" iNodeID=\"3\" iParentID=\"1\" iIndex=\"1\"/>\n"
    "<VevoMapNode ctControlType=\"28\" iNodeID=\"3\" iParentID=\"0\"/>\n"
    "</Content>\n";
constexpr int kElements = 4;

enum class Going { kDeleted, kQueued };

// What the hook does, and what it saw.
struct Plan {
  std::optional<OpenJobStage> stage;
  int element = 0;  // for the element point: after which one (from 1)
  Going going = Going::kDeleted;
  RGUIVevoMapEditor* editor = nullptr;
  int elementsSeen = 0;
  bool fired = false;
  size_t messagesAfter = 0;
};

Plan& ThePlan() {
  static Plan plan;
  return plan;
}

void TakeEditorAway() {
  Plan& plan = ThePlan();
  plan.fired = true;
  if (plan.going == Going::kDeleted) {
    delete plan.editor;
  } else {
    plan.editor->DeleteLater();
    // The main thread's deletion step comes round: it must wait while the
    // editor is busy, and may take it as soon as it is not.
    DeleteQueuedControls();
  }
  plan.messagesAfter = RInput::GetQueuedMessageCount();
}

void AtStage(OpenJobStage stage) {
  Plan& plan = ThePlan();
  if (plan.fired || !plan.stage || stage != *plan.stage) return;
  if (stage == OpenJobStage::kContentElement && ++plan.elementsSeen != plan.element) return;
  TakeEditorAway();
}

class MapOpenEditorGoneTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    KeepStartedJobs();
    SetOpenJobStageHook(&AtStage);
    RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/.TEMP");
  }
  void TearDown() override {
    SetOpenJobStageHook(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    KeptJobs().clear();
    MapTest::TearDown();
  }
};

}  // namespace

TEST_F(MapOpenEditorGoneTest, AnOpenWhoseEditorGoesEndsQuietlyAndFreesWhatItMade) {
  const std::string dir = TestEnv::MakeTempDir("gone");
  const std::string parts = TestEnv::MakeTempDir("goneparts");
  ASSERT_TRUE(TestEnv::WriteBytes(parts + "/Header.xml", kHeader));
  ASSERT_TRUE(TestEnv::WriteBytes(parts + "/Content.xml", kContent));
  const std::string map = dir + "/Gone.nodl";
  ASSERT_TRUE(ArchiveAddStored({W(parts + "/Header.xml"), W(parts + "/Content.xml")}, W(map)));

  using S = OpenJobStage;
  struct Row {
    const char* name;
    bool fromCache;
    std::optional<S> stage;  // none: queued before the job runs
    int element;
    Going going;
  };
  const Row rows[] = {
      {"open, queued before the job", false, std::nullopt, 0, Going::kQueued},
      {"open, before the header", false, S::kBeforeHeader, 0, Going::kDeleted},
      {"open, before the header, queued", false, S::kBeforeHeader, 0, Going::kQueued},
      {"open, between header and content", false, S::kBeforeContent, 0, Going::kDeleted},
      {"open, after the first element", false, S::kContentElement, 1, Going::kDeleted},
      {"open, after the cross-link's element", false, S::kContentElement, 2, Going::kQueued},
      {"open, after the repeated identity", false, S::kContentElement, kElements, Going::kDeleted},
      {"open, before the hand-over", false, S::kBeforeHandOver, 0, Going::kDeleted},
      {"open, before the hand-over, queued", false, S::kBeforeHandOver, 0, Going::kQueued},
      {"open, before the first copy", false, S::kBeforeAutoSave, 0, Going::kDeleted},
      {"open, before the first copy, queued", false, S::kBeforeAutoSave, 0, Going::kQueued},
      {"open, before the end", false, S::kBeforeEnd, 0, Going::kDeleted},
      {"reopen, before the header", true, S::kBeforeHeader, 0, Going::kDeleted},
      {"reopen, during the content", true, S::kContentElement, 3, Going::kQueued},
      {"reopen, before the hand-over", true, S::kBeforeHandOver, 0, Going::kDeleted},
      {"reopen, before the end", true, S::kBeforeEnd, 0, Going::kDeleted},
      {"reopen, before the end, queued", true, S::kBeforeEnd, 0, Going::kQueued},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A cache folder as the auto-save leaves it, made again for each row.
    const std::string cache = RStringUtils::ToUTF8(GetDocumentCacheFolder(W(map)));
    RFile::DeleteFolder(W(cache));
    RFile::CreateFolderTree(W(cache));
    ASSERT_TRUE(TestEnv::WriteBytes(cache + "/path.txt", map));
    ASSERT_TRUE(TestEnv::WriteBytes(cache + "/Header.xml", kHeader));
    ASSERT_TRUE(TestEnv::WriteBytes(cache + "/Content.xml", kContent));

    const size_t controlsBefore = GetLiveControlCount();
    auto* gone = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(gone);
    gone->ShowEditor(0, 0, 0, nullptr);
    ThePlan() = Plan{row.stage, row.element, row.going, gone};
    if (row.fromCache)
      gone->OpenFromCache(W(cache));
    else
      gone->OpenFile(W(map), true);
    ASSERT_EQ(KeptJobs().size(), 1u);
    if (!row.stage) TakeEditorAway();

    std::vector<RProcessRequest> jobs;
    jobs.swap(KeptJobs());
    RProcessInterface record;
    jobs[0].procedure(record.GetKey(), jobs[0].argument);

    EXPECT_TRUE(ThePlan().fired) << "the job never reached the point";
    EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kRunning);
    EXPECT_EQ(RStringUtils::ToUTF8(RProcessInterface::GetResultText(record.GetKey())), "");
    // Nothing was posted to the editor that is gone (nor to anyone else).
    EXPECT_EQ(RInput::GetQueuedMessageCount(), ThePlan().messagesAfter);
    EXPECT_TRUE(KeptJobs().empty());
    // The deletion step is not held up: the editor and everything the job
    // made for it are destroyed.
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    EXPECT_FALSE(IsControlLive(gone));
    EXPECT_EQ(GetPendingDeletionCount(), 0u);
    EXPECT_EQ(GetLiveControlCount(), controlsBefore);
    RInput::DeliverQueuedMessages();
  }
}
