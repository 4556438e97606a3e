// Generated maps for the map benchmarks, built through the document's own
// operations in an off-screen editor:
// - Build: a tree of a given node count with 3 to 7 sub-nodes per node, a
//   20 to 60 character title on every node and a cross-link every 50 nodes;
// - BuildVaried: a seeded tree with 2 to 8 sub-nodes per node and at most 8
//   levels, the titles of BenchTitles.h, layout types 1 to 10 (a fifth
//   free-form), directions 1 to 6, and 5 % collapsed, 3 % grouped, 2 % with
//   notes and 1 % with a cross-link;
// - BuildChain: every node the one sub-node of the node before it;
// - LayOut: a built map laid out as a user's saved map is: every title
//   sized by its text and every node by its content, a curved tree left
//   and right of the root, every node where the layout puts it;
// - BuildStacked: Build's tree with every node at the origin, as a map
//   read without positions stands, and the canvas's background written
//   without opacity, which a read repairs (so that opening it writes its
//   copy node by node while the map is shown);
// - BuildLongTitle: one node whose title is a long text of words, or one
//   word, of the given length;
// - BuildWithPictures: Build's tree with a picture of its own (a small PNG
//   written into the cache folder of the map's future path) and a note on
//   every node.
// SaveNodl and OpenNodl write and read a map as ".nodl" through the
// document's save and open jobs, run on this thread; VariedMap and ChainMap
// give those maps as the reader made them from their files. Header-only:
// each benchmark is its own executable.
#pragma once

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchTitles.h"
#include "foundation/RAppClock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RAnimation.h"
#include "gui/content/RGUIImageView.h"
#include "render/RFont.h"
#include "render/RPngWriter.h"
#include "styles/RThemeStyles.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapCacheFolder.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace BenchMaps {

inline void InstallOnce() {
  static const bool done = [] {
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    // The node text boxes: without their type a read keeps every title as
    // an unread element instead of making its text box.
    InstallTextEditing();
    return true;
  }();
  (void)done;
}

inline size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

using BenchTitles::MakeTitle;

struct Map {
  RGUIVevoMapEditor* editor = nullptr;
  // In creation order (breadth first); nodes[0] is the root.
  std::vector<RGUIVevoMapNode*> nodes;
  ~Map() { delete editor; }
};

inline RGUIVevoMapConnection* AddCrossLink(RGUIVevoMapEditor* editor, RGUIVevoMapNode* from,
                                           RGUIVevoMapNode* to) {
  auto* link = new RGUIVevoMapConnection(true);
  link->bIsCrossLink = true;
  link->SetEditor(editor);
  link->origin = from;
  link->target = to;
  from->AddCrossLink(link);
  return link;
}

// Builds the map and orders its canvas. withTitles false leaves the nodes
// without title text (the heap figures of the parts); interactive gives the
// editor its screen (its bars and modes), as the map page's editor has.
inline void Build(Map& map, int count, bool withTitles = true, uint32_t seed = 1,
                  bool interactive = false) {
  InstallOnce();
  std::mt19937 random(seed);
  map.editor = new RGUIVevoMapEditor(nullptr, interactive, true);
  RGUIVevoMapEditor* editor = map.editor;
  auto* root = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  if (withTitles) root->SetTitleText(MakeTitle(random), nullptr);
  map.nodes.reserve(count);
  map.nodes.push_back(root);
  std::deque<RGUIVevoMapNode*> open{root};
  while (static_cast<int>(map.nodes.size()) < count && !open.empty()) {
    RGUIVevoMapNode* parent = open.front();
    open.pop_front();
    const int children = 3 + static_cast<int>(random() % 5);
    for (int i = 0; i < children && static_cast<int>(map.nodes.size()) < count; ++i) {
      auto* node = editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1);
      if (withTitles) node->SetTitleText(MakeTitle(random), nullptr);
      map.nodes.push_back(node);
      open.push_back(node);
      if (map.nodes.size() % 50 == 0)
        AddCrossLink(editor, node, map.nodes[random() % map.nodes.size()]);
    }
  }
  editor->OrderCanvasChildren();
}

// The layout every laid-out bench map takes: a curved tree going left and
// right from the root, arranged from its root.
inline void ArrangeFromRoot(Map& map) {
  RVevoMapLayout::SetSubNodeLayout(map.nodes[0], 1, 6, true, false);
  RVevoMapLayout::RelayoutFromTop(map.nodes[0]);
}

