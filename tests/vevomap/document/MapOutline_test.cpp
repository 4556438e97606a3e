// The map editor's outline over a real map, driven by clicks through the
// input ring and the injected clock: the listing, the arrow, drag and drop
// (a new root, under another node, refused under its own branch),
// auto-scroll near the edges, adding sub-nodes with "Another", editing a
// title, the undo and redo buttons, the delete button, and the read-only outline of a map in
// view mode.
#include <string>
#include <vector>

#include "gui/content/RGUITreeView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RTreeViewMapSource.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "text/RGUIEditTextMultiline.h"
#include "MapTestSupport.h"
#include "vevomap/editor/RVevoMapNodeCommands.h"

namespace {

// Runs the outline beside a live map editor and compares three things after each gesture: the rows
// it lists, the nodes in the map and the editor's step count. A test builds a map, opens the
// outline, then presses, moves, releases or types; the events come back through app.onEvent, which
// offers them to the pop-ups and then to the outline. Frames must follow a gesture before its
// result is read, because it delivers the posted messages and runs layout. Screen points are
// computed from the items' current rectangles, so they hold only until the rows move again.
class MapOutlineTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallGuiContent();
    editor->Enable();
    // The pop-ups first, then the docked outline, as the application view
    // hands input on.
    app.onEvent = [this](const RInputEvent& event) {
      const RRectF screen = ::GetScreenRect();
      // A copy of the order, walked from its end, so the last control in it is asked first. A
      // handler may delete controls while the copy is walked, hence the alive check before each
      // pointer is used. The first control that takes the event ends the walk and the outline does
      // not get it.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->bVisible && (*it)->HandleInput(screen, 1, &event, true))
          return;
      }
      if (RGUITreeView* view = Outline()) view->HandleInput(screen, 1, &event, false);
    };
  }
  void TearDown() override {
    // The outline and the pop-ups go while the editor still exists, before the base class takes
    // the rest down.
    if (Outline()) Outline()->Close();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    MapTest::TearDown();
  }
  // Looked up afresh at each call, so it follows the editor field when a test puts another editor
  // there. Frames, Listed and Item use the result without a null check.
  RGUITreeView* Outline() const { return editor ? editor->GetOutline() : nullptr; }

  RGUIVevoMapNode* Titled(RGUIVevoMapNode* node, const char16_t* title) {
    node->SetTitleText(title, nullptr);
    return node;
  }
  // A, with A0 (A00) and A1; B with B0; C.
  void BuildMap() {
    // Seven nodes, listed depth first when all are expanded: A, A0, A00, A1, B, B0, C. The tests
    // that expect 7 rows count these.
    a = Titled(AddTop(), u"A");
    a0 = Titled(AddSub(a), u"A0");
    a00 = Titled(AddSub(a0), u"A00");
    a1 = Titled(AddSub(a), u"A1");
    b = Titled(AddTop(), u"B");
    b0 = Titled(AddSub(b), u"B0");
    c = Titled(AddTop(), u"C");
    editor->OrderCanvasChildren();
  }
  void Open(bool edit) {
    if (edit)
      editor->EnterEditMode();
    else
      editor->EnterViewMode();
    // The mode is set before the outline is shown. The 60 frames after it pass 960 ms of clock, so
    // that clicks are aimed at items that have stopped moving.
    editor->ShowOutline();
    // Until the slide-in has come in.
    Frames(60);
  }
  // Frames as the application runs them: the pop-ups' queue, the posted
  // messages, then layout and tick of the outline and the pop-ups.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Queue and messages come before the clock step and the ticks, so what a click posted takes
      // effect within the same round. The pop-ups' order is read again in each round, after the
      // outline's tick, and so includes a dialog opened by then.
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      Outline()->Update();
      Outline()->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }
  std::vector<std::u16string> Listed() const {
    std::vector<std::u16string> texts;
    // Reads the titles from the map's nodes, not the text drawn in the items, which the tests
    // check through Item. The cast relies on each row standing for a map node. A node without a
    // title control gives "?", which keeps it apart from one with an empty title.
    for (int r = 0; r < Outline()->GetRowCount(); ++r) {
      auto* node = static_cast<RGUIVevoMapNode*>(Outline()->GetRowNode(r));
      RGUIControl* title = node->GetNodeTitleControl();
      texts.push_back(title ? title->GetText() : u"?");
    }
    return texts;
  }
  RGUITextWithIcon* Item(RGUIVevoMapNode* node) const { return Outline()->GetItemOfNode(node); }
  // Just inside the item's right edge at half height, which hits the text; IconPoint does the same
  // at the left edge, where the arrow is.
  RPointF TextPoint(RGUIVevoMapNode* node) {
    const RRectF r = Item(node)->GetScreenRect(true, false);
    return {r.right - 4, (r.top + r.bottom) / 2};
  }
  RPointF IconPoint(RGUIVevoMapNode* node) {
    const RRectF r = Item(node)->GetScreenRect(true, false);
    return {r.left + 4, (r.top + r.bottom) / 2};
  }
  void Click(const RPointF& at) {
    Press(at.x, at.y);
    Release(at.x, at.y);
    Frames(1);
  }
  void ClickControl(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Each round passes 200 + 16 ms, 864 ms in all, with the pointer held still. The pointer stays
  // down on return, so the caller must release it.
  void LongPress(const RPointF& at) {
    Press(at.x, at.y);
    for (int i = 0; i < 4; ++i) {
      AdvanceClock(200);
      Frames(1);
    }
  }
  void Type(const std::u16string& text) {
    // Each character is dispatched before the next is pushed, so the ring need not hold the whole
    // text. A failing ASSERT here leaves only this helper, and the calling test goes on. The
    // caller runs the frames.
    for (char16_t ch : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = ch;
      e.sText = std::u16string(1, ch);
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
    }
  }
  std::u16string TitleOf(RGUIVevoMapNode* node) const {
    RGUIControl* title = node->GetNodeTitleControl();
    return title ? title->GetText() : u"";
  }


 public:
  // Public because the drop test forms member pointers such as &MapOutlineTest::b0 from a derived
  // class, which protected access does not allow. BuildMap fills them; after RemoveAllNodes they
  // must not be used until it has run again.
  RGUIVevoMapNode* a = nullptr;
  RGUIVevoMapNode* a0 = nullptr;
  RGUIVevoMapNode* a00 = nullptr;
  RGUIVevoMapNode* a1 = nullptr;
  RGUIVevoMapNode* b = nullptr;
  RGUIVevoMapNode* b0 = nullptr;
  RGUIVevoMapNode* c = nullptr;
};

