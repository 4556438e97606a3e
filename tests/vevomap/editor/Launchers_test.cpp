// The editor's launchers: what each opens, with which arguments and
// command ids, and what each refuses (a preview editor, a dead target, an
// open notes editor, view mode). The panels' answers are tapped as a user
// taps them; the editor's command slot records what reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUIStyleSlideIn.h"
#include "styles/RThemeTables.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "CommandTestSupport.h"
#include "ContentToolBarSupport.h"
#include "MapDrawingSupport.h"

namespace {

using L = RVevoMapLaunchers;

// The type id IsControlAlive checks before a top-layer control is cast to RGUIActionBar. That cast
// is static, so a control of another type must be filtered out first.
constexpr int kActionBarType = 33;
// Canvas and node fill must differ: the tests read the colour under the notes to tell which of the
// two a launcher took.
const RColorRGBA kCanvasColour(230, 240, 210, 255);
const RColorRGBA kFill(70, 120, 210, 255);

// One command as the editor's slot received it. The sender is a raw pointer kept for comparing, so
// it may outlast the control it names.
struct Received {
  int id;
  RGUIControl* sender;
};
// A null text reads as an empty string, because building a std::u16string from a null pointer is
// undefined.
std::u16string Str(const char16_t* text) { return text ? text : u""; }

// A function-local static, so that the slot lambda reaches it without capturing anything. It
// outlives each test, which is why SetUp and TearDown both clear it.
std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

// The sprite under the notes (the surrounding colour).
class NotesPeek : public RGUIRichTextEditor {
 public:
  // Reads a protected member without a cast. Naming it through NotesPeek passes the access check,
  // yet the pointer to member has the base class's type and so applies to a plain
  // RGUIRichTextEditor.
  static RColorRGBA Paper(const RGUIRichTextEditor* notes) {
    return (notes->*(&NotesPeek::sprPaper)).cDiffuse;
  }
};

// Fixture shared by the launcher tests. It swaps the editor's command slot for a recorder, so a
// test opens a panel through a launcher, taps its buttons with Tap and then reads the ids and
// senders from Log. The commands are recorded but not carried out, so a test that needs their
// effect has to bring it about itself.
class LaunchersTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    Log().clear();
    // The editor's slot records what reaches it and takes it.
    RVevoMapEditorUi::Table t;
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl* sender, void*, void*) {
      Log().push_back({id, sender});
      return true;
    };
    RVevoMapEditorUi::Install(t);
    // Gives the canvas a known colour, which the notes tests expect around a text that does not
    // stand on a node's fill.
    canvas->SetBackgroundColor(kCanvasColour);
    dialog = editor->pItemSelectDialog;
    notes = editor->pNotesEditor;
    lists = editor->pListEditor;
  }
  void TearDown() override {
    // Bars and notes are closed while the editor still exists, and the log is cleared after that,
    // so a command sent by the closing does not stay behind for the next test.
    CloseAllActionBars();
    if (notes->IsOpen()) notes->Close();
    Log().clear();
    EditorCommandTest::TearDown();
  }

  // The ids the editor received, in order.
  static std::vector<int> Ids() {
    std::vector<int> ids;
    for (const Received& r : Log()) ids.push_back(r.id);
    return ids;
  }

  // A tap on the control: the input ring's records go to the panel that
  // holds it, as the editor's input pass hands them to its overlays.
  void Tap(RGUIControl* panel, RGUIControl* control) {
    // The updates let the panel lay itself out first; the tap point is the middle of the rectangle
    // read below, so a stale layout would put the tap beside the control.
    for (int i = 0; i < 3; ++i) panel->Update();
    const RRectF r = control->GetScreenRect(true, false);
    // A control without width cannot be tapped. A fatal assertion leaves only this helper, so the
    // calling test carries on and fails at its own checks as well.
    ASSERT_GT(r.right - r.left, 0);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    RGUIControl* host = panel->GetParent();
    // The panel is given its parent's rectangle to place itself in, or the whole screen when it
    // has no parent.
    const RRectF hostRect = host ? host->GetScreenRect(true, false) : GetScreenRect();
    // The hook lasts for this one press and release. It is reset below, so that later input does
    // not reach a panel that may be gone by then.
    app.onEvent = [panel, hostRect](const RInputEvent& event) {
      panel->HandleInput(hostRect, 1.0f, &event, true);
    };
    Press(x, y);
    Release(x, y);
    app.onEvent = nullptr;
    // Commands may still be queued after the release; delivering them here lets callers check the
    // log as soon as Tap returns.
    RInput::DeliverQueuedMessages();
  }

  // A text content in a node (inside it, or attached outside).
  RGUIVevoMapNodeChild* TextItem(const char16_t* text, int placement) {
    auto* box = new RGUIEditTextMultiline(true);
    box->SetText(text);
    RGUIVevoMapNodeChild* item = AddContentItem(editor, box, placement);
    // The node is always filled with kFill, the colour expected under the notes when a text is
    // edited on its node's fill.
    GiveShape(static_cast<RGUIVevoMapNode*>(item->GetParent()), 100, 100, 300, 120, kFill,
              RColorRGBA(20, 20, 20, 255));
    return item;
  }
  // A titled list content with its items, in a node.
  RGUIDetailListWithBar* ListItem(const std::u16string& title,
                                  const std::vector<std::u16string>& items) {
    // The control is built with its title and items before it goes into the map, and the list
    // itself is returned rather than the node or the item holding it.
    auto* list = new RGUIDetailListWithBar(true);
    list->SetTitle(title);
    for (const std::u16string& item : items) {
      RDetailListItemInfo info;
      info.sTitle = item;
      list->AddItem(info);
    }
    AddContentItem(editor, list, 0);
    return list;
  }
  // The action bars not asked to hide, newest last.
  static std::vector<RGUIActionBar*> OpenBars() {
    std::vector<RGUIActionBar*> bars;
    // A bar shown a moment ago may still wait in the queue; without this step it would be missing
    // from the order and a test for "no bar" would pass wrongly.
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      // The order can hold other kinds of control and dead ones, so the type and life check comes
      // before the cast.
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      // A bar asked to hide may stay in the order for a while, so it is left out here and does not
      // count as open.
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
  std::vector<bool> LineButtonsShown() const {
    std::vector<bool> shown;
    for (RGUIButton* b : editor->pConnectionButtons) shown.push_back(b->bVisible);
    return shown;
  }
  // A top-level node with a sub-node; the line between them selected.
  RGUIVevoMapConnection* SelectedLine() {
    // Giving the second node a parent makes the connection, which is then the first one of the top
    // node. The selection is set directly, without going through a tap.
    RGUIVevoMapNode* top = Node(100, 100, 200, 80);
    Node(500, 300, 200, 80, top);
    RGUIVevoMapConnection* line = top->connections.at(0);
    editor->pSelectedConnection = line;
    return line;
  }
  // Opens the notes for a node of its own, so that a launcher under test finds them busy with
  // something other than its target. The editor must be interactive here, since a preview editor
  // refuses to show notes.
  void OpenOtherNotes() {
    RGUIVevoMapNode* other = Node(700, 500, 100, 60);
    other->sNotes = u"Other";
    L::ShowNodeNotes(editor, other);
    ASSERT_TRUE(notes->IsOpen());
  }

  RGUIItemSelectDialog* dialog = nullptr;
  RGUIRichTextEditor* notes = nullptr;
  RGUIListEditor* lists = nullptr;
};

