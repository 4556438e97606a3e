// The node and line commands: what each id does, answers and shows; the
// undo and redo of every change they record, compared with the written
// map; the pick modes; grouping colours on light and dark canvases; node
// colours read back by target role, also for a node without a shadow.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "foundation/RDevice.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "tests/vevomap/document/MapTestSupport.h"

namespace {

constexpr int kActionBarType = 33;
constexpr RColorRGBA kNoColour{0, 0, 0, 0};

class NodeCommandsTest : public EditorCommandTest {
 public:
  void TearDown() override {
    CloseAllActionBars();
    pickers.clear();
    // A save's kept jobs (the timed auto-save it starts) end with the test.
    RunJobs();
    RBackgroundTasks::SetStarter(nullptr);
    EditorCommandTest::TearDown();
  }

  // The group's own answer. Until the dispatcher's merge its least forms
  // of 10000 and 10002 answer those ids before this group.
  bool Group(int id, RGUIControl* sender = nullptr, void* data1 = nullptr,
             void* data2 = nullptr) {
    return RVevoMapNodeCommands::OnCommand(editor, id, sender, data1, data2);
  }

  // Frames until no node or item changed its size over a frame (the bound
  // only a failure reaches).
  void Settled() {
    auto sizes = [this] {
      std::vector<float> out;
      for (int i = 0; i < canvas->GetChildCount(); ++i) {
        const RGUIControl* c = canvas->GetChild(i);
        out.insert(out.end(), {c->iWidth, c->iHeight});
        for (int k = 0; k < c->GetChildCount(); ++k)
          out.insert(out.end(), {c->GetChild(k)->iWidth, c->GetChild(k)->iHeight});
      }
      return out;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<float> last = sizes();
    while (std::chrono::steady_clock::now() < limit) {
      Frames(1);
      std::vector<float> now = sizes();
      if (now == last) return;
      last = std::move(now);
    }
    ADD_FAILURE() << "the map did not settle";
  }

  // A root with two sub-nodes, the first selected; shapes with sprites.
  void MakeTree() {
    root = Node(100, 300, 160, 80);
    first = Node(400, 200, 120, 60, root);
    second = Node(400, 400, 120, 60, root);
    for (RGUIVevoMapNode* n : {root, first, second}) {
      n->cBackgroundColor = {200, 220, 240, 255};
      n->cFrameColor = {40, 60, 120, 255};
      n->BuildFrameSprites(5, 0, true, true, false, false, true);
    }
    root->SetTitleText(u"Root", nullptr);
    first->SetTitleText(u"First", nullptr);
    second->SetTitleText(u"Second", nullptr);
    // Sized as the layout sizes them, so that a relayout changes nothing.
    for (RGUIVevoMapNode* n : {root, first, second}) {
      auto* item = static_cast<RGUIVevoMapNodeChild*>(n->GetNodeTitleControl()->parent);
      RVevoMapNodeAppearance::FitToContent(item);
      RVevoMapNodeAppearance::SetTitleTextColor(n, {20, 20, 20, 254}, false, false);
      n->LayoutContent(true, false);
    }
    Frames(3);
    editor->Clear();
    editor->Enable();
    editor->SetModified(false);
  }

  // Every kept job (and those they start) run, the posted answers
  // delivered between them.
  void RunJobs() {
    while (!KeptJobs().empty()) {
      RunKeptJobs();
      for (int i = 0; i < 4; ++i) RInput::DeliverQueuedMessages();
    }
  }
  // The elements of the XML text that hold the text, each as written.
  static std::vector<std::string> ElementsWith(const std::string& xml, const std::string& text) {
    std::vector<std::string> found;
    for (size_t at = xml.find(text); at != std::string::npos; at = xml.find(text, at + 1)) {
      const size_t start = xml.rfind('<', at);
      const size_t end = xml.find('>', at);
      if (start != std::string::npos && end != std::string::npos)
        found.push_back(xml.substr(start, end - start + 1));
    }
    return found;
  }
  // The value of the element's attribute; empty when it has none.
  static std::string Attribute(const std::string& element, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const size_t at = element.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return element.substr(from, element.find('"', from) - from);
  }
  static std::string ColourText(const RColorRGBA& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
  }

  // The bars not yet asked to hide, newest last, with their texts.
  static std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  static std::u16string NewestBarText() {
    const std::vector<RGUIActionBar*> bars = OpenBars();
    return bars.empty() ? u"" : std::u16string(bars.back()->pMessage->GetText());
  }

  // The node colour picker as its launcher fills it: one target per role
  // (the start colours stand for the picked ones) and the four options.
  RGUIColorPicker* NodePicker(const std::vector<std::pair<int, RColorRGBA>>& targets) {
    auto picker = std::make_unique<RGUIColorPicker>(true);
    editor->nodeColorTargetRoles.clear();
    for (const auto& [role, colour] : targets) {
      picker->AddColorTarget(u"", u"", new RSpritePathAdvance(), 10, 10, 100, 60, colour);
      editor->nodeColorTargetRoles.push_back(role);
    }
    picker->AddOptionCheckBox(u"Background", true, 18, 1);
    picker->AddOptionCheckBox(u"Frame", true, 18, 2);
    picker->AddOptionCheckBox(u"Shadow", true, 18, 0);
    picker->AddOptionCheckBox(u"Apply to Subnodes", false, 18, -1);
    pickers.push_back(std::move(picker));
    return pickers.back().get();
  }

  RGUIVevoMapNode* root = nullptr;
  RGUIVevoMapNode* first = nullptr;
  RGUIVevoMapNode* second = nullptr;
  std::vector<std::unique_ptr<RGUIColorPicker>> pickers;
};

// The map as written, without the selection marks (an undo deselects)
// and without the lines' boxes, which follow their nodes when the lines
// are next drawn.
std::string Unselected(std::string xml) {
  for (const std::string mark : {"bNodeSelected=\"1\" ", "bConnectionSelected=\"1\" "})
    for (size_t at = xml.find(mark); at != std::string::npos; at = xml.find(mark))
      xml.erase(at, mark.size());
  std::string out;
  size_t i = 0;
  while (i < xml.size()) {
    const size_t end = std::min(xml.find('\n', i), xml.size());
    std::string line = xml.substr(i, end - i + 1);
    if (line.rfind("<VevoMapConnection ", 0) == 0) {
      for (const char* key : {" iHeight=\"", " iRelativeX=\"", " iRelativeY=\"", " iWidth=\""}) {
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t close = line.find('"', at + std::string(key).size());
        line.erase(at, close + 1 - at);
      }
    }
    out += line;
    i = end + 1;
  }
  return out;
}

// The first line where two maps differ; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() || j < b.size()) {
    const size_t ei = std::min(a.find('\n', i), a.size());
    const size_t ej = std::min(b.find('\n', j), b.size());
    const std::string la = a.substr(i, ei - i);
    const std::string lb = b.substr(j, ej - j);
    if (la != lb) {
      size_t k = 0;
      while (k < la.size() && k < lb.size() && la[k] == lb[k]) ++k;
      const size_t from = k > 40 ? k - 40 : 0;
      return la.substr(from, 120) + "\n    vs\n" + lb.substr(from, 120);
    }
    i = ei + 1;
    j = ej + 1;
  }
  return "";
}

