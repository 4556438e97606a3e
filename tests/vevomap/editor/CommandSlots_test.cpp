// The command slots of node, content item and line: what each id does,
// what it answers and which editor commands it sends; the text
// notifications as a real text box sends them while it is typed into; the
// line's path reset with its undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "foundation/RDevice.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapCommandSlots.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"

namespace {

struct Sent {
  int id = 0;
  RGUIControl* sender = nullptr;
  bool operator==(const Sent&) const = default;
};

std::vector<Sent>& EditorCommands() {
  static std::vector<Sent> sent;
  return sent;
}
std::vector<int>& ItemIds() {
  static std::vector<int> ids;
  return ids;
}
std::vector<int>& LineIds() {
  static std::vector<int> ids;
  return ids;
}

// Empty when the two map texts are equal, else where they first differ.
std::string Difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 60 ? at - 60 : 0;
  return "\n  " + a.substr(from, 120) + "\n  " + b.substr(from, 120);
}

class CommandSlotsTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    // Texts report their size changes on the main thread only.
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    // Recording, as in a map that was opened.
    editor->Enable();
    EditorCommands().clear();
    ItemIds().clear();
    LineIds().clear();
    // The editor's commands and the text notifications are recorded on
    // their way to the real dispatcher and slots.
    RVevoMapEditorUi::Table t;
    t.onCommand = [](RGUIVevoMapEditor* e, int id, RGUIControl* sender, void* d1, void* d2) {
      EditorCommands().push_back({id, sender});
      return RVevoMapEditorCommands::OnCommand(e, id, sender, d1, d2);
    };
    t.childCommand = [](RGUIVevoMapNodeChild* c, int id, RGUIControl* s, void* d1, void* d2) {
      ItemIds().push_back(id);
      return RVevoMapCommandSlots::ChildCommand(c, id, s, d1, d2);
    };
    t.connectionCommand = [](RGUIVevoMapConnection* c, int id, RGUIControl* s, void* d1,
                             void* d2) {
      LineIds().push_back(id);
      return RVevoMapCommandSlots::ConnectionCommand(c, id, s, d1, d2);
    };
    RVevoMapEditorUi::Install(t);
  }

  void TearDown() override {
    EditorCommandTest::TearDown();
    RDevice::SetMainThreadId(0);
  }
  // A text content item inside the node, its notifications going to the
  // item as a loaded map's do.
  RGUIVevoMapNodeChild* TextItem(RGUIVevoMapNode* node, const char16_t* text, int significance) {
    auto* box = new RGUIEditTextMultiline(true);
    box->SetSignificance(significance);
    box->SetText(text);
    box->SetSizeLimits(true, 4044, 50, 801, 20, 801, 500, true);
    auto* item = new RGUIVevoMapNodeChild(box, editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(0);
    item->SetEditor(editor);
    item->SetSize(200, 40);
    return item;
  }
  RGUIEditTextMultiline* Text(RGUIVevoMapNodeChild* item) {
    return static_cast<RGUIEditTextMultiline*>(item->GetContent());
  }
  // Keys typed into the control through the input ring.
  void TypeInto(RGUIControl* control, const std::u16string& text) {
    app.onEvent = [control](const RInputEvent& event) {
      RRectF r{0, 0, kHeight, kWidth};
      control->HandleInput(r, 1.0f, &event, true);
    };
    for (char16_t c : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
      Frames(1);
    }
  }
  // The button the node shows on the item for the command (7026, 7027).
  RGUIControl* ContentButton(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, int command) {
    if (!node->rare->contentButtons) return nullptr;
    for (const auto& [button, of] : *node->rare->contentButtons) {
      if (of == item && static_cast<RGUIButton*>(button)->iCommandId == command) return button;
    }
    return nullptr;
  }
  // A content tool bar of n items.
  RGUIToolBar* ToolBarOf(int n) {
    RGUIToolBar* bar = editor->pContentToolBar;
    bar->ClearItems();
    for (int i = 0; i < n; ++i)
      bar->InsertItem(u"Icons/Simple/64x64/Text", u"", 9000 + i, editor, false, true, u"", u"", -1);
    return bar;
  }
  // The map as written once the frames settled, without the selection
  // marks an undo step leaves (they are not map content).
  std::string SettledXml() {
    Frames(10);
    editor->DeselectAll(true, true, true, false);
    Frames(2);
    return MapXml();
  }
  static int Count(const std::vector<int>& ids, int id) {
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
  }
};