// ---------------------------------------------------------------------------
// Guards.

TEST_F(LaunchersTest, EachLauncherOpensNothingWhereItsGuardsRefuse) {
  // kPreview and kNotesOpen are set up by the loop below. kDeadTarget and kNotAText need nothing
  // from it, as each launch function builds its own bad target.
  enum Refusal { kPreview, kDeadTarget, kNotesOpen, kNotAText };
  struct Case {
    const char* name;
    Refusal refusal;
    std::function<void(LaunchersTest*)> launch;
  };
  // What each launcher would open, all closed.
  const auto nothingOpen = [this] {
    // The slide-ins are held as plain controls, hence the cast before asking whether they are
    // open.
    for (RGUIControl* panel : {editor->pColorSchemaSlideIn, editor->pLayoutSchemaSlideIn,
                               editor->pLineStyleSlideIn})
      EXPECT_FALSE(dynamic_cast<RGUIStyleSlideIn*>(panel)->IsOpen());
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(lists->IsOpen());
    // The count adds up over the cases, so a menu opened by one case also fails the cases after
    // it.
    EXPECT_EQ(RExportMenuHook::GetRecorded().opens, 0);
    EXPECT_TRUE(OpenBars().empty());
  };
  const std::vector<Case> cases = {
      {"shape dialog, preview", kPreview, [](LaunchersTest* t) {
         t->Select(t->Node(100, 100, 200, 80));
         L::ShowNodeShapeDialog(t->editor);
       }},
      {"shape dialog, no selected node", kDeadTarget, [](LaunchersTest* t) {
         L::ShowNodeShapeDialog(t->editor);
       }},
      {"shape dialog, selected node dead", kDeadTarget, [](LaunchersTest* t) {
         RGUIVevoMapNode* node = t->Node(100, 100, 200, 80);
         t->Select(node);
         // DeleteLater leaves the pointer in pSelectedNode while the node counts as dead, so a
         // null check alone would not refuse here. The memory is freed at the end of the case by
         // DeleteQueuedControls.
         node->DeleteLater();
         L::ShowNodeShapeDialog(t->editor);
       }},
      {"palette refusal, preview", kPreview, [](LaunchersTest* t) {
         // With a theme that refuses palettes the launcher would normally show a message bar. In a
         // preview editor even that message must stay away, which nothingOpen checks through
         // OpenBars.
         t->editor->themeStyle.bAllowPaletteChoice = false;
         L::OpenColorSchemaFor(t->editor);
       }},
      {"palette refusal, notes open", kNotesOpen, [](LaunchersTest* t) {
         t->editor->themeStyle.bAllowPaletteChoice = false;
         L::OpenColorSchemaFor(t->editor);
       }},
      {"colour schema, notes open", kNotesOpen, [](LaunchersTest* t) {
         // Palette choice is allowed and a node is selected, so the open notes are the one reason
         // left to refuse.
         t->editor->themeStyle.bAllowPaletteChoice = true;
         t->Select(t->Node(100, 100, 200, 80));
         L::OpenColorSchemaFor(t->editor);
       }},
      {"colour schema, preview", kPreview, [](LaunchersTest* t) {
         t->editor->themeStyle.bAllowPaletteChoice = true;
         t->Select(t->Node(100, 100, 200, 80));
         L::OpenColorSchemaFor(t->editor);
       }},
      {"colour schema, no selected node", kDeadTarget, [](LaunchersTest* t) {
         // Palette choice is allowed, so the refusal comes from the missing node and not from the
         // theme.
         t->editor->themeStyle.bAllowPaletteChoice = true;
         L::OpenColorSchemaFor(t->editor);
       }},
      {"layout schema, notes open", kNotesOpen, [](LaunchersTest* t) {
         L::OpenLayoutSchemaFor(t->editor, t->Node(100, 100, 200, 80));
       }},
      {"layout schema, preview", kPreview, [](LaunchersTest* t) {
         L::OpenLayoutSchemaFor(t->editor, t->Node(100, 100, 200, 80));
       }},
      {"layout schema, dead node", kDeadTarget, [](LaunchersTest* t) {
         RGUIVevoMapNode* node = t->Node(100, 100, 200, 80);
         // The dead node is passed as an argument this time, so the launcher has to check its
         // parameter as well as the editor's selection.
         node->DeleteLater();
         L::OpenLayoutSchemaFor(t->editor, node);
       }},
      {"line style, notes open", kNotesOpen, [](LaunchersTest* t) {
         L::OpenLineStyleFor(t->editor, t->SelectedLine());
       }},
      {"line style, preview", kPreview, [](LaunchersTest* t) {
         L::OpenLineStyleFor(t->editor, t->SelectedLine());
       }},
      {"list editor, preview", kPreview, [](LaunchersTest* t) {
         L::ShowListEditor(t->editor, t->ListItem(u"Groceries", {u"Milk"}));
       }},
      {"list editor, dead list", kDeadTarget, [](LaunchersTest* t) {
         RGUIDetailListWithBar* list = t->ListItem(u"Groceries", {u"Milk"});
         list->DeleteLater();
         L::ShowListEditor(t->editor, list);
       }},
      {"list editor, a text is no list", kNotAText, [](LaunchersTest* t) {
         // The text box is alive, so only a check of its type can refuse it.
         L::ShowListEditor(t->editor, t->TextItem(u"Milk", 0)->GetContent());
       }},
      {"list editor, notes open", kNotesOpen, [](LaunchersTest* t) {
         L::ShowListEditor(t->editor, t->ListItem(u"Groceries", {u"Milk"}));
       }},
      {"node notes, preview", kPreview, [](LaunchersTest* t) {
         L::ShowNodeNotes(t->editor, t->Node(100, 100, 200, 80));
       }},
      {"node notes, dead node", kDeadTarget, [](LaunchersTest* t) {
         RGUIVevoMapNode* node = t->Node(100, 100, 200, 80);
         node->DeleteLater();
         L::ShowNodeNotes(t->editor, node);
       }},
      {"text editor, preview", kPreview, [](LaunchersTest* t) {
         L::ShowNodeTextEditor(t->editor, t->TextItem(u"Milk", 0));
       }},
      {"text editor, dead item", kDeadTarget, [](LaunchersTest* t) {
         RGUIVevoMapNodeChild* item = t->TextItem(u"Milk", 0);
         item->DeleteLater();
         L::ShowNodeTextEditor(t->editor, item);
       }},
      {"text editor, a link is no text", kNotAText, [](LaunchersTest* t) {
         // A node's content can be something other than a text; the item is alive and valid, and
         // its content decides the refusal.
         L::ShowNodeTextEditor(t->editor, AddContentItem(t->editor, new RGUIHyperLink(true), 0));
       }},
      {"text editor, notes open", kNotesOpen, [](LaunchersTest* t) {
         L::ShowNodeTextEditor(t->editor, t->TextItem(u"Milk", 0));
       }},
      {"export menu, preview", kPreview, [](LaunchersTest* t) {
         L::ShowExportMenuForOpenedMap(t->editor);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the target is built and launched. The kNotesOpen cases keep the editor
    // interactive, which OpenOtherNotes needs.
    editor->bInteractive = c.refusal != kPreview;
    if (c.refusal == kNotesOpen) OpenOtherNotes();
    // Taken before the launch to show whether the notes were reused. A text editor opened over the
    // node notes would change the key from VevoMapNodeNotes to VevoMapNodeTextBox.
    const std::u16string notesKey = notes->GetSettingsKey();
    c.launch(this);
    nothingOpen();
    // Open notes stay as they were; closed ones stay closed.
    EXPECT_EQ(notes->IsOpen(), c.refusal == kNotesOpen);
    EXPECT_EQ(notes->GetSettingsKey(), notesKey);
    if (notes->IsOpen()) notes->Close();
    editor->bInteractive = true;
    // The selection is dropped before the queued controls are freed; otherwise the editor would
    // keep pointers to deleted nodes and lines into the next case.
    editor->pSelectedNode = nullptr;
    editor->pSelectedConnection = nullptr;
    DeleteQueuedControls();
  }
}

// Each case first shows the five buttons, then changes the editor's state and asks again. The
// second call must therefore hide them where they are not allowed, not merely leave them unshown.
TEST_F(LaunchersTest, TheLineButtonsShowOnlyInEditModeWithNoSidePanelOpen) {
  RGUIVevoMapConnection* line = SelectedLine();
  // The update gives the line its pathState, which is asserted before the buttons are placed along
  // it.
  line->Update();
  ASSERT_NE(line->pathState, nullptr);
  struct Case {
    const char* name;
    bool interactive, editMode, notesOpen;
    bool shown;
  };
  const Case cases[] = {
      {"edit mode", true, true, false, true},
      {"view mode", true, false, false, false},
      {"notes open", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown from an earlier press, so that hiding shows.
    L::ShowConnectionToolBar(editor);
    ASSERT_EQ(LineButtonsShown(), std::vector<bool>(5, true));
    if (c.editMode) editor->EnterEditMode(); else editor->EnterViewMode();
    if (c.notesOpen) OpenOtherNotes();
    L::ShowConnectionToolBar(editor);
    EXPECT_EQ(LineButtonsShown(), std::vector<bool>(5, c.shown));
    // The editor's relayouts place them again and leave them as they are.
    editor->InvalidateAll(false);
    Frames(2);
    RVevoMapConnectionPaths::PlaceConnectionButtons(editor);
    EXPECT_EQ(LineButtonsShown(), std::vector<bool>(5, c.shown));
    if (notes->IsOpen()) notes->Close();
    // The next case begins by expecting all five buttons shown, which needs edit mode and closed
    // notes.
    editor->EnterEditMode();
  }
  // A preview editor leaves them alone.
  RVevoMapConnectionPaths::HideConnectionToolBar(editor);
  // The buttons were hidden just before, in edit mode with a line selected, so an interactive
  // editor would show them again at this call.
  editor->bInteractive = false;
  L::ShowConnectionToolBar(editor);
  EXPECT_EQ(LineButtonsShown(), std::vector<bool>(5, false));
  editor->bInteractive = true;
  // The five ask for delete, edit, visibility, text and path.
  std::vector<int> commands;
  // The ids are sorted before comparing, so the test does not depend on the order of the buttons.
  for (RGUIButton* b : editor->pConnectionButtons) commands.push_back(b->iCommandId);
  std::sort(commands.begin(), commands.end());
  EXPECT_EQ(commands, (std::vector<int>{6070, 6073, 6074, 6075, 6076}));
}

// ---------------------------------------------------------------------------
// The node shape dialog.

TEST_F(LaunchersTest, TheShapeDialogOffersEveryShapeWithTheNodesOwnChosen) {
  struct Case {
    int shape;
    bool shadow, frame;
    float aspect;
    bool aspectLocked;
  };
  // The aspect box is checked for a ratio that differs from zero in either direction, within a
  // small tolerance: 1, -2 and 1e-5 count as locked, while 0 and 1e-7 count as free.
  const Case cases[] = {
      {5, true, true, 0.0f, false},   {0, false, true, 1.0f, true},
      {36, true, false, -2.0f, true}, {17, false, false, 1e-7f, false},
      {13, true, true, 1e-5f, true},
  };
  RGUIVevoMapNode* node = Node(100, 100, 200, 80);
  Select(node);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    node->nsNodeShape = c.shape;
    node->bShowShadow = c.shadow;
    node->bShowFrame = c.frame;
    node->fNodeShapeAspectRatio = c.aspect;
    // A title left by an earlier use of the dialog; the launcher has to clear it, as the empty
    // title expected below shows.
    dialog->GetTitle()->SetText(u"Left from before");
    L::ShowNodeShapeDialog(editor);
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->GetColumns(), 4);
    EXPECT_TRUE(dialog->IsConfirm());
    EXPECT_FALSE(dialog->IsMultiSelect());
    EXPECT_EQ(Str(dialog->GetTitle()->GetText()), u"");

    ASSERT_EQ(dialog->GetShapeItemCount(), int(vecNodeShapeOrder.size()));
    for (int i = 0; i < dialog->GetShapeItemCount(); ++i) {
      // A cell's index is its place in vecNodeShapeOrder, not the shape id, so the id is looked up
      // before it is compared with the node's shape.
      const int id = vecNodeShapeOrder[i];
      EXPECT_EQ(Str(dialog->GetShapeItem(i)->GetText()), id == 0 ? u"None" : u"") << id;
      EXPECT_EQ(dialog->GetSelection().at(i), id == c.shape) << id;
      EXPECT_EQ(dialog->GetShapeItem(i)->bHighlighted, id == c.shape) << id;
    }

    // Shadow, frame and aspect ratio come from the node. "Apply to Subnodes" starts unchecked in
    // every case, so a change does not spread unless the user asks for it.
    const std::pair<std::u16string, bool> checks[] = {
        {u"Shadow", c.shadow},
        {u"Frame", c.frame},
        {u"Apply to Subnodes", false},
        {u"Keep 1:1 Aspect Ratio (width = height)", c.aspectLocked}};
    for (int i = 0; i < 4; ++i) {
      RGUIControl* box = dialog->GetChoice(i);
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->IsCheckBox());
      EXPECT_EQ(Str(box->GetText()), checks[i].first);
      EXPECT_EQ(dialog->IsItemChecked(i), checks[i].second) << i;
      EXPECT_FLOAT_EQ(box->GetTextHeight(), 25);
    }
    // The dialog is a single object shared by the cases, so it is closed before the next one opens
    // it.
    dialog->Hide();
  }
}

