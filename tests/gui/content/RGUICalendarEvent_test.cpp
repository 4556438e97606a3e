// The calendar event and the alarm as a map carries them: the time lines
// in local time, the event record handed back with command 100 (and the
// map marked changed through the owners), the style applied to the three
// lines, and the alarm time through its element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RCalendarEventRecord.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

std::string LineText(const RGUICalendarEvent* event, int line) {
  const char16_t* text = event->GetLine(line)->GetText();
  return text ? RStringUtils::ToUTF8(std::u16string(text)) : std::string();
}

// A document editor as the map's tree has one: editor, canvas, node,
// node content child, content.
class FakeMapEditor : public TestControl {
 public:
  FakeMapEditor() : TestControl(27) {}
  // This override is what tells the editor apart from the plain TestControl owners between it and
  // the event.
  bool IsDocumentEditor() const override { return true; }
};

// The fixture changes two things that outlive a single test object: the TZ variable of the process
// and the static list behind Marked(). SetUp therefore puts both into a known state, and TearDown
// gives the time zone back.
class CalendarEventTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    // Times show in local time: pin it.
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    // The old value was copied into savedTz first, because the pointer from getenv may no longer
    // hold it once the variable is overwritten. The 1 makes setenv replace an existing value.
    setenv("TZ", "UTC", 1);
    // The C library keeps its own copy of the zone, so it has to read TZ again after each change.
    tzset();
    Marked().clear();
    RGuiHooks::Table hooks;
    // The hook records which control it is called with, so a test can check the receiver as well
    // as the number of calls. It captures nothing and reaches the list through the static
    // Marked().
    hooks.markDocumentChanged = [](RGUIControl* editor) { Marked().push_back(editor); };
    RGuiHooks::Install(hooks);
  }
  void TearDown() override {
    // No saved value means TZ was not set at all. It is then removed, since an empty TZ is not the
    // same as an absent one.
    if (savedTz) {
      setenv("TZ", savedTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    WidgetTest::TearDown();
  }
  // A function-local static gives the hook a list it can reach without a fixture pointer. It keeps
  // its content between tests, which is why SetUp clears it.
  static std::vector<RGUIControl*>& Marked() {
    static std::vector<RGUIControl*> marked;
    return marked;
  }

  std::optional<std::string> savedTz;
};

TEST_F(CalendarEventTest, TimeLinesInLocalTime) {
  struct Case {
    int64_t time;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      // Day and hour lose their leading zero, minutes keep theirs.
      {1583399100, "Start: Mar 5, 2020 9:05 am", "End: Mar 5, 2020 9:05 am"},
      {1583835000, "Start: Mar 10, 2020 10:10 am", "End: Mar 10, 2020 10:10 am"},
      {1583409600, "Start: Mar 5, 2020 12:00 pm", "End: Mar 5, 2020 12:00 pm"},
      {1608069600, "Start: Dec 15, 2020 10:00 pm", "End: Dec 15, 2020 10:00 pm"},
      {0, "Start: Jan 1, 1970 12:00 am", "End: Jan 1, 1970 12:00 am"},
      // Beyond 32 bits.
      {4102444800, "Start: Jan 1, 2100 12:00 am", "End: Jan 1, 2100 12:00 am"},
  };
  auto* event = new RGUICalendarEvent(true);
  root->AddChild(event);
  // Both setters get the same time, so the two lines may differ only in their prefix. For example
  // 1583399100 is 32700 seconds past midnight UTC on Mar 5, 2020, which gives 9:05 am, while 43200
  // seconds past it gives 12:00 pm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    event->SetStartTime(c.time);
    event->SetEndTime(c.time);
    EXPECT_EQ(LineText(event, 1), c.start);
    EXPECT_EQ(LineText(event, 2), c.end);
  }
  // A new event lasts one day; an element without times shows 1970.
  auto* fresh = new RGUICalendarEvent(true);
  root->AddChild(fresh);
  EXPECT_EQ(fresh->GetEndTime() - fresh->GetStartTime(), 86400);
  // The expected end line is built from the event's own start, so the check holds whatever time a
  // new event begins with.
  const int64_t dayLater = fresh->GetStartTime() + 86400;
  EXPECT_EQ(LineText(fresh, 2),
            RStringUtils::ToUTF8(RGUICalendarEvent::FormatTimeLine(u"End: ", dayLater)));
  RXMLTag bare(u"CalendarEvent");
  // The event already has times here, so this also shows that a missing time is read as 0 and does
  // not leave the earlier value standing.
  ASSERT_TRUE(fresh->LoadXml(&bare));
  EXPECT_EQ(LineText(fresh, 1), "Start: Jan 1, 1970 12:00 am");
  EXPECT_EQ(LineText(fresh, 2), "End: Jan 1, 1970 12:00 am");
}

