/*
 * Carries out one installation run as a fixed series of steps, each of which reports failure by
 * returning false with the outcome set. Every file it writes goes through one transaction, so Run
 * can undo the whole series until FinishInstallation commits it. A close request is noticed
 * between steps, in the progress callback and in waits on output, which a pipe written by the
 * signal callback brings to an end.
 */
#include "setup/installer/TarlenInstaller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "foundation/RStringUtils.h"
#include "foundation/RWeb.h"
#include "platform/PlatformCloseSignals.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformShell.h"

namespace DesktopSetup = Platform::DesktopSetup;

namespace {
// Readable once a close signal came: waits on output end with it.
int g_wakeRead = -1;
int g_wakeWrite = -1;

// The pipe is made once per process. Both ends are non-blocking, so the signal callback cannot
// hang on a full pipe, and close-on-exec keeps them out of started programs. If pipe2 fails,
// g_wakeRead stays -1 and output is polled without it.
void MakeWakePipe() {
  if (g_wakeRead >= 0) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_wakeRead = fds[0];
  g_wakeWrite = fds[1];
}

// False means only that a close was requested. Output that fails counts as done, because a closed
// terminal or pipe must not stop the installation.
bool WriteAllTo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    struct pollfd fds[2] = {{fd, POLLOUT, 0}, {g_wakeRead, POLLIN, 0}};
    // The wait has no time limit, so a reader that stopped reading is waited for until the wake
    // pipe becomes readable.
    const int ready = poll(fds, g_wakeRead >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (TarlenInstaller::IsInterrupted()) return false;
    if (ready < 0 || (fds[0].revents & (POLLERR | POLLNVAL))) return true;  // no output: go on
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // Output that is non-blocking can still refuse the bytes after poll, so the loop goes back to
    // waiting.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return true;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Utf8(const char16_t* text) { return RStringUtils::ToUTF8(std::u16string(text)); }

std::string FailedText() {
  return "The installation failed. Please contact support at " + Utf8(RWeb::kSupportAddress) + ".";
}
}  // namespace

// One row of the payload table: which payload goes to which file name in the install folder, and
// the text for each of the three ways it can fail. inChunks selects the write that prints
// percentages.
struct TarlenInstaller::PayloadStep {
  uint64_t id;
  const char* file;
  mode_t mode;
  bool inChunks;
  const char* notFound;
  const char* notLoaded;
  const char* notWritten;
};

TarlenInstaller::TarlenInstaller(Options options, const SetupPayloadTable& payloads)
    : m_options(std::move(options)),
      m_payloads(payloads),
      m_layout(DesktopSetup::Layout::ForUser()) {
  // The pipe has to exist before the callback that writes to it is installed.
  MakeWakePipe();
  // The callback does no more than one write, which is allowed in a signal handler. WriteAllTo
  // polls the pipe without reading it, so the byte stays there and later waits on output end at
  // once too.
  Platform::CloseSignals::Install([] {
    if (g_wakeWrite >= 0) (void)!write(g_wakeWrite, "x", 1);
  });
  // A file size limit makes a write fail instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  // Writing to a pipe without a reader then returns an error, which WriteAllTo takes as having no
  // output, instead of ending the process halfway through.
  signal(SIGPIPE, SIG_IGN);
  m_folder = AbsoluteFolder(m_options.folder);
}

TarlenInstaller::~TarlenInstaller() { Platform::CloseSignals::Uninstall(); }

// Makes the typed folder absolute by text alone, without resolving symbolic links: "a/../b/" typed
// in /home/u becomes "/home/u/b". An empty string stays empty, and InstallThreadProc refuses it.
// If the current folder cannot be read, the path stays relative.
std::string TarlenInstaller::AbsoluteFolder(const std::string& typed) {
  if (typed.empty()) return typed;
  std::filesystem::path path(typed);
  if (path.is_relative()) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (!ec) path = here / path;
  }
  std::string normal = path.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// False means a close request, as in WriteAllTo, not failed output.
bool TarlenInstaller::PrintLine(const std::string& text) { return WriteAllTo(1, text + "\n"); }

// Makes a single write and does not look for a close request, so the message about a cancelled run
// can still be printed after one.
void TarlenInstaller::PrintError(const std::string& text) {
  const std::string line = text + "\n";
  (void)!write(2, line.data(), line.size());
}

bool TarlenInstaller::IsInterrupted() { return Platform::CloseSignals::IsRequested(); }

bool TarlenInstaller::CheckInterrupted() {
  if (!IsInterrupted()) return false;
  m_outcome = Outcome::Cancelled;
  return true;
}

// Always returns false, so that a step can end with it directly. A close request takes precedence
// over the error: the outcome is then Cancelled and the text is not printed.
bool TarlenInstaller::Fail(const std::string& text) {
  if (IsInterrupted()) {
    m_outcome = Outcome::Cancelled;
    return false;
  }
  if (!text.empty()) PrintError(text);
  m_outcome = Outcome::Failed;
  return false;
}

// True means that copies were found and signalled. They stay in m_running, which the caller then
// waits on.
bool TarlenInstaller::TerminateRunningProgram() {
  m_running = Platform::ProcessSet::RunningProgram(DesktopSetup::ProgramPath(m_folder));
  if (m_running.Count() == 0) return false;
  m_running.SignalAll(SIGTERM);
  return true;
}

bool TarlenInstaller::WritePayload(const PayloadStep& step) {
  const SetupPayloadTable::Payload* payload = m_payloads.Find(step.id);
  if (!payload) return Fail(step.notFound);
  if (!payload->bytes || payload->size == 0) return Fail(step.notLoaded);
  const std::string target = m_folder + "/" + step.file;
  bool interrupted = false;
  // -1 matches no percentage, so the first figure is printed even when it is 0%.
  int shown = -1;
  const auto progress = [&](uint64_t written) {
    // Cuts the fraction off, so 2 of 3 bytes show 66% and 100% needs the whole payload, apart from
    // float rounding.
    const int percent = static_cast<int>(
        std::trunc(static_cast<float>(written) / static_cast<float>(payload->size) * 100.0f));
    // A line when the figure changes: a large payload repeats each one often.
    const bool printed = percent == shown || PrintLine(std::to_string(percent) + "%");
    shown = percent;
    // PrintLine fails only on a close request, so both conditions mean the same thing. Returning
    // false makes WriteFile drop its temporary file and leave the target alone.
    if (!printed || IsInterrupted()) {
      interrupted = true;
      return false;
    }
    return true;
  };
  const bool written =
      step.inChunks ? m_transaction.WriteFile(target, payload->bytes, payload->size, step.mode,
                                              kChunkBytes, progress)
                    : m_transaction.WriteFile(target, payload->bytes, payload->size, step.mode);
  // An interrupted write passes no text, so no error line is printed for it.
  if (!written) return Fail(interrupted ? std::string() : step.notWritten);
  return !CheckInterrupted();
}

// Writes the whole record anew each time. The transaction keeps only the state from before the
// first write, so a rollback brings back the record as it was before this run, however many values
// were saved.
bool TarlenInstaller::SaveRecord() {
  return m_transaction.MakeFolderTree(m_layout.recordFolder) &&
         m_transaction.WriteFile(m_layout.recordFile, m_record.ToBytes(), 0644);
}

bool TarlenInstaller::SetRegistryString(const std::u16string& name, const std::string& text) {
  m_record.SetString(name, text);
  return SaveRecord();
}

bool TarlenInstaller::SetRegistryDword(const std::u16string& name, uint32_t value) {
  m_record.SetDword(name, value);
  return SaveRecord();
}

// Goes on after a part fails: each failure is printed and clears ok, while the remaining parts are
// still tried. A tool runs only if the file it depends on was written.
bool TarlenInstaller::RegisterDocumentType(const std::string& folder) {
  bool ok = true;
  const auto tool = [&](const std::vector<std::string>& argv) {
    if (DesktopSetup::RunTool(argv)) return;
    PrintError("Could not register the \".nodl\" file type: \"" + argv[0] + "\" failed.");
    ok = false;
  };
  const auto write = [&](const std::string& path, const void* data, uint64_t size, mode_t mode) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    if (m_transaction.MakeFolderTree(parent) && m_transaction.WriteFile(path, data, size, mode)) {
      return true;
    }
    PrintError("Could not write \"" + path + "\".");
    ok = false;
    return false;
  };
  const auto writeText = [&](const std::string& path, const std::string& text) {
    return write(path, text.data(), text.size(), 0644);
  };