TEST_F(LaunchersTest, SetAsDefaultNeedsATreeOrListLayoutAndRemoveDefaultASetDefault) {
  struct Case {
    const char* name;
    int layout;
    int parentLayout;  // -1: a top-level node
    bool defaultSet;
    bool offersSet, offersRemove;
  };
  // Layouts 5 to 9 are the simple ones here. "Set as Default" is offered when the node's own
  // layout or its parent's is not simple: 7 under 3 offers it, 6 under 9 does not, and neither
  // does 5 without a parent. "Remove Default" needs that same condition and a default already set,
  // so 6 under 9 offers neither although a default exists.
  const Case cases[] = {
      {"top-level tree", 1, -1, false, true, false},
      {"top-level simple tree", 5, -1, false, false, false},
      {"simple under simple", 6, 9, true, false, false},
      {"simple under list", 7, 3, false, true, false},
      {"list under simple", 3, 8, true, true, true},
      {"free-form under free-form, default set", 0, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* parent = c.parentLayout < 0 ? nullptr : Node(100, 100, 200, 80);
    if (parent) parent->eSubNodeLayout = c.parentLayout;
    RGUIVevoMapNode* node = Node(400, 300, 200, 80, parent);
    node->eSubNodeLayout = c.layout;
    Select(node);
    // The highlight on the default node is what tells the launcher that a default is set.
    editor->defaultNode->bHighlighted = c.defaultSet;
    L::ShowNodeShapeDialog(editor);
    ASSERT_TRUE(dialog->IsOpen());
    RGUIControl* choice = dialog->GetChoice(4);
    RGUIControl* button = dialog->GetChoice(5);
    EXPECT_EQ(choice != nullptr, c.offersSet);
    EXPECT_EQ(button != nullptr, c.offersRemove);
    // The two flags add up as 0 or 1. Choices 0 to 3 are the fixed check boxes, so the first free
    // index is 4 with no extra choice, 5 with one and 6 with both; nothing may stand there.
    EXPECT_EQ(dialog->GetChoice(c.offersSet + c.offersRemove + 4), nullptr);
    if (choice) {
      EXPECT_TRUE(choice->IsCheckBox());
      EXPECT_EQ(Str(choice->GetText()), u"Set as Default");
      EXPECT_FALSE(dialog->IsItemChecked(4));
    }
    if (button) {
      EXPECT_TRUE(button->IsButton());
      EXPECT_EQ(Str(button->GetText()), u"Remove Default");
      EXPECT_FLOAT_EQ(button->GetTextHeight(), 16);
    }
    dialog->Hide();
    editor->pSelectedNode = nullptr;
  }
}

TEST_F(LaunchersTest, TheShapeDialogsAnswersReachTheEditor) {
  RGUIVevoMapNode* node = Node(100, 100, 200, 80);
  node->nsNodeShape = 4;
  Select(node);
  // A default must be set for the dialog to hold choice 5, "Remove Default", which is tapped
  // below.
  editor->defaultNode->bHighlighted = true;
  // An open outline is closed through the editor first.
  editor->ShowOutline();
  ASSERT_TRUE(editor->GetOutline()->IsOpen());
  L::ShowNodeShapeDialog(editor);
  ASSERT_TRUE(dialog->IsOpen());
  Frames(1);
  // The launcher asks for the outline to close by command 3030. The recording slot takes the
  // command without acting on it, so the test closes the outline itself below.
  EXPECT_EQ(Ids(), std::vector<int>{3030});
  Log().clear();
  editor->GetOutline()->Close();

  Tap(dialog, dialog->GetChoice(4));  // "Set as Default"
  Tap(dialog, dialog->GetChoice(5));  // "Remove Default"
  // Setting or removing the default sends its command at once and leaves the dialog open.
  EXPECT_TRUE(dialog->IsOpen());
  // Another shape, then OK: the editor gets the confirm id.
  Tap(dialog, dialog->GetShapeItem(0));
  Tap(dialog, dialog->GetOkButton());
  // 6060 and 6061 come from the two default choices and 6059 from OK. Picking a shape sends
  // nothing by itself.
  EXPECT_EQ(Ids(), (std::vector<int>{6060, 6061, 6059}));
  EXPECT_FALSE(dialog->IsOpen());
  // Cancel sends nothing.
  Log().clear();
  L::ShowNodeShapeDialog(editor);
  Tap(dialog, dialog->GetCancelButton());
  // The outline is closed by now, so this second opening does not send 3030 either.
  EXPECT_EQ(Ids(), std::vector<int>{});
  EXPECT_FALSE(dialog->IsOpen());
}

// The schema, line style, list and text launchers refuse while notes are open; the shape dialog
// does not, and it leaves the notes open beneath it.
TEST_F(LaunchersTest, TheShapeDialogOpensOverOpenNotes) {
  OpenOtherNotes();
  Select(Node(100, 100, 200, 80));
  L::ShowNodeShapeDialog(editor);
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(notes->IsOpen());
}

// ---------------------------------------------------------------------------
// Colour schema.

TEST_F(LaunchersTest, AThemeWithoutPaletteChoiceIsToldAndOpensNothing) {
  Select(Node(100, 100, 200, 80));
  int refusing = 0;
  for (int theme : vecThemeOrder) {
    SCOPED_TRACE(theme);
    editor->themeStyle = FindThemeStyle(theme);
    const bool refuses = !editor->themeStyle.bAllowPaletteChoice;
    // Counts the refusing themes. The check after the loop keeps the test from passing without
    // having met one.
    refusing += refuses;
    L::OpenColorSchemaFor(editor);
    const std::vector<RGUIActionBar*> bars = OpenBars();
    ASSERT_EQ(bars.size(), refuses ? 1u : 0u);
    if (refuses) {
      EXPECT_EQ(std::u16string(bars[0]->pMessage->GetText()),
                u"The selected theme does not allow color palette selection. Please select "
                u"another theme.");
      EXPECT_EQ(bars[0]->uDuration, 5000u);
      // The bar only informs: a button it may have carries no command.
      for (RGUIButton* button : bars[0]->pButtons)
        EXPECT_TRUE(!button || button->iCommandId == 0);
    }
    CloseAllActionBars();
    // Ticks the bars just asked to hide, before the next theme is tried.
    for (RGUIControl* c : GetTopLayerOrder()) c->Tick();
  }
  EXPECT_GT(refusing, 0);
}

// ---------------------------------------------------------------------------
// List editor.

TEST_F(LaunchersTest, TheListEditorOpensForTheListAndKeepsABackupCopy) {
  RGUIDetailListWithBar* groceries = ListItem(u"Groceries", {u"Milk", u"Bread", u"Tea"});
  RGUIDetailListWithBar* chores = ListItem(u"Chores", {u"Dishes"});
  // There is no backup until the first list has been opened.
  EXPECT_EQ(L::GetBackupList(editor), nullptr);
  struct Case {
    RGUIDetailListWithBar* list;
    std::vector<std::u16string> items;
    bool done;
  };
  // One list ends with OK and the other with Cancel, which covers both commands, 4030 and 4031.
  // The second also shows that the backup of the first is replaced.
  const Case cases[] = {{groceries, {u"Milk", u"Bread", u"Tea"}, true},
                        {chores, {u"Dishes"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.list->GetTitle()));
    // Cleared for each list, so that exactly one command is expected after the tap.
    Log().clear();
    L::ShowListEditor(editor, c.list);
    ASSERT_TRUE(lists->IsOpen());
    // The editor works on a list of its own, which must hold as many items as the list it was
    // opened for.
    EXPECT_EQ(lists->GetWorkList()->GetList()->GetItemCount(), int(c.items.size()));
    // The backup is a copy of its own, with the items, replacing the last.
    RGUIDetailListWithBar* backup = L::GetBackupList(editor);
    ASSERT_NE(backup, nullptr);
    EXPECT_NE(backup, c.list);
    EXPECT_EQ(backup->GetTitle(), c.list->GetTitle());
    ASSERT_EQ(backup->GetList()->GetItemCount(), int(c.items.size()));
    for (int i = 0; i < int(c.items.size()); ++i)
      EXPECT_EQ(backup->GetList()->GetItem(i)->GetTitle(), c.items[i]);
    Tap(lists, c.done ? lists->GetOkButton() : lists->GetCancelButton());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].id, c.done ? 4030 : 4031);
    // The backup outlives the edit.
    EXPECT_EQ(L::GetBackupList(editor), backup);
  }
}

