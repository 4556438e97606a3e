// The spreadsheet driven the way a user drives it: clicks and typing
// through the input ring, frames delivering what the cells and buttons
// posted, and its XML form read and written by name.
#include "gui/content/RGUISpreadSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

// What a selection receiver was posted: the id and up to two ints.
struct Post {
  int id = 0;
  // No row or column in these tests is -99, so a post without this value stays distinct from index
  // 0 and from -1, which stands for no selection.
  int a = -99;
  int b = -99;
  // Memberwise equality lets a test compare a whole vector of posts in one expectation, including
  // their order and number.
  bool operator==(const Post&) const = default;
};

// GoogleTest uses this operator to print a post when an expectation fails; it finds it because it
// is in the same namespace as Post.
std::ostream& operator<<(std::ostream& out, const Post& p) {
  return out << "{" << p.id << ", " << p.a << ", " << p.b << "}";
}

// Keeps the posts in order of arrival. A null data pointer leaves the -99 of its field, so a test
// can tell a post with one value from a post with two. Non-null pointers must lead to an int32_t.
class SelectionReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    Post p;
    p.id = id;
    if (data1) p.a = *static_cast<const int32_t*>(data1);
    if (data2) p.b = *static_cast<const int32_t*>(data2);
    posts.push_back(p);
    return true;
  }
  std::vector<Post> posts;
};

// A null control and a control without text both give an empty string. Tests that must tell a
// missing cell from an empty one check the pointer first.
std::u16string Text(const RGUIControl* control) {
  const char16_t* text = control ? control->GetText() : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

std::string Narrow(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

// Drives one sheet through real input events. The usual order is Build, then clicks or typing,
// with frames after each, because posts are delivered and layout is done in Frame and not by the
// input call itself.
class SpreadSheetTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallGuiContent();
    // The shell's routing: the top layer (an edited cell) first, then the
    // page.
    app.onEvent = [this](const RInputEvent& event) {
      // The order is copied into a local vector because handling an event can change the layer
      // while the loop runs.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RGUIControl* control = *it;
        // A control in the copied order may have been deleted by an earlier handler in this loop,
        // so it is checked to be alive before its fields are read.
        if (!IsControlAlive(control) || !control->bVisible) continue;
        RGUIControl* parent = control->GetParent();
        const RRectF rect = parent ? parent->GetScreenRect(true, false) : ::GetScreenRect();
        // The walk runs from the back of the order to the front and stops at the first control
        // that takes the event. The page gets only what no layer control wanted.
        if (control->HandleInput(rect, 1.0f, &event, true)) return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    selection = new SelectionReceiver();
    root->AddChild(selection);
    sheet = new RGUISpreadSheet(true);
    root->AddChild(sheet);
    sheet->SetPosition(20, 20);
  }
  void TearDown() override {
    // Ends a cell edit a test has left open while the controls and the event routing are still in
    // place.
    DeactivateOtherControls(nullptr, false, false);
    // The routing function captures this fixture, so it is cleared before the base class tears
    // down.
    app.onEvent = nullptr;
    WidgetTest::TearDown();
  }

  // One frame: the top layer's queue, the posts, then layout and tick.
  void Frame() {
    ProcessTopLayerQueue();
    // Posts come before layout, so a row or column added by a button's post is laid out in the
    // same frame.
    RInput::DeliverQueuedMessages();
    AdvanceClock(16);
    sheet->Update();
    sheet->Tick();
    for (RGUIControl* top : GetTopLayerOrder()) {
      // Updating one layer control may delete another, hence the check on each.
      if (IsControlAlive(top)) top->Update();
    }
  }
  // Several frames are run by default because a post can lead to another post or a new layout,
  // which a later frame has to pick up.
  void Frames(int n = 4) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Columns go in before rows and titles count from 1. The frames at the end matter: clicks and
  // size checks read positions that only exist after layout.
  void Build(int columns, int rows) {
    for (int c = 0; c < columns; ++c) {
      sheet->AddColumn(u"Column " + RStringUtils::Int64ToString(c + 1));
    }
    for (int r = 0; r < rows; ++r) sheet->AddRow(u"Row " + RStringUtils::Int64ToString(r + 1));
    Frames();
  }

  // Uses the control's current screen rectangle, so the control must be laid out and shown before
  // it is clicked.
  RPointF Centre(RGUIControl* control) {
    const RRectF r = control->GetScreenRect(true, false);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(RGUIControl* control) {
    const RPointF p = Centre(control);
    ClickAt(p.x, p.y);
  }
  // The frame between press and release delivers what the press posted before the release arrives,
  // as it would be for a real click.
  void ClickAt(float x, float y) {
    Press(x, y);
    Frame();
    Release(x, y);
    Frames();
  }
  // Sends one event per UTF-16 unit and dispatches it before pushing the next, so the ring never
  // holds more than one of them. A failed push ends only this helper; the calling test goes on.
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
      Frame();
    }
    Frames();
  }

  std::vector<std::u16string> BodyTexts() const {
    std::vector<std::u16string> out;
    RGUIPanelSS* cells = sheet->GetCellPanel();
    for (int i = 0; i < cells->GetChildCount(); ++i) out.push_back(Text(cells->GetChild(i)));
    return out;
  }

  SelectionReceiver* selection = nullptr;
  // Some tests replace this sheet for each case, so panel and cell pointers taken from it must be
  // fetched again afterwards.
  RGUISpreadSheet* sheet = nullptr;
};