  // The type, its pattern and its icon's name.
  const std::string package = DesktopSetup::MimePackageText();
  if (writeText(m_layout.mimePackage, package)) {
    const std::vector<std::string> update = DesktopSetup::UpdateMimeDatabaseCommand(m_layout);
    // Registered before the tool runs, so a rollback rebuilds the database even if the tool fails
    // midway. The hook holds its own copies because it outlives this method, and it checks the
    // folder because the rollback may have removed it by then.
    m_transaction.OnRollback([update, folder = m_layout.mimeFolder] {
      if (Platform::IsFolder(folder)) DesktopSetup::RunTool(update);
    });
    tool(update);
  }
  // The icons under the names the entry and the type use.
  if (const SetupPayloadTable::Payload* icon = m_payloads.Find(SetupPayloadTable::kProgramIcon)) {
    // The result can be dropped, since the lambda has already reported a failure and cleared ok.
    write(m_layout.programIcon, icon->bytes, icon->size, 0644);
  }
  if (const SetupPayloadTable::Payload* icon = m_payloads.Find(SetupPayloadTable::kDocumentIcon)) {
    write(m_layout.documentIcon, icon->bytes, icon->size, 0644);
  }
  // The entry that opens documents, and the program as their default.
  if (writeText(m_layout.desktopEntry, DesktopSetup::DesktopEntryText(folder))) {
    const std::vector<std::string> update = DesktopSetup::UpdateDesktopDatabaseCommand(m_layout);
    m_transaction.OnRollback([update, folder = m_layout.applicationsFolder] {
      if (Platform::IsFolder(folder)) DesktopSetup::RunTool(update);
    });
    tool(update);
    const std::string config = std::filesystem::path(m_layout.mimeAppsList).parent_path().string();
    // The list of defaults must be in the transaction before the tool runs. If it cannot be kept,
    // the default is not set at all.
    if (m_transaction.MakeFolderTree(config) && m_transaction.Preserve(m_layout.mimeAppsList)) {
      tool(DesktopSetup::SetDefaultApplicationCommand());
    } else {
      PrintError("Could not write \"" + m_layout.mimeAppsList + "\".");
      ok = false;
    }
  }
  return ok;
}

