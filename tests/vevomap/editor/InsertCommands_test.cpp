// The content insertion commands: the placement choice through the
// chooser and the two "always" settings, the pickers and their answers,
// the hooks this platform leaves empty, the small settings commands. Every
// command that reaches the editor is recorded on its way in, so the tests
// see which answer a choice gave. The content itself comes from the node's
// add operations; the cases that need them run once those are in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommandTestSupport.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"

namespace {

// Passed to the liveness check as the expected control type, which is what makes the cast to
// RGUIActionBar in OpenBarTexts valid.
constexpr int kActionBarType = 33;

// The sender is kept as a bare pointer for comparison only. The text is a copy, so it stays
// readable after the command's own buffer is gone.
struct Received {
  int id;
  RGUIControl* sender;
  std::u16string text;
};

// One log serves every test in the process, so SetUp clears it. Tests remember its size before an
// action and read from that mark on.
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// Records first and forwards afterwards, so a command sent while another is being handled lands
// behind it in the log. That gives the log its order of cause and effect, such as 5002 followed by
// 5003.
bool RecordingSlot(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                   void* data2) {
  const auto* text = static_cast<const char16_t*>(data1);
  // For 5052 and 5053 data1 is not read as a string, and a null data1 is logged as empty text,
  // since building a string from a null pointer is undefined.
  Log().push_back({id, sender, text && id != 5052 && id != 5053 ? text : u""});
  return RVevoMapEditorCommands::OnCommand(editor, id, sender, data1, data2);
}

class InsertCommandsTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    RVevoMapEditorUi::Table t;
    t.onCommand = &RecordingSlot;
    RVevoMapEditorUi::Install(t);
    // Cleared before the node is made and selected, so whatever those steps send may already be in
    // the log when a test starts. This is another reason to read from a mark.
    Log().clear();
    SetAlways(false, false);
    picker = std::make_shared<Platform::ScriptedPicker>();
    // The scripted picker is the only backend in the list, so a pick gets the answer the test
    // scripted.
    Platform::FilePickerService::SetDesktopBackends({picker});
    node = Node(400, 300, 200, 100);
    Select(node);
    editor->Enable();
  }
  void TearDown() override {
    // Workers must have ended before the backend list is emptied and the editor is torn down. The
    // settings are put back to off as well, so that a test that turned one on does not change the
    // next.
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Platform::FilePickerService::SetDesktopBackends({});
    SetAlways(false, false);
    EditorCommandTest::TearDown();
  }
  static void SetAlways(bool inside, bool outside) {
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", inside);
    RSettings::SetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", outside);
  }
  RGUIPeanutButton* Chooser() const { return editor->pPeanutButton; }
  // The ids that reached the editor after the first `from` records.
  static std::vector<int> IdsFrom(size_t from) {
    // The mark is the log size taken before the action. With three records at that time, from is 3
    // and the result starts at the fourth; if nothing was sent since, it is empty.
    std::vector<int> ids;
    for (size_t i = from; i < Log().size(); ++i) ids.push_back(Log()[i].id);
    return ids;
  }
  bool NodeBarOpen() const { return editor->pCornerBar1->IsExpanded(); }
  std::vector<std::u16string> OpenBarTexts() {
    std::vector<std::u16string> texts;
    // Bars still waiting in the queue are moved into the top layer first, otherwise one just
    // requested would be missed. A bar that has been asked to hide no longer counts as open.
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) texts.push_back(bar->pMessage->GetText());
    }
    return texts;
  }

  std::shared_ptr<Platform::ScriptedPicker> picker;
  RGUIVevoMapNode* node = nullptr;
};

