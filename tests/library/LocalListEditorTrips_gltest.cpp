// Trips from the home screen's local list into the real map editor and
// back, driven through the input ring with real frames: maps opened one
// after another by a tap on their rows and left by the editor's back
// button; a deleted map recovered from the Recover menu, saved through the
// save dialog and left; the rename prompt answered with Return. Pictures
// of the editor after a trip in both skins, for a person to look at.
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "library/LocalListSheet.h"

#include "app/RGUIProcessSlideIn.h"
#include "foundation/RTime.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUIAlert.h"
#include "library/RMapDetails.h"
#include "render/RFrameDamage.h"
#include "vevomap/document/RGUIVevoMapNode.h"

#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIListView.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "platform/PlatformFilePicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextSingleline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapCacheFolder.h"

namespace {

class EditorTripSheet : public LocalListSheet {
 protected:
  void SetUp() override {
    LocalListSheet::SetUp();
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"LiberationSans"));
    picker = std::make_shared<Platform::ScriptedPicker>();
    Platform::FilePickerService::SetDesktopBackends({picker});
  }
  void TearDown() override {
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    Platform::FilePickerService::SetDesktopBackends({});
    // The editor's jobs end before the view goes.
    if (VevoMapView* shown = testApp->GetView()) FramesUntil([&] { return EditorJobsEnded(shown); });
    LocalListSheet::TearDown();
  }
  // Frames (and the pickers' answers) until the state is reached; the
  // bound is met only by a failure.
  bool FramesUntil(const std::function<bool()>& reached) override {
    return LocalListSheet::FramesUntil([&] {
      Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs);
      return reached();
    });
  }
  bool EditorReady() const { return Editor()->IsShown() && Idle(); }
  std::string EditorState() const {
    return std::string("shown ") + (Editor()->IsShown() ? "1" : "0") + " loading " +
           (Editor()->IsLoading() ? "1" : "0") + " saving " + (Editor()->IsSaving() ? "1" : "0") +
           " busy " + (Editor()->IsBusy() ? "1" : "0") + " path " + N(Editor()->GetDocumentPath());
  }
  // The editor's bar with its buttons drawn: each of them shows its white
  // icon on the bar.
  void ExpectBarDrawn(const std::string& name) {
    ASSERT_TRUE(FramesUntil([&] {
      RGUINavigationToolBar* bar = Editor()->pNavigationBar;
      return bar->GetTargetX() == bar->iRelativeX && bar->GetTargetY() == bar->iRelativeY;
    }));
    Frames(10);
    ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
    const ImageProbe::Picture p = Picture(name);
    RGUINavigationToolBar* bar = Editor()->pNavigationBar;
    for (int i = 0; i < 3; ++i) {
      RGUIToolBar* part = bar->GetToolBar(i);
      ASSERT_GT(part->GetItemCount(), 0) << "part " << i;
      for (int k = 0; k < part->GetItemCount(); ++k) {
        RGUIButton* button = part->GetButton(k);
        SCOPED_TRACE(testing::Message() << "part " << i << " button " << k);
        EXPECT_TRUE(button->IsShown());
        const RRectF r = button->GetScreenRect(true, false);
        EXPECT_GT(CountNear(p, r, RColorRGBA(255, 255, 255, 255), 60), 10);
      }
    }
  }
  // Maps made as the user makes them: the New Map prompt, the named map
  // saved and shown, then left. The view is built afresh afterwards.
  void MakeMaps(std::initializer_list<const char16_t*> names) {
    Build();
    for (const char16_t* name : names) {
      ASSERT_NO_FATAL_FAILURE(CreateFromPrompt(name));
      Editor()->LeaveEditor();
      ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
    }
    testApp->ClearView();
  }
  // The New Map prompt answered with the name: the map is made and shown.
  void CreateFromPrompt(const char16_t* name) {
    Page()->CreateNewMap();
    Frames(20);
    RGUIInputDialog* dialog = Page()->GetInputDialog();
    ASSERT_TRUE(dialog != nullptr && dialog->IsOpen());
    dialog->GetEditBox(0)->SetText(name);
    Click(dialog->GetOkButton());
    ASSERT_NO_FATAL_FAILURE(SkipWizard());
    ASSERT_TRUE(FramesUntil([&] { return EditorReady(); }))
        << EditorState() << " bar " << N(LastBarText()) << " open " << dialog->IsOpen();
  }
  void Return() {
    RInputEvent event;
    event.uMessage = 256;
    event.uParam = 13;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frames(4);
  }
  bool Indexed(const std::string& path) const {
    std::ifstream in(data + "/MapEnumeration.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RXMLDocument doc;
    if (!doc.Parse(W(text))) return false;
    std::vector<const RXMLTag*> stack{&doc.GetRoot()};
    while (!stack.empty()) {
      const RXMLTag* tag = stack.back();
      stack.pop_back();
      if (tag->GetName() == u"File" && N(tag->GetValue()) == path) return true;
      for (uint32_t i = 0; i < tag->GetChildCount(); ++i) stack.push_back(tag->GetChildAt(i));
    }
    return false;
  }

  // The map renamed through its row's menu and the prompt.
  void RenameMap(const std::string& path, const char16_t* name) {
    auto* row = static_cast<RGUIDetailListItem*>(Row(path));
    ASSERT_NE(row, nullptr);
    Click(row->GetSubMenuButton());
    ClickOpenMenuEntry(124);
    RGUIInputDialog* dialog = Page()->GetInputDialog();
    ASSERT_TRUE(dialog != nullptr && dialog->IsOpen());
    dialog->GetEditBox(0)->SetText(name);
    Return();
    ASSERT_FALSE(dialog->IsOpen());
  }
  // The map deleted through its row's menu and the delete bar.
  void DeleteMap(const std::string& path) {
    auto* row = static_cast<RGUIDetailListItem*>(Row(path));
    ASSERT_NE(row, nullptr);
    Click(row->GetSubMenuButton());
    ClickOpenMenuEntry(RGUILocalFileList::kMapDelete);
    ASSERT_FALSE(Bars().empty());
    Click(Bars().back()->pButtons[0]);
    ASSERT_TRUE(FramesUntil([&] { return !fs::exists(path); }));
  }
  // The texts of the settings menu's Recover entries; none when the
  // program says that nothing can be recovered.
  std::vector<std::u16string> RecoverEntries() {
    std::vector<std::u16string> texts;
    RGUIContextMenu::CloseAllContextMenus();
    Frames(4);
    EXPECT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
    Frames(6);
    if (IsAlertShown()) {
      CloseSharedAlert();
    } else if (RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu()) {
      for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
        EXPECT_EQ(MenuPeek::Item(menu, i).iCommand, 200000 + i);
        texts.push_back(MenuPeek::Item(menu, i).sText);
      }
      RGUIContextMenu::CloseAllContextMenus();
    } else {
      ADD_FAILURE() << "neither the Recover menu nor its alert";
    }
    Frames(4);
    return texts;
  }
  bool SaveChangesAsked() {
    RGUIAlert* alert = GetSharedAlert();
    return IsAlertShown() && alert != nullptr && alert->pMessage != nullptr &&
           alert->pMessage->GetText() != nullptr &&
           std::u16string(alert->pMessage->GetText()).find(u"Save Changes") !=
               std::u16string::npos;
  }

  std::shared_ptr<Platform::ScriptedPicker> picker;
};