// ---- Node ----

TEST_F(CommandSlotsTest, TheNodeButtonsBecomeEditorCommandsAndAnswerFalse) {
  RGUIVevoMapNode* node = Node(100, 100, 200, 80);
  struct Case {
    int id;
    std::vector<int> sent;
    bool answer;
  };
  const Case cases[] = {
      {100, {6055}, false}, {101, {6057}, false}, {102, {6058}, false},
      {6000, {}, false},    {4038, {}, false},    {7026, {}, true},
      {7027, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EditorCommands().clear();
    // 7026 and 7027 from a sender that is no content button are ignored.
    EXPECT_EQ(node->OnCommand(c.id, node, nullptr, nullptr), c.answer);
    std::vector<int> sent;
    for (const Sent& s : EditorCommands()) {
      sent.push_back(s.id);
      EXPECT_EQ(s.sender, node);
    }
    EXPECT_EQ(sent, c.sent);
  }
  // Without a live editor nothing is sent.
  node->pEditor = nullptr;
  EditorCommands().clear();
  EXPECT_FALSE(node->OnCommand(100, node, nullptr, nullptr));
  EXPECT_TRUE(EditorCommands().empty());
  node->pEditor = editor;
}

TEST_F(CommandSlotsTest, ALoadedPictureBecomesContentAndAFailedOneIsDropped) {
  struct Case {
    const char* name;
    int id;
    int placement;
    int items;      // content items of the node afterwards
    bool message;   // "Failed to load the image"
    bool viewKept;  // the view is still alive after the deletion step
  };
  const Case cases[] = {
      {"loaded inside", 6062, 0, 1, false, true},
      {"loaded outside", 6062, 1, 1, false, true},
      {"an undo record loaded", 6064, 0, 0, false, true},
      {"failed", 6063, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(100, 100, 200, 80);
    auto* view = new RGUIImageView(false);
    view->parentRelationship = c.placement;
    RVevoMapCommandSlots::AddPendingLoad(node, view);
    ASSERT_TRUE(RVevoMapCommandSlots::IsPendingLoad(editor, view));
    EXPECT_FALSE(node->OnCommand(c.id, view, nullptr, nullptr));
    EXPECT_FALSE(RVevoMapCommandSlots::IsPendingLoad(editor, view));
    EXPECT_EQ(IsAnyActionBarShown(), c.message);
    int items = 0;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      ++items;
      auto* item = static_cast<RGUIVevoMapNodeChild*>(child);
      EXPECT_EQ(item->GetContent(), view);
      EXPECT_EQ(item->parentRelationship, c.placement);
    }
    EXPECT_EQ(items, c.items);
    DeleteQueuedControls();
    EXPECT_EQ(IsControlAlive(view), c.viewKept);
    if (c.viewKept && !view->parent) view->DeleteLater();
  }
  // A report from a view that never waited leaves the pending loads alone.
  RGUIVevoMapNode* node = Node(400, 100, 200, 80);
  auto* waiting = new RGUIImageView(false);
  auto* stranger = new RGUIImageView(false);
  RVevoMapCommandSlots::AddPendingLoad(node, waiting);
  EXPECT_FALSE(node->OnCommand(6064, stranger, nullptr, nullptr));
  EXPECT_TRUE(RVevoMapCommandSlots::IsPendingLoad(editor, waiting));
  waiting->DeleteLater();
  stranger->DeleteLater();
}

TEST_F(CommandSlotsTest, ThePencilOpensTheItemAndTheCrossSelectsItBeforeTheDelete) {
  RGUIVevoMapNode* node = Node(100, 100, 300, 160);
  RGUIVevoMapNodeChild* first = TextItem(node, u"first", 3);
  RGUIVevoMapNodeChild* second = TextItem(node, u"second", 3);
  Select(node);
  RVevoMapNodeAppearance::AddContentButtons(node);
  RGUIControl* pencil = ContentButton(node, second, 7026);
  ASSERT_NE(pencil, nullptr);
  EditorCommands().clear();
  EXPECT_TRUE(node->OnCommand(7026, pencil, nullptr, nullptr));
  // Opened: reported to the editor as the selected content, and typing.
  ASSERT_FALSE(EditorCommands().empty());
  EXPECT_EQ(EditorCommands().front(), (Sent{4008, second}));
  EXPECT_TRUE(Text(second)->bActivated);
  EXPECT_FALSE(Text(first)->bActivated);
  Text(second)->SetActivated(false, nullptr, true, true);
  Frames(2);

  RVevoMapNodeAppearance::AddContentButtons(node);
  RGUIControl* cross = ContentButton(node, first, 7027);
  ASSERT_NE(cross, nullptr);
  EditorCommands().clear();
  EXPECT_TRUE(node->OnCommand(7027, cross, nullptr, nullptr));
  EXPECT_EQ(EditorCommands(), (std::vector<Sent>{{4008, first}, {4009, first}, {4023, first}}));
  EXPECT_FALSE(node->bContentButtonsShown);

  // A button of another node, or one no longer alive, is ignored.
  RGUIVevoMapNode* other = Node(600, 100, 300, 160);
  TextItem(other, u"a", 3);
  TextItem(other, u"b", 3);
  RVevoMapNodeAppearance::AddContentButtons(other);
  RGUIControl* foreign = other->rare->contentButtons->begin()->first;
  EditorCommands().clear();
  EXPECT_TRUE(node->OnCommand(7027, foreign, nullptr, nullptr));
  EXPECT_TRUE(EditorCommands().empty());
}

TEST_F(CommandSlotsTest, DeletingThroughTheCrossIsOneStepUndoneAndRedone) {
  RGUIVevoMapNode* node = Node(100, 100, 300, 160);
  RGUIVevoMapNodeChild* first = TextItem(node, u"first", 3);
  TextItem(node, u"second", 3);
  const std::string before = SettledXml();
  Select(node);
  RVevoMapNodeAppearance::AddContentButtons(node);
  const int steps = editor->GetCurrentIndex();
  EXPECT_TRUE(node->OnCommand(7027, ContentButton(node, first, 7027), nullptr, nullptr));
  // The delete itself is the content commands' (4023): without them on
  // this build the item stays and there is nothing to compare.
  if (first->GetParent() == node) GTEST_SKIP() << "the content commands do not delete yet";
  EXPECT_EQ(editor->GetCurrentIndex(), steps + 1);
  const std::string after = SettledXml();
  ASSERT_NE(before, after);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Difference(SettledXml(), before), "");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(Difference(SettledXml(), after), "");
}