TEST_F(MapOutlineTest, RootsComeEachWithTheirExpandedBranchesAndCollapsedOnesHide) {
  BuildMap();
  // Collapsed before the outline opens, so B0 is missing from the first listing while B itself
  // stays.
  b->bSubNodesExpanded = false;
  Open(true);
  ASSERT_TRUE(Outline()->IsOpen());
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"A", u"A0", u"A00", u"A1", u"B", u"C"}));
  EXPECT_EQ(std::u16string(Item(a0)->GetText()), u"A0");
  // Docked at the right of a wide screen, 400 units wide at most.
  EXPECT_FLOAT_EQ(Outline()->iWidth, DpiScaleX(400));
}

TEST_F(MapOutlineTest, ItemTextsAreCutToTheViewWithDotsAndAnEmptyTitleShowsDots) {
  const std::u16string longTitle =
      u"A title far too long for the outline to show whole on one line of its width";
  struct Case {
    const char* name;
    std::u16string title;
    bool whole;
  };
  const Case cases[] = {{"short", u"Short", true}, {"long", longTitle, false}, {"empty", u"", false}};
  std::vector<RGUIVevoMapNode*> nodes;
  for (const Case& k : cases) nodes.push_back(Titled(AddTop(), k.title.c_str()));
  Open(true);
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::u16string shown = Item(nodes[i])->GetText();
    if (cases[i].whole) {
      EXPECT_EQ(shown, cases[i].title);
      continue;
    }
    // Guards the subtractions below: with fewer than three characters, size() - 3 would wrap round
    // and substr would throw. For the empty title the text is just the dots, so both prefixes
    // compared are empty.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), u"...");
    EXPECT_EQ(cases[i].title.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    EXPECT_LT(Item(nodes[i])->GetContentWidth(), Outline()->iWidth);
  }
}

TEST_F(MapOutlineTest, TheArrowCollapsesAndExpandsTheNodeInTheMapAndALeafIsSelected) {
  BuildMap();
  Open(true);
  // Hides A00 alone, leaving six rows; the second click brings it back.
  Click(IconPoint(a0));
  EXPECT_FALSE(a0->bSubNodesExpanded);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"A", u"A0", u"A1", u"B", u"B0", u"C"}));
  Click(IconPoint(a0));
  EXPECT_TRUE(a0->bSubNodesExpanded);
  EXPECT_EQ(Listed().size(), 7u);
  // A leaf's arrow place selects the node in the map.
  Click(IconPoint(b0));
  Click(TextPoint(b0));
  // The selection must agree in three places: the editor, the node's highlight and the outline's
  // item.
  EXPECT_EQ(editor->pSelectedNode, b0);
  EXPECT_TRUE(b0->bHighlighted);
  EXPECT_EQ(Outline()->GetSelectedItem(), Item(b0));
}

