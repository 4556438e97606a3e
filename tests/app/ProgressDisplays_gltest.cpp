// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: the progress dialog of a cancellable job at 40 %, the dialog of a
// job that cannot measure its progress (busy indicator, no Cancel), and the
// progress strip docked on the top edge.
#include <gtest/gtest.h>

#include "app/RGUIProcessDialog.h"
#include "app/RGUIProcessSlideIn.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/RGUISliderH.h"
#include "support/SheetHarness.h"

namespace {

using ImageProbe::Picture;

class ProgressDisplaySheet : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    RFont::EnsureFamilyLoaded(u"SpinCycle");
  }
  // A few frames of the dialog's own steps, then its layout.
  static void Settle(RGUIControl* control) {
    for (int i = 0; i < 3; ++i) {
      control->Tick();
      control->Update();
    }
  }
};

TEST_F(ProgressDisplaySheet, DialogsAndTheStripPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    const RColorRGBA menu = RGUIColorManager::GetInstance().GetColor(1);

    // A cancellable job at 40 %.
    auto* dialog = new RGUIProcessDialog(true, 1, 2, 3, nullptr, true);
    const RProcessInterface::Key key = dialog->GetJobKey();
    RProcessInterface::SetTitle(key, u"Copying Folder...");
    RProcessInterface::SetMessage(key, u"Copying Holiday plans.nodl");
    RProcessInterface::SetProgress(key, 40);
    dialog->SetFade(false);
    Settle(dialog);
    EXPECT_FLOAT_EQ(dialog->iHeight, 270);
    EXPECT_FLOAT_EQ(dialog->pBar->fVal, 40);
    Picture p = DrawSheet({dialog}, 12);
    // The panel in the menu colour around the centre of the screen.
    const RRectF panel{dialog->iRelativeY + 20, dialog->iRelativeX + 20,
                       dialog->iRelativeY + dialog->iHeight - 70,
                       dialog->iRelativeX + dialog->iWidth - 20};
    EXPECT_GT(CountNear(p, panel, menu, 6), 8000);
    // The backdrop darkens the screen outside it.
    EXPECT_LT(p.At(20, 20)[0], 120);
    Save(p, "dialog_cancellable_" + name);
    dialog->Dismiss();
    DeleteQueuedControls();

    // A job that cannot measure its progress, not cancellable.
    auto* busy = new RGUIProcessDialog(false, 1, 2, 3, nullptr, true);
    RProcessInterface::SetTitle(busy->GetJobKey(), u"Opening Map...");
    RProcessInterface::SetMessage(busy->GetJobKey(), u"Reading Content.xml");
    RProcessInterface::SetIndeterminate(busy->GetJobKey(), true);
    busy->SetFade(false);
    Settle(busy);
    EXPECT_FLOAT_EQ(busy->iHeight, 210);
    EXPECT_TRUE(busy->pBusy->bVisible);
    EXPECT_FALSE(busy->pBar->bVisible);
    EXPECT_FALSE(busy->pCancel->bVisible);
    p = DrawSheet({busy}, 12);
    Save(p, "dialog_busy_" + name);
    busy->Dismiss();
    DeleteQueuedControls();

    // The strip on the top edge at 60 %.
    auto* strip = new RGUIProcessSlideIn(0, false, false, 1, 2, 3, nullptr, true);
    strip->Show(0, false);
    RProcessInterface::SetProgress(strip->GetJobKey(), 60);
    strip->SetFade(false);
    LayoutSlideIns(true, true);
    Settle(strip);
    EXPECT_FLOAT_EQ(strip->iHeight, 4);
    EXPECT_FLOAT_EQ(strip->iWidth, kSheetWidth);
    p = DrawSheet({strip}, 12);
    // The strip differs from the background on the top rows only.
    const RColorRGBA back = SkinBackground();
    EXPECT_LT(CountNear(p, {0, 0, 4, float(kSheetWidth)}, back, 4), kSheetWidth * 2);
    EXPECT_EQ(CountNear(p, {8, 0, 40, float(kSheetWidth)}, back, 4), kSheetWidth * 32);
    Save(p, "slide_in_" + name);
    strip->Dismiss();
    DeleteQueuedControls();
  }
}

}  // namespace