TEST_F(CalendarEventTest, EventRecordOfCommand100) {
  struct Case {
    const char* name;
    bool payload;
    bool inMap;
  };
  const Case cases[] = {
      {"record, event in a map", true, true},
      {"record, loose event", true, false},
      {"no record, event in a map", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Marked().clear();
    auto* editor = new FakeMapEditor();
    auto* canvas = new TestControl();
    auto* node = new TestControl(28);
    auto* wrapper = new TestControl(29);
    root->AddChild(editor);
    editor->AddChild(canvas);
    canvas->AddChild(node);
    node->AddChild(wrapper);
    auto* event = new RGUICalendarEvent(true);
    if (c.inMap) {
      // Here the event has the editor four levels above it: wrapper, node, canvas, editor. The
      // loose event has only the root above it and so finds no document to mark.
      wrapper->AddChild(event);
    } else {
      root->AddChild(event);
    }
    // These setters run after the list was cleared and after the event joined its tree. The exact
    // comparison with the list further down thus also proves that they do not mark the map
    // themselves.
    event->SetText(u"Before");
    event->SetStartTime(1583399100);
    event->SetEndTime(1583485500);

    RCalendarEventRecord record{u"cal-42", u"Dentist", 1608069600, 1608073200};
    // The command counts as handled even without a record; the null payload only means that
    // nothing is taken over.
    EXPECT_TRUE(event->OnCommand(RGUICalendarEvent::kEventUpdatedId, nullptr, nullptr,
                                 c.payload ? &record : nullptr));
    if (c.payload) {
      EXPECT_EQ(event->GetID(), u"cal-42");
      EXPECT_EQ(std::u16string(event->GetText()), u"Dentist");
      EXPECT_EQ(event->GetStartTime(), 1608069600);
      EXPECT_EQ(event->GetEndTime(), 1608073200);
      EXPECT_EQ(LineText(event, 2), "End: Dec 15, 2020 11:00 pm");
    } else {
      EXPECT_TRUE(event->GetID().empty());
      EXPECT_EQ(std::u16string(event->GetText()), u"Before");
      EXPECT_EQ(event->GetStartTime(), 1583399100);
    }
    const bool marks = c.payload && c.inMap;
    // Comparing whole vectors checks the count too: one record must mark the editor exactly once,
    // and a missing record or a loose event must mark nothing.
    EXPECT_EQ(Marked(), marks ? std::vector<RGUIControl*>{editor} : std::vector<RGUIControl*>{});
    // The other ids of the system calendar change nothing; others are not
    // the event's.
    const std::u16string title = event->GetText();
    // The record is passed along on purpose: ids 101 to 105 are answered with true but must
    // neither apply it nor mark the map again.
    for (int id = 101; id <= 105; ++id) {
      EXPECT_TRUE(event->OnCommand(id, nullptr, nullptr, &record)) << id;
    }
    // 99 and 106 lie directly outside the handled range of 100 to 105, so they catch a bound that
    // is off by one.
    for (int id : {99, 106}) EXPECT_FALSE(event->OnCommand(id, nullptr, nullptr, &record)) << id;
    EXPECT_EQ(std::u16string(event->GetText()), title);
    EXPECT_EQ(Marked().size(), marks ? 1u : 0u);
    root->RemoveChild(editor);
    editor->DeleteLater();
    event->DeleteLater();
  }
}

TEST_F(CalendarEventTest, StyleReachesAllThreeLines) {
  auto* event = new RGUICalendarEvent(false);
  root->AddChild(event);
  RFont::RFontStyleInfo style;
  style.fontName = u"LiberationSerif";
  style.bold = true;
  style.italic = true;
  style.underline = true;
  style.strikeOut = false;
  style.color = {200, 20, 40, 230};
  style.alignment = 1;
  style.height = 30;
  event->SetFontStyleInfo(style);
  // The first line takes the full style height and the two time lines half of it: 30, then 30 / 2
  // = 15 each.
  const float heights[] = {30, 15, 15};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RGUITextWithIcon* line = event->GetLine(i);
    EXPECT_FLOAT_EQ(line->GetTextHeight(), heights[i]);
    EXPECT_EQ(line->GetTextColor(), style.color);
    EXPECT_TRUE(line->GetBold());
    EXPECT_TRUE(line->GetItalic());
    EXPECT_TRUE(line->GetUnderline());
    EXPECT_EQ(std::u16string(line->GetFontName()), u"LiberationSerif");
    EXPECT_EQ(line->GetAlignment(), 1);
  }
  // The style read back reports the full height of 30, not the halved one of the time lines, so
  // reading and setting it again would not shrink the text.
  const RFont::RFontStyleInfo read = event->GetFontStyleInfo();
  EXPECT_FLOAT_EQ(read.height, 30);
  EXPECT_EQ(read.color, style.color);
  EXPECT_EQ(read.fontName, u"LiberationSerif");
  EXPECT_TRUE(read.bold && read.italic && read.underline && !read.strikeOut);
  EXPECT_EQ(read.alignment, 1);
  // Content height: margins and the three lines.
  event->SetMargins(2, 3, 4, 5);
  // Only the first and third margins add to the height: 2 + 4 + 30 + 15 + 15 = 66. The margins 3
  // and 5 do not count.
  EXPECT_FLOAT_EQ(event->GetContentHeight(), 2 + 4 + 30 + 15 + 15);
}

