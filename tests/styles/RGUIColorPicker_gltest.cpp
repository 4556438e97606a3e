// The colour picker on a real frame buffer: the colours it samples from
// what it drew, the frames that deliver its result before it goes, and
// its pictures (full picker, preset popup as a row and as a grid, palette
// editor) in the Day and Night skins.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RStylesSetup.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "gui/widgets/RTextFormatBars.h"

namespace {

int gSheetHeight = 800;

// What the program registers, on the sheet's frame buffer.
RColorRGBA ReadSheetPixel(float x, float y) {
  uint8_t rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(static_cast<GLint>(x), gSheetHeight - 1 - static_cast<GLint>(y), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  return RColorRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
}

class ColorPickerGlTest : public SheetHarness {
 protected:
  ColorPickerGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    gSheetHeight = sheetHeight;
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ColorPicker", u"GUI/Panels/Default"}));
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallStyles();
    RGUIColorPicker::SetScreenPixelReader(&ReadSheetPixel);
  }
  void TearDown() override {
    RGUIColorPicker::SetScreenPixelReader(nullptr);
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    SheetHarness::TearDown();
  }

  static RInputEvent Pointer(uint32_t message, const RPointF& at) {
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = at.x;
    e.fY = e.fRawY = at.y;
    e.bHasPosition = true;
    return e;
  }
  void Send(RGUIControl* control, uint32_t message, const RPointF& at) {
    const RInputEvent e = Pointer(message, at);
    control->HandleInput(Sheet(), 1.0f, &e, false);
  }
  void Press(RGUIControl* control, const RPointF& at) {
    Send(control, 513, at);
    Send(control, 514, at);
  }

  // Fill (with a line), frame, shadow-less text: the style panels' kinds.
  RGUIColorPicker* NewPicker(bool shown = true) {
    auto* picker = new RGUIColorPicker(true);
    auto* fill = new RSpritePathAdvance();
    fill->AddRoundRectRadius({0, 0}, {120, 70}, 12);
    fill->bFill = true;
    fill->cFillColor = {120, 180, 220, 255};
    picker->AddColorTarget(u"Icons/Simple/64x64/Fill", u"Fill", fill, 0, 10, 120, 70,
                           {40, 60, 90, 255}, shown);
    auto* frame = new RSpritePathAdvance();
    frame->AddRoundRectRadius({0, 0}, {120, 70}, 12);
    frame->SetLineWidth(4);
    picker->AddColorTarget(u"Icons/Simple/64x64/Frame", u"Frame", frame, 0, 10, 120, 70,
                           {30, 30, 30, 255}, shown);
    auto* text = new RSpriteTextSingleline();
    text->SetText(u"Title");
    picker->AddColorTarget(u"Icons/Simple/64x64/Title", u"Title", text, 20, 30, 80, 28,
                           {10, 10, 10, 255}, shown);
    return picker;
  }

  static std::unique_ptr<RXMLTag> Presets(int count) {
    auto list = std::make_unique<RXMLTag>(u"Recent");
    const RColorRGBA fills[] = {{250, 220, 120, 255}, {140, 210, 160, 255},
                                {150, 190, 240, 255}, {240, 160, 170, 255},
                                {200, 170, 230, 255}};
    for (int i = 0; i < count; ++i) {
      const RColorRGBA f = fills[i % 5];
      list->AddChild(MakeColorPresetXmlAll(f, {60, 60, 60, 255}, {20, 20, 20, 255}));
    }
    return list;
  }

  // A few frames: posts delivered, the top layer updated and drawn.
  ImageProbe::Picture Frames(int n = 1) {
    ImageProbe::Picture p;
    for (int i = 0; i < n; ++i) {
      Settle(1);
      p = DrawSheet();
      DeleteQueuedControls();
    }
    return p;
  }

  RGUIColorPicker* ShowFull(RXMLTag* presets = nullptr) {
    RGUIColorPicker* picker = NewPicker();
    picker->SetFade(false);
    picker->Show(1, 2, receiver, u"Colours", presets, presets != nullptr, false, {});
    Frames(3);
    return picker;
  }

  void NewSheet() {
    NewRoot();
    receiver = new TestControl();
    root->AddChild(receiver);
  }

  TestControl* receiver = nullptr;
};

RPointF Centre(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int Gap(const RColorRGBA& a, const RColorRGBA& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(ColorPickerGlTest, TheColourIsWhatIsOnScreenUnderTheMarkers) {
  struct Case {
    const char* name;
    // Ring points are fractions of the ring's side; square points of the
    // square's; a negative fraction is not pressed.
    RPointF ring;
    RPointF square;
    RColorRGBA expected;
    int tolerance;
    std::u16string hex;  // empty: not checked
  };
  const std::vector<Case> cases = {
      // The wheel's texels on either side of its seam blend to (255, 1, 1)
      // under the marker: red within one step.
      {"the ring's top gives red at the square's corner", {0.5f, 0.05f}, {-1, -1},
       {255, 0, 0, 255}, 1, u""},
      {"the ring's right gives yellow-green", {0.95f, 0.5f}, {-1, -1}, {128, 255, 0, 255}, 24,
       u""},
      {"the square's bottom is black", {0.5f, 0.05f}, {0.5f, 0.999f}, {0, 0, 0, 255}, 0,
       u"000000"},
      {"the square's top-left is white", {0.5f, 0.05f}, {0.0f, 0.0f}, {255, 255, 255, 255}, 0,
       u"FFFFFF"},
      {"the square's middle is half white, then half black", {0.5f, 0.05f}, {0.5f, 0.5f},
       {128, 64, 64, 255}, 4, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewSheet();
    RGUIColorPicker* picker = ShowFull();
    RGUIToolBar* bar = picker->GetTargetBar();
    ASSERT_EQ(bar->GetSelectedIndex(), 0);
    const RRectF ring = picker->GetRingScreenRect();
    const float side = ring.right - ring.left;
    ASSERT_GT(side, 100);
    Press(picker, {ring.left + c.ring.x * side, ring.top + c.ring.y * side});
    Frames(2);
    if (c.square.x >= 0) {
      const RRectF q = picker->GetSquareScreenRect();
      Press(picker, {q.left + c.square.x * (q.right - q.left), q.top + c.square.y * (q.bottom - q.top)});
      Frames(2);
    }
    EXPECT_LE(Gap(picker->GetPickedColor(), c.expected), c.tolerance)
        << int(picker->GetPickedColor().r) << "," << int(picker->GetPickedColor().g) << ","
        << int(picker->GetPickedColor().b) << " hue " << int(picker->GetHueColor().r) << ","
        << int(picker->GetHueColor().g) << "," << int(picker->GetHueColor().b);
    if (!c.hex.empty()) {
      EXPECT_EQ(picker->GetHexText(), c.hex);
    }
    EXPECT_EQ(picker->GetHexText(), picker->GetPickedColor().ToHexString(u"", false));
    if (c.square.x < 0) {
      // The square was read in the frame after the hue: it shows the hue.
      EXPECT_LE(Gap(picker->GetHueColor(), c.expected), c.tolerance);
    }
    // The selected fill target takes it opaque, as fill and as line.
    EXPECT_EQ(picker->FindValue(0), picker->GetPickedColor());
    auto* fill = static_cast<RSpritePathAdvance*>(picker->GetTargetSprite(0));
    EXPECT_EQ(fill->cFillColor.r, picker->GetPickedColor().r);
    EXPECT_EQ(fill->cLineColor.r, picker->GetPickedColor().r);
    EXPECT_EQ(picker->FindValue(0).a, 255);
    EXPECT_EQ(picker->FindValue(1), RColorRGBA(30, 30, 30, 255));
    picker->Close();
  }
}

TEST_F(ColorPickerGlTest, PressesOnTheSquaresEdgesStayInside) {
  NewSheet();
  RGUIColorPicker* picker = ShowFull();
  const RRectF q = picker->GetSquareScreenRect();
  struct Case {
    RPointF at;
    RPointF marker;
  };
  const Case cases[] = {{{q.right - 0.5f, q.top + 40}, {q.right - 2, q.top + 40}},
                        {{q.left + 30, q.bottom - 0.5f}, {q.left + 30, q.bottom - 1}},
                        {{q.left, q.top}, {q.left + 1, q.top + 1}}};
  for (const Case& c : cases) {
    Press(picker, c.at);
    EXPECT_EQ(picker->GetSquareMarkerPoint().x, c.marker.x);
    EXPECT_EQ(picker->GetSquareMarkerPoint().y, c.marker.y);
  }
  // A ring press puts the square's marker at its top-right corner.
  const RRectF ring = picker->GetRingScreenRect();
  Press(picker, Centre(ring));
  EXPECT_EQ(picker->GetSquareMarkerPoint().x, q.right - 2);
  EXPECT_EQ(picker->GetSquareMarkerPoint().y, q.top + 1);
  // The pointer at the ring's centre: the marker straight below it.
  EXPECT_FLOAT_EQ(picker->GetHueMarkerCentre().x, Centre(ring).x);
  EXPECT_GT(picker->GetHueMarkerCentre().y, Centre(ring).y);
  picker->Close();
}

TEST_F(ColorPickerGlTest, WithoutASelectedTargetOnlyTheHexTextChanges) {
  NewSheet();
  RGUIColorPicker* picker = NewPicker(false);
  picker->SetFade(false);
  picker->Show(1, 2, receiver, u"", nullptr, false, false, {});
  Frames(3);
  EXPECT_EQ(picker->GetTargetBar()->GetSelectedIndex(), -1);
  const RRectF q = picker->GetSquareScreenRect();
  Press(picker, {q.left + 1, q.top + 1});
  Frames(2);
  EXPECT_EQ(picker->GetHexText(), u"FFFFFF");
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(40, 60, 90, 255));
  EXPECT_EQ(picker->FindValue(1), RColorRGBA(30, 30, 30, 255));
  EXPECT_EQ(picker->FindValue(2), RColorRGBA(10, 10, 10, 255));
  picker->Close();
}

TEST_F(ColorPickerGlTest, ThePopupSamplesNothing) {
  NewSheet();
  const auto presets = Presets(4);
  RGUIColorPicker* picker = NewPicker();
  picker->SetFade(false);
  picker->Show(1, 2, receiver, u"", presets.get(), true, true, {300, 300, 360, 700});
  Frames(3);
  ASSERT_TRUE(picker->IsPresetMode());
  const RColorRGBA before = picker->GetPickedColor();
  Send(picker, 512, {500, 330});
  Frames(2);
  EXPECT_EQ(picker->GetHexText(), u"");
  EXPECT_EQ(picker->GetPickedColor(), before);
  EXPECT_EQ(picker->FindValue(0), RColorRGBA(40, 60, 90, 255));
  picker->Close();
}

// The receiver reads the picker's colour when the confirm arrives.
class ResultReader : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void* d1, void* d2) override {
    if (IsControlAlive(picker, 31)) read.push_back(picker->FindValue(0));
    return TestControl::OnCommand(id, sender, d1, d2);
  }
  RGUIColorPicker* picker = nullptr;
  std::vector<RColorRGBA> read;
};

TEST_F(ColorPickerGlTest, TheResultArrivesBeforeThePickerGoes) {
  for (int button : {RGUIColorPicker::kOkId, RGUIColorPicker::kCancelId}) {
    SCOPED_TRACE(button);
    NewRoot();
    auto* reader = new ResultReader();
    root->AddChild(reader);
    receiver = reader;
    RGUIColorPicker* picker = ShowFull();
    reader->picker = picker;
    const RRectF q = picker->GetSquareScreenRect();
    Press(picker, {q.left + 1, q.top + 1});
    Frames(1);
    const RColorRGBA sampled = picker->GetPickedColor();
    ASSERT_EQ(sampled, RColorRGBA(255, 255, 255, 255));
    RGUIButton* target =
        button == RGUIColorPicker::kOkId ? picker->GetOkButton() : picker->GetCancelButton();
    // The tap's frame: the press and release, the button's post delivered,
    // the picker's answer queued; then the closed picker is drawn (and
    // would queue itself for deletion) before the answer is delivered.
    Press(picker, Centre(target->GetScreenRect(true, false)));
    Settle(1);
    // This draw delivers no messages: the answer waits for the next frame.
    drawAdvancesFrames = false;
    DrawSheet();
    drawAdvancesFrames = true;
    DeleteQueuedControls();
    Frames(2);
    EXPECT_EQ(reader->commands, std::vector<int>{button == RGUIColorPicker::kOkId ? 1 : 2});
    ASSERT_EQ(reader->read.size(), 1u);
    EXPECT_EQ(reader->read[0], sampled);
    // Two frames later the picker is gone.
    Frames(40);
    EXPECT_FALSE(IsControlAlive(picker));
  }
}

TEST_F(ColorPickerGlTest, PicturesPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));

    // The full picker: three targets and the shadow-less fourth, option
    // boxes and a recent strip led by Transparent, a hue and a shade set.
    NewSheet();
    const auto recent = Presets(5);
    RGUIColorPicker* picker = NewPicker();
    auto* extra = new RSprite();
    extra->SetAnimationGroup(u"GUI/Misc");
    extra->SetAnimation(u"WhitePixel");
    picker->AddColorTarget(u"Icons/Simple/64x64/Text", u"Back", extra, 130, 10, 40, 70,
                           {250, 220, 120, 255}, true);
    picker->AddOptionCheckBox(u"Fill", true, 22, 0);
    picker->AddOptionCheckBox(u"Frame", true, 22, 1);
    picker->AddOptionCheckBox(u"Shadow", false, 22, 3);
    picker->SetFade(false);
    picker->Show(1, 2, receiver, u"Node Colours", recent.get(), true, false, {});
    Frames(3);
    const RRectF ring = picker->GetRingScreenRect();
    Press(picker, {ring.right - 5, (ring.top + ring.bottom) / 2 + 20});
    Frames(2);
    const RRectF q = picker->GetSquareScreenRect();
    Press(picker, {q.left + (q.right - q.left) * 0.7f, q.top + (q.bottom - q.top) * 0.3f});
    const ImageProbe::Picture full = Frames(3);
    Save(full, "ColorPicker_Full_" + name);
    // The backdrop dims the sheet around the dialog.
    EXPECT_EQ(CountNear(full, {5, 5, 40, 40}, SkinBackground(), 12), 0);
    picker->Close();
    Frames(3);

    // The popup as a row (anchor 60 high) and as a grid (200 high).
    for (float height : {60.0f, 200.0f}) {
      NewSheet();
      const auto presets = Presets(14);
      RGUIColorPicker* popup = NewPicker();
      popup->SetFade(false);
      popup->Show(1, 2, receiver, u"", presets.get(), true, true,
                  {250, 300, 250 + height, 300 + 420});
      const ImageProbe::Picture p = Frames(20);
      ASSERT_TRUE(popup->IsPresetMode());
      EXPECT_EQ(popup->iHeight, height);
      if (height < 100) {
        // The row starts clear of the close button hanging over its edge.
        const RRectF close = popup->GetCloseButton()->GetScreenRect(true, false);
        const RRectF clear = popup->GetTransparentButton()->GetScreenRect(true, false);
        EXPECT_GE(clear.left, close.right - 1);
      }
      Save(p, std::string("ColorPicker_Popup") + (height < 100 ? "Row_" : "Grid_") + name);
      popup->Close();
      Frames(3);
    }

    // The palette editor on a new palette with three colours.
    NewSheet();
    RGUIColorPicker* editor = new RGUIColorPicker(true);
    editor->SetFade(false);
    editor->OpenPaletteEditor(1, 2, receiver, u"");
    Frames(3);
    for (int i = 0; i < 3; ++i) editor->OnCommand(RGUIColorPicker::kAddColorId, nullptr, nullptr, nullptr);
    const ImageProbe::Picture pal = Frames(30);
    Save(pal, "ColorPicker_PaletteEditor_" + name);
    EXPECT_EQ(editor->GetPaletteItemCount(), 3);
    editor->OnCommand(RGUIColorPicker::kCancelId, nullptr, nullptr, nullptr);
    Frames(3);
  }
}

}  // namespace
