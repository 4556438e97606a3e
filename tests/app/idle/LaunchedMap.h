#pragma once
// For the tests that start the program in-process on a map file: the
// program's clock, one tick of its loop, and the map file, written by the
// document's own save in a child process so that the test's process starts
// as the program does. Main thread only.
#include <GLFW/glfw3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../KeepGlDriverLoaded.h"
#include "app/RApp.h"
#include "app/RMain.h"
#include "app/RScreen.h"
#include "app/VevoMapView.h"
#include "bench/BenchMaps.h"
#include "foundation/RAppClock.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"
#include "support/TestEnv.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace launched_map {

// The program's clock (Main_SetClockFunction): a frame interval on at each
// tick of the test, never behind the real clock (fades and jobs began on it).
inline int64_t g_now = 0;
inline int64_t TestClock() { return g_now; }

// One loop tick a frame interval later; whether it drew.
inline bool Tick() {
  g_now = std::max(g_now + 17, MonotonicMilliseconds());
  const bool drew = Main_OnTick();
  if (drew) glfwSwapBuffers(GetMainWindow());
  glfwPollEvents();
  return drew;
}

// Whether a wait may go on after the given ticks: until both the ticks
// (what the frame clock's fades and slides need) and TestEnv::kWaitLimit
// (what a job on a thread of a busy machine may need) have passed, a bound
// only a failure reaches.
class TickBound {
 public:
  explicit TickBound(int ticks) : m_ticks(ticks) {}
  bool Holds(int ticks) const {
    return ticks < m_ticks || std::chrono::steady_clock::now() < m_limit;
  }

 private:
  const int m_ticks;
  const std::chrono::steady_clock::time_point m_limit =
      std::chrono::steady_clock::now() + TestEnv::kWaitLimit;
};

// Ticks until done() holds; false when the bound passed first.
template <typename Done>
bool TickUntil(Done done) {
  const TickBound bound(3000);
  for (int i = 0; bound.Holds(i); ++i) {
    if (done()) return true;
    Tick();
  }
  return done();
}

// Where the map's nodes stand in the file.
enum class Placement {
  kOneSpot,   // every node on one spot, as built
  kFromRoot,  // laid out from its root
  kLaidOut,   // laid out as a user's map is saved
};

// The map file of `nodes` nodes in a new folder; empty when it could not be
// written. The maker's data folder is its own: the cache of a map it had
// open would be reopened by the program, and its nodes are sized without
// the program's screen (as a map from another screen is).
// `shape`, when given, changes the built nodes before they are laid out.
inline std::string WriteMap(const char* name, int nodes, Placement placement,
                            void (*shape)(BenchMaps::Map&) = nullptr) {
  const std::string path = TestEnv::MakeTempDir("launched") + "/" + name + ".nodl";
  const std::string data = TestEnv::MakeTempDir("maker");
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    BenchMaps::SetUpOnce();
    BenchMaps::Map map;
    BenchMaps::Build(map, nodes);
    if (shape) shape(map);
    if (placement == Placement::kFromRoot) BenchMaps::LayOutFromRoot(map);
    if (placement == Placement::kLaidOut) BenchMaps::LayOut(map);
    const bool saved = BenchMaps::SaveNodl(map.editor, RStringUtils::ToUTF16(path));
    _exit(saved ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::string();
  return path;
}

// Starts the program on the map file, as its command line does, on the
// test's clock; false when it did not start.
inline bool Launch(const std::string& map) {
  Main_SetClockFunction(&TestClock);
  static char name[] = "tarlen";
  static std::string argument;
  argument = map;
  static char* argv[] = {name, nullptr, nullptr};
  argv[1] = argument.data();
  if (Main_Start(2, argv) != -1) return false;
  KeepGlDriverLoaded();
  return GetMainWindow() && RApp::Get();
}

// The program's editor once it shows the map open and is done with it; null
// while the program is still loading its assets.
inline RGUIVevoMapEditor* OpenEditor() {
  auto* app = static_cast<VevoMapApp*>(RApp::Get());
  VevoMapView* view = app->IsLoadingAssets() ? nullptr : app->GetView();
  RGUIVevoMapEditor* editor = view ? view->editor : nullptr;
  const bool open = editor && IsControlAlive(editor) && editor->IsShown() &&
                    !editor->IsLoading() && !editor->IsBusy() &&
                    !editor->GetTopLevelNodesInOrder().empty();
  return open ? editor : nullptr;
}

// The program started on the map file, and its editor once the map is open
// in it; null when either failed.
inline RGUIVevoMapEditor* StartOnMap(const std::string& map) {
  if (!Launch(map)) return nullptr;
  RGUIVevoMapEditor* editor = nullptr;
  TickUntil([&] { return (editor = OpenEditor()) != nullptr; });
  return editor;
}

// Whether a move or a size change of the control is under way.
inline bool Moving(const RGUIControl* c) {
  return IsTargetSet(c->RawTargetX()) || IsTargetSet(c->RawTargetY()) ||
         IsTargetSet(c->RawTargetWidth()) || IsTargetSet(c->RawTargetHeight());
}

// Calls visit(node) for every node of the editor's map, top nodes first.
template <typename Visit>
void ForEachNode(RGUIVevoMapEditor* editor, Visit visit) {
  std::vector<RGUIVevoMapNode*> stack = editor->GetTopLevelNodesInOrder();
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    visit(node);
    for (const auto& [index, sub] : node->subNodes) stack.push_back(sub);
  }
}

}  // namespace launched_map
