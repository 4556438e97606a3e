// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the log slide-in docked at the bottom of the sheet with its
// lines, its close and clear buttons.
#include <gtest/gtest.h>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIListView.h"
#include "gui/widgets/RGUILogBox.h"
#include "gui/widgets/RGUILogBoxSlideIn.h"
#include "support/SheetHarness.h"

namespace {

using ImageProbe::Picture;

class LogBoxSheet : public SheetHarness {};

TEST_F(LogBoxSheet, TheLogSlideInShowsItsLinesAndButtonsAtTheBottom) {
  // The list's scroll bar.
  ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Default"}));
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* slideIn = new RGUILogBoxSlideIn(true);
    // On the root, at the origin of the sheet, as the shell's screen.
    root->AddChild(slideIn);
    slideIn->ApplySkin();
    slideIn->AddText(u"Opening \"Garden plans.nodl\"\r\nReading 42 nodes\n");
    for (int i = 1; i <= 14; ++i) {
      slideIn->AddLine(u"Copied image " + RStringUtils::Int64ToString(i) + u" of 14");
    }
    slideIn->AddLine(u"Saved \"Garden plans.nodl\"");
    slideIn->ShowSlideIn(false);
    slideIn->SetPosition(slideIn->GetTargetX(), slideIn->GetTargetY());
    slideIn->SetFade(false);
    for (int i = 0; i < 4; ++i) {
      slideIn->InvalidateAll(true);
      slideIn->Tick();
    }
    ASSERT_FLOAT_EQ(slideIn->iRelativeY, kSheetHeight - 300);
    ASSERT_FLOAT_EQ(slideIn->iWidth, kSheetWidth);
    // The newest line is in view.
    RGUIListView* list = slideIn->GetLogBox()->GetList();
    EXPECT_EQ(list->GetLastVisible(), list->GetItemCount() - 1);

    const Picture p = DrawSheet({}, 3);

    // Above the slide-in the sheet's background stays.
    EXPECT_GT(CountNear(p, {300, 100, 390, 900}, SkinBackground(), 8), 60000);
    // The log's white ground with dark lines on it, in both skins.
    const RRectF log{410, 0, 690, 930};
    EXPECT_GT(CountNear(p, log, RColorRGBA(255, 255, 255, 255), 6), 150000);
    EXPECT_GT(CountNear(p, log, RColorRGBA(20, 20, 20, 255), 60), 1500);
    // The round close button's face at the top right, the clear button's
    // below it: neither is the log's white.
    const RRectF close{410, 960, 440, 990};
    const RRectF clear{460, 960, 490, 990};
    EXPECT_LT(CountNear(p, close, RColorRGBA(255, 255, 255, 255), 6), 600);
    EXPECT_GT(CountNear(p, clear, RColorRGBA(255, 255, 255, 255), 30), 5);
    Save(p, "log_slide_in_" + name);
  }
}

}  // namespace
