// A calendar event in a map node: the event record handed back to it
// marks the map changed (modified and due for the timed copy); without a
// record the map stays as it was.
#include <gtest/gtest.h>

#include "gui/content/RCalendarEventRecord.h"
#include "gui/content/RGUICalendarEvent.h"
#include "tests/vevomap/document/MapTestSupport.h"

namespace {

class CalendarEventInMapTest : public MapTest {};

TEST_F(CalendarEventInMapTest, EventRecordMarksTheMapChanged) {
  struct Case {
    const char* name;
    bool record;
  };
  for (const Case& c : {Case{"with a record", true}, Case{"without a record", false}}) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    auto* event = new RGUICalendarEvent(true);
    auto* child = new RGUIVevoMapNodeChild(event, editor, true);
    node->AddChild(child);
    child->SetEditor(editor);
    ASSERT_EQ(event->GetParent(), child);
    editor->SetModified(false);
    editor->ClearAutoSavePending();

    RCalendarEventRecord record{u"cal-7", u"Dentist", 1608069600, 1608073200};
    EXPECT_TRUE(event->OnCommand(RGUICalendarEvent::kEventUpdatedId, nullptr, nullptr,
                                 c.record ? &record : nullptr));
    EXPECT_EQ(editor->IsModified(), c.record);
    EXPECT_EQ(editor->IsAutoSavePending(), c.record);
    EXPECT_EQ(event->GetStartTime() == 1608069600, c.record);
  }
}

}  // namespace