// The program as far as a map's layout needs it, for one scope: this
// thread its main thread and an application started (without them a text
// box's size change never reaches its item, which keeps its node at the
// smallest size). Where no application had started, the messages posted
// meanwhile are delivered, as the next frame would, and what was
// registered before is given back after.
class StartedProgram : public RAppInterface {
 public:
  StartedProgram()
      : m_app(RAppInterface::Get()), m_mainThread(RDevice::GetMainThreadId()) {
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    m_own = !RAppInterface::IsStarted();
    if (m_own) RAppInterface::Register(this);
  }
  ~StartedProgram() override {
    if (m_own) {
      RInput::DeliverQueuedMessages();
      RAppInterface::Register(m_app);
    }
    RDevice::SetMainThreadId(m_mainThread);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  bool IsAppStarted() const override { return true; }
  bool IsMainLoopInitialized() const override { return true; }
  bool HandleInputEvent(const RInputEvent*) override { return false; }
  void OpenFile(const std::u16string&) override {}
  RInput* GetReceiver() override { return nullptr; }

 private:
  RAppInterface* m_app;
  uint64_t m_mainThread;
  bool m_own = false;
};

// Every node text box grows with its text within the limits a read gives
// one that stored none (the titles Build sets are bare text boxes, which
// keep the size they were made with: none).
inline void GrowTextsAsRead(Map& map) {
  constexpr int kTextType = 42;
  constexpr int kSizeChanged = 4044;
  for (RGUIVevoMapNode* node : map.nodes) {
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* item = node->GetChild(i);
      if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent();
      if (!content || content->ctControlType != kTextType) continue;
      auto* text = static_cast<RGUIEditTextMultiline*>(content);
      if (!text->GetLayout().bGrowControlWithText)
        text->SetSizeLimits(true, kSizeChanged, 50, 801, 20, 801, 500, false);
    }
  }
}

// The editor's layout with its geometry passes: each node's content laid
// out and its size taken from it (what the node's frame step does: a
// title's new size reaches its item, the node's content layout sizes the
// node), the layout, then every node, item and line where the layout put
// it, as the frame's updates leave them.
inline void LayOut(Map& map) {
  StartedProgram program;
  GrowTextsAsRead(map);
  auto update = [&] {
    for (RGUIVevoMapNode* node : map.nodes) {
      node->Update();
      for (int i = 0; i < node->GetChildCount(); ++i) {
        RGUIControl* item = node->GetChild(i);
        if (item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
        if (RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(item)->GetContent())
          content->Update();
        item->Update();
      }
    }
  };
  RVevoMapLayout::SetSubNodeLayout(map.nodes[0], 1, 6, true, false);
  update();
  for (RGUIVevoMapNode* node : map.nodes) {
    RVevoMapNodeGeometry::LayoutContent(node, false, false);
    node->bContentLayoutPending = false;
  }
  ArrangeFromRoot(map);
  update();
  for (RGUIVevoMapNode* node : map.nodes) {
    for (const auto& [index, line] : node->connections) line->Update();
    for (const auto& [index, link] : *node->crossLinks) link->Update();
  }
}

// The number of nodes in a node's branch, itself included.
inline int BranchSize(const RGUIVevoMapNode* node) {
  int size = 0;
  std::vector<const RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    const RGUIVevoMapNode* n = stack.back();
    stack.pop_back();
    ++size;
    for (const auto& [index, sub] : n->subNodes) stack.push_back(sub);
  }
  return size;
}

// The first node (in creation order) whose branch has between low and high
// nodes.
inline RGUIVevoMapNode* FindBranch(const Map& map, int low, int high) {
  for (RGUIVevoMapNode* node : map.nodes) {
    const int size = BranchSize(node);
    if (size >= low && size <= high && node->GetParentNode()) return node;
  }
  return nullptr;
}

// Fonts, animations and the map's operations, once per process.
inline void SetUpOnce() {
  static const bool done = [] {
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    InstallOnce();
    return true;
  }();
  (void)done;
}

// One map per size, built once for the edit figures.
inline Map& CachedMap(int count) {
  // Kept to the end of the process: the control registries are statics
  // that may go first.
  static auto& maps = *new std::map<int, std::unique_ptr<Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<Map>();
    Build(*slot, count);
  }
  return *slot;
}

// One map per size, built and laid out once (the export figures).
inline Map& CachedLaidOutMap(int count) {
  static auto& maps = *new std::map<int, std::unique_ptr<Map>>();
  auto& slot = maps[count];
  if (!slot) {
    slot = std::make_unique<Map>();
    Build(*slot, count);
    LayOut(*slot);
  }
  return *slot;
}

