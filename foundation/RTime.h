#pragma once
// The system clock behind plain functions. Times are signed 64-bit seconds
// since 1970-01-01 00:00 UTC; patterns are strftime patterns.
#include <cstdint>
#include <string>

class RTime {
 public:
  static int64_t Now();
  // Replaces the clock behind Now (tests); null restores the system's.
  using NowFunction = int64_t (*)();
  static void SetNowFunction(NowFunction function);
  // Now() in decimal, no grouping.
  static std::string NowAsText();
  static std::u16string NowAsWText();
  // Wall-clock microseconds since 1970.
  static int64_t GetMicroseconds();

  // The local time formatted into at most 511 bytes of UTF-8; empty when the
  // time cannot be converted or the text does not fit.
  static std::u16string FormatNow(const std::string& pattern);
  static std::u16string FormatTime(int64_t time, const std::u16string& pattern);
  // The same in UTC, for texts compared with times that services send in
  // UTC (a local form would differ from them by the zone's offset).
  static std::u16string FormatNowUtc(const std::string& pattern);
  static std::u16string FormatTimeUtc(int64_t time, const std::u16string& pattern);

  // No system calendar here: they only log and answer false.
  static bool LaunchCreateCalendarEventIntent(const std::u16string& title, int64_t startTime,
                                              int64_t endTime);
  static bool LaunchEditCalendarEventIntent(const std::u16string& id, const std::u16string& title,
                                            int64_t startTime, int64_t endTime);
};
