/*
 * Reads the system clock and turns times into text. Now feeds its text forms and the two FormatNow
 * calls, so a replaced clock shows in them as well, while GetMicroseconds reads the real-time
 * clock directly and ignores the replacement. The four formatters meet in FormatIn, which picks
 * local time or UTC.
 */
#include "foundation/RTime.h"

#include <atomic>
#include <ctime>

#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"

namespace {
constexpr size_t kFormatBuffer = 512;

std::u16string FormatIn(int64_t time, const std::string& pattern, bool utc) {
  const time_t t = static_cast<time_t>(time);
  struct tm parts {};
  // Where time_t is narrower than 64 bits the cast drops high bits; the comparison turns such a
  // time into empty text instead of a wrong date.
  if (static_cast<int64_t>(t) != time) return {};
  // The _r forms fill the caller's struct, so threads that format at once share no result.
  if (utc ? !gmtime_r(&t, &parts) : !localtime_r(&t, &parts)) return {};
  char buffer[kFormatBuffer];
  // strftime writes nothing useful (0) when the text would not fit.
  size_t length = strftime(buffer, sizeof buffer, pattern.c_str(), &parts);
  return RStringUtils::ToUTF16(std::string(buffer, length));
}
}  // namespace

namespace {
std::atomic<RTime::NowFunction> g_nowFunction{nullptr};
}  // namespace

void RTime::SetNowFunction(NowFunction function) { g_nowFunction.store(function); }

int64_t RTime::Now() {
  // Loaded once, so a reset to null on another thread cannot fall between the test and the call.
  if (NowFunction now = g_nowFunction.load()) return now();
  return static_cast<int64_t>(time(nullptr));
}

std::string RTime::NowAsText() { return std::to_string(Now()); }

std::u16string RTime::NowAsWText() { return RStringUtils::ToUTF16(NowAsText()); }

int64_t RTime::GetMicroseconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Widened before multiplying, to stay in 64 bits. Nanoseconds are cut, not rounded: 2 s and 3999
  // ns give 2000003.
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::u16string RTime::FormatNow(const std::string& pattern) {
  return FormatIn(Now(), pattern, false);
}

std::u16string RTime::FormatTime(int64_t time, const std::u16string& pattern) {
  return FormatIn(time, RStringUtils::ToUTF8(pattern), false);
}

std::u16string RTime::FormatNowUtc(const std::string& pattern) {
  return FormatIn(Now(), pattern, true);
}

std::u16string RTime::FormatTimeUtc(int64_t time, const std::u16string& pattern) {
  return FormatIn(time, RStringUtils::ToUTF8(pattern), true);
}

bool RTime::LaunchCreateCalendarEventIntent(const std::u16string& title, int64_t startTime,
                                            int64_t endTime) {
  LogMessage("RTime::LaunchCreateCalendarEventIntent sTitle:%s, startTime:%li, endTime:%li",
             RStringUtils::ToUTF8(title).c_str(), static_cast<long>(startTime),
             static_cast<long>(endTime));
  return false;
}

bool RTime::LaunchEditCalendarEventIntent(const std::u16string& id, const std::u16string& title,
                                          int64_t startTime, int64_t endTime) {
  LogMessage("RTime::LaunchEditCalendarEventIntent sID:%s sTitle:%s, startTime:%li, endTime:%li",
             RStringUtils::ToUTF8(id).c_str(), RStringUtils::ToUTF8(title).c_str(),
             static_cast<long>(startTime), static_cast<long>(endTime));
  return false;
}
