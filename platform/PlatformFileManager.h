#pragma once
// Showing a file in the desktop's file manager: through the file-manager
// interface on the session bus (org.freedesktop.FileManager1.ShowItems,
// which selects the file) when a file manager offers it, else by opening
// the file's folder with xdg-open. Any thread; answers whether the request
// was handed over.
#include <string>

namespace Platform {
bool ShowFileInManager(const std::string& path);
}  // namespace Platform
