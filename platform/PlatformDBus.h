#pragma once
// A private connection to the session bus for one task of the platform
// layer (a portal pick, a file-manager request), closed when it goes. The
// bus is the one DBUS_SESSION_BUS_ADDRESS names, else the socket "bus" in
// the runtime folder; nothing is ever started to get one. Any thread; one
// object per thread. Failures are results: Open answers false.
#include <string>

struct DBusConnection;

namespace Platform {

class SessionBus {
 public:
  SessionBus() = default;
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Connects and registers with the bus daemon.
  bool Open();
  DBusConnection* Get() const { return m_connection; }
  // The name has an owner, or the bus can start one for it.
  bool NameOffered(const std::string& name);
  // The unique name (":1.42") of the connection that owns a well-known name,
  // which the bus is first asked to start when nobody owns it; empty when
  // it has no owner afterwards. Only that connection can send messages
  // whose sender is this name.
  std::string StartedNameOwner(const std::string& name);

  // The address Open uses; empty when there is none.
  static std::string Address();

 private:
  DBusConnection* m_connection = nullptr;
};

}  // namespace Platform
