#include "app/RWindowCallbacks.h"

#include <cstdio>
#include <mutex>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/RInputTranslation.h"
#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RMutex.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"

namespace {

RInputTranslator& Translator() {
  static RInputTranslator translator;
  return translator;
}

// Stock GLFW passes no lock bits to the cursor and scroll callbacks; the
// last ones the key and button callbacks saw stand for them.
int g_lastLockMods = 0;

std::mutex g_errorMutex;
std::string g_lastError;

void Push(const std::optional<RInputEvent>& event) {
  if (event) RInput::PushInputEvent(*event);
}

bool KeyHeld(GLFWwindow* window, int left, int right) {
  return glfwGetKey(window, left) == GLFW_PRESS || glfwGetKey(window, right) == GLFW_PRESS;
}

// The modifier bits as a key callback would carry them.
int CurrentMods(GLFWwindow* window) {
  int mods = g_lastLockMods;
  if (KeyHeld(window, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) mods |= kModShift;
  if (KeyHeld(window, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) mods |= kModControl;
  if (KeyHeld(window, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) mods |= kModAlt;
  if (KeyHeld(window, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)) mods |= kModSuper;
  return mods;
}

void NoteLockMods(int mods) { g_lastLockMods = mods & (kModCapsLock | kModNumLock); }

int64_t Now() { return RAppClock::GetFrameTime(); }

// Where the last cursor report put the pointer in its window. GLFW reports
// a move (and the position on entering) before the press or wheel turn it
// leads to, but passes no position with those; asking the window system
// instead gives where the pointer is by the time the report is handled,
// which on a busy machine (or with another client moving the pointer) is
// no longer where the user pressed.
struct PointerReport {
  GLFWwindow* window = nullptr;
  double x = 0;
  double y = 0;
};
PointerReport g_pointer;

void PointerPosition(GLFWwindow* window, double& x, double& y) {
  if (window != nullptr && window == g_pointer.window) {
    x = g_pointer.x;
    y = g_pointer.y;
    return;
  }
  glfwGetCursorPos(window, &x, &y);
}

}  // namespace

void Main_InstallWindowCallbacks(GLFWwindow* window) {
  if (window == nullptr) return;
  g_pointer = {};
  glfwSetInputMode(window, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
  glfwSetKeyCallback(window, Main_OnKey);
  glfwSetCharCallback(window, Main_OnChar);
  glfwSetMouseButtonCallback(window, Main_OnMouseButton);
  glfwSetCursorPosCallback(window, Main_OnCursorPos);
  glfwSetScrollCallback(window, Main_OnScroll);
}

void Main_OnKey(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int mods) {
  NoteLockMods(mods);
  Push(Translator().Key(key, action, mods, Now()));
}

void Main_OnChar(GLFWwindow* /*window*/, unsigned int codePoint) {
  RInput::PushInputEvent(RInputTranslator::Char(codePoint, Now()));
}

void Main_OnMouseButton(GLFWwindow* window, int button, int action, int mods) {
  NoteLockMods(mods);
  if (Translator().ShouldDropMouse()) return;
  double x = 0;
  double y = 0;
  PointerPosition(window, x, y);
  Push(Translator().MouseButton(button, action, mods, x, y, Now()));
}

void Main_OnCursorPos(GLFWwindow* window, double x, double y) {
  g_pointer = {window, x, y};
  if (Translator().ShouldDropMouse()) return;
  Push(Translator().CursorPos(x, y, CurrentMods(window), Now()));
}

void Main_OnScroll(GLFWwindow* window, double /*xOffset*/, double yOffset) {
  double x = 0;
  double y = 0;
  PointerPosition(window, x, y);
  Push(Translator().Scroll(x, y, yOffset, CurrentMods(window), Now()));
}

void Main_OnTouch(GLFWwindow* window, const RTouchInput* points, int count) {
  bool started = false;
  {
    RMutexLock lock(GetAppLock());
    started = RAppInterface::IsStarted();
  }
  if (!started || window == nullptr) return;
  // GLFW's window position is the client area's top left already.
  int left = 0;
  int top = 0;
  glfwGetWindowPos(window, &left, &top);
  const int mods = CurrentMods(window);
  const RInputTranslator::TouchResult result = Translator().Touch(
      points, count, static_cast<float>(left), static_cast<float>(top),
      (mods & kModShift) != 0, (mods & kModControl) != 0, (mods & kModAlt) != 0, Now());
  for (const RInputEvent& event : result.records) RInput::PushInputEvent(event);
  if (result.restartPress) CancelLongPressExcept(nullptr);
}

void Main_OnGlfwError(int code, const char* description) {
  char text[512];
  std::snprintf(text, sizeof text, "glwf error:%d desc:%s", code,
                description != nullptr ? description : "");
  LogMessage("%s", text);
  std::lock_guard<std::mutex> lock(g_errorMutex);
  g_lastError = text;
}

const char* Main_GetLastGlfwError() {
  // A copy per thread: the callback may replace the text meanwhile.
  thread_local std::string copy;
  std::lock_guard<std::mutex> lock(g_errorMutex);
  copy = g_lastError;
  return copy.c_str();
}

int Main_GetActiveTouches() { return Translator().GetActiveTouches(); }

void Main_ResetActiveTouches() { Translator().ResetActiveTouches(); }

void Main_SetPressPos(float x, float y) { Translator().SetPressPos({x, y}); }