RColorRGBA TitleColour(RGUIVevoMapNode* node) {
  auto* title = static_cast<RGUIEditTextMultiline*>(node->GetNodeTitleControl());
  return title ? title->GetTextColor() : kNoColour;
}

// ---- Undo and redo of every change this group records ----

TEST_F(NodeCommandsTest, EveryRecordedChangeIsUndoneAndRedoneAsTheMapWasWritten) {
  struct Row {
    const char* name;
    int code;
    std::function<void(NodeCommandsTest&)> edit;
    // The state the edit starts from, when not the plain tree.
    std::function<void(NodeCommandsTest&)> prepare = nullptr;
  };
  const std::vector<Row> rows = {
      {"node resized", 7038,
       [](NodeCommandsTest& t) {
         t.Send(6033);
         ASSERT_TRUE(t.editor->pResizer->bAttached);
         t.Send(6050, t.editor->pResizer);
         t.first->SetSize(260, 150);
         t.Send(6051, t.editor->pResizer);
         t.Send(6052, t.editor->pResizer);
       }},
      {"automatic size", 7038, [](NodeCommandsTest& t) { t.Send(6034); },
       [](NodeCommandsTest& t) {
         t.first->SetUserSize(true, 300, 160);
         t.first->SetSize(300, 160);
         t.first->LayoutContent(true, false);
       }},
      {"content resized", 7015,
       [](NodeCommandsTest& t) {
         RGUIControl* item = t.first->GetNodeTitleControl()->parent;
         t.editor->pResizer->Attach(item, false, false, false, 25, 8000, 25, 8000);
         t.Send(6050, t.editor->pResizer);
         item->SetSize(item->iWidth + 90, item->iHeight + 40);
         t.Send(6051, t.editor->pResizer);
         t.Send(6052, t.editor->pResizer);
       }},
      {"node shape", 7039,
       [](NodeCommandsTest& t) {
         RGUIItemSelectDialog* dialog = t.editor->pItemSelectDialog;
         dialog->ClearItems();
         for (int shape : vecNodeShapeOrder) dialog->AddShapeItem(RGUIShape(), u"", 0, shape, false);
         dialog->AddCheckItem(u"Shadow", false, 25);
         dialog->AddCheckItem(u"Frame", true, 25);
         dialog->AddCheckItem(u"Apply to Subnodes", false, 25);
         dialog->AddCheckItem(u"Keep 1:1 Aspect Ratio", true, 25);
         int index = 0;
         while (vecNodeShapeOrder[static_cast<size_t>(index)] != 8) ++index;
         t.editor->OnCommand(6059, dialog, &index, nullptr);
         EXPECT_EQ(t.first->nsNodeShape, 8);
         EXPECT_FLOAT_EQ(t.first->fNodeShapeAspectRatio, 1.0f);
         EXPECT_FALSE(t.first->bShowShadow);
       }},
      {"node colours", 7042,
       [](NodeCommandsTest& t) {
         RGUIColorPicker* picker = t.NodePicker({{0, {0, 0, 0, 255}},
                                                 {1, {250, 200, 10, 255}},
                                                 {2, {120, 0, 60, 255}},
                                                 {3, {5, 90, 5, 255}}});
         t.Send(6053, picker);
       }},
      {"grouping", 7043,
       [](NodeCommandsTest& t) {
         t.Send(6027);
         // Its frame drawn once: the state a redo comes back to.
         RVevoMapNodeShapes::UpdateGroupFrame(t.first);
       }},
      {"cross-link", 7046,
       [](NodeCommandsTest& t) {
         t.Send(6047);
         t.Group(10002, t.second);
       }},
      {"line hidden", 7049,
       [](NodeCommandsTest& t) {
         t.Send(6068, t.root->connections.at(0));
         t.Send(6074);
       }},
      {"spacing", 7051,
       [](NodeCommandsTest& t) {
         t.Send(6024);
         t.first->fSubNodeLayoutSpacing = 90;
         t.Send(6066);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    editor->ClearDocument(false);
    MakeTree();
    if (row.prepare) row.prepare(*this);
    Select(first);
    Frames(40);
    const std::string before = Unselected(MapXml());
    row.edit(*this);
    Frames(40);
    ASSERT_EQ(editor->GetCurrentIndex(), 1);
    EXPECT_EQ(editor->LastChangeCode(), row.code);
    const std::string after = Unselected(MapXml());
    EXPECT_NE(before, after);
    EXPECT_TRUE(editor->IsModified());
    ASSERT_TRUE(editor->Undo());
    Frames(40);
    EXPECT_EQ(FirstDifference(Unselected(MapXml()), before), "");
    ASSERT_TRUE(editor->Redo());
    Frames(40);
    EXPECT_EQ(FirstDifference(Unselected(MapXml()), after), "");
    CloseAllActionBars();
  }
}

// ---- Node colours ----

// A shape-1 node from a file may have neither shadow sprite nor drop-shadow
// outline: its picker has no shadow target, and every colour stands one
// place earlier than in a node with a shadow.
TEST_F(NodeCommandsTest, ColoursOfANodeWithoutShadowTargetArriveAsPicked) {
  MakeTree();
  first->BuildFrameSprites(1, 0, false, true, false, false, true);
  first->dropShadow.reset();
  Select(first);
  const RColorRGBA fill{250, 200, 10, 255};
  const RColorRGBA frame{120, 0, 60, 255};
  const RColorRGBA title{5, 90, 5, 255};
  RGUIColorPicker* picker = NodePicker({{1, fill}, {2, frame}, {3, title}});
  EXPECT_TRUE(Send(6053, picker));
  EXPECT_EQ(first->cBackgroundColor, fill);
  EXPECT_EQ(first->cFrameColor, frame);
  EXPECT_EQ(TitleColour(first), title);
  EXPECT_TRUE(editor->IsModified());
}

TEST_F(NodeCommandsTest, OptionsOffGiveAlmostTransparentColoursAndSubNodesFollow) {
  MakeTree();
  Select(root);
  RGUIColorPicker* picker = NodePicker({{0, {0, 0, 0, 255}},
                                        {1, {250, 200, 10, 255}},
                                        {2, {120, 0, 60, 255}},
                                        {3, {5, 90, 5, 255}}});
  // "Background" off, "Apply to Subnodes" on.
  RGUIPanel* options = picker->GetOptionPanel();
  static_cast<RGUICheckBox*>(options->GetChild(0))->SetChecked(false);
  static_cast<RGUICheckBox*>(options->GetChild(3))->SetChecked(true);
  ASSERT_FALSE(picker->IsOptionChecked(0, true));
  ASSERT_TRUE(picker->IsOptionChecked(3, false));
  Send(6053, picker);
  for (RGUIVevoMapNode* n : {root, first, second}) {
    EXPECT_EQ(n->cBackgroundColor, RColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(n->cFrameColor, RColorRGBA(120, 0, 60, 255));
  }
}

// ---- Grouping ----

TEST_F(NodeCommandsTest, GroupingTakesItsColoursFromTheNodeByTheCanvasBrightness) {
  struct Row {
    RColorRGBA canvas;
    RColorRGBA frame;
    RColorRGBA fill;
  };
  // The node: background (200, 220, 240), frame (40, 60, 120).
  const Row rows[] = {
      {{255, 255, 255, 255}, {40, 60, 120, 255}, RColorRGBA{200, 220, 240, 255}.Lighten(0.5f)},
      {{129, 128, 128, 255}, {40, 60, 120, 255}, RColorRGBA{200, 220, 240, 255}.Lighten(0.5f)},
      {{128, 128, 128, 255}, {200, 220, 240, 255}, RColorRGBA{40, 60, 120, 255}.Darken(0.5f)},
      {{20, 20, 30, 255}, {200, 220, 240, 255}, RColorRGBA{40, 60, 120, 255}.Darken(0.5f)},
  };
  for (const Row& row : rows) {
    editor->ClearDocument(false);
    MakeTree();
    canvas->SetBackgroundColor(row.canvas);
    Select(first);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, first);
    EXPECT_TRUE(Send(6027));
    EXPECT_TRUE(first->HasGroupFrame());
    EXPECT_EQ(first->cGroupFrame, row.frame);
    EXPECT_EQ(first->cGroupFill, row.fill);
    EXPECT_EQ(editor->groupedNodes.count(first), 1u);
    EXPECT_EQ(std::u16string(editor->pCornerBar2->GetHorizontalBar()->GetButton(1)->GetText()),
              u"Ungroup");
    EXPECT_TRUE(editor->IsModified());
    Send(6027);
    EXPECT_FALSE(first->HasGroupFrame());
    EXPECT_EQ(editor->groupedNodes.count(first), 0u);
    EXPECT_EQ(std::u16string(editor->pCornerBar2->GetHorizontalBar()->GetButton(1)->GetText()),
              u"Group");
  }
}

}  // namespace

namespace {

// ---- Answers ----

TEST_F(NodeCommandsTest, AcknowledgedIdsChangeNothingAndIdsOfOthersAreNotTaken) {
  MakeTree();
  Select(first);
  const std::string map = Unselected(MapXml());
  for (int id : {6007, 6012, 6022, 6026, 6030, 6054, 6072}) {
    EXPECT_TRUE(Send(id)) << id;
    EXPECT_FALSE(editor->IsModified()) << id;
  }
  for (int id : {6005, 6006, 6011, 6018, 6039, 6040, 6041, 6042, 6049, 6062, 6063, 6064, 6065,
                 6067, 6077, 10001, 5999, 6078})
    EXPECT_FALSE(Group(id)) << id;
  for (int id : {6021, 6025, 6071}) {
    editor->SetModified(false);
    EXPECT_TRUE(Send(id)) << id;
    EXPECT_TRUE(editor->IsModified()) << id;
  }
  EXPECT_EQ(Unselected(MapXml()), map);
  EXPECT_EQ(editor->GetCount(), 0);
}

// Without its live node or line a command is taken and does nothing.
TEST_F(NodeCommandsTest, CommandsWithoutTheirNodeOrLineDoNothing) {
  MakeTree();
  editor->pSelectedNode = nullptr;
  editor->pSelectedConnection = nullptr;
  const std::string map = Unselected(MapXml());
  for (int id : {6001, 6002, 6013, 6014, 6015, 6016, 6020, 6024, 6027, 6029, 6032, 6033, 6034,
                 6036, 6038, 6043, 6050, 6051, 6052, 6053, 6055, 6056, 6057, 6058, 6059, 6066,
                 6069, 6070, 6073, 6074, 6075, 6076}) {
    EXPECT_TRUE(Send(id)) << id;
    EXPECT_FALSE(editor->IsModified()) << id;
  }
  EXPECT_TRUE(Group(10000, nullptr, const_cast<char16_t*>(u"Lost")));
  EXPECT_TRUE(Group(10002, canvas));
  EXPECT_EQ(Unselected(MapXml()), map);
  EXPECT_EQ(editor->GetCount(), 0);
  EXPECT_TRUE(OpenBars().empty());
  EXPECT_FALSE(editor->pResizer->bAttached);
}

// ---- New sub-nodes ----

TEST_F(NodeCommandsTest, TheDialogAnswerAddsACloneOfTheLastSubNodeTitledAsTyped) {
  MakeTree();
  second->cBackgroundColor = {10, 200, 10, 255};
  Select(root);
  ASSERT_TRUE(Send(6004));
  ASSERT_TRUE(IsControlAlive(editor->pSubNodeDialog, 38));
  EXPECT_TRUE(editor->pSubNodeDialog->IsShown());
  EXPECT_TRUE(Group(10000, nullptr, const_cast<char16_t*>(u"Third")));
  ASSERT_EQ(root->GetSubNodeCount(), 3);
  RGUIVevoMapNode* third = root->GetSubNode(2);
  EXPECT_EQ(third->GetSubNodeCount(), 0);
  EXPECT_EQ(third->cBackgroundColor, second->cBackgroundColor);
  EXPECT_EQ(std::u16string(third->GetNodeTitleControl()->GetText()), u"Third");
  // A leaf is cloned from itself.
  Select(third);
  Group(10000, nullptr, const_cast<char16_t*>(u"Below"));
  ASSERT_EQ(third->GetSubNodeCount(), 1);
  EXPECT_EQ(third->GetSubNode(0)->cBackgroundColor, third->cBackgroundColor);
  EXPECT_EQ(std::u16string(third->GetSubNode(0)->GetNodeTitleControl()->GetText()), u"Below");
  EXPECT_TRUE(editor->IsModified());
}

// A node without a title gets one made as a typed one is: it takes the
// size of its text at once and its item with it, whichever way it
// came (the new-node dialog's answer on a clone without a title, or every
// title of a laid-out map set at once). Frames run on the main thread, as
// the program's do: a title tells its item its size only there.
TEST_F(NodeCommandsTest, ANodeWithoutATitleGetsOneThatGrowsAsATypedTitle) {
  const std::u16string text = u"A title that takes room";
  const struct {
    const char* name;
    std::function<RGUIVevoMapNode*(NodeCommandsTest&, RGUIVevoMapNode*)> titled;
  } ways[] = {
      {"dialog answer",
       [&text](NodeCommandsTest& t, RGUIVevoMapNode* bare) -> RGUIVevoMapNode* {
         t.Select(bare);
         EXPECT_TRUE(t.Send(6004));
         EXPECT_TRUE(t.Group(10000, nullptr, const_cast<char16_t*>(text.c_str())));
         return bare->GetSubNodeCount() == 1 ? bare->GetSubNode(0) : nullptr;
       }},
      {"all titles",
       [&text](NodeCommandsTest& t, RGUIVevoMapNode* bare) {
         RVevoMapSelection::SetAllTitles(t.editor, text, text);
         return bare;
       }},
  };
  RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    editor->ClearDocument(false);
    RGUIVevoMapNode* bare = Node(100, 100, 120, 40);
    Settled();
    RGUIVevoMapNode* node = way.titled(*this, bare);
    ASSERT_NE(node, nullptr);
    RGUIVevoMapNode* typed = Node(400, 500, 120, 40);
    RVevoMapContentInsertion::SetTitle(typed, text, true, false);
    Settled();
    RGUIControl* title = node->GetNodeTitleControl();
    RGUIControl* typedTitle = typed->GetNodeTitleControl();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(typedTitle, nullptr);
    EXPECT_GT(typedTitle->iWidth, 50);
    EXPECT_EQ(title->iWidth, typedTitle->iWidth);
    EXPECT_EQ(title->iHeight, typedTitle->iHeight);
    // Its item, which the node lays out, is as large as the text.
    EXPECT_EQ(title->parent->iWidth, title->iWidth);
    EXPECT_EQ(title->parent->iHeight, title->iHeight);
  }
  RDevice::SetMainThreadId(0);
}

// ---- Duplicating, resizing ----

TEST_F(NodeCommandsTest, DuplicatingALeafLeavesTheMapUnmarkedAndTheMenuAnswersMarkIt) {
  MakeTree();
  Select(first);
  EXPECT_TRUE(Send(6013));
  EXPECT_FALSE(editor->IsModified());
  for (int id : {6014, 6015}) {
    // A duplicate leaves nothing selected: the menu is answered for the
    // node selected again.
    Select(first);
    editor->SetModified(false);
    EXPECT_TRUE(Send(id));
    EXPECT_TRUE(editor->IsModified()) << id;
  }
}

TEST_F(NodeCommandsTest, ResizeGoesStraightToTheResizerWithoutAUserSize) {
  MakeTree();
  Select(first);
  EXPECT_TRUE(Send(6032));
  EXPECT_TRUE(editor->pResizer->bAttached);
  EXPECT_EQ(editor->pResizer->pTarget, first);
  editor->pResizer->Detach();
  // With a user size the sizing menu is offered instead.
  first->SetUserSize(true, 200, 100);
  Select(first);
  EXPECT_TRUE(Send(6032));
  EXPECT_FALSE(editor->pResizer->bAttached);
}

// The colours grouping chose against the canvas are the group's own: the
// node's updates keep them, the saved map holds them and the reopened map
// shows them.
TEST_F(NodeCommandsTest, GroupingColoursOutliveAnUpdateASaveAndAReopen) {
  MakeTree();
  canvas->SetBackgroundColor({255, 255, 255, 255});
  Select(first);
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, first);
  ASSERT_TRUE(Send(6027));
  const RColorRGBA frame{40, 60, 120, 255};
  const RColorRGBA fill = RColorRGBA{200, 220, 240, 255}.Lighten(0.5f);
  ASSERT_NE(fill, first->cBackgroundColor);
  // The node's update, as the toolkit runs it once the node was marked.
  first->InvalidateAll(false);
  first->Update();
  Frames(2);
  EXPECT_FALSE(first->bGroupDirty);
  EXPECT_EQ(first->cGroupFrame, frame);
  EXPECT_EQ(first->cGroupFill, fill);

  KeepStartedJobs();
  const std::string map = TestEnv::MakeTempDir("grouping") + "/Grouped.nodl";
  editor->SetDocumentPath(RStringUtils::ToUTF16(map));
  ASSERT_TRUE(editor->StartSave(RStringUtils::ToUTF16(map), false, 0, 0));
  RunJobs();
  const std::string out = TestEnv::MakeTempDir("grouping-out");
  ASSERT_TRUE(ArchiveExtract(RStringUtils::ToUTF16(map), RStringUtils::ToUTF16(out)));
  const std::vector<std::string> grouped =
      ElementsWith(TestEnv::ReadBytes(out + "/Content.xml"), "bGroupingSet=\"1\"");
  ASSERT_EQ(grouped.size(), 1u);
  EXPECT_EQ(Attribute(grouped[0], "cGroupFill"), ColourText(fill));
  EXPECT_EQ(Attribute(grouped[0], "cGroupFrame"), ColourText(frame));
  EXPECT_EQ(Attribute(grouped[0], "bOverrideGroupColor"), "1");

  auto* reopened = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(reopened);
  reopened->ShowEditor(0, 0, 0, nullptr);
  reopened->OpenFile(RStringUtils::ToUTF16(map), true);
  RunJobs();
  ASSERT_FALSE(reopened->IsLoading());
  ASSERT_EQ(reopened->groupedNodes.size(), 1u);
  RGUIVevoMapNode* node = *reopened->groupedNodes.begin();
  node->InvalidateAll(false);
  node->Update();
  EXPECT_EQ(node->cGroupFrame, frame);
  EXPECT_EQ(node->cGroupFill, fill);
  reopened->DeleteLater();
}

