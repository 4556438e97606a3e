// This program's application object: its start-up on top of the shared one,
// the root view, documents handed to it, and the close and auto-save
// questions it answers for the open map.
#include "app/RApp.h"
#include "app/VevoMapView.h"
#include "foundation/RFile.h"
#include "gui/core/RGUIRegistry.h"
#include "library/RGUIBaseFileList.h"
#include "library/RGUIFileListManager.h"
#include "styles/RColorSchemaList.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

// One day in seconds: Start deletes what lies in the Sharing folder for longer than this.
constexpr int64_t kSharingKeepSeconds = 86400;
constexpr int kVevoMapEditorType = 27;
constexpr int kFileListManagerType = 79;

// Null answers false without asking the registry. A stored pointer does not show by itself that
// its control has been deleted, so the methods below ask here before they use one.
bool IsAlive(const RGUIControl* control, int type = kAnyControlType) {
  return control != nullptr && IsControlAlive(control, type);
}

}  // namespace

VevoMapApp::VevoMapApp() = default;

// The same steps as CloseView. After a CloseView the view is already null, so the delete is
// skipped, but ShutDown and ReleaseClipboardNode run a second time and have to bear that.
VevoMapApp::~VevoMapApp() {
  ShutDown();
  if (IsAlive(view)) delete view;
  view = nullptr;
  ReleaseClipboardNode();
}

VevoMapView* VevoMapApp::GetView() const { return IsAlive(view) ? view : nullptr; }

void VevoMapApp::Start(GLFWwindow* window) {
  StartUp(window);
  InstallColorSchemaList();
  const std::u16string temp = RFile::GetAppDataFolder() + u"/.TEMP";
  RFile::DeleteFilesOlderThan(temp + u"/Sharing", kSharingKeepSeconds, true);
  RFile::DeleteFolder(temp + u"/Audio");
  for (const std::u16string& group : GetQueuedStartUpGroups()) AddStartUpGroup(group);
  ForgetClipboardNode();
  view = new VevoMapView();
  view->Attach(nullptr, this, false);
  UpdateViews();
}

void VevoMapApp::CloseView() {
  ShutDown();
  if (IsAlive(view)) delete view;
  view = nullptr;
  ReleaseClipboardNode();
}

void VevoMapApp::Update() {
  UpdateFrame();
  // The map opens once the start-up assets are in: the page would refuse it
  // before.
  if (pendingPath.empty() || !started.load() || IsLoadingAssets()) return;
  VevoMapView* root = GetView();
  if (root && IsAlive(root->library, kFileListManagerType)) {
    if (RGUIBaseFileList* page = root->library->GetCurrentPage(); IsAlive(page)) {
      page->OpenMap(pendingPath);
    }
  }
  // Cleared whether or not a page took the path: it is tried once, not again on every frame.
  pendingPath.clear();
}

// Without a view or while assets load, the path waits in pendingPath for Update; a second path
// arriving meanwhile replaces the first. Later calls go straight to the library's current page,
// and without a live page the path is dropped.
void VevoMapApp::OpenFile(const std::u16string& path) {
  VevoMapView* root = GetView();
  if (!root || IsLoadingAssets()) {
    pendingPath = path;
    return;
  }
  if (!IsAlive(root->library, kFileListManagerType)) return;
  if (RGUIBaseFileList* page = root->library->GetCurrentPage(); IsAlive(page)) page->OpenMap(path);
}

void VevoMapApp::InvalidateView() {
  if (VevoMapView* root = GetView()) root->InvalidateAll(false);
}

void VevoMapApp::OnResize(const std::u16string& /*text*/) {
  if (VevoMapView* root = GetView()) root->OnScreenResized(std::u16string());
}

void VevoMapApp::RefreshView() {
  InvalidateView();
  OnResize(std::u16string());
}

// False means the save prompt has been put up and the close has to wait for its answer. A modified
// editor that is not shown does not hold the close back.
bool VevoMapApp::CanClose() {
  VevoMapView* root = GetView();
  if (!root || !IsAlive(root->editor, kVevoMapEditorType)) return true;
  RGUIVevoMapEditor* editor = root->editor;
  if (!editor->IsModified() || !editor->IsShown()) return true;
  editor->PromptSaveChanges(true, 0, 0, nullptr);
  return false;
}

// False covers both a save the page declined and having no started application, view, library or
// page to ask.
bool VevoMapApp::AutoSaveOpenMap() {
  VevoMapView* root = GetView();
  if (!started.load() || !root || !IsAlive(root->library, kFileListManagerType)) return false;
  RGUIBaseFileList* page = root->library->GetCurrentPage();
  return IsAlive(page) && page->AutoSaveOpenMap(1);
}

void VevoMapApp::CheckForUpdates() {
  if (VevoMapView* root = GetView()) root->RestoreLastState();
  RApp::CheckForUpdates();
}
