#include "render/RTexture.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFramePhases.h"
#include "foundation/RMutex.h"
#include "foundation/RReceiverHooks.h"
#include "render/RFrameDamage.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/RMipChain.h"

namespace {
constexpr int64_t kWorkerPollMs = 50;

// The queues guarded by the application lock. Created on first use and
// never destroyed, so a worker still polling while the program exits finds
// them intact.
struct GLQueues {
  // Queued upload copies by ticket, in arrival order. A worker recognises
  // its own copy by its ticket, never by an address that may be reused.
  std::map<uint64_t, std::unique_ptr<RTextureUploadRequest>> uploads;
  uint64_t lastTicket = 0;
  std::set<uint32_t> textures;
  std::set<uint32_t> framebuffers;
  std::set<uint32_t> renderbuffers;
};

GLQueues& Queues() {
  static GLQueues* queues = new GLQueues();
  return *queues;
}

struct VertexBufferQueue {
  RMutex mutex{"RSprite::mtxVertexBufferToDelete"};
  std::set<uint32_t> buffers;
};

VertexBufferQueue& VertexBuffers() {
  static VertexBufferQueue* queue = new VertexBufferQueue();
  return *queue;
}

int ChannelsOf(GLenum format) {
  if (format == GL_ALPHA) return 1;
  return format == GL_RGB ? 3 : 4;
}

// Three-channel pixels are stored with an alpha of 1, which is what an RGB
// texture reads as: drivers mostly keep RGB in four bytes anyway, and a
// software driver compiles its drawing code per texture format, so the
// first photo or map preview shown would otherwise stall its frame for a
// compile of its own (tens of milliseconds).
GLint InternalFormatOf(GLenum format) {
  return static_cast<GLint>(format == GL_RGB ? GL_RGBA : format);
}

// Uploads levels 1 and below from the CPU into storage that is
// storageWidth x storageHeight at level 0 (larger than the picture when it
// is padded): each level is halved from the picture's own level above and
// then padded, so that where the picture lies every level holds what the
// unpadded chain holds. False when the picture is left to the driver.
bool UploadCpuMipLevels(GLenum format, int width, int height, int storageWidth,
                        int storageHeight, const uint8_t* pixels) {
  if (static_cast<int64_t>(storageWidth) * storageHeight > RMipChain::kMaxCpuPixels) {
    return false;
  }
  const int channels = ChannelsOf(format);
  std::vector<uint8_t> level;
  std::vector<uint8_t> padded;
  const uint8_t* source = pixels;
  int w = width;
  int h = height;
  int storageW = storageWidth;
  int storageH = storageHeight;
  for (GLint index = 1; storageW > 1 || storageH > 1; ++index) {
    int nextW = 0;
    int nextH = 0;
    std::vector<uint8_t> next = RMipChain::Halve(source, w, h, channels, &nextW, &nextH);
    if (next.empty()) return false;
    level.swap(next);
    source = level.data();
    w = nextW;
    h = nextH;
    storageW = std::max(1, storageW / 2);
    storageH = std::max(1, storageH / 2);
    const uint8_t* data = source;
    if (storageW != w || storageH != h) {
      padded = RMipChain::PadToSize(source, w, h, channels, storageW, storageH);
      if (padded.empty()) return false;
      data = padded.data();
    }
    glTexImage2D(GL_TEXTURE_2D, index, InternalFormatOf(format), storageW, storageH, 0, format,
                 GL_UNSIGNED_BYTE, data);
  }
  return true;
}

// The textures stored padded and the part of their storage the picture
// covers; main thread only. A name leaves with its texture's deletion or
// its next upload, so a name the driver hands out again starts unscaled.
std::unordered_map<uint32_t, RTexCoordScale>& PaddedTextures() {
  static auto* padded = new std::unordered_map<uint32_t, RTexCoordScale>();
  return *padded;
}

// The small opaque pictures uploaded, by texture name, each with the
// number of its upload: a view that keeps pixels drawn over such a picture
// learns from this, without reading the texture back, that it is opaque
// and unchanged. Main thread only; names leave as the padded ones do.
struct OpaqueTextureTable {
  std::unordered_map<uint32_t, uint64_t> uploads;
  uint64_t next = 1;
};
OpaqueTextureTable& OpaqueTextures() {
  static auto* table = new OpaqueTextureTable();
  return *table;
}

constexpr int64_t kMaxOpaqueCheckPixels = 64 * 64;

bool AllPixelsOpaque(const RTextureUploadRequest& request) {
  const int64_t count = static_cast<int64_t>(request.width) * request.height;
  if (count < 1 || count > kMaxOpaqueCheckPixels) return false;
  if (request.pixelType == kPixelTypeAlpha) return false;
  if (request.pixelType == kPixelTypeRGB) return true;
  for (int64_t i = 0; i < count; ++i) {
    if (request.pixels[i * 4 + 3] != 255) return false;
  }
  return true;
}

GLenum FormatOf(int32_t pixelType) {
  switch (pixelType) {
    case kPixelTypeAlpha:
      return GL_ALPHA;
    case kPixelTypeRGB:
      return GL_RGB;
    default:
      return GL_RGBA;
  }
}

bool UploadOnMainThread(const RTextureUploadRequest& request) {
  if (!request.pixels || !request.textureSlot) return false;
  GLuint name = kNoTexture;
  glGenTextures(1, &name);
  *request.textureSlot = name;
  if (name == kNoTexture || request.width < 1 || request.height < 1) {
    RReceiverHooks::PostMessageId(request.target, request.failureId);
    return false;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  const GLenum format = FormatOf(request.pixelType);
  int storageWidth = request.width;
  int storageHeight = request.height;
  std::vector<uint8_t> padded;
  if (request.padToPowerOfTwo &&
      RMipChain::PaddedSize(request.width, request.height, &storageWidth, &storageHeight)) {
    padded = RMipChain::PadToSize(request.pixels, request.width, request.height,
                                  ChannelsOf(format), storageWidth, storageHeight);
    if (padded.empty()) {
      storageWidth = request.width;
      storageHeight = request.height;
    }
  }
  OpaqueTextureTable& opaque = OpaqueTextures();
  if (AllPixelsOpaque(request)) {
    opaque.uploads[name] = opaque.next++;
  } else {
    opaque.uploads.erase(name);
  }
  if (padded.empty()) {
    PaddedTextures().erase(name);
  } else {
    const float s = static_cast<float>(request.width) / static_cast<float>(storageWidth);
    const float t = static_cast<float>(request.height) / static_cast<float>(storageHeight);
    PaddedTextures()[name] = {s, t};
  }
  const bool cpuLevels =
      static_cast<int64_t>(storageWidth) * storageHeight <= RMipChain::kMaxCpuPixels;
  const bool modernMipmaps = RGLCaps::HasModernMipmaps();
  if (!cpuLevels && !modernMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  RFramePhases::Count(RFramePhases::kTextureUpload);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormatOf(format), storageWidth, storageHeight, 0, format,
               GL_UNSIGNED_BYTE, padded.empty() ? request.pixels : padded.data());
  if (!cpuLevels || !UploadCpuMipLevels(format, request.width, request.height, storageWidth,
                                        storageHeight, request.pixels)) {
    if (modernMipmaps) {
      glGenerateMipmap(GL_TEXTURE_2D);
    } else if (cpuLevels) {
      // No levels at all: sample the picture itself rather than nothing.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
  }
  RReceiverHooks::PostMessageId(request.target, request.successId);
  return true;
}

// Waits (no lock held) until the screen set-up has run; false when the
// program quits first.
bool WaitForGraphics() {
  while (!RGLCaps::IsGraphicsInitialized()) {
    if (RGLCaps::IsQuitting()) return false;
    RDevice::Sleep(kWorkerPollMs);
  }
  return true;
}

uint64_t QueueUploadCopy(const RTextureUploadRequest& request) {
  RMutexLock lock(GetAppLock());
  GLQueues& queues = Queues();
  *request.textureSlot = kNoTexture;
  // A newer upload into a slot replaces an older one that has not run yet.
  for (auto it = queues.uploads.begin(); it != queues.uploads.end(); ++it) {
    if (it->second->textureSlot == request.textureSlot) {
      queues.uploads.erase(it);
      break;
    }
  }
  const uint64_t ticket = ++queues.lastTicket;
  queues.uploads.emplace(ticket, std::make_unique<RTextureUploadRequest>(request));
  return ticket;
}

// Polls until the tick (or a cancel, a replacement or a reset) has taken the
// copy. When the program quits meanwhile, the copy is withdrawn so that the
// main thread can never write into the slot after this returns.
void WaitUntilTaken(uint64_t ticket) {
  for (;;) {
    {
      RMutexLock lock(GetAppLock());
      GLQueues& queues = Queues();
      auto it = queues.uploads.find(ticket);
      if (it == queues.uploads.end()) return;
      if (RGLCaps::IsQuitting()) {
        queues.uploads.erase(it);
        return;
      }
    }
    RDevice::Sleep(kWorkerPollMs);
  }
}

bool UploadFromWorker(const RTextureUploadRequest& request) {
  if (!request.textureSlot) return true;
  // The tick that would take the request needs the lock this thread holds:
  // waiting could never end.
  if (GetAppLock().IsHeldByCurrentThread()) {
    *request.textureSlot = kNoTexture;
    return false;
  }
  if (!WaitForGraphics()) {
    RMutexLock lock(GetAppLock());
    *request.textureSlot = kNoTexture;
    return true;
  }
  WaitUntilTaken(QueueUploadCopy(request));
  return true;
}

template <typename Match>
bool CancelFirstUpload(Match&& match) {
  RMutexLock lock(GetAppLock());
  auto& uploads = Queues().uploads;
  for (auto it = uploads.begin(); it != uploads.end(); ++it) {
    if (match(*it->second)) {
      uploads.erase(it);
      return true;
    }
  }
  return false;
}

template <typename Delete>
bool DeleteOnePending(std::set<uint32_t> GLQueues::*set, Delete&& deleteName) {
  if (!RDevice::IsMainThread()) return false;
  RMutexLock lock(GetAppLock());
  std::set<uint32_t>& names = Queues().*set;
  if (names.empty()) return false;
  const GLuint name = *names.begin();
  deleteName(name);
  names.erase(names.begin());
  return true;
}

void DeleteTextureName(GLuint name) {
  PaddedTextures().erase(name);
  OpaqueTextures().uploads.erase(name);
  glDeleteTextures(1, &name);
}
void DeleteFramebufferName(GLuint name) { glDeleteFramebuffers(1, &name); }
void DeleteRenderbufferName(GLuint name) { glDeleteRenderbuffers(1, &name); }
}  // namespace

int32_t BytesPerPixel(int32_t pixelType) {
  switch (pixelType) {
    case kPixelTypeAlpha:
      return 1;
    case kPixelTypeRGB:
      return 3;
    default:
      return 4;
  }
}

int32_t PixelTypeForChannels(int32_t channels) {
  if (channels == 1) return kPixelTypeAlpha;
  if (channels == 3) return kPixelTypeRGB;
  return kPixelTypeRGBA;
}

bool UploadTexture(const RTextureUploadRequest& request) {
  if (RDevice::IsMainThread()) return UploadOnMainThread(request);
  return UploadFromWorker(request);
}

bool DeleteTexture(uint32_t id) {
  if (id == kNoTexture) return false;
  if (RDevice::IsMainThread()) {
    DeleteTextureName(id);
  } else {
    RMutexLock lock(GetAppLock());
    Queues().textures.insert(id);
  }
  return true;
}

bool DeleteTextureAt(const uint32_t* slot) { return slot && DeleteTexture(*slot); }

bool CancelTextureUploadById(uint32_t id) {
  if (id == kNoTexture) return false;
  return CancelFirstUpload([id](const RTextureUploadRequest& queued) {
    return queued.textureSlot && *queued.textureSlot == id;
  });
}

bool CancelTextureUploadByData(const void* pixels) {
  return CancelFirstUpload(
      [pixels](const RTextureUploadRequest& queued) { return queued.pixels == pixels; });
}

RTexCoordScale TexCoordScaleOf(uint32_t texture) {
  const auto& padded = PaddedTextures();
  if (padded.empty()) return {};
  const auto it = padded.find(texture);
  return it == padded.end() ? RTexCoordScale{} : it->second;
}

bool IsSmallOpaqueTexture(uint32_t texture, uint64_t* upload) {
  const auto& uploads = OpaqueTextures().uploads;
  const auto it = uploads.find(texture);
  if (it == uploads.end()) return false;
  if (upload) *upload = it->second;
  return true;
}

void ResetGLQueues() {
  RGLCaps::SetShaderUnits(1.0f, 1.0f);
  PaddedTextures().clear();
  OpaqueTextures().uploads.clear();
  GLQueues& queues = Queues();
  queues.textures.clear();
  queues.framebuffers.clear();
  queues.renderbuffers.clear();
  queues.uploads.clear();
}

void QueueVertexBufferForDeletion(uint32_t buffer) {
  if (buffer == kNoBuffer) return;
  VertexBufferQueue& queue = VertexBuffers();
  RMutexLock lock(queue.mutex);
  queue.buffers.insert(buffer);
}

void DeleteQueuedVertexBuffers() {
  VertexBufferQueue& queue = VertexBuffers();
  RMutexLock lock(queue.mutex);
  for (GLuint name : queue.buffers) glDeleteBuffers(1, &name);
  queue.buffers.clear();
}

bool DeleteOnePendingTexture() { return DeleteOnePending(&GLQueues::textures, DeleteTextureName); }

bool DeleteOnePendingFramebuffer() {
  return DeleteOnePending(&GLQueues::framebuffers, DeleteFramebufferName);
}

bool DeleteOnePendingRenderbuffer() {
  return DeleteOnePending(&GLQueues::renderbuffers, DeleteRenderbufferName);
}

bool UploadOnePendingTexture() {
  if (!RDevice::IsMainThread()) return false;
  RMutexLock lock(GetAppLock());
  auto& uploads = Queues().uploads;
  if (uploads.empty()) return false;
  auto first = uploads.begin();
  const bool uploaded = UploadOnMainThread(*first->second);
  uploads.erase(first);
  // What waited for the picture shows it with the next frame.
  RFrameDamage::Mark();
  return uploaded;
}

void DeleteAllPendingGLObjects() {
  if (!RDevice::IsMainThread()) return;
  while (DeleteOnePendingTexture()) {
  }
  while (DeleteOnePendingFramebuffer()) {
  }
  while (DeleteOnePendingRenderbuffer()) {
  }
}

RGLQueueSizes GetGLQueueSizes() {
  RGLQueueSizes sizes;
  {
    RMutexLock lock(GetAppLock());
    const GLQueues& queues = Queues();
    sizes.uploads = queues.uploads.size();
    sizes.textures = queues.textures.size();
    sizes.framebuffers = queues.framebuffers.size();
    sizes.renderbuffers = queues.renderbuffers.size();
  }
  VertexBufferQueue& queue = VertexBuffers();
  RMutexLock lock(queue.mutex);
  sizes.vertexBuffers = queue.buffers.size();
  return sizes;
}