// ---------------------------------------------------------------------------
// Notes editor.

TEST_F(LaunchersTest, NodeNotesOpenDockedWithTheNodesNotesAndAMaximiseButton) {
  RGUIVevoMapNode* node = Node(100, 100, 200, 80);
  node->sNotes = u"Call the printer.";
  node->cNotesBackgroundColor = RColorRGBA(250, 240, 200, 255);
  node->notesAlignment = 2;
  node->notesAlignmentV = 0;
  editor->themeStyle = FindThemeStyle(vecThemeOrder.back());
  L::ShowNodeNotes(editor, node);
  ASSERT_TRUE(notes->IsOpen());
  EXPECT_TRUE(notes->IsDocked());
  EXPECT_EQ(std::u16string(notes->GetEditor()->GetText()), u"Call the printer.");
  EXPECT_EQ(notes->GetEditor()->GetBackgroundColor(), node->cNotesBackgroundColor);
  EXPECT_EQ(notes->GetEditor()->contentAlignV, 0);
  // Docked notes have the canvas colour around them, while the text area itself takes the node's
  // own notes colour.
  EXPECT_EQ(NotesPeek::Paper(notes), kCanvasColour);
  EXPECT_EQ(notes->GetSettingsKey(), u"VevoMapNodeNotes");
  EXPECT_TRUE(notes->GetMaximiseButton()->bVisible);

  // Saved notes come back with the node as sender; notes of another node
  // replace open ones after saving them.
  RGUIVevoMapNode* other = Node(500, 300, 200, 80);
  L::ShowNodeNotes(editor, other);
  // The save caused by opening the second node's notes is queued, so it has to be delivered before
  // the log is read.
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].id, 4048);
  EXPECT_EQ(Log()[0].sender, node);
  // The notes now belong to the second node; Cancel sends 4049 in place of the save id 4048.
  Tap(notes, notes->GetCancelButton());
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].id, 4049);
  EXPECT_FALSE(notes->IsOpen());
}

