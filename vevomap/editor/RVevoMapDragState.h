#pragma once
// RVevoMapDragState: the one drag of the map editor's pointer input (a node,
// a content item, a line's path handle), process-wide since only one runs at
// a time. Everything starts at zero; the press times and the marks are
// atomic so that a frame step may read them. Main thread writes; a pointer
// held here is used only after IsControlAlive confirms it.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "render/RSprite.h"

class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;
class RGUIVevoMapConnection;

struct RVevoMapDragState {
  std::atomic<int64_t> nodePressTime{0};
  std::atomic<int64_t> contentPressTime{0};
  RPointF nodePressPoint;
  RPointF nodeStartPos;
  std::atomic<uint8_t> moveActive{0};
  std::atomic<uint8_t> nodeReordered{0};
  RPointF contentPressPoint;
  RPointF contentStartPos;
  RPointF contentOffset;
  RGUIVevoMapNode* contentOrigin = nullptr;
  RPointF longPressPoint;
  RGUIVevoMapConnection* pressedConnection = nullptr;
  RPointF connectionPressPoint;
  // First mid-point, second mid-point, origin point, target point.
  std::atomic<uint8_t> handleDrag[4] = {};
  RPointF handlePressPoint;
  RPointF handleStartValue;
  RPointF savedOrigin;
  RPointF savedTarget;
  std::vector<RPointF> savedMidPoints;
  std::map<RGUIVevoMapNode*, std::vector<RPointF>> nodeAnchors;
  std::map<RGUIVevoMapNodeChild*, RRectF> siblingContentRects;

  static RVevoMapDragState& Get();
  // Back to zero (tests, and an editor that closes mid-drag).
  static void Reset();
};
