// The export menu as the user meets it: the editor's export and share
// commands open it over a small saved map; items are expanded and their
// buttons pressed through the input ring, frames run as the application
// runs them (the docked menu ticked and sliding), targets come from the
// scripted picker, and the written files are checked by their own tools.
// Sheets of the open menu are saved Day and Night.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/RJobRunner.h"
#include "export/RExportFormats.h"
#include "export/RExportSetup.h"
#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPageGridPreview.h"
#include "export/RPageSize.h"
#include "export/RPanelExport.h"
#include "gui/core/RPanelSnapshots.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUISliderH.h"
#include "text/RGUIEditTextMultiline.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "platform/PlatformShell.h"
#include "render/RAnimation.h"
#include "render/RBitmap.h"
#include "render/RSpritePathAdvance.h"
#include "render/RTexture.h"
#include "styles/RThemeStyles.h"
#include "support/ImageProbe.h"
#include "gui/core/RGUIScrollBar.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "foundation/RAppClock.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RExportMenuHook.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

namespace {

using F = RExportFormats;
using Picture = ImageProbe::Picture;

constexpr int kExportCommand = 2058;
constexpr int kShareCommand = 2010;
constexpr int kActionBarType = 33;

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }
std::string N(const char16_t* s) { return s ? RStringUtils::ToUTF8(s) : std::string(); }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Runs a tool; its exit status, its output in `out`.
int RunTool(const std::string& command, std::string* out = nullptr) {
  const std::string file = TestEnv::MakeTempDir("tool") + "/out.txt";
  const int rc = std::system(("( " + command + " ) > '" + file + "' 2>&1").c_str());
  if (out) *out = TestEnv::ReadBytes(file);
  return rc;
}

class ExportMenuGlTest : public SheetHarness {
 protected:
  // Tall enough for every item with the advanced PDF item open.
  // The top layer holds the action bars and the progress dialogs, which
  // post a finished job's id as their frames tick.
  ExportMenuGlTest() {
    sheetHeight = 1700;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"GUI/RadioButtons/Default",
                                            u"GUI/Panels/Default", u"GUI/ContextMenu",
                                            u"Icons/Colored"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    InstallExport();
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    RSettings::RemoveGroup(u"Folders", u"SaveAs");
    picker = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({picker});
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
    folder = TestEnv::MakeTempDir("exports");
  }
  void TearDown() override {
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Platform::FilePickerService::SetDesktopBackends({});
    Platform::SetLauncher(nullptr);
    app.onEvent = nullptr;
    if (editor && IsControlAlive(editor)) editor->Clear();
    for (RGUIControl* slideIn : GetDockedSlideIns()) {
      if (IsControlAlive(slideIn)) slideIn->HideSlideIn();
    }
    ClearSlideInDock();
    // Picture loads the page grid started wait for the frame's texture
    // uploads: frames run until they have ended, as the program's would.
    EXPECT_TRUE(TickUntil([] { return RJobRunner::GetJobCount() == 0; }));
    SheetHarness::TearDown();
    RExportMenuHook::Uninstall();
    RVevoMapEditorUi::Reset();
    RSettings::RemoveGroup(F::kSection, F::kGroup);
    RPageSize::SetDefault(RPageSize::Letter());
  }

