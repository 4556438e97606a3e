// The picker service: which backend a pick uses, the dialog programs'
// argument vectors and answers (a fake zenity and kdialog on PATH), and the
// desktop portal against a fake one on a private bus.
#include "platform/PlatformFilePicker.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformDialogPicker.h"
#include "platform/PlatformFileManager.h"
#include "platform/PlatformShell.h"
#include "platform/PlatformPortalPicker.h"
#include "platform/PlatformScriptedPicker.h"
#include "support/FakeDesktop.h"
#include "support/TestEnv.h"

namespace {

using FakeDesktop::ScopedEnv;
using Platform::DialogProgramPicker;
using Platform::FilePickRequest;
using Platform::PickerKind;

// Collects the answer of one pick, from whichever thread gives it.
class AnswerBox {
 public:
  // The callback keeps a pointer to this box, so the box must outlive the pick. Calling Wait
  // before the box goes out of scope sees to that.
  Platform::FilePickDone Callback() {
    return [this](const std::string& path) {
      std::lock_guard<std::mutex> lock(m_mutex);
      // A cancel arrives as an empty path and is stored like any other, so one empty answer
      // differs from none and a double answer shows up.
      answers.push_back(path);
      m_cv.notify_all();
    };
  }
  // Waits for the workers to finish; the answers are then complete.
  std::vector<std::string> Wait() {
    // Waits before taking the lock: a worker needs the same mutex to deliver its answer and would
    // be stuck if it were held here.
    EXPECT_TRUE(Platform::FilePickerService::WaitForWorkers(TestEnv::kWaitLimitMs));
    std::lock_guard<std::mutex> lock(m_mutex);
    return answers;
  }

 private:
  // Guards answers, which a worker thread may write while the test thread reads.
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<std::string> answers;
};

// A request with awkward values: a blank in the folder, and a filter name holding the bar and
// parentheses that the dialog programs use as separators.
FilePickRequest SaveRequest() {
  FilePickRequest r;
  r.save = true;
  r.title = "Export";
  r.folder = "/home/u/My Maps";
  r.name = "Plan.pdf";
  r.filters = {{"PDF Files", {"*.pdf"}}, {"All | odd (x)", {"*.a", "*.b"}}};
  return r;
}

TEST(PickerChoice, TheFirstBackendOnOfferServesThePick) {
  // The flags stand in order of preference and the first true one wins, so {false, false, true,
  // true} gives Kdialog although the own picker is on offer too.
  struct Row {
    bool portal, zenity, kdialog, own;
    PickerKind expected;
  };
  const Row rows[] = {
      {true, true, true, true, PickerKind::Portal},
      {true, false, false, false, PickerKind::Portal},
      {false, true, true, true, PickerKind::Zenity},
      {false, false, true, true, PickerKind::Kdialog},
      {false, false, false, true, PickerKind::Own},
      {false, false, false, false, PickerKind::None},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Platform::ChoosePickerKind(r.portal, r.zenity, r.kdialog, r.own), r.expected)
        << r.portal << r.zenity << r.kdialog << r.own;
  }
}

TEST(PickerChoice, TheServiceAsksEachBackendAtEveryPick) {
  auto first = std::make_shared<Platform::ScriptedPicker>("first");
  auto second = std::make_shared<Platform::ScriptedPicker>("second");
  auto own = std::make_shared<Platform::ScriptedPicker>("own");
  // The list's order is the order of preference, and the own picker comes after all of it.
  Platform::FilePickerService::SetDesktopBackends({first, second});
  Platform::FilePickerService::SetOwnPicker(own);
  struct Row {
    bool first, second, own;
    const char* expected;  // null: none
  };
  const Row rows[] = {{true, true, true, "first"},   {false, true, true, "second"},
                      {false, false, true, "own"},   {true, false, false, "first"},
                      {false, false, false, nullptr}};
  for (const Row& r : rows) {
    // The offers change on pickers that are already registered, so Choose has to ask again each
    // time. A remembered choice would still give "first" in the second row.
    first->SetOffered(r.first);
    second->SetOffered(r.second);
    own->SetOffered(r.own);
    const auto chosen = Platform::FilePickerService::Choose();
    if (r.expected == nullptr) {
      EXPECT_EQ(chosen, nullptr);
      // With no backend on offer, Pick reports it through its return value.
      EXPECT_FALSE(Platform::FilePickerService::Pick({}, [](const std::string&) {}));
    } else {
      ASSERT_NE(chosen, nullptr);
      EXPECT_EQ(chosen->Name(), r.expected);
    }
  }
  // The service keeps its pickers after the test ends, so they are taken out again for the tests
  // that follow.
  Platform::FilePickerService::SetOwnPicker(nullptr);
  Platform::FilePickerService::SetDesktopBackends({});
}

