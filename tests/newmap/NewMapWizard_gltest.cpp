// The new-map wizard on the home screen at 1200 x 800, driven through the
// input ring with real frames: opened from the list's New Map prompt, its
// layout step (eleven schemas, the second chosen, "Left-Right" checked)
// and its palette step ("New Palette", then the palettes) pictured Day and
// Night, a blank map finished from the preview; "Skip", a name that got
// taken meanwhile, and maps made from template files (copied, opened, then
// saved; an empty or unreadable template keeps the wizard).
#include "cloud/RActiveDownloads.h"
#include "library/LocalListSheet.h"

#include "gui/core/RGUICheckBox.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "text/RGUIEditTextSingleline.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/content/RGUIImageView.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "newmap/RTemplateFiles.h"
#include "foundation/RXMLDocument.h"
#include "styles/RColorSchemaList.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

using Wizard = RGUIVevoMapWizard;

int IdOf(RGUIControl* item) {
  auto* button = dynamic_cast<RGUIButton*>(item);
  return button ? button->iCommandId : 0;
}

// Records the wizard's answers (50 to 52) with their texts; the editor's
// own returns (95 to 97) come here too and are left out.
class Answers : public RGUIControl {
 public:
  Answers() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    if (id < 50 || id > 52) return true;
    ids.push_back(id);
    texts.push_back(data1 ? static_cast<const char16_t*>(data1) : u"");
    return true;
  }
  std::vector<int> ids;
  std::vector<std::u16string> texts;
};

class NewMapWizardSheet : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    // The program writes the built-in palettes out at its start.
    ASSERT_TRUE(InstallColorSchemaList());
  }
  // The gallery's pictures wait for their uploads, which frames take.
  void TearDown() override {
    FramesUntil([] { return RJobRunner::GetJobCount() == 0; });
    LocalListSheet::TearDown();
  }
  Wizard* Wz() const { return view->GetWizard(); }
  RGUIVevoMapEditor* Editor() const { return view->editor; }

  // The list's New Map prompt answered with the name; the wizard opens and
  // builds its layouts.
  void OpenFromPrompt(const char16_t* name) {
    Click(Page()->GetNewMapButton());
    RGUIInputDialog* dialog = Page()->GetInputDialog();
    ASSERT_TRUE(dialog != nullptr && dialog->IsOpen());
    dialog->GetEditBox(0)->SetText(name);
    Click(dialog->GetOkButton());
    ASSERT_TRUE(Wz()->IsOpen());
    ASSERT_TRUE(FramesUntil([&] { return !Wz()->IsBusy(); }));
    Frames(30);
  }
  // The wizard shown by hand for a receiver of the test's own.
  void OpenFor(Answers* answers, const char16_t* name) {
    Wz()->Show(Editor(), RStringUtils::ToUTF16(maps), name, 50, 51, 52, 95, 96, 97, answers);
    ASSERT_TRUE(Wz()->IsOpen());
    ASSERT_TRUE(FramesUntil([&] { return !Wz()->IsBusy(); }));
    Frames(10);
  }
  ImageProbe::Picture Shot(const std::string& name) {
    std::vector<RGUIControl*> layer = {view};
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible) layer.push_back(c);
    }
    ImageProbe::Picture p = DrawSheet(layer, 10);
    Save(p, "NewMapWizard_" + name);
    return p;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static RRectF Rect(RGUIControl* control) { return control->GetScreenRect(true, false); }
  bool EditorIdle() const { return !Editor()->IsBusy() && RJobRunner::GetJobCount() == 0; }
  void LeaveEditor() {
    ASSERT_TRUE(FramesUntil([&] { return EditorIdle(); }));
    Editor()->LeaveEditor();
    ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
  }
};