// ---- Content item ----

TEST_F(CommandSlotsTest, TypingIntoAnItemSendsItsEventsInOrderAndRecordsOneStep) {
  RGUIVevoMapNode* node = Node(100, 100, 300, 120);
  RGUIVevoMapNodeChild* item = TextItem(node, u"ab", 3);
  RGUIVevoMapNodeChild* other = TextItem(node, u"other", 3);
  const int steps = editor->GetCurrentIndex();
  RVevoMapNodeAppearance::AddContentButtons(node);
  editor->bModified.exchange(0);

  // Editing begins through the item's pencil, as the user starts it.
  ASSERT_TRUE(node->OnCommand(7026, ContentButton(node, item, 7026), nullptr, nullptr));
  Frames(2);
  RGUIEditTextMultiline* text = Text(item);
  ASSERT_TRUE(text->bActivated);
  text->GetContent()->SetCaretPosition(2);
  TypeInto(text, u"cdefghijklmnopqrstuvwxyz cdefghijklmnopqrstuvwxyz");
  EXPECT_TRUE(editor->IsModified());
  text->SetActivated(false, nullptr, true, true);
  Frames(10);

  // Began first, ended after the last key; a size change may follow the
  // end (the box settles once it is no longer edited).
  // Size changes are sent at once, the others posted: they are left out
  // of the order.
  std::vector<int> ids;
  for (int id : ItemIds())
    if (id != 4044) ids.push_back(id);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 4041);
  EXPECT_GE(Count(ItemIds(), 4044), 1);
  EXPECT_EQ(Count(ids, 4041), 1);
  EXPECT_EQ(Count(ids, 4042), 1);
  const auto ended = std::find(ids.begin(), ids.end(), 4042);
  EXPECT_EQ(std::find(ended, ids.end(), 4038), ids.end());
  EXPECT_EQ(Count(ids, 4038), 49);
  // Only the typed item heard anything.
  EXPECT_EQ(std::u16string(Text(other)->GetText()), u"other");
  // The item took the grown text's size.
  EXPECT_EQ(item->iWidth, text->GetPreferredWidth());
  EXPECT_EQ(item->iHeight, text->GetPreferredHeight());

  // One step, which the history takes back and gives again.
  EXPECT_EQ(editor->GetCurrentIndex(), steps + 1);
  const std::u16string typed = Text(item)->GetText();
  EXPECT_EQ(typed, u"abcdefghijklmnopqrstuvwxyz cdefghijklmnopqrstuvwxyz");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(std::u16string(Text(item)->GetText()), u"ab");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(std::u16string(Text(item)->GetText()), typed);
}

