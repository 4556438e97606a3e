// The picture of a rich text in view kept between frames: which rows a
// frame must draw again, and the copies between the window and the
// texture (framebuffer blits of the same size, so a copied pixel is the
// pixel drawn).
#include "render/RTextViewCache.h"

#include <algorithm>
#include <cmath>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RScreenCopy.h"
#include "render/RSpriteDrawing.h"
#include "render/RTexture.h"

namespace {

// A whole number of pixels, or -1.
int32_t WholePixels(float value) {
  const float rounded = std::round(value);
  if (!std::isfinite(value) || rounded != value || value < 0.0f || value > 65536.0f) return -1;
  return static_cast<int32_t>(rounded);
}

// The pixels whose centres lie inside [from, to), with a small margin so
// that a centre on an edge counts as outside either way.
void CoveredPixels(float from, float to, int32_t& first, int32_t& end) {
  constexpr float kEdge = 1.0f / 64.0f;
  first = static_cast<int32_t>(std::ceil(from - 0.5f + kEdge));
  end = static_cast<int32_t>(std::floor(to - 0.5f - kEdge)) + 1;
}

// Whether no pixel centre lies within the margin of the edge: the
// rasteriser's answer for every pixel is then the one CoveredPixels gives.
bool ClearOfCentres(float edge) {
  constexpr float kEdge = 1.0f / 64.0f;
  const float offset = edge - 0.5f;
  return std::isfinite(offset) && std::fabs(offset - std::round(offset)) > kEdge;
}

}  // namespace

RTextViewCache::~RTextViewCache() { Drop(); }

void RTextViewCache::DeclareBackdrop(const RRectF& screenRect, const RColorRGBA& colour,
                                     uint32_t texture, const RTextHandedBackdrop* handed) {
  m_declared = true;
  m_declaredRect = screenRect;
  m_declaredColour = colour;
  m_declaredTexture = texture;
  m_handed = handed ? *handed : RTextHandedBackdrop{};
}

void RTextViewCache::DrawHandedBackdrop(Plan plan) {
  if (m_handed.sprite == nullptr) return;
  const RTextHandedBackdrop handed = m_handed;
  m_handed = RTextHandedBackdrop{};
  // Rows copied back need no backdrop under them, when the quad covers
  // nothing outside the box.
  if (plan == Plan::Copy && m_backdropExact) return;
  const RRectF saved = GetCurrentClipRect();
  SetClipRect(handed.clip);
  if (plan == Plan::Band && m_backdropExact) BandScissor();
  handed.sprite->Draw(handed.rect, handed.scale);
  SetClipRect(saved);
}

bool RTextViewCache::TakeUndrawnBackdrop(RTextHandedBackdrop& handed) {
  handed = m_handed;
  m_handed = RTextHandedBackdrop{};
  return handed.sprite != nullptr;
}

bool RTextViewCache::TakeDeclaration(Scene& scene) {
  if (!m_declared) {
    m_handed = RTextHandedBackdrop{};
    return false;
  }
  m_declared = false;
  scene.backdrop = m_declaredRect;
  scene.backdropColour = m_declaredColour;
  scene.backdropTexture = m_declaredTexture;
  return true;
}

bool RTextViewCache::DigestOpaqueTexture(uint32_t texture, uint64_t& digest) {
  if (texture == 0 || texture == kNoTexture) return false;
  // Known from its upload: reading a texture back would make a hardware
  // driver finish every queued draw first, at every frame.
  uint64_t upload = 0;
  if (!IsSmallOpaqueTexture(texture, &upload)) return false;
  digest = upload;
  return true;
}

void RTextViewCache::Drop() {
  if (m_texture != 0) DeleteTexture(m_texture);
  m_texture = 0;
  m_width = m_height = 0;
  m_valid = false;
  m_lines.clear();
}

