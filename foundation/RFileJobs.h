#pragma once
// The request records of RFile's background copy and move (RFileCopy.cpp):
// a start operation fills one, the job body owns it and deletes it when it
// ends. A caller that is no receiver (the font manager) gives a report
// function, which then takes the place of the post to the receiver; it is
// called on the job's thread with the end id and both paths.
#include <cstdint>
#include <functional>
#include <string>

class RInput;

using RFileJobReport =
    std::function<void(int32_t id, const std::u16string& source, const std::u16string& target)>;

// The platform move the move job tries first (RFile::Move); tests put one
// in that fails, to reach the copy that follows. Null restores RFile::Move.
using RFilePlatformMove = bool (*)(const std::u16string& source, const std::u16string& target);
void SetFilePlatformMove(RFilePlatformMove move);

struct RFileCopyRequest {
  std::u16string source;
  std::u16string target;
  bool overwrite = false;
  bool showMessages = false;
  int32_t finishedId = 0;
  int32_t failedId = 0;
  int32_t cancelledId = 0;
  RInput* receiver = nullptr;
  RFileJobReport report;
};

struct RFileMoveRequest {
  std::u16string source;
  std::u16string target;
  bool showMessages = false;
  bool replace = false;
  bool deleteSourceWhenTargetKept = false;
  bool copyWhenMoveFails = false;
  int32_t finishedId = 0;
  int32_t failedId = 0;
  int32_t cancelledId = 0;
  RInput* receiver = nullptr;
  std::u16string title;
  std::u16string subText;
  RFileJobReport report;
};
