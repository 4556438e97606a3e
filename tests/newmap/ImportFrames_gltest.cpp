// An OPML import of 3,000 nodes on a job thread while the main thread
// keeps drawing the same editor: frames are drawn between the elements the
// job converts (it hands over the application lock), nothing breaks under
// the sanitizers, and the map is whole at the end. (bench_import measures
// the main thread's longest wait on 10,000 and 50,000 nodes; under the
// sanitizers a 10,000-node import alone takes half a minute.)
#include <atomic>
#include <thread>

#include "bench/BenchMaps.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "newmap/ROpmlImport.h"
#include "render/RFrameDamage.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

// About a thousand nodes: enough for frames between elements; the time of
// a large import is the bench's.
constexpr int kBranches = 10;

// One top outline, kBranches below it, 99 below each of those.
std::string Outlines() {
  std::string text = "<?xml version=\"1.0\"?>\n<opml version=\"2.0\"><head/><body>\n";
  text += "<outline text=\"Root\">\n";
  for (int i = 0; i < kBranches; ++i) {
    text += "<outline text=\"Branch " + std::to_string(i) + "\">";
    for (int j = 0; j < 99; ++j)
      text += "<outline text=\"Leaf " + std::to_string(i) + "." + std::to_string(j) + "\"/>";
    text += "</outline>\n";
  }
  text += "</outline></body></opml>\n";
  return text;
}

// The job started on a thread of its own, as the job runner starts it.
struct ThreadedJob {
  RProcessRequest request;
  std::unique_ptr<RProcessInterface> record;
  std::thread thread;
  std::atomic<bool> done{false};
};
ThreadedJob* g_job = nullptr;

std::vector<RProcessRequest>& OtherJobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

class ImportFramesGlTest : public SheetHarness {
 protected:
  ImportFramesGlTest() {
    sheetWidth = 800;
    sheetHeight = 600;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    BenchMaps::InstallOnce();
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    RBackgroundTasks::SetStarter([](RProcessRequest& request) {
      // The editor's other jobs (its timed copy) wait for the end.
      if (request.finishedId != 76 || g_job == nullptr || g_job->record) {
        OtherJobs().push_back(std::move(request));
        return true;
      }
      g_job->request = std::move(request);
      g_job->record = std::make_unique<RProcessInterface>();
      const RProcessInterface::Key key = g_job->record->GetKey();
      g_job->thread = std::thread([key] {
        g_job->request.procedure(key, g_job->request.argument);
        g_job->done = true;
      });
      return true;
    });
  }
  void TearDown() override {
    std::vector<RProcessRequest> others;
    others.swap(OtherJobs());
    for (RProcessRequest& other : others) {
      RProcessInterface record;
      other.procedure(record.GetKey(), other.argument);
    }
    RBackgroundTasks::SetStarter(nullptr);
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }
};

TEST_F(ImportFramesGlTest, FramesAreDrawnWhileTheJobBuildsTheMap) {
  const std::string folder = TestEnv::MakeTempDir("frames");
  const std::string path = folder + "/Big.opml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, Outlines()));
  NewRoot();
  auto* editor = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(editor);
  editor->SetSize(float(sheetWidth), float(sheetHeight));
  editor->ShowEditor(0, 0, 0, nullptr);
  Settle(2);

  ThreadedJob job;
  g_job = &job;
  std::u16string widePath;
  RStringUtils::UTF8ToUTF16(path.c_str(), widePath);
  ASSERT_TRUE(ImportOpmlFile(widePath, editor, 76, 77, 78, nullptr));
  ASSERT_TRUE(job.record != nullptr);
  const RProcessInterface::Key key = job.record->GetKey();
  int framesDuring = 0;
  int32_t lastProgress = -1;
  // Frames while the walk runs (a few: each draws the growing map), then
  // the rest of the import without them.
  const bool ended = TestEnv::WaitUntil([&] {
    if (framesDuring < 3) {
      RMutexLock lock(GetAppLock());
      Settle(1);
      DrawSheet();
      const int32_t progress = RProcessInterface::GetProgress(key);
      // A frame between two elements of the walk.
      if (!job.done && progress > 0 && progress < 99 && progress != lastProgress) ++framesDuring;
      lastProgress = progress;
    }
    return job.done.load();
  });
  job.thread.join();
  g_job = nullptr;
  ASSERT_TRUE(ended);
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kFinished)
      << "result: " << RProcessInterface::GetResultText(key).size();
  EXPECT_GE(framesDuring, 3);
  EXPECT_FALSE(editor->IsImporting());
  ASSERT_EQ(editor->GetTopLevelNodesInOrder().size(), 1u);
  RGUIVevoMapNode* top = editor->GetTopLevelNodesInOrder()[0];
  EXPECT_EQ(top->GetSubNodeCount(), kBranches);
  EXPECT_EQ(top->GetSubNode(kBranches - 1)->GetSubNodeCount(), 99);
  // Past the deferred redraw (a second after the job), before the save.
  Settle(75);
  // The nodes drawn for the first time fade in, a step a frame: frames are
  // drawn until one asks for no later frame.
  ImageProbe::Picture picture;
  EXPECT_TRUE(TestEnv::WaitUntil([&] {
    RFrameDamage::Reset();
    picture = DrawSheet();
    return RFrameDamage::GetRequestTime() == 0;
  }));
  Save(picture, "imported");
  // The imported map is drawn whole: the titles in their own colour, not
  // faint.
  RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(top);
  ASSERT_NE(title, nullptr);
  EXPECT_GT(CountNear(picture, Sheet(), title->GetTextColor(), 40), 200);
  job.record.reset();
}

}  // namespace