TEST_F(NewMapWizardSheet, BothStepsAsTheUserClicksThroughThem) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    const std::string name = N(skin);
    fs::remove_all(maps);
    fs::create_directories(maps);
    BuildAtRoot(skin);
    // The user's own palettes (a copy of the built-in list) at Night.
    const bool userPalettes = std::u16string(skin) == u"Night";
    if (userPalettes) {
      RXMLDocument list;
      ASSERT_TRUE(LoadColorSchemaListXml(list, false));
      ASSERT_TRUE(SaveUserColorSchemaList(list));
    }
    const RGUIColorManager& colours = RGUIColorManager::GetInstance();
    ASSERT_NO_FATAL_FAILURE(OpenFromPrompt(skin));

    // Step 0: eleven schemas, the second chosen and previewed, "Left-Right".
    const std::vector<RGUIControl*> layouts = Wz()->GetChoiceItems();
    ASSERT_EQ(layouts.size(), 11u);
    for (size_t i = 0; i < layouts.size(); ++i)
      EXPECT_EQ(IdOf(layouts[i]), Wizard::kLayoutBase + int(i)) << i;
    EXPECT_EQ(Wz()->GetSelectedLayout(), 1);
    EXPECT_EQ(Wz()->GetLayoutType(), 1);
    EXPECT_TRUE(Wz()->GetDirectionRadio(5)->IsChecked());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Wz()->GetDirectionRadio(i)->IsChecked()) << i;
    RGUIVevoMapNode* root = Wz()->GetShownPreview()->GetFirstTopLevelNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetSubNodeCount(), 4);
    EXPECT_TRUE(Wz()->GetSkipButton()->bVisible);
    EXPECT_FALSE(Wz()->GetBlankMapBox()->bVisible);
    EXPECT_TRUE(SnapshotDrawingEnabled());
    const ImageProbe::Picture step0 = Shot("Step0_" + name);
    // The chosen schema's canvas shows skin colour 5, the preview's skin
    // colour 2 around a drawn map.
    EXPECT_GT(CountNear(step0, Rect(layouts[1]), colours.GetColor(4), 10), 300);
    const RRectF preview = Rect(Wz()->GetShownPreview());
    const int area = int((preview.right - preview.left) * (preview.bottom - preview.top));
    EXPECT_GT(CountNear(step0, preview, colours.GetColor(1), 10), area / 3);
    EXPECT_LT(CountNear(step0, preview, colours.GetColor(1), 10), area - 500);
    // The right button in skin colour 6, the left one in skin colour 1.
    EXPECT_GT(CountNear(step0, Rect(Wz()->GetRightButton()), colours.GetColor(5), 12), 300);

    // Step 1 through "Next": "New Palette", then the built-in palettes; the
    // first applied; snapshot drawing off.
    Click(Wz()->GetRightButton());
    ASSERT_EQ(Wz()->GetStep(), 1);
    ASSERT_TRUE(FramesUntil([&] { return !Wz()->IsBusy(); }));
    Frames(30);
    // "New Palette", the user's palettes, then the built-in ones.
    const std::vector<RGUIControl*> palettes = Wz()->GetChoiceItems();
    ASSERT_GT(palettes.size(), 2u);
    EXPECT_EQ(IdOf(palettes[0]), Wizard::kNewPalette);
    const size_t users = userPalettes ? (palettes.size() - 1) / 2 : 0;
    for (size_t i = 1; i < palettes.size(); ++i) {
      const int expected = i <= users ? Wizard::kUserPaletteBase + int(i) - 1
                                      : Wizard::kBuiltInPaletteBase + int(i - users) - 1;
      EXPECT_EQ(IdOf(palettes[i]), expected) << i;
    }
    EXPECT_EQ(Wz()->GetSelectedBuiltInPalette(), 0);
    EXPECT_FALSE(SnapshotDrawingEnabled());
    EXPECT_TRUE(Wz()->GetBlankMapBox()->bVisible);
    EXPECT_FALSE(Wz()->GetSkipButton()->bVisible);
    EXPECT_TRUE(Wz()->GetThemeButton()->bVisible);
    Shot("Step1_" + name);

    // A theme from the theme menu is stored and previewed; "Back" shows
    // theme 0 again but keeps the stored choice.
    Click(Wz()->GetThemeButton());
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 26);
    for (int i = 0; i < 26; ++i)
      EXPECT_EQ(MenuPeek::Item(menu, i).iCommand, Wizard::kThemeBase + vecThemeOrder[size_t(i)]);
    // The entry's command as the menu sends it.
    RInput::PostMessageFrom(Wz(), Wizard::kThemeBase + 4, menu);
    RGUIContextMenu::CloseAllContextMenus();
    Frames(4);
    EXPECT_EQ(RSettings::GetInt(u"App", u"Wizard", u"iLastSelectedTheme", -1), 4);
    EXPECT_EQ(Wz()->GetShownPreview()->mapTheme, 4);
    Click(Wz()->GetLeftButton());
    EXPECT_EQ(Wz()->GetStep(), 0);
    EXPECT_EQ(Wz()->GetShownPreview()->mapTheme, 0);
    EXPECT_EQ(RSettings::GetInt(u"App", u"Wizard", u"iLastSelectedTheme", -1), 4);
    ASSERT_TRUE(FramesUntil([&] { return !Wz()->IsBusy(); }));
    Click(Wz()->GetRightButton());
    ASSERT_TRUE(FramesUntil([&] { return !Wz()->IsBusy(); }));
    Frames(10);
    EXPECT_EQ(Wz()->GetShownPreview()->mapTheme, 4);

    // "Blank Map", then "Finish": the map keeps its root only.
    Click(Wz()->GetBlankMapBox());
    EXPECT_TRUE(Wz()->IsBlankMap());
    Click(Wz()->GetRightButton());
    EXPECT_FALSE(Wz()->IsOpen());
    EXPECT_TRUE(SnapshotDrawingEnabled());
    ASSERT_TRUE(Editor()->IsShown());
    EXPECT_EQ(N(Editor()->GetDocumentPath()), maps + "/" + name + ".nodl");
    ASSERT_EQ(Editor()->GetTopLevelNodesInOrder().size(), 1u);
    EXPECT_EQ(Editor()->GetTopLevelNodesInOrder()[0]->GetSubNodeCount(), 0);
    ASSERT_NO_FATAL_FAILURE(LeaveEditor());
    EXPECT_TRUE(fs::exists(maps + "/" + name + ".nodl"));
  }
}