TEST_F(MapOutlineTest, ADropReattachesTheNodeOrRefusesItsOwnBranch) {
  struct Case {
    const char* name;
    // Where the drag of A0 ends: on a node's item, or below every row.
    RGUIVevoMapNode* MapOutlineTest::*onto;
    std::vector<std::u16string> listed;
  };
  // Member pointers instead of nodes, since each round builds its own map and the fields are not
  // filled yet here. A0 takes A00 along: under B0 in the first row, behind C as a root in the
  // second. In the third the listing stays as built.
  const Case cases[] = {
      {"on another node", &MapOutlineTest::b0,
       {u"A", u"A1", u"B", u"B0", u"A0", u"A00", u"C"}},
      {"on empty space", nullptr, {u"A", u"A1", u"B", u"B0", u"C", u"A0", u"A00"}},
      {"on its own sub-node", &MapOutlineTest::a00,
       {u"A", u"A0", u"A00", u"A1", u"B", u"B0", u"C"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BuildMap();
    Open(true);
    const RPointF from = TextPoint(a0);
    LongPress(from);
    ASSERT_TRUE(Outline()->IsDragging());
    RPointF to;
    if (k.onto) {
      to = TextPoint(this->*k.onto);
    } else {
      // C is the last row, so a point well below its item lies on no row.
      const RRectF last = Item(c)->GetScreenRect(true, false);
      to = {last.left + 20, last.bottom + DpiScaleY(35) * 3};
    }
    Move(from.x, (from.y + to.y) / 2);
    Move(to.x, to.y);
    Release(to.x, to.y);
    Frames(2);
    EXPECT_FALSE(Outline()->IsDragging());
    EXPECT_EQ(Listed(), k.listed);
    EXPECT_EQ(CheckTree(), "");
    Outline()->Close();
    // Without this the next round's listing would also hold this round's nodes.
    editor->RemoveAllNodes();
    Frames(1);
  }
}

TEST_F(MapOutlineTest, DraggingNearAnEdgeScrollsAndKeepsTheImageUnderThePointer) {
  // The letters repeat after 26 nodes, so titles are not unique and the dragged node is picked by
  // its row.
  for (int i = 0; i < 60; ++i) Titled(AddTop(), (u"Node " + std::u16string(1, u'A' + i % 26)).c_str());
  Open(true);
  RGUITreeView* view = Outline();
  auto* first = static_cast<RGUIVevoMapNode*>(view->GetRowNode(2));
  const RPointF from = TextPoint(first);
  LongPress(from);
  ASSERT_TRUE(view->IsDragging());
  const RRectF box = view->GetScreenRect(true, false);
  struct Case {
    const char* name;
    float y;
    int direction;
  };
  // The bottom edge comes first: it leaves the list scrolled down, which gives the top edge
  // something to scroll back. The direction turns the sign, so a move from 50 to 20 with -1 counts
  // as 30.
  const Case cases[] = {{"bottom edge", box.bottom - 10, 1}, {"top edge", box.top + 10, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Move(from.x, k.y);
    const float before = view->GetVerticalScrollPosition();
    const RRectF imageBefore = view->GetDragImage()->GetScreenRect(true, false);
    // The pointer rests during these 320 ms, so the scrolling comes from the ticks and not from
    // further moves.
    Frames(20);
    const float after = view->GetVerticalScrollPosition();
    EXPECT_GT((after - before) * k.direction, 10.0f);
    // The image is where it was on the screen: under the pointer.
    const RRectF imageAfter = view->GetDragImage()->GetScreenRect(true, false);
    EXPECT_NEAR(imageAfter.top, imageBefore.top, 1.0f);
    EXPECT_NEAR(imageAfter.left, imageBefore.left, 1.0f);
  }
  Release(from.x, box.top + 10);
  Frames(1);
}

TEST_F(MapOutlineTest, AddWithAnotherTwiceAddsTwoSubNodesAsTwoUndoSteps) {
  // The new sub-node is the node commands' (10000): skipped until they
  // answer it.
  if (!RVevoMapNodeCommands::OnCommand(editor, 10000, nullptr, nullptr, nullptr))
    GTEST_SKIP() << "the node commands do not take 10000 yet";
  // Commands reach only the map page's editor: a preview refuses them.
  editor->DeleteLater();
  // The fixture's editor and canvas fields are both replaced, so the helpers and the input
  // handler, which read them at each use, work on the new editor.
  editor = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(editor);
  canvas = editor->GetCanvas();
  editor->Enable();
  BuildMap();
  Open(true);
  Click(TextPoint(c));
  RGUIButton* add = Outline()->GetButton(RGUITreeView::kAddButton);
  ASSERT_TRUE(add->bVisible);
  const int steps = editor->GetCount();
  ClickControl(add);
  Frames(2);
  RGUIInputDialog* dialog = Outline()->GetInputDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsOpen());
  Type(u"One");
  // The second button adds the node and keeps the dialog open for the next title; Cancel later
  // closes it without adding a third.
  ClickControl(dialog->GetSecondButton());
  Frames(2);
  ASSERT_TRUE(dialog->IsOpen());
  // The field takes the keys again once pressed.
  ClickControl(reinterpret_cast<RGUIControl*>(dialog->GetRichTextEditor()));
  Type(u"Two");
  ClickControl(dialog->GetSecondButton());
  Frames(2);
  ClickControl(dialog->GetCancelButton());
  Frames(2);
  ASSERT_EQ(c->GetSubNodeCount(), 2);
  EXPECT_EQ(TitleOf(c->GetSubNode(0)), u"One");
  EXPECT_EQ(TitleOf(c->GetSubNode(1)), u"Two");
  EXPECT_EQ(editor->GetCount(), steps + 2);
  // C is the last root, so its newest sub-node is the last row.
  EXPECT_EQ(Listed().back(), u"Two");
  EXPECT_EQ(CheckTree(), "");
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(c->GetSubNodeCount(), 1);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(c->GetSubNodeCount(), 0);
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(MapOutlineTest, EditingATitleRecordsOneTextStepAndTheButtonsUndoAndRedoIt) {
  BuildMap();
  editor->EnterEditMode();
  // Opened with the tool-bar labels option: undo and redo show.
  Outline()->ShowForMap(editor->outlineSource.get(), false, 0, editor, true, false, true, true);
  Frames(60);
  Click(TextPoint(b));
  const int steps = editor->GetCount();
  ClickControl(Outline()->GetButton(RGUITreeView::kEditButton));
  Frames(2);
  RGUIInputDialog* dialog = Outline()->GetInputDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsOpen());
  // Typed behind the title the field already holds: "B" becomes "Bee". Two characters still make
  // one step.
  Type(u"ee");
  ClickControl(dialog->GetOkButton());
  Frames(3);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(TitleOf(b), u"Bee");
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7025);
  EXPECT_EQ(std::u16string(Item(b)->GetText()), u"Bee");

  RGUIButton* undo = Outline()->GetButton(RGUITreeView::kUndoButton);
  RGUIButton* redo = Outline()->GetButton(RGUITreeView::kRedoButton);
  ASSERT_TRUE(undo->bVisible);
  ClickControl(undo);
  Frames(2);
  EXPECT_EQ(TitleOf(b), u"B");
  EXPECT_EQ(std::u16string(Item(b)->GetText()), u"B");
  ClickControl(redo);
  Frames(2);
  EXPECT_EQ(TitleOf(b), u"Bee");
}

TEST_F(MapOutlineTest, TheDeleteButtonTakesTheBranchOutAsOneUndoStep) {
  BuildMap();
  Open(true);
  Click(TextPoint(a0));
  const int steps = editor->GetCount();
  RGUIButton* del = Outline()->GetButton(RGUITreeView::kDeleteButton);
  ASSERT_TRUE(del->bVisible);
  ClickControl(del);
  Frames(2);
  // A00 goes with its parent, yet the count rises by one, and a single Undo brings both back.
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"A", u"A1", u"B", u"B0", u"C"}));
  EXPECT_EQ(editor->GetCount(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7035);
  EXPECT_FALSE(del->bVisible);
  EXPECT_EQ(CheckTree(), "");
  ASSERT_TRUE(editor->Undo());
  Frames(2);
  EXPECT_EQ(Listed().size(), 7u);
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(MapOutlineTest, TheOutlineOfAMapInViewModeSelectsButShowsNoButtonsNorDrags) {
  BuildMap();
  Open(false);
  Click(TextPoint(a1));
  EXPECT_EQ(editor->pSelectedNode, a1);
  for (int id : {RGUITreeView::kAddButton, RGUITreeView::kEditButton,
                 RGUITreeView::kDeleteButton, RGUITreeView::kUndoButton,
                 RGUITreeView::kRedoButton})
    EXPECT_FALSE(Outline()->GetButton(id)->bVisible) << id;
  LongPress(TextPoint(a1));
  // Checked while the pointer is still down, since a release would end a drag and hide it.
  EXPECT_FALSE(Outline()->IsDragging());
  const RPointF at = TextPoint(a1);
  Release(at.x, at.y);
  EXPECT_EQ(Listed().size(), 7u);
}

}  // namespace
