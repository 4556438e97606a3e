#pragma once
// The installer's work, in the order the user sees it: the install folder,
// asking a running copy of the program to close, the payloads (program,
// uninstaller, icons), the maker's data folder, the install record, the
// ".nodl" document type, then the finished step (desktop icon, the success
// text, starting the program). It runs on the main thread of `tarlen-setup`,
// a terminal program: texts go to standard output, failures to standard
// error, in English.
//
// Everything a run writes goes through one InstallTransaction: a failure,
// or SIGINT, SIGTERM or SIGHUP at any point before the success text, puts
// back what was there before and removes what the run added. A running
// program is asked to close with SIGTERM (its close button: it saves or
// asks) and waited for at most kCloseBound; one still running keeps its old
// file, the new one takes the name by rename, and the user is told to
// restart it.
#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/RInstallRecord.h"
#include "platform/PlatformDesktopSetup.h"
#include "platform/PlatformProcesses.h"
#include "setup/installer/InstallTransaction.h"
#include "setup/installer/SetupPayloadTable.h"

class TarlenInstaller {
 public:
  struct Options {
    std::string folder;  // as typed; made absolute
    bool desktopIcon = true;
    bool runAfterInstall = true;
  };
  enum class Outcome { Installed, Failed, Cancelled };

  static constexpr std::chrono::seconds kCloseBound{10};
  static constexpr uint64_t kChunkBytes = 10000;

  TarlenInstaller(Options options, const SetupPayloadTable& payloads);
  ~TarlenInstaller();
  TarlenInstaller(const TarlenInstaller&) = delete;
  TarlenInstaller& operator=(const TarlenInstaller&) = delete;

  // The whole installation; the process's exit code (0 installed, 1 failed
  // or cancelled).
  int Run();

  // The steps up to the document type; false when the installation failed
  // or was cancelled (Outcome tells which), its failure texts printed.
  bool InstallThreadProc();
  // Asks this user's processes of the installed program to close; true when
  // there was one.
  bool TerminateRunningProgram();
  // The MIME package, icons, desktop entry and default application; true
  // when every part was made known to the desktop.
  bool RegisterDocumentType(const std::string& folder);
  // One value of the install record, written at once; true when written.
  bool SetRegistryString(const std::u16string& name, const std::string& text);
  bool SetRegistryDword(const std::u16string& name, uint32_t value);
  // Desktop icon, keeping what was written, success text, start.
  void FinishInstallation();

  Outcome GetOutcome() const { return m_outcome; }
  const std::string& Folder() const { return m_folder; }

  // A typed folder as an absolute path without "." or ".." parts; empty
  // stays empty.
  static std::string AbsoluteFolder(const std::string& typed);
  // Writes a line to standard output (a percentage, a text) unless a close
  // signal comes first: false then. Output that cannot be written is let go.
  static bool PrintLine(const std::string& text);
  static void PrintError(const std::string& text);
  // Whether SIGINT, SIGTERM or SIGHUP asked the installer to stop.
  static bool IsInterrupted();

 private:
  struct PayloadStep;
  bool WritePayload(const PayloadStep& step);
  // The record as it stands, written over the last one.
  bool SaveRecord();
  bool Fail(const std::string& text);
  bool CheckInterrupted();

  Options m_options;
  const SetupPayloadTable& m_payloads;
  Platform::DesktopSetup::Layout m_layout;
  std::string m_folder;
  InstallTransaction m_transaction;
  RInstallRecord m_record;
  Platform::ProcessSet m_running;
  bool m_restartNeeded = false;
  Outcome m_outcome = Outcome::Failed;
};