// The calling thread's CPU time in milliseconds.
inline double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// Laid out from its root, as a map opened in a window, and its moves run
// to their end: without it every node stands on one spot.
inline void LayOutFromRoot(Map& map) {
  ArrangeFromRoot(map);
  map.editor->bRelayoutRequested = true;
  for (int frame = 0; frame < 400; ++frame) {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    map.editor->Tick();
    map.editor->Update();
  }
}

inline void DrainDeletions() {
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
}

inline void BuildVaried(Map& map, int count, uint32_t seed = 1) {
  InstallOnce();
  std::mt19937 random(seed);
  const std::vector<std::u16string> titles =
      BenchTitles::MakeTitles(count, u"\u4F1A\u8BAE\u8BA1\u5212\u9879\u76EE\u8BBE\u8BA1");
  map.editor = new RGUIVevoMapEditor(nullptr, false, true);
  RGUIVevoMapEditor* editor = map.editor;
  map.nodes.reserve(count);
  auto style = [&](RGUIVevoMapNode* node) {
    node->SetTitleText(titles[map.nodes.size() % titles.size()], nullptr);
    node->eSubNodeLayout = random() % 5 == 0 ? 0 : 1 + static_cast<int32_t>(random() % 10);
    node->eSubNodeLayoutDirection = 1 + static_cast<int32_t>(random() % 6);
    const uint32_t draw = random() % 100;
    if (draw < 5) node->bSubNodesExpanded = false;
    if (random() % 100 < 3) node->SetGrouping({10, 20, 30, 255}, {40, 50, 60, 128}, false, true);
    if (random() % 100 < 2) node->sNotes = u"Notes\r\nwith a second line";
    map.nodes.push_back(node);
  };
  RGUIVevoMapNode* root = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  style(root);
  std::deque<std::pair<RGUIVevoMapNode*, int>> open{{root, 0}};
  while (static_cast<int>(map.nodes.size()) < count && !open.empty()) {
    const auto [parent, depth] = open.front();
    open.pop_front();
    if (depth >= 8) continue;
    const int children = 2 + static_cast<int>(random() % 7);
    for (int i = 0; i < children && static_cast<int>(map.nodes.size()) < count; ++i) {
      auto* node = editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1);
      style(node);
      open.push_back({node, depth + 1});
      if (random() % 100 == 0)
        AddCrossLink(editor, node, map.nodes[random() % map.nodes.size()]);
    }
  }
  editor->OrderCanvasChildren();
}

inline void BuildChain(Map& map, int count) {
  InstallOnce();
  map.editor = new RGUIVevoMapEditor(nullptr, false, true);
  RGUIVevoMapEditor* editor = map.editor;
  map.nodes.reserve(count);
  RGUIVevoMapNode* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  node->SetTitleText(u"Chain 0", nullptr);
  map.nodes.push_back(node);
  while (static_cast<int>(map.nodes.size()) < count) {
    node = editor->AddNode(node, new RGUIVevoMapNode(true), true, false, -1);
    node->SetTitleText(u"Chain " + RStringUtils::ToUTF16(std::to_string(map.nodes.size())),
                       nullptr);
    map.nodes.push_back(node);
  }
  editor->OrderCanvasChildren();
}

inline void BuildStacked(Map& map, int count, uint32_t seed = 1) {
  Build(map, count, true, seed);
  for (RGUIVevoMapNode* node : map.nodes) node->SetPosition(0, 0);
  if (RGUIPanel* canvas = map.editor->GetCanvas())
    canvas->SetBackgroundColor(RColorRGBA(255, 255, 255, 0));
}

inline std::u16string LongText(size_t length, bool oneWord) {
  static const char16_t kWords[] = u"lorem ipsum dolor sit amet consectetur adipiscing elit ";
  std::u16string text;
  text.reserve(length);
  while (text.size() < length) {
    if (oneWord) {
      text += u'w';
    } else {
      text.append(kWords, std::min(std::size(kWords) - 1, length - text.size()));
    }
  }
  return text;
}

inline void BuildLongTitle(Map& map, size_t length, bool oneWord) {
  InstallOnce();
  map.editor = new RGUIVevoMapEditor(nullptr, false, true);
  RGUIVevoMapNode* root = map.editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
  root->SetTitleText(LongText(length, oneWord), nullptr);
  map.nodes.push_back(root);
  map.editor->OrderCanvasChildren();
}