// Runs the steps in order and returns false at the first one that fails or is interrupted. It
// undoes nothing itself; Run does the rollback.
bool TarlenInstaller::InstallThreadProc() {
  // 1. The install folder.
  if (m_folder.empty() || !m_transaction.MakeFolderTree(m_folder)) {
    // A very long path is cut to fit the buffer, which shortens the message but does no other
    // harm.
    char text[512];
    std::snprintf(text, sizeof text,
                  "Failed to create the folder \"%s\". Please make sure it is a valid path.",
                  m_folder.c_str());
    return Fail(text);
  }
  if (CheckInterrupted()) return false;

  // 2. A running copy is asked to close and given a while to do so.
  if (TerminateRunningProgram()) {
    const int wake = g_wakeRead;
    if (!m_running.WaitForAllToEnd(kCloseBound, wake)) {
      if (CheckInterrupted()) return false;
      // A copy that outlasts the wait is no failure. The new program is renamed over the old name
      // while the running process keeps its old file, and the user is told to restart at the end.
      m_restartNeeded = true;
    }
  }
  if (CheckInterrupted()) return false;

  // 3. The payloads.
  static const PayloadStep kSteps[] = {
      {SetupPayloadTable::kProgram, DesktopSetup::kProgramFile, 0755, false,
       "Failed to find the exe resource.", "Failed to load the exe resource.",
       "Failed to write the installer exe resource."},
      {SetupPayloadTable::kUninstaller, DesktopSetup::kUninstallerFile, 0755, true,
       "Failed to find the uninstall resource.", "Failed to load the uninstall resource.",
       "Failed to write the uninstaller exe resource."},
      {SetupPayloadTable::kProgramIcon, DesktopSetup::kProgramIconFile, 0644, true,
       "Failed to find the doc icon resource.", "Failed to load the doc icon resource.",
       "Failed to write the doc icon exe resource."},
      {SetupPayloadTable::kDocumentIcon, DesktopSetup::kDocumentIconFile, 0644, true,
       "Failed to find the doc icon resource.", "Failed to load the doc icon resource.",
       "Failed to write the doc icon exe resource."},
  };
  for (const PayloadStep& step : kSteps) {
    if (!WritePayload(step)) return false;
  }

  // 4. The maker's data folder, one level.
  if (!m_transaction.MakeFolder(m_layout.dataMakerFolder)) {
    return Fail("Failed to create the Data folder");
  }
  if (CheckInterrupted()) return false;

  // 5. The record, value by value in the table's order. Without it nothing
  // could be uninstalled, so a value that cannot be written fails the run.
  const std::string program = DesktopSetup::ProgramPath(m_folder);
  Platform::FileInfo programInfo;
  // Measured on the file just written. If its size cannot be read, 0 is recorded and the run goes
  // on. The record takes thousands of bytes, rounded down: 12,345,678 bytes become 12345.
  const uint64_t programSize = Platform::GetFileInfo(program, programInfo) ? programInfo.size : 0;
  // The chain stops at the first value that cannot be saved. Each link writes the record file
  // again with all values set so far.
  const bool recorded =
      SetRegistryString(RInstallRecord::kInstallFolder, m_folder) &&
      SetRegistryString(RInstallRecord::kDisplayIcon,
                        m_folder + "/" + DesktopSetup::kProgramIconFile) &&
      SetRegistryString(RInstallRecord::kDisplayName, "Tarlen") &&
      SetRegistryString(RInstallRecord::kDisplayVersion, "2.90") &&
      SetRegistryString(RInstallRecord::kPublisher, "Larkspinel") &&
      SetRegistryString(RInstallRecord::kUninstallString, DesktopSetup::UninstallerPath(m_folder)) &&
      SetRegistryString(RInstallRecord::kURLInfoAbout, Utf8(RWeb::kWebSite)) &&
      SetRegistryDword(RInstallRecord::kEstimatedSize, static_cast<uint32_t>(programSize / 1000)) &&
      SetRegistryDword(RInstallRecord::kNoModify, 1) && SetRegistryDword(RInstallRecord::kNoRepair, 1);
  if (!recorded) return Fail("Failed to write the install record \"" + m_layout.recordFile + "\".");
  if (CheckInterrupted()) return false;

  // 6. The document type: a part the desktop refuses is reported, and the
  // program is installed all the same.
  RegisterDocumentType(m_folder);
  // The result of the registration is left out on purpose, but a close request that came during it
  // still cancels the run.
  return !CheckInterrupted();
}