bool RTextViewCache::MakeTexture(int32_t width, int32_t height) {
  Drop();
  m_texture = RScreenCopy::MakeWindowCopyTexture(width, height);
  bool complete = m_texture != 0;
  if (complete) {
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    const uint32_t target = BindTextureTarget(GL_DRAW_FRAMEBUFFER);
    complete = target != 0 &&
               glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    ReleaseTextureTarget(target);
  }
  if (!complete) {
    Drop();
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

uint32_t RTextViewCache::BindTextureTarget(uint32_t binding) const {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  if (framebuffer == 0) return 0;
  glBindFramebuffer(binding, framebuffer);
  glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
  return framebuffer;
}

void RTextViewCache::ReleaseTextureTarget(uint32_t framebuffer) {
  if (framebuffer == 0) return;
  GLuint name = framebuffer;
  glDeleteFramebuffers(1, &name);
}

RTextViewCache::Plan RTextViewCache::Prepare(Scene& scene, std::vector<Line>& lines) {
  auto direct = [this] {
    Drop();
    m_lastPlan = Plan::Direct;
    return Plan::Direct;
  };
  // The copies are framebuffer blits, and the state asked for below exists
  // only from OpenGL 3.0 on.
  if (RGLCaps::GetFeatureLevel() < 2.9f || scene.backdropColour.a != 255 ||
      !(scene.scale > 0.0f) ||
      !DigestOpaqueTexture(scene.backdropTexture, scene.backdropDigest)) {
    return direct();
  }
  // Only a target of the screen's size, with the usual mapping of screen
  // pixels and a scissor box in force.
  const int32_t screenWidth = WholePixels(scene.screen.right - scene.screen.left);
  const int32_t screenHeight = WholePixels(scene.screen.bottom - scene.screen.top);
  if (screenWidth <= 0 || screenHeight <= 0) return direct();
  // The copies read the framebuffer drawn to.
  GLint drawn = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  scene.framebuffer = static_cast<uint32_t>(drawn);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A blit into a window that converts colours on the way (sRGB writes)
  // would not give back the pixels drawn.
  if (drawn != read || glIsEnabled(GL_FRAMEBUFFER_SRGB) || viewport[0] != 0 || viewport[1] != 0 || viewport[2] != screenWidth ||
      viewport[3] != screenHeight || !glIsEnabled(GL_SCISSOR_TEST) ||
      RGLCaps::GetShaderUnitX() * 2.0f != static_cast<float>(screenWidth) ||
      RGLCaps::GetShaderUnitY() * 2.0f != static_cast<float>(screenHeight)) {
    return direct();
  }
  // The clip's scissor box, y down.
  const RScissorBox scissor = ComputeScissorBox(scene.clip, scene.screen, scene.screen);
  Box clip;
  clip.left = std::max(0, scissor.x);
  clip.right = std::min(screenWidth, scissor.x + scissor.width);
  clip.top = std::max(0, screenHeight - (scissor.y + scissor.height));
  clip.bottom = std::min(screenHeight, screenHeight - scissor.y);
  // The box kept: the clip's pixels that the backdrop covers.
  Box box;
  m_backdropExact = ClearOfCentres(scene.backdrop.left) && ClearOfCentres(scene.backdrop.right) &&
                    ClearOfCentres(scene.backdrop.top) && ClearOfCentres(scene.backdrop.bottom);
  CoveredPixels(scene.backdrop.left, scene.backdrop.right, box.left, box.right);
  CoveredPixels(scene.backdrop.top, scene.backdrop.bottom, box.top, box.bottom);
  box.left = std::max(box.left, clip.left);
  box.right = std::min(box.right, clip.right);
  box.top = std::max(box.top, clip.top);
  box.bottom = std::min(box.bottom, clip.bottom);
  if (box.left >= box.right || box.top >= box.bottom) return direct();
  // Text that reaches past the backdrop inside the clip would be lost by a
  // copy.
  for (const Line& line : lines) {
    const int32_t left = std::max(line.left, clip.left);
    const int32_t right = std::min(line.right, clip.right);
    const int32_t top = std::max(line.top, clip.top);
    const int32_t bottom = std::min(line.bottom, clip.bottom);
    if (left >= right || top >= bottom) continue;
    if (left < box.left || right > box.right || top < box.top || bottom > box.bottom) {
      return direct();
    }
  }
  const int32_t width = box.right - box.left;
  const int32_t height = box.bottom - box.top;
  if (m_texture == 0 || width != m_width || height != m_height) {
    if (!MakeTexture(width, height)) return direct();
  }
  Plan plan = Plan::Full;
  if (m_valid && scene == m_scene && box.left == m_box.left && box.top == m_box.top &&
      screenHeight == m_screenHeight) {
    // Rows of every line drawn now or before that has no twin (the same
    // digest in the same box) on the other side. Keys are no help: a line's
    // key moves with the text before it.
    int32_t top = box.bottom;
    int32_t bottom = box.top;
    auto same = [](const Line& a, const Line& b) {
      return a.digest == b.digest && a.top == b.top && a.bottom == b.bottom &&
             a.left == b.left && a.right == b.right;
    };
    auto markUnmatched = [&](const std::vector<Line>& these, const std::vector<Line>& others) {
      // Both lists run down the text: the twin of a line, if any, is near
      // the first line of the others that does not end above it.
      size_t from = 0;
      for (const Line& line : these) {
        while (from < others.size() && others[from].top < line.top) ++from;
        bool twin = false;
        for (size_t k = from; k < others.size() && others[k].top == line.top; ++k) {
          if (same(line, others[k])) {
            twin = true;
            break;
          }
        }
        if (!twin) {
          top = std::min(top, line.top);
          bottom = std::max(bottom, line.bottom);
        }
      }
    };
    markUnmatched(lines, m_lines);
    markUnmatched(m_lines, lines);
    top = std::max(top, box.top);
    bottom = std::min(bottom, box.bottom);
    if (top >= bottom) {
      plan = Plan::Copy;
    } else if (top > box.top || bottom < box.bottom) {
      plan = Plan::Band;
      m_bandTop = top;
      m_bandBottom = bottom;
    }
  }
  m_scene = scene;
  m_box = box;
  m_screenHeight = screenHeight;
  m_lines.swap(lines);
  // Valid again once the frame's picture is taken in (or copied back).
  m_valid = plan == Plan::Copy;
  m_lastPlan = plan;
  return plan;
}

void RTextViewCache::Blit(int32_t top, int32_t bottom, bool capture) {
  if (m_texture == 0 || top >= bottom) return;
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  if (scissor) glDisable(GL_SCISSOR_TEST);
  const uint32_t target = BindTextureTarget(capture ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER);
  const auto window = static_cast<GLuint>(m_scene.framebuffer);
  glBindFramebuffer(capture ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, window);
  if (target != 0) {
    // Texel row r holds the box's row top + r (rows counted down), so both
    // directions name the rows in reverse on the texture's side. Window
    // rows count up from the bottom.
    const GLint x0 = m_box.left, x1 = m_box.right;
    const GLint y0 = m_screenHeight - bottom, y1 = m_screenHeight - top;
    const GLint t0 = bottom - m_box.top, t1 = top - m_box.top;
    if (capture) {
      glBlitFramebuffer(x0, y0, x1, y1, 0, t0, m_width, t1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      glBlitFramebuffer(0, t0, m_width, t1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, window);
  ReleaseTextureTarget(target);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

void RTextViewCache::CaptureAll() {
  Blit(m_box.top, m_box.bottom, true);
  m_valid = true;
}

void RTextViewCache::RestoreAll() { Blit(m_box.top, m_box.bottom, false); }

void RTextViewCache::RestoreOutsideBand() {
  Blit(m_box.top, m_bandTop, false);
  Blit(m_bandBottom, m_box.bottom, false);
}

void RTextViewCache::BandScissor() {
  glScissor(m_box.left, m_screenHeight - m_bandBottom, m_width, m_bandBottom - m_bandTop);
}

void RTextViewCache::BandLines(size_t& from, size_t& to) const {
  from = to = 0;
  bool any = false;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& line = m_lines[i];
    if (line.top >= m_bandBottom || line.bottom <= m_bandTop) continue;
    if (!any) from = i;
    any = true;
    to = i + 1;
  }
}

void RTextViewCache::CaptureBand() {
  Blit(m_bandTop, m_bandBottom, true);
  m_valid = true;
}