// ---- Rows and columns ----

TEST_F(SpreadSheetTest, TheAddButtonsNameTheNextRowOrColumn) {
  struct Case {
    int columns;
    int rows;
    bool addColumn;
    const char16_t* title;
  };
  // The titles come from the current count plus one: with 0 columns and 3 rows, the next row is
  // "Row 4". The cases without any columns or rows check that a count of zero works too.
  const Case cases[] = {
      {0, 0, true, u"Column 1"}, {0, 0, false, u"Row 1"}, {0, 3, false, u"Row 4"},
      {2, 5, true, u"Column 3"}, {3, 3, false, u"Row 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.title) + " after " + std::to_string(c.columns) + " x " +
                 std::to_string(c.rows));
    // The old sheet is only marked for deletion and the pointer moves to a new one at once, so the
    // frames below update only the new sheet.
    sheet->DeleteLater();
    sheet = new RGUISpreadSheet(true);
    root->AddChild(sheet);
    sheet->SetPosition(20, 20);
    Frames();
    EXPECT_EQ(sheet->GetRowCount(), 0);
    EXPECT_EQ(sheet->GetColumnCount(), 0);
    Build(c.columns, c.rows);
    // The buttons show only in edit mode.
    EXPECT_FALSE(sheet->GetAddRowButton()->bVisible);
    sheet->SetEditMode(true);
    // The buttons need these frames to be shown and placed before Click can aim at them.
    Frames();
    ASSERT_TRUE(sheet->GetAddRowButton()->bVisible);
    Click(c.addColumn ? static_cast<RGUIControl*>(sheet->GetAddColumnButton())
                      : sheet->GetAddRowButton());
    const int columns = c.columns + (c.addColumn ? 1 : 0);
    const int rows = c.rows + (c.addColumn ? 0 : 1);
    EXPECT_EQ(sheet->GetColumnCount(), columns);
    EXPECT_EQ(sheet->GetRowCount(), rows);
    // Adding a column to 2 columns and 5 rows must give 15 cells. Where one count is still zero,
    // no cells may exist.
    EXPECT_EQ(sheet->GetCellPanel()->GetChildCount(), columns * rows);
    RGUIControl* header = c.addColumn ? sheet->GetColumnPanel()->GetLastChild()
                                      : sheet->GetRowPanel()->GetLastChild();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Text(header), c.title);
  }
}

