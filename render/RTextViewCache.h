#pragma once
// RTextViewCache: the picture of a rich text's lines in view as it last
// stood on screen, kept in one texture of the clip box's size, so that a
// frame draws again only the rows whose lines changed and copies the rest
// back texel for texel (framebuffer blits, which a software driver does as
// copies of rows where a textured quad would be shaded pixel by pixel;
// OpenGL 3.0 or later). A copy gives exactly the pixels a direct draw gives
// only while everything under the text is the same, so the cache works
// only while its owner declares, before each frame, the one textured quad
// drawn under the whole text (its screen rectangle, tint and texture; an
// editor's own background), the texture is a small picture whose pixels
// were all opaque when it was uploaded, and the frame draws to a
// target of the screen's size. Anything else it cannot vouch for (another
// clip, origin, scale or fade, text reaching past the backdrop) gives a
// frame drawn in full, or drawn directly without the cache.
//
// Main thread, context current, for everything but DeclareBackdrop and
// destruction (the texture is then handed to the deletion queue). Failures
// (no texture, no framebuffer for it) fall back to drawing directly.
#include <cstdint>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"

// A backdrop whose drawing its owner hands over to the text: the text
// draws it once the frame's plan is known, and not under rows the plan
// copies back (a kept frame would otherwise shade the whole box twice, the
// backdrop and then the copy).
struct RTextHandedBackdrop {
  RSprite* sprite = nullptr;
  RRectF rect;  // as the sprite's Draw takes it
  float scale = 1.0f;
  RRectF clip;  // in force where the owner would have drawn it
};

// How a frame of the text draws.
enum class RTextViewPlan : uint8_t {
  Direct,  // as without a cache
  Full,    // everything, then CaptureAll
  Band,    // RestoreOutsideBand, draw with BandScissor, CaptureBand
  Copy,    // RestoreAll, nothing drawn
};

class RTextViewCache {
 public:
  // A line in view: a digest of everything its glyphs and decorations draw
  // with, and the box its pixels may lie in (screen pixels, y down, right
  // and bottom exclusive, margins added).
  struct Line {
    uint64_t digest = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
  };
  // What every line's pixels depend on besides the line itself.
  struct Scene {
    RRectF origin;
    float scale = 1.0f;
    uint8_t alpha = 0;
    RRectF clip;
    RRectF screen;
    RRectF backdrop;
    RColorRGBA backdropColour;
    uint32_t backdropTexture = 0;
    uint64_t backdropDigest = 0;  // of the texture's texels, set by Prepare
    uint32_t framebuffer = 0;     // set by Prepare
    bool operator==(const Scene&) const = default;
  };
  using Plan = RTextViewPlan;

  RTextViewCache() = default;
  ~RTextViewCache();
  RTextViewCache(const RTextViewCache&) = delete;
  RTextViewCache& operator=(const RTextViewCache&) = delete;

  // The owner's backdrop for the next frame: a quad over the screen
  // rectangle drawn with the texture and tint; `handed`, when given, is
  // that quad's sprite, left to DrawHandedBackdrop (or, if the text does
  // not draw this frame, to the owner through TakeUndrawnBackdrop).
  void DeclareBackdrop(const RRectF& screenRect, const RColorRGBA& colour, uint32_t texture,
                       const RTextHandedBackdrop* handed = nullptr);
  // Whether a backdrop was declared since the last frame (into the scene's
  // backdrop fields); clears it.
  bool TakeDeclaration(Scene& scene);
  void WithdrawDeclaration() {
    m_declared = false;
    m_handed = RTextHandedBackdrop{};
  }

  // Decides how this frame draws. `scene.backdrop*` come from the
  // declaration; `lines` are the lines in view in the text's order (kept
  // as the cache's record when the plan is not Direct).
  Plan Prepare(Scene& scene, std::vector<Line>& lines);
  // Right after the plan (any plan, Direct included): draws the handed
  // backdrop, where the plan needs it (not under rows copied back).
  void DrawHandedBackdrop(Plan plan);
  // A handed backdrop the text did not draw this frame (it was not drawn
  // at all): false when there is none; cleared either way.
  bool TakeUndrawnBackdrop(RTextHandedBackdrop& handed);
  // After a Full frame's drawing: the whole box into the texture.
  void CaptureAll();
  // Copies the whole box back (Copy).
  void RestoreAll();
  // For Band: copies back the rows above and below the band, narrows the
  // scissor to the band, and after the drawing takes the band in. The
  // caller sets its clip again afterwards.
  void RestoreOutsideBand();
  void BandScissor();
  void CaptureBand();
  // For Band: the lines given to Prepare, by index, from the first to the
  // last whose box meets the band ([from, to), empty when none does).
  // Lines outside that range cannot touch the band's pixels.
  void BandLines(size_t& from, size_t& to) const;
  // Gives the texture back (the next frame draws in full).
  void Drop();

  // The last frame's plan and the texture's size (0 x 0 without one);
  // tests read them.
  Plan LastPlan() const { return m_lastPlan; }
  int32_t TextureWidth() const { return m_width; }
  int32_t TextureHeight() const { return m_height; }

 protected:
  struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // exclusive
    int32_t bottom = 0;
  };
  bool MakeTexture(int32_t width, int32_t height);
  // A framebuffer of its own with the texture attached, bound to `binding`
  // (GL_READ_FRAMEBUFFER or GL_DRAW_FRAMEBUFFER); 0 when none could be
  // made. Made for each copy and deleted after it, so that no framebuffer
  // outlives the copy (a cache may be destroyed on any thread).
  uint32_t BindTextureTarget(uint32_t binding) const;
  static void ReleaseTextureTarget(uint32_t framebuffer);
  // False unless the texture is a small picture uploaded with every pixel
  // opaque; `digest` then names that upload.
  static bool DigestOpaqueTexture(uint32_t texture, uint64_t& digest);
  // Copies the box's rows [top, bottom) from the window into the texture
  // (capture) or back; the scissor test is off during the copy, and the
  // window's framebuffer is bound again after it.
  void Blit(int32_t top, int32_t bottom, bool capture);

  bool m_declared = false;
  RRectF m_declaredRect;
  RColorRGBA m_declaredColour;
  uint32_t m_declaredTexture = 0;
  RTextHandedBackdrop m_handed;
  // Whether the backdrop's edges leave no pixel half in doubt: the quad
  // then covers exactly the box's pixels inside the clip.
  bool m_backdropExact = false;

  uint32_t m_texture = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  // The target's height in pixels (rows counted from the bottom in GL).
  int32_t m_screenHeight = 0;
  bool m_valid = false;
  Plan m_lastPlan = Plan::Direct;
  Box m_box;
  // Band rows, y down, bottom exclusive.
  int32_t m_bandTop = 0;
  int32_t m_bandBottom = 0;
  Scene m_scene;
  std::vector<Line> m_lines;
};
