/*
 * Copies a window's pixels into a texture and back through a temporary framebuffer object. Capture
 * records the bound framebuffer and its viewport, remakes the texture when the size differs, and
 * blits into it; Restore blits back only if framebuffer and viewport still match. Both first
 * compare the texture's stamp with a process-wide context counter, and both learn of a failed blit
 * from the members that Drop clears.
 */
#include "render/RScreenCopy.h"

#include <atomic>

#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RTexture.h"

namespace {

std::atomic<uint32_t> g_context{1};

}  // namespace

uint32_t RScreenCopy::MakeWindowCopyTexture(int32_t width, int32_t height) {
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (sampleBuffers != 0 || width <= 0 || height <= 0) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return 0;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Unsized, in the window's byte order: a software driver then keeps the
  // texels as the window keeps its pixels, and a blit between the two is a
  // copy of rows rather than a textured draw over the whole box.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  if (glGetError() != GL_NO_ERROR) {
    DeleteTexture(name);
    return 0;
  }
  return name;
}

RScreenCopy::~RScreenCopy() { Drop(); }

void RScreenCopy::ForgetContextObjects() { g_context.fetch_add(1); }

// The name is zeroed without a delete, because in a new context the same number may belong to
// another object. With m_texture at 0, the next Capture makes a fresh texture.
void RScreenCopy::CheckContext() {
  if (m_texture == 0 || m_context == g_context.load()) return;
  m_texture = 0;
  m_width = m_height = 0;
  m_valid = false;
}

void RScreenCopy::Drop() {
  if (m_texture != 0) DeleteTexture(m_texture);
  m_texture = 0;
  m_width = m_height = 0;
  m_valid = false;
}

bool RScreenCopy::MakeTexture(int32_t width, int32_t height) {
  // Dropping first means every failure below leaves m_texture at 0 and m_valid false.
  Drop();
  // Blits exist from OpenGL 3.0 on.
  if (RGLCaps::GetFeatureLevel() < 2.9f) return false;
  // Made bound to unit 0: the drawing's bindings are put back after.
  GLint unit = GL_TEXTURE0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  glActiveTexture(GL_TEXTURE0);
  GLint bound = 0;
  // This query answers for the active unit, so it has to follow the switch to unit 0; the binding
  // is likewise put back before the unit.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  m_texture = MakeWindowCopyTexture(width, height);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  glActiveTexture(static_cast<GLenum>(unit));
  if (m_texture == 0) return false;
  m_context = g_context.load();
  m_width = width;
  m_height = height;
  return true;
}

void RScreenCopy::Blit(bool capture) {
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  // The scissor box clips blits too, and would leave part of the picture uncopied.
  if (scissor) glDisable(GL_SCISSOR_TEST);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  bool done = false;
  if (framebuffer != 0) {
    const GLenum own = capture ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
    glBindFramebuffer(own, framebuffer);
    glFramebufferTexture2D(own, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    glBindFramebuffer(capture ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER, m_window);
    if (glCheckFramebufferStatus(own) == GL_FRAMEBUFFER_COMPLETE) {
      // Blit takes corners, not sizes: a viewport of 10, 20, 800, 600 gives x1 = 810 and y1 = 620,
      // matched to 0, 0, 800, 600 in the texture.
      const GLint x1 = m_x + m_width, y1 = m_y + m_height;
      if (capture) {
        glBlitFramebuffer(m_x, m_y, x1, y1, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
      } else {
        glBlitFramebuffer(0, 0, m_width, m_height, m_x, m_y, x1, y1, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
      }
      done = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_window);
    glDeleteFramebuffers(1, &framebuffer);
  }
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (!done || glGetError() != GL_NO_ERROR) Drop();
}

void RScreenCopy::Capture() {
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  CheckContext();
  // A viewport that only moved keeps its texture, since the position matters to the blit alone.
  if (m_texture == 0 || viewport[2] != m_width || viewport[3] != m_height) {
    if (!MakeTexture(viewport[2], viewport[3])) return;
  }
  m_window = static_cast<uint32_t>(window);
  m_x = viewport[0];
  m_y = viewport[1];
  Blit(true);
  m_valid = m_texture != 0;
}

bool RScreenCopy::Restore() {
  CheckContext();
  if (!m_valid) return false;
  GLint window = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // A mismatch leaves the copy valid, so a later call with the matching framebuffer and viewport
  // can still use it.
  if (static_cast<uint32_t>(window) != m_window || viewport[0] != m_x || viewport[1] != m_y ||
      viewport[2] != m_width || viewport[3] != m_height)
    return false;
  Blit(false);
  return m_valid;
}
