#pragma once
// Resampling with stb_image_resize (Catmull-Rom when a side grows, Mitchell
// otherwise) and the resize of an image file into another file.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

class RInput;

// A new buffer (caller frees with free()) of newWidth x newHeight x
// channels bytes, or null for no pixels, a size below 1 or above the
// image limits of RImg (kMaxImageSide, kMaxImagePixels), or no memory. With
// a job, progress goes to it every 10 rows of the vertical pass, each
// report followed by a 1 ms pause.
uint8_t* ResizeImagePixels(const uint8_t* pixels, int32_t sourceWidth, int32_t sourceHeight,
                           int32_t newWidth, int32_t newHeight, int32_t channels,
                           RProcessInterface::Key job);

// What a resize works on; owned by whoever runs the task.
struct RResizeRequest {
  std::u16string sourcePath;
  std::u16string destinationPath;
  uint32_t maxSide = 0;
  RInput* target = nullptr;
  uint32_t finishedId = 0;  // posted with the destination path as text
  uint32_t failedId = 0;
};

// Decodes the source (turned upright), reduces it to maxSide and saves it
// as the destination (format by its extension). With a target: runs as a
// background job and returns true at once; the target receives the
// finished or failed id. Without one: runs now and returns whether the
// destination was written.
bool ResizeImageFile(const std::u16string& sourcePath, const std::u16string& destinationPath,
                     uint32_t maxSide, RInput* target, uint32_t finishedId, uint32_t failedId);
// The body of a resize, run by the job or directly; sets the job's state
// (finished or failed) and posts to the request's target.
void ResizeImageFileTask(RProcessInterface::Key job, const RResizeRequest& request);

// Called by the resampler as it advances (fraction 0 to 1); reports to the
// job of the resize running on this thread, if any.
void RImageResizeProgress(float fraction);
