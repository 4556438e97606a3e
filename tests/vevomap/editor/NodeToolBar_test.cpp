// The node tool bar: the eighteen items of the two corner bars with their
// labels (on and off), the Group/Ungroup key, the Paste state by the node
// clipboard and the Notes tint, each item reaching the editor by a real
// click; a second build starting from scratch; the collapse button's four
// faces; view mode touching only the collapse button; the cases that
// change nothing; and the node's forced-size setters with the undo of a
// sizing change that uses them.
#include <string>
#include <vector>

#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RVevoMapNodeSizingInfo.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "ToolBarTestSupport.h"

namespace {

using Bar = RVevoMapNodeToolBar;

// What the user sees of an item and what it sends.
struct Shown {
  // Empty when the control has no text, so an item with labels off and one with null text compare
  // equal.
  std::u16string label;
  std::u16string icon;
  // 0 stands for an item whose arm holds no record at that index.
  int command;
  bool enabled;
  // Compares all four fields, so whole arms can be checked with one vector comparison that also
  // fixes the order of the items.
  bool operator==(const Shown&) const = default;
};

// Lets a failed comparison print readable items. Each UTF-16 unit is cut to one char, which is
// enough for the ASCII labels here. The icon is left out, so two items that differ in icon alone
// print the same.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << std::string(s.label.begin(), s.label.end()) << "/" << s.command << "/"
             << s.enabled;
}

class NodeToolBarTest : public EditorScreenTest {
 protected:
  // Reads an arm back through two parallel lists: child i gives the look and the enabled state,
  // record i the command. Both lists have to keep the same order for a row to describe one item.
  static std::vector<Shown> Items(const RGUIToolBar* arm) {
    std::vector<Shown> items;
    for (int i = 0; i < arm->GetItemCount(); ++i) {
      const RGUIControl* b = arm->GetChild(i);
      const RGUIMenuItem* record = arm->GetItemRecord(i);
      items.push_back({b->GetText() ? b->GetText() : u"", b->GetIconName(),
                       record ? record->iCommand : 0, b->bEnabled});
    }
    return items;
  }
  // Index 3 is the fourth item of bar 1's horizontal arm, after Text, Image and Connect. It has to
  // follow if that order changes.
  RGUIButton* Notes() { return bar1->GetHorizontalBar()->GetButton(3); }
};

// The labels in English (no translations are loaded): the item keys.
struct Look {
  const char* name;
  bool labels, grouped, clipboard, notes;
};

