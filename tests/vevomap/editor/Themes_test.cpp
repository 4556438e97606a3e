// The map's theme in the editor, driven through the theme list as a user
// drives it: live previews that leave nothing behind, an accepted theme as
// one undo step that undo and redo restore in the map's stored form, the
// panel that follows a preview, and ids that name no theme.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ThemeTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RVevoMapThemeChange.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"

namespace {

struct MapSize {
  const char* name;
  int nodes;
};
// 900 nodes reach six levels, as deep as the theme's per-level styles go.
const MapSize kSizes[] = {{"20 nodes", 20}, {"900 nodes", 900}};

class ThemesBySize : public ThemeTest, public ::testing::WithParamInterface<MapSize> {};

TEST_P(ThemesBySize, PreviewsClosedWithoutAChoiceLeaveTheMapAsItWas) {
  BuildMap(GetParam().nodes);
  const std::string before = State();
  const int index = editor->GetCurrentIndex();
  OpenList();
  // A palette theme, a theme with its own layout and a dark one.
  for (int theme : {2, 12, 1}) {
    Tap(theme);
    EXPECT_EQ(editor->mapTheme, theme);
    EXPECT_NE(State(), before) << theme;
  }
  // Escape closes the panel on top, then the list without a choice.
  for (int i = 0; i < 3 && List(); ++i) {
    Escape();
    Run(3);
  }
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(editor->pendingThemeSnapshot, nullptr);
  EXPECT_EQ(editor->GetCurrentIndex(), index);
  EXPECT_FALSE(editor->Undo());
  Run(3);
  EXPECT_EQ(State(), before);
}

TEST_P(ThemesBySize, AnAcceptedThemeIsOneStepThatUndoAndRedoRestore) {
  BuildMap(GetParam().nodes);
  const std::string before = State();
  const int index = editor->GetCurrentIndex();
  OpenList();
  Tap(5);
  Tap(13);
  TapOutside();
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(editor->mapTheme, 13);
  EXPECT_EQ(editor->GetCurrentIndex(), index + 1);
  EXPECT_EQ(editor->pendingThemeSnapshot, nullptr);
  Run(3);
  const std::string after = State();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("mapTheme=\"13\""), std::string::npos);

  ASSERT_TRUE(editor->Undo());
  Run(3);
  EXPECT_EQ(editor->mapTheme, 0);
  EXPECT_EQ(State(), before);
  ASSERT_TRUE(editor->Redo());
  Run(3);
  EXPECT_EQ(editor->mapTheme, 13);
  EXPECT_EQ(State(), after);
}

INSTANTIATE_TEST_SUITE_P(Maps, ThemesBySize, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::to_string(info.param.nodes); });

// More than titles: body texts inside and outside a node, a check box, a
// line with a text and a second top-level node. Previews closed without a choice, and an accepted theme's undo and
// redo, bring the stored form back exactly (the line's text too, which
// the theme's colours reach).
TEST_F(ThemeTest, ContentBesideTitlesComesBackFromPreviewsAndUndo) {
  BuildMap(20);
  using CI = RVevoMapContentInsertion;
  ASSERT_NE(CI::AddBodyText(nodes[2], u"Body inside", true, false), nullptr);
  ASSERT_NE(CI::AddBodyText(nodes[2], u"Body outside", false, false), nullptr);
  ASSERT_NE(CI::AddCheckBoxDialog(nodes[5], u"Task", true, false, false), nullptr);
  RGUIVevoMapConnection* line = nodes[6]->GetParentConnection();
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->GetLabel(), nullptr);
  line->GetLabel()->SetText(u"Line text");
  RGUIVevoMapNode* second = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  second->SetTitleText(u"Second", nullptr);
  second->SetPosition(1200, 300);
  RGUIVevoMapNode* under = editor->AddNode(second, new RGUIVevoMapNode(true), true, false, -1);
  under->SetTitleText(u"Under", nullptr);
  editor->OrderCanvasChildren();
  editor->DeselectAll(true, true, true, false);
  for (RGUIVevoMapNode* node : {second, under}) node->LayoutContent(false, false);
  line->GetLabel()->Update();
  Run(12);
  const std::string before = State();

  OpenList();
  for (int theme : {12, 21, 2}) Tap(theme);
  for (int i = 0; i < 3 && List(); ++i) {
    Escape();
    Run(3);
  }
  ASSERT_EQ(List(), nullptr);
  Run(3);
  EXPECT_EQ(State(), before);

  OpenList();
  Tap(2);
  Tap(21);
  TapOutside();
  ASSERT_EQ(editor->mapTheme, 21);
  Run(3);
  const std::string after = State();
  EXPECT_NE(after, before);
  ASSERT_TRUE(editor->Undo());
  Run(3);
  EXPECT_EQ(State(), before);
  ASSERT_TRUE(editor->Redo());
  Run(3);
  EXPECT_EQ(State(), after);
}