TEST_F(LaunchersTest, ATextOpensInPlaceWithItsOwnLookAndNoMaximiseButton) {
  RGUIVevoMapNodeChild* item = TextItem(u"Quarterly plan", 0);
  auto* text = static_cast<RGUIEditTextMultiline*>(item->GetContent());
  // Alignment, vertical alignment and colour are set on the text box itself, and the editor must
  // open with these same values.
  text->SetAlignment(1);
  text->SetContentAlignV(2);
  text->SetBackgroundColor(RColorRGBA(255, 250, 180, 255));
  L::ShowNodeTextEditor(editor, item);
  ASSERT_TRUE(notes->IsOpen());
  EXPECT_FALSE(notes->IsDocked());
  EXPECT_EQ(std::u16string(notes->GetEditor()->GetText()), u"Quarterly plan");
  EXPECT_EQ(notes->GetEditor()->GetAlignment(), 1);
  EXPECT_EQ(notes->GetEditor()->contentAlignV, 2);
  EXPECT_EQ(notes->GetEditor()->GetBackgroundColor(), RColorRGBA(255, 250, 180, 255));
  EXPECT_EQ(notes->GetSettingsKey(), u"VevoMapNodeTextBox");
  EXPECT_FALSE(notes->GetMaximiseButton()->bVisible);
  // Save sends 6010 with the content item as sender, not its node. It also closes the notes, since
  // the next ShowNodeTextEditor would otherwise be refused.
  Tap(notes, notes->GetSaveButton());
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].id, 6010);
  EXPECT_EQ(Log()[0].sender, item);
  L::ShowNodeTextEditor(editor, item);
  Tap(notes, notes->GetCancelButton());
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[1].id, 6012);
}

