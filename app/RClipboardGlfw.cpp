/*
 * Answers clipboard calls through GLFW, looking up the window afresh on each call, so the service
 * works only while a main window or a current context exists.
 */
#include "app/RClipboardGlfw.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "app/RScreen.h"

namespace {

// The main window, else the current context's (the window that owns the
// selection must exist).
GLFWwindow* Owner() {
  GLFWwindow* window = GetMainWindow();
  return window != nullptr ? window : glfwGetCurrentContext();
}

}  // namespace

bool RClipboardGlfw::PutText(const std::string& utf8) {
  GLFWwindow* window = Owner();
  if (window == nullptr) return false;
  glfwSetClipboardString(window, utf8.c_str());
  return true;
}

bool RClipboardGlfw::TakeText(std::string& utf8, bool& present) {
  GLFWwindow* window = Owner();
  if (window == nullptr) return false;
  const char* text = glfwGetClipboardString(window);
  present = text != nullptr;
  // Copied at once, because GLFW owns the returned string and may free it at a later clipboard
  // call. Without text, utf8 keeps its old content.
  if (present) utf8 = text;
  return true;
}

bool RClipboardGlfw::HasText() {
  std::string text;
  bool present = false;
  return TakeText(text, present) && present;
}

void Main_InstallClipboard() {
  static RClipboardGlfw clipboard;
  RClipboardText::Install(&clipboard);
}