TEST(PickerChoice, DesktopProgramsAreFoundOnPathOnly) {
  FakeDesktop::FakeDialogProgram zenity("zenity");
  const std::string empty = TestEnv::MakeTempDir("empty");
  DialogProgramPicker z(DialogProgramPicker::Program::Zenity);
  DialogProgramPicker k(DialogProgramPicker::Program::Kdialog);
  {
    // The empty entry between the two colons is passed over, and the search goes on to the folder
    // behind it.
    ScopedEnv path("PATH", empty + "::" + zenity.folder);
    EXPECT_TRUE(z.IsOffered());
    EXPECT_FALSE(k.IsOffered());
  }
  {
    // The same picker object now says no, so PATH is read at each question and not once at
    // construction.
    ScopedEnv path("PATH", empty);
    EXPECT_FALSE(z.IsOffered());
  }
  // Found in the current folder only through an empty PATH entry, which is
  // never trusted.
  const std::string here = std::filesystem::current_path().string();
  // The current folder now holds a zenity, which is what the leading colon below would find under
  // the usual PATH rules.
  ASSERT_EQ(chdir(zenity.folder.c_str()), 0);
  {
    ScopedEnv path("PATH", ":" + empty);
    EXPECT_FALSE(z.IsOffered());
  }
  // The current folder belongs to the whole process. The check above is an EXPECT, which goes on
  // after a failure, so this line is still reached.
  ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST(DialogPrograms, ArgumentVectorsCarryValuesAsOptionValues) {
  FilePickRequest open;
  open.folder = "/data/-odd folder";
  open.filters = {{"Map Files", {"*.mm", "*.opml", "*.nodl"}}};
  // Option and value share one argument, so blanks or a leading dash in a value cannot turn into
  // another option. With no file name the path ends in a slash, which makes zenity open inside the
  // folder instead of taking its last part as a name. The empty title adds no option.
  EXPECT_EQ(DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Zenity, open),
            (std::vector<std::string>{"zenity", "--file-selection",
                                      "--filename=/data/-odd folder/",
                                      "--file-filter=Map Files | *.mm *.opml *.nodl"}));
  // In zenity's filter syntax the bar divides name from patterns, so the bar and parentheses in a
  // name each become a blank: "All | odd (x)" turns into "All   odd  x ".
  EXPECT_EQ(DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Zenity, SaveRequest()),
            (std::vector<std::string>{"zenity", "--file-selection", "--save", "--title=Export",
                                      "--filename=/home/u/My Maps/Plan.pdf",
                                      "--file-filter=PDF Files | *.pdf",
                                      "--file-filter=All   odd  x  | *.a *.b"}));
  // kdialog takes all filters as one argument with a line for each, the patterns in parentheses
  // after the name. The start path is an argument of its own, folder and name joined.
  EXPECT_EQ(
      DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Kdialog, SaveRequest()),
      (std::vector<std::string>{"kdialog", "--title=Export", "--getsavefilename",
                                "/home/u/My Maps/Plan.pdf",
                                "PDF Files (*.pdf)\nAll   odd  x  (*.a *.b)"}));
  // An empty request leaves out the start path and the filters altogether.
  EXPECT_EQ(DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Kdialog, {}),
            (std::vector<std::string>{"kdialog", "--getopenfilename"}));
}

TEST(DialogPrograms, OnlyOneTrailingNewlineIsTakenFromTheAnswer) {
  EXPECT_EQ(DialogProgramPicker::AnswerFromOutput("/a/b\n"), "/a/b");
  // A file name may itself end in a newline, so only the one the program adds is removed; taking
  // both would name another file.
  EXPECT_EQ(DialogProgramPicker::AnswerFromOutput("/a/b\n\n"), "/a/b\n");
  EXPECT_EQ(DialogProgramPicker::AnswerFromOutput("/a/b"), "/a/b");
  EXPECT_EQ(DialogProgramPicker::AnswerFromOutput("\n"), "");
}

