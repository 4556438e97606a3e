// The line style panel with the real editor: opened from the editor's
// launcher and from bulk editing, its parts tapped on screen, the lines it
// changes, the undo steps it makes and what Cancel puts back.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "MenuTestSupport.h"

namespace {

// ResetLines gives each line this colour and width, so a test can tell a changed line from an
// untouched one.
constexpr RColorRGBA kStart{40, 60, 80, 255};
constexpr float kStartWidth = 4;

// The part of a line that the tests compare with its state before an edit.
struct LineState {
  float width;
  int style;
  bool userSet;
};

// The tree is top with children a and b, a with a1 and a2, and a1 with a11; a cross-link joins b
// to a11. Seen from lineA, lineB is the sibling, lineA1 and lineA2 lie one level below and lineA11
// two levels below.
class LineStyleTest : public MenuCommandTest {
 protected:
  void SetUp() override {
    MenuCommandTest::SetUp();
    // The shell's order: the top layer, the docked slide-ins, the screen.
    app.onEvent = [this](const RInputEvent& event) {
      // Both lists are copies, and a handler may remove controls, so each one is checked for being
      // alive before it is called. The first to take the event ends the walk, and the root gets
      // what is left.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (IsControlAlive(slideIn) && slideIn->HandleInput(::GetScreenRect(), 1.0f, &event, false))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    editor->Enable();
    // An unrelated node first: it stands before the tree on the canvas.
    loose = Node(20, 700, 80, 30);
    top = Node(40, 300, 120, 50);
    a = Node(300, 150, 100, 40, top);
    b = Node(300, 450, 100, 40, top);
    a1 = Node(520, 100, 100, 40, a);
    a2 = Node(520, 220, 100, 40, a);
    a11 = Node(740, 100, 100, 40, a1);
    lineA = LineTo(a);
    lineB = LineTo(b);
    lineA1 = LineTo(a1);
    lineA2 = LineTo(a2);
    lineA11 = LineTo(a11);
    // The link is made after the tree, since it needs both of its end nodes.
    link = RVevoMapConnectionPaths::CreateCrossLink(editor, b, a11, false);
    ASSERT_NE(link, nullptr);
    // Building the map may leave entries in the history; this clears them along with the styles.
    ResetLines();
    panel = dynamic_cast<RGUILineStyleSlideIn*>(editor->pLineStyleSlideIn);
    ASSERT_NE(panel, nullptr);
    Frames(2);
  }

  // Every line back to the start style; the history empty.
  void ResetLines() {
    // Fields are set directly, not through the editor, and the history is emptied afterwards. A
    // loop over cases needs this each time, because a case leaves its lines changed.
    for (RGUIVevoMapConnection* line : All()) {
      line->fLineWidth = kStartWidth;
      line->style = 0;
      line->type = 0;
      line->eShapeOrigin = line->eShapeTarget = 0;
      line->cColor = kStart;
      line->bUserSet = false;
    }
    editor->Clear();
    Frames(2);
  }
  // The line is kept by the node's parent, so the node must have one. A missing line is reported
  // here and null is returned.
  RGUIVevoMapConnection* LineTo(RGUIVevoMapNode* node) {
    for (const auto& [index, line] : node->GetParentNode()->connections)
      if (line && line->target == node) return line;
    ADD_FAILURE() << "no line";
    return nullptr;
  }
  // The order matches the enum Which in the scope test, which uses its values as indexes into this
  // list. A new line has to be added to both at the same place.
  std::vector<RGUIVevoMapConnection*> All() const {
    return {lineA, lineB, lineA1, lineA2, lineA11, link};
  }
  // Keyed by the line itself and not by its place on the canvas, so the record still fits after
  // other controls are removed.
  std::map<RGUIVevoMapConnection*, LineState> States() const {
    std::map<RGUIVevoMapConnection*, LineState> states;
    for (RGUIVevoMapConnection* line : All())
      states[line] = {line->fLineWidth, line->style, line->bUserSet};
    return states;
  }

  // Frames until the panel has slid to where it docks.
  void Settle() {
    // Parts are tapped at their screen rectangles, which move while the panel slides, so no tap
    // should come before this. The count keeps a panel that never docks from hanging the test.
    for (int i = 0; i < 400 && (panel->iRelativeY != panel->GetTargetY()); ++i) Frames(1);
    Frames(2);
  }
  void Open(RGUIVevoMapConnection* line) {
    RVevoMapLaunchers::OpenLineStyleFor(editor, line);
    ASSERT_TRUE(panel->IsOpen());
    Settle();
  }
  void TapPart(RGUIControl* part) {
    // A hidden part may still have a rectangle, so a tap on it is reported here rather than sent
    // to whatever is on the screen there.
    ASSERT_TRUE(part->IsShown());
    Click(part->GetScreenRect(true, false));
    Frames(1);
  }
  void TapItem(RGUIToolBar* bar, int item) { TapPart(bar->GetButton(item)); }
  // The slider tapped near its right end: the value it takes is the width.
  float WidenByTap() {
    // The tap lands 85 percent along the slider: at x 270 for one from 100 to 300. The width
    // depends on the slider's range and rounding, so callers compare with the value returned and
    // not with a fixed number.
    const RRectF r = panel->GetWidthSlider()->GetScreenRect(true, false);
    AdvanceClock(1000);
    const float y = (r.top + r.bottom) / 2;
    const float x = r.left + (r.right - r.left) * 0.85f;
    Press(x, y);
    Release(x, y);
    Frames(1);
    return panel->GetWidthSlider()->fVal;
  }
  // The style menu's row of a style, tapped.
  void ChooseStyle(int style) {
    // Rows are found by command, because their order is not that of the styles. The command is -22
    // less the style: style 4 is -26 and style 9 is -31.
    TapPart(panel->GetStyleButton());
    RGUIContextMenu* menu = FrontMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      if (MenuPeek::Item(menu, i).iCommand == -22 - style) {
        Click(RowRect(menu, i));
        Frames(1);
        return;
      }
    }
    ADD_FAILURE() << "no style " << style;
  }
  // The map without the lines' bounds: a cross-link's bounds follow its
  // path, which a relayout rebuilds at the line's next update.
  std::string Styles() {
    // Takes out whole attributes such as iWidth="120", with the blank before them. It is applied
    // to line tags alone, so the bounds of nodes still count in a comparison.
    static const std::regex bounds(R"(( i(Width|Height|RelativeX|RelativeY)=\"[^"]*\"))");
    static const std::regex line(R"(<VevoMapConnection [^>]*>)");
    const std::string xml = MapXml();
    std::string out;
    // Marks the end of what has been copied. With a line tag at 50 that is 30 long, characters 0
    // to 49 are copied as they are, the tag is added without its bounds, and copying goes on from
    // 80.
    auto at = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), line), end; it != end; ++it) {
      out.append(at, xml.cbegin() + it->position());
      out += std::regex_replace(it->str(), bounds, "");
      at = xml.cbegin() + it->position() + it->length();
    }
    // The text after the last line tag; with no line tag at all, this is the whole map.
    out.append(at, xml.cend());
    return out;
  }
  // The current index stands one past the newest step made, so this is meant for use right after a
  // commit, before any undo.
  const RUndoRedoEntry* LastEntry() const {
    return editor->GetEntry(editor->GetCurrentIndex() - 1);
  }

  RGUILineStyleSlideIn* panel = nullptr;
  RGUIVevoMapNode *loose = nullptr, *top = nullptr, *a = nullptr, *b = nullptr, *a1 = nullptr,
                  *a2 = nullptr, *a11 = nullptr;
  RGUIVevoMapConnection *lineA = nullptr, *lineB = nullptr, *lineA1 = nullptr,
                        *lineA2 = nullptr, *lineA11 = nullptr, *link = nullptr;
};

