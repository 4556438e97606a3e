#pragma once
// RGroupDecoder: decodes the images of asset groups on a worker thread ahead
// of the frames that upload them, so that loading a group queued earlier
// only waits for what is not decoded yet. Groups are decoded in the order
// queued, each with up to four threads. Queue, Take and Stop belong to the
// main thread; the worker touches nothing but its own queue and the asset
// bytes. An image that does not decode comes back with null pixels; a group
// never queued is simply not there to take.
#include <cstdint>
#include <string>
#include <vector>

struct RDecodedImage {
  uint8_t* pixels = nullptr;  // malloc'd, the taker frees it; null when it did not decode
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelType = 0;
};

class RGroupDecoder {
 public:
  RGroupDecoder() = delete;

  // Queues the images (asset names) of a group for decoding; a group already
  // queued and not taken yet stays as it was.
  static void Queue(const std::u16string& group, const std::vector<std::u16string>& assetNames);
  // Whether the group is queued or decoded and not taken yet.
  static bool IsQueued(const std::u16string& group);
  // The decoded images of a queued group, waiting for the worker when it
  // has not finished them; false (nothing taken) for a group not queued.
  static bool Take(const std::u16string& group, std::vector<std::u16string>& assetNames,
                   std::vector<RDecodedImage>& images);
  // Ends the worker and frees every image nobody took.
  static void Stop();

  // Decodes the images now, on up to four threads (this one among them), in
  // the list's order. Any thread.
  static std::vector<RDecodedImage> DecodeAll(const std::vector<std::u16string>& assetNames);
};
