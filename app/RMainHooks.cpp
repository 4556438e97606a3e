// The shell's start-up registration: what the folders below it need of the
// window and the user interface, installed by one explicit call (static
// self-registering objects in a static library are dropped by the linker
// when nothing else names their file).
#include <GLFW/glfw3.h>

#include "export/RExportSetup.h"
#include "app/RClipboardGlfw.h"
#include "app/RGUIProcessDialog.h"
#include "app/RGUIProcessSlideIn.h"
#include "app/RJobRunner.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/RUiScalePopup.h"
#include "app/RUrlFontDownloader.h"
#include "cloud/RUrlDownloader.h"
#include "foundation/RDevice.h"
#include "foundation/RWeb.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGuiWidgetsSetup.h"
#include "library/RLibrarySetup.h"
#include "newmap/RNewMapSetup.h"
#include "foundation/RBackgroundTask.h"
#include "render/RFontDownloadManager.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RStylesSetup.h"
#include "text/RSoftKeyboardHandler.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapSettingsCommands.h"

namespace {

void BringMainWindowToFront() {
  GLFWwindow* window = GetMainWindow();
  if (!window) return;
  if (glfwGetWindowAttrib(window, GLFW_ICONIFIED)) glfwRestoreWindow(window);
  glfwShowWindow(window);
  glfwFocusWindow(window);
}

class ShellWebInterface : public RWebUserInterface {
 public:
  void DeactivateOtherControls() override { ::DeactivateOtherControls(nullptr, true, true); }
  void ShowActionBarMessage(const std::u16string& text, int64_t /*durationMs*/) override {
    // Queued action-bar messages are shown for their fixed time.
    RInput::QueueActionBarMessage(text, 0);
  }
};

class ShellFontDownloadInterface : public RFontDownloadUserInterface {
 public:
  // Neither the input dialog nor the file browser exists yet, so no edit
  // box can ask for the slide-in.
  int32_t ChooseProgressDisplay() override { return 1; }
  void InvalidateAllControls() override { ::InvalidateAllControls(); }
  void QueueActionBarMessage(const std::u16string& text, int32_t style) override {
    RInput::QueueActionBarMessage(text, style);
  }
};

// A download started from an edit box must not leave the keyboard flag up
// behind the progress display.
void LowerKeyboardFlagForDownload() {
  RSoftKeyboardHandler& keyboard = GetSoftKeyboardHandler();
  {
    RMutexLock lock(keyboard.mtxKeyboard);
    if (!keyboard.IsRaised()) return;
    if (!keyboard.bKeepRaised) keyboard.Clear();
  }
  ::InvalidateAllControls();
}

// The colour picker takes its colours from what is on screen.
RColorRGBA ReadPixelForPicker(float x, float y) {
  const RScreenPixel pixel = ReadScreenPixel(x, y);
  return RColorRGBA(pixel.r, pixel.g, pixel.b, pixel.a);
}

}  // namespace

void InstallAppHooks() {
  static ShellWebInterface web;
  static ShellFontDownloadInterface fonts;
  RDevice::SetBringToFrontFunction(&BringMainWindowToFront);
  RFontDownloadManager::InstallLanguageFontHook();
  RWeb::SetUserInterface(&web);
  RFontDownloadManager::SetUserInterface(&fonts);
  // The language fonts may come from the web; "file://" keeps the file copy.
  static RUrlFontDownloader fontDownloader;
  RFontDownloadManager::SetDownloader(&fontDownloader);
  SetUrlDownloadStartHook(&LowerKeyboardFlagForDownload);
  RBackgroundTasks::SetStarter(&RJobRunner::Start);
  // The progress controls have no copy routine of their own: a clone is
  // a new control watching no job.
  RegisterControlType(35, &RGUIProcessDialog::Create, nullptr);
  RegisterControlType(59, &RGUIProcessSlideIn::Create, nullptr);
  Main_InstallClipboard();
  RGUIColorPicker::SetScreenPixelReader(&ReadPixelForPicker);
  // The map editor offers every command to the screen-DPI pop-up first.
  RVevoMapEditorCommands::SetUiScaleHandler(
      [](int id, RGUIControl*) { return HandleUiScaleCommand(id); });
  // Its settings menu opens the same pop-up.
  RVevoMapSettingsCommands::SetUiScalePopup(&ShowUiScalePopup);
}

void InstallAllHooks() {
  InstallGuiCoreHooks();
  InstallTextEditing();
  InstallGuiWidgets();
  InstallGuiContent();
  InstallVevoMapDocument();
  InstallVevoMapEditor();
  InstallStyles();
  InstallLibrary();
  InstallNewMap();
  InstallExport();
  InstallAppHooks();
}