// How a change spreads by the scope boxes, and what one commit records.
TEST_F(LineStyleTest, ScopeBoxesDecideWhichLinesChangeAndTheStepUndoesThem) {
  // Same order as All(), as the values index its result.
  enum Which { kA, kB, kA1, kA2, kA11, kLink };
  struct Case {
    const char* name;
    bool siblings, subLines, crossLink;
    int style;  // -1: unchanged
    // line -> width steps below the chosen width (-1: untouched), user-set
    std::map<Which, std::pair<int, bool>> changed;
    int code;
  };
  // 7057 is expected when one line is recorded by itself and 3007 when the change spreads. The
  // cross-link has both boxes ticked and still changes alone. Under style 9 each level down is 3
  // thinner: a chosen width of 20 gives 17 for a1 and a2 and 14 for a11. The line two levels down
  // changes without being marked as set by the user.
  const std::vector<Case> cases = {
      {"none", false, false, false, -1, {{kA, {0, true}}}, 7057},
      {"siblings", true, false, false, -1, {{kA, {0, true}}, {kB, {0, true}}}, 3007},
      {"sub-lines",
       false,
       true,
       false,
       -1,
       {{kA, {0, true}}, {kA1, {0, true}}, {kA2, {0, true}}, {kA11, {0, false}}},
       3007},
      {"both",
       true,
       true,
       false,
       -1,
       {{kA, {0, true}}, {kB, {0, true}}, {kA1, {0, true}}, {kA2, {0, true}}, {kA11, {0, false}}},
       3007},
      {"cross-link", true, true, true, -1, {{kLink, {0, true}}}, 7057},
      {"style 9",
       false,
       true,
       false,
       9,
       {{kA, {0, true}}, {kA1, {1, true}}, {kA2, {1, true}}, {kA11, {2, false}}},
       3007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLines();
    const std::map<RGUIVevoMapConnection*, LineState> start = States();
    // Counted before the panel opens, so that an entry made by opening it or by any single tap
    // would show up below.
    const int entries = editor->GetCount();
    RGUIVevoMapConnection* edited = c.crossLink ? link : lineA;
    Open(edited);
    const std::string before = Styles();
    // The boxes are ticked before the style and width are chosen, so the choices are made with the
    // scope already in force.
    if (c.siblings) TapPart(panel->GetSiblingsBox());
    if (c.subLines) TapPart(panel->GetSubLinesBox());
    if (c.style >= 0) ChooseStyle(c.style);
    const float width = WidenByTap();
    // A width above 10 stays above the start width of 4 even two levels down, at 6 less, so a
    // changed line cannot be taken for an untouched one.
    ASSERT_GT(width, kStartWidth + 6);
    TapPart(panel->GetDoneButton());
    EXPECT_FALSE(panel->IsOpen());

    const std::vector<RGUIVevoMapConnection*> lines = All();
    for (int w = kA; w <= kLink; ++w) {
      RGUIVevoMapConnection* line = lines[static_cast<size_t>(w)];
      SCOPED_TRACE(w);
      const auto found = c.changed.find(static_cast<Which>(w));
      if (found == c.changed.end()) {
        EXPECT_EQ(line->fLineWidth, start.at(line).width);
        EXPECT_EQ(line->bUserSet, start.at(line).userSet);
        continue;
      }
      // Widths stop at 2: a chosen 14 gives 8 two levels down, while a chosen 7 would give 2 and
      // not 1.
      EXPECT_EQ(line->fLineWidth, std::max(2.0f, width - 3 * found->second.first));
      EXPECT_EQ(line->bUserSet, found->second.second);
      if (c.style >= 0) {
        EXPECT_EQ(line->style, c.style);
      }
    }
    // One step; the line alone is recorded from its own style.
    ASSERT_EQ(editor->GetCount(), entries + 1);
    const RUndoRedoEntry* entry = LastEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->changeCode, c.code);
    if (c.code == 7057) {
      // The undo data holds a child per recorded line, which names the line by its index on the
      // canvas.
      const auto* list = dynamic_cast<const RXMLTag*>(entry->undoData);
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->GetChildCount(), 1u);
      EXPECT_EQ(list->GetChildAt(0)->GetAttributeInt(u"ControlIndex", -1),
                canvas->GetChildIndex(edited));
    } else {
      // A spread change is recorded on the node the edited line starts from. The cast gives the
      // node's undo base, the type the entry is compared in.
      EXPECT_EQ(entry->object, static_cast<RUndoRedoObject*>(edited->origin));
    }
    const std::string after = Styles();
    // Without a visible difference, the undo and redo checks below would prove nothing.
    EXPECT_NE(after, before);
    ASSERT_TRUE(editor->Undo());
    // Lines rebuild their paths on an update, so the map is read after a few frames.
    Frames(2);
    EXPECT_EQ(Styles(), before);
    ASSERT_TRUE(editor->Redo());
    Frames(2);
    EXPECT_EQ(Styles(), after);
  }
}

