// The composite contents of this folder: which links a hyperlink opens
// (and how they reach the desktop's opener), the text forwarding of the
// hyperlink, alarm and calendar event, their draw gates, the grid view's
// construction and background members, the text-with-icon members the
// colour picker uses, and the factory rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIGridView.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "platform/PlatformShell.h"

namespace {

// Runs the content controls under the widget fixture's root with the platform launcher swapped for
// a lambda that records each argument list and reports success, so a test can read what would have
// been started without starting it. Tests build controls, add them to the root, drive them by
// direct calls or by simulated presses and releases, and read the results back from the controls,
// their parts or the recorded launches. The recording lives in the fixture and the lambda holds a
// pointer to it, so the launcher is cleared before the base teardown.
class CompositesTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    Platform::SetLauncher(nullptr);
    WidgetTest::TearDown();
  }
  std::vector<std::vector<std::string>> launched;
};

TEST_F(CompositesTest, HyperlinkOpensOnlyWebAndMailLinks) {
  struct Case {
    std::u16string link;
    bool opens;
    std::string argument;
  };
  const Case cases[] = {
      {u"https://x.org/a b", true, "https://x.org/a b"},
      {u"http://x.org/?q=1&r=2", true, "http://x.org/?q=1&r=2"},
      {u"mailto:a@b.c", true, "mailto:a@b.c"},
      {u"MAILTO:a@b.c", true, "MAILTO:a@b.c"},
      {u"www.x.org", true, "http://www.x.org"},
      {u"x.org:8080/p", true, "http://x.org:8080/p"},
      {u"file:///etc/passwd", false, ""},
      {u"javascript:alert(1)", false, ""},
      {u"smb://h/s", false, ""},
      {u"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.argument));
    // The recording is shared by the rows; left uncleared, the second link that opens would find
    // two entries and fail the size check.
    launched.clear();
    auto* link = new RGUIHyperLink(true);
    root->AddChild(link);
    link->SetLink(c.link);
    RRectF rect = ::GetScreenRect();
    EXPECT_EQ(link->OnClick(rect, 1, 0, 0), c.opens);
    if (c.opens) {
      // This has to stop the test on failure, because the next check reads element 0.
      ASSERT_EQ(launched.size(), 1u);
      // One argument, exactly as typed (or with "http://" in front).
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.argument}));
    } else {
      EXPECT_TRUE(launched.empty());
    }
    link->DeleteLater();
  }
}

TEST_F(CompositesTest, HyperlinkReleaseOpensThroughTheSameCheck) {
  auto* link = new RGUIHyperLink(true);
  link->SetPosition(100, 100);
  link->SetSize(300, 60);
  root->AddChild(link);
  // The link covers x 100 to 400 and y 100 to 160, so a press and release at (150, 120) both land
  // on it and only the target decides whether something is launched.
  for (const auto& [target, count] :
       std::vector<std::pair<std::u16string, size_t>>{{u"https://x.org", 1}, {u"file:///a", 0}}) {
    launched.clear();
    link->SetLink(target);
    Press(150, 120);
    Release(150, 120);
    EXPECT_EQ(launched.size(), count);
  }
  // A release that ends a press outside goes to the base handling.
  launched.clear();
  link->SetLink(u"https://x.org");
  // The target is one that opens and the release lands on the link, so an empty recording can only
  // come from the press having started at (600, 500).
  Press(600, 500);
  Release(150, 120);
  EXPECT_TRUE(launched.empty());
}

TEST_F(CompositesTest, SameTextIsRefusedButTheLinkLookStays) {
  auto* link = new RGUIHyperLink(true);
  root->AddChild(link);
  EXPECT_FALSE(link->SetText(nullptr));
  EXPECT_TRUE(link->SetText(u"Tarlen"));
  RGUITextWithIcon* label = link->GetLabelControl();
  // The label is changed behind the link's back. The repeated SetText below returns false and asks
  // for no layout, yet it must still put the underline and the link colour back.
  label->SetUnderline(false);
  label->SetTextColor({1, 2, 3, 255});
  link->bNeedsLayout = false;
  EXPECT_FALSE(link->SetText(u"Tarlen"));
  EXPECT_FALSE(link->bNeedsLayout);
  EXPECT_TRUE(label->GetUnderline());
  EXPECT_EQ(label->GetTextColor(), link->GetLinkColor());

  // The alarm and the calendar event refuse the shown text too.
  auto* alarm = new RGUIAlarm(true);
  auto* event = new RGUICalendarEvent(true);
  root->AddChild(alarm);
  root->AddChild(event);
  for (RGUIControl* c : {static_cast<RGUIControl*>(alarm), static_cast<RGUIControl*>(event)}) {
    EXPECT_TRUE(c->SetText(u"Note"));
    // Setting the text may have asked for a layout, so the flag is cleared by hand; if it is set
    // afterwards, the refused call did it.
    c->bNeedsLayout = false;
    EXPECT_FALSE(c->SetText(u"Note"));
    EXPECT_FALSE(c->bNeedsLayout);
    EXPECT_EQ(std::u16string(c->GetText()), u"Note");
  }
}

