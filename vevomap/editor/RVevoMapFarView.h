#pragma once
// RVevoMapFarView: the map zoomed so far out that a node covers a few
// pixels. Such a node is drawn as one rectangle of its fill colour (its
// frame colour when it has no fill, a thin bar of its text colour when it
// is only text) and a line between two such nodes as a
// one-pixel polyline along its path (thinned once per band of zooms and
// kept on its path sprite), all gathered in one shared batch that
// the map's draw flushes after the canvas's children, under the selected
// node. No title, content, shadow, line ends or label at that size, and no
// vertex data is made for them. A node at least kFarNodePixels tall on
// screen draws as always, so the map at ordinary zoom looks the same.
// Process-wide state for the map being drawn; main thread, inside the
// frame tick.
#include <cstddef>
#include <cstdint>

#include "render/RSprite.h"

class RGUIPanel;
class RGUIVevoMapConnection;
class RGUIVevoMapNode;

class RVevoMapFarView {
 public:
  RVevoMapFarView() = delete;

  // A node shorter than this on screen is drawn far.
  static constexpr float kFarNodePixels = 6.0f;

  // Process-wide switch (tests compare with and without); on at start.
  static void SetEnabled(bool on);
  static bool IsEnabled();

  // Opens the batch for the canvas's draw; false (and nothing opened) when
  // one is open already, as for a map drawn inside another.
  static bool Begin(const RGUIPanel* canvas);
  // Draws what was gathered (inside the canvas's clip) and closes.
  static void Flush();

  // The node at this content scale is drawn far: a batch is open for its
  // canvas and its height on screen is under kFarNodePixels.
  static bool IsFar(const RGUIVevoMapNode* node, float scale);
  // Gathers the node's rectangle (own: its screen rectangle); false when
  // it is not drawn far, and the caller draws it as usual.
  static bool DrawNode(RGUIVevoMapNode* node, const RRectF& own, float scale);
  // The same for a line, drawn far when both its ends are.
  static bool DrawConnection(RGUIVevoMapConnection* line, const RRectF& own, float scale,
                             uint8_t alpha);
  // The vertices gathered since Begin (tests).
  static size_t GetGatheredVertexCount();
};
