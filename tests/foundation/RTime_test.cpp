/*
 * Checks the clock readings and date texts of RTime against the system clock and known moments.
 * Tests that depend on a zone hold a ScopedTimeZone while they format, so the machine's own zone
 * does not matter. Where the real clock is read a range is accepted; the UTC test replaces the
 * clock through SetNowFunction.
 */
#include "foundation/RTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "foundation/RStringUtils.h"
#include "support/ScopedTimeZone.h"


TEST(RTime, ClocksAgree) {
  const int64_t before = time(nullptr);
  const int64_t now = RTime::Now();
  const int64_t micros = RTime::GetMicroseconds();
  const std::string text = RTime::NowAsText();
  // time() reads a coarse clock that may still show the last second
  // when a finer one has passed into the next.
  const int64_t after = time(nullptr) + 1;
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  EXPECT_GE(micros / 1000000, before);
  EXPECT_LE(micros / 1000000, after);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_GE(std::stoll(text), before);
  EXPECT_LE(std::stoll(text), after);
  const std::string wide = RStringUtils::ToUTF8(RTime::NowAsWText());
  EXPECT_GE(std::stoll(wide), before);
}

TEST(RTime, FormatTimeUsesLocalTime) {
  {
    ScopedTimeZone utc("UTC0");
    // 86400 + 3661 is one day plus one hour, one minute and one second, so each field shows a
    // known value.
    EXPECT_EQ(RTime::FormatTime(86400 + 3661, u"%Y-%m-%d %H:%M:%S"), u"1970-01-02 01:01:01");
    EXPECT_EQ(RTime::FormatTime(0, u"%b %d, %Y %I:%M%p"), u"Jan 01, 1970 12:00AM");
  }
  ScopedTimeZone est("EST5");
  // EST5 lies five hours behind UTC, so moment zero is 19:00 on the day before.
  EXPECT_EQ(RTime::FormatTime(0, u"%Y-%m-%d %H"), u"1969-12-31 19");
}

TEST(RTime, FormatKeepsUnicodeAndRefusesWhatDoesNotFit) {
  ScopedTimeZone utc("UTC0");
  EXPECT_EQ(RTime::FormatTime(0, u"%Y\u5e74 \u00e9t\u00e9"), u"1970\u5e74 \u00e9t\u00e9");
  EXPECT_EQ(RTime::FormatTime(0, std::u16string(511, u'x')), std::u16string(511, u'x'));
  // 511 units are the most that fit; one more gives empty text, not a shortened one.
  EXPECT_EQ(RTime::FormatTime(0, std::u16string(512, u'x')), u"");
  // The year of this moment does not fit the int in struct tm, so no calendar date can be made.
  EXPECT_EQ(RTime::FormatTime(std::numeric_limits<int64_t>::max(), u"%Y"), u"");
  EXPECT_EQ(RTime::FormatTime(0, u""), u"");
}

TEST(RTime, FormatNowGivesTheCurrentLocalDate) {
  ScopedTimeZone utc("UTC0");
  const time_t t = time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  const std::u16string year = RTime::FormatNow("%Y");
  // Allow for a new year starting between the two reads.
  EXPECT_TRUE(year == RStringUtils::ToUTF16(std::to_string(local.tm_year + 1900)) ||
              year == RStringUtils::ToUTF16(std::to_string(local.tm_year + 1901)));
}

TEST(RTime, CalendarHooksAnswerFalse) {
  EXPECT_FALSE(RTime::LaunchCreateCalendarEventIntent(u"Meeting", 1000, 2000));
  EXPECT_FALSE(RTime::LaunchEditCalendarEventIntent(u"id-1", u"Meeting", 1000, 2000));
}

TEST(RTime, UtcFormsIgnoreTheZone) {
  // POSIX zone strings count westward, so "-5:45" is ahead of UTC.
  for (const char* zone : {"UTC0", "<+0545>-5:45", "EST5EDT"}) {
    ScopedTimeZone tz(zone);
    SCOPED_TRACE(zone);
    EXPECT_EQ(RTime::FormatTimeUtc(86400 + 3661, u"%Y-%m-%dT%H:%M:%SZ"), u"1970-01-02T01:01:01Z");
    RTime::SetNowFunction([]() -> int64_t { return 1700000000; });
    EXPECT_EQ(RTime::FormatNowUtc("%Y-%m-%dT%H:%M:%SZ"), u"2023-11-14T22:13:20Z");
    // The replacement is static and would otherwise outlast this test.
    RTime::SetNowFunction(nullptr);
  }
}