  // A saved map of two nodes, its editor filling the sheet.
  void NewMap(const char16_t* skin = u"Day") {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->EnterEditMode();
    editor->ApplySkin();
    plan = AddNode(u"Plan", 80, 120);
    AddNode(u"Hire", 380, 260);
    mapPath = TestEnv::MakeTempDir("maps") + "/Plan.nodl";
    ASSERT_TRUE(editor->StartSave(U(mapPath), false, 0, 0));
    ASSERT_TRUE(TickUntil([this] { return !editor->IsSaving(); }));
    ASSERT_TRUE(Exists(mapPath));
    ASSERT_FALSE(editor->IsModified());
    RGUIVevoMapEditor* e = editor;
    const float w = float(sheetWidth), h = float(sheetHeight);
    // As the application's view routes input: the top layer (action bars)
    // first, then the docked slide-ins.
    app.onEvent = [e, w, h](const RInputEvent& event) {
      RRectF r{0, 0, h, w};
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RGUIControl* top = *it;
        if (!IsControlAlive(top) || !top->bVisible || !top->bEnabled) continue;
        RRectF rect = r;
        if (top->HandleInput(rect, 1.0f, &event, true)) return;
      }
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (IsControlAlive(slideIn) && slideIn->HandleInput(r, 1.0f, &event, false)) return;
      }
      e->HandleInput(r, 1.0f, &event, true);
    };
  }
  RGUIVevoMapNode* AddNode(const std::u16string& title, float x, float y) {
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    node->SetPosition(x, y);
    node->SetSize(200, 80);
    node->SetTitleText(title, nullptr);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }

  // Frames as the application runs them: the sheet's, then the docked
  // slide-ins ticked and moved along their slides, the panels' render jobs
  // stepped (the preview, pictures, pixel pages), and the slide-ins drawn
  // (the menu's drawing slot writes the vector and outline PDF pages).
  // Deletions queued by a frame are left queued, as while an editor saves.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      SheetHarness::Settle(1);
      Tick();
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (!IsControlAlive(slideIn)) continue;
        slideIn->Tick();
        slideIn->UpdateAnimation();
      }
      StepRenderJobs();
      DrawSlideIns();
    }
  }
  // The application's snapshot step over the panels with a render job.
  static void StepRenderJobs() {
    while (RGUIPanel* panel = GetFirstRenderJobPanel()) {
      if (!IsControlAlive(panel) || !panel->GetRenderJob()) {
        RemoveRenderJobEntry(panel);
        continue;
      }
      if (!ExportPanelImage(panel)) return;
      RemoveRenderJobEntry(panel);
    }
  }
  void DrawSlideIns() {
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glViewport(0, 0, sheetWidth, sheetHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(SheetHarness::Sheet());
    for (RGUIControl* control : GetDockedSlideIns()) {
      if (!IsControlAlive(control)) continue;
      RRectF rect = SheetHarness::Sheet();
      control->Draw(rect, 1.0f);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
  }
  // Frames until done, bounded against hangs only.
  bool FramesUntil(const std::function<bool()>& done) {
    return TickUntil([&] {
      Frames(1);
      return done();
    });
  }
  void Push(uint32_t message, float x, float y, bool position = true) {
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = position;
    e.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
  }
  void Tap(float x, float y) {
    Push(513, x, y);
    Frames(1);
    Push(514, x, y);
    Frames(1);
  }
  void TapControl(RGUIControl* control) {
    ASSERT_TRUE(control != nullptr && IsControlAlive(control));
    const RPointF at = control->GetScreenPosition();
    Tap(at.x + control->iWidth / 2, at.y + control->iHeight / 2);
  }

  // The editor's command, as its tool bar sends it; the menu settled in.
  RGUIExportMenu* OpenMenu(int command) {
    editor->OnCommand(command, nullptr, nullptr, nullptr);
    auto* menu = static_cast<RGUIExportMenu*>(editor->pExportMenu);
    EXPECT_TRUE(menu != nullptr && IsControlAlive(menu, RGUIExportMenu::kType));
    return menu;
  }
  RGUIExportMenu* OpenMenuSettled(int command) {
    RGUIExportMenu* menu = OpenMenu(command);
    EXPECT_TRUE(FramesUntil([menu] {
      return menu->GetTargetX() == menu->iRelativeX && menu->iRelativeX < 1000 &&
             menu->bAutoExpandDone;
    }));
    return menu;
  }
  static std::vector<RGUIExportItem*> Items(RGUIExportMenu* menu) {
    std::vector<RGUIExportItem*> items;
    for (int i = 0; i < menu->GetChildCount(); ++i) {
      RGUIControl* c = menu->GetChild(i);
      if (IsControlAlive(c, RGUIExportItem::kType) && !IsControlPendingDeletion(c))
        items.push_back(static_cast<RGUIExportItem*>(c));
    }
    return items;
  }
  static RGUIExportItem* Item(RGUIExportMenu* menu, const std::u16string& title) {
    for (RGUIExportItem* item : Items(menu)) {
      if (title == item->GetTitleControl()->GetText()) return item;
    }
    ADD_FAILURE() << "no item " << N(title);
    return nullptr;
  }
  // Expands the item by a tap on its title, and scrolls it to view.
  void ExpandByTap(RGUIExportMenu* menu, RGUIExportItem* item) {
    if (!item->IsExpanded()) {
      // The user scrolls the item's header into view first.
      ScrollToView(item->GetTitleControl());
      TapControl(item->GetTitleControl());
    }
    ASSERT_TRUE(item->IsExpanded());
    (void)menu;
    SettleControl(item->GetTitleControl());
    // The item grows to its expanded height over a few frames; a press on
    // a row below its edge meanwhile would miss it, as the user's would.
    SettleControl(item);
  }
  // Frames until the control stands still (layouts and scrolls ended).
  void SettleControl(RGUIControl* control) {
    RRectF last{-1, -1, -1, -1};
    int still = 0;
    FramesUntil([&] {
      const RRectF r = control->GetScreenRect(true, false);
      const bool same = r.top == last.top && r.left == last.left && r.bottom == last.bottom;
      last = r;
      still = same ? still + 1 : 0;
      return still >= 3;
    });
  }
  // The user turns the wheel over the menu until the control shows whole.
  void ScrollToView(RGUIControl* control) {
    SettleControl(control);
    for (int turn = 0; turn < 40; ++turn) {
      const RRectF r = control->GetScreenRect(true, false);
      if (r.top >= 0 && r.bottom <= sheetHeight) return;
      RInputEvent e;
      e.uMessage = 522;
      e.uParam = static_cast<uint32_t>(static_cast<uint16_t>(r.top < 0 ? 120 : -120)) << 16;
      e.fX = e.fRawX = 900;
      e.fY = e.fRawY = sheetHeight / 2.0f;
      e.bHasPosition = true;
      e.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
      SettleControl(control);
    }
    ADD_FAILURE() << "never scrolled into view";
  }
  // Taps an item's action button (the last row) with the picker answering
  // `answer`.
  void PressButton(RGUIExportMenu* menu, RGUIExportItem* item, int index,
                   const std::string& answer = "") {
    ExpandByTap(menu, item);
    RGUIButton* button = item->GetButtons().at(index);
    ScrollToView(button);
    if (!answer.empty()) picker->Script(answer);
    TapControl(button);
  }
  static std::vector<std::u16string> OpenBarTexts() {
    std::vector<std::u16string> texts;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) texts.push_back(bar->pMessage->GetText());
    }
    return texts;
  }
  static RGUIActionBar* OpenBar() {
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) return bar;
    }
    return nullptr;
  }
  bool SuccessBarShown() {
    return FramesUntil([] {
      const auto texts = OpenBarTexts();
      return std::find(texts.begin(), texts.end(), u"File saved successfully. Open folder?") !=
             texts.end();
    });
  }
  Picture Sheet(RGUIExportMenu* menu) { return DrawSheet({menu}, 8); }

  std::shared_ptr<Platform::ScriptedPicker> picker;
  std::vector<std::vector<std::string>> launched;
  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode* plan = nullptr;
  std::string mapPath;
  std::string folder;
};

