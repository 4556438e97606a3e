#pragma once
// RTransferProgress: the percentage of one transfer, posted to its
// receiver (RInput::PostMessageStrInt with the progress id and the path)
// only when the whole-number value changes: the HTTP library reports every
// network chunk, and a large file would otherwise queue thousands of equal
// posts. Any thread may call Post; the last value is atomic. Nothing fails.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/RReceiverHooks.h"

class RInput;

class RTransferProgress {
 public:
  RTransferProgress(RInput* receiver, int32_t id, std::u16string path, uint64_t size)
      : receiver(receiver), id(id), path(std::move(path)), size(size) {}
  // `done` bytes of the size moved; an empty transfer is complete.
  void Post(uint64_t done) {
    const int32_t percent =
        size == 0 ? 100
                  : static_cast<int32_t>(static_cast<double>(done) / static_cast<double>(size) *
                                         100.0);
    if (last.exchange(percent) == percent) return;
    RReceiverHooks::PostMessageStrInt(receiver, id, path, percent);
  }

 private:
  RInput* receiver;
  int32_t id;
  std::u16string path;
  uint64_t size;
  std::atomic<int32_t> last{-1};
};