TEST(DialogPrograms, AFakeZenityAnswersAnyPathUnchanged) {
  FakeDesktop::FakeDialogProgram zenity("zenity");
  // The fake's folder comes first, so it is started even where a real zenity is installed in
  // /usr/bin.
  ScopedEnv path("PATH", zenity.folder + ":/usr/bin:/bin");
  const std::string home = TestEnv::Home();
  const std::vector<std::string> paths = {
      home + "/My Maps/plan one.nodl",
      home + "/quotes/\"it's\" `x` $(y).pdf",
      home + "/line\nbreak.txt",
      home + "/Ünïcödé/地图 \xce\xb1.nodl",
      home + "/decomposed/Cafe\xcc\x81.txt",  // NFD: no normalisation on the way
      home + "/ends with a newline\n",
  };
  DialogProgramPicker picker(DialogProgramPicker::Program::Zenity);
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    // The added newline stands for the one a dialog program prints after the path. For the last
    // path the output therefore ends in two, and one must survive.
    zenity.Script(p + "\n", 0);
    AnswerBox box;
    FilePickRequest request = SaveRequest();
    ASSERT_TRUE(picker.Start(request, box.Callback()));
    EXPECT_EQ(box.Wait(), std::vector<std::string>{p});
    // Read only after Wait, when the program has run. Equal vectors show that the arguments
    // arrived without a shell splitting or expanding them.
    EXPECT_EQ(zenity.RecordedArgv(),
              DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Zenity, request));
  }
}

TEST(DialogPrograms, CancelAndFailureAnswerEmpty) {
  struct Row {
    const char* program;
    std::string output;
    int status;
  };
  const Row rows[] = {
      {"zenity", "", 1},            // the user's cancel
      {"zenity", "/tmp/x\n", 1},    // status decides, not output
      {"zenity", "/tmp/x\n", 5},    // timeout or error
      {"kdialog", "", 1},
  };
  for (const Row& r : rows) {
    FakeDesktop::FakeDialogProgram program(r.program);
    ScopedEnv path("PATH", program.folder + ":/usr/bin:/bin");
    program.Script(r.output, r.status);
    DialogProgramPicker picker(std::string(r.program) == "zenity"
                                   ? DialogProgramPicker::Program::Zenity
                                   : DialogProgramPicker::Program::Kdialog);
    AnswerBox box;
    // Start says only that the pick began. A failure reaches the caller later, as an empty path
    // through the callback.
    ASSERT_TRUE(picker.Start({}, box.Callback()));
    EXPECT_EQ(box.Wait(), std::vector<std::string>{""});
  }
  // No program at all: the worker answers empty as well.
  ScopedEnv path("PATH", TestEnv::MakeTempDir("none"));
  AnswerBox box;
  DialogProgramPicker picker(DialogProgramPicker::Program::Zenity);
  ASSERT_TRUE(picker.Start({}, box.Callback()));
  EXPECT_EQ(box.Wait(), std::vector<std::string>{""});
}

TEST(Portal, FileUrisRoundTripEveryByte) {
  // Holds what an URI would read differently: a literal %25, which must be encoded as %2525 to
  // come back unchanged, and # and ?, which would otherwise begin a fragment or a query.
  const std::string odd = "/h/a b/\"q\"/%25/line\nx/\xc3\xa9/#?.pdf";
  EXPECT_EQ(Platform::PathFromFileUri(Platform::FileUriFromPath(odd)), odd);
  EXPECT_EQ(Platform::FileUriFromPath("/a b"), "file:///a%20b");
  // An empty host or localhost means this machine. Another host or another scheme gives an empty
  // path, as no local file is meant.
  EXPECT_EQ(Platform::PathFromFileUri("file://localhost/x/y"), "/x/y");
  EXPECT_EQ(Platform::PathFromFileUri("file://server/x/y"), "");
  EXPECT_EQ(Platform::PathFromFileUri("https://x/y"), "");
  // A decoded zero byte would cut the path short at the first system call, so the whole URI is
  // refused.
  EXPECT_EQ(Platform::PathFromFileUri("file:///a%00b"), "");
  EXPECT_EQ(Platform::PathFromFileUri("file:///a%FFb"), "");  // not UTF-8
}

TEST(Portal, NotOfferedWithoutABusOrWithoutThePortalOnIt) {
  // D-Bus clients can fall back on a session socket in this folder, so it points to a fresh one
  // and the tester's own desktop is not reached.
  ScopedEnv runtime("XDG_RUNTIME_DIR", TestEnv::MakeTempDir("run"));
  {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/bus"));
    EXPECT_FALSE(Platform::PortalPicker().IsOffered());
  }
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  // A bus alone is not enough: nobody on it provides the portal yet.
  EXPECT_FALSE(Platform::PortalPicker().IsOffered());
  FakeDesktop::FakePortal portal(privateBus.address);
  ASSERT_TRUE(portal.Ok());
  EXPECT_TRUE(Platform::PortalPicker().IsOffered());
}