struct Offered {
  const char16_t* title;
  std::vector<std::u16string> keys;  // check boxes in layout order
  std::vector<std::u16string> buttons;
};

// The editor's export and share commands open the twelve items in order,
// each with the options the editor offers for that mode, laid out at once
// on the first layout; captions follow the mode. Day and Night sheets.
TEST_F(ExportMenuGlTest, TheEditorsCommandsOpenTwelveItemsWithTheirOptions) {
  const std::vector<Offered> exportItems = {
      {u"Tarlen", {}, {u"Create Map"}},
      {u"JPEG", {u"JPGbDropShadowOption"}, {u"Preview", u"SD", u"HD"}},
      {u"PNG", {u"PNGbClearBackgroundOption", u"PNGbDropShadowOption"}, {u"Preview", u"SD", u"HD"}},
      {u"PDF - Simple", {}, {u"Preview", u"SD", u"HD"}},
      {u"PDF - Advanced", {}, {u"Create PDF"}},
      {u"SVG",
       {u"SVGbClearBackgroundOption", u"SVGbDropShadowOption", u"SVGbIncludeNotesOption"},
       {u"Create SVG"}},
      {u"HTML", {u"HTMLbEmbedFontsdOption", u"HTMLbIncludeNotesOption"}, {u"Create HTML"}},
      {u"OPML", {u"OPMLbIncludeNotesOption"}, {u"Create OPML"}},
      {u"XML", {u"XMLbIncludeNotesOption"}, {u"Create XML"}},
      {u"Text", {u"TXTbIncludeNotesOption"}, {u"Create Text File"}},
      {u"BMP", {u"BMPbDropShadowOption"}, {u"Preview", u"SD", u"HD"}},
      {u"TGA", {u"TGAbDropShadowOption"}, {u"Preview", u"SD", u"HD"}},
  };
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(N(skin));
    NewMap(skin);
    RGUIExportMenu* menu = OpenMenu(kExportCommand);
    ASSERT_NE(menu, nullptr);
    Frames(1);
    const std::vector<RGUIExportItem*> items = Items(menu);
    ASSERT_EQ(items.size(), exportItems.size());
    // The first layout places every item without animation, neighbours
    // overlapping by 2.
    float y = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(N(exportItems[i].title));
      RGUIExportItem* item = items[i];
      EXPECT_EQ(N(item->GetTitleControl()->GetText()), N(exportItems[i].title));
      std::vector<std::u16string> keys;
      for (const auto& [key, box] : item->GetCheckBoxes()) keys.push_back(key);
      EXPECT_EQ(keys, exportItems[i].keys);
      std::vector<std::u16string> captions;
      for (RGUIButton* b : item->GetButtons()) captions.push_back(b->GetText());
      EXPECT_EQ(captions, exportItems[i].buttons);
      EXPECT_FLOAT_EQ(item->iRelativeY, y);
      EXPECT_EQ(item->GetTargetY(), item->iRelativeY);
      EXPECT_GT(item->iHeight, 0);
      y += item->iHeight - DpiScaleY(2);
    }
    EXPECT_EQ(menu->GetTargetMode(), 0);
    // The JPEG item opens on its own, as the last-used title says.
    ASSERT_TRUE(FramesUntil([menu] {
      return menu->GetTargetX() == menu->iRelativeX && menu->bAutoExpandDone;
    }));
    EXPECT_EQ(menu->GetSelectedItem(), items[1]);
    EXPECT_EQ(menu->iWidth, std::min(1000 - DpiScaleX(40), DpiScaleX(350)));
    Frames(10);
    const Picture sheet = Sheet(menu);
    Save(sheet, std::string("Export_") + N(skin));
    // The backdrop dims the map left of the menu.
    const uint8_t* dimmed = sheet.At(20, 20);
    EXPECT_LT(dimmed[0], 120);

    // Sharing: the captions read "Share …"; XML and text also offer
    // "Selected Items Only".
    RGUIExportMenu* shared = OpenMenu(kShareCommand);
    ASSERT_EQ(shared, menu);
    Frames(1);
    const std::vector<RGUIExportItem*> again = Items(menu);
    ASSERT_EQ(again.size(), 12u);
    EXPECT_EQ(menu->GetTargetMode(), 1);
    EXPECT_EQ(N(again[0]->GetButtons()[0]->GetText()), "Share VEVOMAP");
    EXPECT_EQ(N(again[4]->GetButtons()[0]->GetText()), "Share PDF");
    EXPECT_EQ(N(again[8]->GetButtons()[0]->GetText()), "Share XML");
    EXPECT_EQ(N(again[2]->GetButtons()[1]->GetText()), "SD");
    std::vector<std::u16string> keys;
    for (const auto& [key, box] : again[9]->GetCheckBoxes()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"TXTbIncludeNotesOption",
                                                 u"TXTbOnlySelectedOption"}));
    FramesUntil([menu] { return menu->bAutoExpandDone; });
    Frames(20);
    Save(Sheet(menu), std::string("Share_") + N(skin));
    menu->Close();
    Frames(5);
  }
}