TEST_F(NewMapWizardSheet, SkipAndANameTakenMeanwhile) {
  BuildAtRoot(u"Day");
  Answers answers;
  ASSERT_NO_FATAL_FAILURE(OpenFor(&answers, u"Plan"));
  // "Up" is stored by name and lays out the items and the preview anew.
  Click(Wz()->GetDirectionRadio(0));
  EXPECT_EQ(Wz()->GetLayoutDirection(), 1);
  EXPECT_EQ(RSettings::GetInt(u"App", u"Wizard", u"layoutDirection", 6), 1);
  EXPECT_EQ(Wz()->GetShownPreview()->GetFirstTopLevelNode()->eSubNodeLayoutDirection, 1);
  EXPECT_EQ(Wizard::ItemEditor(Wz()->GetChoiceItems()[3])
                ->GetFirstTopLevelNode()
                ->eSubNodeLayoutDirection,
            1);
  Click(Wz()->GetDirectionRadio(5));
  // Made behind the wizard's back: the new map takes the counter.
  PutMap(maps + "/Plan.nodl");
  Click(Wz()->GetSkipButton());
  EXPECT_FALSE(Wz()->IsOpen());
  EXPECT_EQ(answers.ids, std::vector<int>{52});
  EXPECT_EQ(N(Editor()->GetDocumentPath()), maps + "/Plan (2).nodl");
  ASSERT_NO_FATAL_FAILURE(LeaveEditor());
  EXPECT_TRUE(fs::exists(maps + "/Plan (2).nodl"));

  // Escape at step 0 cancels.
  answers.ids.clear();
  ASSERT_NO_FATAL_FAILURE(OpenFor(&answers, u"Other"));
  Escape();
  EXPECT_FALSE(Wz()->IsOpen());
  EXPECT_EQ(answers.ids, std::vector<int>{50});

  // Without a live editor nothing opens: the caller hears the cancel.
  answers.ids.clear();
  Wz()->Show(nullptr, W(maps), u"Other", 50, 51, 52, 95, 96, 97, &answers);
  EXPECT_FALSE(Wz()->IsOpen());
  Frames(2);
  EXPECT_EQ(answers.ids, std::vector<int>{50});
}

