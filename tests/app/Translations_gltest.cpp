// The interface in eight languages of different scripts and directions, in
// both skins: the home screen with each of its three menus open, the
// language dialog, an alert over an action bar, and a name prompt. Pictures
// for a person to look at (right-to-left texts, shaped scripts, CJK and
// Thai in the pack's fonts, nothing cut off); the checks say the language
// really is the one drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUILangSelectionDlg.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

class TranslationsSheet : public SheetHarness {
 protected:
  TranslationsSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(PlaceSystemCjkFont());
    // The groups the home screen draws from, the coloured icons (the empty
    // library's tile, the add-cloud tab) among them, as the program has them
    // once its loading screen is gone.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
                                            u"GUI/Misc", u"GUI/Buttons/Round", u"GUI/Buttons/Flat",
                                            u"Icons/Simple/64x64", u"Icons/Colored"}));
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"SpinCycle"));
    NewRoot();
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
  }
  void TearDown() override {
    Clear();
    testApp->ClearView();
    testApp.reset();
    RLang::GetInstance().LoadLanguage(u"en");
    NotifyLanguageChanged();
    SheetHarness::TearDown();
  }
  void Clear() {
    RGUIContextMenu::CloseAllContextMenus();
    CloseSharedAlert();
    CloseAllActionBars();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  }
  VevoMapView* Build() {
    testApp->AttachView();
    VevoMapView* view = testApp->GetView();
    // As the program's first tick after loading: the library's last state,
    // which also offers the add-cloud tab.
    view->RestoreLastState();
    Settle(view);
    return view;
  }
  void Settle(VevoMapView* view) {
    for (int i = 0; i < 24; ++i) {
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (IsControlAlive(top) && top->bVisible) top->Tick();
      }
      RInput::DeliverQueuedMessages();
    }
  }
  ImageProbe::Picture Draw(VevoMapView* view) {
    TopLayerPass topLayer;
    return DrawSheet({view, &topLayer}, 15);
  }
  // Pixels of the open prompt's first field in its text colour; -1 without
  // a prompt.
  static int FieldTextPixels(const ImageProbe::Picture& p) {
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (!IsControlAlive(control, RGUIInputDialog::kControlType)) continue;
      auto* dialog = static_cast<RGUIInputDialog*>(control);
      const RRectF box = dialog->GetEditBox(0)->GetScreenRect(true, false);
      return CountNear(p, box, dialog->GetFieldTextColor(0), 40);
    }
    return -1;
  }

  static void ExpectHomeAsTheProgramShowsIt(VevoMapView* view, const ImageProbe::Picture& p) {
    RGUILocalFileList* list = view->library->GetLocalList();
    ASSERT_TRUE(list != nullptr && IsControlAlive(list));
    RGUIButton* tile = list->GetNewMapButton();
    ASSERT_TRUE(tile != nullptr && IsControlAlive(tile) && tile->bVisible);
    // The tile's green plus.
    EXPECT_GT(CountNear(p, tile->GetScreenRect(true, false), RColorRGBA{0x4C, 0xAF, 0x50, 255}, 40),
              100);
    RGUIButton* add = list->GetDetailListControl()->GetNewButton();
    ASSERT_TRUE(add != nullptr && IsControlAlive(add) && add->bVisible);
    const RRectF r = add->GetScreenRect(true, false);
    const RRectF page = list->GetScreenRect(true, false);
    EXPECT_LE(r.right, page.right - 8);
    EXPECT_LE(r.bottom, page.bottom - 8);
  }

  std::unique_ptr<TestApp> testApp;
};

struct Scene {
  const char* name;
  // Opens what the picture shows; false when it could not.
  bool (*open)(VevoMapView* view);
};

bool OpenMenu(VevoMapView* view, int command, int button) {
  RGUIButton* anchor = view->GetAppBar()->GetMenuBar()->GetButton(button);
  const RRectF r = anchor->GetScreenRect(true, false);
  SetLastPointerPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return view->OnCommand(command, anchor, nullptr, nullptr);
}