TEST_F(CompositesTest, TextPropertiesReachTheParts) {
  auto* event = new RGUICalendarEvent(false);
  root->AddChild(event);
  // The first line takes the full height and the other two take half of it: 30 gives 30, 15 and
  // 15.
  event->SetTextHeight(30);
  EXPECT_FLOAT_EQ(event->GetLine(0)->GetTextHeight(), 30);
  EXPECT_FLOAT_EQ(event->GetLine(1)->GetTextHeight(), 15);
  EXPECT_FLOAT_EQ(event->GetLine(2)->GetTextHeight(), 15);
  const RColorRGBA red(200, 10, 10, 180);
  event->SetTextColor(red);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(event->GetLine(i)->GetTextColor(), red);
  event->SetBold(true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(event->GetLine(i)->GetBold());
  event->AddUserChanges(4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(event->GetLine(i)->HasUserChange(4));

  auto* link = new RGUIHyperLink(false);
  root->AddChild(link);
  link->SetTextColor(red);
  EXPECT_EQ(link->GetTextColor(), red);
  EXPECT_EQ(link->GetLabelControl()->GetTextColor(), red);
  link->SetTextHeight(40);
  EXPECT_FLOAT_EQ(link->GetLabelControl()->GetTextHeight(), 40);

  auto* alarm = new RGUIAlarm(false);
  root->AddChild(alarm);
  alarm->SetItalic(true);
  EXPECT_TRUE(alarm->GetLabelControl()->GetItalic());
  alarm->SetTextColor(red);
  EXPECT_EQ(alarm->GetLabelControl()->GetTextColor(), red);
  // The alarm's icon is tinted with the text colour as well; the red channel, 200, stands for it
  // here.
  EXPECT_EQ(alarm->GetIconSprite().cDiffuse.r, 200);
}

TEST_F(CompositesTest, DrawGatesAndVisibility) {
  auto* link = new RGUIHyperLink(true);
  root->AddChild(link);
  // Hiding hides the icon after the control.
  link->SetVisible(false);
  EXPECT_FALSE(link->GetIconSprite().IsVisible());
  EXPECT_FALSE(link->GetLabelControl()->bVisible);
  // Shown while the label still is.
  link->GetLabelControl()->SetVisible(true);
  // The link itself is still hidden at this point, so being shown follows from the label alone.
  // Below, the label is hidden and its fade switched off before the link stops counting as shown.
  EXPECT_TRUE(link->IsShown());
  link->GetLabelControl()->SetVisible(false);
  link->GetLabelControl()->SetFade(false);
  EXPECT_FALSE(link->IsShown());

  // A hidden grid leaves its header sprite alone.
  auto* grid = new RGUIGridView(false);
  root->AddChild(grid);
  // Read before hiding, so the comparison holds whichever state the header sprite starts in.
  const bool headerVisible = grid->GetHeaderSprite().IsVisible();
  grid->SetVisible(false);
  EXPECT_EQ(grid->GetHeaderSprite().IsVisible(), headerVisible);
  EXPECT_FALSE(grid->GetBackgroundSprite().IsVisible());
  EXPECT_FALSE(grid->GetFramePath().IsVisible());
}

TEST_F(CompositesTest, AlarmAndCalendarEventCommandsAndTimes) {
  auto* alarm = new RGUIAlarm(true);
  root->AddChild(alarm);
  RRectF rect = ::GetScreenRect();
  // With no time set the click is refused. After -5 it is taken, so a negative time counts as set.
  EXPECT_FALSE(alarm->OnClick(rect, 1, 0, 0));
  alarm->SetTime(-5);
  EXPECT_EQ(alarm->GetTime(), -5);
  EXPECT_TRUE(alarm->OnClick(rect, 1, 0, 0));
  // A time above 32 bits survives its element.
  std::unique_ptr<RXMLTag> tag(alarm->SaveXml());
  // 8589934593 is 2^33 + 1, which would come back as 1 if cut to 32 bits. It is written into the
  // element directly so that the reading side is what gets tested.
  tag->SetAttributeUTF8(u"lTime", "8589934593");
  auto* copy = new RGUIAlarm(true);
  root->AddChild(copy);
  EXPECT_TRUE(copy->LoadXml(tag.get()));
  EXPECT_EQ(copy->GetTime(), 8589934593LL);

  auto* event = new RGUICalendarEvent(true);
  root->AddChild(event);
  // A new event spans one day, 86400 seconds, and already accepts a click.
  EXPECT_EQ(event->GetEndTime() - event->GetStartTime(), 86400);
  EXPECT_TRUE(event->OnClick(rect, 1, 0, 0));
  // Its element keeps the title and both times; the lines are rebuilt.
  event->SetText(u"Meeting");
  event->SetStartTime(1583399100);
  event->SetEndTime(1583485500);
  std::unique_ptr<RXMLTag> saved(event->SaveXml());
  auto* loaded = new RGUICalendarEvent(true);
  root->AddChild(loaded);
  EXPECT_TRUE(loaded->LoadXml(saved.get()));
  EXPECT_EQ(std::u16string(loaded->GetText()), u"Meeting");
  EXPECT_EQ(loaded->GetStartTime(), 1583399100);
  EXPECT_EQ(loaded->GetEndTime(), 1583485500);
  // The expected text comes from the control's own formatter, so this checks that the loaded start
  // time reached the line, not how a time is worded.
  EXPECT_EQ(std::u16string(loaded->GetLine(1)->GetText()),
            RGUICalendarEvent::FormatTimeLine(u"Start: ", 1583399100));
  // Without the times: both 0, and a click is not taken.
  RXMLTag bare(u"CalendarEvent");
  // This control still holds the times loaded above, so the zero shows that loading resets a
  // missing time instead of keeping the old one.
  EXPECT_TRUE(loaded->LoadXml(&bare));
  EXPECT_EQ(loaded->GetStartTime(), 0);
  RRectF r2 = ::GetScreenRect();
  EXPECT_FALSE(loaded->OnClick(r2, 1, 0, 0));
  // The end time is still set here; a start of 0 is enough to refuse the click.
  event->SetStartTime(0);
  EXPECT_FALSE(event->OnClick(rect, 1, 0, 0));
}

TEST_F(CompositesTest, GridViewConstructionAndBackground) {
  auto* grid = new RGUIGridView(false);
  root->AddChild(grid);
  EXPECT_FLOAT_EQ(grid->iWidth, 200);
  EXPECT_FLOAT_EQ(grid->iHeight, 100);
  ASSERT_NE(grid->GetVerticalScrollBar(), nullptr);
  ASSERT_NE(grid->GetHorizontalScrollBar(), nullptr);
  EXPECT_EQ(grid->GetHorizontalScrollBar()->ctControlType, 9);
  EXPECT_FALSE(grid->GetVerticalScrollBar()->bVisible);
  EXPECT_FALSE(grid->GetHorizontalScrollBar()->bVisible);
  EXPECT_EQ(grid->GetVerticalScrollBar()->GetParent(), grid);
  EXPECT_EQ(grid->GetChildCount(), 0);  // the bars are not columns
  EXPECT_FALSE(grid->IsScrollable());
  EXPECT_EQ(grid->commandReceiver, grid);
  EXPECT_TRUE(grid->OnCommand(RGUIGridView::kVerticalBarId, nullptr, nullptr, nullptr));
  EXPECT_FALSE(grid->OnCommand(5, nullptr, nullptr, nullptr));

  // The path is split at its last slash into group and name, and the extension is dropped. The
  // image goes to the background sprite, and sCurrentResource stays empty.
  grid->SetCurrentResource(u"GUI/Misc/WhitePixel.png");
  EXPECT_EQ(grid->GetBackgroundSprite().GetAnimationGroupName(), u"GUI/Misc");
  EXPECT_EQ(grid->GetBackgroundSprite().GetAnimationName(), u"WhitePixel");
  EXPECT_TRUE(grid->sCurrentResource.empty());
  const RColorRGBA teal(10, 120, 130, 200);
  grid->SetColor(teal);
  EXPECT_EQ(grid->GetColor(), teal);
  EXPECT_EQ(grid->GetStoredBackgroundColor(), teal);
}

TEST_F(CompositesTest, TextWithIconMembersAndFactoryRows) {
  auto* label = new RGUITextWithIcon(true);
  root->AddChild(label);
  label->SetIconImage(u"Icons/Simple/64x64/Alarm");
  EXPECT_EQ(label->GetIconName(), u"Icons/Simple/64x64/Alarm");
  EXPECT_EQ(label->GetIconPosition(), 0);
  label->SetIconSize(12, 14);
  EXPECT_FLOAT_EQ(label->GetIconWidth(), 12);
  EXPECT_FLOAT_EQ(label->GetIconHeight(), 14);

  // Each type number must give a control that reports the same number, and so must its clone.
  // Neither is added to the root, so both are queued for deletion here.
  for (int type : {15, 17, 40, 63, 64}) {
    RGUIControl* made = CreateControlByType(type, true);
    ASSERT_NE(made, nullptr) << type;
    EXPECT_EQ(made->ctControlType, type);
    RGUIControl* clone = RGUIControl::Clone(made);
    ASSERT_NE(clone, nullptr) << type;
    EXPECT_EQ(clone->ctControlType, type);
    clone->DeleteLater();
    made->DeleteLater();
  }
}

}  // namespace