// The jobs that document operations start, kept to run on this thread.
inline std::vector<RProcessRequest>& StartedJobs();
inline void KeepJobs();

inline bool BuildWithPictures(Map& map, int count, const std::u16string& path) {
  Build(map, count);
  KeepJobs();
  const std::u16string folder = GetDocumentCacheFolder(path, true, nullptr) + u"/Images";
  RFile::CreateFolderTree(folder);
  constexpr int kW = 160, kH = 120;
  std::vector<uint8_t> pixels(kW * kH * 3);
  for (size_t i = 0; i < map.nodes.size(); ++i) {
    // Each picture its own: a gradient in a colour of its number.
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = &pixels[(y * kW + x) * 3];
        p[0] = static_cast<uint8_t>(x * 255 / kW);
        p[1] = static_cast<uint8_t>((y * 255 / kH + i * 37) & 255);
        p[2] = static_cast<uint8_t>((i * 91) & 255);
      }
    }
    const std::u16string file =
        folder + u"/Picture_" + RStringUtils::ToUTF16(std::to_string(i)) + u".png";
    if (WritePngFile(file, kW, kH, 3, pixels.data(), 0) != 1) return false;
    RGUIVevoMapNode* node = map.nodes[i];
    auto* view = new RGUIImageView(false);
    view->LoadImage(file, u"", false, false, 0.0f, 0);
    RVevoMapNodeGeometry::InsertContentChild(node, view, true);
    node->sNotes = u"Notes on this node:\r\nwhat was decided and what is left to do.";
  }
  // Loads and timed copies the insertions started: not part of the map.
  StartedJobs().clear();
  return true;
}

inline std::vector<RProcessRequest>& StartedJobs() {
  static auto& jobs = *new std::vector<RProcessRequest>();
  return jobs;
}

inline void KeepJobs() {
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    StartedJobs().push_back(std::move(request));
    return true;
  });
}

// Runs the started jobs; the last one's end state (finished 1, failed 3).
inline int32_t RunStartedJob() {
  std::vector<RProcessRequest> jobs;
  jobs.swap(StartedJobs());
  int32_t state = RProcessInterface::kFailed;
  for (RProcessRequest& job : jobs) {
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    state = RProcessInterface::GetState(record.GetKey());
  }
  return state;
}

// The document's save job writes the map to path; false when it failed.
inline bool SaveNodl(RGUIVevoMapEditor* editor, const std::u16string& path) {
  KeepJobs();
  editor->SetDocumentPath(path);
  editor->SetModified(true);
  if (!editor->StartSave(path, false, 0, 0)) return false;
  return RunStartedJob() == RProcessInterface::kFinished;
}

// A new editor with the map the open job read from path; null when the job
// failed.
inline std::unique_ptr<Map> OpenNodl(const std::u16string& path) {
  KeepJobs();
  auto map = std::make_unique<Map>();
  map->editor = new RGUIVevoMapEditor(nullptr, false, true);
  if (!map->editor->OpenFile(path, true) || RunStartedJob() != RProcessInterface::kFinished)
    return nullptr;
  std::vector<RGUIVevoMapNode*> stack;
  for (auto it = map->editor->topLevelNodes.rbegin(); it != map->editor->topLevelNodes.rend(); ++it)
    stack.push_back(*it);
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    map->nodes.push_back(node);
    for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it)
      stack.push_back(it->second);
  }
  return map;
}

// The generated maps as the reader makes them from their ".nodl" files in
// folder (the caller's private one), each built and saved once per process.
// Null when a save or an open failed. chain false: BuildVaried's map.
inline Map* SavedMap(const std::string& folder, int count, bool chain) {
  static auto& maps = *new std::map<std::pair<int, bool>, std::unique_ptr<Map>>();
  auto& slot = maps[{count, chain}];
  if (slot) return slot.get();
  SetUpOnce();
  const std::u16string path = RStringUtils::ToUTF16(
      folder + (chain ? "/Chain_" : "/Varied_") + std::to_string(count) + ".nodl");
  {
    Map built;
    if (chain)
      BuildChain(built, count);
    else
      BuildVaried(built, count);
    if (!SaveNodl(built.editor, path)) return nullptr;
    built.editor->ClearDocument(false);
    DrainDeletions();
  }
  DrainDeletions();
  slot = OpenNodl(path);
  return slot.get();
}

}  // namespace BenchMaps