// "JPEG" expands just after 500 ms; an item the user expands earlier stays
// the only one, and its title is remembered for the next opening.
TEST_F(ExportMenuGlTest, TheLastUsedItemExpandsAfterHalfASecondUnlessTheUserChoseFirst) {
  NewMap();
  RGUIExportMenu* menu = OpenMenu(kExportCommand);
  const int64_t opened = RAppClock::GetFrameTime();
  RGUIExportItem* jpeg = Item(menu, u"JPEG");
  while (RAppClock::GetFrameTime() - opened <= 500) {
    EXPECT_FALSE(jpeg->IsExpanded()) << RAppClock::GetFrameTime() - opened;
    Frames(1);
  }
  Frames(1);
  EXPECT_TRUE(jpeg->IsExpanded());
  EXPECT_LE(RAppClock::GetFrameTime() - opened, 540);
  EXPECT_EQ(menu->GetSelectedItem(), jpeg);
  menu->Close();
  Frames(30);

  menu = OpenMenu(kExportCommand);
  const int64_t reopened = RAppClock::GetFrameTime();
  RGUIExportItem* svg = Item(menu, u"SVG");
  // The user's tap lands once the menu stands.
  SettleControl(svg->GetTitleControl());
  TapControl(svg->GetTitleControl());
  EXPECT_LT(RAppClock::GetFrameTime() - reopened, 500);
  EXPECT_TRUE(svg->IsExpanded());
  while (RAppClock::GetFrameTime() - reopened < 700) Frames(1);
  EXPECT_EQ(menu->GetSelectedItem(), svg);
  EXPECT_FALSE(Item(menu, u"JPEG")->IsExpanded());
  EXPECT_EQ(N(RSettings::GetString(F::kSection, F::kGroup, F::kOpenPanelTitleKey, u"")), "SVG");
  menu->Close();
  Frames(30);
  menu = OpenMenuSettled(kExportCommand);
  EXPECT_EQ(menu->GetSelectedItem(), Item(menu, u"SVG"));
}

// Each check box writes exactly its own prefixed key; the radio groups
// store their values; every build puts the advanced PDF item on output 1;
// the HTML group opens on its combined value.
TEST_F(ExportMenuGlTest, OptionsWriteTheirKeysByName) {
  NewMap();
  RSettings::SetInt(F::kSection, F::kGroup, u"PDFiOutputType", 3);
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  EXPECT_EQ(RSettings::GetInt(F::kSection, F::kGroup, u"PDFiOutputType", 0), 1);
  struct Case {
    const char16_t* item;
    const char16_t* key;
    bool before;
  };
  const Case cases[] = {{u"PNG", u"PNGbClearBackgroundOption", false},
                        {u"PNG", u"PNGbDropShadowOption", true},
                        {u"SVG", u"SVGbIncludeNotesOption", true},
                        {u"HTML", u"HTMLbEmbedFontsdOption", true},
                        {u"BMP", u"BMPbDropShadowOption", true}};
  std::vector<std::u16string> toggled;
  for (const Case& c : cases) {
    SCOPED_TRACE(N(c.key));
    RGUIExportItem* item = Item(menu, c.item);
    ExpandByTap(menu, item);
    RGUICheckBox* box = item->GetCheckBoxes().at(c.key);
    ScrollToView(box);
    EXPECT_EQ(box->IsChecked(), c.before);
    const RXMLTag before = RSettings::GetTag(u"App", u"", u"ExportOptions", RXMLTag());
    const std::string keysBefore = N(RSettings::GetString(F::kSection, F::kGroup, c.key, u"-"));
    EXPECT_EQ(keysBefore, "-");
    TapControl(box);
    Frames(1);
    EXPECT_EQ(RSettings::GetBool(F::kSection, F::kGroup, c.key, c.before), !c.before);
    // No other key of the item's prefix changed.
    toggled.push_back(c.key);
    for (const auto& [other, otherBox] : item->GetCheckBoxes()) {
      if (std::find(toggled.begin(), toggled.end(), other) != toggled.end()) continue;
      EXPECT_EQ(RSettings::GetString(F::kSection, F::kGroup, other, u"-"), u"-") << N(other);
    }
  }
  // The radio groups.
  RGUIExportItem* html = Item(menu, u"HTML");
  ExpandByTap(menu, html);
  RGUIView* group = html->GetGroups().at(u"HTMLiOutputType");
  ASSERT_EQ(group->GetChildCount(), 3);
  EXPECT_TRUE(static_cast<RGUIRadioButton*>(group->GetChild(2))->IsChecked());
  ScrollToView(group->GetChild(1));
  TapControl(group->GetChild(1));
  Frames(1);
  EXPECT_EQ(RSettings::GetInt(F::kSection, F::kGroup, u"HTMLiOutputType", 0), 3);
  RGUIExportItem* pdf = Item(menu, u"PDF - Advanced");
  ExpandByTap(menu, pdf);
  RGUIView* output = pdf->GetGroups().at(u"PDFiOutputType");
  ScrollToView(output->GetChild(2));
  TapControl(output->GetChild(2));
  Frames(1);
  EXPECT_EQ(RSettings::GetInt(F::kSection, F::kGroup, u"PDFiOutputType", 0), 3);
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, u"PDFfZoomScale", 0), 1.0f);
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, u"PDFfPageMargins", 0), 0.031f);
  // The slider shows the value on its step.
  EXPECT_NEAR(pdf->pMarginsSlider->fVal, 0.031f, 0.0009f);
  // Sharing the "PDF" keys: the simple item's check boxes come from them.
  menu->Close();
  Frames(20);
  menu = OpenMenuSettled(kExportCommand);
  EXPECT_EQ(RSettings::GetInt(F::kSection, F::kGroup, u"PDFiOutputType", 0), 1);
  EXPECT_FLOAT_EQ(RSettings::GetFloat(F::kSection, F::kGroup, u"PDFfPageMargins", 1), 0.0f);
  EXPECT_NEAR(Item(menu, u"PDF - Advanced")->pMarginsSlider->fVal, 0.001f, 0.0009f);
  EXPECT_TRUE(static_cast<RGUIRadioButton*>(
                  Item(menu, u"HTML")->GetGroups().at(u"HTMLiOutputType")->GetChild(1))
                  ->IsChecked());
}