TEST_F(LaunchersTest, TheTextEditorStandsOnTheColourTheTextStandsOnInTheMap) {
  struct Case {
    const char* name;
    int placement, layout, parentLayout, shape;
    bool forceShape, boxedTheme;
    bool onFill;
  };
  // The fill is expected when the text lies inside the node, the node has a shape, and that shape
  // is drawn. A free-form node (layout 0) has it drawn under either theme, a tree node only under
  // a boxed theme. A simple layout under a simple parent goes without it, as 5 under 6 shows,
  // unless bForceShape is set; 5 under the tree layout 1 keeps it.
  const Case cases[] = {
      {"free-form node, boxed theme", 0, 0, -1, 3, false, true, true},
      {"free-form node, unboxed theme", 0, 0, -1, 3, false, false, true},
      {"tree node, unboxed theme", 0, 1, -1, 3, false, false, false},
      {"tree node, boxed theme", 0, 1, -1, 3, false, true, true},
      {"attached text", 1, 0, -1, 3, false, true, false},
      {"no shape", 0, 0, -1, 0, false, true, false},
      {"simple under simple", 0, 5, 6, 3, false, true, false},
      {"simple under simple, forced shape", 0, 5, 6, 3, true, true, true},
      {"simple under a tree", 0, 5, 1, 3, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNodeChild* item = TextItem(u"Plan", c.placement);
    auto* node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    if (c.parentLayout >= 0) {
      RGUIVevoMapNode* parent = Node(600, 500, 100, 60);
      parent->eSubNodeLayout = c.parentLayout;
      // The node is really moved under the parent, because the launcher's answer depends on the
      // parent's layout.
      ASSERT_TRUE(editor->MoveNodeToParent(node, parent, nullptr, -1));
    }
    // Set after the move, so that the case's layout and shape hold whatever the move does to the
    // node.
    node->eSubNodeLayout = c.layout;
    node->nsNodeShape = c.shape;
    node->bForceShape = c.forceShape;
    editor->themeStyle.bFilledNodes = c.boxedTheme;
    L::ShowNodeTextEditor(editor, item);
    ASSERT_TRUE(notes->IsOpen());
    EXPECT_EQ(NotesPeek::Paper(notes), c.onFill ? kFill : kCanvasColour);
    // The text editor refuses to open over open notes, so each case must close them for the next.
    notes->Close();
  }
}

// ---------------------------------------------------------------------------
// Export menu.

TEST_F(LaunchersTest, TheExportMenuOffersTwelveItemsForTheOpenedMap) {
  using H = RExportMenuHook;
  struct Expect {
    H::Kind kind;
    bool shadows, clear, notes;
  };
  // The order counts: the items are compared by index with what the launcher added to the menu.
  const Expect expected[] = {
      {H::kMap, false, false, false},        {H::kJpeg, true, false, false},
      {H::kPng, true, true, false},          {H::kPdfSimple, false, false, false},
      {H::kPdfAdvanced, false, false, false}, {H::kSvg, true, true, true},
      {H::kHtml, false, false, true},        {H::kOpml, false, false, true},
      {H::kXml, false, false, true},         {H::kTxt, false, false, true},
      {H::kBmp, true, false, false},         {H::kTga, true, false, false},
  };
  for (bool variant : {false, true}) {
    SCOPED_TRACE(variant);
    // The hook's records add up, so they are cleared for each round to make one reset and one
    // opening the expected counts.
    H::ClearRecorded();
    editor->sDocumentPath = u"/maps/Plan.nodl";
    editor->bOpenedWithVariant = variant;
    // Open notes do not keep the menu away.
    if (variant) OpenOtherNotes();
    L::ShowExportMenuForOpenedMap(editor);
    const H::Recorded& r = H::GetRecorded();
    EXPECT_EQ(r.resets, 1);
    // Fatal on a different size, since the loop below uses the same index for both lists.
    ASSERT_EQ(r.items.size(), std::size(expected));
    for (size_t i = 0; i < r.items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r.items[i].kind, expected[i].kind);
      EXPECT_EQ(r.items[i].offerDropShadows, expected[i].shadows);
      EXPECT_EQ(r.items[i].offerClearBackground, expected[i].clear);
      EXPECT_EQ(r.items[i].offerNotes, expected[i].notes);
      EXPECT_FALSE(r.items[i].offerSelectedOnly);
      // Only the advanced PDF item carries the canvas as its source; for the others the source is
      // null.
      EXPECT_EQ(r.items[i].source, expected[i].kind == H::kPdfAdvanced ? canvas : nullptr);
    }
    EXPECT_EQ(r.opens, 1);
    EXPECT_EQ(r.receiver, editor);
    EXPECT_EQ(r.source, canvas);
    EXPECT_EQ(r.fileName, u"/maps/Plan.nodl");
    EXPECT_EQ(r.option, 0);
    // The flag follows bOpenedWithVariant, so it is false in the first round and true in the
    // second.
    EXPECT_EQ(r.openedForExport, variant);
  }
}

}  // namespace
