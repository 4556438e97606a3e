#pragma once
// Textures and the GPU queues. Only the main thread calls OpenGL: there the
// work is done at once; any other thread queues it and the frame tick does
// it. A worker's upload is synchronous for the worker (it waits, with no
// lock held, until the tick has taken its request); deletions from workers
// are fire-and-forget. Every queue except the vertex-buffer one is guarded
// by the application lock "RInput::mtx".
#include <cstddef>
#include <cstdint>
#include <string>

class RInput;

// The "no texture" value of every texture id slot (not 0).
constexpr uint32_t kNoTexture = 0xffff;
// The "no buffer" value of the sprites' buffer names.
constexpr uint32_t kNoBuffer = 1281;

// Pixel types: rows top to bottom without gaps.
constexpr int32_t kPixelTypeAlpha = 1;  // 1 byte per pixel, GL_ALPHA
constexpr int32_t kPixelTypeRGB = 2;    // 3 bytes, GL_RGB
constexpr int32_t kPixelTypeRGBA = 3;   // 4 bytes, GL_RGBA (also any other value)
int32_t BytesPerPixel(int32_t pixelType);
// The pixel type of a channel count (1 alpha, 3 RGB, else RGBA).
int32_t PixelTypeForChannels(int32_t channels);

struct RTextureUploadRequest {
  std::u16string name;  // what is uploaded; carried along only
  const uint8_t* pixels = nullptr;  // not owned
  uint32_t* textureSlot = nullptr;  // receives the texture id; not owned
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelType = kPixelTypeRGBA;
  // Store a picture whose sides are not powers of two in storage whose
  // sides are (RMipChain::PaddedSize), the picture in its top-left corner:
  // only for textures drawn through the textured-quad program, which reads
  // TexCoordScaleOf to find the picture in the storage.
  bool padToPowerOfTwo = false;
  int32_t successId = 0;  // posted to target after an upload; 0 posts nothing
  int32_t failureId = 0;  // posted to target when the upload is refused
  RInput* target = nullptr;
};

// Main thread: makes the texture now (with mipmaps); false when there are
// no pixels (nothing posted) or the size is below 1 (failure id posted; the
// generated name stays in the slot). Other threads: stores kNoTexture in the
// slot, queues a copy (replacing a queued upload into the same slot) and
// waits until the tick has taken it; then true. The slot then tells the
// outcome: a texture, or kNoTexture when the request was cancelled,
// replaced, dropped, or the program quit first. Pixels and slot must stay
// valid until the call returns. A worker that holds the application lock
// would wait forever (the tick that serves it needs that lock): the call
// refuses at once instead, false with kNoTexture in the slot.
bool UploadTexture(const RTextureUploadRequest& request);

// The fractions of a texture's storage its picture covers (width, height):
// 1 x 1 except for a picture stored padded. Main thread.
struct RTexCoordScale {
  float s = 1.0f;
  float t = 1.0f;
};
RTexCoordScale TexCoordScaleOf(uint32_t texture);

// Whether the texture was made by UploadTexture from a picture of at most
// 64 x 64 pixels, every one of them opaque; then `*upload` names that
// upload (never the same for two uploads, also when the driver hands a
// deleted texture's name out again). Textures made elsewhere (render
// targets, glyph pages) answer false. Main thread.
bool IsSmallOpaqueTexture(uint32_t texture, uint64_t* upload);

// Deletes now (main thread) or queues the deletion; false only for
// kNoTexture.
bool DeleteTexture(uint32_t id);
// DeleteTexture of the id in the slot; the slot keeps its value.
bool DeleteTextureAt(const uint32_t* slot);

// Remove the first queued upload whose slot holds `id` / whose pixels are
// `pixels`; true when one was removed. Its worker then finds kNoTexture.
bool CancelTextureUploadById(uint32_t id);
bool CancelTextureUploadByData(const void* pixels);

// Called by the first screen set-up, with the application lock held:
// shader units back to 1.0, every GPU queue emptied (waiting workers
// return) and the padded and opaque textures forgotten (their context is
// gone).
void ResetGLQueues();

// Sprites give up vertex buffers from any thread (kNoBuffer is ignored);
// the frame drawing deletes them all at once.
void QueueVertexBufferForDeletion(uint32_t buffer);
void DeleteQueuedVertexBuffers();

// The frame tick's steps, in this order, each at most one item, each doing
// nothing off the main thread or with an empty queue.
bool DeleteOnePendingTexture();
bool DeleteOnePendingFramebuffer();
bool DeleteOnePendingRenderbuffer();
bool UploadOnePendingTexture();

// Main thread: deletes every queued texture, framebuffer and renderbuffer
// (when animation groups are unloaded). Nothing off the main thread.
void DeleteAllPendingGLObjects();

// Queue sizes, for the tick's callers and for tests.
struct RGLQueueSizes {
  size_t uploads = 0;
  size_t textures = 0;
  size_t framebuffers = 0;
  size_t renderbuffers = 0;
  size_t vertexBuffers = 0;
};
RGLQueueSizes GetGLQueueSizes();