struct WrittenCase {
  const char16_t* item;
  int button;
  const char* answer;    // the picker's answer, in the exports folder
  const char* written;   // the file that must appear
  const char* check;     // the tool that checks it ("%s" the path)
  const char* expected;  // a part of the tool's output
};

// Every kind of button, through the scripted picker, writes its file,
// which its tool accepts; then the success bar's "Open" reaches the shell.
TEST_F(ExportMenuGlTest, ButtonsWriteFilesTheirToolsAccept) {
  NewMap();
  const WrittenCase cases[] = {
      {u"Text", 0, "outline.txt", "outline.txt", "cat %s", "Plan"},
      {u"XML", 0, "outline.xml", "outline.xml", "xmllint --noout %s && cat %s", "Hire"},
      {u"OPML", 0, "outline.opml", "outline.opml", "xmllint --noout %s && cat %s", "Plan"},
      {u"SVG", 0, "map.svg", "map.svg", "xmllint --noout %s && rsvg-convert %s > /dev/null && echo ok", "ok"},
      {u"PNG", 1, "map.png", "map.png", "identify -format '%m' %s", "PNG"},
      {u"PDF - Advanced", 0, "map.pdf", "map.pdf", "qpdf --check %s && pdfinfo %s", "Pages:           1"},
      {u"Tarlen", 0, "copy.nodl", "copy.nodl", "7zz t %s", "Everything is Ok"},
      {u"HTML", 0, "page.html", "page.html",
       "timeout 120 chromium-headless-shell --no-sandbox --disable-gpu "
       "--host-resolver-rules=\"MAP * ~NOTFOUND\" --dump-dom file://%s",
       "svg-pan-zoom-control"},
  };
  RSettings::SetBool(F::kSection, F::kGroup, u"PNGbClearBackgroundOption", true);
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(N(c.item));
    launched.clear();
    CloseAllActionBars();
    RGUIExportItem* item = Item(menu, c.item);
    PressButton(menu, item, c.button, folder + "/" + c.answer);
    const std::string path = folder + "/" + c.written;
    ASSERT_TRUE(FramesUntil([&] { return Exists(path) && !OpenBarTexts().empty(); }));
    ASSERT_TRUE(SuccessBarShown());
    std::string command = c.check;
    for (size_t at = command.find("%s"); at != std::string::npos; at = command.find("%s"))
      command.replace(at, 2, ImageProbe::Quoted(path));
    std::string out;
    EXPECT_EQ(RunTool(command, &out), 0) << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    // "Open" shows the folder.
    RGUIActionBar* bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->pButtons[0], nullptr);
    // Tapped as a user does, once the bar has slid in whole over the menu.
    float lastY = -1;
    ASSERT_TRUE(FramesUntil([&] {
      const bool still = bar->iRelativeY == lastY;
      lastY = bar->iRelativeY;
      return still;
    }));
    TapControl(bar->pButtons[0]);
    Frames(2);
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(launched.back(), (std::vector<std::string>{"xdg-open", folder}));
  }
  // The picker's answer "report.txt" for the XML export becomes report.xml.
  RInput::PostMessageStr(menu, 802, U(folder + "/report.txt"));
  ASSERT_TRUE(FramesUntil([&] { return Exists(folder + "/report.xml"); }));
  EXPECT_FALSE(Exists(folder + "/report.txt"));
  // The PNG of a PNG item with a clear background has clear pixels.
  std::string out;
  RunTool("identify -format '%[opaque]' " + ImageProbe::Quoted(folder + "/map.png"), &out);
  // ImageMagick 6 answers in lower case, 7 capitalised.
  EXPECT_TRUE(out == "false" || out == "False") << out;
}

struct PictureCase {
  const char16_t* item;
  const char* type;  // ImageMagick's name of the format; "" for the PDF
  const char* extension;
};

// Every picture button - Preview, SD and HD of each picture format -
// through the scripted picker writes its picture, which ImageMagick reads
// as its format with the content whole (the one-picture PDF: qpdf and
// pdfinfo); then the success bar.
TEST_F(ExportMenuGlTest, PictureButtonsWriteTheirPictures) {
  NewMap();
  const PictureCase cases[] = {{u"JPEG", "JPEG", "jpg"},
                               {u"PNG", "PNG", "png"},
                               {u"BMP", "BMP", "bmp"},
                               {u"TGA", "TGA", "tga"},
                               {u"PDF - Simple", "", "pdf"}};
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  const RRectF bounds = canvas->GetChildrenBounds(1.0f, 100.0f, 100.0f);
  for (const PictureCase& c : cases) {
    for (int button = 0; button < 3; ++button) {
      SCOPED_TRACE(N(c.item) + " button " + std::to_string(button));
      CloseAllActionBars();
      const std::string path =
          folder + "/" + c.extension + "-" + std::to_string(button) + "." + c.extension;
      PressButton(menu, Item(menu, c.item), button, path);
      ASSERT_TRUE(FramesUntil([&] { return Exists(path) && !OpenBarTexts().empty(); }));
      ASSERT_TRUE(SuccessBarShown());
      std::string out;
      if (*c.type == 0) {
        EXPECT_EQ(RunTool("qpdf --check " + ImageProbe::Quoted(path) + " && pdfinfo " +
                              ImageProbe::Quoted(path),
                          &out),
                  0)
            << out;
        EXPECT_NE(out.find("Pages:           1"), std::string::npos) << out;
        continue;
      }
      ASSERT_EQ(RunTool("identify -format '%m %w %h' " + ImageProbe::Quoted(path), &out), 0)
          << out;
      char type[16] = {};
      int w = 0, h = 0;
      ASSERT_EQ(std::sscanf(out.c_str(), "%15s %d %d", type, &w, &h), 3) << out;
      // BMP pictures are read as "BMP3", their header's version.
      EXPECT_EQ(std::string(type).rfind(c.type, 0), 0u) << type;
      // The content with its margins is never cut.
      EXPECT_GE(w, bounds.right - bounds.left - 2) << out;
      EXPECT_GE(h, bounds.bottom - bounds.top - 2) << out;
    }
  }
  Save(Sheet(menu), "AfterPictures");
}

