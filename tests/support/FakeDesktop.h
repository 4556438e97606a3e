/*
 * Lets a test play the other side of a file dialog, either as a program started from a folder or
 * as a service on D-Bus. FakeDialogProgram is steered through files beside its script, so its
 * answer can change between runs. FakePortal and FakeFileManager take the address of a bus,
 * normally that of a PrivateBus which is Ok and outlives them. Each of the two serves its own
 * connection from its own thread, and the script and the recorded calls are shared with the test's
 * thread under a mutex. Their constructors do not throw on a failed connection, so a test asks Ok
 * first.
 */
#pragma once
// Stand-ins for the desktop that the file pickers talk to: environment
// variables set for one test, a fake "zenity" (or "kdialog") on PATH that
// records its argument vector and answers scripted bytes with a scripted
// exit status, a private session bus (its own dbus-daemon) and a fake
// desktop portal on it that records each FileChooser call and answers
// with a scripted response.
#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TestEnv.h"

// posix_spawnp takes the environment as an argument, and POSIX leaves the declaration of this
// variable to the program.
extern char** environ;

namespace FakeDesktop {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // An empty optional removes the variable. The old value is copied before the change, since
  // setenv may invalidate the pointer from getenv. Objects for the same name have to end in
  // reverse order, as nested scopes do, or an older value comes back too early.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  // A copy would put the old value back a second time, at the end of its own life.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; a string literal does.
  const char* m_name;
  std::optional<std::string> m_old;
};

// A dialog program in a folder of its own: it writes its argument vector
// (argv[0]'s base name first, each entry ended by a zero byte) to "argv"
// beside it, prints the bytes of "answer" and exits with "status".
class FakeDialogProgram {
 public:
  explicit FakeDialogProgram(const std::string& name = "zenity")
      : folder(TestEnv::MakeTempDir("bin")) {
    // The script finds its files through the folder part of $0, so it works whichever folder the
    // caller runs in. It records its arguments before it looks for "hang", so a test can read them
    // while the program is still waiting. exec puts sleep in the place of the shell: a signal to
    // the started process ends the wait itself and leaves no child behind.
    const std::string script =
        "#!/bin/sh\n"
        "d=\"${0%/*}\"\n"
        "{ printf '%s\\0' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
        "> \"$d/argv\"\n"
        "[ -f \"$d/hang\" ] && exec sleep 120\n"
        "cat \"$d/answer\"\n"
        "exit \"$(cat \"$d/status\")\"\n";
    const std::string path = folder + "/" + name;
    TestEnv::WriteBytes(path, script);
    chmod(path.c_str(), 0755);
    // Until a test scripts something else, the program prints nothing and exits with 1.
    Script("", 1);
  }
  // Sets the answer for each later run. The old record is deleted, so arguments read afterwards
  // come from a run made after this call. A "hang" file stays in place.
  void Script(const std::string& answerBytes, int status) {
    TestEnv::WriteBytes(folder + "/answer", answerBytes);
    TestEnv::WriteBytes(folder + "/status", std::to_string(status));
    unlink((folder + "/argv").c_str());
  }
  // The program waits (as a user who never answers) until it is ended.
  void Hang() { TestEnv::WriteBytes(folder + "/hang", ""); }
  // Splits at the zero bytes, so arguments with spaces or newlines come back whole and an empty
  // one as "". The bytes "zenity\0--save\0" give two entries; a tail without its zero byte is left
  // out.
  std::vector<std::string> RecordedArgv() const {
    const std::string bytes = TestEnv::ReadBytes(folder + "/argv");
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\0') {
        out.push_back(bytes.substr(start, i - start));
        start = i + 1;
      }
    }
    return out;
  }
  std::string folder;
};