// ---- The node's edit button ----

// The edit button of the selected node opens its title for typing, also
// when a body text or a picture comes before it among the node's content.
TEST_F(NodeCommandsTest, TheEditButtonOpensTheTitleBeforeABodyTextOrAPicture) {
  struct Case {
    const char* name;
    bool picture;
    int index;  // where the other item goes among the node's content
  };
  const Case cases[] = {{"a body text after the title", false, 1},
                        {"a body text before the title", false, 0},
                        {"a picture first", true, 0}};
  // The editor takes input only for a map with its file.
  const std::u16string path = editor->GetDocumentPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor->ClearDocument(false);
    editor->SetDocumentPath(path);
    MakeTree();
    auto* title = static_cast<RGUIVevoMapNodeChild*>(first->GetNodeTitleControl()->parent);
    RGUIControl* content = nullptr;
    if (c.picture) {
      content = new RGUIImageView(true);
    } else {
      auto* body = new RGUIEditTextMultiline(true);
      body->SetText(u"Body");
      body->SetSignificance(3);
      content = body;
    }
    content->SetSize(120, 80);
    auto* other = new RGUIVevoMapNodeChild(content, editor, true);
    first->AddChild(other, c.index);
    other->SetEditor(editor);
    first->LayoutContent(false, false);
    Frames(2);
    ASSERT_EQ(first->GetChild(c.index), other);

    // The node selected with its tool bar, then a tap on its edit button.
    Select(first);
    RVevoMapNodeToolBar::BuildNodeToolBar(editor, first);
    Frames(2);
    RGUIButton* edit = editor->pNodeEditButton;
    ASSERT_TRUE(edit->bVisible);
    const RRectF r = edit->GetScreenRect(true, false);
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Frames(1);

    EXPECT_EQ(editor->pSelectedChild, title);
    EXPECT_TRUE(title->GetContent()->bActivated);
    EXPECT_FALSE(content->bActivated);
    EXPECT_FALSE(other->bHighlighted);
    DeactivateOtherControls(nullptr, false, false);
  }
}

