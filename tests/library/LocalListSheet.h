#pragma once
// The home screen at 1200 x 800 with its local map list, driven through the
// input ring with real frames (the program's own input entry, the top
// layer, the view), and the helpers its tests share: maps made on disk,
// clicks, Escape, action-bar texts, menu entries and pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/VevoMapView.h"
#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAppBar.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileListManager.h"
#include "library/RGUILocalFileList.h"
#include "library/RMapDetailsPool.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

namespace fs = std::filesystem;

std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::u16string W(const std::string& text) { return RStringUtils::ToUTF16(text); }

void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A map of one root node: a map without nodes is no map to open.
inline void PutMap(const std::string& path) {
  const std::string work = path + ".parts";
  Put(work + "/Header.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header/>");
  Put(work + "/Content.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content>\n<VevoMapNode "
      "ctControlType=\"28\" iNodeID=\"1\" iParentID=\"0\" iIndex=\"0\"/>\n</Content>\n");
  ArchiveAddStored({W(work + "/Header.xml"), W(work + "/Content.xml")}, W(path));
  fs::remove_all(work);
}

int g_closeRequests = 0;
void CountCloseRequest() { ++g_closeRequests; }

struct Entry {
  int id;
  std::u16string text;
  std::u16string icon;
  bool operator==(const Entry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.id << ", \"" << N(e.text) << "\", " << N(e.icon) << "}";
}

class MenuPeek : public RGUIContextMenu {
 public:
  static const RGUIContextMenuItem& Item(const RGUIContextMenu* menu, int index) {
    return (menu->*(&MenuPeek::mpMenuItems)).at(index);
  }
};

class LocalListSheet : public SheetHarness {
 protected:
  LocalListSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallAllHooks();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default",
                                            u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/CheckBoxes/Default", u"GUI/ContextMenu"}));
    ASSERT_TRUE(RFont::EnsureFamilyLoaded(u"SpinCycle"));
    NewRoot();
    data = N(RFile::GetAppDataFolder());
    maps = data + "/Maps";
    std::error_code ignored;
    for (const char* name : {"/Maps", "/MapEnumeration.xml", "/.Archive", "/Previews"})
      fs::remove_all(data + name, ignored);
    fs::create_directories(maps);
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    // The block layout, the program's default.
    RSettings::SetInt(u"App", u"UI", u"MainListLayoutMode", 1);
    RSettings::SetBool(u"App", u"UI", u"bShowListItemDetails", true);
    testApp = std::make_unique<TestApp>();
    testApp->MarkStarted();
    // The ring's records go to the program's own input entry.
    app.onEvent = [this](const RInputEvent& event) { testApp->HandleInputEvent(&event); };
    g_closeRequests = 0;
  }
  void TearDown() override {
    app.onEvent = nullptr;
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
    testApp->ClearView();
    testApp.reset();
    RGUIBaseFileList::SetCloseRequestHandler(nullptr);
    SheetHarness::TearDown();
  }
  void Build() {
    testApp->AttachView();
    view = testApp->GetView();
    // The view registers the program's own; the test counts instead.
    RGUIBaseFileList::SetCloseRequestHandler(&CountCloseRequest);
    Frames(40);
    // A map's details sort its row among the others: rows are clicked
    // where they stay.
    ASSERT_TRUE(FramesUntilDetailsShown());
  }
  // The list at the root in the skin, as a start in that skin shows it.
  void BuildAtRoot(const char16_t* skin) {
    RGUIColorManager::GetInstance().SetSkin(skin);
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
    Build();
    ApplySkinToAllViews();
  }
  RGUILocalFileList* Page() const {
    return dynamic_cast<RGUILocalFileList*>(view->library->GetCurrentPage());
  }
  // Frames as the frame tick runs them: input and posts, the top layer,
  // the view.
  virtual void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      RInput::DispatchPending(&app);
      ProcessTopLayerQueue();
      RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
      view->Update();
      view->Tick();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }
  // Frames until reached() answers true (true), or false once
  // TestEnv::kWaitLimit has passed, which only a failure takes. Between
  // frames a worker blocked on the application lock is let in first, so
  // the frames never keep a thread from the end they wait for.
  virtual bool FramesUntil(const std::function<bool()>& reached) {
    const auto limit = std::chrono::steady_clock::now() + TestEnv::kWaitLimit;
    while (!reached()) {
      if (std::chrono::steady_clock::now() >= limit) return false;
      {
        RMutexLock lock(GetAppLock());
        GetAppLock().YieldToWaiters();
      }
      Frames(1);
    }
    return true;
  }
  // The editor shown has no job left. Its busy flag alone does not tell:
  // an open job is neither loading nor auto-saving for a moment between
  // the two, and a view dropped then goes while the job writes through it.
  bool EditorJobsEnded(const VevoMapView* shown) const {
    return !shown->editor->IsBusy() && RJobRunner::GetJobCount() == 0;
  }
  // Frames until every row's details have been read and shown: nothing
  // queued or read in the reader pool, nothing in the list's mailbox or
  // waiting for its tick (which sorts the rows the details moved), and the
  // rows laid out since (at the next frame's update, which places the
  // tiles a sort moved).
  bool FramesUntilDetailsShown() {
    RMapDetailsPool& pool = RMapDetailsPool::GetInstance();
    return FramesUntil([&] {
      // Another drive's page reads no map details.
      if (Page() == nullptr) return true;
      const RGUIDetailList* rows = Page()->GetDetailListControl();
      return pool.GetPendingCount() == 0 && pool.GetMailboxCount(Page()) == 0 &&
             Page()->GetDetailsWaiting() == 0 && !rows->bNeedsRebuild &&
             !rows->GetItemContainer()->bNeedsRebuild;
    });
  }
  void PushEvent(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = message != 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frames(2);
  }
  // A click in the middle of a control, a second after the last one.
  void Click(RGUIControl* control) {
    ASSERT_NE(control, nullptr);
    const RRectF r = control->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    PushEvent(513, x, y);
    PushEvent(514, x, y);
    Frames(10);
  }
  // The new-map wizard the name prompt opened: once its layouts are built,
  // "Skip" makes the blank map.
  void SkipWizard() {
    RGUIVevoMapWizard* wizard = view->GetWizard();
    ASSERT_TRUE(wizard->IsOpen());
    ASSERT_TRUE(FramesUntil([&] { return !wizard->IsBusy(); }));
    Click(wizard->GetSkipButton());
    ASSERT_FALSE(wizard->IsOpen());
  }
  void Escape() {
    PushEvent(9999, 0, 0);
    Frames(4);
  }
  // The entry with the id in the open context menu, clicked.
  void ClickOpenMenuEntry(int id) {
    RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      if (MenuPeek::Item(menu, i).iCommand == id) {
        Click(menu->GetList()->GetItem(static_cast<uint32_t>(i)));
        return;
      }
    }
    FAIL() << "no entry " << id;
  }
  RGUIDetailListItem* Row(const std::string& path) const {
    return Page()->GetDetailListControl()->FindItemByHiddenInfo(W(path));
  }
  std::vector<RGUIActionBar*> Bars() {
    ProcessTopLayerQueue();
    std::vector<RGUIActionBar*> bars;
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c, 33) && c->bVisible) bars.push_back(static_cast<RGUIActionBar*>(c));
    }
    return bars;
  }
  std::u16string LastBarText() {
    const std::vector<RGUIActionBar*> bars = Bars();
    if (bars.empty() || bars.back()->pMessage == nullptr) return u"";
    const char16_t* text = bars.back()->pMessage->GetText();
    return text ? text : u"";
  }
  ImageProbe::Picture Picture(const std::string& name) {
    std::vector<RGUIControl*> layer = {view};
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c) && c->bVisible) layer.push_back(c);
    }
    ImageProbe::Picture p = DrawSheet(layer, 15);
    Save(p, "LocalList_" + name);
    return p;
  }
  // The editor's trips: the view's editor, its idle state, its back
  // button, keys pressed in it and nodes made in it.
  RGUIVevoMapEditor* Editor() const { return view->editor; }
  // No job of the editor runs and no progress dialog covers it (an
  // auto-save may start after the open and shows one when it takes long).
  bool Idle() const {
    if (Editor()->IsBusy()) return false;
    for (RGUIControl* c : GetTopLayerOrder())
      if (IsControlAlive(c) && c->IsProcessDialog() && c->IsShown()) return false;
    return true;
  }
  RGUIButton* BackButton() const {
    RGUINavigationToolBar* bar = Editor()->pNavigationBar;
    if (bar == nullptr || !IsControlAlive(bar)) return nullptr;
    RGUIToolBar* lead = bar->GetToolBar(0);
    return lead != nullptr ? lead->GetButton(0) : nullptr;
  }
  // A key pressed and released through the input ring.
  void Key(uint32_t code, bool control) {
    for (uint32_t message : {256u, 257u}) {
      RInputEvent event;
      event.uMessage = message;
      event.uParam = code;
      event.bControl = control;
      event.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(event));
      Frames(2);
    }
  }
  // The first node's title pressed, then n new nodes made with Ctrl+Insert,
  // each below the one made before; Escape ends the typing.
  void AddNodes(int n) {
    ASSERT_FALSE(Editor()->GetTopLevelNodes().empty());
    RGUIVevoMapNode* top = *Editor()->GetTopLevelNodes().begin();
    Click(top);
    for (int i = 0; i < n; ++i) {
      Key(45, true);
      ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
    }
    Escape();
    ASSERT_TRUE(FramesUntil([&] { return Idle(); }));
  }
  static std::vector<Entry> Entries(const RGUIContextMenu* menu) {
    std::vector<Entry> entries;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
      const RGUIContextMenuItem& item = MenuPeek::Item(menu, i);
      entries.push_back({item.iCommand, item.sText, item.sIcon});
    }
    return entries;
  }

  std::unique_ptr<TestApp> testApp;
  VevoMapView* view = nullptr;
  std::string data;
  std::string maps;
};

}  // namespace