// A dbus-daemon of the test's own, ended with the object.
class PrivateBus {
 public:
  // Starts the daemon and waits for the address it prints, so a bus that is Ok can be connected to
  // at once. If a step fails, the constructor just ends and Ok tells.
  PrivateBus() {
    const std::string dir = TestEnv::MakeTempDir("bus");
    const std::string config = dir + "/bus.conf";
    TestEnv::WriteBytes(config,
                        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                        "busconfig.dtd\">\n"
                        "<busconfig><type>session</type><listen>unix:dir=" +
                            dir +
                            "</listen><auth>EXTERNAL</auth>"
                            "<policy context=\"default\"><allow send_destination=\"*\"/>"
                            "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                            "</busconfig>\n");
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The daemon's standard output becomes the pipe, which is where --print-address writes.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // Its notes (as root it cannot raise its file limit) are no test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string configArg = "--config-file=" + config;
    // --nofork keeps the daemon as the direct child, so m_pid is the process that the destructor
    // signals and waits for.
    std::vector<char*> argv{const_cast<char*>("dbus-daemon"), configArg.data(),
                            const_cast<char*>("--nofork"), const_cast<char*>("--print-address"),
                            nullptr};
    // The call returns an error number, and the pid is unspecified after a failure; 0 keeps the
    // read loop and the destructor away from it.
    if (posix_spawnp(&m_pid, "dbus-daemon", &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end has to go before the read: with it open, a daemon that dies
    // without printing would never give end of file, and the loop would block.
    close(fds[1]);
    // Reads byte by byte up to the newline, which is not kept. End of file also ends the loop, and
    // an address that is still empty makes Ok false.
    char c;
    while (m_pid != 0 && read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    close(fds[0]);
  }
  ~PrivateBus() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      // Collects the ended process; without this it would stay a zombie until the test program
      // exits.
      waitpid(m_pid, &status, 0);
    }
  }
  bool Ok() const { return m_pid > 0 && !address.empty(); }
  std::string address;

 private:
  pid_t m_pid = 0;
};

// The portal's FileChooser on a bus, answering each call with the scripted
// response code and URIs.
class FakePortal {
 public:
  // What one request asked for, as read from its arguments. An option the caller left out stays
  // empty; each filter is its name with its patterns.
  struct Call {
    std::string method;
    std::string title;
    std::string currentName;
    std::string currentFolder;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
  };

  // A response code that makes the portal leave the dialog open.
  static constexpr uint32_t kNeverAnswer = 0xffffffffu;

  // Without queueing, a name that is already owned fails at once instead of being granted later.
  // The thread starts only when everything worked, and from then on it alone uses the connection
  // until the destructor has joined it.
  explicit FakePortal(const std::string& address) : m_address(address) {
    DBusError error;
    dbus_error_init(&error);
    // A private connection belongs to this object alone, so the destructor may close it; libdbus
    // forbids that for shared ones.
    m_conn = dbus_connection_open_private(address.c_str(), &error);
    if (m_conn && dbus_bus_register(m_conn, &error) &&
        dbus_bus_request_name(m_conn, "org.freedesktop.portal.Desktop",
                              DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      m_ok = true;
      m_thread = std::thread([this] { Loop(); });
    }
    dbus_error_free(&error);
  }
  ~FakePortal() {
    m_stop = true;
    // The loop thread uses both connections, so it must have ended before they are closed. An idle
    // loop sees m_stop within about 20 ms.
    if (m_thread.joinable()) m_thread.join();
    if (m_spoofer) {
      dbus_connection_close(m_spoofer);
      dbus_connection_unref(m_spoofer);
    }
    if (m_conn) {
      dbus_connection_close(m_conn);
      dbus_connection_unref(m_conn);
    }
  }
  bool Ok() const { return m_ok; }
  // Holds for each later call until it is set again. A call being handled has already copied its
  // answer and keeps the old one.
  void Script(uint32_t response, std::vector<std::string> uris) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_response = response;
    m_uris = std::move(uris);
  }
  // Answers every call with an error, as a portal without a file chooser.
  void Refuse() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuse = true;
  }
  // Before each answer, another connection on the bus (one that does not
  // own the portal's name) sends the caller a successful Response with these
  // URIs on the request's path; it reaches the caller first.
  void SpoofFirst(std::vector<std::string> uris) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spoofUris = std::move(uris);
  }
  // Returns a copy, as the loop thread may add to the list as soon as the lock is released.
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  // Gives "" for a value of another type and does not move the iterator. The text from libdbus
  // lives inside the message, so it is copied out.
  static std::string ReadString(DBusMessageIter* it) {
    const char* s = nullptr;
    if (dbus_message_iter_get_arg_type(it) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(it, &s);
    return s ? s : "";
  }

  // Walks a dictionary from string to variant: one recursion enters the entry, a second one the
  // variant. Keys not named here are passed over.
  void ReadOptions(DBusMessageIter* dict, Call& call, std::string& token) {
    while (dbus_message_iter_get_arg_type(dict) == DBUS_TYPE_DICT_ENTRY) {
      DBusMessageIter entry, value;
      dbus_message_iter_recurse(dict, &entry);
      const std::string key = ReadString(&entry);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &value);
      if (key == "handle_token") token = ReadString(&value);
      if (key == "current_name") call.currentName = ReadString(&value);
      if (key == "current_folder") {
        DBusMessageIter bytes;
        dbus_message_iter_recurse(&value, &bytes);
        const unsigned char* data = nullptr;
        int n = 0;
        dbus_message_iter_get_fixed_array(&bytes, &data, &n);
        call.currentFolder.assign(reinterpret_cast<const char*>(data), size_t(n));
        // The folder comes as bytes that may end in a zero: the five bytes of "/tmp\0" are
        // recorded as "/tmp".
        if (!call.currentFolder.empty() && call.currentFolder.back() == '\0') {
          call.currentFolder.pop_back();
        }
      }
      if (key == "filters") {
        DBusMessageIter list;
        dbus_message_iter_recurse(&value, &list);
        while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT) {
          DBusMessageIter item, patterns;
          dbus_message_iter_recurse(&list, &item);
          std::pair<std::string, std::vector<std::string>> filter;
          filter.first = ReadString(&item);
          dbus_message_iter_next(&item);
          dbus_message_iter_recurse(&item, &patterns);
          while (dbus_message_iter_get_arg_type(&patterns) == DBUS_TYPE_STRUCT) {
            DBusMessageIter pair;
            dbus_message_iter_recurse(&patterns, &pair);
            // Steps over the number in front of each pattern; only the text is recorded.
            dbus_message_iter_next(&pair);
            filter.second.push_back(ReadString(&pair));
            dbus_message_iter_next(&patterns);
          }
          call.filters.push_back(filter);
          dbus_message_iter_next(&list);
        }
      }
      dbus_message_iter_next(dict);
    }
  }

  // Serves one message on the loop thread. The order is that of a real portal: the method reply
  // carries the request's path, and the outcome follows as a Response signal on that path.
  void Handle(DBusMessage* message) {
    const char* member = dbus_message_get_member(message);
    // The daemon's own signals, such as NameAcquired, arrive in the same queue and need no answer.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL || member == nullptr) return;
    bool refuse;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      refuse = m_refuse;
    }
    // Passing the message's own member makes the second test one of the interface alone; the two
    // names are compared after it.
    if (refuse ||
        !dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", member) ||
        (std::strcmp(member, "OpenFile") != 0 && std::strcmp(member, "SaveFile") != 0)) {
      DBusMessage* error = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "not served");
      dbus_connection_send(m_conn, error, nullptr);
      dbus_message_unref(error);
      return;
    }
    Call call;
    call.method = member;
    std::string token;
    DBusMessageIter args, dict;
    dbus_message_iter_init(message, &args);
    dbus_message_iter_next(&args);  // parent window
    call.title = ReadString(&args);
    dbus_message_iter_next(&args);
    dbus_message_iter_recurse(&args, &dict);
    ReadOptions(&dict, call, token);
    std::string sender = dbus_message_get_sender(message);
    // Builds the path the caller can work out beforehand, so it can listen before it calls. Sender
    // ":1.42" loses its colon and becomes "1_42"; with the token "t" the path ends in "/1_42/t".
    sender.erase(0, 1);
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string handle = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    uint32_t response;
    std::vector<std::string> uris, spoofUris;
    {
      // The answer is copied out under the lock and sent without it, so a slow send does not hold
      // up Script or Calls. The call is recorded before the reply, so a caller that has its reply
      // also finds the call in Calls.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_calls.push_back(call);
      response = m_response;
      uris = m_uris;
      spoofUris = m_spoofUris;
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    const char* path = handle.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
    dbus_connection_send(m_conn, reply, nullptr);
    dbus_message_unref(reply);
    // The caller has its request path but gets no Response, as with a dialog that stays open.
    if (response == kNeverAnswer) {
      dbus_connection_flush(m_conn);
      return;
    }
    if (!spoofUris.empty() && Spoofer() != nullptr) {
      SendResponse(m_spoofer, handle, dbus_message_get_sender(message), 0, spoofUris);
      // The daemon answers in order: once it has answered this, it has
      // passed the spoofed signal on.
      DBusMessage* ask = dbus_message_new_method_call(
          "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId");
      DBusMessage* answer =
          dbus_connection_send_with_reply_and_block(m_spoofer, ask, 60000, nullptr);
      dbus_message_unref(ask);
      if (answer) dbus_message_unref(answer);
    }
    SendResponse(m_conn, handle, dbus_message_get_sender(message), response, uris);
  }

  // Opened at the first spoofed answer and kept for the next ones. If registration fails, the
  // connection is dropped and null returned; Handle then sends the real answer alone, and a later
  // call tries again.
  DBusConnection* Spoofer() {
    if (m_spoofer == nullptr) {
      m_spoofer = dbus_connection_open_private(m_address.c_str(), nullptr);
      if (m_spoofer && !dbus_bus_register(m_spoofer, nullptr)) {
        dbus_connection_close(m_spoofer);
        dbus_connection_unref(m_spoofer);
        m_spoofer = nullptr;
      }
    }
    return m_spoofer;
  }

  // Sends the response code and a dictionary with the single key "uris", which is there even when
  // the list is empty. The signal is addressed to the caller alone, and `conn` decides which
  // sender the caller sees.
  static void SendResponse(DBusConnection* conn, const std::string& handle, const char* destination,
                           uint32_t response, const std::vector<std::string>& uris) {
    DBusMessage* signal =
        dbus_message_new_signal(handle.c_str(), "org.freedesktop.portal.Request", "Response");
    dbus_message_set_destination(signal, destination);
    DBusMessageIter out, results, entry, variant, list;
    dbus_message_iter_init_append(signal, &out);
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &response);
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    const char* key = "uris";
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
    for (const std::string& uri : uris) {
      const char* u = uri.c_str();
      dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &u);
    }
    // Containers close in the reverse order of their opening, the innermost first.
    dbus_message_iter_close_container(&variant, &list);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&results, &entry);
    dbus_message_iter_close_container(&out, &results);
    dbus_connection_send(conn, signal, nullptr);
    dbus_message_unref(signal);
    // Waits until the signal is written out; Handle counts on this order when it sends a spoofed
    // answer before the real one.
    dbus_connection_flush(conn);
  }

  void Loop() {
    // The timeout of 20 ms lets the loop look at m_stop while the bus is quiet. A lost connection
    // returns false and ends the thread as well.
    while (!m_stop && dbus_connection_read_write(m_conn, 20)) {
      // One read can bring in several messages, so the queue is emptied before the next wait.
      while (DBusMessage* message = dbus_connection_pop_message(m_conn)) {
        Handle(message);
        dbus_message_unref(message);
      }
    }
  }

  // Kept for Spoofer, which connects to the same bus later.
  std::string m_address;
  DBusConnection* m_conn = nullptr;
  DBusConnection* m_spoofer = nullptr;  // the loop thread's
  bool m_ok = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  // Guards the scripted answer, the refusal, the spoofed URIs and the recorded calls.
  std::mutex m_mutex;
  // Until Script is called, the answer is 1, which the portal interface defines as cancelled by
  // the user.
  uint32_t m_response = 1;
  bool m_refuse = false;
  std::vector<std::string> m_uris;
  std::vector<std::string> m_spoofUris;
  std::vector<Call> m_calls;
};