// ---- Collapse and expand ----

TEST_F(NodeCommandsTest, CollapseShowsTheCountAndExpandingOneLevelHintsOnlyInEditMode) {
  for (const bool editMode : {true, false}) {
    SCOPED_TRACE(editMode);
    editor->ClearDocument(false);
    MakeTree();
    Node(600, 200, 60, 40, first);
    if (!editMode) editor->EnterViewMode();
    Select(root);
    RGUIButton* button = editor->pCollapseButton;
    Send(6057, first);
    EXPECT_FALSE(first->bSubNodesExpanded);
    EXPECT_TRUE(Send(6057, root));
    EXPECT_FALSE(root->bSubNodesExpanded);
    EXPECT_TRUE(button->GetIconName().empty());
    EXPECT_EQ(std::u16string(button->GetText()), u"+2");
    CloseAllActionBars();
    EXPECT_TRUE(Send(6057, root));
    EXPECT_TRUE(root->bSubNodesExpanded);
    EXPECT_FALSE(first->bSubNodesExpanded);
    EXPECT_EQ(button->GetIconName(), u"Icons/Simple/64x64/PlusMinus");
    EXPECT_EQ(NewestBarText(), editMode ? u"Long-Press to expand completely." : u"");
    EXPECT_TRUE(Send(6058, root));
    EXPECT_TRUE(first->bSubNodesExpanded);
    EXPECT_EQ(button->GetIconName(), u"Icons/Simple/64x64/Minus");
    EXPECT_TRUE(editor->IsModified());
    CloseAllActionBars();
    editor->EnterEditMode();
  }
}

