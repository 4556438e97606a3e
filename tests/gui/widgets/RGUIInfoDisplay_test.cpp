// The info display: pages built from the XML format, the table of contents
// and its jumps, closing, and the page job with a job starter that keeps
// the request for the test to run.
#include "gui/widgets/RGUIInfoDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "WidgetTestSupport.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUITextWithIcon.h"
#include "render/RGLCaps.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

// Writes small XML pages to a temporary file, loads them into an info display and checks the
// resulting controls, their positions and the links from table entries to headings. Loading a page
// with contents hands a background job to the starter; here the starter stores the request, so a
// test decides when, and on which thread, the job runs. Until that job has finished and its posted
// message is delivered, the display counts as loading. The usual order is therefore load, run the
// job, then scroll, jump or close.
std::vector<RProcessRequest> g_requests;
// Returning true reports the job as started although nothing runs yet. The request is moved into
// the list, so its argument stays there until a test calls the procedure or the fixture clears the
// list.
bool KeepRequest(RProcessRequest& request) {
  g_requests.push_back(std::move(request));
  return true;
}

// The names vary in case on purpose ("Text" and "text", "BR" and "br"), and the Info text is
// padded with spaces that must be trimmed. Both titles go into the table, but just the second has
// an indent label. The TextHeight of 0 asks for the default height.
constexpr char kPage[] = R"(<Page>
  <Info>  Welcome to the help.  </Info>
  <Contents>
    <Topic>
      <Title IncludeInTable="true">Shortcuts</Title>
      <Text>Ctrl+C copies.</Text>
      <BR/>
      <Header TextHeight="18">Small header</Header>
      <Text IndentText="1." TextHeight="0">First item</Text>
      <br/>
      <br/>
      <text>After two breaks</text>
      <Title IncludeInTable="true" TableIndentText="2.">Editing</Title>
      <text>Body</text>
    </Topic>
  </Contents>
</Page>)";

class RGUIInfoDisplayTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    g_requests.clear();
    RBackgroundTasks::SetStarter(&KeepRequest);
    // The display isn't attached to root here, so the helpers lay it out by calling Update
    // themselves. A test that needs routed input adds it to root first.
    display = new RGUIInfoDisplay(true);
    path = TestEnv::MakeTempDir("info") + "/page.xml";
  }
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    // A test may already have deleted the display, so it is checked before it is used.
    if (IsControlAlive(display)) display->DeleteLater();
    g_requests.clear();
    WidgetTest::TearDown();
  }
  void Load(const std::string& xml) {
    ASSERT_TRUE(TestEnv::WriteBytes(path, xml));
    // 77 is the id the receiver gets when the display closes. A failed assertion leaves this
    // helper but not the calling test.
    ASSERT_TRUE(display->LoadPage(RStringUtils::ToUTF16(path), false, 77, receiver));
    display->Update();
  }
  // The page job run to its end on a thread of its own, then its post.
  void RunPageJob() {
    ASSERT_EQ(g_requests.size(), 1u);
    RProcessInterface record;
    // The lambda refers to the local record, so the thread must be joined before this function
    // returns.
    std::thread job([&] { g_requests[0].procedure(record.GetKey(), g_requests[0].argument); });
    job.join();
    EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
    EXPECT_EQ(RProcessInterface::GetProgress(record.GetKey()), 100);  // nothing was pending
    // The finished job reports back through a posted message; delivering it is what clears the
    // display's loading flag.
    RInput::DeliverQueuedMessages();
  }
  std::vector<RGUIEditTextMultiline*> Blocks() const {
    std::vector<RGUIEditTextMultiline*> blocks;
    for (int i = 0; i < display->pPage->GetChildCount(); ++i) {
      RGUIControl* child = display->pPage->GetChild(i);
      if (child->IsEditTextMultiline()) blocks.push_back(static_cast<RGUIEditTextMultiline*>(child));
    }
    return blocks;
  }
  RGUIEditTextMultiline* Block(const std::u16string& text) const {
    for (RGUIEditTextMultiline* block : Blocks()) {
      // The whole text must match. A text that occurs twice, as a table entry and its heading do,
      // gives the first block in child order; an unknown text gives null.
      if (std::u16string(block->GetText()) == text) return block;
    }
    return nullptr;
  }
  RGUIInfoDisplay* display = nullptr;
  std::string path;
};

