// Screens of the small node contents per skin (Day and Night): a
// hyperlink, an alarm and a calendar event, each fitted into a node-sized
// frame as a map node's content child holds it, probed for the icon left
// of the text and the contents' colours, and saved. Open them and look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUITextWithIcon.h"
#include "support/SheetHarness.h"

namespace {

using ImageProbe::Picture;

// A node's content child: a rounded frame in the skin's list colour with
// the content drawn inside; it takes the content's size when the content
// fits itself.
class NodeFrame : public TestControl {
 public:
  NodeFrame() : TestControl(29) {}
  void Draw(RRectF& rect, float scale) override {
    const RRectF own = ControlRectIn(*this, rect, scale);
    path.vecPoints.clear();
    path.bFill = true;
    path.bDrawLine = true;
    path.fLineWidth = 2;
    path.cFillColor = SkinContent();
    path.cLineColor = SkinAccent();
    path.AddRoundRect({0, 0}, {iWidth, iHeight}, 12);
    path.SetFade(false);
    path.Draw(own, scale);
    RRectF inner = own;
    for (int i = 0; i < GetChildCount(); ++i) GetChild(i)->Draw(inner, scale);
  }
  RSpritePath path;
};

class NodeContentsTest : public SheetHarness {
 protected:
  NodeContentsTest() {
    sheetWidth = 700;
    sheetHeight = 420;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored"}));
    if (const char* tz = std::getenv("TZ")) savedTz = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    SheetHarness::TearDown();
    if (savedTz) {
      setenv("TZ", savedTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  // The content in a frame at (x, y), fitted with margins of 12.
  NodeFrame* Frame(RGUIControl* content, float x, float y) {
    auto* frame = new NodeFrame();
    frame->SetPosition(x, y);
    root->AddChild(frame);
    frame->AddChild(content);
    content->SetMarginsAll(12);
    content->Update();
    content->FitToContent();
    return frame;
  }

  static RRectF Rect(const RGUIControl* frame) {
    return {frame->iRelativeY, frame->iRelativeX, frame->iRelativeY + frame->iHeight,
            frame->iRelativeX + frame->iWidth};
  }
  // The left part of a frame, where the icon stands (margin plus one line
  // height), and the rest, where the text stands.
  static RRectF IconPart(const RRectF& r, float line) {
    return {r.top + 12, r.left + 12, r.top + 12 + line, r.left + 12 + line};
  }
  static RRectF TextPart(const RRectF& r, float line) {
    return {r.top + 12, r.left + 12 + line * 1.25f, r.bottom - 12, r.right - 12};
  }

  std::optional<std::string> savedTz;
};

TEST_F(NodeContentsTest, HyperlinkAlarmAndCalendarEventInNodes) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();

    auto* link = new RGUIHyperLink(true);
    link->SetText(u"Tarlen home page");
    link->SetLink(u"https://tarlen.example/");
    NodeFrame* linkFrame = Frame(link, 40, 40);

    auto* alarm = new RGUIAlarm(true);
    alarm->SetText(u"Call the printer");
    alarm->SetTime(1583399100);
    NodeFrame* alarmFrame = Frame(alarm, 40, 150);

    auto* event = new RGUICalendarEvent(true);
    event->SetText(u"Design review");
    event->SetStartTime(1583399100);
    event->SetEndTime(1583485500);
    NodeFrame* eventFrame = Frame(event, 40, 260);

    Settle(10);
    const Picture sheet = DrawSheet({}, 30);
    Save(sheet, "node_contents_" + name);

    // Each frame took its content's size.
    for (NodeFrame* frame : {linkFrame, alarmFrame, eventFrame}) {
      RGUIControl* content = frame->GetChild(0);
      EXPECT_FLOAT_EQ(frame->iWidth, content->GetContentWidth());
      EXPECT_GT(frame->iWidth, 200);
    }
    EXPECT_FLOAT_EQ(eventFrame->iHeight, event->GetContentHeight());

    struct Probe {
      const char* what;
      RGUIControl* content;
      RColorRGBA icon;  // tint of the icon (the link's icon has its own colours)
      RColorRGBA text;
    };
    const float line = link->GetTextHeight();
    const Probe probes[] = {
        {"hyperlink", linkFrame, {0, 0, 0, 0}, link->GetLinkColor()},
        {"alarm", alarmFrame, {221, 51, 51, 255}, {221, 51, 51, 255}},
        {"calendar event", eventFrame, {51, 51, 221, 255}, event->GetLine(0)->GetTextColor()},
    };
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.what);
      const RRectF r = Rect(p.content);
      // The text in its colour right of the icon, nothing of it left.
      EXPECT_GT(CountNear(sheet, TextPart(r, line), p.text, 40), 60);
      const RRectF icon = IconPart(r, line);
      const int iconArea = int(line * line);
      if (p.icon.a != 0) {
        // A thin line drawing in the tint.
        EXPECT_GT(CountNear(sheet, icon, p.icon, 60), 15);
      } else {
        // Some picture stands there on the frame's fill.
        EXPECT_LT(CountNear(sheet, icon, SkinContent(), 8), iconArea * 9 / 10);
      }
    }
    // The two small time lines under the title, within the frame.
    const RRectF er = Rect(eventFrame);
    const RRectF lines{er.top + 12 + line, er.left + 12 + line * 1.25f, er.bottom - 12,
                       er.right - 12};
    const int linesArea = int((lines.bottom - lines.top) * (lines.right - lines.left));
    EXPECT_GT(linesArea - CountNear(sheet, lines, SkinContent(), 30), 300);
  }
}

}  // namespace
