/*
 * Resamples pixel buffers through stb_image_resize and writes a reduced copy of an image file.
 * ResizeImageFile fills a shared request and runs ResizeImageFileTask as a background job when
 * there is a target, otherwise at once; the task loads and reduces the picture, saves it, posts
 * the outcome and sets the job state. Progress travels by thread: ResizeImagePixels names its job
 * in a thread-local record, and RImageResizeProgress, called by the resampler on that same thread,
 * reads it there.
 */
#include "render/RImageResize.h"

#include <cstdlib>
#include <memory>

#include <stb/stb_image_resize.h>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RBackgroundTask.h"
#include "render/RBitmap.h"
#include "render/RImg.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RLang.h"

namespace {
constexpr int kRowsPerReport = 10;

// The job that the resampler running on this thread reports to.
struct ResizeProgress {
  bool active = false;
  RProcessInterface::Key job;
  int64_t calls = 0;
};
// The progress callback receives only a fraction, so the job has to be found through the thread;
// resizes on other threads keep their own record.
thread_local ResizeProgress t_progress;

class ProgressScope {
 public:
  explicit ProgressScope(RProcessInterface::Key job) {
    t_progress.active = static_cast<bool>(job);
    t_progress.job = job;
    t_progress.calls = 0;
  }
  // Runs on every way out of ResizeImagePixels once the scope exists, so a later call on this
  // thread cannot report to an old job.
  ~ProgressScope() { t_progress = ResizeProgress(); }
};

stbir_filter FilterFor(int32_t newSize, int32_t sourceSize) {
  // Each axis is judged alone: 400 to 800 gives 2.0 and Catmull-Rom, while 400 to 400 gives 1.0
  // and Mitchell.
  const float scale = static_cast<float>(newSize) / static_cast<float>(sourceSize);
  return scale > 1.0f ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_MITCHELL;
}
}  // namespace

void RImageResizeProgress(float fraction) {
  ResizeProgress& progress = t_progress;
  // The resampler reports once before its pass, once per row of the pass
  // and once (1.0) after it; every 10th of the first kinds is passed on.
  if (!progress.active || fraction >= 1.0f) return;
  // Calls counted 0, 10, 20 and so on pass, so the first report goes out at once; a fraction of
  // 0.5 then becomes 50 percent.
  if (progress.calls++ % kRowsPerReport != 0) return;
  int percent = static_cast<int>(fraction * 100.0f);
  if (percent < 0) percent = 0;
  RProcessInterface::SetProgress(progress.job, percent);
  RDevice::Sleep(1);
}

uint8_t* ResizeImagePixels(const uint8_t* pixels, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t newWidth, int32_t newHeight, int32_t channels,
                           RProcessInterface::Key job) {
  // Sizes beyond any decodable image are refused: their byte counts could
  // overflow, and no picture needs them.
  auto fits = [](int32_t width, int32_t height) {
    // The side limits are tested first and the product is taken in 64 bits, so it cannot wrap
    // before it is compared.
    return width >= 1 && height >= 1 && width <= RImg::kMaxImageSide &&
           height <= RImg::kMaxImageSide &&
           static_cast<int64_t>(width) * height <= RImg::kMaxImagePixels;
  };
  if (!pixels || !fits(sourceWidth, sourceHeight) || !fits(newWidth, newHeight) ||
      channels < 1 || channels > 4) {
    return nullptr;
  }
  const size_t bytes = static_cast<size_t>(newWidth) * newHeight * channels;
  auto* result = static_cast<uint8_t*>(malloc(bytes));
  if (!result) return nullptr;
  ProgressScope scope(job);
  const int done = stbir_resize(pixels, sourceWidth, sourceHeight, 0, result, newWidth,
                                newHeight, 0, STBIR_TYPE_UINT8, channels,
                                STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                                FilterFor(newWidth, sourceWidth),
                                FilterFor(newHeight, sourceHeight), STBIR_COLORSPACE_LINEAR,
                                nullptr);
  if (!done) {
    free(result);
    return nullptr;
  }
  return result;
}

void ResizeImageFileTask(RProcessInterface::Key job, const RResizeRequest& request) {
  if (job) RProcessInterface::SetTitle(job, RLang::GetInstance().Translate(u"Resizing"));
  int32_t width = 0, height = 0, pixelType = 0, channels = 0;
  uint8_t* pixels = nullptr;
  if (RFile::FileExists(request.sourcePath) &&
      RImg::LoadImageFileInfo(request.sourcePath, width, height, pixelType)) {
    bool reduced = false;
    pixels = RImg::LoadImageFileInfoGraphicMemory(request.sourcePath, width, height, channels,
                                                  pixelType, job, reduced, request.maxSide);
  }
  bool saved = false;
  if (pixels) {
    RBitmap bitmap;
    if (bitmap.SetData(pixels, width, height, pixelType, request.destinationPath.c_str(),
                       false)) {
      // The destination is replaced only once the new file is complete.
      saved = bitmap.SaveToFile(request.destinationPath, 100, job);
    } else {
      // Only a refused buffer is still ours to free; one that SetData accepted belongs to the
      // bitmap.
      free(pixels);
    }
  }
  if (saved) {
    RReceiverHooks::PostMessageStr(request.target, static_cast<int32_t>(request.finishedId),
                                   request.destinationPath);
  } else {
    RReceiverHooks::PostMessageId(request.target, static_cast<int32_t>(request.failedId));
  }
  RProcessInterface::SetState(job, saved ? RProcessInterface::kFinished
                                         : RProcessInterface::kFailed);
}

bool ResizeImageFile(const std::u16string& sourcePath, const std::u16string& destinationPath,
                     uint32_t maxSide, RInput* target, uint32_t finishedId, uint32_t failedId) {
  // Shared with the closure below, because this function returns while the job may still be
  // reading the request.
  auto request = std::make_shared<RResizeRequest>();
  request->sourcePath = sourcePath;
  request->destinationPath = destinationPath;
  request->maxSide = maxSide;
  request->target = target;
  request->finishedId = finishedId;
  request->failedId = failedId;
  if (target) {
    RProcessRequest task;
    task.procedure = [request](RProcessInterface::Key job, void*) {
      ResizeImageFileTask(job, *request);
    };
    task.displayKind = 1;
    if (StartBackgroundTask(task)) return true;
    // No job runner: the resize runs now; the target still hears of it.
    ResizeImageFileTask(nullptr, *request);
    return true;
  }
  // With no target the caller waits, and this local record gives the task a job whose final state
  // is read back as the result.
  RProcessInterface record;
  ResizeImageFileTask(record.GetKey(), *request);
  return RProcessInterface::GetState(record.GetKey()) == RProcessInterface::kFinished;
}
