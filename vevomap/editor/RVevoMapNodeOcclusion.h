#pragma once
// RVevoMapNodeOcclusion: which nodes of the map canvas lie wholly under
// nodes drawn after them, so that a pile of nodes at one place (a map read
// without positions, every node at the origin) costs the canvas a few
// nodes a frame instead of the whole pile, and the titles it leaves out
// keep no GPU data. A node's fill drawn in a rectangle or rounded
// rectangle (shapes 3 to 6) covers its rectangle, letting through what its
// alpha leaves once its fade has ended (a colour schema's alpha of 254): a
// fill fading in covers as it will when settled, so the frames of a fade
// draw what the settled map draws and the picture the fade ends on is the
// same; a node is hidden when everything it draws (its shape with shadow,
// frame and edge pixels, its attached content, its badges) lies within a
// cover that the fills drawn after it let less through than half a step of
// an 8-bit channel: left out, it changes no pixel by more than that
// rounding. One exception makes a pile collapse:
// where the hidden node's shape has an edge or corner on the very edge or
// corner of the cover (the same place and shape drawn again on top), or a
// rounded corner as round on one side of the cover's and moved inward
// along it, its shadow, frame and edge pixels there count as covered; only
// such piles change the picture, by the blending of the edges drawn over
// each other. Past the covers kept, a node of a pile whose end lies under a
// wider fill is left out once kOutlineLayers nodes of its outline, each at
// least as wide, were drawn over it: its edges then change the faintest
// rows of the pile's shadow by a few steps at most.
// A node drawn for its edges may still have the items inside it (its
// title) under such a cover, judged by covers of their own of which an
// opaque fill within another makes room: those items are left out of its
// draw (IsContentHidden), so a pile draws one title, not one per node whose
// corner shows, and titles never seen ask for no picture of themselves.
// Highlighted and selected nodes, nodes showing their content buttons,
// nodes drawn far (RVevoMapFarView) and every other child are always
// drawn, but lines: a plain line (no label, end shape or highlight) whose
// strip lies, as far as it can reach, within such a cover is left out too,
// and makes no sprites.
//
// One occlusion for the map's draw, set on the canvas around its content
// pass. Main thread, inside the frame tick; nothing fails: what it cannot
// tell about is drawn.
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "gui/core/RGUIChildOcclusion.h"
#include "render/RSprite.h"

class RGUIVevoMapConnection;
class RGUIVevoMapNode;

class RVevoMapNodeOcclusion : public RGUIChildOcclusion {
 public:
  // Covers kept at once: those that hide most of those met so far. A pile
  // of nodes of many widths meets many fills before its widest ones; with
  // room for 16 the fills it could not keep left the nodes under them drawn
  // (some 8,000 of a 200,000-node pile, in every frame).
  static constexpr size_t kMaxCovers = 64;
  // A channel blended again and again with one layer moves a step at a
  // time until it no longer moves: under this many nodes of one outline a
  // further node's edges there change at most the faintest rows of the
  // shadow, by a few steps.
  static constexpr size_t kOutlineLayers = 255;

  void Begin(float contentScale) override;
  bool IsHidden(RGUIControl& child) override;

  // The process-wide one the map's draw sets on its canvas.
  static RVevoMapNodeOcclusion& Shared();
  // Process-wide switch (tests compare with and without); on at start.
  static void SetEnabled(bool on);
  static bool IsEnabled();

  // Whether the items inside the node (not its callouts) lie under the
  // covers of this pass; false outside a pass.
  bool IsContentHidden(const RGUIVevoMapNode* node) const;
  // The pass is over: what it learnt no longer holds.
  void End();

 private:
  // What the fills drawn over a pass's later children let through.
  static constexpr float kUnseen = 1.0f / 512;

  struct Cover {
    RRectF rect;
    float radius = 0;  // of its rounded corners
    // The share of what lies under it that shows through every fill
    // known to cover it (0: opaque).
    float clear = 1;
  };
  // What a child draws: its shape's rectangle (rounded by radius when
  // rounded), everything with its badges, and how far the shape's shadow
  // and frame reach past it.
  struct Drawn {
    RRectF rect;
    RRectF extent;
    float overhang = 0;
    bool rounded = false;
    float radius = 0;
  };
  // The node's cover, when its fill covers its rectangle.
  bool CoverOf(RGUIVevoMapNode* node, Cover& cover) const;
  // All a plain line draws, in the canvas's units; false when it has more
  // (a label, end shapes, a highlight) or no path yet.
  static bool LineExtent(const RGUIVevoMapConnection& line, RRectF& extent);
  // Whether all that is drawn lies within the cover's fill.
  static bool Hides(const Cover& cover, const Drawn& drawn);
  // Whether the inside items of a node drawn for its edges lie under
  // covers that let nothing through: a text by the ink of its glyphs, any
  // other item by its box and the reach of its ink past it.
  bool HidesContent(const RGUIVevoMapNode& node) const;
  // Whether the rectangle lies within the cover's fill, its rounded
  // corners as they are built.
  static bool FillHolds(const Cover& cover, const RRectF& rect);
  // Whether the inner fill lies within the outer one.
  static bool FillWithin(const Cover& inner, const Cover& outer);
  // Takes the cover into the list; when it is full and nestedGo, an
  // opaque cover within another goes first to make room.
  static void AddCover(std::vector<Cover>& list, Cover cover, bool nestedGo);

  // Nodes drawn with one outline (top, left and bottom edges, corners and
  // the reach of shadow and frame) and the rights of the widest of them.
  struct Outline {
    float top, left, bottom, radius, overhang;
    std::vector<float> rights;  // a min-heap
  };
  static constexpr size_t kMaxOutlines = 4;
  Outline* FindOutline(const Drawn& drawn);
  void AddOutline(const Drawn& drawn);
  // Whether as many nodes of its outline, each at least as wide, were
  // drawn over it.
  bool UnderOutlines(const Drawn& drawn);

  std::vector<Cover> covers;
  std::vector<Outline> outlines;
  // The covers the inside items are judged by: what lies within a fill
  // hides no more than what lies within a fill around it, so of nested
  // opaque fills the outer one is enough (nodes are judged by their
  // shadows and frames too, which a wider fill may not hide).
  std::vector<Cover> contentCovers;
  // The nodes of this pass whose inside items are left out.
  std::unordered_set<const RGUIVevoMapNode*> contentHidden;
  float fScale = 1;
};