// What follows a preview: the palette panel for themes that allow palettes
// (the layout direction panel of layout themes is not part of the program),
// with "Refresh Colors" only when some node has a colour of its own.
TEST_F(ThemeTest, APreviewOpensThePalettePanelOnlyForPaletteThemes) {
  struct Case {
    int theme;
    bool forced;
    bool panel;
  };
  const Case cases[] = {{0, false, true}, {4, true, true},   {9, false, true},
                        {10, false, false}, {17, true, false}, {24, false, false},
                        {25, true, false}};
  BuildMap(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    nodes[3]->bForceColor = c.forced;
    OpenList();
    Tap(c.theme);
    ASSERT_EQ(Panel() != nullptr, c.panel);
    if (c.panel) {
      RGUIButton* title = Panel()->GetTitleButton();
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->bVisible, c.forced);
      if (c.forced) {
        EXPECT_EQ(std::u16string(title->GetText()), u"Refresh Colors");
        // Its tap refreshes the colours under the previewed theme.
        nodes[3]->cBackgroundColor = RColorRGBA(1, 2, 3, 255);
        EXPECT_TRUE(Send(3046, Panel()));
        EXPECT_FALSE(nodes[3]->bForceColor);
        EXPECT_NE(nodes[3]->cBackgroundColor, RColorRGBA(1, 2, 3, 255));
      }
    }
    TapOutside();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(editor->mapTheme, c.theme);
    EXPECT_EQ(editor->GetCurrentIndex(), 1);
    nodes[3]->bForceColor = false;
    ASSERT_TRUE(editor->Undo());
    Run(2);
  }
}

// The panel's answers: back restores the opening state and keeps it for the
// next preview; apply records one step and closes everything; a close of
// the panel alone leaves the preview.
TEST_F(ThemeTest, ThePanelsAnswersGoBackApplyOrClose) {
  BuildMap(20);
  const std::string before = State();
  const int index = editor->GetCurrentIndex();
  OpenList();
  Tap(3);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Send(120000 + 3, Panel()));
  Run(2);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_NE(List(), nullptr);
  EXPECT_NE(editor->pendingThemeSnapshot, nullptr);
  EXPECT_EQ(State(), before);

  Tap(6);
  EXPECT_TRUE(Send(130000 + 6, Panel()));
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(editor->mapTheme, 6);

  Tap(7);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_TRUE(Send(110000 + 7, Panel()));
  Run(2);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(editor->mapTheme, 7);
  EXPECT_EQ(editor->GetCurrentIndex(), index + 1);
  EXPECT_EQ(editor->pendingThemeSnapshot, nullptr);
  ASSERT_TRUE(editor->Undo());
  Run(3);
  EXPECT_EQ(State(), before);
}

// Previews of Simple Tree keep the map's background (its own is none);
// other themes bring theirs. A theme below one node changes neither the
// theme nor the background.
TEST_F(ThemeTest, BackgroundsOfPreviewsAndOfOneNode) {
  BuildMap(20);
  const RColorRGBA mine(12, 34, 56, 255);
  canvas->SetBackgroundColor(mine);
  OpenList();
  Tap(24);
  EXPECT_EQ(canvas->GetBackgroundColor(), mine);
  Tap(1);
  EXPECT_EQ(canvas->GetBackgroundColor(), FindThemeStyle(1).cBackground);
  Tap(25);
  EXPECT_EQ(canvas->GetBackgroundColor(), mine);
  TapOutside();
  EXPECT_EQ(editor->mapTheme, 25);

  canvas->SetBackgroundColor(mine);
  EXPECT_TRUE(RVevoMapThemes::SetTheme(editor, 1, false, true, true, nodes[2]));
  EXPECT_EQ(editor->mapTheme, 25);
  EXPECT_EQ(canvas->GetBackgroundColor(), mine);
}