TEST_F(LineStyleTest, SwitchingSiblingsOffRestoresThemButKeepsTheEditedLine) {
  Open(lineA);
  TapPart(panel->GetSiblingsBox());
  const float width = WidenByTap();
  // The sibling follows while the panel is open, before anything is committed.
  EXPECT_EQ(lineB->fLineWidth, width);
  TapPart(panel->GetSiblingsBox());
  EXPECT_FALSE(panel->GetSiblingsBox()->IsChecked());
  // Unticking takes back the user-set mark as well as the width, while the edited line keeps both.
  EXPECT_EQ(lineB->fLineWidth, kStartWidth);
  EXPECT_FALSE(lineB->bUserSet);
  EXPECT_EQ(lineA->fLineWidth, width);
  EXPECT_TRUE(lineA->bUserSet);
  // Cancel puts the edited line back as well.
  TapPart(panel->GetCancelButton());
  EXPECT_EQ(lineA->fLineWidth, kStartWidth);
  EXPECT_FALSE(lineA->bUserSet);
}

// The box is ticked before the style and width are chosen, so the test also shows that the copy
// holds the line as it is at Done and not as it was at the tick.
TEST_F(LineStyleTest, SetAsDefaultCopiesTheLineIntoTheEditorsDefaultAtCommit) {
  ASSERT_NE(editor->defaultConnection, nullptr);
  Open(lineA);
  TapPart(panel->GetDefaultBox());
  ChooseStyle(4);
  const float width = WidenByTap();
  // Until Done the default stays as it was, even though the line has already changed.
  EXPECT_NE(editor->defaultConnection->fLineWidth, width);
  TapPart(panel->GetDoneButton());
  EXPECT_EQ(editor->defaultConnection->fLineWidth, width);
  EXPECT_EQ(editor->defaultConnection->style, 4);
  // A style, tied to no nodes.
  EXPECT_EQ(editor->defaultConnection->origin, nullptr);
  EXPECT_EQ(editor->defaultConnection->target, nullptr);
}

