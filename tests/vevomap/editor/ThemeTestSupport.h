#pragma once
// The theme tests' fixture: the command-test editor with the colour
// palettes installed, pointer records offered to the top layer (the theme
// list and the palette panel) before the editor, frames that also run the
// top layer, and maps of a given size coloured by a palette. The state of
// a map is compared as its stored form: the Content part and the Header
// part as the writer makes them.
#include <deque>
#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RThemeTables.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapThemeGrid.h"
#include "vevomap/editor/RVevoMapThemes.h"

class ThemeTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    ForgetColorSchemaLists();
    ASSERT_TRUE(InstallColorSchemaList());
    ASSERT_TRUE(FindColorPalette(rainbow, u"rainbow"));
    editor->Enable();
    app.onEvent = [this](const RInputEvent& event) {
      std::vector<RGUIControl*> top = GetTopLayerOrder();
      for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }

  // A tree of count nodes, 3 to 7 sub-nodes a node breadth first, each
  // titled, coloured by the rainbow palette under theme 0 and laid out.
  void BuildMap(int count) {
    RGUIVevoMapNode* top = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    top->SetTitleText(u"Root", nullptr);
    top->SetPosition(300, 300);
    nodes = {top};
    std::deque<RGUIVevoMapNode*> open{top};
    uint32_t seed = 7;
    while (static_cast<int>(nodes.size()) < count && !open.empty()) {
      RGUIVevoMapNode* parent = open.front();
      open.pop_front();
      seed = seed * 1103515245u + 12345u;
      const int children = 3 + static_cast<int>((seed >> 16) % 5);
      for (int i = 0; i < children && static_cast<int>(nodes.size()) < count; ++i) {
        auto* node = editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1);
        node->SetTitleText(u"Node " + RStringUtils::ToUTF16(std::to_string(nodes.size())),
                           nullptr);
        nodes.push_back(node);
        open.push_back(node);
      }
    }
    editor->OrderCanvasChildren();
    RVevoMapColorSchemas::ApplyColorSchema(top, BranchSchema(rainbow, u"rainbow"), true, true,
                                           false, true);
    ASSERT_TRUE(RVevoMapThemes::SetTheme(editor, 0, false, false, true, nullptr));
    RVevoMapColorSchemas::RefreshColorPresets(editor);
    // Settled: every node measured around its content, as a shown map's
    // nodes are.
    for (RGUIVevoMapNode* node : nodes) node->LayoutContent(false, false);
    Run(12);
  }

  // Frames as the shell runs them: the top layer's queue, the posted
  // messages, the editor's frame, then the top layer's controls.
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      editor->Update();
      editor->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }

  std::string HeaderXml() {
    const std::string path = TestEnv::MakeTempDir("themes") + "/Header.xml";
    EXPECT_TRUE(WriteMapHeader(editor, RStringUtils::ToUTF16(path)));
    return TestEnv::ReadBytes(path);
  }
  // The stored form of the whole map, but the time of its last change.
  std::string State() {
    std::string header = HeaderXml();
    const size_t at = header.find(" tModificationTime=\"");
    if (at != std::string::npos) header.erase(at, header.find('"', at + 20) + 1 - at);
    return header + "\n----\n" + MapXml();
  }

  RVevoMapThemeGrid* List() {
    RGUIContextMenu* list = editor->pThemeList;
    return list && IsControlAlive(list, RGUIContextMenu::kType) && list->IsOpen()
               ? static_cast<RVevoMapThemeGrid*>(list)
               : nullptr;
  }
  RGUIPaletteSelectionDlg* Panel() {
    RGUIPaletteSelectionDlg* panel = editor->pThemePalettePanel;
    return panel && IsControlAlive(panel) && panel->IsOpen() ? panel : nullptr;
  }
  // Opens the theme list as its menu entry does.
  void OpenList() {
    ASSERT_TRUE(Send(3038));
    Run(2);
    ASSERT_NE(List(), nullptr);
  }
  // Taps the theme's thumbnail in the open list.
  void Tap(int theme) {
    RVevoMapThemeGrid* list = List();
    ASSERT_NE(list, nullptr);
    int index = -1;
    for (size_t i = 0; i < vecThemeOrder.size(); ++i)
      if (vecThemeOrder[i] == theme) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    RGUIButton* button = list->GetButton(index);
    ASSERT_NE(button, nullptr);
    // Scrolled into view first, as a user would.
    list->ScrollToControl(button, 0, 0, 0, 0, true, false, false, false, false, 1.0f, false,
                          false);
    Run(2);
    const RRectF r = button->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    Press(x, y);
    Release(x, y);
    Run(2);
  }
  // A tap on the map far from the list and the panel.
  void TapOutside() {
    Press(700, 720);
    Release(700, 720);
    Run(3);
  }
  // The palette's schema coloured by branch, lines too.
  static RColorSchema BranchSchema(const RColorPalette& palette, const std::u16string& name) {
    RColorSchema schema;
    schema.paletteName = name;
    schema.groups = palette.groups;
    schema.cThemeBackColors = palette.cThemeBackColors;
    schema.type = 3;
    schema.con = 1;
    return schema;
  }
  // Previews of the themes, then Escape until the list is closed without a
  // choice.
  void PreviewAndClose(std::initializer_list<int> themes) {
    OpenList();
    for (int theme : themes) Tap(theme);
    for (int i = 0; i < 3 && List(); ++i) {
      Escape();
      Run(3);
    }
    ASSERT_EQ(List(), nullptr);
    Run(3);
  }
  // Undo gives the state before back and redo the state after, twice.
  void ExpectUndoAndRedo(const std::string& before, const std::string& after) {
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(editor->Undo());
      Run(3);
      EXPECT_EQ(State(), before) << round;
      ASSERT_TRUE(editor->Redo());
      Run(3);
      EXPECT_EQ(State(), after) << round;
    }
  }

  RColorPalette rainbow;
  std::vector<RGUIVevoMapNode*> nodes;
};
