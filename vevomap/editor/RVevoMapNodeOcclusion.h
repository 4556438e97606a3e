#pragma once
// RVevoMapNodeOcclusion: which nodes of the map canvas lie wholly under
// nodes drawn after them, so that a pile of nodes at one place (a map read
// without positions, every node at the origin) costs the canvas a few
// nodes a frame instead of the whole pile, and the titles it leaves out
// keep no GPU data. A node covers its rectangle when its fill is drawn
// fully opaque in a rectangle or rounded rectangle (shapes 3 to 6); a
// node is hidden when everything it draws (its shape with shadow, frame
// and edge pixels, its attached content, its badges) lies within the
// cover of a node drawn after it. One exception makes a pile collapse:
// where the hidden node's shape has an edge or corner on the very edge or
// corner of the cover (the same place and shape drawn again on top), its
// shadow, frame and edge pixels there count as covered; only such piles
// change the picture, by the blending of the edges drawn over each other.
// Highlighted and selected nodes, nodes showing their content buttons,
// nodes drawn far (RVevoMapFarView) and every other child are always
// drawn.
//
// One occlusion for the map's draw, set on the canvas around its content
// pass. Main thread, inside the frame tick; nothing fails: what it cannot
// tell about is drawn.
#include <cstddef>
#include <vector>

#include "gui/core/RGUIChildOcclusion.h"
#include "render/RSprite.h"

class RGUIVevoMapNode;

class RVevoMapNodeOcclusion : public RGUIChildOcclusion {
 public:
  // Covers kept at once: the largest of those met so far.
  static constexpr size_t kMaxCovers = 16;

  void Begin(float contentScale) override;
  bool IsHidden(RGUIControl& child) override;

  // The process-wide one the map's draw sets on its canvas.
  static RVevoMapNodeOcclusion& Shared();
  // Process-wide switch (tests compare with and without); on at start.
  static void SetEnabled(bool on);
  static bool IsEnabled();

 private:
  struct Cover {
    RRectF rect;
    float radius = 0;  // of its rounded corners
  };
  // The node's opaque cover, when it has one.
  bool CoverOf(RGUIVevoMapNode* node, Cover& cover) const;
  void AddCover(const Cover& cover);

  std::vector<Cover> covers;
  float fScale = 1;
};
