// The editor's steps after a Content read: attaching the read nodes with
// the repairs a damaged file needs, linking their lines, and bringing the
// loaded map into its shown state. The reader calls them inside the
// application lock. Every walk keeps its own stack or runs over the read
// nodes in file order, so a chain of any length passes.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <vector>

#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RVevoMapLoadedNodes.h"
#include "vevomap/document/RVevoMapReadContext.h"

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;
constexpr int kEditTextMultilineType = 42;

bool IsLiveNode(const RGUIControl* control) {
  return control && IsControlAlive(control, RGUIVevoMapNode::kType);
}

uint32_t Opaque(const RColorRGBA& colour) {
  return static_cast<uint32_t>(colour.r) << 16 | static_cast<uint32_t>(colour.g) << 8 | colour.b;
}

}  // namespace

void RGUIVevoMapEditor::PrepareLoadedNode(RGUIVevoMapNode* node,
                                          const RVevoMapReadContext& context) {
  node->SetEditor(this);
  FixLoadedTextColors(node);
  for (const RVevoMapReadContext::Line& l : context.nodeLines) FixLoadedTextColors(l.line);
}

void RGUIVevoMapEditor::PlaceLoadedNodes(RVevoMapLoadedNodes& loaded,
                                         RVevoMapReadContext& context) {
  if (!pCanvas) return;
  const std::vector<RGUIVevoMapNode*> tops = AttachLoadedNodes(loaded);
  LinkLoadedConnections(loaded, context);
  // The lines are the nodes' and the canvas's now: the sets that kept them
  // for a discard go (a set a node, held by every node of a large map).
  for (const RVevoMapLoadedNodes::Entry& e : loaded.entries) e.node->loadedConnections.Reset();
  if (CreateMissingConnections(loaded) > 0) context.repaired = true;
  // Every node and line enters the canvas once, already where the ordering
  // would put it; the rest of the canvas (none after a clear) stays after.
  std::vector<RGUIControl*> order;
  order.reserve(loaded.entries.size() + loaded.lines.size() + loaded.entries.size() / 8);
  AppendTreeOrder(tops, order);
  pCanvas->InsertChildren(0, order);
  unorderedBranches.clear();
  unorderedCrossLinks.clear();
  bCanvasOrderKnown = true;
}