// Cells are stored row by row in one panel, so a column added at the end has to put one cell after
// each row and shift the later rows. The test numbers the old cells, inserts, and looks for the
// empty ones.
TEST_F(SpreadSheetTest, ANewColumnsCellsEndEachRow) {
  struct Case {
    int columns;
    int rows;
    // Panel positions of the new cells after the insert. With 3 columns becoming 4, row r ends at
    // r * 4 + 3, which gives 3, 7 and 11.
    std::vector<int> newIndices;
    int cellType = 42;
  };
  // A type the factory does not make still fills the column.
  const Case cases[] = {
      {3, 3, {3, 7, 11}}, {2, 1, {2}}, {1, 2, {1, 3}}, {0, 2, {0, 1}}, {3, 3, {3, 7, 11}, 91}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows) + " type " +
                 std::to_string(c.cellType));
    sheet->DeleteLater();
    sheet = new RGUISpreadSheet(true);
    root->AddChild(sheet);
    Build(c.columns, c.rows);
    RGUIPanelSS* cells = sheet->GetCellPanel();
    for (int i = 0; i < cells->GetChildCount(); ++i) {
      // Each old cell is marked with its position before the insert. Whatever is empty afterwards
      // must be new.
      cells->GetChild(i)->SetText(RStringUtils::Int64ToString(i).c_str());
    }
    sheet->InsertColumn(u"New", c.cellType);
    Frames();
    EXPECT_EQ(cells->GetChildCount(), (c.columns + 1) * c.rows);
    std::vector<int> fresh;
    for (int i = 0; i < cells->GetChildCount(); ++i) {
      if (Text(cells->GetChild(i)).empty()) fresh.push_back(i);
    }
    EXPECT_EQ(fresh, c.newIndices);
    // The old cells keep their row and column.
    for (int r = 0; r < c.rows; ++r) {
      for (int col = 0; col < c.columns; ++col) {
        // The number is computed with the old column count because it was written before the
        // insert. In the 3 x 3 case the cell at row 2, column 1 still reads 7, though it now sits
        // at position 9.
        EXPECT_EQ(Text(sheet->GetCell(r, col)), RStringUtils::Int64ToString(col + r * c.columns));
      }
    }
  }
}

// ---- Clicks and selection ----

TEST_F(SpreadSheetTest, ClicksSelectAndTellTheReceiver) {
  // The kind of control to click, which decides whether row, column or both are used to find it.
  enum Target { kCell, kRowHeader, kColumnHeader };
  struct Case {
    const char* name;
    bool editMode;
    // The selection type: 0 for none, 1 for a cell, 2 for a row and 3 for a column.
    int type;
    Target target;
    int row;
    int column;
    std::vector<Post> posts;
    int selectedRow;
    int selectedColumn;
  };
  // The rows as the page-size dialog chooses them: id 102.
  constexpr int kCellId = 71, kRowId = 102, kColumnId = 73;
  // A click on a cell posts row and column in that order, whatever the selection type. A click on
  // a header posts just its own index as the first value, so the second stays at -99. In row or
  // column mode only the selected direction is kept and the other remains -1.
  const Case cases[] = {
      {"edit mode selects nothing", true, 1, kCell, 1, 2, {}, -1, -1},
      {"cell", false, 1, kCell, 1, 2, {{kCellId, 1, 2}}, 1, 2},
      {"cell selects its row", false, 2, kCell, 2, 0, {{kRowId, 2, 0}}, 2, -1},
      {"cell selects its column", false, 3, kCell, 0, 1, {{kColumnId, 0, 1}}, -1, 1},
      {"row header", false, 2, kRowHeader, 2, -1, {{kRowId, 2}}, 2, -1},
      {"column header", false, 3, kColumnHeader, -1, 0, {{kColumnId, 0}}, -1, 0},
      {"row header while cells are chosen", false, 1, kRowHeader, 1, -1, {}, -1, -1},
      {"no selection", false, 0, kCell, 1, 1, {}, -1, -1},
  };
  Build(3, 3);
  sheet->iCellSelectedId = kCellId;
  sheet->iRowSelectedId = kRowId;
  sheet->iColumnSelectedId = kColumnId;
  sheet->pSelectionReceiver = selection;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet->SetEditMode(c.editMode);
    sheet->SetSelectionType(c.type);
    // All cases share one sheet, so the selection of the case before is reset by hand.
    sheet->iSelectedRow = sheet->iSelectedColumn = -1;
    Frames();
    // Cleared after the frames, so that anything posted while setting up the case is not counted
    // as a result of the click.
    selection->posts.clear();
    RGUIControl* target = c.target == kCell        ? sheet->GetCell(c.row, c.column)
                          : c.target == kRowHeader ? sheet->GetRowHeaderCell(c.row)
                                                   : sheet->GetColumnHeaderCell(c.column);
    ASSERT_NE(target, nullptr);
    Click(target);
    EXPECT_EQ(selection->posts, c.posts);
    EXPECT_EQ(sheet->GetSelectedRow(), c.selectedRow);
    EXPECT_EQ(sheet->GetSelectedColumn(), c.selectedColumn);
    // Out of edit mode nothing is edited by a click.
    if (!c.editMode) {
      EXPECT_FALSE(target->bActivated);
      const std::u16string before = Text(target);
      // Typing after the click shows that the cell did not become the input target: its text must
      // stay as it was.
      Type(u"z");
      EXPECT_EQ(Text(target), before);
    }
    // The edit mode case leaves its clicked cell active. Ending that here keeps the next case from
    // starting with an open edit.
    DeactivateOtherControls(nullptr, true, true);
    Frames();
  }
}

