// Generated maps for the map benchmarks: a tree of a given node count with
// 3 to 7 sub-nodes per node, a 20 to 60 character title on every node and
// a cross-link every 50 nodes, built through the document's own
// operations in an off-screen editor. Header-only: each benchmark is its
// own executable.
#pragma once

#include <malloc.h>

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "styles/RThemeStyles.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

namespace BenchMaps {

inline void InstallOnce() {
  static const bool done = [] {
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    return true;
  }();
  (void)done;
}

inline size_t HeapInUse() { return mallinfo2().uordblks; }

inline std::u16string MakeTitle(std::mt19937& random) {
  static const char16_t* const kWords[] = {
      u"Project", u"plan",     u"review", u"budget", u"team",   u"Quarterly", u"goals",
      u"launch",  u"research", u"design", u"notes",  u"ideas",  u"overview",  u"tasks",
      u"2024",    u"follow-up", u"deadline", u"Kickoff", u"(draft)", u"Marketing"};
  const size_t length = 20 + random() % 41;
  std::u16string title;
  while (title.size() < length) {
    if (!title.empty()) title += u' ';
    title += kWords[random() % std::size(kWords)];
  }
  title.resize(length);
  return title;
}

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
// without title text (the heap figures of the parts).
inline void Build(Map& map, int count, bool withTitles = true, uint32_t seed = 1) {
  InstallOnce();
  std::mt19937 random(seed);
  map.editor = new RGUIVevoMapEditor(nullptr, false, true);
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

inline void DrainDeletions() {
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
}

}  // namespace BenchMaps