// ---- Lines ----

TEST_F(NodeCommandsTest, VisibilityTwiceRestoresTheLineInTwoSteps) {
  MakeTree();
  RGUIVevoMapConnection* line = root->connections.at(0);
  EXPECT_TRUE(Send(6068, line));
  EXPECT_EQ(editor->pSelectedConnection, line);
  EXPECT_TRUE(line->bHighlighted);
  RGUIButton* visibility = editor->pConnectionButtons[2];
  EXPECT_EQ(visibility->GetIconName(), u"Icons/Colored/Hide?Diffuse=0xFFFFFFFF");
  Send(6074);
  EXPECT_FALSE(line->bConnectionVisible);
  EXPECT_EQ(visibility->GetIconName(), u"Icons/Colored/Show?Diffuse=0xFFFFFFFF");
  EXPECT_EQ(NewestBarText(), u"The connection will become completely invisible in view mode");
  Send(6074);
  EXPECT_TRUE(line->bConnectionVisible);
  EXPECT_TRUE(OpenBars().empty());
  EXPECT_EQ(editor->GetCount(), 2);
  // Deselecting another line leaves the selection alone.
  Send(6069, root->connections.at(1));
  EXPECT_EQ(editor->pSelectedConnection, line);
  Send(6069, line);
  EXPECT_EQ(editor->pSelectedConnection, nullptr);
  EXPECT_FALSE(line->bHighlighted);
  editor->Undo();
  EXPECT_FALSE(line->bConnectionVisible);
  editor->Undo();
  EXPECT_TRUE(line->bConnectionVisible);
}