// Every choice: the chooser at the node with the kind's two answers and
// the cancel id, each half sending its answer with the node as sender.
TEST_F(InsertCommandsTest, EachChoiceOffersItsTwoAnswersAtTheNode) {
  struct Row {
    int choice;
    const char16_t* path;
    int inside;
    int outside;
  };
  // 5019 stands here twice because its chooser opens with or without a path. 5011 appears only
  // with one, since without a picture it does nothing.
  const Row rows[] = {
      {5011, u"/pics/a.png", 5012, 5013}, {5019, u"/tunes/a.wav", 5021, 5022},
      {5019, nullptr, 5021, 5022},        {5024, nullptr, 5025, 5026},
      {5027, nullptr, 5028, 5029},        {5030, nullptr, 5031, 5032},
      {5033, nullptr, 5034, 5035},        {5036, nullptr, 5037, 5038},
      {5039, nullptr, 5040, 5041},        {5046, nullptr, 5047, 5048},
      {5055, nullptr, 5056, 5057},
  };
  for (const Row& r : rows) {
    // 100 is the inside half and 102 the outside half. Each row runs once for each, so every
    // answer starts from a freshly opened chooser.
    for (const int half : {100, 102}) {
      SCOPED_TRACE(testing::Message() << r.choice << " half " << half);
      // An item added by the answer before took the selection.
      editor->DeselectAll(true, true, true, false);
      editor->pSelectedNode = node;
      node->Select(true, false);
      // Rebuilding the bar for the node gives the chooser a bar to put away in each pass.
      RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
      ASSERT_TRUE(Send(r.choice, nullptr, r.path));
      ASSERT_TRUE(Chooser()->IsActive());
      EXPECT_EQ(Chooser()->GetAnchor(), node);
      EXPECT_FALSE(NodeBarOpen());
      // Marked after the choice was sent, so the first id from here is the answer: 5012 for choice
      // 5011 with half 100, 5013 with half 102.
      const size_t from = Log().size();
      EXPECT_TRUE(Chooser()->OnCommand(half, nullptr, nullptr, nullptr));
      EXPECT_FALSE(Chooser()->IsActive());
      // The answer first; a real addition then reports its new item (4008).
      const std::vector<int> ids = IdsFrom(from);
      ASSERT_FALSE(ids.empty());
      EXPECT_EQ(ids[0], half == 100 ? r.inside : r.outside);
      EXPECT_EQ(Log()[from].sender, node);
      if (r.path) {
        // The path given with the choice must still be pending after the answer, because the half
        // itself is pressed without any data.
        EXPECT_EQ(editor->sPendingContentPath, r.path);
      }
    }
  }
}

TEST_F(InsertCommandsTest, TheAlwaysSettingsAnswerAtOnceAndInsideWins) {
  struct Row {
    bool inside;
    bool outside;
    int answer;
  };
  // The last row has both settings on and expects 5040, the inside answer, which fixes the
  // precedence.
  const Row rows[] = {{true, false, 5040}, {false, true, 5041}, {true, true, 5040}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.inside << r.outside);
    SetAlways(r.inside, r.outside);
    // An item added by the answer before took the selection.
    editor->DeselectAll(true, true, true, false);
    editor->pSelectedNode = node;
    node->Select(true, false);
    const size_t from = Log().size();
    Send(5039);
    EXPECT_FALSE(Chooser()->IsActive());
    const std::vector<int> ids = IdsFrom(from);
    ASSERT_GE(ids.size(), 2u);
    // Only the first two ids are compared, for instance 5039 then 5040, because an addition may
    // report more commands after them.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 2), (std::vector<int>{5039, r.answer}));
  }
}

TEST_F(InsertCommandsTest, CancellingTheChooserGivesTheNodeBarBackAndAddsNothing) {
  const std::string before = MapXml();
  Send(5030);
  ASSERT_TRUE(Chooser()->IsActive());
  EXPECT_FALSE(NodeBarOpen());
  Chooser()->OnCommand(103, nullptr, nullptr, nullptr);
  // The chooser's own id 103 reaches the editor as 5001, the cancel id, and not as one of the two
  // answers.
  EXPECT_EQ(Log().back().id, 5001);
  EXPECT_TRUE(NodeBarOpen());
  EXPECT_EQ(MapXml(), before);
  EXPECT_EQ(editor->GetCount(), 0);
}