// Ids that name no built-in theme: refused by SetTheme, not handled in the
// command ranges, and replaced by theme 0 in a recorded state or a file.
TEST_F(ThemeTest, IdsOutsideTheThemesAreRefused) {
  BuildMap(20);
  const std::string before = State();
  for (int id : {-1, 26, 1000}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(RVevoMapThemes::SetTheme(editor, id, true, true, true, nullptr));
  }
  for (int id : {100026, 110026, 120026, 130026, 100100, 139999}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Send(id));
  }
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(editor->CanUndo());

  RVevoMapThemeChange record;
  record.iTheme = 99;
  RVevoMapThemes::ReapplyStyles(editor, &record, true);
  EXPECT_EQ(editor->mapTheme, 0);

  struct FileCase {
    const char* stored;
    int read;
  };
  const FileCase files[] = {{"25", 25}, {"26", 0}, {"-1", 0}, {"4294967296", 0}, {"x", 0}};
  for (const FileCase& f : files) {
    SCOPED_TRACE(f.stored);
    std::string header = HeaderXml();
    const size_t at = header.find("mapTheme=\"");
    ASSERT_NE(at, std::string::npos);
    const size_t end = header.find('"', at + 10);
    header.replace(at + 10, end - at - 10, f.stored);
    const std::string path = TestEnv::MakeTempDir("themes") + "/Header.xml";
    TestEnv::WriteBytes(path, header);
    editor->mapTheme = 3;
    ASSERT_TRUE(ReadMapHeader(editor, RStringUtils::ToUTF16(path)));
    EXPECT_EQ(editor->mapTheme, f.read);
    EXPECT_EQ(editor->themeStyle, FindThemeStyle(f.read));
  }
}

// The list's close and the panels' answers with senders and tapped controls
// that are gone or of another kind.
TEST_F(ThemeTest, GoneOrForeignSendersAreNotFollowed) {
  BuildMap(20);
  const std::string before = State();
  OpenList();
  Tap(2);
  // A close whose sender is no theme list counts as a close without choice.
  auto* stranger = new RGUIButton(true);
  root->AddChild(stranger);
  EXPECT_TRUE(Send(3039, stranger));
  Run(2);
  EXPECT_EQ(List(), nullptr);
  EXPECT_EQ(State(), before);
  EXPECT_FALSE(editor->CanUndo());

  // A preview whose tapped control died opens the panel without an anchor.
  OpenList();
  auto* gone = new RGUIButton(true);
  root->AddChild(gone);
  gone->DeleteLater();
  DeleteQueuedControls();
  EXPECT_TRUE(Send(100000 + 3, nullptr, reinterpret_cast<const char16_t*>(gone)));
  EXPECT_NE(Panel(), nullptr);
  EXPECT_TRUE(Send(110000 + 3, nullptr, reinterpret_cast<const char16_t*>(gone)));
  EXPECT_EQ(editor->mapTheme, 3);
  EXPECT_TRUE(editor->CanUndo());
}

// 11006 and the menu's about entry.
TEST_F(ThemeTest, ReapplyingTheCurrentThemeAndTheVersionMessage) {
  BuildMap(20);
  ASSERT_TRUE(RVevoMapThemes::SetTheme(editor, 4, false, false, true, nullptr));
  Run(2);
  const std::string state = State();
  EXPECT_TRUE(RVevoMapThemes::SetTheme(editor, editor->mapTheme, false, false, false, nullptr));
  Run(2);
  EXPECT_EQ(State(), state);
  EXPECT_TRUE(Send(3052));
}

}  // namespace

namespace {

// A node with colours of its own and notes: a dark theme reaches its notes'
// background too, and undo and redo bring the stored form back exactly.
TEST_F(ThemeTest, NotesColoursOfANodeWithItsOwnColoursComeBackWithUndo) {
  BuildMap(20);
  for (RGUIVevoMapNode* node : {nodes[0], nodes[3]}) {
    node->bForceColor = true;
    node->cBackgroundColor = RColorRGBA{10, 200, 30, 254};
    node->sNotes = u"Notes";
    node->cNotesBackgroundColor = RColorRGBA{250, 240, 10, 254};
  }
  Run(3);
  const std::string before = State();
  OpenList();
  Tap(1);
  TapOutside();
  ASSERT_EQ(editor->mapTheme, 1);
  Run(3);
  const std::string after = State();
  EXPECT_NE(after, before);
  ExpectUndoAndRedo(before, after);
}

// A sub-node that roots a palette of its own: theme previews closed without
// a choice, and an accepted theme undone, leave its schema and the colours
// of its branch as they were.
TEST_F(ThemeTest, ASchemaRootBelowATopLevelNodeSurvivesPreviewsAndUndo) {
  BuildMap(20);
  RColorPalette autumn;
  ASSERT_TRUE(FindColorPalette(autumn, u"autumn"));
  ASSERT_NE(RVevoMapEditorUi::Get().applyColorSchema, nullptr);
  RVevoMapEditorUi::Get().applyColorSchema(nodes[2], BranchSchema(autumn, u"autumn"));
  Run(3);
  const std::string before = State();
  ASSERT_NE(before.find("paletteName=\"autumn\""), std::string::npos);
  PreviewAndClose({2, 12, 1});
  EXPECT_EQ(State(), before);
  OpenList();
  Tap(2);
  Tap(12);
  TapOutside();
  Run(3);
  ExpectUndoAndRedo(before, State());
}

}  // namespace
