#pragma once
// A framebuffer with one RGBA renderbuffer, bound while it lives; the
// previous binding comes back at the end. Main thread, context current.
#include <cstdint>

class ROffscreenTarget {
 public:
  ROffscreenTarget(int32_t width, int32_t height);
  ~ROffscreenTarget();
  ROffscreenTarget(const ROffscreenTarget&) = delete;
  ROffscreenTarget& operator=(const ROffscreenTarget&) = delete;

  bool IsComplete() const { return m_complete; }
  uint32_t GetFramebuffer() const { return m_framebuffer; }

 private:
  uint32_t m_previous = 0;
  uint32_t m_framebuffer = 0;
  uint32_t m_renderbuffer = 0;
  bool m_complete = false;
};