TEST_F(NodeToolBarTest, EighteenItemsByLabelsGroupingClipboardAndNotes) {
  // Four of the sixteen combinations, chosen so that each flag is seen both on and off.
  const Look looks[] = {
      {"labels, plain node, empty clipboard", true, false, false, false},
      {"no labels, grouped, clipboard holds a node, notes", false, true, true, true},
      {"labels, grouped, notes", true, true, false, true},
      {"no labels, clipboard holds a node", false, false, true, false},
  };
  // The rounds share one editor and its bars. From the second round on, the exact item lists also
  // show that the items of the round before are gone.
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", look.labels);
    // The clipboard outlives a round, so both branches set it. Without the release, the third row
    // would still see the node put there by the second, and Paste would be enabled.
    if (look.clipboard)
      RClipboardNode::Set(new RGUIVevoMapNode(true));
    else
      RClipboardNode::Release();
    RGUIVevoMapNode* node = Node(400, 300, 200, 100);
    if (look.grouped) node->CreateGroupFrame();
    node->sNotes = look.notes ? u"Remember" : u"";
    Select(node);
    Bar::BuildNodeToolBar(editor, node);

    // The expected label for this round: l(u" Text ") is " Text " with labels on, spaces included,
    // and empty with labels off.
    auto l = [&](const char16_t* text) { return look.labels ? std::u16string(text) : u""; };
    const std::u16string s = u"Icons/Simple/64x64/";
    const std::u16string m = u"GUI/ContextMenu/";
    EXPECT_EQ(Items(bar1->GetHorizontalBar()),
              (std::vector<Shown>{{l(u" Text "), s + u"Title", 5002, true},
                                  {l(u"Image"), s + u"Picture1", 5007, true},
                                  {l(u"Connect"), s + u"AddCrossLink", 6047, true},
                                  {l(u"Notes"), s + u"Notes", 6055, true},
                                  {l(u" More "), s + u"3DotVertical", 6003, true}}));
    EXPECT_EQ(Items(bar1->GetVerticalBar()),
              (std::vector<Shown>{{l(u"Child"), s + u"AddChild", 6008, true},
                                  {l(u"Sibling"), s + u"AddSibling", 6009, true},
                                  {l(u"Duplicate"), s + u"Duplicate", 6013, true},
                                  {l(u"Reattach"), s + u"CurvedArrow", 6044, true}}));
    // Group and Ungroup share the command 6027 and the icon, so the label alone tells them apart.
    // Only the third row, grouped with labels on, expects "Ungroup"; the second is grouped too but
    // expects an empty label.
    EXPECT_EQ(Items(bar2->GetHorizontalBar()),
              (std::vector<Shown>{{l(u"Resize"), s + u"Resize2", 6032, true},
                                  {l(look.grouped ? u"Ungroup" : u"Group"), s + u"Grouping",
                                   6027, true},
                                  {l(u"Color"), s + u"ColorPicker", 6038, true},
                                  {l(u"Shape"), s + u"Fill", 6031, true},
                                  {l(u"Schema"), s + u"Schema", 6017, true}}));
    // Paste is the one entry whose enabled state varies; it follows the clipboard flag of the row.
    EXPECT_EQ(Items(bar2->GetVerticalBar()),
              (std::vector<Shown>{{l(u"Copy"), m + u"Copy", 6035, true},
                                  {l(u"Cut"), m + u"Cut", 6036, true},
                                  {l(u"Paste"), m + u"Paste", 6037, look.clipboard},
                                  {l(u"Delete"), m + u"Delete", 6043, true}}));
    const RGUIColorManager& skin = RGUIColorManager::GetInstance();
    // The expected colours are read from the current skin, so the check doesn't depend on which
    // skin is active.
    EXPECT_EQ(Notes()->GetIconColor(),
              look.notes ? skin.GetColor(RSkinColors::kAccent) : skin.GetTextColor());
    // No frame has run since the build: the expanded flag is set at once, while the arms reach
    // their length over later frames.
    for (RGUICornerToolBar* bar : {bar1, bar2}) {
      EXPECT_TRUE(bar->IsExpanded());
      EXPECT_FLOAT_EQ(bar->GetHorizontalBar()->GetTextHeight(), DpiScaleY(17));
    }
  }
}

// Every item sends its command to the editor, with itself as sender; the
// disabled Paste sends nothing.
TEST_F(NodeToolBarTest, EveryItemReachesTheEditorByAClick) {
  RGUIVevoMapNode* node = Node(400, 300, 200, 100);
  Select(node);
  Bar::BuildNodeToolBar(editor, node);
  // The arms open over many frames; the clicks wait until they have had time to reach their full
  // length.
  Frames(120);
  std::vector<int> expected;
  for (RGUICornerToolBar* bar : {bar1, bar2}) {
    RouteInputTo(bar);
    for (RGUIToolBar* arm : {bar->GetHorizontalBar(), bar->GetVerticalBar()}) {
      for (int i = 0; i < arm->GetItemCount(); ++i) {
        // Arrivals pile up over the whole test, so each click is measured against the count just
        // before it.
        const size_t before = ArrivedCommands().size();
        ClickItem(bar, arm, i);
        const int command = arm->GetItemRecord(i)->iCommand;
        // Relies on an empty node clipboard, which keeps Paste disabled. With a node in it the
        // click would send 6037 and this check would fail.
        if (command == 6037) {
          EXPECT_EQ(ArrivedCommands().size(), before);
          continue;
        }
        // An assertion rather than an expectation, because the next line reads the last arrival
        // and needs at least one to exist.
        ASSERT_EQ(ArrivedCommands().size(), before + 1) << command;
        EXPECT_EQ(ArrivedCommands().back().id, command);
        expected.push_back(command);
      }
    }
  }
  // Seventeen commands for eighteen items, as Paste is skipped. The literal list is needed because
  // the loop compares each arrival with the item's own record, which alone would not notice a
  // wrong id in that record.
  EXPECT_EQ(expected, (std::vector<int>{5002, 5007, 6047, 6055, 6003, 6008, 6009, 6013, 6044,
                                        6032, 6027, 6038, 6031, 6017, 6035, 6036, 6043}));
}