// Every trip finds the editor's bar whole: back, undo and redo, find and
// menu, shown and drawn, also after the editor was left before.
TEST_F(EditorTripSheet, EachMapOpenedAfterALeaveHasTheEditorsBar) {
  MakeMaps({u"Alpha", u"Beta"});
  struct Case {
    const char16_t* skin;
    std::vector<const char*> trips;
  };
  const Case cases[] = {{u"Day", {"/Alpha.nodl", "/Beta.nodl", "/Alpha.nodl"}},
                        {u"Night", {"/Beta.nodl", "/Alpha.nodl"}}};
  for (const Case& c : cases) {
    const char16_t* skin = c.skin;
    SCOPED_TRACE(N(skin));
    RGUIColorManager::GetInstance().SetSkin(skin);
    Build();
    ApplySkinToAllViews();
    int trip = 0;
    for (const char* name : c.trips) {
      SCOPED_TRACE(name);
      ++trip;
      Click(Row(maps + name));
      ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
      EXPECT_EQ(N(Editor()->GetDocumentPath()), maps + name);
      ExpectBarDrawn("EditorTrip" + std::to_string(trip) + "_" + N(skin));
      ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
      Click(BackButton());
      ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
      EXPECT_NE(Row(maps + name), nullptr);
    }
    testApp->ClearView();
  }
}

