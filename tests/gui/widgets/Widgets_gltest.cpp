// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: a sheet of busy indicators (sweeping, 40 %, 0, upright, with a
// text) and sliders, horizontal and upright (plain, with icons, with the
// value text, pressed, disabled); the loading screen's panel look, and its
// start-up look at 51 %.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUILoadingScreen.h"
#include "gui/widgets/RGUISliderH.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

class WidgetSheetTest : public SheetHarness {
 protected:
  WidgetSheetTest() {
    sheetWidth = 1200;
    sheetHeight = 760;
    drawAdvancesFrames = false;  // Frame() runs the clock
  }

  template <class T>
  T* Add(T* control, float x, float y, float w, float h) {
    control->SetPosition(x, y);
    control->SetSize(w, h);
    control->SetFade(false);
    root->AddChild(control);
    return control;
  }

  void Frame() {
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    for (int i = 0; i < root->GetChildCount(); ++i) root->GetChild(i)->Tick();
  }
};

RGUIBusy* Busy(int progress, int orientation, const char16_t* text) {
  auto* b = new RGUIBusy(true);
  b->sprBackdrop.cDiffuse = SkinGrey();
  b->sprBackdrop.SetAlpha(255);
  b->SetOrientation(orientation);
  int value = progress;
  b->OnCommand(RGUIBusy::kProgressCommand, nullptr, &value, nullptr);
  if (text) b->OnCommand(RGUIBusy::kTextCommand, nullptr, const_cast<char16_t*>(text), nullptr);
  return b;
}

TEST_F(WidgetSheetTest, BusyIndicatorsAndSlidersPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();

    // Row 1: busy indicators.
    RGUIBusy* sweep = Add(Busy(-1, 0, u"Working"), 20, 20, 240, 70);
    RGUIBusy* forty = Add(Busy(40, 0, nullptr), 280, 20, 240, 70);
    RGUIBusy* zero = Add(Busy(0, 0, nullptr), 540, 20, 240, 70);
    RGUIBusy* upright = Add(Busy(-1, 1, nullptr), 800, 20, 70, 200);
    RGUIBusy* text = Add(Busy(45, 0, u"Saving "), 890, 20, 290, 70);

    // Row 2: horizontal sliders.
    const RColorRGBA white(255, 255, 255, 255);
    auto* plain = Add(new RGUISliderH(1, nullptr, true), 20, 250, 260, 50);
    plain->fVal = 30;
    auto* icons = Add(new RGUISliderH(1, nullptr, true), 300, 250, 260, 50);
    icons->SetStartIcon(u"Icons/Simple/64x64/Minus", white);
    icons->SetEndIcon(u"Icons/Simple/64x64/Plus", white);
    icons->ApplySkin();  // the end icons in the text colour
    icons->SetKnobIcon(u"Icons/Simple/64x64/Star", RColorRGBA(230, 60, 40, 255));
    icons->fVal = 70;
    auto* value = Add(new RGUISliderH(1, nullptr, true), 580, 250, 260, 50);
    value->bShowValue = true;
    value->fStep = 0.25f;
    value->fVal = 62.5f;
    auto* pressed = Add(new RGUISliderH(1, nullptr, true), 860, 250, 150, 50);
    pressed->bPressed = true;
    pressed->bShowValue = true;
    pressed->fVal = 45;
    auto* disabled = Add(new RGUISliderH(1, nullptr, true), 1030, 250, 150, 50);
    disabled->fVal = 60;
    disabled->SetDisabled(true, false);

    // Row 3: upright sliders.
    auto* vPlain = Add(new RGUISliderV(1, nullptr, true), 40, 340, 50, 260);
    vPlain->fVal = 30;
    auto* vIcons = Add(new RGUISliderV(1, nullptr, true), 140, 340, 50, 260);
    vIcons->SetStartIcon(u"Icons/Simple/64x64/Moon", white);
    vIcons->SetEndIcon(u"Icons/Simple/64x64/Sun", white);
    vIcons->ApplySkin();
    vIcons->fVal = 70;
    auto* vValue = Add(new RGUISliderV(1, nullptr, true), 240, 340, 50, 260);
    vValue->bShowValue = true;
    vValue->fVal = 55;
    auto* vPressed = Add(new RGUISliderV(1, nullptr, true), 340, 340, 50, 260);
    vPressed->bPressed = true;
    vPressed->fVal = 80;
    auto* vDisabled = Add(new RGUISliderV(1, nullptr, true), 440, 340, 50, 260);
    vDisabled->fVal = 40;
    vDisabled->SetDisabled(true, false);
    for (RGUIControl* c : {(RGUIControl*)disabled, (RGUIControl*)vDisabled}) c->SetFade(false);

    Frame();
    Frame();
    const Picture p = DrawSheet({}, 40);
    Save(p, name);

    const RColorRGBA accentLight = SkinAccentLight();
    const RColorRGBA grey = SkinGrey();
    const RColorRGBA accent = SkinAccent();
    // The plain slider: meter left of the knob, bare track right of it.
    const float trackY = 250 + 25;
    EXPECT_GT(CountNear(p, {trackY - 2, 20 + 40, trackY + 2, 20 + 80}, accentLight, 30), 40);
    EXPECT_GT(CountNear(p, {trackY - 2, 20 + 180, trackY + 2, 20 + 230},
                        RColorRGBA(217, 217, 217, 255), 30),
              60);
    EXPECT_EQ(CountNear(p, {trackY - 2, 20 + 180, trackY + 2, 20 + 230}, accentLight, 30), 0);
    // The disabled twin's meter is paler than the enabled one's.
    const uint8_t* enabledMeter = p.At(20 + 50, int(trackY));
    const uint8_t* disabledMeter = p.At(1030 + 40, int(trackY));
    EXPECT_GT(Distance(disabledMeter, accentLight), Distance(enabledMeter, accentLight) + 20);
    // The upright plain slider fills from the bottom.
    EXPECT_GT(CountNear(p, {340 + 200, 40 + 23, 340 + 230, 40 + 27}, accentLight, 30), 60);
    EXPECT_EQ(CountNear(p, {340 + 30, 40 + 23, 340 + 60, 40 + 27}, accentLight, 30), 0);
    // The icons and the red knob icon.
    EXPECT_GT(CountNear(p, {250, 300, 300, 340}, SkinText(), 60), 20);
    EXPECT_GT(CountNear(p, {250, 300, 300, 560}, RColorRGBA(230, 60, 40, 255), 60), 20);
    // 40 %: the fill over the left part; 0: no fill and no sweep.
    EXPECT_GT(CountNear(p, {30, 285, 80, 370}, accent, 12), 3000);
    EXPECT_EQ(CountNear(p, {25, 545, 85, 775}, accent, 12), 0);
    EXPECT_GT(CountNear(p, {25, 545, 85, 775}, grey, 6), 10000);
    // The sweeping indicators show their gradient somewhere inside.
    EXPECT_GT(CountNear(p, {22, 22, 88, 258}, grey, 6), 0);
    EXPECT_LT(CountNear(p, {22, 22, 88, 258}, grey, 6), 236 * 66);
    EXPECT_LT(CountNear(p, {22, 802, 218, 868}, grey, 6), 66 * 196);
    // The labels in white.
    EXPECT_GT(CountNear(p, {20, 890, 90, 1180}, RColorRGBA(255, 255, 255, 255), 40), 50);
    EXPECT_EQ(text->txtLabel.GetText(), u"Saving 45%");
    (void)sweep;
    (void)forty;
    (void)zero;
    (void)upright;
  }
}