// ---- Pick modes ----

TEST_F(NodeCommandsTest, ATapOutsideThePickModesMovesTheSelection) {
  MakeTree();
  Select(first);
  EXPECT_TRUE(Group(10002, second));
  EXPECT_EQ(editor->pSelectedNode, second);
  EXPECT_TRUE(second->bHighlighted);
  EXPECT_FALSE(first->bHighlighted);
  EXPECT_FALSE(editor->IsModified());
}

TEST_F(NodeCommandsTest, CrossLinkPickRefusesTheSelectedNodeAndLinksAnother) {
  MakeTree();
  Select(first);
  EXPECT_TRUE(Send(6047));
  EXPECT_TRUE(editor->bCrossLinkPickMode);
  EXPECT_EQ(NewestBarText(), u"Click the node to cross-link to.");
  EXPECT_EQ(OpenBars().back()->iDismissCommand, 6048);
  EXPECT_TRUE(Group(10002, first));
  EXPECT_EQ(NewestBarText(), u"You must pick a different node from the selected node.");
  EXPECT_EQ(OpenBars().back()->iDismissCommand, 6048);
  EXPECT_TRUE(first->crossLinks.empty());
  EXPECT_TRUE(first->bHighlighted);
  EXPECT_TRUE(editor->bCrossLinkPickMode);
  EXPECT_TRUE(Group(10002, second));
  ASSERT_EQ(first->crossLinks.size(), 1u);
  EXPECT_EQ(first->crossLinks.begin()->second->target, second);
  EXPECT_FALSE(editor->bCrossLinkPickMode);
  EXPECT_TRUE(OpenBars().empty());
  EXPECT_EQ(editor->pSelectedNode, first);
  EXPECT_TRUE(editor->IsModified());
  // Cancel: the mode ends and the node keeps its selection.
  Send(6047);
  EXPECT_TRUE(Send(6048));
  EXPECT_FALSE(editor->bCrossLinkPickMode);
  EXPECT_TRUE(OpenBars().empty());
  EXPECT_TRUE(first->bHighlighted);
}