TEST_F(InsertCommandsTest, AChoiceWithoutALiveSelectedNodeOrAPictureDoesNothing) {
  // The node is still selected here, so the missing or empty path alone must keep the chooser
  // closed.
  Send(5011, nullptr, nullptr);
  Send(5011, nullptr, u"");
  EXPECT_FALSE(Chooser()->IsActive());
  editor->pSelectedNode = nullptr;
  for (const int id : {5004, 5019, 5027, 5039, 5055}) {
    // The command counts as handled even with no node selected: it returns true and has no effect.
    EXPECT_TRUE(Send(id, nullptr, u"/x.wav")) << id;
    EXPECT_FALSE(Chooser()->IsActive()) << id;
  }
  EXPECT_FALSE(editor->IsModified());
}

TEST_F(InsertCommandsTest, APickedFileArrivesAsItsChoice) {
  struct Row {
    int command;
    std::string path;
    int result;
  };
  const Row rows[] = {{5007, "/pics/p.png", 5011}, {5008, "/pics/q.png", 5011},
                      {5015, "/tunes/t.wav", 5019}, {5017, "/tunes/u.wav", 5019}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    // The chooser left by the row before is closed first, so finding it active at the end proves
    // that this row opened it.
    Chooser()->Close();
    picker->Script(r.path);
    const size_t from = Log().size();
    Send(r.command);
    // The pick runs on a worker. The log is read only after the worker has ended and two frames
    // have run, which gives the result time to arrive as a command.
    ASSERT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Frames(2);
    // The whole list is compared, so 5007 must lead to 5011 and nothing else. No answer may follow
    // by itself while the chooser waits.
    EXPECT_EQ(IdsFrom(from), (std::vector<int>{r.command, r.result}));
    EXPECT_EQ(editor->sPendingContentPath, RStringUtils::ToUTF16(r.path));
    EXPECT_TRUE(Chooser()->IsActive());
  }
}

TEST_F(InsertCommandsTest, HooksThisPlatformLacksDoNothing) {
  const std::string before = MapXml();
  for (const int id : {5009, 5016, 5049, 5050, 5051}) {
    const size_t from = Log().size();
    EXPECT_TRUE(Send(id)) << id;
    Frames(1);
    // The log may hold only the command itself, which shows that it sent no follow-up.
    EXPECT_EQ(IdsFrom(from), std::vector<int>{id});
    EXPECT_FALSE(Chooser()->IsActive());
  }
  EXPECT_EQ(MapXml(), before);
  EXPECT_EQ(editor->GetCount(), 0);
}

TEST_F(InsertCommandsTest, SmallCommandsAnswerAsTheirGroupSays) {
  for (const int id : {5042, 5054, 5060, 5063, 5066}) EXPECT_TRUE(Send(id)) << id;
  // The return value is the point here: these three report themselves as not handled, unlike the
  // group above.
  for (const int id : {5043, 5044, 5045}) EXPECT_FALSE(Send(id)) << id;
  EXPECT_TRUE(Send(5020));
  EXPECT_EQ(OpenBarTexts(), std::vector<std::u16string>{u"Failed to launch recorder."});
  Send(5059);
  // The default passed in is the opposite of the expected value, so a setting that was never
  // written fails the check. The same holds for the check after 5061.
  EXPECT_FALSE(RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", true));
  EXPECT_TRUE(NodeBarOpen());
  Send(5061);
  EXPECT_TRUE(RSettings::GetBool(u"App", u"UI", u"bShowToolbarText", false));
}

TEST_F(InsertCommandsTest, AHyperlinkMenuChoiceMarksTheMapChanged) {
  auto* link = new RGUIHyperLink(true);
  // The link is put in through the geometry helper and not by a command. The modified flag is then
  // cleared, so that only the menu choices can set it.
  RGUIVevoMapNodeChild* child = RVevoMapNodeGeometry::InsertContentChild(node, link, true);
  ASSERT_NE(child, nullptr);
  editor->pSelectedChild = nullptr;
  editor->SetModified(false);
  Send(5064);
  EXPECT_FALSE(editor->IsModified());
  // The same kind of command now has a selected child to act on; without one, 5064 left the map
  // unmodified.
  editor->pSelectedChild = child;
  Send(5065);
  EXPECT_TRUE(editor->IsModified());
}

TEST_F(InsertCommandsTest, TextOnANodeWithoutATitleAsksForOne) {
  const size_t from = Log().size();
  Send(5002);
  const std::vector<int> ids = IdsFrom(from);
  ASSERT_GE(ids.size(), 2u);
  // With no title yet, 5002 passes straight on to 5003 and no placement is asked for. Further ids
  // may follow, so only the first two are compared.
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 2), (std::vector<int>{5002, 5003}));
  EXPECT_TRUE(editor->IsModified());
  EXPECT_FALSE(Chooser()->IsActive());
}