TEST_F(NodeToolBarTest, ASecondBuildStartsFromScratchWithTheSameItems) {
  RGUIVevoMapNode* node = Node(400, 300, 200, 100);
  Select(node);
  Bar::BuildNodeToolBar(editor, node);
  // Holds the controls of the first build. They may be looked at only until the deletion queue is
  // emptied further down.
  std::vector<RGUIControl*> first;
  std::vector<std::vector<Shown>> firstItems;
  for (RGUICornerToolBar* bar : {bar1, bar2}) {
    for (RGUIToolBar* arm : {bar->GetHorizontalBar(), bar->GetVerticalBar()}) {
      for (int i = 0; i < arm->GetItemCount(); ++i) first.push_back(arm->GetChild(i));
      firstItems.push_back(Items(arm));
    }
  }
  // 5 + 4 items in bar 1 and 5 + 4 in bar 2.
  ASSERT_EQ(first.size(), 18u);
  Frames(120);
  // Full lengths in the order bar 1 width, bar 1 height, bar 2 width, bar 2 height. The loops
  // below index this list by the same order.
  std::vector<float> opened;
  for (RGUICornerToolBar* bar : {bar1, bar2}) {
    opened.push_back(bar->GetHorizontalBar()->iWidth);
    opened.push_back(bar->GetVerticalBar()->iHeight);
  }
  Bar::BuildNodeToolBar(editor, node);
  // The rebuild queues the old items instead of deleting them on the spot, so these pointers can
  // still be asked about here.
  for (RGUIControl* c : first) EXPECT_TRUE(IsControlPendingDeletion(c));
  size_t k = 0;
  for (RGUICornerToolBar* bar : {bar1, bar2}) {
    for (RGUIToolBar* arm : {bar->GetHorizontalBar(), bar->GetVerticalBar()}) {
      // Opened again: the arms grow from nothing, one frame's step so far.
      const float length = arm == bar->GetHorizontalBar() ? arm->iWidth : arm->iHeight;
      // Must come before the next check, which moves k on to the following arm.
      EXPECT_LT(length, opened[k] / 2);
      EXPECT_EQ(Items(arm), firstItems[k++]);
    }
  }
  Frames(120);
  // Undoes the order of the list: i 0 and 1 are bar 1, 2 and 3 bar 2; even is the horizontal arm's
  // width, odd the vertical arm's height. So i = 3 is bar 2's height.
  for (size_t i = 0; i < 4; ++i) {
    RGUICornerToolBar* bar = i < 2 ? bar1 : bar2;
    const float length = i % 2 == 0 ? bar->GetHorizontalBar()->iWidth
                                    : bar->GetVerticalBar()->iHeight;
    EXPECT_FLOAT_EQ(length, opened[i]);
  }
  // With the old items really gone, the count must still be 18: the deletion may not take new
  // items with it.
  DeleteQueuedControls();
  EXPECT_EQ(bar1->GetHorizontalBar()->GetItemCount() + bar1->GetVerticalBar()->GetItemCount() +
                bar2->GetHorizontalBar()->GetItemCount() + bar2->GetVerticalBar()->GetItemCount(),
            18);
}

TEST_F(NodeToolBarTest, TheCollapseButtonsFourFaces) {
  struct Face {
    const char* name;
    // Builds the node under test in the fixture passed in and returns it, so the loop can select
    // it.
    std::function<RGUIVevoMapNode*(NodeToolBarTest&)> build;
    // When false, icon and text are not checked, and the row leaves them empty.
    bool shown;
    std::u16string icon;
    std::u16string text;
  };
  const std::u16string s = u"Icons/Simple/64x64/";
  // Five rows for four faces: hidden, Minus, PlusMinus and the count. Minus has two rows, as
  // content outside the node brings it as well as expanded sub-nodes do.
  const Face faces[] = {
      {"leaf", [](NodeToolBarTest& t) { return t.Node(400, 300, 200, 100); }, false, u"", u""},
      {"leaf with content outside",
       [](NodeToolBarTest& t) {
         RGUIVevoMapNode* n = t.Node(400, 300, 200, 100);
         auto* outside = new RGUIVevoMapNodeChild(nullptr, t.editor, true);
         n->AddChild(outside);
         outside->ApplyParentRelationship(1);
         return n;
       },
       true, s + u"Minus", u""},
      {"expanded all the way down",
       [](NodeToolBarTest& t) {
         RGUIVevoMapNode* n = t.Node(400, 300, 200, 100);
         // The inner call runs first and adds a sub-node to n; the outer one hangs a further node
         // under it. That makes three levels with none collapsed.
         t.Node(700, 300, 100, 50, t.Node(700, 200, 100, 50, n));
         return n;
       },
       true, s + u"Minus", u""},
      {"a deeper node collapsed",
       [](NodeToolBarTest& t) {
         RGUIVevoMapNode* n = t.Node(400, 300, 200, 100);
         // The sub-node gets a child of its own before it is collapsed, so there is something to
         // hide, while n itself stays expanded.
         RGUIVevoMapNode* sub = t.Node(700, 200, 100, 50, n);
         t.Node(900, 200, 100, 50, sub);
         sub->Collapse();
         return n;
       },
       true, s + u"PlusMinus", u""},
      {"collapsed with three sub-nodes",
       [](NodeToolBarTest& t) {
         RGUIVevoMapNode* n = t.Node(400, 300, 200, 100);
         for (int i = 0; i < 3; ++i) t.Node(700, 100 + 100 * i, 100, 50, n);
         n->Collapse();
         return n;
       },
       true, u"", u"+3"},
  };
  for (const Face& face : faces) {
    SCOPED_TRACE(face.name);
    RGUIButton* collapse = editor->pCollapseButton;
    // A face left over from the case before must not stay.
    collapse->SetVisible(!face.shown);
    // Neither this icon nor the text below is expected by any row. The count face therefore has to
    // empty the icon, and the Minus and PlusMinus faces the text.
    collapse->SetIcon(u"Icons/Simple/64x64/Title");
    collapse->SetText(u"old");
    RGUIVevoMapNode* node = face.build(*this);
    Select(node);
    Bar::BuildNodeToolBar(editor, node);
    EXPECT_EQ(collapse->bVisible, face.shown);
    if (!face.shown) continue;
    EXPECT_EQ(collapse->GetIconName(), face.icon);
    // A null text counts as empty, since a string can't be built from a null pointer.
    EXPECT_EQ(std::u16string(collapse->GetText() ? collapse->GetText() : u""), face.text);
    if (!face.text.empty()) {
      EXPECT_FLOAT_EQ(collapse->GetTextHeight(), DpiScaleY(20));
    }
  }
}