// A recovered map is not saved yet: leaving asks where to save it; once
// saved it has its row and index entry while the editor stays, and the
// next map opens with the editor's bar whole.
TEST_F(EditorTripSheet, ARecoveredMapSavedAndLeftIsListedAndTheNextMapHasTheBar) {
  MakeMaps({u"Plan", u"Other"});
  Build();
  // Deleted from its menu and the delete bar's button.
  auto* plan = static_cast<RGUIDetailListItem*>(Row(maps + "/Plan.nodl"));
  ASSERT_NE(plan, nullptr);
  Click(plan->GetSubMenuButton());
  ClickOpenMenuEntry(RGUILocalFileList::kMapDelete);
  ASSERT_FALSE(Bars().empty());
  Click(Bars().back()->pButtons[0]);
  ASSERT_TRUE(FramesUntil([&] { return !fs::exists(maps + "/Plan.nodl"); }));
  ASSERT_EQ(Row(maps + "/Plan.nodl"), nullptr);
  EXPECT_FALSE(Indexed(maps + "/Plan.nodl"));
  // The settings menu's Recover entry, then the map's entry.
  ASSERT_TRUE(view->OnCommand(101, view->GetAppBar(), nullptr, nullptr));
  Frames(6);
  ClickOpenMenuEntry(200000);
  ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
  EXPECT_EQ(N(Editor()->GetDocumentPath()), maps + "/Plan.nodl");
  EXPECT_TRUE(Editor()->IsModified());
  ExpectBarDrawn("EditorTripRecovered");

  picker->Script(maps + "/Plan.nodl");
  ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
  Click(BackButton());
  // The save's end is delivered a frame after its job.
  ASSERT_TRUE(FramesUntil([&] { return Row(maps + "/Plan.nodl") != nullptr; }));
  ASSERT_EQ(picker->Requests().size(), 1u);
  EXPECT_TRUE(Editor()->IsShown());
  EXPECT_FALSE(Editor()->IsModified());
  EXPECT_NE(Row(maps + "/Plan.nodl"), nullptr);
  EXPECT_TRUE(Indexed(maps + "/Plan.nodl"));

  ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
  Click(BackButton());
  ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
  EXPECT_NE(Row(maps + "/Plan.nodl"), nullptr);
  EXPECT_TRUE(Indexed(maps + "/Plan.nodl"));

  Click(Row(maps + "/Other.nodl"));
  ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
  ExpectBarDrawn("EditorTripAfterRecovered");
  ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
  Click(BackButton());
  EXPECT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
  testApp->ClearView();
}

// Return in the rename prompt renames once and closes the prompt.
TEST_F(EditorTripSheet, ReturnInTheRenamePromptRenamesAndCloses) {
  PutMap(maps + "/Beta.nodl");
  Build();
  auto* row = static_cast<RGUIDetailListItem*>(Row(maps + "/Beta.nodl"));
  ASSERT_NE(row, nullptr);
  Click(row->GetSubMenuButton());
  ClickOpenMenuEntry(124);
  RGUIInputDialog* dialog = Page()->GetInputDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->GetFieldText(0), u"Beta");
  ASSERT_TRUE(dialog->GetEditBox(0)->bActivated);
  dialog->GetEditBox(0)->SetText(u"Delta");
  Return();
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_TRUE(fs::exists(maps + "/Delta.nodl"));
  EXPECT_FALSE(fs::exists(maps + "/Beta.nodl"));
  EXPECT_EQ(LastBarText(), u"");
  EXPECT_NE(Row(maps + "/Delta.nodl"), nullptr);
  testApp->ClearView();
}