// Targets inside the program's folders are refused, also through ".."
// or a link; a sibling that only shares the prefix is not, and a new
// folder elsewhere is made.
TEST_F(ExportMenuGlTest, TargetsInsideTheProgramsFoldersAreRefused) {
  NewMap();
  const std::string data = N(RFile::GetAppDataFolder());
  const std::string documents = N(RFile::GetDocumentsAppFolder());
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(documents);
  const std::string sibling = data + "2";
  const std::string link = folder + "/into-data";
  ASSERT_EQ(symlink(data.c_str(), link.c_str()), 0);
  struct Case {
    std::string chosen;
    std::string written;
    bool refused;
  };
  const Case cases[] = {
      {data + "/outline.txt", data + "/outline.txt", true},
      {documents + "/outline.txt", documents + "/outline.txt", true},
      {folder + "/../" + std::filesystem::path(folder).filename().string() + "/x/../../" +
           std::filesystem::relative(data, std::filesystem::path(folder).parent_path()).string() +
           "/dots.txt",
       data + "/dots.txt", true},
      {link + "/linked.txt", data + "/linked.txt", true},
      {sibling + "/outline.txt", sibling + "/outline.txt", false},
      {folder + "/new/deeper/outline.txt", folder + "/new/deeper/outline.txt", false},
  };
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  RGUIExportItem* text = Item(menu, u"Text");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    if (GetSharedAlert()) GetSharedAlert()->shown.message.clear();
    PressButton(menu, text, 0, c.chosen);
    if (c.refused) {
      ASSERT_TRUE(FramesUntil([] {
        return GetSharedAlert() && GetSharedAlert()->shown.message ==
               u"Please select a folder outside the app folder to export to.";
      }));
      EXPECT_FALSE(Exists(c.written));
      GetSharedAlert()->Close();
      FramesUntil([] { return !GetSharedAlert()->IsShown(); });
    } else {
      ASSERT_TRUE(FramesUntil([&] { return Exists(c.written); }));
      EXPECT_TRUE(!GetSharedAlert() || GetSharedAlert()->shown.message.empty());
    }
  }
}

// Share mode writes the text outline into the sharing folder (handed over
// as kind 2) and the PDF under the map's name.
TEST_F(ExportMenuGlTest, SharingWritesIntoTheSharingFolder) {
  NewMap();
  const std::string sharing = N(RFile::GetAppDataFolder()) + "/.TEMP/Sharing";
  RGUIExportMenu* menu = OpenMenuSettled(kShareCommand);
  PressButton(menu, Item(menu, u"Text"), 0);
  ASSERT_TRUE(FramesUntil([&] { return Exists(sharing + "/outline.txt"); }));
  EXPECT_NE(TestEnv::ReadBytes(sharing + "/outline.txt").find("Hire"), std::string::npos);
  PressButton(menu, Item(menu, u"PDF - Advanced"), 0);
  ASSERT_TRUE(FramesUntil([&] { return Exists(sharing + "/Plan.pdf"); }));
  std::string out;
  EXPECT_EQ(RunTool("qpdf --check " + ImageProbe::Quoted(sharing + "/Plan.pdf"), &out), 0) << out;
}

// The native copy of a map with unsaved edits holds them: the map is saved
// first and copied once that save has ended.
TEST_F(ExportMenuGlTest, TheNativeCopyHoldsUnsavedEdits) {
  NewMap();
  plan->SetTitleText(u"Edited plan", nullptr);
  editor->SetModified(true);
  ASSERT_TRUE(editor->IsModified());
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  const std::string copy = folder + "/copy.nodl";
  PressButton(menu, Item(menu, u"Tarlen"), 0, copy);
  ASSERT_TRUE(FramesUntil([&] { return !OpenBarTexts().empty(); }));
  EXPECT_EQ(OpenBarTexts().front(), u"File saved successfully. Open folder?");
  const std::string a = TestEnv::MakeTempDir("copy");
  const std::string b = TestEnv::MakeTempDir("saved");
  std::string out;
  ASSERT_EQ(RunTool("7zz x -y -o" + ImageProbe::Quoted(a) + " " + ImageProbe::Quoted(copy), &out), 0)
      << out;
  ASSERT_EQ(RunTool("7zz x -y -o" + ImageProbe::Quoted(b) + " " + ImageProbe::Quoted(mapPath), &out),
            0)
      << out;
  const std::string copied = TestEnv::ReadBytes(a + "/Content.xml");
  EXPECT_NE(copied.find("Edited plan"), std::string::npos);
  EXPECT_EQ(copied, TestEnv::ReadBytes(b + "/Content.xml"));
  EXPECT_FALSE(editor->IsModified());
}

// A shared picture whose render fails puts the editor back in its mode,
// as a failed saved picture does.
TEST_F(ExportMenuGlTest, AFailedSharedRenderPutsTheEditorBackInItsMode) {
  NewMap();
  ASSERT_TRUE(editor->IsEditMode());
  RGUIExportMenu* menu = OpenMenuSettled(kShareCommand);
  for (int failed : {2005, 2012}) {
    SCOPED_TRACE(failed);
    menu->PrepareEditorForExport();
    ASSERT_TRUE(editor->IsViewMode());
    ASSERT_TRUE(editor->HasExportMark());
    RInput::PostMessageData(menu, failed, canvas, nullptr);
    Frames(1);
    EXPECT_TRUE(editor->IsEditMode());
    EXPECT_FALSE(editor->HasExportMark());
    EXPECT_FALSE(editor->IsWatermarkShown());
  }
}