// In view mode the bars keep the items of the last build; the collapse
// button follows the node.
TEST_F(NodeToolBarTest, ViewModeUpdatesOnlyTheCollapseButton) {
  RGUIVevoMapNode* node = Node(400, 300, 200, 100);
  for (int i = 0; i < 2; ++i) Node(700, 100 + 100 * i, 100, 50, node);
  Select(node);
  Bar::BuildNodeToolBar(editor, node);
  // Kept to prove identity: a rebuild with equal items would still put a different control here.
  const RGUIControl* firstItem = bar1->GetHorizontalBar()->GetChild(0);
  editor->EnterViewMode();
  // Closed by hand, because a build in edit mode leaves the bars expanded; a rebuild would show up
  // as an open bar.
  for (RGUICornerToolBar* bar : {bar1, bar2}) bar->SetExpanded(false);
  // Selected again after the mode switch, as a build without a selected node changes nothing and
  // the test would then prove little.
  Select(node);
  // Collapsing after the first build makes the button's face out of date: it has to go from Minus
  // to "+2" for the two sub-nodes.
  node->Collapse();
  editor->pNodeEditButton->SetVisible(false);
  Bar::BuildNodeToolBar(editor, node);
  EXPECT_EQ(bar1->GetHorizontalBar()->GetChild(0), firstItem);
  // The same pointer is not enough, since an item queued for deletion could still be in its place.
  EXPECT_FALSE(IsControlPendingDeletion(firstItem));
  EXPECT_EQ(bar1->GetHorizontalBar()->GetItemCount(), 5);
  EXPECT_FALSE(bar1->IsExpanded());
  EXPECT_FALSE(editor->pNodeEditButton->bVisible);
  EXPECT_EQ(std::u16string(editor->pCollapseButton->GetText()), u"+2");
}