TEST_F(RGUIInfoDisplayTest, APageIsBuiltFromMixedCaseNames) {
  Load(kPage);
  EXPECT_TRUE(display->IsPageLoaded());
  EXPECT_EQ(std::u16string(display->pTitle->GetText()), u"Shortcuts");
  EXPECT_FLOAT_EQ(display->iWidth, 800);
  ASSERT_NE(Block(u"Welcome to the help."), nullptr);  // trimmed
  // The table: two entries, underlined, the indented one smaller.
  RGUIEditTextMultiline* first = nullptr;
  RGUIEditTextMultiline* second = nullptr;
  for (RGUIEditTextMultiline* block : Blocks()) {
    // Table entries are told from ordinary text by the command they send when clicked. They come
    // in child order, so the first match is "Shortcuts" and the next "Editing".
    if (block->iClickedId != RGUIInfoDisplay::kEntryClickedCommand) continue;
    (first ? second : first) = block;
  }
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(first->GetUnderline());
  EXPECT_FLOAT_EQ(first->GetTextHeight(), 25);
  EXPECT_FLOAT_EQ(second->GetTextHeight(), 22);
  EXPECT_GT(second->iRelativeX, first->iRelativeX);  // after its "2." label
  // Text heights: a header at 18, a 0 gives the name's default.
  EXPECT_FLOAT_EQ(Block(u"Small header")->GetTextHeight(), 18);
  EXPECT_FLOAT_EQ(Block(u"First item")->GetTextHeight(), 20);
  EXPECT_TRUE(Block(u"Small header")->GetBold());
  // Each br adds exactly 30 and makes no control.
  RGUIEditTextMultiline* item = Block(u"First item");
  RGUIEditTextMultiline* after = Block(u"After two breaks");
  // The item counts as at least 20 high, its text height, even if its control is lower. The two
  // breaks then add 2 * 30 = 60.
  const float itemBottom = item->iRelativeY + std::max(item->iHeight, 20.0f);
  EXPECT_FLOAT_EQ(after->iRelativeY, itemBottom + 60);
  const RGUIEditTextMultiline* copies = Block(u"Ctrl+C copies.");
  EXPECT_FLOAT_EQ(Block(u"Small header")->iRelativeY, copies->iRelativeY + copies->iHeight + 30);
  // One link per title marked for the table, leading from the entry's control to the heading's
  // control.
  EXPECT_EQ(display->links.size(), 2u);
  // The page job: modal, not cancellable, no ids; the loading flag holds
  // layouts back until the job's post.
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].displayKind, 1);
  EXPECT_FALSE(g_requests[0].cancellable);
  EXPECT_EQ(g_requests[0].finishedId, 0);
  EXPECT_TRUE(display->bLoading);
  RunPageJob();
  EXPECT_FALSE(display->bLoading);
}

TEST_F(RGUIInfoDisplayTest, TheTableOfContentsCanBeSwitchedOff) {
  std::string page = kPage;
  // 10 is the length of "<Contents>". The closing tag has a slash and so isn't found by this
  // search.
  page.replace(page.find("<Contents>"), 10, "<Contents ProvideTableOfContents=\"false\">");
  Load(page);
  for (RGUIEditTextMultiline* block : Blocks()) {
    EXPECT_NE(block->iClickedId, RGUIInfoDisplay::kEntryClickedCommand);
  }
  EXPECT_TRUE(display->links.empty());
}

TEST_F(RGUIInfoDisplayTest, AnEntryJumpsToItsHeading) {
  // Two titles share the text "Far", and the first is the one marked for the table. The test
  // expects the link's target below the visible page, which fits the title after the sixty lines
  // and not the one at the top.
  std::string page = "<page><contents><topic><title includeintable=\"1\">Far</title>";
  for (int i = 0; i < 60; ++i) page += "<text>Line " + std::to_string(i) + "</text>";
  page += "<title>Far</title><text>end</text></topic></contents></page>";
  Load(page);
  // Ends the loading state, which would otherwise hold back the layouts the scrolling below
  // depends on.
  RunPageJob();
  ASSERT_EQ(display->links.size(), 1u);
  RGUIControl* entry = display->links.begin()->first;
  RGUIControl* heading = display->links.begin()->second;
  EXPECT_GT(heading->iRelativeY, display->pPage->iHeight);  // out of view at first
  display->pPage->Update();
  EXPECT_FLOAT_EQ(display->pPage->GetVerticalScrollPosition(), 0);
  // Sends what a click on the entry would send: the entry's control goes along, and it is the key
  // under which the heading is stored in links.
  EXPECT_TRUE(RInput::SendMessageFrom(display, RGUIInfoDisplay::kEntryClickedCommand,
                                      entry));
  // The jump scrolls over time, so it gets 200 frames of 16 ms, 3.2 seconds in all, to come to
  // rest.
  for (int i = 0; i < 200; ++i) {
    AdvanceClock(16);
    display->pPage->Tick();
    display->pPage->Update();
  }
  // The heading's place in the content less the scroll position is its place in view. The whole
  // heading has to lie inside the page, not just its top edge.
  const float top = heading->iRelativeY - display->pPage->GetVerticalScrollPosition();
  EXPECT_GE(top, 0);
  EXPECT_LE(top + heading->iHeight, display->pPage->iHeight);
}