// The page rows: the fit zoom and the zoom slider's range for maps that
// fit, are ten and four times wider than the page; the orientation toggled
// twice; the page order's icon; the page-size dialog's choice stored.
TEST_F(ExportMenuGlTest, PageRowsFollowTheMapAndThePage) {
  NewMap();
  RXMLTag size;
  RPageSize(u"A3", u"", 297, 420, 11.69f, 16.54f, 842, 1191).ToXml(&size);
  RSettings::SetTag(F::kSection, F::kGroup, u"PDFPageSizeDef", size);
  const float pageW = 842 * 1.32f;
  struct Case {
    float widthInPages;
    float fit;
    float max;
  };
  const Case cases[] = {{0.5f, 1.0f, 4.0f}, {10, 0.1f, 1.0f}, {4, 0.25f, 2.5f}};
  RGUIVevoMapNode* wide = AddNode(u"Wide", 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widthInPages);
    // The content (with its margin of 100 each side) is so many pages wide.
    wide->SetSize(c.widthInPages * pageW - 200, 60);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
    RGUIExportItem* pdf = Item(menu, u"PDF - Advanced");
    ASSERT_NE(pdf->pZoomSlider, nullptr);
    EXPECT_NEAR(pdf->pZoomSlider->fVal, c.fit, 0.002f);
    EXPECT_NEAR(pdf->pZoomSlider->fMin, c.fit / 3, 0.002f);
    EXPECT_FLOAT_EQ(pdf->pZoomSlider->fMax, c.max);
    EXPECT_NEAR(pdf->pZoomSlider->fStep, (c.max - c.fit / 3) / 200, 0.0001f);
    EXPECT_NEAR(RSettings::GetFloat(F::kSection, F::kGroup, u"PDFfZoomScale", 0), c.fit, 0.002f);
    menu->Close();
    Frames(20);
  }
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  RGUIExportItem* pdf = Item(menu, u"PDF - Advanced");
  // The preview's render holds the canvas in its own state until it ends.
  ASSERT_TRUE(FramesUntil([this] { return !canvas->HasRenderJob(); }));
  ExpandByTap(menu, pdf);
  Frames(3);
  const float portraitFit = pdf->pZoomSlider->fVal;
  TapControl(pdf->pOrientationButton);
  EXPECT_FALSE(RSettings::GetBool(F::kSection, F::kGroup, u"PDFOriginalOrientation", true));
  Frames(2);
  // Landscape: the 2.5-page-wide map fits better.
  EXPECT_GT(pdf->pZoomSlider->fVal, portraitFit);
  TapControl(pdf->pOrientationButton);
  Frames(2);
  EXPECT_TRUE(RSettings::GetBool(F::kSection, F::kGroup, u"PDFOriginalOrientation", false));
  // The slider shows its values on its steps.
  EXPECT_NEAR(pdf->pZoomSlider->fVal, portraitFit, pdf->pZoomSlider->fStep);
  // Page order.
  TapControl(pdf->pPageOrderButton);
  EXPECT_FALSE(RSettings::GetBool(F::kSection, F::kGroup, u"PDFColumnMajor", true));
  EXPECT_EQ(N(pdf->pPageOrderButton->GetIconName()), "Icons/Simple/64x64/RowMajor");
  // The page grid is built from the preview once it is written.
  EXPECT_GT(pdf->pPageGridPreview->GetPageCount(), 0);
  // 997 stores the size and names it on the button.
  RPageSize a5(u"A5", u"", 148, 210, 5.83f, 8.27f, 420, 595);
  menu->OnCommand(997, nullptr, &a5, nullptr);
  EXPECT_EQ(N(RPageSize::ReadOption(F::kPdf).name), "A5");
  EXPECT_EQ(N(pdf->pPageSizeButton->GetText()), "Page Size: A5");
  Save(Sheet(menu), "PdfItem");
  // Each row's icon, the swapped page order's too, as drawn: inside its
  // button.
  for (RGUIButton* b : {pdf->pPageOrderButton, pdf->pOrientationButton, pdf->pFitButton}) {
    SCOPED_TRACE(N(b->GetIconName()));
    const RSprite& icon = b->Icon();
    EXPECT_GT(icon.GetWidth(), 0);
    EXPECT_GE(icon.GetX(), 0);
    EXPECT_GE(icon.GetY(), 0);
    EXPECT_LE(icon.GetX() + icon.GetWidth(), b->iWidth + 0.5f);
    EXPECT_LE(icon.GetY() + icon.GetHeight(), b->iHeight + 0.5f);
  }
}

