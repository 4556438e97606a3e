/*
 * Chooses the backend for a file pick and keeps the state needed to wait for picks and to cancel
 * them. Pick starts the first backend that Choose finds on offer. A backend can run blocking work
 * through RunWorker, whose count WaitForWorkers watches, and register its child process so that
 * CancelAll can signal it. Separate mutexes guard the backends, the worker count and the process
 * set, and no function here holds two at once.
 */
#include "platform/PlatformFilePicker.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <set>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>

#include "platform/PlatformDialogPicker.h"
#include "platform/PlatformPortalPicker.h"

namespace Platform {
namespace {

std::mutex g_mutex;
std::shared_ptr<FilePickerBackend> g_own;
std::vector<std::shared_ptr<FilePickerBackend>> g_desktop;
// False makes the next Choose build the default list; SetDesktopBackends returns to that state
// when given an empty list.
bool g_desktopSet = false;

std::mutex g_workerMutex;
std::condition_variable g_workerDone;
int g_workers = 0;

std::atomic<unsigned> g_cancelGeneration{0};
std::mutex g_processMutex;
std::set<int> g_processes;

std::vector<std::shared_ptr<FilePickerBackend>> DefaultDesktopBackends() {
  return {std::make_shared<PortalPicker>(),
          std::make_shared<DialogProgramPicker>(DialogProgramPicker::Program::Zenity),
          std::make_shared<DialogProgramPicker>(DialogProgramPicker::Program::Kdialog)};
}

}  // namespace

// The same order is written out in DefaultDesktopBackends, with the own picker last in Choose, so
// a change of preference concerns all three.
PickerKind ChoosePickerKind(bool portalOffered, bool zenityOnPath, bool kdialogOnPath,
                            bool ownRegistered) {
  if (portalOffered) return PickerKind::Portal;
  if (zenityOnPath) return PickerKind::Zenity;
  if (kdialogOnPath) return PickerKind::Kdialog;
  if (ownRegistered) return PickerKind::Own;
  return PickerKind::None;
}

void FilePickerService::SetOwnPicker(std::shared_ptr<FilePickerBackend> own) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_own = std::move(own);
}

std::shared_ptr<FilePickerBackend> FilePickerService::GetOwnPicker() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_own;
}

void FilePickerService::SetDesktopBackends(
    std::vector<std::shared_ptr<FilePickerBackend>> backends) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_desktopSet = !backends.empty();
  g_desktop = std::move(backends);
}

std::shared_ptr<FilePickerBackend> FilePickerService::Choose() {
  std::vector<std::shared_ptr<FilePickerBackend>> desktop;
  std::shared_ptr<FilePickerBackend> own;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_desktopSet) {
      g_desktop = DefaultDesktopBackends();
      g_desktopSet = true;
    }
    // The copied shared pointers keep the backends alive while they are asked, even if another
    // thread replaces the list meanwhile.
    desktop = g_desktop;
    own = g_own;
  }
  // Asked without the lock: a backend's question may take a moment.
  for (const auto& backend : desktop) {
    if (backend && backend->IsOffered()) return backend;
  }
  if (own && own->IsOffered()) return own;
  return nullptr;
}

bool FilePickerService::Pick(const FilePickRequest& request, FilePickDone done) {
  const std::shared_ptr<FilePickerBackend> backend = Choose();
  return backend && backend->Start(request, std::move(done));
}

bool FilePickerService::RunWorker(std::function<void()> body) {
  {
    std::lock_guard<std::mutex> lock(g_workerMutex);
    // Counted before the thread exists, so a WaitForWorkers right after RunWorker cannot miss it.
    ++g_workers;
  }
  try {
    std::thread([body = std::move(body)] {
      body();
      // The count drops only once the body has returned, so a pick's callback has finished by the
      // time WaitForWorkers sees zero.
      std::lock_guard<std::mutex> lock(g_workerMutex);
      --g_workers;
      g_workerDone.notify_all();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    // Creating the thread failed, so the count taken above is given back; otherwise WaitForWorkers
    // would run into its timeout each time.
    std::lock_guard<std::mutex> lock(g_workerMutex);
    --g_workers;
    g_workerDone.notify_all();
    return false;
  }
}

bool FilePickerService::WaitForWorkers(int timeoutMs) {
  std::unique_lock<std::mutex> lock(g_workerMutex);
  // The condition is tested before any waiting, so with no workers this returns true at once, even
  // for a timeout of 0.
  return g_workerDone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [] { return g_workers == 0; });
}

void FilePickerService::CancelAll() {
  // The number must change before the signals go out. A pick that tracks its process too late for
  // the loop below then sees the new number and ends the process itself.
  ++g_cancelGeneration;
  std::lock_guard<std::mutex> lock(g_processMutex);
  for (int pid : g_processes) kill(pid, SIGTERM);
}

unsigned FilePickerService::CancelGeneration() { return g_cancelGeneration.load(); }

void FilePickerService::TrackProcess(int pid, bool running) {
  std::lock_guard<std::mutex> lock(g_processMutex);
  if (running) {
    g_processes.insert(pid);
  } else {
    g_processes.erase(pid);
  }
}

std::string LocateOnPath(const std::string& program) {
  // A name with a slash would point to a file outside the folders of PATH.
  if (program.empty() || program.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string list(path);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    // An empty entry is the current folder, which a picker never trusts.
    if (end > start) {
      const std::string candidate = list.substr(start, end - start) + "/" + program;
      struct stat st {};
      // The check for a regular file is needed because a folder can pass the X_OK test too. stat
      // follows symbolic links, so a link to a program counts.
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    // For "/usr/bin:/bin", 13 characters long, start takes the values 0, 9 and 14, and the last
    // one ends the loop.
    start = end + 1;
  }
  return {};
}

}  // namespace Platform