// As the map library's and the editor's rename prompts open it.
bool OpenNamePrompt(VevoMapView*) {
  auto* dialog = new RGUIInputDialog(true);
  dialog->SetFade(false);
  dialog->SetupField(0, u"", Tr(u"New Map"), u"", u"<>:\"/\\|?*", false,
                     RGUIColorManager::GetInstance().GetTextColor());
  dialog->Show(0, Tr(u"Rename Map"), 125, 126, nullptr, Tr(u"Rename"), Tr(u"Cancel"));
  return true;
}

const Scene kScenes[] = {
    {"MainMenu", [](VevoMapView* v) { return OpenMenu(v, 122, 4); }},
    {"SettingsMenu", [](VevoMapView* v) { return OpenMenu(v, 104, 3); }},
    {"HelpMenu", [](VevoMapView* v) { return OpenMenu(v, 400, 4); }},
    {"LanguageDialog", [](VevoMapView*) { return ShowLanguageSelection() != nullptr; }},
    {"AlertAndActionBar",
     [](VevoMapView*) {
       ShowActionBarWithTwoButtons(Tr(u"Select items to delete"), Tr(u"Delete"), 105, Tr(u"Cancel"),
                                   106, nullptr, 5000, false, 0, false, 0);
       ShowAlertMessage(Tr(u"A folder with this name already exists in the target location."));
       return true;
     }},
    {"NamePrompt", OpenNamePrompt},
};

class TranslationsByLanguage : public TranslationsSheet,
                               public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(TranslationsByLanguage, HomeScreenMenusAndDialogsPerSkin) {
  {
    const char16_t* code = GetParam();
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(code));
    // A language whose font is missing would quietly fall back to English.
    ASSERT_EQ(RLang::GetInstance().GetCurrentCode(), code);
    NotifyLanguageChanged();
    ASSERT_NE(U8(Tr(u"Cancel")), "Cancel");
    for (const char16_t* skin : {u"Day", u"Night"}) {
      RGUIColorManager::GetInstance().SetSkin(skin);
      for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        VevoMapView* view = Build();
        ApplySkinToAllViews();
        ASSERT_TRUE(scene.open(view));
        Settle(view);
        const ImageProbe::Picture p = Draw(view);
        Save(p, "Translations_" + U8(code) + "_" + scene.name + "_" + U8(skin));
        // Beside a menu the home screen is as the program draws it: the
        // empty library's tile with its picture, its add button clear of
        // the window's corner.
        if (std::string(scene.name).find("Menu") != std::string::npos) {
          ExpectHomeAsTheProgramShowsIt(view, p);
        }
        // The prompt's field shows its initial text, as in the program.
        if (std::string(scene.name) == "NamePrompt") {
          EXPECT_GT(FieldTextPixels(p), 60);
        }
        Clear();
        Settle(view);
        testApp->ClearView();
        for (int i = 0; i < 4; ++i) DeleteQueuedControls();
      }
    }
  }
}

// The program's own frame (the application's draw) shows the prompt's
// field: the picture the sheets above must match.
TEST_F(TranslationsSheet, TheProgramsFrameDrawsThePromptsFieldPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(U8(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    VevoMapView* view = Build();
    ApplySkinToAllViews();
    // Where the menu item that chose the command was, away from the field.
    SetLastPointerPosition(float(sheetWidth - 30), 25);
    ASSERT_TRUE(OpenNamePrompt(view));
    Settle(view);
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, sheetWidth, sheetHeight);
    for (int i = 0; i < 15; ++i) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 40);
      for (int step = 0; step < 4; ++step) Tick();
      glEnable(GL_SCISSOR_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      testApp->Draw();
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_BLEND);
    }
    glFinish();
    ImageProbe::Picture p = ImageProbe::ReadFramebuffer(sheetWidth, sheetHeight);
    for (size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
    Save(p, "Translations_ProgramFrame_NamePrompt_" + U8(skin));
    EXPECT_GT(FieldTextPixels(p), 60);
    Clear();
    Settle(view);
    testApp->ClearView();
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  }
}

// Latin, Cyrillic, Arabic and Hebrew (right to left), Japanese and Chinese,
// Thai and Devanagari (shaped).
INSTANTIATE_TEST_SUITE_P(Scripts, TranslationsByLanguage,
                         ::testing::Values(u"de", u"ru", u"ar", u"he", u"ja", u"zh", u"th", u"hi"),
                         [](const auto& info) { return RStringUtils::ToUTF8(info.param); });

}  // namespace