// A file manager on a bus that records the URIs of each ShowItems call.
class FakeFileManager {
 public:
  // Connects and claims its name as FakePortal does, with the thread started only on success.
  // ShowItems calls are recorded; other messages are taken off the queue and dropped.
  explicit FakeFileManager(const std::string& address) {
    DBusError error;
    dbus_error_init(&error);
    m_conn = dbus_connection_open_private(address.c_str(), &error);
    if (m_conn && dbus_bus_register(m_conn, &error) &&
        dbus_bus_request_name(m_conn, "org.freedesktop.FileManager1", DBUS_NAME_FLAG_DO_NOT_QUEUE,
                              &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
      m_ok = true;
      m_thread = std::thread([this] {
        while (!m_stop && dbus_connection_read_write(m_conn, 20)) {
          while (DBusMessage* message = dbus_connection_pop_message(m_conn)) {
            if (dbus_message_is_method_call(message, "org.freedesktop.FileManager1",
                                            "ShowItems")) {
              std::vector<std::string> uris;
              DBusMessageIter args, list;
              dbus_message_iter_init(message, &args);
              // The first argument is the array of URIs; the loop ends when the iterator no longer
              // stands on a string, so an empty array records an empty list.
              dbus_message_iter_recurse(&args, &list);
              while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRING) {
                const char* uri = nullptr;
                dbus_message_iter_get_basic(&list, &uri);
                uris.push_back(uri);
                dbus_message_iter_next(&list);
              }
              // The lock is taken only for the append, after the message has been read.
              std::lock_guard<std::mutex> lock(m_mutex);
              m_calls.push_back(uris);
            }
            dbus_message_unref(message);
          }
        }
      });
    }
    dbus_error_free(&error);
  }
  ~FakeFileManager() {
    m_stop = true;
    // Joined first, since the thread reads from the connection that is closed next.
    if (m_thread.joinable()) m_thread.join();
    if (m_conn) {
      dbus_connection_close(m_conn);
      dbus_connection_unref(m_conn);
    }
  }
  bool Ok() const { return m_ok; }
  // Waits (at most TestEnv::kWaitLimit) until `count` calls arrived.
  std::vector<std::vector<std::string>> WaitForCalls(size_t count) {
    // The lock is taken anew for each check and released in between, so the thread can add calls
    // during the wait.
    TestEnv::WaitUntil([&] {
      std::lock_guard<std::mutex> lock(m_mutex);
      return m_calls.size() >= count;
    });
    // After a timeout the list is returned as it stands, and it may also hold more than `count`
    // calls, so the caller checks its size.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  DBusConnection* m_conn = nullptr;
  bool m_ok = false;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  // Guards m_calls, the only data that both threads change or copy here; m_stop is atomic.
  std::mutex m_mutex;
  std::vector<std::vector<std::string>> m_calls;
};

}  // namespace FakeDesktop
