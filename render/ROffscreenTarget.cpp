/*
 * Builds a renderbuffer-backed framebuffer for the lifetime of one object and puts the earlier
 * binding back on destruction.
 */
#include "render/ROffscreenTarget.h"

#include "render/RGLHeaders.h"

ROffscreenTarget::ROffscreenTarget(int32_t width, int32_t height) {
  GLint previous = 0;
  // Read before anything is bound, since this is what the destructor restores.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  m_previous = static_cast<GLuint>(previous);
  glGenFramebuffers(1, &m_framebuffer);
  glGenRenderbuffers(1, &m_renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            m_renderbuffer);
  m_complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

ROffscreenTarget::~ROffscreenTarget() {
  // Rebinds before deleting: deleting a bound framebuffer would reset the binding to 0.
  glBindFramebuffer(GL_FRAMEBUFFER, m_previous);
  glDeleteFramebuffers(1, &m_framebuffer);
  glDeleteRenderbuffers(1, &m_renderbuffer);
}