TEST_F(RGUIInfoDisplayTest, EscapeClosesAndTellsTheCloseTarget) {
  Load(kPage);
  RunPageJob();
  // Attached to root so that the key event from the input ring can reach the display.
  root->AddChild(display);
  RInputEvent escape;
  escape.uMessage = 9999;
  ASSERT_TRUE(RInput::PushInputEvent(escape));
  RInput::DispatchPending(&app);
  // The close message is posted, so the receiver has nothing before this delivery.
  RInput::DeliverQueuedMessages();
  EXPECT_FALSE(display->IsPageLoaded());
  EXPECT_EQ(display->pPage->GetChildCount(), 0);
  ASSERT_EQ(receiver->received.size(), 1u);
  EXPECT_EQ(receiver->received[0].id, 77);
  // A closed display ignores commands and input.
  EXPECT_FALSE(RInput::SendMessageFrom(display, 501, nullptr));
}

TEST_F(RGUIInfoDisplayTest, UnreadablePagesAndPagesWithoutContents) {
  EXPECT_FALSE(display->LoadPage(u"/nonexistent/page.xml", false, 77, receiver));
  EXPECT_FALSE(display->IsPageLoaded());
  // The file can be read but its elements are left open, so parsing fails and LoadPage returns
  // false. The page after it is well formed without a contents element: it loads, makes no
  // controls and starts no job.
  ASSERT_TRUE(TestEnv::WriteBytes(path, "<page><contents>"));
  EXPECT_FALSE(display->LoadPage(RStringUtils::ToUTF16(path), false, 77, receiver));
  Load("<page><title>Only a title</title></page>");
  EXPECT_EQ(display->pPage->GetChildCount(), 0);
  EXPECT_FALSE(display->bLoading);
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(RGUIInfoDisplayTest, DeletingTheDisplayWhileItsJobWaitsIsClean) {
  // Snapshots are asked for (feature level 3) but no frame renders them:
  // the job waits until the display's deletion takes them away.
  const float level = RGLCaps::GetFeatureLevel();
  RGLCaps::SetFeatureLevel(3.0f);
  // The waiting job sleeps through this function; yielding lets it look again at once and keeps
  // the test short.
  RDevice::SetSleepFunction([](int64_t) { std::this_thread::yield(); });
  Load(kPage);
  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_GT(GetPendingSnapshotCount(), 0);
  RProcessInterface record;
  // From here to the join the checks are EXPECT and not ASSERT: returning early would destroy a
  // running std::thread, which terminates the program.
  std::thread job([&] { g_requests[0].procedure(record.GetKey(), g_requests[0].argument); });
  // A bound only a failure reaches: a job that never starts fails here.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The message shows that the job is under way, so the deletion below really happens while it
  // waits and not before it has begun.
  while (RProcessInterface::GetMessage(record.GetKey()).empty() &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  EXPECT_EQ(RProcessInterface::GetMessage(record.GetKey()), u"Loading page...");
  display->DeleteLater();
  DeleteQueuedControls();
  DeleteQueuedControls();
  // This returns because the display's deletion took the pending snapshots away. The record must
  // outlive the job, so the join comes before the end of the test.
  job.join();
  RInput::DeliverQueuedMessages();  // the job's post finds no display
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kFinished);
  // The sleep function and the feature level are global and would carry over into later tests.
  RDevice::SetSleepFunction(nullptr);
  RGLCaps::SetFeatureLevel(level);
}

TEST_F(RGUIInfoDisplayTest, TheFactoryMakesAnEmptyDisplay) {
  RGUIControl* made = CreateControlByType(54, true);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsInfoDisplay());
  EXPECT_FALSE(static_cast<RGUIInfoDisplay*>(made)->IsPageLoaded());
  made->DeleteLater();
}

}  // namespace