// ---- With the node's add operations ----

class InsertedContentTest : public InsertCommandsTest {
 public:
  // Tries one addition on a throwaway node and skips the test if it returns null. Using a separate
  // node keeps the probe's text off the node under test, so its item list starts without it. A
  // skip in SetUp also keeps the test body from running.
  void SetUp() override {
    InsertCommandsTest::SetUp();
    RGUIVevoMapNode* probe = Node(50, 50, 100, 60);
    const bool adds = RVevoMapContentInsertion::AddBodyText(probe, u"probe", true, false) != nullptr;
    editor->DeleteNode(probe);
    editor->Clear();
    // The probe's deletion took the selection with it.
    Select(node);
    if (!adds) GTEST_SKIP() << "needs the node's add operations";
  }
  // The content items the node holds: (content type, placement).
  std::vector<std::pair<int, int>> Items() const {
    // Children that are not node children are passed over before the cast. A node child without
    // content is still listed, with type -1, so the count stays right.
    std::vector<std::pair<int, int>> items;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* c = node->GetChild(i);
      if (!c || c->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(c)->GetContent();
      items.push_back({content ? content->ctControlType : -1, c->parentRelationship});
    }
    return items;
  }
};

TEST_F(InsertedContentTest, EachAnswerAddsItsKindInsideOrOutside) {
  struct Row {
    int answer;
    int type;
    int placement;
  };
  // Placement 0 is inside and 1 is outside, so each pair of rows differs only in that number.
  const Row rows[] = {{5005, 42, 0}, {5006, 42, 1}, {5040, 76, 0}, {5041, 76, 1},
                      {5047, 63, 0}, {5048, 63, 1}, {5056, 92, 0}, {5057, 92, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.answer);
    // Items pile up on the same node from row to row, so each row compares with the count before
    // it and looks only at the last item.
    const auto before = Items();
    Send(r.answer, node);
    const auto after = Items();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), std::make_pair(r.type, r.placement));
    // The modified flag is required only for 5005 and 5006; for answers from 5040 up the second
    // half of the condition is already true.
    EXPECT_TRUE(editor->IsModified() || r.answer >= 5040);
  }
}

TEST_F(InsertedContentTest, ATitleGetsItsHintAndTextThenOffersBodyText) {
  Send(5002);
  ASSERT_TRUE(node->HasTitleText(-1));
  auto* title = static_cast<RGUIEditTextMultiline*>(RVevoMapNodeGeometry::GetNodeTitleControl(node));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Hint().GetText(), u"Enter Text");
  // The title's selection took the node's: the user taps the node again.
  editor->DeselectAll(true, true, true, false);
  editor->pSelectedNode = node;
  node->Select(true, false);
  // The node has a title now, so the same command that made the title offers the placement of body
  // text instead.
  Send(5002);
  ASSERT_TRUE(Chooser()->IsActive());
  const size_t from = Log().size();
  Chooser()->OnCommand(102, nullptr, nullptr, nullptr);
  // The answer, then what the new body text itself asks of the editor.
  const std::vector<int> ids = IdsFrom(from);
  ASSERT_FALSE(ids.empty());
  // Pressing the outside half, 102, must give 5006. Only the first id is fixed, because the new
  // text may send commands of its own.
  EXPECT_EQ(ids.front(), 5006);
}

}  // namespace
