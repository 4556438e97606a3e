/*
 * Test bodies build small maps through the fixture's editor and then compare what the tree, its
 * lines and the canvas say about each other. SetUp installs the operations before it creates the
 * editor, and every builder goes through that one editor, so nodes, lines and the node count are
 * its work. CheckTree walks down from the top-level nodes and then sweeps the canvas, which
 * catches both missing and leftover controls. It does not look at the drawing order; a test gets
 * that from CanvasOrder. The job helpers stand apart: KeepStartedJobs must run before the code
 * that starts jobs, and RunKeptJobs after it.
 */
#pragma once
// Shared pieces of the map document tests: a fixture with an off-screen map
// editor whose document and editor operations are installed, builders of
// small trees, and a check of every tree invariant together with the
// canvas order.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIPanel.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "styles/RThemeStyles.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

// The jobs started through the job runner, kept unstarted (KeepStartedJobs
// installs the starter) until RunKeptJobs runs them in start order on this
// thread, each with a job state of its own; their end states and result
// texts.
inline std::vector<RProcessRequest>& KeptJobs() {
  // One list for the whole process, so it outlives a single test; KeepStartedJobs empties it for
  // that reason.
  static std::vector<RProcessRequest> jobs;
  return jobs;
}
inline void KeepStartedJobs() {
  KeptJobs().clear();
  // Moves the request into the list and answers true, so the starting code sees a started job
  // although nothing has run yet.
  RBackgroundTasks::SetStarter([](RProcessRequest& request) {
    KeptJobs().push_back(std::move(request));
    return true;
  });
}
inline std::vector<std::pair<int32_t, std::u16string>> RunKeptJobs() {
  std::vector<RProcessRequest> jobs;
  // Empties the shared list before the first job runs. A job that starts another one adds it to
  // the emptied list, where it waits for the next call, and the loop below never iterates over a
  // growing vector.
  jobs.swap(KeptJobs());
  std::vector<std::pair<int32_t, std::u16string>> ends;
  for (RProcessRequest& job : jobs) {
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    // Read while the record still exists; it ends with this pass of the loop, so the state and
    // text are copied out here.
    ends.emplace_back(RProcessInterface::GetState(record.GetKey()),
                      RProcessInterface::GetResultText(record.GetKey()));
  }
  return ends;
}

class MapTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    // The calls record is shared between tests, so each test starts with a default one.
    GetVevoMapEditorCalls() = VevoMapEditorCalls();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    canvas = editor->GetCanvas();
  }
  void TearDown() override {
    WidgetTest::TearDown();
    // The resets follow the base teardown, so whatever that runs still finds the installed
    // entries.
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  RGUIVevoMapNode* AddTop() { return editor->AddTopLevelNode(new RGUIVevoMapNode(true), false); }
  // An index of -1 appends; an occupied index puts the new node there and shifts that sub-node and
  // the later ones up by one.
  RGUIVevoMapNode* AddSub(RGUIVevoMapNode* parent, int index = -1) {
    return editor->AddNode(parent, new RGUIVevoMapNode(true), true, false, index);
  }
  RGUIVevoMapConnection* AddCrossLink(RGUIVevoMapNode* from, RGUIVevoMapNode* to) {
    auto* link = new RGUIVevoMapConnection(true);
    link->bIsCrossLink = true;
    // The editor and both ends are set before the link is handed to its origin, so AddCrossLink
    // gets a complete link and can enter it at the target too.
    link->SetEditor(editor);
    link->origin = from;
    link->target = to;
    from->AddCrossLink(link);
    return link;
  }
  // Children by canvas index; a higher index is drawn above a lower one.
  std::vector<RGUIControl*> CanvasOrder() const {
    std::vector<RGUIControl*> order;
    for (int i = 0; i < canvas->GetChildCount(); ++i) order.push_back(canvas->GetChild(i));
    return order;
  }
  std::vector<RGUIVevoMapNode*> SubNodes(const RGUIVevoMapNode* node) const {
    std::vector<RGUIVevoMapNode*> subs;
    for (const auto& [index, sub] : node->subNodes) subs.push_back(sub);
    return subs;
  }

  // Every invariant of the tree, the node count and the canvas contents;
  // empty when all hold.
  std::string CheckTree() const {
    std::string faults;
    auto fault = [&](const std::string& text) { faults += text + "\n"; };
    std::set<const RGUIControl*> reached;
    // An explicit stack instead of recursion, because the check also runs on a small thread stack
    // against a chain thousands of levels deep.
    std::vector<RGUIVevoMapNode*> stack(editor->GetTopLevelNodes().begin(),
                                        editor->GetTopLevelNodes().end());
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodes()) {
      if (top->GetParentNode()) fault("a top-level node has a parent");
    }
    while (!stack.empty()) {
      RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      if (!reached.insert(node).second) fault("a node is reached twice");
      if (!canvas->HasChild(node)) fault("a node of the tree is off the canvas");
      const int n = node->GetSubNodeCount();
      int expected = 0;
      for (const auto& [index, sub] : node->subNodes) {
        // The counter advances with each entry, so a gap shows at once: keys 0, 1, 3 meet 0, 1, 2
        // and fail at the third.
        if (index != expected++) fault("sub-node keys are not 0..n-1");
        if (!sub || node->subNodeIndexes.at(sub) != index) fault("sub-node maps differ");
        if (sub && sub->GetParentNode() != node) fault("a sub-node names another parent");
        const auto line = node->connections.find(index);
        if (line == node->connections.end() || !line->second) {
          fault("a sub-node has no line");
          // The sub-node is not pushed, so its branch stays unwalked and its nodes are also
          // reported as outside the tree by the canvas sweep. One missing line can therefore give
          // several messages.
          continue;
        }
        if (line->second->origin != node || line->second->target != sub)
          fault("a line has the wrong ends");
        if (node->connectionIndexes.at(line->second) != index) fault("line maps differ");
        if (!canvas->HasChild(line->second)) fault("a line is off the canvas");
        reached.insert(line->second);
        stack.push_back(sub);
      }
      // The loop above looks up a line for each sub-node and would miss a surplus one; comparing
      // the sizes finds it.
      if (static_cast<int>(node->connections.size()) != n) fault("lines and sub-nodes differ");
      int number = 0;
      for (const auto& [k, link] : node->crossLinks) {
        if (k != number++) fault("cross-link numbers are not 0..m-1");
        if (node->crossLinkIndexes.at(link) != k) fault("cross-link maps differ");
        if (!link->target || !link->target->incomingCrossLinks.count(link))
          fault("a cross-link is missing in its target's set");
        if (!canvas->HasChild(link)) fault("a cross-link is off the canvas");
        reached.insert(link);
      }
      // The opposite direction of the check above: a link still in the target's set after its
      // origin dropped it shows up here.
      for (RGUIVevoMapConnection* link : node->incomingCrossLinks) {
        if (!link->origin || !link->origin->crossLinkIndexes.count(link))
          fault("an incoming cross-link is missing at its origin");
      }
    }
    int nodesOnCanvas = 0;
    // The walk showed that what is in the tree is on the canvas; this sweep shows that no other
    // node or line was left there.
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      const RGUIControl* child = canvas->GetChild(i);
      if (child->ctControlType == RGUIVevoMapNode::kType) ++nodesOnCanvas;
      // An interactive editor's screen keeps controls of its own on the
      // canvas (the resizer); only nodes and lines belong to the tree.
      const bool mapControl = child->ctControlType == RGUIVevoMapNode::kType ||
                              child->ctControlType == RGUIVevoMapConnection::kType;
      if (mapControl && !reached.count(child)) fault("a canvas child is outside the tree");
    }
    if (nodesOnCanvas != static_cast<int>(editor->uNodeCount))
      fault("node count " + std::to_string(editor->uNodeCount) + " but " +
            std::to_string(nodesOnCanvas) + " nodes on the canvas");
    return faults;
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};