// Compares the full map text, line bounds included, since an edit without a choice must not move
// anything either.
TEST_F(LineStyleTest, DoneWithoutAChoiceRecordsNothingAndChangesNothing) {
  const std::string before = MapXml();
  const int entries = editor->GetCount();
  Open(lineA);
  TapPart(panel->GetDoneButton());
  EXPECT_EQ(editor->GetCount(), entries);
  EXPECT_EQ(MapXml(), before);
}

// Bulk editing: one entry for the selection, Cancel restoring each line.
class LineStyleBulkTest : public LineStyleTest {
 protected:
  // Takes the same selection through either ending: Done with undo and redo, or Cancel after the
  // canvas has changed.
  void Run(bool cancel) {
    Send(3053);
    Frames(5);
    ASSERT_TRUE(editor->bBulkEditMode);
    for (RGUIVevoMapConnection* line : {lineA, lineB, lineA1}) {
      // The selection set and the mark on the line are separate, so both are set for each line.
      editor->multiSelection.insert(line);
      RVevoMapMultiSelect::MarkItem(line, true);
    }
    const std::map<RGUIVevoMapConnection*, LineState> start = States();
    const int entries = editor->GetCount();
    ASSERT_TRUE(RVevoMapMultiSelect::BulkEditLines(editor));
    ASSERT_TRUE(panel->IsOpen());
    ASSERT_TRUE(panel->IsMultiLine());
    Settle();
    // The scope boxes have no place here.
    EXPECT_FALSE(panel->GetSiblingsBox()->IsShown());
    EXPECT_FALSE(panel->GetSubLinesBox()->IsShown());
    EXPECT_FALSE(panel->GetDefaultBox()->IsShown());
    const float width = WidenByTap();
    ASSERT_GT(width, kStartWidth);
    for (RGUIVevoMapConnection* line : {lineA, lineB, lineA1}) EXPECT_EQ(line->fLineWidth, width);
    // lineA2 is not selected, and no scope box can draw it in, though it is a child line of the
    // same branch.
    EXPECT_EQ(lineA2->fLineWidth, kStartWidth);
    if (!cancel) {
      TapPart(panel->GetDoneButton());
      ASSERT_EQ(editor->GetCount(), entries + 1);
      const RUndoRedoEntry* entry = LastEntry();
      EXPECT_EQ(entry->changeCode, 7057);
      const auto* list = dynamic_cast<const RXMLTag*>(entry->undoData);
      ASSERT_NE(list, nullptr);
      // One child for each of the three selected lines, all in a single entry.
      EXPECT_EQ(list->GetChildCount(), 3u);
      ASSERT_TRUE(editor->Undo());
      for (RGUIVevoMapConnection* line : {lineA, lineB, lineA1})
        EXPECT_EQ(line->fLineWidth, kStartWidth);
      ASSERT_TRUE(editor->Redo());
      for (RGUIVevoMapConnection* line : {lineA, lineB, lineA1})
        EXPECT_EQ(line->fLineWidth, width);
    } else {
      // A node before the lines leaves the canvas meanwhile: their places
      // shift, and each line still gets its own style back.
      const int indexBefore = canvas->GetChildIndex(lineA);
      editor->DeleteSelectedNode(loose, false);
      // Controls to be deleted wait in a queue; emptying it takes the node off the canvas before
      // the indexes are compared.
      DeleteQueuedControls();
      Frames(2);
      ASSERT_NE(canvas->GetChildIndex(lineA), indexBefore);
      // Counted again because deleting the node may add an entry of its own. Cancel must add none
      // to that.
      const int afterDeletion = editor->GetCount();
      TapPart(panel->GetCancelButton());
      EXPECT_EQ(editor->GetCount(), afterDeletion);
      // Goes over all six lines, so a style put back on an unselected line would be noticed too.
      for (RGUIVevoMapConnection* line : All()) {
        EXPECT_EQ(line->fLineWidth, start.at(line).width);
        EXPECT_EQ(line->bUserSet, start.at(line).userSet);
      }
    }
    EXPECT_FALSE(panel->IsOpen());
  }
};

