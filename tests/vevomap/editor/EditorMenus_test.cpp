// The editor's six pop-up menus: their rows (icon, label, command, receiver)
// under each guard, the text and row heights with and without the editor's
// DPI scaling, the "More" menu's switch, and the command a click on each
// row delivers to the editor, clicked through the input ring.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/content/RGUIListView.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RGUIStaticText.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/editor/RVevoMapEditorMenus.h"
#include "CommandTestSupport.h"

namespace {

using M = RVevoMapEditorMenus;
using ShowFn = void (*)(RGUIVevoMapEditor*, RGUIControl*);

// Shows the editor's pop-up menus and checks when they open, how tall their text and rows are and
// what a click sends. Tables hold the expected rows, and MenuCases ties them to the show calls.
// The fixture's callback stores the id in a shared list and reports it as handled, so no command
// is carried out. Events go to the top layer, front to back, and then to the root. A menu has to
// settle to its final size before it is clicked, and be closed before the next one is shown, as
// OnlyMenu expects exactly one.
struct Row {
  std::u16string icon;
  std::u16string label;
  int command = 0;
  bool operator==(const Row&) const = default;
};

// Lets the test library print a Row when a comparison fails. Each 16-bit unit is cut down to a
// char, which keeps the text intact for the ASCII labels and icon paths in these tables.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  std::string label;
  for (char16_t c : r.label) label += static_cast<char>(c);
  std::string icon;
  for (char16_t c : r.icon) icon += static_cast<char>(c);
  return out << "{" << icon << ", \"" << label << "\", " << r.command << "}";
}

// Filled by a callback that captures nothing, hence a static and not a fixture member. It lasts
// beyond one test, so it is cleared in SetUp and again before a click.
std::vector<int>& Delivered() {
  static std::vector<int> ids;
  return ids;
}

class EditorMenusTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    // What reaches the editor is recorded; acting on it is the dispatcher's.
    RVevoMapEditorUi::Table t;
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl*, void*, void*) {
      Delivered().push_back(id);
      // Reports the command as handled although nothing was done, so a click on "Paste Node"
      // leaves the map as it is.
      return true;
    };
    RVevoMapEditorUi::Install(t);
    Delivered().clear();
    // The shell offers input to the top layer first, the front-most first.
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      // The list runs from back to front, so it is walked in reverse. The first control that takes
      // the event ends the walk, and the root below gets just what the layer did not take.
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    node = Node(300, 300, 160, 60);
    Select(node);
  }
  void TearDown() override {
    // The handler captures this fixture, so it is taken off before the fixture goes away.
    app.onEvent = nullptr;
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    EditorCommandTest::TearDown();
  }

  // DeleteLater puts a menu in a queue and DeleteQueuedControls works that queue off at once, so
  // menu and row pointers taken before this call must not be used after it.
  void CloseMenus() {
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, RGUIContextMenu::kType)) c->DeleteLater();
    }
    DeleteQueuedControls();
  }
  // The menus on screen after the show.
  std::vector<RGUIContextMenu*> OpenMenus() {
    ProcessTopLayerQueue();
    std::vector<RGUIContextMenu*> menus;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, RGUIContextMenu::kType) && c->bVisible &&
          static_cast<RGUIContextMenu*>(c)->IsOpen())
        menus.push_back(static_cast<RGUIContextMenu*>(c));
    }
    return menus;
  }
  RGUIContextMenu* OnlyMenu() {
    std::vector<RGUIContextMenu*> menus = OpenMenus();
    // A wrong count is reported without stopping, since a fatal assert needs a function that
    // returns void. Callers catch the null that follows with ASSERT_NE.
    EXPECT_EQ(menus.size(), 1u);
    return menus.size() == 1 ? menus[0] : nullptr;
  }
  // The menu's item records; every one enabled, with the editor as
  // receiver (the switch row has none) and no state icon.
  std::vector<Row> RowsOf(RGUIContextMenu* menu) {
    std::vector<Row> rows;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      const RGUIContextMenuItem& item = MenuPeek::Item(menu, i);
      EXPECT_TRUE(item.bEnabled);
      EXPECT_TRUE(item.sStateIcon.empty());
      EXPECT_EQ(item.pReceiver, item.iCommand == 0 ? nullptr : static_cast<RInput*>(editor));
      rows.push_back({item.sIcon, item.sText, item.iCommand});
    }
    return rows;
  }
  // Frames for the open menu to grow to its size.
  void SettleMenu(RGUIContextMenu* menu) {
    // At most 60 steps of 16, 960 in all on the test clock; the loop ends early if the menu is
    // deleted meanwhile.
    for (int i = 0; i < 60 && IsControlAlive(menu); ++i) {
      AdvanceClock(16);
      menu->Update();
      menu->Tick();
    }
  }
  void ClickAt(const RRectF& r) {
    // Press and release fall on the same point, the middle of the rectangle. The command travels
    // as a queued message, so the queue is delivered before the caller looks at Delivered.
    Press((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Release((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    RInput::DeliverQueuedMessages();
  }

  RGUIVevoMapNode* node = nullptr;
};

const Row kPaste{u"GUI/ContextMenu/Paste", u"Paste Node", 6037};
const std::vector<Row> kMapRows = {
    {u"Icons/Simple/64x64/AddNode", u"New Node", 2001},
    {u"Icons/Simple/64x64/BG", u"Background Color", 3001},
    {u"Icons/Simple/64x64/PenColor", u"  Map Theme", 3038},
    {u"Icons/Simple/64x64/MultiSelect", u"  Multi-Select Editing", 3053},
};
const std::vector<Row> kColorRows = {{u"", u"Node Color", 6016}, {u"", u"Group Color", 6028}};
const std::vector<Row> kDuplicateRows = {{u"", u"With Subnodes", 6014},
                                         {u"", u"Without Subnodes", 6015}};
// The first entry keeps the place of the switch, so that the indexes of the others match the rows
// of the list. Its command 0 makes the click loop pass it over.
const std::vector<Row> kInsertRows = {
    {u"", u"", 0},
    {u"Icons/Simple/64x64/Search", u"Hyperlink", 5027},
    {u"Icons/Simple/64x64/Check", u"Check Box", 5030},
    {u"Icons/Simple/64x64/Record", u"Radio Button", 5033},
    {u"Icons/Simple/64x64/3Rect", u"List", 5039},
    {u"Icons/Simple/64x64/AudioWave", u"Audio", 5015},
};
const std::vector<Row> kSchemaRows = {
    {u"Icons/Simple/64x64/ColorPicker", u"Color Schema", 6019},
    {u"Icons/Simple/64x64/ThinX", u"Disable Color Schema", 6020},
    {u"Icons/Simple/64x64/Schema", u"Layout Schema", 6023},
    {u"Icons/Simple/64x64/Move", u"Subnode Layout Spacing", 6024},
};
const std::vector<Row> kSizingRows = {{u"", u"Auto Resize", 6034}, {u"", u"Manual Resize", 6033}};

// Works on its own copy, so kMapRows keeps its four rows while the result has five, with the paste
// row in front.
std::vector<Row> WithPaste(std::vector<Row> rows) {
  rows.insert(rows.begin(), kPaste);
  return rows;
}

struct MenuCase {
  const char* name;
  ShowFn show;
  bool clipboardFull;
  std::vector<Row> rows;
};

const std::vector<MenuCase>& MenuCases() {
  static const std::vector<MenuCase> cases = {
      {"map menu, clipboard empty", &M::ShowMapContextMenu, false, kMapRows},
      {"map menu, clipboard full", &M::ShowMapContextMenu, true, WithPaste(kMapRows)},
      {"colour menu", &M::ShowColorMenu, false, kColorRows},
      {"duplicate menu", &M::ShowDuplicateMenu, false, kDuplicateRows},
      {"More menu", &M::ShowInsertContentMenu, false, kInsertRows},
      {"schema menu", &M::ShowSchemaMenu, false, kSchemaRows},
      {"sizing menu", &M::ShowSizingMenu, false, kSizingRows},
  };
  return cases;
}

}  // namespace

// ---- Rows and clicks ----

TEST_F(EditorMenusTest, EachMenuListsItsRowsInOrderAndEachClickDeliversItsCommand) {
  for (const MenuCase& c : MenuCases()) {
    SCOPED_TRACE(c.name);
    if (c.clipboardFull) RClipboardNode::Set(new RGUIVevoMapNode(true));
    for (size_t i = 0; i < c.rows.size(); ++i) {
      if (c.rows[i].command == 0) continue;  // the switch: its own case below
      SCOPED_TRACE(testing::Message() << "row " << i);
      // Shown anew for each row, because the click on the row before has closed the menu.
      c.show(editor, nullptr);
      RGUIContextMenu* menu = OnlyMenu();
      ASSERT_NE(menu, nullptr);
      if (i == 0) {
        EXPECT_EQ(RowsOf(menu), c.rows);
      }
      ASSERT_EQ(menu->GetList()->GetItemCount(), static_cast<int>(c.rows.size()));
      // The menu grows after it opens, so the row's rectangle is read once the size is final; read
      // earlier, the click could land beside the row.
      SettleMenu(menu);
      Delivered().clear();
      ClickAt(menu->GetList()->GetItem(static_cast<uint32_t>(i))->GetScreenRect(true, false));
      EXPECT_EQ(Delivered(), std::vector<int>{c.rows[i].command});
      // A choice closes the menu.
      EXPECT_FALSE(menu->IsOpen());
      CloseMenus();
    }
    RClipboardNode::Release();
  }
}

// ---- Guards ----

namespace {

struct Guard {
  const char* name;
  // Puts the editor in the state; the returned call restores it.
  std::function<std::function<void()>(RGUIVevoMapEditor*, TestControl*)> enter;
  // Whether each menu shows: map, colour, duplicate, More, schema, sizing.
  std::vector<bool> shown;
};

// The order is that of Guard::shown, because both are read with the same index m.
const ShowFn kAllMenus[] = {&M::ShowMapContextMenu,    &M::ShowColorMenu,  &M::ShowDuplicateMenu,
                            &M::ShowInsertContentMenu, &M::ShowSchemaMenu, &M::ShowSizingMenu};

}  // namespace

TEST_F(EditorMenusTest, EachMenuShowsOnlyWhereItsGuardAllows) {
  const std::vector<Guard> guards = {
      {"edit mode, a node selected",
       [](RGUIVevoMapEditor*, TestControl*) { return std::function<void()>([] {}); },
       {true, true, true, true, true, true}},
      {"a preview editor",
       [](RGUIVevoMapEditor* e, TestControl*) {
         e->bInteractive = false;
         return std::function<void()>([e] { e->bInteractive = true; });
       },
       {false, false, false, false, false, false}},
      // View mode drops the selection: no schema menu either.
      {"view mode",
       [](RGUIVevoMapEditor* e, TestControl*) {
         // Kept before view mode drops the selection. The way back enters edit mode first and then
         // sets the pointer, so the next row starts with the same node selected.
         RGUIVevoMapNode* selected = e->pSelectedNode;
         e->EnterViewMode();
         return std::function<void()>([e, selected] {
           e->EnterEditMode();
           e->pSelectedNode = selected;
         });
       },
       {false, true, true, true, false, true}},
      {"a style slide-in open",
       [](RGUIVevoMapEditor* e, TestControl* panel) {
         panel->SetVisible(true);
         e->pSpacingSlideIn = panel;
         return std::function<void()>([e] { e->pSpacingSlideIn = nullptr; });
       },
       {false, true, true, true, true, true}},
      {"the notes editor open",
       [](RGUIVevoMapEditor* e, TestControl*) {
         // While the notes are open the duplicate menu, third in the list below, is the one that
         // still shows.
         e->pNotesEditor->Open(u"Notes", u"", nullptr, 20, RColorRGBA(0, 0, 0, 255),
                               RColorRGBA(255, 255, 255, 255), RColorRGBA(255, 255, 255, 255), 0,
                               0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"", false);
         return std::function<void()>([e] { e->pNotesEditor->Close(); });
       },
       {false, false, true, false, false, false}},
      {"no node selected",
       [](RGUIVevoMapEditor* e, TestControl*) {
         RGUIVevoMapNode* selected = e->pSelectedNode;
         e->pSelectedNode = nullptr;
         return std::function<void()>([e, selected] { e->pSelectedNode = selected; });
       },
       {true, true, true, true, false, true}},
  };
  auto* panel = new TestControl();
  root->AddChild(panel);
  panel->SetSize(300, 800);
  for (const Guard& g : guards) {
    SCOPED_TRACE(g.name);
    std::function<void()> leave = g.enter(editor, panel);
    for (size_t m = 0; m < std::size(kAllMenus); ++m) {
      SCOPED_TRACE(testing::Message() << "menu " << m);
      kAllMenus[m](editor, nullptr);
      EXPECT_EQ(OpenMenus().size(), g.shown[m] ? 1u : 0u);
      CloseMenus();
    }
    leave();
    panel->SetVisible(false);
  }
}

// ---- Heights ----

TEST_F(EditorMenusTest, TextHeightFollowsTheEditorsScalingAndSchemaRowsAlwaysScale) {
  // Twice the 150 that is set again at the end, so scaled sizes double: a text height of 20
  // becomes 40.
  SetDpi(300, 300);
  struct Case {
    bool editorScales;
    float textHeight;
  };
  for (const Case& c : {Case{true, 40}, Case{false, 20}}) {
    SCOPED_TRACE(c.editorScales ? "editor scales" : "editor does not scale");
    editor->bUseDPI = c.editorScales;
    for (ShowFn show : kAllMenus) {
      show(editor, nullptr);
      RGUIContextMenu* menu = OnlyMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_FLOAT_EQ(menu->GetTextHeight(), c.textHeight);
      if (show == &M::ShowSchemaMenu) {
        // This is 45 doubled, and it is expected with bUseDPI off as well, when the text height
        // stays at 20.
        EXPECT_FLOAT_EQ(menu->GetList()->GetItemContentHeight(), 90);
      }
      CloseMenus();
    }
  }
  editor->bUseDPI = true;
  SetDpi(150, 150);
}

// ---- The "More" menu's switch ----

TEST_F(EditorMenusTest, TheMoreMenuSwitchShowsTheSettingAndPostsItsChange) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "labels on" : "labels off");
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", on);
    M::ShowInsertContentMenu(editor, nullptr);
    RGUIContextMenu* menu = OnlyMenu();
    ASSERT_NE(menu, nullptr);
    RGUIControl* row = menu->GetList()->GetItem(0);
    ASSERT_TRUE(IsControlAlive(row, 81));
    auto* labelled = static_cast<RGUISwitchWithText*>(row);
    EXPECT_EQ(std::u16string(labelled->GetLabel()->GetText()), u"Show toolbar text ");
    RGUISwitch* inner = labelled->GetSwitch();
    EXPECT_EQ(inner->bON, on);
    EXPECT_FALSE(inner->bDisableOnClick);

    SettleMenu(menu);
    Delivered().clear();
    ClickAt(inner->GetScreenRect(true, false));
    // The switch may send its change some frames after the click, so messages are delivered over
    // up to 120 steps of 16. Menu and switch can be deleted on the way, hence the alive checks
    // before they are used again.
    for (int i = 0; i < 120 && IsControlAlive(inner); ++i) {
      AdvanceClock(16);
      RInput::DeliverQueuedMessages();
      if (IsControlAlive(menu)) {
        menu->Update();
        menu->Tick();
      }
    }
    RInput::DeliverQueuedMessages();
    // The canvas's own notifications may come between; the switch's change
    // is the first of the others.
    std::vector<int> posts;
    for (int id : Delivered()) {
      if (std::find(std::begin(RGUIVevoMapEditor::kCanvasIds),
                    std::end(RGUIVevoMapEditor::kCanvasIds), id) == std::end(RGUIVevoMapEditor::kCanvasIds))
        posts.push_back(id);
    }
    ASSERT_FALSE(posts.empty());
    // The click turns the setting round: starting from on it posts 5059, starting from off 5058.
    EXPECT_EQ(posts[0], on ? 5059 : 5058);
    CloseMenus();
  }
}