TEST_F(NewMapWizardSheet, ATemplateIsCopiedOpenedAndSavedOnceItsOpenEnded) {
  BuildAtRoot(u"Day");
  const std::string folder = TestEnv::MakeTempDir("templates");
  const std::string good = folder + "/Simple.nodl";
  PutMap(good);
  const std::string empty = folder + "/Empty.nodl";
  Put(empty, "");
  const std::string broken = folder + "/Broken.nodl";
  Put(broken, "not a map at all");
  Answers answers;

  // An empty template copies nothing worth opening: the wizard stays.
  ASSERT_NO_FATAL_FAILURE(OpenFor(&answers, u"Trip"));
  RInput::PostMessageFromStr(Wz(), Wizard::kTemplateActivated, nullptr, W(empty));
  Frames(4);
  EXPECT_TRUE(Wz()->IsOpen());
  EXPECT_TRUE(answers.ids.empty());
  EXPECT_FALSE(fs::exists(maps + "/Trip.nodl"));
  EXPECT_FALSE(Editor()->IsShown());

  // One still being downloaded is not whole yet: the wizard stays.
  RegisterActiveDownload(W(good));
  RInput::PostMessageFromStr(Wz(), Wizard::kTemplateActivated, nullptr, W(good));
  Frames(4);
  UnregisterActiveDownload(W(good));
  EXPECT_TRUE(Wz()->IsOpen());
  EXPECT_TRUE(answers.ids.empty());
  EXPECT_FALSE(fs::exists(maps + "/Trip.nodl"));

  // A good one: copied under the new name, opened, shown, then saved.
  RInput::PostMessageFromStr(Wz(), Wizard::kTemplateActivated, nullptr, W(good));
  Frames(2);
  EXPECT_FALSE(Wz()->IsOpen());
  ASSERT_EQ(answers.ids, std::vector<int>{51});
  EXPECT_EQ(N(answers.texts[0]), maps + "/Trip.nodl");
  ASSERT_TRUE(FramesUntil([&] { return EditorIdle() && !Wz()->HasPendingTemplateSave(); }));
  EXPECT_EQ(N(Editor()->GetDocumentPath()), maps + "/Trip.nodl");
  EXPECT_EQ(Editor()->GetTopLevelNodesInOrder().size(), 1u);
  EXPECT_TRUE(ArchiveTest(W(maps + "/Trip.nodl")));
  // Written by the editor's save, not the template's bytes left as copied.
  EXPECT_NE(Bytes(maps + "/Trip.nodl"), Bytes(good));
  ASSERT_NO_FATAL_FAILURE(LeaveEditor());

  // A template that does not open: its copy is not overwritten by an empty
  // map saved under the new name.
  answers.ids.clear();
  answers.texts.clear();
  ASSERT_NO_FATAL_FAILURE(OpenFor(&answers, u"Trip"));
  RInput::PostMessageFromStr(Wz(), Wizard::kTemplateActivated, nullptr, W(broken));
  Frames(2);
  ASSERT_EQ(answers.ids, std::vector<int>{51});
  EXPECT_EQ(N(answers.texts[0]), maps + "/Trip (2).nodl");
  ASSERT_TRUE(FramesUntil([&] { return EditorIdle() && !Wz()->HasPendingTemplateSave(); }));
  EXPECT_EQ(Bytes(maps + "/Trip (2).nodl"), "not a map at all");
}

}  // namespace

// The Templates tab without a web location: the built-in templates at
// once, pictured Day and Night; a click on a tile and "Create" make the
// new map from its file.
TEST_F(NewMapWizardSheet, TheTemplatesTabShowsTheBuiltInTemplatesAtOnce) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    fs::remove_all(N(RTemplateFiles::GetLocalFolder()));
    BuildAtRoot(skin);
    Answers answers;
    ASSERT_NO_FATAL_FAILURE(OpenFor(&answers, skin));
    // As the tab bar posts it.
    Wz()->OnCommand(Wizard::kTemplatesTab, nullptr, nullptr, nullptr);
    RGUITemplateManager* gallery = Wz()->GetGallery();
    auto tile = [&](const char* name) -> RGUITemplatePreview* {
      for (RGUITemplatePreview* t : gallery->GetTiles(0))
        if (N(t->GetName()) == name) return t;
      return nullptr;
    };
    ASSERT_TRUE(FramesUntil([&] { return gallery->GetTiles(0).size() == 9; }));
    // Each built-in picture shown, fitted to its tile, its busy bar gone,
    // in drawn frames as the program's.
    ASSERT_TRUE(FramesUntil([&] {
      DrawSheet({view}, 1);
      for (RGUITemplatePreview* t : gallery->GetTiles(0)) {
        if (N(t->GetName()) == "Beehive") continue;
        if (!t->GetImage()->ShowsImage() || t->GetBusy()->bVisible) return false;
      }
      return true;
    }));
    Shot("Templates_" + N(skin));
    EXPECT_TRUE(tile("Tron Green")->IsLocalMapValid());
    EXPECT_FALSE(tile("Beehive")->IsLocalMapValid());
    if (std::u16string(skin) == u"Night") {
      Escape();
      continue;
    }
    // A click selects, "Create" makes the map from the template's file.
    Click(tile("Pastel"));
    EXPECT_TRUE(tile("Pastel")->bHighlighted);
    EXPECT_EQ(Wz()->GetTemplatePath(),
              RTemplateFiles::GetLocalFolder() + u"/Simple/Pastel/Pastel.nodl");
    Click(Wz()->GetGalleryCreateButton());
    ASSERT_TRUE(FramesUntil([&] { return !answers.ids.empty(); }));
    EXPECT_EQ(answers.ids, std::vector<int>{51});
    EXPECT_EQ(N(answers.texts[0]), maps + "/" + N(skin) + ".nodl");
    ASSERT_NO_FATAL_FAILURE(LeaveEditor());
    EXPECT_TRUE(fs::exists(maps + "/" + N(skin) + ".nodl"));
  }
}