// Expected bounds are taken from the laid-out cells, in the coordinates of the cell panel. A row's
// or column's frame also covers its header, which lies outside that panel, so its left or top edge
// is moved out by the header's size.
TEST_F(SpreadSheetTest, TheSelectionFrameSurroundsTheSelection) {
  Build(3, 3);
  RGUIControl* cell = sheet->GetCell(1, 2);
  const float rowWidth = sheet->GetRowPanel()->iWidth;
  const float columnHeight = sheet->GetColumnPanel()->iHeight;
  RGUIControl* first = sheet->GetCell(1, 0);
  RGUIControl* last = sheet->GetCell(2, 2);
  struct Case {
    const char* name;
    int type;
    int row;
    int column;
    bool shown;
    RRectF bounds;  // top, left, bottom, right in the cell panel
  };
  // The row frame runs from the first cell's left edge less the row header width to the right edge
  // of the last column. The column frame starts above row 0 by the header height and ends at the
  // bottom of row 2.
  const Case cases[] = {
      {"cell", 1, 1, 2, true,
       {cell->iRelativeY, cell->iRelativeX, cell->iRelativeY + cell->iHeight,
        cell->iRelativeX + cell->iWidth}},
      {"row", 2, 1, -1, true,
       {first->iRelativeY, first->iRelativeX - rowWidth, first->iRelativeY + first->iHeight,
        cell->iRelativeX + cell->iWidth}},
      {"column", 3, -1, 2, true,
       {sheet->GetCell(0, 2)->iRelativeY - columnHeight, cell->iRelativeX,
        last->iRelativeY + last->iHeight, cell->iRelativeX + cell->iWidth}},
      {"row past the end", 2, 3, -1, false, {}},
      {"none", 0, 1, 1, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fields are set directly so that row 3, one past the last of three rows, gets as far as
    // the frame's layout. Setting them this way needs the changed flag below as well, or the frame
    // would keep its old bounds.
    sheet->SelectionType = c.type;
    sheet->iSelectedRow = c.row;
    sheet->iSelectedColumn = c.column;
    sheet->bSelectionFrameChanged = true;
    Frame();
    const RGUIShape& frame = sheet->GetSelectionFrame();
    EXPECT_EQ(frame.pathFill.IsVisible(), c.shown);
    // A hidden frame has no bounds worth comparing.
    if (!c.shown) continue;
    // The body lies inside the bounds by the shape's padding (none).
    EXPECT_FLOAT_EQ(frame.ptPosition.x, c.bounds.left);
    EXPECT_FLOAT_EQ(frame.ptPosition.y, c.bounds.top);
    EXPECT_FLOAT_EQ(frame.ptSize.x, c.bounds.right - c.bounds.left);
    EXPECT_FLOAT_EQ(frame.ptSize.y, c.bounds.bottom - c.bounds.top);
  }
}

// ---- Editing ----

TEST_F(SpreadSheetTest, EditingACellDownKeepsItsRowAndColumnAsWideAsTheOthers) {
  // The edited cell is always row 0, column 0. The other cell shares its column in the first case
  // and its row in the second, so it alone sets the least width or height that must remain.
  struct Case {
    const char* name;
    int otherRow;
    int otherColumn;
    std::u16string otherText;
    std::u16string editedText;
  };
  const Case cases[] = {
      {"a wide cell above", 1, 0, u"a rather long line of text in this column", u"x"},
      {"a tall cell beside", 0, 1, u"one\ntwo\nthree\nfour", u"y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet->DeleteLater();
    sheet = new RGUISpreadSheet(true);
    root->AddChild(sheet);
    sheet->SetPosition(20, 20);
    Build(3, 3);
    sheet->SetEditMode(true);
    Frames();
    RGUIControl* other = sheet->GetCell(c.otherRow, c.otherColumn);
    RGUIControl* edited = sheet->GetCell(0, 0);
    // The other cell first gets its text, the edited one a long one too.
    Click(other);
    // Without an active cell the typed text would go nowhere and the size checks would mean
    // nothing, so the test stops here.
    ASSERT_TRUE(other->bActivated);
    Type(c.otherText);
    Click(edited);
    ASSERT_TRUE(edited->bActivated);
    Type(u"a long start that is cut down again\nand\nagain");
    // The sheet starts at x 20, so a click at x 5 falls beside it and ends the edit.
    ClickAt(5, 590);
    Frames();
    // Now down to a short text.
    Click(edited);
    ASSERT_TRUE(edited->bActivated);
    // Backspace and Delete around wherever the click put the caret.
    for (int i = 0; i < 120; ++i) {
      RInputEvent e;
      e.uMessage = 258;
      // Sixty of each are enough wherever the caret is: the long text has 45 characters, so both
      // the part before the caret and the part after it are used up. Extra presses meet an empty
      // side.
      e.uParam = i < 60 ? 8 : 127;
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
    }
    Type(c.editedText);
    EXPECT_EQ(Text(edited), c.editedText);
    ClickAt(5, 590);
    Frames(8);
    // The sizes are compared only once the edit has ended, because the cell has to be back among
    // the others for its row and column to be measured.
    ASSERT_FALSE(edited->bActivated);
    float widest = 0;
    // Row 0 is left out, since the edited cell itself must not set the width it is measured
    // against. The height below skips column 0 for the same reason.
    for (int r = 1; r < 3; ++r) widest = std::max(widest, sheet->GetCell(r, 0)->iWidth);
    float tallest = 0;
    for (int col = 1; col < 3; ++col) tallest = std::max(tallest, sheet->GetCell(0, col)->iHeight);
    EXPECT_GE(edited->iWidth, widest);
    EXPECT_GE(edited->iHeight, tallest);
    // The headers must follow the cells, or they would no longer line up with their column and
    // row.
    EXPECT_GE(sheet->GetColumnHeaderCell(0)->iWidth, widest);
    EXPECT_GE(sheet->GetRowHeaderCell(0)->iHeight, tallest);
    EXPECT_EQ(Text(other), c.otherText);
  }
}

// An empty text takes no space out of edit mode, but stays visible in edit mode so there is
// something to click and fill in. One sheet goes through all cases, with mode and both texts set
// anew each time.
TEST_F(SpreadSheetTest, TheHeaderTakesTheSpaceItsTextsNeed) {
  struct Case {
    const char* name;
    const char16_t* title;
    const char16_t* description;
    bool editMode;
    bool zero;
    bool titleShown;
    bool descriptionShown;
  };
  const Case cases[] = {
      {"both empty", u"", u"", false, true, false, false},
      {"both empty in edit mode", u"", u"", true, false, true, true},
      {"title only", u"Prices", u"", false, false, true, false},
      {"description only", u"", u"per year", false, false, false, true},
      {"both", u"Prices", u"per year", false, false, true, true},
  };
  Build(2, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet->SetEditMode(c.editMode);
    sheet->GetTitle()->SetText(c.title);
    sheet->GetDescription()->SetText(c.description);
    sheet->InvalidateAll(false);
    Frames();
    // Comparing the two truth values checks both directions: the height must be zero where the
    // case says so and must not be zero elsewhere.
    EXPECT_EQ(sheet->GetHeaderHeight() == 0, c.zero);
    EXPECT_EQ(sheet->GetHeaderPanel()->iHeight, sheet->GetHeaderHeight());
    EXPECT_EQ(sheet->GetTitle()->bVisible, c.titleShown);
    EXPECT_EQ(sheet->GetDescription()->bVisible, c.descriptionShown);
    // The column headers sit right under the header.
    EXPECT_EQ(sheet->GetColumnPanel()->iRelativeY, sheet->GetHeaderHeight());
    const RGUIEditTextMultiline* shown = c.titleShown ? sheet->GetTitle() : sheet->GetDescription();
    // The exact sizes are checked only when a single text is visible out of edit mode, the one
    // situation in which shown is the whole content of the header.
    if (!c.zero && !c.editMode && !(c.titleShown && c.descriptionShown)) {
      const float h = shown->GetTextHeight();
      EXPECT_FLOAT_EQ(shown->iRelativeY, h / 2);
      // Half a text height lies above the text box and half below it. With a text height of 20 and
      // a box of 24, the box starts at 10 and the header is 44 high.
      EXPECT_FLOAT_EQ(sheet->GetHeaderHeight(), h + shown->iHeight);
    }
  }
}

// ---- XML ----

TEST_F(SpreadSheetTest, TheElementNamesItsPartsAndLoadsOutOfEditMode) {
  Build(3, 2);
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // The text encodes the position, so row 1, column 2 holds 12, and swapped rows and columns
      // would show up after loading.
      sheet->GetCell(r, c)->SetText(RStringUtils::Int64ToString(10 * r + c).c_str());
    }
  }
  sheet->GetTitle()->SetText(u"Title here");
  sheet->SetEditMode(true);
  sheet->SetSelectionType(2);
  Frames();
  std::unique_ptr<RXMLTag> tag(sheet->SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"SpreadSheet");
  EXPECT_EQ(tag->GetAttributeInt(u"ctControlType", 0), 92);
  EXPECT_TRUE(tag->GetAttributeBool(u"bEditMode", false));
  EXPECT_EQ(tag->GetAttributeInt(u"SelectionType", 0), 2);
  // Panels in the order they must be saved. The header panel holds title and description, the
  // spacer nothing, and 3 columns by 2 rows make 6 cells.
  const struct {
    const char16_t* component;
    size_t children;
  } parts[] = {{u"pHeaderPanel", 2},
               {u"pSpacerPanel", 0},
               {u"pColumnPanel", 3},
               {u"pRowPanel", 2},
               {u"pCellPanel", 6}};
  std::vector<std::u16string> components;
  for (size_t i = 0; i < tag->GetChildCount(); ++i) {
    const RXMLTag* child = tag->GetChildAt(i);
    if (child->GetName() != u"Panel") continue;
    const std::u16string* component = child->GetAttribute(u"Component");
    // A panel without the attribute is kept as an empty name, so it fails the comparison below
    // instead of being passed over.
    components.push_back(component ? *component : u"");
  }
  ASSERT_EQ(components.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(Narrow(parts[i].component));
    EXPECT_EQ(components[i], parts[i].component);
    const RXMLTag* part = tag->FindChildByAttribute(u"Panel", u"Component", parts[i].component);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetChildCount(), parts[i].children);
    for (size_t k = 0; k < part->GetChildCount(); ++k) {
      EXPECT_EQ(part->GetChildAt(k)->GetName(), u"EditTextMultiline");
    }
  }

  auto* loaded = static_cast<RGUISpreadSheet*>(CreateControlFromXml(tag.get(), nullptr, true));
  ASSERT_NE(loaded, nullptr);
  root->AddChild(loaded);
  // The element was saved with edit mode on and selection type 2, as checked above, yet loading
  // resets both.
  EXPECT_FALSE(loaded->GetEditMode());
  EXPECT_EQ(loaded->GetSelectionType(), 0);
  EXPECT_FALSE(loaded->GetAddRowButton()->bVisible);
  EXPECT_EQ(loaded->GetColumnCount(), 3);
  EXPECT_EQ(loaded->GetRowCount(), 2);
  EXPECT_EQ(Text(loaded->GetTitle()), u"Title here");
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(Text(loaded->GetCell(r, c)), RStringUtils::Int64ToString(10 * r + c));
    }
  }
  // The loaded cells report to the loaded sheet.
  auto* cell = dynamic_cast<RGUIEditTextMultiline*>(loaded->GetCell(1, 1));
  ASSERT_NE(cell, nullptr);
  // Clicks in a loaded cell must reach the loaded sheet, so the receiver is set on loading.
  // Read-only follows from the sheet being out of edit mode.
  EXPECT_EQ(cell->pReceiver, loaded);
  EXPECT_EQ(cell->iClickedId, 406);
  EXPECT_TRUE(cell->bReadOnly);
}