std::vector<RGUIVevoMapNode*> RGUIVevoMapEditor::AttachLoadedNodes(
    const RVevoMapLoadedNodes& loaded) {
  const std::vector<RVevoMapLoadedNodes::Entry>& entries = loaded.entries;
  const int count = static_cast<int>(entries.size());

  // Each node's parent as a position in file order, -1 for none.
  std::vector<int> parent(count, -1);
  for (int i = 0; i < count; ++i) {
    const RVevoMapLoadedNodes::Entry& e = entries[i];
    if (e.parentId == 0 || e.parentId == e.id) continue;
    parent[i] = loaded.PositionOf(e.parentId);
  }

  // Loops and chains past the depth bound end at top-level nodes: each
  // node is walked once, up to the first node already settled.
  enum : uint8_t { kNew, kOnPath, kSettled };
  std::vector<uint8_t> state(count, kNew);
  std::vector<int> depth(count, 0);
  std::vector<int> path;
  for (int i = 0; i < count; ++i) {
    if (state[i] == kSettled) continue;
    path.clear();
    int j = i;
    while (j >= 0 && state[j] == kNew) {
      state[j] = kOnPath;
      path.push_back(j);
      j = parent[j];
    }
    if (j >= 0 && state[j] == kOnPath) {
      // The path ends in a loop through j: its nodes become top-level.
      for (auto k = path.rbegin(); k != path.rend(); ++k) {
        parent[*k] = -1;
        if (*k == j) break;
      }
    }
    for (auto k = path.rbegin(); k != path.rend(); ++k) {
      int d = parent[*k] < 0 ? 0 : depth[parent[*k]] + 1;
      if (d > kMaxLoadedDepth) {
        parent[*k] = -1;
        d = 0;
      }
      depth[*k] = d;
      state[*k] = kSettled;
    }
  }

  // Siblings by (index, file order), an absent index last: attached with
  // their final indexes, nothing shifts.
  struct Placed {
    int parent;
    int64_t key;
    int position;
  };
  std::vector<Placed> subs;
  for (int i = 0; i < count; ++i) {
    if (parent[i] < 0) continue;
    const int32_t index = entries[i].index;
    subs.push_back({parent[i], index < 0 ? INT64_MAX : index, i});
  }
  std::sort(subs.begin(), subs.end(), [](const Placed& a, const Placed& b) {
    if (a.parent != b.parent) return a.parent < b.parent;
    if (a.key != b.key) return a.key < b.key;
    return a.position < b.position;
  });

  // What adding each node would do, without the canvas, which takes them
  // all at the end: the selection and the tool bar go once, the outline
  // is marked once.
  InvalidateCanvasOrder();
  if (pSelectedNode && IsControlAlive(pSelectedNode, RGUIVevoMapNode::kType)) {
    pSelectedNode->Deselect();
    pSelectedNode = nullptr;
  }
  if (!IsLoading()) HideNodeToolBar();
  std::vector<RGUIVevoMapNode*> tops;
  for (int i = 0; i < count; ++i) {
    if (parent[i] >= 0) continue;
    RGUIVevoMapNode* node = entries[i].node;
    node->pParentNode = nullptr;
    if (node->pEditor != this) node->SetEditor(this);
    node->Invalidate();
    topLevelNodes.insert(node);
    ++uNodeCount;
    tops.push_back(node);
  }
  int index = 0;
  for (size_t s = 0; s < subs.size(); ++s) {
    if (s > 0 && subs[s].parent != subs[s - 1].parent) index = 0;
    RGUIVevoMapNode* up = entries[subs[s].parent].node;
    if (index == 0) {
      // The parent's sub-nodes all come now: its two maps take their exact
      // size at once, not the doubling steps' blocks and spare room (a
      // parent of a large map holds a few sub-nodes).
      size_t last = s + 1;
      while (last < subs.size() && subs[last].parent == subs[s].parent) ++last;
      up->subNodes.reserve(up->subNodes.size() + (last - s));
      up->subNodeIndexes.reserve(up->subNodeIndexes.size() + (last - s));
    }
    RGUIVevoMapNode* node = entries[subs[s].position].node;
    ++uNodeCount;
    if (node->pEditor != this) node->SetEditor(this);
    node->pParentNode = up;
    up->subNodes[index] = node;
    up->subNodeIndexes[node] = index;
    up->Invalidate();
    up->InvalidateMeasure();
    node->Invalidate();
    // Its margin and its side come from the new parent.
    node->InvalidateMeasure();
    ++index;
  }
  if (!IsLoading() && !IsImporting()) MarkOutlineForRebuild();
  return tops;
}

void RGUIVevoMapEditor::LinkLoadedConnections(RVevoMapLoadedNodes& loaded,
                                              RVevoMapReadContext& context) {
  // A node ends with a line for each sub-node (the missing ones are made
  // after): its two line maps take that size at once.
  for (const RVevoMapLoadedNodes::Entry& e : loaded.entries) {
    const size_t subs = e.node->subNodes.size();
    if (subs == 0) continue;
    e.node->connections.reserve(subs);
    e.node->connectionIndexes.reserve(subs);
  }
  std::vector<RGUIVevoMapConnection*> dropped;
  for (const RVevoMapLoadedNodes::Line& l : loaded.lines) {
    RGUIVevoMapConnection* line = l.line;
    RGUIVevoMapNode* from = loaded.Find(l.origin);
    RGUIVevoMapNode* to = loaded.Find(l.target);
    int index = -1;
    if (from && to && !line->bIsCrossLink) {
      const auto sub = from->subNodeIndexes.find(to);
      // One line per sub-node: a second one to the same node would leave
      // the first registered under no index.
      if (sub != from->subNodeIndexes.end() && !from->connections.count(sub->second))
        index = sub->second;
    }
    if (!from || !to || (!line->bIsCrossLink && index < 0)) {
      dropped.push_back(line);
      continue;
    }
    line->origin = from;
    line->target = to;
    line->SetEditor(this);
    if (line->bIsCrossLink) {
      from->RegisterCrossLink(line);
    } else {
      from->connections[index] = line;
      from->connectionIndexes[line] = index;
    }
  }
  if (!dropped.empty()) context.repaired = true;
  for (RGUIVevoMapConnection* line : dropped) line->DeleteLater();
}

