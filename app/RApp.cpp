#include "app/RApp.h"

#include <algorithm>

#include "app/RAppView.h"
#include "app/RGUIProcessSlideIn.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RStartUpWork.h"
#include "app/RWindowCallbacks.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RFrameDamage.h"
#include "render/RFrameHeap.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteSnapShot.h"
#include "render/RTexture.h"

namespace {

RApp* g_app = nullptr;

void ClearScreen() {
  glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// A loading frame's time on the tick's clock, its drawing included: one
// frame interval of the fast pace.
constexpr int64_t kLoadingFrameBudgetMs = 16;

bool IsPointerPress(uint32_t message) { return message == 513 || message == 516; }

bool IsPointerButton(uint32_t message) {
  return message == 513 || message == 514 || message == 516 || message == 517;
}

bool RectsMeet(const RRectF& a, const RRectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

RApp::RApp() {
  g_app = this;
  RAppInterface::Register(this);
}

RApp::~RApp() {
  // A loading screen not yet handed to the deletion step is still ours.
  if (loadingScreen && !IsControlPendingDeletion(loadingScreen)) delete loadingScreen;
  loadingScreen = nullptr;
  if (g_app == this) {
    g_app = nullptr;
    if (RAppInterface::Get() == this) RAppInterface::Register(nullptr);
  }
}

RApp* RApp::Get() { return g_app; }

bool RApp::IsStarted() { return RAppInterface::IsStarted(); }

bool RApp::IsDrawingTopLayer() { return ::IsDrawingTopLayer(); }

bool RApp::IsMainLoopInitialized() const { return Main_IsInitialized(); }

void RApp::Quit() { RequestWindowClose(); }

const std::vector<std::u16string>& RApp::GetStartUpGroups() {
  static const std::vector<std::u16string> groups = {u"GUI/Misc", u"GUI/Sliders/Default",
                                                     u"GUI/Buttons/Round", u"App"};
  return groups;
}

const std::vector<std::u16string>& RApp::GetQueuedStartUpGroups() {
  static const std::vector<std::u16string> groups = {
      u"GUI/Panels/Default",    u"GUI/Buttons/Flat",       u"GUI/Buttons/TabRight",
      u"GUI/Buttons/FlatWhite", u"GUI/CheckBoxes/Default", u"GUI/CheckBoxes/Simple",
      u"GUI/PullDowns/Default", u"GUI/RadioButtons/Default", u"GUI/Edits/Default",
      u"GUI/ScrollBars/Default", u"GUI/ScrollBars/Mobile", u"GUI/ListViews/Default",
      u"GUI/ListViews/White",   u"Icons",                  u"Icons/Colored",
      u"GUI/ContextMenu",       u"GUI/Effects/Shadows",    u"GUI/ColorPicker",
      u"Icons/Simple/64x64",    u"Icons/Simple/32x32",     u"Icons/Lang/black",
      u"Icons/Lang/white",      u"ZeraVur",                u"Themes",
      u"Icons/Shapes"};
  return groups;
}

const std::vector<std::u16string>& RApp::GetGroupsLoadedOnFirstDraw() {
  // Font previews, the colour picker, flags, themes, shapes and the map
  // styles' line and direction pictures: no part of the home screen or its
  // menus draws them.
  static const std::vector<std::u16string> groups = {
      u"Fonts/FNT/Previews", u"GUI/ColorPicker", u"Icons/Lang/black", u"Icons/Lang/white",
      u"Themes",             u"Icons/Shapes",    u"ZeraVur"};
  return groups;
}

void RApp::AddStartUpGroup(const std::u16string& name) {
  const auto& later = GetGroupsLoadedOnFirstDraw();
  if (std::find(later.begin(), later.end(), name) == later.end()) {
    AddAssetGroup(name);
    return;
  }
  // A group the pack does not have has nothing to load either way.
  RAnimation::SetLoadOnFirstDraw(name);
}

// ---------------------------------------------------------------------------
// Start-up and shut-down.

void RApp::StartUp(GLFWwindow* window) {
  const std::u16string dataFolder = RFile::GetAppDataFolder();
  if (!RFile::IsFolder(dataFolder)) RFile::CreateFolderTree(dataFolder);
  // The public sharing folder holds the user's own files beside the copies
  // the sharing service made; start-up removes nothing there, since no copy
  // of the service's own is recorded yet and nothing else may go.
  if (RFile::IsFolder(dataFolder + u"/.Clipboard")) RFile::DeleteFolder(dataFolder + u"/.Clipboard");
  // Renames never replace an existing target (RFile::Rename).
  if (RFile::IsFolder(dataFolder + u"/TEMP")) RFile::Rename(dataFolder + u"/TEMP", dataFolder + u"/.TEMP");
  if (RFile::IsFolder(dataFolder + u"/Archive")) {
    RFile::Rename(dataFolder + u"/Archive", dataFolder + u"/.Archive");
  }
  // The asset table installs itself before main, so it is registered here.
  const std::u16string assets = dataFolder + u"/Assets";
  // Built while the window opened, unless this start did not.
  if (!RStartUpWork::TakeImageCatalogue()) RAnimation::EnumerateAnimations(assets);
  RAnimation::EnumerateFonts(assets);
  if (RFile::IsFolder(assets)) RFile::SetReadOnly(assets, false, true);
  RFont::EnsureFamilyLoaded(RFont::kDefaultFamily);
  RFont::InitFallbackRanges();
  RAnimation::LoadAnimations(GetStartUpGroups());

  loadingScreen = new RGUILoadingScreen(RGUILoadingScreen::kStartUpMode, true);
  AddStartUpGroup(u"Fonts/FNT/Previews");
  {
    RMutexLock lock(GetAppLock());
    loadingScreen->SetVisible(true);
  }
  InitSoundEngine(window, std::u16string());
  RLang::GetInstance().LoadLanguage(std::u16string());
  InitSoundEngine(window, dataFolder + u"/SoundAssets");
  started.store(true);
}

void RApp::ShutDown() {
  if (started.exchange(false)) {
    RAnimation::UnloadAnimations(nullptr);
    RFont::DeleteAllFamilies();
    RSpriteSnapShot::ReleaseAllCaptures();
    ShutdownSoundEngine();
    if (loadingScreen && IsControlAlive(loadingScreen)) loadingScreen->DeleteLater();
    loadingScreen = nullptr;
  }
  const std::u16string temp = RFile::GetAppDataFolder() + u"/.TEMP";
  RFile::DeleteFolder(temp + u"/Importing");
  RFile::DeleteFolder(temp + u"/Exporting");
}

// ---------------------------------------------------------------------------
// Asset groups.

void RApp::AddAssetGroup(const std::u16string& name) {
  // Nothing is decoded ahead: an image is decoded when it is first drawn
  // (RAnimation::TextureOf), and most never are.
  RMutexLock lock(GetAppLock());
  groupsToLoad.push_back(name);
  loadTotal = static_cast<int>(groupsToLoad.size() + groupsToUnload.size());
  if (loadingScreen && IsControlAlive(loadingScreen)) loadingScreen->SetVisible(true);
}

bool RApp::IsLoadingAssets() const {
  RMutexLock lock(GetAppLock());
  return !groupsToLoad.empty() || !groupsToUnload.empty();
}

std::vector<std::u16string> RApp::GetQueuedGroups() const {
  RMutexLock lock(GetAppLock());
  return {groupsToLoad.begin(), groupsToLoad.end()};
}

int RApp::GetLoadTotal() const {
  RMutexLock lock(GetAppLock());
  return loadTotal;
}

bool RApp::DrawLoadingStep(const RRectF& clip, float scale) {
  if (!started.load()) return false;
  const int64_t frameStart = Main_GetTickCount();
  int remaining = 0;
  int total = 0;
  {
    RMutexLock lock(GetAppLock());
    remaining = static_cast<int>(groupsToLoad.size() + groupsToUnload.size());
    total = loadTotal;
  }
  if (remaining == 0) {
    loadingFrameShown.store(false);
    return false;
  }
  // Loading frames keep the frame limiter at its fast pace.
  RDrawHooks::NoteAnimationActivity();
  RGUILoadingScreen* screen =
      loadingScreen && IsControlAlive(loadingScreen) ? loadingScreen : nullptr;
  if (screen) {
    const RLang& lang = RLang::GetInstance();
    screen->SetTitle(lang.Translate(u"Loading Resources"));
    screen->SetSubtitle(lang.Translate(u"Please wait..."));
    // The progress goes in before the draw, so each frame shows its own.
    const int progress = total > 0 ? (total - remaining) * 100 / total : 0;
    screen->SetProgress(static_cast<float>(progress + 1));
    RRectF rect = clip;
    screen->Draw(rect, scale);
  }
  if (!loadingFrameShown.exchange(true)) return true;

  // As many groups as the frame's time holds, at least one: the frames
  // between them only repeat the loading screen.
  bool empty = false;
  do {
    std::u16string group;
    bool load = false;
    {
      RMutexLock lock(GetAppLock());
      if (!groupsToLoad.empty()) {
        group = groupsToLoad.front();
        load = true;
      } else if (!groupsToUnload.empty()) {
        group = groupsToUnload.front();
      }
    }
    if (load) {
      RAnimation::LoadAnimation(group);
    } else {
      RAnimation::UnloadAnimation(group);
    }
    RMutexLock lock(GetAppLock());
    std::deque<std::u16string>& queue = load ? groupsToLoad : groupsToUnload;
    if (!queue.empty() && queue.front() == group) queue.pop_front();
    empty = groupsToLoad.empty() && groupsToUnload.empty();
  } while (!empty && Main_GetTickCount() - frameStart < kLoadingFrameBudgetMs);
  if (empty) {
    UpdateViews();
    // The views were laid out without their tick, which fits them to the
    // screen. Their first frame runs the update first, even when the next
    // one is not due yet: drawn unfitted, the frame shows nothing and the
    // tab bar's indicator, drawn at its unfitted place, glides to its tab
    // for most of a second after.
    RFrameDamage::MarkAt(Main_GetTickCount());
  }
  return true;
}

// ---------------------------------------------------------------------------
// The frame: views, update, draw.

std::vector<RGUIControl*> RApp::AppViewsInOrder() {
  const std::set<RGUIControl*> set = GetAppViews();
  std::vector<RGUIControl*> views(set.begin(), set.end());
  // Receiver serials grow with every registration: their order is the
  // registration order.
  std::sort(views.begin(), views.end(), [](const RGUIControl* a, const RGUIControl* b) {
    return a->GetReceiverSerial() < b->GetReceiverSerial();
  });
  return views;
}

void RApp::UpdateViews() {
  if (!started.load()) return;
  const bool loading = IsLoadingAssets();
  RGUILoadingScreen* screen =
      loadingScreen && IsControlAlive(loadingScreen) ? loadingScreen : nullptr;
  if (loading) {
    if (screen) {
      if (!screen->bVisible) screen->SetVisible(true);
      screen->Update();
    }
    return;
  }
  if (screen && screen->bVisible) screen->SetVisible(false);
  for (RGUIControl* view : AppViewsInOrder()) {
    if (IsControlAlive(view)) view->Update();
  }
}

void RApp::UpdateFrame() {
  if (!started.load()) return;
  GetSavedScreenRect(true);
  RFontDownloadManager::GetInstance().ProcessQueuedDownloads();
  RAppClock::SetFrameTime(Main_GetTickCount());
  if (IsLoadingAssets()) {
    if (loadingScreen && IsControlAlive(loadingScreen)) loadingScreen->Tick();
  } else {
    for (RGUIControl* view : AppViewsInOrder()) {
      if (IsControlAlive(view)) view->Tick();
    }
    if (RGUIControl* active = GetActivatedControl(); active && IsControlAlive(active)) {
      active->Tick();
    }
    const RRectF saved = GetSavedScreenRect(false);
    // Slide-ins are drawn over every view: a progress strip's steps change
    // only themselves, not the map under them.
    struct Overlay {
      Overlay() { RFrameDamage::BeginOverlay(); }
      ~Overlay() { RFrameDamage::EndOverlay(); }
    } overlay;
    for (RGUIControl* slideIn : GetDockedSlideIns()) {
      if (!IsControlAlive(slideIn)) continue;
      slideIn->Tick();
      // A slide-in that went off screen hidden has finished sliding out.
      if (!slideIn->IsShown() && !RectsMeet(slideIn->GetScreenRect(true, false), saved)) {
        UndockSlideIn(slideIn);
        break;
      }
    }
    RGUIProcessSlideIn::TickUndocked();
  }
  if (ConsumeSnapshotsOutstanding()) StartSnapshotWatcher();
  if (!IsLoadingAssets()) MakeSnapshotsBetweenFrames();
}

void RApp::MakeSnapshotsBetweenFrames() {
  // Drawn off screen into textures: the moves and layouts of the drawing
  // are not changes the screen shows, as in a drawn frame.
  const bool drawing = RFrameDamage::IsDrawing();
  if (!drawing) RFrameDamage::BeginDraw();
  const RRectF clip = GetCurrentClipRect();
  ProcessPanelSnapshots();
  SetClipRect(clip);
  if (!drawing) RFrameDamage::EndDraw();
}

void RApp::DrawFrame() {
  if (!started.load()) return;
  DeleteQueuedVertexBuffers();
  const RRectF screen = GetScreenRect();
  RRectF clip = screen;
  SetClipRect(clip);
  ClearScreen();
  if (DrawLoadingStep(clip, 1.0f)) {
    loadingWasUp.store(true);
    return;
  }
  const bool firstAfterLoading = loadingWasUp.exchange(false);
  if (firstAfterLoading) OnLoadingFinished();
  for (RGUIControl* control : AppViewsInOrder()) {
    auto* view = dynamic_cast<RAppView*>(control);
    if (!view || !IsControlAlive(view) || view->IsSuspended() || !view->IsShown()) continue;
    clip = screen;
    view->Draw(clip, 1.0f);
  }
  for (RGUIControl* slideIn : GetDockedSlideIns()) {
    if (!IsControlAlive(slideIn)) continue;
    RRectF rect = screen;
    slideIn->Draw(rect, 1.0f);
  }
  SetDrawingTopLayer(true);
  for (RGUIControl* control : GetTopLayerOrder()) {
    if (!IsControlAlive(control)) continue;
    RGUIControl* parent = control->GetParent();
    if (parent && IsControlLive(parent)) {
      RRectF rect = parent->GetTargetScreenRect(true, false);
      control->Draw(rect, parent->fScreenScale);
    } else {
      RRectF rect = screen;
      control->Draw(rect, 1.0f);
    }
  }
  SetDrawingTopLayer(false);
  // Once the home screen has drawn, what start-up read and freed goes back
  // to the system: the embedded bytes it read (image headers, font and
  // language tables) and the free pages of the heap.
  if (firstAfterLoading && !startUpSettled.exchange(true)) {
    RAssetRegistry::ReleaseReadPages();
    RFrameHeap::EndStartUp();
    RFrameHeap::ReturnFreePages();
  }
}

// ---------------------------------------------------------------------------
// Input.

bool RApp::DeliverToControl(RGUIControl* control, const RInputEvent* event) {
  if (!control || !event) return false;
  RRectF rect = GetScreenRect();
  float scale = 1.0f;
  RGUIControl* parent = control->GetParent();
  if (parent && IsControlLive(parent)) {
    rect = parent->GetScreenRect(true, false);
    scale = parent->fScreenScale;
    // Attached controls stay put while the parent's content scrolls.
    if (parent->IsScrollContainer() && control->parentRelationship != 1) {
      const float dx = parent->GetContentOffsetX() / scale;
      const float dy = parent->GetContentOffsetY() / scale;
      rect = {rect.top + dy, rect.left + dx, rect.bottom + dy, rect.right + dx};
      scale *= parent->GetZoomValue();
    }
  }
  // The control stands where its parent would have handed the record on:
  // its children get it too (a dialog's buttons, a menu's items).
  return control->HandleInput(rect, scale, event, true);
}

bool RApp::HandleInputEvent(const RInputEvent* event) {
  if (!started.load() || !event) return false;
  RGUIControl* activated = GetActivatedControl();
  OnActivity();
  if (IsPointerPress(event->uMessage)) Main_SetPressPos(event->fX, event->fY);
  if (IsPointerButton(event->uMessage)) RInput::MarkActivity();

  bool handled = false;
  const RRectF screen = GetScreenRect();
  if (IsLoadingAssets()) {
    if (loadingScreen && IsControlAlive(loadingScreen)) {
      loadingScreen->HandleInput(screen, 1.0f, event, false);
    }
  } else {
    for (RGUIControl* control : AppViewsInOrder()) {
      auto* view = dynamic_cast<RAppView*>(control);
      if (!view || !IsControlAlive(view) || view->IsSuspended() || !view->IsShown()) continue;
      if (view->HandleInput(screen, 1.0f, event, false)) handled = true;
    }
  }
  if (activated) {
    RGUIControl* now = GetActivatedControl();
    if (now != activated) CancelLongPressExcept(now);
  }
  return handled;
}