// The clock the program's update reads: the monotonic clock, as in the
// program (sprites count their fades from it), never behind the sheet's
// frame time, which the sheet's clicks move on.
std::atomic<int64_t> g_sheetNow{0};
int64_t SheetNow() { return g_sheetNow.load(); }

// Seconds since 1970 that RTime answers while a test sets them.
std::atomic<int64_t> g_wallNow{0};
int64_t WallNow() { return g_wallNow.load(); }

// Trips with the program's own frame: the GPU queue step, input and posts,
// its update (the views, the docked slide-ins and progress strips, the
// snapshot watcher) and, in each frame that something marked, its drawing
// (with the panels' render-job and snapshot step) into the sheet. Counts
// the marked frames.
class SaveTripSheet : public EditorTripSheet {
 protected:
  void SetUp() override {
    EditorTripSheet::SetUp();
    Main_SetClockFunction(&SheetNow);
  }
  void TearDown() override {
    EditorTripSheet::TearDown();
    Main_SetClockFunction(nullptr);
    RTime::SetNowFunction(nullptr);
  }
  void Frames(int count) override {
    for (int i = 0; i < count; ++i) {
      g_sheetNow.store(std::max(MonotonicMilliseconds(), RAppClock::GetFrameTime() + 16));
      // Between views (a test builds the list again) only the clock moves.
      if (testApp->GetView() == nullptr) {
        RAppClock::SetFrameTime(g_sheetNow.load());
        continue;
      }
      Tick();
      RInput::DispatchPending(&app);
      ProcessTopLayerQueue();
      testApp->Update();
      if (!RFrameDamage::Take(RAppClock::GetFrameTime())) continue;
      ++markedFrames;
      glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
      glViewport(0, 0, sheetWidth, sheetHeight);
      RFrameDamage::BeginDraw();
      testApp->Draw();
      RFrameDamage::EndDraw();
    }
  }
  // A map made as the user makes it, then opened from its row.
  void OpenFromItsRow(const char16_t* name) {
    MakeMaps({name});
    Build();
    Click(Row(maps + "/" + N(name) + ".nodl"));
    ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
  }
  RGUIProcessSlideIn* ShownStrip() const {
    for (RGUIControl* c : GetDockedSlideIns()) {
      if (IsControlAlive(c) && c->IsProcessSlideIn() && c->IsShown())
        return static_cast<RGUIProcessSlideIn*>(c);
    }
    return nullptr;
  }
  // Frames until a second of the clock passes with none drawn (what the
  // last step began, a slide or a fade, has ended), then the given count
  // more.
  int MarkedFramesWhileIdle(int frames) {
    int64_t quietSince = RAppClock::GetFrameTime();
    if (!FramesUntil([&] {
          const int before = markedFrames;
          Frames(1);
          if (markedFrames != before) quietSince = RAppClock::GetFrameTime();
          return RAppClock::GetFrameTime() - quietSince >= 1000;
        }))
      return -1;
    const int before = markedFrames;
    Frames(frames);
    return markedFrames - before;
  }

  int markedFrames = 0;
};

// A save with Ctrl+S from the editor: nothing waits for a preview that no
// export draws, no render job stays queued, and the idle editor afterwards
// draws no frame.
TEST_F(SaveTripSheet, ASaveFromTheEditorLeavesNothingRunning) {
  ASSERT_NO_FATAL_FAILURE(OpenFromItsRow(u"Plan"));
  AddNodes(1);
  ASSERT_TRUE(Editor()->IsModified());
  Key(83, true);
  ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsModified() && Idle(); })) << EditorState();
  // The preview's job ends: it may still wait out a node's move after the
  // save has stopped waiting for it, never for ever.
  EXPECT_TRUE(FramesUntil([] { return GetFirstRenderJobPanel() == nullptr; }));
  EXPECT_EQ(MarkedFramesWhileIdle(300), 0);
  // A queued picture waiting for a layout that no frame brings gives up on
  // its own clock; it asks for no frame meanwhile.
  const int marked = markedFrames;
  EXPECT_TRUE(FramesUntil([] { return !HasRunningSnapshots(); }));
  EXPECT_LE(markedFrames - marked, 1);
  Click(BackButton());
  ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
  testApp->ClearView();
}