// One table of input: the back arrow, Escape and a press outside close the
// menu; a wheel over it that its list cannot scroll is consumed; a key
// press is passed on.
TEST_F(ExportMenuGlTest, InputOutsideClosesTheMenuAndTheWheelStaysWithIt) {
  NewMap();
  struct Case {
    const char* name;
    uint32_t message;
    bool onMenu;  // at the menu's middle, else at the back arrow / left
    bool position;
    bool closes;
    bool handled;
  };
  const Case cases[] = {
      {"back arrow", 513, false, true, true, true},
      {"escape", 9999, true, false, true, true},
      {"press outside", 513, false, true, true, true},
      {"wheel", 522, true, true, false, true},
      {"key", 256, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
    // All items collapsed: nothing to scroll.
    if (RGUIExportItem* open = menu->GetSelectedItem()) open->Collapse();
    Frames(5);
    const RRectF r = menu->GetScreenRect(true, false);
    float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    if (!c.onMenu) {
      if (std::string(c.name) == "back arrow") {
        const RGUIButton* back = menu->GetBackButton();
        x = r.left + back->iRelativeX + back->iWidth / 2;
        y = r.top + back->iRelativeY + back->iHeight / 2;
      } else {
        x = 20;
      }
    }
    RInputEvent e;
    e.uMessage = c.message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = c.position;
    e.tTime = RAppClock::GetFrameTime();
    const RRectF screen{0, 0, float(sheetHeight), 1000};
    EXPECT_EQ(menu->HandleInput(screen, 1.0f, &e, false), c.handled);
    EXPECT_EQ(menu->IsOpen(), !c.closes);
    menu->Close();
    Frames(20);
  }
}

}  // namespace

namespace {
class ExportMenuShortGlTest : public ExportMenuGlTest {
 protected:
  ExportMenuShortGlTest() { sheetHeight = 700; }
};
}  // namespace

// In a window shorter than the menu the wheel brings every item into view,
// the last one whole, also after an item has grown by expanding.
TEST_F(ExportMenuShortGlTest, TheWheelReachesTheLastItemWhole) {
  NewMap();
  RGUIExportMenu* menu = OpenMenuSettled(kExportCommand);
  ASSERT_NE(menu->GetSelectedItem(), nullptr);  // expanded after opening
  Frames(30);
  const std::vector<RGUIExportItem*> items = Items(menu);
  ASSERT_EQ(items.size(), 12u);
  const RRectF r = menu->GetScreenRect(true, false);
  RInputEvent wheel;
  wheel.uMessage = 522;
  wheel.fX = wheel.fRawX = (r.left + r.right) / 2;
  wheel.fY = wheel.fRawY = (r.top + r.bottom) / 2;
  wheel.bHasPosition = true;
  wheel.iPointerCount = 1;
  wheel.uParam = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(-120))) << 16;
  for (int notch = 0; notch < 60; ++notch) {
    wheel.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(wheel));
    RInput::DispatchPending(&app);
    Frames(2);
  }
  Frames(60);
  const RRectF last = items.back()->GetScreenRect(true, false);
  EXPECT_GE(last.top, r.top);
  EXPECT_LE(last.bottom, r.bottom + 1) << "menu bottom " << r.bottom;
  Save(Sheet(menu), "ScrolledToTheEnd");
}

// A picture of the map leaves none of its nodes' and lines' drawing
// behind (their strips and buffers, which a map drawn whole would hold all
// at once), and a second picture, which builds them again, is the same
// picture.
TEST_F(ExportMenuGlTest, APictureLeavesNoDrawingOfTheMapAndComesOutAlikeAgain) {
  NewMap();
  for (const char16_t* title : {u"Budget", u"Goals"}) {
    editor->CreateSubNode(plan, title, plan->eSubNodeLayout, plan->eSubNodeLayoutDirection, true,
                          -1);
  }
  canvas->OnLayoutInvalidated();
  canvas->Update();
  // The new nodes and lines fade in first: both pictures are of the map at rest.
  Frames(2);
  ASSERT_TRUE(FramesUntil([&] { return !canvas->HasAnimatingChildren(true); }));
  auto picture = [&] {
    StartPanelRenderJob(canvas, 1.0f, 0, 0, nullptr, 0, true, false, nullptr, false);
    for (int step = 0; step < 500 && !ExportPanelImage(canvas); ++step) {
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 250);
    }
    return std::unique_ptr<RImg::RBitmap>(TakeRenderJobResult(canvas));
  };
  const std::unique_ptr<RImg::RBitmap> first = picture();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->SavePNG(U(TestEnv::ArtifactDir() + "/ExportMenuMapPicture.png"), 0, 0, nullptr));
  int made = 0;
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    RGUIControl* child = canvas->GetChild(i);
    const std::unique_ptr<RSpritePathAdvance>* sprites = nullptr;
    if (child->ctControlType == RGUIVevoMapNode::kType) {
      sprites = static_cast<RGUIVevoMapNode*>(child)->frameSprites->data();
    } else if (child->ctControlType == RGUIVevoMapConnection::kType) {
      sprites = static_cast<RGUIVevoMapConnection*>(child)->sprites->data();
    }
    for (int k = 0; sprites != nullptr && k < 4; ++k) {
      if (!sprites[k]) continue;
      ++made;
      SCOPED_TRACE("child " + std::to_string(i) + " sprite " + std::to_string(k));
      EXPECT_TRUE(sprites[k]->GetStripVertices().empty());
      EXPECT_EQ(sprites[k]->uPositionBuffer, kNoBuffer);
    }
  }
  EXPECT_GE(made, 4) << "the nodes' shapes and the two lines were drawn";
  // Deleted by the job, not left for a frame that may not come.
  EXPECT_EQ(GetGLQueueSizes().vertexBuffers, 0u);
  const std::unique_ptr<RImg::RBitmap> second = picture();
  ASSERT_TRUE(second);
  ASSERT_EQ(second->GetWidth(), first->GetWidth());
  ASSERT_EQ(second->GetHeight(), first->GetHeight());
  EXPECT_EQ(std::memcmp(first->GetPixels(), second->GetPixels(),
                        size_t(first->GetWidth()) * first->GetHeight() * 4),
            0);
  const std::string png = TestEnv::ArtifactDir() + "/ExportMenuMapPictureAgain.png";
  EXPECT_TRUE(second->SavePNG(U(png), 0, 0, nullptr));
}