TEST_F(SpreadSheetTest, ACraftedFileGetsExactlyRowsTimesColumnsCells) {
  struct Case {
    int cellsInFile;
    bool foreignCell;  // one cell of a type nothing makes
  };
  // Three column and three row headers call for 9 cells. With 7 in the file two empty ones are
  // added, with 12 the last three are dropped, and with 0 all nine are made. The foreign cell is
  // discarded and the gap closes, so the empty one comes last.
  const Case cases[] = {{7, false}, {12, false}, {0, false}, {9, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cellsInFile) + (c.foreignCell ? " with a foreign one" : ""));
    std::u16string cells;
    for (int i = 0; i < c.cellsInFile; ++i) {
      const bool foreign = c.foreignCell && i == 4;
      cells += foreign ? u"<Control ctControlType=\"91\"/>"
                       : u"<EditTextMultiline ctControlType=\"42\"><Text>c" +
                             RStringUtils::Int64ToString(i) + u"</Text></EditTextMultiline>";
    }
    std::u16string headers[2];
    for (int i = 0; i < 3; ++i) {
      headers[0] += u"<EditTextMultiline ctControlType=\"42\" iWidth=\"70\" iHeight=\"40\"/>";
      headers[1] += u"<EditTextMultiline ctControlType=\"42\" iWidth=\"90\" iHeight=\"40\"/>";
    }
    const std::u16string text =
        u"<SpreadSheet ctControlType=\"92\" iWidth=\"400\" iHeight=\"300\">"
        u"<Panel ctControlType=\"7\" Component=\"pColumnPanel\">" +
        headers[0] + u"</Panel><Panel ctControlType=\"7\" Component=\"pRowPanel\">" + headers[1] +
        u"</Panel><Panel ctControlType=\"7\" Component=\"pCellPanel\">" + cells +
        u"</Panel></SpreadSheet>";
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(text));
    auto* loaded =
        static_cast<RGUISpreadSheet*>(CreateControlFromXml(&document.GetRoot(), nullptr, true));
    ASSERT_NE(loaded, nullptr);
    root->AddChild(loaded);
    EXPECT_EQ(loaded->GetCellPanel()->GetChildCount(), 9);
    loaded->Update();  // lays out every cell of the table
    for (int i = 0; i < 9; ++i) {
      RGUIControl* cell = loaded->GetCell(i / 3, i % 3);
      ASSERT_NE(cell, nullptr);
      std::u16string want;
      // Behind the foreign cell the file runs one ahead of the table: cell 4 shows c5 and cell 7
      // shows c8. Cell 8 would need index 9, which the file lacks, so it is empty.
      const int fileIndex = c.foreignCell && i >= 4 ? i + 1 : i;
      if (fileIndex < c.cellsInFile && !(c.foreignCell && fileIndex == 4)) {
        want = u"c" + RStringUtils::Int64ToString(fileIndex);
      }
      EXPECT_EQ(Text(cell), want) << "cell " << i;
      EXPECT_EQ(cell->ctControlType, 42);
      // The column header decides the width, for cells from the file and for added ones alike.
      EXPECT_EQ(cell->iWidth, loaded->GetColumnHeaderCell(i % 3)->iWidth);
    }
    loaded->DeleteLater();
  }
}