TEST_F(LineStyleBulkTest, SelectedLinesMakeOneEntryWithAChildPerLine) { Run(false); }

TEST_F(LineStyleBulkTest, CancelRestoresEachLineFromItsOwnSnapshot) { Run(true); }

TEST_F(LineStyleTest, TheStyleMenuOffersNineStylesAndAStyleSixLineKeepsItsImage) {
  // Style 6 has no row in the menu, but a line may carry it, and the button still shows its image.
  lineA->style = 6;
  Open(lineA);
  EXPECT_EQ(panel->GetStyleButton()->GetIconName(), u"ZeraVur/LineDottedDashed");
  TapPart(panel->GetStyleButton());
  RGUIContextMenu* menu = FrontMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::u16string> icons;
  std::vector<int> commands;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    icons.push_back(MenuPeek::Item(menu, i).sIcon);
    commands.push_back(MenuPeek::Item(menu, i).iCommand);
  }
  const std::vector<std::u16string> expected = {
      u"ZeraVur/LineSolid",        u"ZeraVur/LineDouble",      u"ZeraVur/LineDashed",
      u"ZeraVur/LineDashedNarrow", u"ZeraVur/LineDashedWide",  u"ZeraVur/LineDashedUneven",
      u"ZeraVur/LineThickToThin",  u"ZeraVur/LineThinToThick", u"ZeraVur/LineThickToThin2"};
  EXPECT_EQ(icons, expected);
  // -28, the command of style 6, is missing, and -26 stands before -25: style 4 is listed ahead of
  // style 3.
  EXPECT_EQ(commands, (std::vector<int>{-22, -23, -24, -26, -25, -27, -29, -30, -31}));
  CloseMenus();
  // Nothing chosen: the line keeps style 6.
  TapPart(panel->GetDoneButton());
  EXPECT_EQ(lineA->style, 6);
}