TEST_F(NodeCommandsTest, ReattachPickMovesTheNodeAndMakeRootEndsTheMode) {
  MakeTree();
  Select(first);
  EXPECT_TRUE(Send(6044));
  EXPECT_TRUE(editor->bReattachPickMode);
  EXPECT_EQ(NewestBarText(), u"Click the node to attach the selected node to.");
  EXPECT_TRUE(Group(10002, second));
  EXPECT_EQ(first->GetParentNode(), second);
  EXPECT_FALSE(editor->bReattachPickMode);
  EXPECT_TRUE(OpenBars().empty());
  // "Make Root" with nothing selected only ends the mode.
  editor->SetModified(false);
  Send(6044);
  editor->pSelectedNode = nullptr;
  EXPECT_TRUE(Send(6045));
  EXPECT_FALSE(editor->bReattachPickMode);
  EXPECT_FALSE(editor->IsModified());
  EXPECT_EQ(first->GetParentNode(), second);
  Select(first);
  Send(6044);
  Send(6045);
  EXPECT_EQ(first->GetParentNode(), nullptr);
  EXPECT_TRUE(editor->IsModified());
}

// ---- Messages ----

TEST_F(NodeCommandsTest, MessagesOfShapeAndDefaults) {
  MakeTree();
  Select(first);
  first->nsNodeShape = 0;
  EXPECT_TRUE(Send(6016));
  EXPECT_EQ(NewestBarText(), u"Select a shape first.");
  CloseAllActionBars();
  RGUICheckBox box(0, editor, true);
  Send(6060, &box);
  EXPECT_TRUE(OpenBars().empty());
  box.SetChecked(true);
  Send(6060, &box);
  EXPECT_EQ(NewestBarText(), u"Schemas may override defaults");
  RGUIButton remove(6061, editor, nullptr, true);
  editor->defaultNode->nsNodeShape = 9;
  editor->defaultNode->bHighlighted = true;
  Send(6061, &box);
  EXPECT_EQ(editor->defaultNode->nsNodeShape, 9);
  Send(6061, &remove);
  EXPECT_EQ(editor->defaultNode->nsNodeShape, 5);
  EXPECT_FALSE(remove.bEnabled);
}

