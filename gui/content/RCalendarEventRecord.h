#pragma once
// RCalendarEventRecord: one event of a system calendar as the calendar
// event content takes it back (the payload of its command 100): the
// calendar's identifier, the title and the two times in seconds since
// 1970-01-01 00:00 UTC. A plain value.
#include <cstdint>
#include <string>

struct RCalendarEventRecord {
  std::u16string sID;
  std::u16string sTitle;
  int64_t tTimeStart = 0;
  int64_t tTimeEnd = 0;
};
