#include "app/RApp.h"

#include "app/RMain.h"
#include "app/RScreen.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "gui/core/RScreenScale.h"
#include "render/RGLHeaders.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"

namespace {
RApp* g_app = nullptr;
}  // namespace

RApp::RApp() {
  g_app = this;
  RAppInterface::Register(this);
}

RApp::~RApp() {
  if (g_app == this) {
    g_app = nullptr;
    if (RAppInterface::Get() == this) RAppInterface::Register(nullptr);
  }
}

RApp* RApp::Get() { return g_app; }

bool RApp::IsMainLoopInitialized() const { return Main_IsInitialized(); }

void RApp::Quit() { RequestWindowClose(); }

bool RApp::HandleInputEvent(const RInputEvent* event) {
  if (!started.load() || !event) return false;
  switch (event->uMessage) {
    case 513:
    case 514:
    case 516:
    case 517:
      RInput::MarkActivity();
      break;
    default:
      break;
  }
  // No view takes input yet.
  return false;
}

bool RApp::OnCommand(int /*id*/, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) {
  return false;
}

void RApp::StartUp(GLFWwindow* /*window*/) {
  const std::u16string dataFolder = RFile::GetAppDataFolder();
  if (!RFile::IsFolder(dataFolder)) RFile::CreateFolderTree(dataFolder);
  started.store(true);
}

void RApp::UpdateFrame() {
  if (!started.load()) return;
  GetSavedScreenRect(true);
  RAppClock::SetFrameTime(Main_GetTickCount());
}

void RApp::DrawFrame() {
  if (!started.load()) return;
  DeleteQueuedVertexBuffers();
  SetClipRect(GetScreenRect());
  glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RApp::ShutDown() { started.store(false); }

VevoMapApp::VevoMapApp() = default;

VevoMapApp::~VevoMapApp() { ShutDown(); }

void VevoMapApp::Start(GLFWwindow* window) { StartUp(window); }

void VevoMapApp::CloseView() { ShutDown(); }

void VevoMapApp::Update() { UpdateFrame(); }

void VevoMapApp::OpenFile(const std::u16string& path) {
  // No root view yet to open it in: the path waits.
  pendingPath = path;
}
