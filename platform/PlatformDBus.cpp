/*
 * Asks the session's message bus who owns a name and whether it could be started, over a private
 * connection that SessionBus opens and closes. Open has to succeed first; until then the queries
 * answer empty or false. They block the caller while the daemon replies, and a failed call reads
 * the same as a negative answer.
 */
#include "platform/PlatformDBus.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

// Applies to each call, so NameOffered, which may make two, can block for about four seconds.
constexpr int kDaemonTimeoutMs = 2000;

// The bus daemon's reply to `method` with an optional name argument; null when
// the call failed. The caller unrefs the reply.
DBusMessage* CallDaemon(DBusConnection* conn, const char* method, const std::string* name) {
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", method);
  if (call == nullptr) return nullptr;
  if (name) {
    const char* text = name->c_str();
    // libdbus takes the address of the string pointer, hence the local variable, and copies the
    // text into the message.
    dbus_message_append_args(call, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  }
  DBusError error;
  dbus_error_init(&error);
  // An error reply also comes back as null, so a reply that gets through is a normal return.
  DBusMessage* reply =
      dbus_connection_send_with_reply_and_block(conn, call, kDaemonTimeoutMs, &error);
  dbus_message_unref(call);
  // Freeing an error that was never set is allowed, so success and failure share this line.
  dbus_error_free(&error);
  return reply;
}

// A bool answer of the bus daemon to a call with one name argument.
bool AskDaemonBool(DBusConnection* conn, const char* method, const std::string& name) {
  DBusMessage* reply = CallDaemon(conn, method, &name);
  if (reply == nullptr) return false;
  dbus_bool_t answer = FALSE;
  if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &answer, DBUS_TYPE_INVALID)) {
    answer = FALSE;
  }
  dbus_message_unref(reply);
  return answer;
}

bool Activatable(DBusConnection* conn, const std::string& name) {
  DBusMessage* reply = CallDaemon(conn, "ListActivatableNames", nullptr);
  if (reply == nullptr) return false;
  bool found = false;
  DBusMessageIter args, list;
  if (dbus_message_iter_init(reply, &args) &&
      dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
    dbus_message_iter_recurse(&args, &list);
    while (!found && dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING) {
      const char* entry = nullptr;
      dbus_message_iter_get_basic(&list, &entry);
      // The entry points into the reply, so it is compared before the unref.
      found = entry && name == entry;
      dbus_message_iter_next(&list);
    }
  }
  dbus_message_unref(reply);
  return found;
}

// The daemon's answer to GetNameOwner; empty when the name has no owner.
std::string AskNameOwner(DBusConnection* conn, const std::string& name) {
  DBusMessage* reply = CallDaemon(conn, "GetNameOwner", &name);
  if (reply == nullptr) return {};
  std::string owner;
  const char* answer = nullptr;
  // A unique connection name starts with a colon, such as :1.42; any other answer counts as no
  // owner.
  if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &answer, DBUS_TYPE_INVALID) &&
      answer && answer[0] == ':') {
    owner = answer;
  }
  dbus_message_unref(reply);
  return owner;
}

}  // namespace

SessionBus::~SessionBus() {
  if (m_connection) {
    // libdbus requires a private connection to be closed before its last reference goes.
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
  }
}

std::string SessionBus::Address() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    // Testing for the socket first means a session without a bus gives an empty address, and Open
    // stops before connecting.
    if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
  }
  return {};
}

bool SessionBus::Open() {
  if (m_connection) return true;
  const std::string address = Address();
  if (address.empty()) return false;
  DBusError error;
  dbus_error_init(&error);
  // Private, so closing it cannot cut off other libdbus users in the process.
  DBusConnection* conn = dbus_connection_open_private(address.c_str(), &error);
  if (conn == nullptr) {
    dbus_error_free(&error);
    return false;
  }
  // Keeps libdbus from ending the process when the bus goes away.
  dbus_connection_set_exit_on_disconnect(conn, FALSE);
  // The daemon serves no other call until the connection has registered.
  if (!dbus_bus_register(conn, &error)) {
    dbus_error_free(&error);
    dbus_connection_close(conn);
    dbus_connection_unref(conn);
    return false;
  }
  m_connection = conn;
  return true;
}

std::string SessionBus::StartedNameOwner(const std::string& name) {
  // libdbus treats a malformed name as a caller's programming error, so it is checked beforehand.
  if (!m_connection || !dbus_validate_bus_name(name.c_str(), nullptr)) return {};
  std::string owner = AskNameOwner(m_connection, name);
  if (!owner.empty()) return owner;
  DBusError error;
  dbus_error_init(&error);
  const bool started = dbus_bus_start_service_by_name(m_connection, name.c_str(), 0, nullptr, &error);
  dbus_error_free(&error);
  // The start call reports only success, so the owner has to be asked for again.
  return started ? AskNameOwner(m_connection, name) : std::string();
}

bool SessionBus::NameOffered(const std::string& name) {
  if (!m_connection || !dbus_validate_bus_name(name.c_str(), nullptr)) return false;
  // The longer list of startable names is fetched only when nobody owns the name now.
  return AskDaemonBool(m_connection, "NameHasOwner", name) || Activatable(m_connection, name);
}

}  // namespace Platform