size_t RGUIVevoMapEditor::CreateMissingConnections(const RVevoMapLoadedNodes& loaded) {
  size_t made = 0;
  for (const RVevoMapLoadedNodes::Entry& e : loaded.entries) {
    RGUIVevoMapNode* node = e.node;
    const int n = node->GetSubNodeCount();
    // Most nodes have a line for every sub-node.
    if (static_cast<int>(node->connections.size()) == n) continue;
    for (int index = 0; index < n; ++index) {
      const auto found = node->connections.find(index);
      if (found != node->connections.end() && found->second) continue;
      auto* line = new RGUIVevoMapConnection(true);
      line->SetEditor(this);
      node->connections[index] = line;
      node->connectionIndexes[line] = index;
      line->origin = node;
      line->target = node->GetSubNode(index);
      ++made;
    }
  }
  return made;
}

void RGUIVevoMapEditor::LoadMapFonts(const std::set<std::u16string>& fonts) {
  if (!pOwner) return;
  for (const std::u16string& font : fonts) RFont::EnsureFamilyLoaded(font);
}

void RGUIVevoMapEditor::RefreshLoadedContent(RGUIVevoMapNode* node) {
  if (!node) return;
  // Post-order: a node is invalidated after its content and its branch.
  struct Frame {
    RGUIVevoMapNode* node;
    bool expanded;
  };
  std::vector<Frame> stack{{node, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    RGUIVevoMapNode* n = frame.node;
    if (!frame.expanded) {
      frame.expanded = true;
      for (int i = 0; i < n->GetChildCount(); ++i) {
        RGUIControl* child = n->GetChild(i);
        if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
        child->FitToContent();
        child->Invalidate();
      }
      for (auto it = n->subNodes.rbegin(); it != n->subNodes.rend(); ++it) {
        if (it->second) stack.push_back({it->second, false});
      }
      continue;
    }
    stack.pop_back();
    n->Invalidate();
  }
}

void RGUIVevoMapEditor::SelectLoadedItems(RVevoMapReadContext& context) {
  const float margin = DpiScaleX(40);
  if (RGUIVevoMapNode* node = context.selectedNode; IsLiveNode(node) && node->pEditor == this) {
    node->Select();
    pSelectedNode = node;
    ScrollToShow(node, margin);
  } else {
    context.selectedNode = nullptr;
  }
  RGUIVevoMapNodeChild* child = context.selectedChild;
  if (child && IsControlAlive(child, RGUIVevoMapNodeChild::kType) &&
      IsLiveNode(child->GetParent()) &&
      static_cast<RGUIVevoMapNode*>(child->GetParent())->pEditor == this) {
    child->SetHighlighted(true);
    pSelectedChild = child;
    OnCommand(4008, child, nullptr, nullptr);
    child->Invalidate();
    ScrollToShow(child, margin);
  } else {
    context.selectedChild = nullptr;
  }
  RGUIVevoMapConnection* line = context.selectedConnection;
  if (line && IsControlAlive(line, RGUIVevoMapConnection::kType) && pCanvas->HasChild(line)) {
    if (auto fn = RVevoMapEditorUi::Get().selectConnection) fn(line);
    pSelectedConnection = line;
    ScrollToShow(line, margin);
  } else {
    context.selectedConnection = nullptr;
  }
}

void RGUIVevoMapEditor::FixLoadedTextColors(RGUIControl* control) {
  static constexpr RColorRGBA kAutomatic[] = {
      {255, 255, 255, 255}, {0, 0, 0, 255}, {20, 20, 20, 255}, {255, 255, 200, 255}};
  // The controls are those the read has just made, under the lock: alive
  // without a look-up in the live table (one a control, cold in the cache).
  // Mostly a node's few controls: held on the frame, any more beyond it.
  RGUIControl* held[32];
  size_t top = 0;
  std::vector<RGUIControl*> more;
  auto push = [&](RGUIControl* c) {
    if (top < std::size(held)) {
      held[top++] = c;
    } else {
      more.push_back(c);
    }
  };
  push(control);
  while (top > 0) {
    RGUIControl* c = nullptr;
    if (!more.empty()) {
      c = more.back();
      more.pop_back();
    } else {
      c = held[--top];
    }
    if (!c) continue;
    const int type = c->ctControlType;
    if (type == kEditTextMultilineType || type == kCheckBoxType || type == kRadioButtonType) {
      RColorRGBA colour = c->GetTextColor();
      for (const RColorRGBA& automatic : kAutomatic) {
        if (colour != automatic) continue;
        colour.a = 254;
        c->SetTextColor(colour);
        break;
      }
    } else if (type == RGUIVevoMapNode::kType) {
      auto* node = static_cast<RGUIVevoMapNode*>(c);
      auto isAutomatic = [](const RColorRGBA& colour) {
        return std::find(std::begin(kAutomatic), std::end(kAutomatic), colour) !=
               std::end(kAutomatic);
      };
      // A format without such a run is left shared, not copied.
      const auto& runs = node->textFormat->mpTextColor;
      const bool any = std::any_of(runs.begin(), runs.end(),
                                   [&](const auto& run) { return isAutomatic(run.second); });
      // One pass over the runs: a run given 254 matches no later colour.
      if (any) {
        node->textFormat.Change([&](RSpriteTextFormat& format) {
          for (auto& run : format.mpTextColor) {
            if (isAutomatic(run.second)) run.second.a = 254;
          }
        });
      }
      if (themeStyle.cBackground != RColorRGBA(0, 0, 0, 0))
        node->cNotesBackgroundColor = themeStyle.cBackground;
    }
    for (int i = c->GetChildCount() - 1; i >= 0; --i) push(c->GetChild(i));
  }
}

void RGUIVevoMapEditor::ApplyColorSchemaWithPresets(std::set<uint32_t>& automaticColours) {
  if (auto fn = RVevoMapEditorUi::Get().applyColorSchemaWithPresets) fn(this, automaticColours);
}

void RGUIVevoMapEditor::ResetColorSchemaToDefault() {
  if (auto fn = RVevoMapEditorUi::Get().resetColorSchemaToDefault) fn(this);
}

void RGUIVevoMapEditor::RestoreExpansionState() {
  if (auto fn = RVevoMapEditorUi::Get().restoreExpansionState) fn(this);
}

void RGUIVevoMapEditor::DiscardLoadedNodes(RVevoMapLoadedNodes& loaded,
                                           RVevoMapReadContext& context) {
  for (const RVevoMapLoadedNodes::Entry& e : loaded.entries) {
    RGUIVevoMapNode* node = e.node;
    // The canvas the nodes were made for may be gone with its editor: it
    // is only compared until it is known to live.
    RGUIControl* parent = node->GetParent();
    if (parent && IsControlLive(parent) && parent->HasChild(node)) continue;
    for (RGUIVevoMapConnection* line : *node->loadedConnections) {
      if (IsControlAlive(line)) line->DeleteLater();
    }
    node->loadedConnections.Reset();
    node->parent = nullptr;
    // The editor it took when read may be gone.
    node->SetEditor(nullptr);
    if (IsControlAlive(node)) node->DeleteLater();
  }
  // The last node's lines went with it or with the canvas.
  context.nodeLines.clear();
  loaded.Clear();
}

void RGUIVevoMapNode::RestoreLoadedColors(const std::set<uint32_t>& automaticColours) {
  if (automaticColours.empty()) return;
  std::vector<RGUIVevoMapNode*> stack{this};
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    if (automaticColours.count(Opaque(node->cBackgroundColor))) {
      RColorRGBA colour = node->cBackgroundColor;
      colour.a = 254;
      node->SetBackgroundColor(colour);
    }
    if (automaticColours.count(Opaque(node->cFrameColor))) {
      node->cFrameColor.a = 254;
      node->SetFrameColor();
    }
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}