TEST_F(WidgetSheetTest, LoadingScreenPanelAndStartUpLooksPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));

    // The panel look, with its knob moving.
    NewRoot();
    auto* panel = new RGUILoadingScreen(RGUILoadingScreen::kPanelMode, true);
    root->AddChild(panel);
    panel->SetVisible(true);
    panel->SetProgress(50);
    panel->SetAnimating(true);
    for (int i = 0; i < 30; ++i) Frame();
    Picture p = DrawSheet();
    Save(p, name + "Panel");
    const RRectF box{panel->iRelativeY, panel->iRelativeX, panel->iRelativeY + panel->iHeight,
                     panel->iRelativeX + panel->iWidth};
    EXPECT_EQ(box.right - box.left, 400);
    // Inside the box, below the texts and left of the maker line: the
    // menu colour; outside, the background dimmed by the backdrop.
    EXPECT_GT(CountNear(p, {box.bottom - 40, box.left + 12, box.bottom - 12, box.left + 40},
                        SkinMenu(), 8),
              300);
    const RColorRGBA back = SkinBackground();
    const auto dim = [](uint8_t c) { return uint8_t((c * 55 + 20 * 200) / 255); };
    const RColorRGBA dimmed(dim(back.r), dim(back.g), dim(back.b), 255);
    EXPECT_LT(Distance(p.At(5, 5), dimmed), 8);
    // The title's ink in the text colour.
    EXPECT_GT(CountNear(p, {box.top + panel->txtTitle.GetY(), box.left + 20,
                            box.top + panel->txtTitle.GetY() + 30, box.right - 20},
                        SkinText(), 60),
              50);

    // The start-up look at 51 %.
    NewRoot();
    auto* startUp = new RGUILoadingScreen(RGUILoadingScreen::kStartUpMode, true);
    root->AddChild(startUp);
    startUp->SetVisible(true);
    Frame();
    startUp->SetProgress(51);
    p = DrawSheet();
    Save(p, name + "StartUp51");
    const std::vector<RPointF>& line = startUp->pathTrack.GetPoints();
    ASSERT_FALSE(line.empty());
    const int y = int(startUp->iRelativeY + line.front().y);
    const int x0 = int(startUp->iRelativeX + line.front().x);
    const int x1 = int(startUp->iRelativeX + line.back().x);
    const int quarter = x0 + (x1 - x0) / 4;
    const int threeQuarters = x0 + 3 * (x1 - x0) / 4;
    EXPECT_GT(CountNear(p, {float(y - 2), float(quarter - 5), float(y + 2), float(quarter + 5)},
                        RColorRGBA(255, 255, 255, 255), 40),
              5);
    EXPECT_GT(CountNear(p,
                        {float(y - 2), float(threeQuarters - 5), float(y + 2),
                         float(threeQuarters + 5)},
                        RColorRGBA(100, 100, 100, 255), 40),
              5);
    EXPECT_EQ(CountNear(p,
                        {float(y - 2), float(threeQuarters - 5), float(y + 2),
                         float(threeQuarters + 5)},
                        RColorRGBA(255, 255, 255, 255), 40),
              0);
    // The icon with its glow stands over the line, clear of it: under the
    // middle of the track, just above the line, only the dimmed screen;
    // higher up, the icon.
    const int middle = (x0 + x1) / 2;
    EXPECT_EQ(CountNear(p, {float(y - 7), float(middle - 60), float(y - 3), float(middle + 60)},
                        dimmed, 6),
              4 * 120);
    const int icon = CountNear(p, {float(y - 100), float(middle - 40), float(y - 60),
                                   float(middle + 40)}, dimmed, 6);
    EXPECT_LT(icon, 40 * 80 / 10);
  }
}

}  // namespace