// "Save" in the save question saves and leaves; the progress strip of the
// pictures made meanwhile closes once they are made.
TEST_F(SaveTripSheet, TheProgressStripClosesAfterASaveFromTheSaveQuestion) {
  ASSERT_NO_FATAL_FAILURE(OpenFromItsRow(u"Plan"));
  AddNodes(5);
  Click(BackButton());
  RGUIAlert* alert = GetSharedAlert();
  ASSERT_TRUE(alert != nullptr && IsAlertShown());
  Click(alert->pFirstButton);
  ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown() && Idle(); })) << EditorState();
  // Whether the strip shows at all depends on how long the pictures take
  // on this machine; shown, it closes.
  EXPECT_TRUE(FramesUntil([&] { return ShownStrip() == nullptr; }));
  EXPECT_FALSE(HasRunningSnapshots());
  EXPECT_EQ(MarkedFramesWhileIdle(300), 0);
  testApp->ClearView();
}

// A map saved from the editor with more nodes: back in the library its row
// shows the saved map's node count, size and modification time, whether
// the map was opened from its row or made in this visit to the editor.
TEST_F(SaveTripSheet, ASavedMapsRowShowsItsNewDetails) {
  struct Case {
    const char16_t* name;
    bool made;
    const char16_t* skin;
  };
  for (const Case c : {Case{u"Opened", false, u"Day"}, Case{u"Made", true, u"Night"}}) {
    SCOPED_TRACE(N(c.name));
    const std::string path = maps + "/" + N(c.name) + ".nodl";
    g_wallNow.store(1740823200);  // Mar 01, 2025
    RTime::SetNowFunction(&WallNow);
    RGUIColorManager::GetInstance().SetSkin(c.skin);
    if (c.made) {
      Build();
      ApplySkinToAllViews();
      ASSERT_NO_FATAL_FAILURE(CreateFromPrompt(c.name));
    } else {
      MakeMaps({c.name});
      Build();
      ApplySkinToAllViews();
      ASSERT_TRUE(FramesUntil([&] {
        RGUIDetailListItem* row = Row(path);
        return row != nullptr && row->GetInfoTexts().size() == 4;
      }));
      EXPECT_EQ(N(Row(path)->GetInfoTexts()[2].sText), "Nodes: 1");
      Click(Row(path));
      ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
    }
    AddNodes(5);
    g_wallNow.store(1741003200);  // two days and two hours later
    Key(83, true);
    ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsModified() && Idle(); })) << EditorState();
    Click(BackButton());
    ASSERT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));

    // What the saved map holds, read as the row's reader reads it.
    RMapDetailsTask task;
    task.mapPath = task.fileToRead = W(path);
    task.workFolder = W(TestEnv::MakeTempDir("details"));
    task.extension = u"nodl";
    RMapDetailsFacts facts;
    ASSERT_TRUE(ReadMapFacts(task, facts));
    EXPECT_EQ(facts.nodeCount, 6u);
    EXPECT_EQ(facts.modification, 1741003200u);
    EXPECT_EQ(facts.size, fs::file_size(path));
    const std::vector<RDetailItem> saved = BuildMapDetailEntries(facts);
    const auto texts = [&] {
      std::string all;
      if (RGUIDetailListItem* row = Row(path))
        for (const RDetailItem& item : row->GetInfoTexts()) all += N(item.sText) + " | ";
      return all;
    };
    EXPECT_TRUE(FramesUntil([&] {
      RGUIDetailListItem* row = Row(path);
      return row != nullptr && row->GetInfoTexts() == saved;
    })) << texts();
    Picture("SavedRow_" + N(c.name) + "_" + N(c.skin));
    testApp->ClearView();
  }
}