void TarlenInstaller::FinishInstallation() {
  // The desktop copy is optional: a missing desktop folder or a failed write does not change the
  // outcome. It is written before the commit so that it is still part of the transaction.
  if (m_options.desktopIcon && Platform::IsFolder(m_layout.desktopFolder)) {
    const std::string entry = DesktopSetup::DesktopEntryText(m_folder);
    m_transaction.WriteFile(m_layout.desktopCopy, entry.data(), entry.size(), 0755);
  }
  // After this nothing can be undone, which is why Run makes its last check for a close request
  // before calling this method.
  m_transaction.Commit();
  m_outcome = Outcome::Installed;
  PrintLine("The installation completed successfully.");
  if (m_restartNeeded) {
    PrintLine("Tarlen is still running: restart it to use the new version.");
  }
  if (m_options.runAfterInstall) {
    // The program starts with the signals as a program expects them.
    signal(SIGPIPE, SIG_DFL);
    // Ignored signals stay ignored across exec, so without these two calls the started program
    // would inherit the installer's settings.
    signal(SIGXFSZ, SIG_DFL);
    Platform::SpawnDetached({DesktopSetup::ProgramPath(m_folder)});
  }
}

int TarlenInstaller::Run() {
  // The second check catches a close request that arrives after the last step has returned.
  if (!InstallThreadProc() || CheckInterrupted()) {
    // The rollback comes before the message, so the text is printed once the earlier state has
    // been put back.
    m_transaction.Rollback();
    if (m_outcome == Outcome::Cancelled) {
      PrintError("The installation was cancelled; nothing was changed.");
    } else {
      PrintError(FailedText());
    }
    return 1;
  }
  FinishInstallation();
  return 0;
}
