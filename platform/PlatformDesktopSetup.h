#pragma once
// Where a per-user installation of the program lives on an XDG desktop, and
// the desktop's tools that make it known: one definition for the installer
// and the uninstaller. Everything stays below the user's home: the program's
// folder (by default ~/.local/lib/Larkspinel/Tarlen, as /usr/lib holds a
// system program's private files), the install record in the config folder,
// the ".nodl" type as a MIME package, the desktop entry with the icons, and
// a copy of the entry on the desktop.
//
// Paths are UTF-8 and read from the environment at each call; they are
// empty when the home folder cannot be known. The tools run as child
// programs through an argument vector, each bounded to kToolBound. Any
// thread; failures are results.
#include <chrono>
#include <string>
#include <vector>

namespace Platform::DesktopSetup {

constexpr char kMakerFolder[] = "Larkspinel";
constexpr char kProductFolder[] = "Tarlen";
// The files of the install folder.
constexpr char kProgramFile[] = "tarlen";
constexpr char kUninstallerFile[] = "uninstall";
constexpr char kProgramIconFile[] = "tarlen.png";
constexpr char kDocumentIconFile[] = "nodl.png";
// The document type and the names the desktop knows the program by.
constexpr char kMimeType[] = "application/x-tarlen-map";
constexpr char kDocumentPattern[] = "*.nodl";
constexpr char kDesktopId[] = "larkspinel-tarlen.desktop";
constexpr char kProgramIconName[] = "larkspinel-tarlen";
constexpr char kDocumentIconName[] = "application-x-tarlen-map";
constexpr char kRecordFile[] = "install.xml";

constexpr std::chrono::seconds kToolBound{60};

struct Layout {
  std::string defaultInstallFolder;  // ~/.local/lib/Larkspinel/Tarlen
  std::string dataMakerFolder;       // $XDG_DATA_HOME/Larkspinel
  std::string configMakerFolder;     // $XDG_CONFIG_HOME/Larkspinel
  std::string recordFolder;          // .../Larkspinel/Tarlen in the config folder
  std::string recordFile;            // .../install.xml
  std::string mimeFolder;            // $XDG_DATA_HOME/mime
  std::string mimePackage;           // .../packages/larkspinel-tarlen.xml
  std::string applicationsFolder;    // $XDG_DATA_HOME/applications
  std::string desktopEntry;          // .../larkspinel-tarlen.desktop
  std::string programIcon;           // hicolor 256x256 apps
  std::string documentIcon;          // hicolor 256x256 mimetypes
  std::string desktopFolder;         // the user's desktop folder
  std::string desktopCopy;           // the entry's copy there
  std::string mimeAppsList;          // $XDG_CONFIG_HOME/mimeapps.list

  static Layout ForUser();
};

// The install folder's files.
std::string ProgramPath(const std::string& installFolder);
std::string UninstallerPath(const std::string& installFolder);

// The desktop entry of a program installed in `installFolder`: its command
// quotes the program's path by the desktop-entry rules, so any folder name
// survives, with the document as an argument of its own.
std::string DesktopEntryText(const std::string& installFolder);
// One argument of an Exec line, quoted and escaped as the rules ask.
std::string QuoteExecArgument(const std::string& argument);
// The MIME package that maps "*.nodl" to the document type.
std::string MimePackageText();

// The desktop's tools, as argument vectors.
std::vector<std::string> UpdateMimeDatabaseCommand(const Layout& layout);
std::vector<std::string> UpdateDesktopDatabaseCommand(const Layout& layout);
std::vector<std::string> SetDefaultApplicationCommand();
// Runs one of them to its end (at most kToolBound); true when it exited 0.
bool RunTool(const std::vector<std::string>& argv);

// mimeapps.list without the document type's lines (and without our entry
// in lines that name other programs as well); the text unchanged when it
// names neither.
std::string MimeAppsWithoutProgram(const std::string& text);

}  // namespace Platform::DesktopSetup