// A saved map renamed in the library is not offered as deleted (its
// backup follows it); a map deleted after it is, by its name.
TEST_F(EditorTripSheet, ARenamedMapIsNotOfferedForRecoveryButADeletedOneIs) {
  MakeMaps({u"Plan", u"Other"});
  Build();
  RenameMap(maps + "/Plan.nodl", u"Renamed");
  ASSERT_TRUE(fs::exists(maps + "/Renamed.nodl"));
  EXPECT_EQ(RecoverEntries(), std::vector<std::u16string>{});
  // The backup is kept under the new path's name and names the new path.
  const std::string backup =
      N(RFile::GetArchiveFolder()) + "/" +
      fs::path(N(GetDocumentCacheFolder(W(maps + "/Renamed.nodl")))).filename().string();
  EXPECT_EQ(N(ReadCachePathFile(W(backup))), maps + "/Renamed.nodl");
  EXPECT_TRUE(fs::exists(backup + "/timestamp.txt") || fs::exists(backup + "/path.txt"));

  DeleteMap(maps + "/Other.nodl");
  const std::vector<std::u16string> offered = RecoverEntries();
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_TRUE(offered[0].starts_with(u"  Other (")) << N(offered[0]);
  EXPECT_TRUE(offered[0].ends_with(u" Days Left)")) << N(offered[0]);
  testApp->ClearView();
}

// The map left open at the last exit is reopened at the next start; left
// without a change it asks nothing. One whose cache folder holds an edit
// the map file lacks still counts as not saved.
TEST_F(EditorTripSheet, AMapReopenedAtStartUpAsksToSaveOnlyWhenChanged) {
  MakeMaps({u"Plan"});
  const std::string map = maps + "/Plan.nodl";
  const std::string cache = N(GetDocumentCacheFolder(W(map)));
  // Maps the earlier tests left open would compete for the reopen.
  fs::remove_all(fs::path(cache).parent_path());
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "unchanged");
    // Opened, then the program ends with the map open.
    Build();
    Click(Row(map));
    ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
    ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
    testApp->ClearView();
    ASSERT_TRUE(fs::exists(cache + "/path.txt"));
    if (edited) {
      // An auto-saved copy after an edit: a second node.
      std::string newest;
      for (const auto& file : fs::directory_iterator(cache)) {
        const std::string name = file.path().filename().string();
        if (name.starts_with("Content_") && name > newest) newest = name;
      }
      ASSERT_FALSE(newest.empty());
      std::string content = TestEnv::ReadBytes(cache + "/" + newest);
      const size_t end = content.rfind("</Content>");
      ASSERT_NE(end, std::string::npos);
      content.insert(end, "<VevoMapNode ctControlType=\"28\" iNodeID=\"99\" iParentID=\"0\" "
                          "iIndex=\"1\"/>\n");
      ASSERT_TRUE(TestEnv::WriteBytes(cache + "/Content_9999999999.xml", content));
    }
    // The next start.
    Build();
    view->RestoreLastState();
    ASSERT_TRUE(FramesUntil([&] { return EditorReady(); })) << EditorState();
    EXPECT_EQ(N(Editor()->GetDocumentPath()), map);
    EXPECT_EQ(Editor()->IsModified(), edited);
    // The bar has slid in: its back button is where a click finds it.
    ASSERT_TRUE(FramesUntil([&] {
      RGUINavigationToolBar* bar = Editor()->pNavigationBar;
      return bar->GetTargetX() == bar->iRelativeX && bar->GetTargetY() == bar->iRelativeY;
    }));
    ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
    Click(BackButton());
    Frames(10);
    EXPECT_EQ(SaveChangesAsked(), edited);
    if (edited) {
      EXPECT_TRUE(Editor()->IsShown());
      CloseSharedAlert();
      Frames(4);
    } else {
      EXPECT_TRUE(FramesUntil([&] { return !Editor()->IsShown(); }));
    }
    testApp->ClearView();
    fs::remove_all(cache);
  }
}

}  // namespace
