/*
 * Asks the file manager on the session bus to select a file, and opens the file's folder instead
 * when connecting, finding the name or sending fails. The bus connection lives only as long as the
 * call to ShowFileInManager.
 */
#include "platform/PlatformFileManager.h"

#include <dbus/dbus.h>

#include "platform/PlatformDBus.h"
#include "platform/PlatformPortalPicker.h"
#include "platform/PlatformShell.h"

namespace Platform {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";

// ShowItems(as uris, s startupId), sent without waiting for the answer: the
// file manager may take its time to come up.
bool SendShowItems(SessionBus& bus, const std::string& uri) {
  DBusMessage* call = dbus_message_new_method_call(kFileManagerName, "/org/freedesktop/FileManager1",
                                                   kFileManagerName, "ShowItems");
  if (call == nullptr) return false;
  DBusMessageIter args, list;
  dbus_message_iter_init_append(call, &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list);
  const char* text = uri.c_str();
  // For strings libdbus wants the address of the pointer, not the pointer itself.
  dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &text);
  dbus_message_iter_close_container(&args, &list);
  const char* startup = "";
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &startup);
  dbus_message_set_no_reply(call, TRUE);
  const bool sent = dbus_connection_send(bus.Get(), call, nullptr);
  dbus_message_unref(call);
  // Sending only queues the message. It must be written out here, because the caller's connection
  // closes soon afterwards.
  if (sent) dbus_connection_flush(bus.Get());
  return sent;
}

}  // namespace

bool ShowFileInManager(const std::string& path) {
  // Demanding an absolute path also ensures that the rfind below finds a slash.
  if (path.empty() || path[0] != '/') return false;
  SessionBus bus;
  if (bus.Open() && bus.NameOffered(kFileManagerName) && SendShowItems(bus, FileUriFromPath(path))) {
    return true;
  }
  std::string folder = path.substr(0, path.rfind('/'));
  // "/home/u/a.nodl" gives "/home/u", but a file directly under the root, such as "/a.nodl",
  // leaves nothing before its slash.
  if (folder.empty()) folder = "/";
  return OpenWithDesktop(folder);
}

}  // namespace Platform
