// Building the vertex data of a large map on the CPU: 10,000 node-like
// shapes, each a filled rounded rectangle, its soft shadow band and a
// tapered curved connector to its parent. No GL context is involved: this
// is the work a relayout does before anything is uploaded.
//
// BM_RebuildNodeShapes re-builds existing sprites (a relayout);
// BM_CreateNodeShapes also constructs them (opening a map).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"

namespace {

constexpr int kNodes = 10000;
constexpr float kNodeWidth = 120;
constexpr float kNodeHeight = 40;

struct NodeShapes {
  RSpritePath body;
  RSpritePathAdvance shadow;
  RSpritePathAdvance connector;
};

RPointF NodeCorner(int i) {
  return {static_cast<float>(i % 100) * 180.0f, static_cast<float>(i / 100) * 70.0f};
}

void BuildNode(NodeShapes& node, int i) {
  const RPointF p0 = NodeCorner(i);
  const RPointF p1{p0.x + kNodeWidth, p0.y + kNodeHeight};

  node.body.Clear(true);
  node.body.bFill = true;
  node.body.cFillColor = RColorRGBA(90, 140, 200, 255);
  node.body.AddRoundRect(p0, p1, 20);
  node.body.RebuildGeometry();

  node.shadow.ClearPath(true);
  node.shadow.bPathIsShadow = true;
  node.shadow.SetLineWidth(8);
  node.shadow.SetLineColor(RColorRGBA(0, 0, 0, 90));
  node.shadow.AddRoundRect(p0, p1, 20);
  node.shadow.RebuildGeometry();

  // From the parent's right edge (the node before it in the row) to this
  // node's left edge, 8 pixels wide at the parent, 2 at the child.
  const RPointF parent = i > 0 ? NodeCorner(i - 1) : RPointF{-180, 0};
  const RPointF a{parent.x + kNodeWidth, parent.y + kNodeHeight / 2};
  const RPointF d{p0.x, p0.y + kNodeHeight / 2};
  node.connector.ClearPath(true);
  node.connector.SetLineColor(RColorRGBA(60, 60, 60, 255));
  node.connector.fLineWidthS = 8;
  node.connector.fLineWidthE = 2;
  node.connector.AddCubicCurve(a, {(a.x + d.x) / 2, a.y}, {(a.x + d.x) / 2, d.y}, d);
  node.connector.RebuildGeometry();
}

int64_t VertexCount(const std::vector<std::unique_ptr<NodeShapes>>& nodes) {
  int64_t count = 0;
  for (const auto& node : nodes) {
    count += static_cast<int64_t>(node->body.GetPoints().size() +
                                  node->shadow.GetStripVertices().size() +
                                  node->connector.GetStripVertices().size());
  }
  return count;
}

void BM_RebuildNodeShapes(benchmark::State& state) {
  std::vector<std::unique_ptr<NodeShapes>> nodes(kNodes);
  for (auto& node : nodes) node = std::make_unique<NodeShapes>();
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i) BuildNode(*nodes[i], i);
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(VertexCount(nodes));
  state.counters["nodes"] = kNodes;
}
BENCHMARK(BM_RebuildNodeShapes)->Unit(benchmark::kMillisecond);

void BM_CreateNodeShapes(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<NodeShapes>> nodes(kNodes);
    for (int i = 0; i < kNodes; ++i) {
      nodes[i] = std::make_unique<NodeShapes>();
      BuildNode(*nodes[i], i);
    }
    benchmark::DoNotOptimize(nodes.data());
  }
}
BENCHMARK(BM_CreateNodeShapes)->Unit(benchmark::kMillisecond);

}  // namespace