// Headers without their cells are not padded past 10,000 empty cells:
// the rows whose cells are missing are dropped instead.
TEST_F(SpreadSheetTest, HeadersWithoutCellsDoNotGrowIntoMillionsOfCells) {
  // The headers ask for 300 x 300, or 90,000 cells, while the file holds one.
  std::u16string columns, rows;
  for (int i = 0; i < 300; ++i) {
    columns += u"<EditTextMultiline ctControlType=\"42\"/>";
    rows += u"<EditTextMultiline ctControlType=\"42\"/>";
  }
  const std::u16string text =
      u"<SpreadSheet ctControlType=\"92\"><Panel ctControlType=\"7\" Component=\"pColumnPanel\">" +
      columns + u"</Panel><Panel ctControlType=\"7\" Component=\"pRowPanel\">" + rows +
      u"</Panel><Panel ctControlType=\"7\" Component=\"pCellPanel\">"
      u"<EditTextMultiline ctControlType=\"42\"><Text>kept</Text></EditTextMultiline>"
      u"</Panel></SpreadSheet>";
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(text));
  auto* loaded =
      static_cast<RGUISpreadSheet*>(CreateControlFromXml(&document.GetRoot(), nullptr, true));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetColumnCount(), 300);
  // One cell from the file plus at most 10,000 added ones fill 10,001 / 300 = 33 whole rows. That
  // makes 9,900 cells, and the remaining 267 rows are dropped.
  EXPECT_EQ(loaded->GetRowCount(), (1 + 10000) / 300);
  EXPECT_EQ(loaded->GetCellPanel()->GetChildCount(), loaded->GetRowCount() * 300);
  EXPECT_EQ(Text(loaded->GetCell(0, 0)), u"kept");
  loaded->DeleteLater();
}

// ---- Copies ----

TEST_F(SpreadSheetTest, ACloneHasTheCellsAndReportsToItself) {
  Build(2, 2);
  sheet->GetCell(1, 0)->SetText(u"copied");
  RGUIControl* clone = CloneControl(sheet, true);
  ASSERT_NE(clone, nullptr);
  root->AddChild(clone);
  auto* copy = dynamic_cast<RGUISpreadSheet*>(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetColumnCount(), 2);
  EXPECT_EQ(copy->GetRowCount(), 2);
  EXPECT_EQ(Text(copy->GetCell(1, 0)), u"copied");
  for (int i = 0; i < 4; ++i) {
    auto* cell = dynamic_cast<RGUIEditTextMultiline*>(copy->GetCellPanel()->GetChild(i));
    ASSERT_NE(cell, nullptr);
    // A copied cell that kept the source's receiver would report its clicks to the original sheet.
    EXPECT_EQ(cell->pReceiver, copy);
  }
  EXPECT_EQ(copy->GetTitle()->pReceiver, copy);
}

}  // namespace
