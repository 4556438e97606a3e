/*
 * Checks a per-user desktop installation: where its files lie, what the desktop entry says, what
 * is taken out of mimeapps.list, and how helper tools are run. The entry and mimeapps functions
 * return text, so their tests compare strings without touching the user's real files. Each entry
 * is also written to a temporary folder and given to desktop-file-validate, which the test machine
 * must have. The last test starts real shell commands to see every outcome it names.
 */
#include "platform/PlatformDesktopSetup.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "platform/PlatformDialogPicker.h"
#include "platform/PlatformShell.h"
#include "support/TestEnv.h"

namespace {
namespace fs = std::filesystem;
namespace DesktopSetup = Platform::DesktopSetup;

TEST(PlatformDesktopSetup, TheLayoutLiesBelowTheUsersFolders) {
  const std::string home = TestEnv::Home();
  const DesktopSetup::Layout layout = DesktopSetup::Layout::ForUser();
  EXPECT_EQ(layout.defaultInstallFolder, home + "/.local/lib/Larkspinel/Tarlen");
  EXPECT_EQ(layout.dataMakerFolder, home + "/.local/share/Larkspinel");
  EXPECT_EQ(layout.configMakerFolder, home + "/.config/Larkspinel");
  EXPECT_EQ(layout.recordFile, home + "/.config/Larkspinel/Tarlen/install.xml");
  EXPECT_EQ(layout.mimePackage, home + "/.local/share/mime/packages/larkspinel-tarlen.xml");
  EXPECT_EQ(layout.desktopEntry, home + "/.local/share/applications/larkspinel-tarlen.desktop");
  EXPECT_EQ(layout.programIcon, home + "/.local/share/icons/hicolor/256x256/apps/larkspinel-tarlen.png");
  // The icon is named after the MIME type application/x-tarlen-map with its slash turned into a
  // hyphen, which is how desktops look up a type's icon.
  EXPECT_EQ(layout.documentIcon,
            home + "/.local/share/icons/hicolor/256x256/mimetypes/application-x-tarlen-map.png");
  EXPECT_EQ(layout.desktopCopy, home + "/Desktop/larkspinel-tarlen.desktop");
  EXPECT_EQ(layout.mimeAppsList, home + "/.config/mimeapps.list");
}

// The program's path is one quoted argument whatever the folder holds, and
// the desktop's own checker finds nothing wrong with the entry.
TEST(PlatformDesktopSetup, TheEntryQuotesTheProgramForAnyFolder) {
  // Two layers of escaping apply. Inside the quotes a double quote, backtick, dollar or backslash
  // gets a backslash, and then the entry's string rule doubles each backslash. So a quote ends up
  // with two backslashes before it, and one backslash becomes four. A percent sign is doubled
  // because a single one starts a field code such as %f.
  const struct {
    const char* folder;
    const char* exec;
  } rows[] = {
      {"/opt/Tarlen", "Exec=\"/opt/Tarlen/tarlen\" %f"},
      {"/home/u/My Apps", "Exec=\"/home/u/My Apps/tarlen\" %f"},
      {"/home/u/Kartör åpp", "Exec=\"/home/u/Kartör åpp/tarlen\" %f"},
      {"/a\"b`c$d", "Exec=\"/a\\\\\"b\\\\`c\\\\$d/tarlen\" %f"},
      {"/back\\slash", "Exec=\"/back\\\\\\\\slash/tarlen\" %f"},
      {"/100%/x", "Exec=\"/100%%/x/tarlen\" %f"},
      {"/semi;colon #hash", "Exec=\"/semi;colon #hash/tarlen\" %f"},
  };
  const std::string entry = TestEnv::MakeTempDir("entries") + "/larkspinel-tarlen.desktop";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    const std::string text = DesktopSetup::DesktopEntryText(row.folder);
    // The line breaks on both sides make the whole Exec line match, not just a part of a longer
    // one.
    EXPECT_NE(text.find(std::string("\n") + row.exec + "\n"), std::string::npos) << text;
    ASSERT_TRUE(TestEnv::WriteBytes(entry, text));
    std::string complaints;
    EXPECT_TRUE(Platform::DialogProgramPicker::RunAndCapture({"desktop-file-validate", entry}, complaints));
    // The checker can print warnings and still succeed, so its output has to be empty too.
    EXPECT_EQ(complaints, "");
  }
}

TEST(PlatformDesktopSetup, OnlyTheProgramsLinesLeaveMimeapps) {
  // A line for the program's own type goes whole, whichever program it names. In other lines only
  // the program's entry leaves the list, and a line left without entries goes too. Group headers
  // stay even when nothing follows them. Names must match in full, so x-tarlen-mapper and a
  // .desktop.old entry are kept.
  const struct {
    const char* name;
    std::string before, after;
  } rows[] = {
      {"nothing of ours", "[Default Applications]\ntext/plain=editor.desktop\n",
       "[Default Applications]\ntext/plain=editor.desktop\n"},
      {"our default", "[Default Applications]\napplication/x-tarlen-map=larkspinel-tarlen.desktop\n",
       "[Default Applications]\n"},
      {"our type with another program", "[Added Associations]\napplication/x-tarlen-map=other.desktop;\n",
       "[Added Associations]\n"},
      {"ours among others", "[Added Associations]\nimage/png=a.desktop;larkspinel-tarlen.desktop;b.desktop;\n",
       "[Added Associations]\nimage/png=a.desktop;b.desktop;\n"},
      {"ours alone for another type", "[Added Associations]\nimage/png=larkspinel-tarlen.desktop;\nx=y\n",
       "[Added Associations]\nx=y\n"},
      {"a name that only starts like ours",
       "[Default Applications]\napplication/x-tarlen-mapper=larkspinel-tarlen.desktop.old\n",
       "[Default Applications]\napplication/x-tarlen-mapper=larkspinel-tarlen.desktop.old\n"},
      {"no final line break", "[Default Applications]\napplication/x-tarlen-map=larkspinel-tarlen.desktop",
       "[Default Applications]\n"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DesktopSetup::MimeAppsWithoutProgram(row.before), row.after) << row.name;
  }
}

// A tool's end as it came: its exit code, not found, ended by a signal, or
// still running at the bound (then killed, so the caller never hangs).
TEST(PlatformDesktopSetup, ToolsRunToTheirEndOrToTheBound) {
  using Outcome = Platform::RunResult::Outcome;
  const std::chrono::milliseconds bound = TestEnv::kWaitLimit;
  // A failing tool still counts as Exited; only the code tells 3 from success.
  Platform::RunResult result = Platform::RunAndWait({"sh", "-c", "exit 3"}, bound);
  EXPECT_EQ(result.outcome, Outcome::Exited);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_TRUE(Platform::RunAndWait({"true"}, bound).Succeeded());
  EXPECT_EQ(Platform::RunAndWait({"no-such-tool-anywhere"}, bound).outcome, Outcome::NotStarted);
  // $$ is the shell's own process id, so the shell ends itself by a signal and leaves no exit
  // code.
  EXPECT_EQ(Platform::RunAndWait({"sh", "-c", "kill -TERM $$"}, bound).outcome, Outcome::Signalled);
  // A tool that never ends meets the bound, however short.
  EXPECT_EQ(Platform::RunAndWait({"sleep", "infinity"}, std::chrono::milliseconds(50)).outcome,
            Outcome::TimedOut);
}

}  // namespace
