/*
 * Works out where a per-user installation goes, what its desktop files contain and which commands
 * make it known. Layout::ForUser derives its paths from the home, data, config and desktop
 * folders. The text functions return file contents and leave the writing to the caller, and the
 * command functions return argument vectors that RunTool runs. No state is shared, so a Layout is
 * a snapshot of the environment at the moment it was made.
 */
#include "platform/PlatformDesktopSetup.h"

#include <sstream>

#include "platform/PlatformFolders.h"
#include "platform/PlatformShell.h"

namespace Platform::DesktopSetup {
namespace {
// An empty folder stays empty instead of turning into "/name" at the root of the file system.
// ForUser relies on this in its nested joins: with no config folder, recordFile comes out empty
// too.
std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? std::string() : folder + "/" + name;
}

// The string-value escapes of a desktop entry, applied after the quoting.
std::string EscapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // This also doubles the backslashes that QuoteExecArgument added: "$" in a folder name
      // becomes "\$" there and "\\$" here. A reader of the entry undoes the two layers in the
      // opposite order.
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}
}  // namespace

Layout Layout::ForUser() {
  Layout layout;
  const std::string home = HomeFolder();
  const std::string data = DataHomeFolder();
  const std::string config = ConfigHomeFolder();
  // This path is not built with Join, so it needs its own guard; without a home it would become
  // "/.local/lib/...".
  if (!home.empty()) {
    layout.defaultInstallFolder =
        home + "/.local/lib/" + kMakerFolder + "/" + kProductFolder;
  }
  layout.dataMakerFolder = Join(data, kMakerFolder);
  layout.configMakerFolder = Join(config, kMakerFolder);
  layout.recordFolder = Join(layout.configMakerFolder, kProductFolder);
  layout.recordFile = Join(layout.recordFolder, kRecordFile);
  layout.mimeFolder = Join(data, "mime");
  layout.mimePackage = Join(layout.mimeFolder, std::string("packages/larkspinel-tarlen.xml"));
  layout.applicationsFolder = Join(data, "applications");
  layout.desktopEntry = Join(layout.applicationsFolder, kDesktopId);
  const std::string icons = Join(data, "icons/hicolor/256x256");
  layout.programIcon = Join(icons, std::string("apps/") + kProgramIconName + ".png");
  layout.documentIcon = Join(icons, std::string("mimetypes/") + kDocumentIconName + ".png");
  layout.desktopFolder = UserFolderPath(UserFolder::Desktop);
  layout.desktopCopy = Join(layout.desktopFolder, kDesktopId);
  layout.mimeAppsList = Join(config, "mimeapps.list");
  return layout;
}

std::string ProgramPath(const std::string& installFolder) {
  return installFolder + "/" + kProgramFile;
}

std::string UninstallerPath(const std::string& installFolder) {
  return installFolder + "/" + kUninstallerFile;
}

// Inside the double quotes four characters stay special and get a backslash. For example, /a$b/5%
// becomes "/a\$b/5%%".
std::string QuoteExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A field code's '%' stands for itself only when doubled.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string DesktopEntryText(const std::string& installFolder) {
  std::ostringstream s;
  // The %f is added after quoting and escaping. Inside QuoteExecArgument its "%" would be doubled,
  // and the desktop would pass the literal text instead of the document's path.
  s << "[Desktop Entry]\n"
    << "Type=Application\n"
    << "Version=1.4\n"
    << "Name=Tarlen\n"
    << "Exec=" << EscapeValue(QuoteExecArgument(ProgramPath(installFolder))) << " %f\n"
    << "Icon=" << kProgramIconName << "\n"
    << "Terminal=false\n"
    << "Categories=Office;\n"
    << "MimeType=" << kMimeType << ";\n"
    << "Actions=Uninstall;\n"
    << "\n"
    << "[Desktop Action Uninstall]\n"
    << "Name=Uninstall Tarlen\n"
    // Chosen from the menu, the action is the answer to the question.
    << "Exec=" << EscapeValue(QuoteExecArgument(UninstallerPath(installFolder))) << " --yes\n";
  return s.str();
}

std::string MimePackageText() {
  std::ostringstream s;
  // The glob ties file names to the type, and the MimeType line of DesktopEntryText ties the same
  // type to the program. The constants go in without XML escaping, so they must not hold "&", "<"
  // or a double quote.
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    << "  <mime-type type=\"" << kMimeType << "\">\n"
    << "    <comment>Tarlen map</comment>\n"
    << "    <icon name=\"" << kDocumentIconName << "\"/>\n"
    << "    <glob pattern=\"" << kDocumentPattern << "\"/>\n"
    << "  </mime-type>\n"
    << "</mime-info>\n";
  return s.str();
}

std::vector<std::string> UpdateMimeDatabaseCommand(const Layout& layout) {
  // The tool takes the MIME folder itself and finds the "packages" folder below it.
  return {"update-mime-database", layout.mimeFolder};
}

std::vector<std::string> UpdateDesktopDatabaseCommand(const Layout& layout) {
  return {"update-desktop-database", layout.applicationsFolder};
}

std::vector<std::string> SetDefaultApplicationCommand() {
  return {"xdg-mime", "default", kDesktopId, kMimeType};
}

bool RunTool(const std::vector<std::string>& argv) {
  return RunAndWait(argv, kToolBound).Succeeded();
}

std::string MimeAppsWithoutProgram(const std::string& text) {
  const std::string typeKey = std::string(kMimeType) + "=";
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool hasBreak = end != std::string::npos;
    // A last line without a line break runs to the end of the text and is written back without
    // one.
    if (!hasBreak) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + (hasBreak ? 1 : 0);
    const size_t equals = line.find('=');
    // The "=" is part of the key, so a type whose name merely begins with ours is kept.
    if (line.compare(0, typeKey.size(), typeKey) == 0) {
      continue;  // the type goes with the program
    }
    // Having found a "=" also proves that the line is not empty, so line[0] can be read. Section
    // headers and comment lines pass through unchanged.
    if (equals != std::string::npos && line[0] != '[' && line[0] != '#') {
      // Another type's list of programs: ours leaves it.
      std::string kept;
      std::istringstream ids(line.substr(equals + 1));
      std::string id;
      bool changed = false;
      while (std::getline(ids, id, ';')) {
        if (id == kDesktopId) {
          changed = true;
        } else if (!id.empty()) {
          // The rebuilt list ends each name with ";". So
          // "text/plain=larkspinel-tarlen.desktop;other.desktop" becomes
          // "text/plain=other.desktop;".
          kept += id + ";";
        }
      }
      // A line that named only our entry goes altogether, as it would otherwise remain as a type
      // with an empty list.
      if (changed && kept.empty()) continue;
      // Lines that do not name our entry keep their exact text, even where a trailing ";" is
      // absent.
      if (changed) line = line.substr(0, equals + 1) + kept;
    }
    out += line;
    if (hasBreak) out += '\n';
  }
  return out;
}

}  // namespace Platform::DesktopSetup
