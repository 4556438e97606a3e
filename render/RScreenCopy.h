#pragma once
// RScreenCopy: one copy of the whole picture a frame drew into the window,
// kept in a texture of the window's size, so that a later frame whose
// lower layers did not change copies them back instead of drawing them
// again (a dialog fading out over a large map). The copies are framebuffer
// blits of the same size, texel for texel, so a pixel copied back is the
// pixel drawn; a software driver does them as copies of rows.
//
// Main thread with the context current. Failures (OpenGL before 3.0, a
// multisampled window, no texture or framebuffer for it) leave no copy:
// Restore then answers false and the caller draws as without one. The
// texture goes through the deletion queue.
#include <cstdint>

class RScreenCopy {
 public:
  RScreenCopy() = default;
  ~RScreenCopy();
  RScreenCopy(const RScreenCopy&) = delete;
  RScreenCopy& operator=(const RScreenCopy&) = delete;

  // Takes the picture in the viewport of the bound draw framebuffer.
  void Capture();
  // Puts the copy back into the same viewport of the same framebuffer;
  // false, touching nothing, when there is no such copy.
  bool Restore();
  // The copy no longer stands for the picture; the texture is kept for
  // the next Capture.
  void Invalidate() { m_valid = false; }
  // The texture goes too.
  void Drop();
  bool HasCopy() const { return m_valid; }
  // The context went (a program restarted in one process): every copy's
  // texture name is forgotten, not deleted.
  static void ForgetContextObjects();

  // A texture for copies of the window's pixels texel for texel
  // (framebuffer blits): nearest sampling, one level, unsized in the
  // window's byte order, so that a software driver copies rows. Left bound
  // to unit 0. 0 when the window is multisampled (no texel-for-texel copy)
  // or the driver refuses.
  static uint32_t MakeWindowCopyTexture(int32_t width, int32_t height);

 private:
  bool MakeTexture(int32_t width, int32_t height);
  // Forgets a texture made in an earlier context.
  void CheckContext();
  void Blit(bool capture);

  uint32_t m_texture = 0;
  uint32_t m_context = 0;
  uint32_t m_window = 0;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_valid = false;
};
