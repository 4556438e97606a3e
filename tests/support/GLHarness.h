#pragma once
// GLHarness: the GoogleTest fixture of the "gl" tests (*_gltest.cpp).
//
// It opens one hidden GLFW window with a compatibility context for the
// whole test program (run it under a display: scripts/test.sh uses
// `xvfb-run` with Mesa's software renderer), makes the test's thread the
// main (OpenGL) thread, reports the context's feature level and the
// graphics-initialised flag the way the application shell does, and empties
// the GPU queues. Tests then:
//   - run frame ticks with Tick() or TickUntil(): each does what the
//     application's frame tick does with the GPU queues (one texture,
//     framebuffer and renderbuffer deletion, then one queued upload), then
//     delivers posted messages and polls background jobs;
//   - read pixels back: ReadTexture() for a texture, Clear()/DrawTexture()
//     into the harness's off-screen canvas and ReadCanvas() for what was
//     drawn;
//   - leave PNG files for a person to look at with SaveCanvas() or
//     SavePng(), in TestEnv::ArtifactDir() (build/test-artifacts/).
// While a test runs, RDevice::Sleep pauses at most 2 ms, so workers that
// poll for the tick do not slow the tests down. TearDown waits for every
// background job and empties the queues again.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GLFWwindow;

class GLHarness : public ::testing::Test {
 public:
  // The off-screen canvas that drawing helpers use, in pixels.
  static constexpr int kCanvasWidth = 256;
  static constexpr int kCanvasHeight = 256;

 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame tick (GPU queues, posted messages, background jobs), with the
  // application lock held as the real tick holds it.
  void Tick();
  // Ticks until done() answers true, pausing briefly between ticks so that
  // workers get to queue their work; false when it never does within
  // TestEnv::kWaitLimit (a bound against hangs, not a timing check).
  bool TickUntil(const std::function<bool()>& done);

  // The context's feature level (major + minor / 10), as the shell keeps it.
  static float ContextFeatureLevel();

  // The system's CJK font, placed where a finished download puts it; true
  // when it is there.
  static bool PlaceSystemCjkFont();

  // A texture's level-0 pixels as RGBA bytes, top row first (rows in upload
  // order).
  std::vector<uint8_t> ReadTexture(uint32_t texture, int width, int height);

  // The canvas: cleared to a colour, textures drawn onto it (top-left
  // origin, blending on), read back as RGBA bytes with the top row first.
  void Clear(float r, float g, float b, float a = 1.0f);
  void DrawTexture(uint32_t texture, float x, float y, float width, float height);
  std::vector<uint8_t> ReadCanvas();
  // The canvas's pixel at (x, y) from a ReadCanvas() result.
  static const uint8_t* CanvasPixel(const std::vector<uint8_t>& canvas, int x, int y);

  // PNG artefacts; the file name is made of the test's name and `name`.
  // Returns the written path ("" on failure).
  std::string SaveCanvas(const std::string& name);
  std::string SavePng(const std::string& name, const uint8_t* pixels, int width, int height,
                      int channels);

 private:
  static GLFWwindow* Window();
  uint32_t m_framebuffer = 0;
  uint32_t m_renderbuffer = 0;
};