TEST_F(LineStyleTest, PanelTablesAndTheColourButtonsTextRule) {
  struct Case {
    RColorRGBA colour;
    RColorRGBA text;
  };
  // The two greys differ by a single step of red, which is enough to turn the text from white to
  // black.
  for (const Case& c : {Case{{128, 128, 128, 255}, {255, 255, 255, 255}},
                        Case{{129, 128, 128, 255}, {0, 0, 0, 255}}})
    EXPECT_EQ(RGUILineStyleSlideIn::TextColorFor(c.colour), c.text);
  // An end's number is one more than its item, except for item 0, which is end 0. End 1 has no
  // item of its own and 9 lies past the last, so both show as item 0.
  EXPECT_EQ(RGUILineStyleSlideIn::ItemOfEnd(1), 0);
  EXPECT_EQ(RGUILineStyleSlideIn::ItemOfEnd(9), 0);
  EXPECT_EQ(RGUILineStyleSlideIn::ItemOfEnd(2), 1);
  EXPECT_EQ(RGUILineStyleSlideIn::EndOfItem(7), 8);
  EXPECT_EQ(RGUILineStyleSlideIn::EndOfItem(0), 0);
  // Indexed by item: the second item is type 2, the third type 3 and the fourth type 1. Both
  // directions are checked, so the tables cannot drift apart.
  const int types[4] = {0, 2, 3, 1};
  for (int item = 0; item < 4; ++item) {
    EXPECT_EQ(RGUILineStyleSlideIn::TypeOfItem(item), types[item]);
    EXPECT_EQ(RGUILineStyleSlideIn::ItemOfType(types[item]), item);
  }
  // A tap on a type item and on end items reaches the line.
  Open(lineA);
  // By the tables above, type item 2 gives type 3, and end items 3 and 7 give ends 4 and 8.
  TapItem(panel->GetTypeBar(), 2);
  TapItem(panel->GetOriginEndBar(), 3);
  TapItem(panel->GetTargetEndBar(), 7);
  EXPECT_EQ(lineA->type, 3);
  EXPECT_EQ(lineA->eShapeOrigin, 4);
  EXPECT_EQ(lineA->eShapeTarget, 8);
  // Escape commits.
  Escape();
  Frames(1);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(lineA->type, 3);
  // The same entry code as a single line edit ended with Done.
  EXPECT_EQ(LastEntry()->changeCode, 7057);
}

}  // namespace
