#pragma once
// The file-picker service: one pick (open or save) at a time per request,
// served by the first backend on offer at the moment of the pick: the
// desktop portal's file chooser over D-Bus, else zenity or kdialog found on
// PATH, else the program's own picker, which the widget folder registers at
// start-up. A pick never blocks its caller: Pick starts it and returns, and
// the answer arrives later through the callback, on a worker thread for the
// desktop backends and on the main thread for the own picker.
//
// Paths and texts are UTF-8, passed through unchanged (no normalisation),
// so a chosen path names exactly the file that was chosen. Failures are
// results: Pick answers false when no backend could start (the callback is
// then never called); a backend that fails later answers an empty path,
// exactly as a cancel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

// One file type of a picker: a label and its patterns ("*.pdf").
struct FileTypeFilter {
  std::string label;
  std::vector<std::string> patterns;
};

struct FilePickRequest {
  bool save = false;
  // Empty: the backend's own title.
  std::string title;
  // Start folder; empty: the backend's choice.
  std::string folder;
  // The proposed file name (save only).
  std::string name;
  std::vector<FileTypeFilter> filters;
};

// Called once per started pick with the chosen path; empty for a cancel or
// a failure.
using FilePickDone = std::function<void(const std::string& path)>;

class FilePickerBackend {
 public:
  virtual ~FilePickerBackend() = default;
  // For tests and diagnostics: "portal", "zenity", "kdialog", "own", ...
  virtual std::string Name() const = 0;
  // Whether the backend can serve a pick now. Quick: no dialog is shown.
  virtual bool IsOffered() = 0;
  // Starts one pick and returns; false when it could not start (done is
  // then not called), else done is called exactly once.
  virtual bool Start(const FilePickRequest& request, FilePickDone done) = 0;
};

// The kinds of backend in the order they are preferred.
enum class PickerKind { None, Portal, Zenity, Kdialog, Own };

// The choice from what is on offer (the backend choice table).
PickerKind ChoosePickerKind(bool portalOffered, bool zenityOnPath, bool kdialogOnPath,
                            bool ownRegistered);

class FilePickerService {
 public:
  FilePickerService() = delete;

  // The program's own picker (null removes it). Main thread, at start-up.
  static void SetOwnPicker(std::shared_ptr<FilePickerBackend> own);
  static std::shared_ptr<FilePickerBackend> GetOwnPicker();
  // Replaces the desktop backends, in their order of preference (tests);
  // an empty list restores portal, zenity and kdialog.
  static void SetDesktopBackends(std::vector<std::shared_ptr<FilePickerBackend>> backends);

  // The backend a pick made now would use; null when none is on offer.
  static std::shared_ptr<FilePickerBackend> Choose();
  // Chooses and starts; false when nothing could start.
  static bool Pick(const FilePickRequest& request, FilePickDone done);

  // Runs a body on a thread of its own that WaitForWorkers can wait for;
  // false when no thread could be had (the body did not run).
  static bool RunWorker(std::function<void()> body);
  // Waits until no worker of RunWorker runs, at most timeoutMs; true when
  // none runs (tests, shut-down).
  static bool WaitForWorkers(int timeoutMs);

  // Ends every desktop pick that is open (shut-down): each answers empty,
  // as a cancel. Picks started afterwards run as usual.
  static void CancelAll();
  // For the backends: a number that CancelAll changes, so a waiting pick
  // can tell it was cancelled; and the dialog programs' processes, which
  // CancelAll ends.
  static unsigned CancelGeneration();
  static void TrackProcess(int pid, bool running);
};

// The full path of an executable file of that name in a folder of PATH
// (empty entries, the current folder, are skipped); empty when none.
std::string LocateOnPath(const std::string& program);

}  // namespace Platform