TEST_F(NodeToolBarTest, NothingChangesWhileBusyInAPreviewOrWithoutASelectedNode) {
  struct Case {
    const char* name;
    std::function<void(RGUIVevoMapEditor*)> arrange;
  };
  const Case cases[] = {
      {"loading", [](RGUIVevoMapEditor* e) { e->SetLoading(true); }},
      {"saving", [](RGUIVevoMapEditor* e) { e->SetSaving(true); }},
      {"importing", [](RGUIVevoMapEditor* e) { e->SetImporting(true); }},
      {"no selected node", [](RGUIVevoMapEditor* e) { e->pSelectedNode = nullptr; }},
      {"preview", [](RGUIVevoMapEditor* e) { e->bInteractive = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = Node(400, 300, 200, 100);
    // The sub-node matters: for a leaf the collapse button would be hidden anyway, and its check
    // below could not fail.
    Node(700, 300, 100, 50, node);
    Select(node);
    editor->pCollapseButton->SetVisible(false);
    // Comes last, so the state blocks the build alone and not the making or selecting of the node.
    c.arrange(editor);
    Bar::BuildNodeToolBar(editor, node);
    // No build gets through in this test, so the arms must still be empty in each round.
    EXPECT_EQ(bar1->GetHorizontalBar()->GetItemCount(), 0);
    EXPECT_EQ(bar2->GetVerticalBar()->GetItemCount(), 0);
    EXPECT_FALSE(bar1->IsExpanded());
    EXPECT_FALSE(editor->pCollapseButton->bVisible);
    // Clears every state whichever row set it. The selected node needs no reset here, as the next
    // round selects its own.
    editor->SetLoading(false);
    editor->SetSaving(false);
    editor->SetImporting(false);
    editor->bInteractive = true;
  }
}

// The node is marked for layout and redraw, its content is not; the first
// setter only on a change.
TEST_F(NodeToolBarTest, ForcedSizeSettersMarkTheNodeAlone) {
  struct Case {
    const char* name;
    bool startForced;
    std::function<void(RGUIVevoMapNode*)> set;
    // marked covers two things at once: layout needed and the stored measure no longer valid.
    bool marked, forced;
    RPointF userSize;
  };
  // The second and last rows show the difference between the setters: forcing an already forced
  // node marks nothing, while passing the same 120 by 60 with the size setter still marks the
  // node.
  const Case cases[] = {
      {"force on", false, [](RGUIVevoMapNode* n) { Bar::SetForceSize(n, true); }, true, true,
       {120, 60}},
      {"force again", true, [](RGUIVevoMapNode* n) { Bar::SetForceSize(n, true); }, false, true,
       {120, 60}},
      {"force off", true, [](RGUIVevoMapNode* n) { Bar::SetForceSize(n, false); }, true, false,
       {120, 60}},
      {"force with size", false,
       [](RGUIVevoMapNode* n) { Bar::SetForceSizeAndUserSize(n, true, 300, 90); }, true, true,
       {300, 90}},
      {"the same again", true,
       [](RGUIVevoMapNode* n) { Bar::SetForceSizeAndUserSize(n, true, 120, 60); }, true, true,
       {120, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made at 120 by 60, the user size that the rows without a new size expect to find unchanged.
    RGUIVevoMapNode* node = Node(400, 300, 120, 60);
    node->bForceSize = c.startForced;
    auto* item = new RGUIVevoMapNodeChild(nullptr, editor, true);
    node->AddChild(item);
    // The layout and tick come first and the flags are then reset by hand, so a mark found
    // afterwards can only come from the setter.
    node->Update();
    node->Tick();
    item->bNeedsLayout = false;
    node->bNeedsLayout = false;
    node->bMeasureValid = true;
    c.set(node);
    EXPECT_EQ(node->bNeedsLayout, c.marked);
    EXPECT_EQ(!node->bMeasureValid, c.marked);
    EXPECT_FALSE(item->bNeedsLayout);
    EXPECT_EQ(node->bForceSize, c.forced);
    EXPECT_EQ(node->ptUserSize.x, c.userSize.x);
    EXPECT_EQ(node->ptUserSize.y, c.userSize.y);
  }
}

// Undoing a sizing change back to the automatic size leaves the node
// free to take its content's size again; redoing it forces the size.
TEST_F(NodeToolBarTest, UndoOfASizingChangeSetsOrClearsTheForcedSize) {
  RGUIVevoMapNode* node = Node(400, 300, 220, 90);
  struct Step {
    bool userSized;
    bool forced;
    RPointF userSize;
  };
  // Both steps run on the same node, so the second has to set the forced size again after the
  // first has cleared it.
  for (const Step& step : {Step{false, false, {0, 0}}, Step{true, true, {250, 80}}}) {
    SCOPED_TRACE(step.userSized);
    // The rectangle is top, left, bottom, right: 270 - 20 = 250 wide and 90 - 10 = 80 high, the
    // size the second step expects. The first step passes the same rectangle but expects 0 by 0,
    // as an automatic size ignores it.
    RVevoMapNodeSizingInfo record(RRectF{10, 20, 90, 270}, step.userSized);
    // The opposite record, 220 by 90 with the flag reversed. Mixing up the two would give a wrong
    // forced state in both steps.
    RVevoMapNodeSizingInfo other(RRectF{10, 20, 100, 240}, !step.userSized);
    // Both records are locals passed by address, so the call may not take ownership of them.
    editor->ApplyChange(node, 7038, true, &record, &other);
    EXPECT_EQ(node->bForceSize, step.forced);
    EXPECT_EQ(node->ptUserSize.x, step.userSize.x);
    EXPECT_EQ(node->ptUserSize.y, step.userSize.y);
  }
}

}  // namespace