TEST_F(CalendarEventTest, AlarmTimeThroughItsElement) {
  struct Case {
    const char* name;
    const char* attribute;  // null: no "lTime"
    int64_t time;
  };
  // 8589934593 is 2^33 + 1 and would become 1 if cut to 32 bits. 18446744073709551615 is 2^64 - 1,
  // whose bits read as a signed 64-bit number are -1.
  const Case cases[] = {
      {"above 32 bits", "8589934593", 8589934593LL},
      {"all bits", "18446744073709551615", -1},
      {"missing", nullptr, 0},
      {"not a number", "soon", 0},
  };
  auto* alarm = new RGUIAlarm(true);
  root->AddChild(alarm);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no case expects: if loading skipped a missing or unreadable "lTime", 77 would
    // remain and the check for 0 would fail.
    alarm->SetTime(77);
    std::unique_ptr<RXMLTag> saved(alarm->SaveXml());
    // The label's element under an "Alarm" element with only the case's
    // "lTime".
    auto tag = std::make_unique<RXMLTag>(u"Alarm");
    RXMLTag* label = saved->GetChildAt(0);
    // The label is detached before it gets its new parent, as each of the two elements is held by
    // its own unique_ptr and must not share a child.
    saved->RemoveChild(label);
    tag->AddChild(label);
    if (c.attribute) tag->SetAttributeUTF8(u"lTime", c.attribute);
    ASSERT_TRUE(alarm->LoadXml(tag.get()));
    EXPECT_EQ(alarm->GetTime(), c.time);
    RRectF rect = ::GetScreenRect();
    // The click is taken only when a time is set. Zero stands for no alarm, while -1 is a time
    // like others.
    EXPECT_EQ(alarm->OnClick(rect, 1, 0, 0), c.time != 0);
    // What it reads, it writes back unchanged.
    std::unique_ptr<RXMLTag> again(alarm->SaveXml());
    auto* copy = new RGUIAlarm(true);
    root->AddChild(copy);
    ASSERT_TRUE(copy->LoadXml(again.get()));
    EXPECT_EQ(copy->GetTime(), c.time);
    copy->DeleteLater();
  }
  // A negative 32-bit time is sign-extended.
  alarm->SetTime(-5);
  EXPECT_EQ(alarm->GetTime(), -5);
}

}  // namespace
