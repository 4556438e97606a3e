#pragma once
// The system clipboard through GLFW: one UTF-8 text owned by the main
// window (app/RScreen.h). Main thread. GLFW reports no failure when it puts
// text; reading answers "no text" when the clipboard holds none or cannot
// be converted, and false when there is no window to ask with.
#include "foundation/RClipboardText.h"

class RClipboardGlfw : public RClipboardService {
 public:
  bool PutText(const std::string& utf8) override;
  bool TakeText(std::string& utf8, bool& present) override;
  bool HasText() override;
};

// Installs the process-wide GLFW clipboard as the clipboard service.
void Main_InstallClipboard();