// ---- Notes ----

TEST_F(NodeCommandsTest, NotesShowReadOnlyInViewModeAndOpenTheEditorInEditMode) {
  MakeTree();
  first->sNotes = u"Remember the milk";
  first->cNotesBackgroundColor = {250, 240, 200, 255};
  editor->EnterViewMode();
  EXPECT_TRUE(Send(6055, first));
  EXPECT_EQ(editor->pSelectedNode, first);
  ASSERT_TRUE(IsControlAlive(editor->pNotesViewer, 42));
  auto* viewer = static_cast<RGUIEditTextMultiline*>(editor->pNotesViewer);
  EXPECT_EQ(std::u16string(viewer->GetText()), u"Remember the milk");
  EXPECT_TRUE(viewer->bReadOnly);
  EXPECT_EQ(viewer->GetBackgroundColor(), first->cNotesBackgroundColor);
  EXPECT_FLOAT_EQ(viewer->iWidth, kWidth);
  EXPECT_LE(viewer->iHeight, kHeight / 2);
  EXPECT_TRUE(IsSlideIn(viewer));
  RVevoMapNodeCommands::HideNotesViewer(editor);
  editor->EnterEditMode();
  RVevoMapNodeToolBar::BuildNodeToolBar(editor, first);
  EXPECT_TRUE(Send(6055));
  EXPECT_FALSE(editor->pCornerBar1->IsExpanded());
}

}  // namespace