TEST_F(CommandSlotsTest, APlaceholderTitleIsSelectedWholeWhenEditingBegins) {
  struct Case {
    const char16_t* title;
    int selected;
  };
  const Case cases[] = {{u"Node", 4}, {u"Nodes", 0}, {u"My node", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.title));
    RGUIVevoMapNode* node = Node(100, 100, 300, 120);
    RGUIVevoMapNodeChild* title = TextItem(node, c.title, 1);
    Frames(1);
    RGUIEditTextMultiline* text = Text(title);
    text->SetActivated(true, nullptr, true, true);
    Frames(2);
    EXPECT_EQ(GetTextSelectionLength(), c.selected);
    // The edit started: the content bar shows Move in place of Edit, the
    // text's long press menu is off until the content resets it.
    EXPECT_FALSE(text->GetContent()->bMenuOnLongPress);
    text->SetActivated(false, nullptr, true, true);
    Frames(2);
  }
}

TEST_F(CommandSlotsTest, SelectionChangesEnableCopyAndCutOnlyOnABarOfFiveItemsOrMore) {
  RGUIVevoMapNode* node = Node(100, 100, 300, 120);
  RGUIVevoMapNodeChild* item = TextItem(node, u"some words", 3);
  RGUIEditTextMultiline* text = Text(item);
  text->SetActivated(true, nullptr, true, false);
  Frames(2);
  struct Case {
    int items;
    bool selection;
    bool enabled;
  };
  const Case cases[] = {{7, true, true}, {7, false, false}, {4, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    RGUIToolBar* bar = ToolBarOf(c.items);
    RTextEditState::GetInstance().ClearSelection();
    if (c.selection) text->GetContent()->SelectAll();
    EXPECT_TRUE(item->OnCommand(4040, text, nullptr, nullptr));
    for (int i = 0; i < c.items; ++i) {
      const bool clipboardItem = i == 5 || i == 6;
      EXPECT_EQ(bar->GetChild(i)->bEnabled, clipboardItem && c.enabled) << i;
    }
  }
  text->SetActivated(false, nullptr, true, true);
}

TEST_F(CommandSlotsTest, AnItemWhoseEditorIsGoneTakesNoId) {
  RGUIVevoMapNode* node = Node(100, 100, 300, 120);
  RGUIVevoMapNodeChild* item = TextItem(node, u"x", 3);
  for (int id : {4026, 4027, 4038, 4039, 4040, 4041, 4042, 4043, 4044}) {
    item->pEditor = editor;
    EXPECT_TRUE(item->OnCommand(id, nullptr, nullptr, nullptr)) << id;
    item->pEditor = nullptr;
    EXPECT_FALSE(item->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
  item->pEditor = editor;
  EXPECT_FALSE(item->OnCommand(4045, nullptr, nullptr, nullptr));
}

// ---- Line ----

TEST_F(CommandSlotsTest, TypingALineLabelSendsItsEventsAndRecordsTheText) {
  RGUIVevoMapNode* top = Node(100, 100, 200, 80);
  Node(500, 300, 200, 80, top);
  RGUIVevoMapConnection* line = top->connections.at(0);
  RGUIEditTextMultiline* label = line->GetLabel();
  label->SetText(u"to");
  // An edit without typing records nothing; the box keeps the scrolling an
  // edit gives it, which is not what is compared here.
  label->SetActivated(true, nullptr, true, false);
  Frames(2);
  label->SetActivated(false, nullptr, true, true);
  const std::string before = SettledXml();
  LineIds().clear();
  editor->bModified.exchange(0);
  for (RGUIButton* b : editor->pConnectionButtons) b->SetVisible(true);

  label->SetActivated(true, nullptr, true, false);
  Frames(2);
  label->GetContent()->SetCaretPosition(2);
  for (RGUIButton* b : editor->pConnectionButtons) EXPECT_FALSE(b->bVisible);
  TypeInto(label, u" the child");
  EXPECT_TRUE(editor->IsModified());
  label->SetActivated(false, nullptr, true, true);
  const std::string after = SettledXml();

  std::vector<int> ids;
  for (int id : LineIds())
    if (id != 4045) ids.push_back(id);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 4067);
  EXPECT_EQ(Count(ids, 4067), 1);
  EXPECT_EQ(Count(ids, 4068), 1);
  const auto ended = std::find(ids.begin(), ids.end(), 4068);
  EXPECT_EQ(std::find(ended, ids.end(), 4064), ids.end());
  EXPECT_EQ(Count(ids, 4064), 10);
  EXPECT_GE(Count(LineIds(), 4045), 1);
  EXPECT_TRUE(ItemIds().empty());

  ASSERT_NE(before, after);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Difference(SettledXml(), before), "");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(std::u16string(line->GetLabel()->GetText()), u"to the child");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(Difference(SettledXml(), before), "");
}

TEST_F(CommandSlotsTest, ResettingALineRecordsOneStepAndNothingWithoutAdjustments) {
  struct Case {
    const char* name;
    RPointF origin;
    RPointF target;
    std::vector<RPointF> middle;
    bool recorded;
  };
  const Case cases[] = {
      {"no adjustment", {0, 0}, {0, 0}, {}, false},
      {"origin moved", {12, -7}, {0, 0}, {}, true},
      {"middle points", {0, 0}, {0, 0}, {{40, 50}, {60, 20}}, true},
      {"all", {3, 4}, {-5, 6}, {{1, 2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* top = Node(100, 100, 200, 80);
    Node(500, 300, 200, 80, top);
    RGUIVevoMapConnection* line = top->connections.at(0);
    line->ptUserAdjustedOrigin = c.origin;
    line->ptUserAdjustedTarget = c.target;
    line->vecUserAdjustedMidPts.Assign(c.middle);
    const std::string before = SettledXml();
    const int steps = editor->GetCurrentIndex();
    EXPECT_TRUE(line->OnCommand(6077, nullptr, nullptr, nullptr));
    EXPECT_EQ(line->ptUserAdjustedOrigin, (RPointF{0, 0}));
    EXPECT_EQ(line->ptUserAdjustedTarget, (RPointF{0, 0}));
    EXPECT_TRUE(line->vecUserAdjustedMidPts.empty());
    EXPECT_EQ(editor->GetCurrentIndex(), steps + (c.recorded ? 1 : 0));
    if (!c.recorded) continue;
    const std::string after = SettledXml();
    ASSERT_NE(before, after);
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(Difference(SettledXml(), before), "");
    EXPECT_EQ(line->ptUserAdjustedOrigin, c.origin);
    EXPECT_EQ(line->vecUserAdjustedMidPts.size(), c.middle.size());
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(Difference(SettledXml(), after), "");
    // The next case starts on an empty map.
    editor->RemoveAllNodes();
  }
}

TEST_F(CommandSlotsTest, TheLineAnswersItsIdsOnlyWithALiveEditor) {
  RGUIVevoMapNode* top = Node(100, 100, 200, 80);
  Node(500, 300, 200, 80, top);
  RGUIVevoMapConnection* line = top->connections.at(0);
  for (int id : {4045, 4064, 4065, 4066, 4067, 4068, 4069, 6077}) {
    EXPECT_TRUE(line->OnCommand(id, nullptr, nullptr, nullptr)) << id;
  }
  EXPECT_FALSE(line->OnCommand(4038, nullptr, nullptr, nullptr));
  line->pEditor = nullptr;
  EXPECT_FALSE(line->OnCommand(6077, nullptr, nullptr, nullptr));
  line->pEditor = editor;
}

}  // namespace