TEST(Portal, AFakePortalOnAPrivateBusAnswersThroughItsResponseSignal) {
  // The order of these declarations counts. Locals are destroyed in reverse, so the bus outlives
  // the portal connected to it and the variable that names it.
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  FakeDesktop::FakePortal portal(privateBus.address);
  ASSERT_TRUE(portal.Ok());
  Platform::PortalPicker picker;

  const std::string chosen = TestEnv::Home() + "/My Maps/\"plan\" line\nbreak \xc3\xa9.pdf";
  // Code 0 means success. The path holds quotes, a blank, a newline and a non-ASCII letter, so it
  // has to be encoded as a URI and decoded again.
  portal.Script(0, {Platform::FileUriFromPath(chosen)});
  AnswerBox saved;
  ASSERT_TRUE(picker.Start(SaveRequest(), saved.Callback()));
  EXPECT_EQ(saved.Wait(), std::vector<std::string>{chosen});

  // Cancel (1), another failure (2), success without a local file, on
  // another host, or with a name that is not UTF-8.
  const std::pair<uint32_t, std::vector<std::string>> empties[] = {
      {1, {}},
      {2, {Platform::FileUriFromPath(chosen)}},
      {0, {"https://example.org/x"}},
      {0, {"file://server/home/u/x.pdf"}},
      {0, {"file:///home/u/%C3%28.pdf"}},
      {0, {}}};
  // The code decides first: with 2 the pick ends empty although a usable file comes along. With 0
  // the URI must still name a local file in valid UTF-8; %C3%28 fails because 0x28 cannot follow
  // 0xC3. Each case gives exactly one empty answer, so a caller is never left waiting.
  for (const auto& [code, uris] : empties) {
    portal.Script(code, uris);
    AnswerBox box;
    FilePickRequest open;
    open.folder = "/srv/maps";
    ASSERT_TRUE(picker.Start(open, box.Callback()));
    EXPECT_EQ(box.Wait(), std::vector<std::string>{""}) << code;
  }

  const std::vector<FakeDesktop::FakePortal::Call> calls = portal.Calls();
  // One save and the six rows above.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].method, "SaveFile");
  EXPECT_EQ(calls[0].title, "Export");
  EXPECT_EQ(calls[0].currentName, "Plan.pdf");
  EXPECT_EQ(calls[0].currentFolder, "/home/u/My Maps");
  ASSERT_EQ(calls[0].filters.size(), 2u);
  EXPECT_EQ(calls[0].filters[0].first, "PDF Files");
  EXPECT_EQ(calls[0].filters[0].second, std::vector<std::string>{"*.pdf"});
  // The patterns reach the portal as a list, not joined into one string as for the dialog
  // programs.
  EXPECT_EQ(calls[0].filters[1].second, (std::vector<std::string>{"*.a", "*.b"}));
  EXPECT_EQ(calls[1].method, "OpenFile");
  EXPECT_EQ(calls[1].currentFolder, "/srv/maps");
}

TEST(Portal, OnlyThePortalItselfAnswersAPick) {
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  FakeDesktop::FakePortal portal(privateBus.address);
  ASSERT_TRUE(portal.Ok());
  // Another process on the bus answers first, with a file of its choosing.
  const std::string chosen = TestEnv::Home() + "/My Maps/Plan.pdf";
  portal.Script(0, {Platform::FileUriFromPath(chosen)});
  portal.SpoofFirst({Platform::FileUriFromPath(TestEnv::Home() + "/.bashrc")});
  AnswerBox box;
  ASSERT_TRUE(Platform::PortalPicker().Start(SaveRequest(), box.Callback()));
  // Exactly one answer, the portal's own: the earlier response is passed over and does not end the
  // pick either.
  EXPECT_EQ(box.Wait(), std::vector<std::string>{chosen});
}

TEST(Portal, APortalWithoutAFileChooserHandsThePickToADialogProgram) {
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  FakeDesktop::FakePortal portal(privateBus.address);
  ASSERT_TRUE(portal.Ok());
  // The portal stays on the bus but turns down the call. That shows only after the pick has begun,
  // so the change to a dialog program has to happen inside the running pick.
  portal.Refuse();
  FakeDesktop::FakeDialogProgram kdialog("kdialog");
  ScopedEnv path("PATH", kdialog.folder + ":/usr/bin:/bin");
  kdialog.Script("/chosen by/kdialog.pdf\n", 0);
  AnswerBox box;
  ASSERT_TRUE(Platform::PortalPicker().Start(SaveRequest(), box.Callback()));
  EXPECT_EQ(box.Wait(), std::vector<std::string>{"/chosen by/kdialog.pdf"});
  // The dialog program gets the same request that the portal refused, with title, folder, name and
  // filters intact.
  EXPECT_EQ(kdialog.RecordedArgv(),
            DialogProgramPicker::BuildArguments(DialogProgramPicker::Program::Kdialog,
                                                SaveRequest()));
  // Without a program either, the pick ends as a cancel.
  ScopedEnv none("PATH", TestEnv::MakeTempDir("none"));
  AnswerBox nothing;
  ASSERT_TRUE(Platform::PortalPicker().Start(SaveRequest(), nothing.Callback()));
  EXPECT_EQ(nothing.Wait(), std::vector<std::string>{""});
}

TEST(PickerShutDown, CancelAllEndsOpenDesktopPicksWithACancel) {
  FakeDesktop::FakeDialogProgram zenity("zenity");
  ScopedEnv path("PATH", zenity.folder + ":/usr/bin:/bin");
  zenity.Script("/never/answered\n", 0);
  // The fake keeps running and gives no answer, so the path scripted above must not turn up in the
  // box.
  zenity.Hang();
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  FakeDesktop::FakePortal portal(privateBus.address);
  ASSERT_TRUE(portal.Ok());
  portal.Script(FakeDesktop::FakePortal::kNeverAnswer, {});

  // One box serves both picks. Their order does not matter, as both answers are expected to be
  // empty.
  AnswerBox box;
  ASSERT_TRUE(DialogProgramPicker(DialogProgramPicker::Program::Zenity).Start({}, box.Callback()));
  // Both pickers are temporaries, gone at the end of their statements while their picks are still
  // open, so a running pick must not rely on its picker object.
  ASSERT_TRUE(Platform::PortalPicker().Start({}, box.Callback()));
  // Both wait for their user until the program shuts down.
  EXPECT_FALSE(Platform::FilePickerService::WaitForWorkers(300));
  Platform::FilePickerService::CancelAll();
  EXPECT_EQ(box.Wait(), (std::vector<std::string>{"", ""}));
  // The cancelled portal pick was not tried a second time.
  EXPECT_EQ(portal.Calls().size(), 1u);
}

TEST(FileManager, AFileIsShownThroughTheFileManagerWhenOneIsOfferedElseItsFolderOpens) {
  std::vector<std::vector<std::string>> launched;
  // Takes the place of starting real programs and records each command line. It refers to a local
  // vector, so it has to be removed before the test returns.
  Platform::SetLauncher([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  const std::string file = TestEnv::Home() + "/My Maps/a \"b\" \xc3\xa9.nodl";
  FakeDesktop::PrivateBus privateBus;
  ASSERT_TRUE(privateBus.Ok());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", privateBus.address);
  // No file manager on the bus: xdg-open on the folder.
  EXPECT_TRUE(Platform::ShowFileInManager(file));
  // The folder is passed, not the file, since xdg-open on the file would open it in its
  // application.
  EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{
                          {"xdg-open", TestEnv::Home() + "/My Maps"}}));
  FakeDesktop::FakeFileManager manager(privateBus.address);
  ASSERT_TRUE(manager.Ok());
  EXPECT_TRUE(Platform::ShowFileInManager(file));
  // The call travels over the bus to the fake, so the test waits for it to arrive.
  const auto calls = manager.WaitForCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::vector<std::string>{Platform::FileUriFromPath(file)});
  // Still only the first launch: when the file manager takes the file, xdg-open is not started as
  // well.
  EXPECT_EQ(launched.size(), 1u);
  // A file URI needs an absolute path, so a relative one is refused.
  EXPECT_FALSE(Platform::ShowFileInManager("relative/path"));
  Platform::SetLauncher(nullptr);
}

TEST(ScriptedPicker, RecordsRequestsAndAnswersWhenTold) {
  // With false the picker holds its answers back until AnswerNext is called, which lets a test
  // look at the state while a pick is open.
  Platform::ScriptedPicker later("later", false);
  later.Script("/x/a.pdf");
  std::vector<std::string> answers;
  ASSERT_TRUE(later.Start(SaveRequest(), [&](const std::string& p) { answers.push_back(p); }));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(later.WaitingCount(), 1u);
  EXPECT_TRUE(later.AnswerNext());
  // Each waiting pick is answered once; with none left the call returns false and the callback
  // does not run again.
  EXPECT_FALSE(later.AnswerNext());
  EXPECT_EQ(answers, std::vector<std::string>{"/x/a.pdf"});
  // The request stays on record after it has been answered.
  ASSERT_EQ(later.Requests().size(), 1u);
  EXPECT_EQ(later.Requests()[0].name, "Plan.pdf");
}

}  // namespace
