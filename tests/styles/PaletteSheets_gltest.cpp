// Sheets of the palette controls per skin: colour presets in their kinds
// (pressed, with a delete button, parts switched off), palette buttons
// with and without a margin, and the palette selection dialog opened out of
// an anchor with three user palettes and the built-in ones. Open them and
// look.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGuiCoreSetup.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RGUIPaletteButton.h"
#include "styles/RGUIPaletteSelectionDlg.h"
#include "styles/RStylesSetup.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"

namespace {

using ImageProbe::Picture;

std::string SchemaFolder() { return RStringUtils::ToUTF8(RFile::GetAppDataFolder()) + "/Schema"; }

class PaletteSheetsTest : public SheetHarness {
 protected:
  PaletteSheetsTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    RegisterGuiCoreControlTypes();
    InstallStyles();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"GUI/Panels/Default"}));
    ASSERT_TRUE(InstallColorSchemaList());
    std::filesystem::create_directories(SchemaFolder());
    ASSERT_TRUE(TestEnv::WriteBytes(
        SchemaFolder() + "/UserColorSchemaList.xml",
        "<Schema>"
        "<Palette name=\"Reds\"><ColorGroup cColorBackground=\"250,200,200,254\" "
        "cColorFrame=\"200,0,0,254\"/><ColorGroup cColorBackground=\"255,120,120,254\" "
        "cColorFrame=\"120,0,0,254\"/></Palette>"
        "<Palette name=\"Greens\"><ColorGroup cColorBackground=\"200,250,200,254\" "
        "cColorFrame=\"0,160,0,254\"/></Palette>"
        "<Palette name=\"Blues\"><ColorGroup cColorBackground=\"200,200,250,254\" "
        "cColorFrame=\"0,0,200,254\"/><ColorGroup cColorBackground=\"150,150,250,254\" "
        "cColorFrame=\"0,0,120,254\"/><ColorGroup cColorBackground=\"100,100,250,254\" "
        "cColorFrame=\"0,0,90,254\"/></Palette>"
        "</Schema>"));
    ForgetColorSchemaLists();
  }
  void TearDown() override {
    std::filesystem::remove(SchemaFolder() + "/UserColorSchemaList.xml");
    ForgetColorSchemaLists();
    SheetHarness::TearDown();
  }

  RGUIColorPreset* AddPreset(float x, float y, const RColorRGBA& back, const RColorRGBA& frame,
                             const RColorRGBA& text, bool withDelete = false) {
    auto* preset = withDelete ? new RGUIColorPreset(3000, 5000, 7000, nullptr, nullptr, true)
                              : new RGUIColorPreset(3000, nullptr, nullptr, true);
    preset->SetPresetColors(back, frame, text);
    preset->SetPosition(x, y);
    preset->SetSize(100, 60);
    root->AddChild(preset);
    return preset;
  }

  RGUIPaletteButton* AddPalette(float x, float y, float margin, const RColorRGBA& colour,
                                int swatches) {
    auto* button = new RGUIPaletteButton(true);
    const RColorRGBA colours[] = {{220, 40, 40, 255}, {240, 200, 40, 255}, {40, 180, 60, 255},
                                  {40, 90, 220, 255}, {150, 60, 200, 255}};
    for (int i = 0; i < swatches; ++i) button->AddColor(colours[i % 5]);
    button->SetMargin(margin);
    button->SetColor(colour);
    button->SetPosition(x, y);
    button->SetSize(300, 50);
    root->AddChild(button);
    return button;
  }

  // The first column of the row at y (the first row of the column at x)
  // whose pixel is near the colour, searched from x0 (y0); -1 when none is.
  static int LeftEdge(const Picture& p, int y, int x0, int x1, const RColorRGBA& c) {
    for (int x = x0; x < x1; ++x) {
      if (Distance(p.At(x, y), c) <= 6) return x;
    }
    return -1;
  }
  static int TopEdge(const Picture& p, int x, int y0, int y1, const RColorRGBA& c) {
    for (int y = y0; y < y1; ++y) {
      if (Distance(p.At(x, y), c) <= 6) return y;
    }
    return -1;
  }
};

TEST_F(PaletteSheetsTest, PresetsPaletteButtonsAndThePaletteDialog) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();

    // Presets: plain, pressed, with a delete button, frame and text off,
    // back off.
    const RColorRGBA fill{250, 220, 120, 255};
    const RColorRGBA frame{200, 60, 20, 255};
    const RColorRGBA ink{30, 30, 120, 255};
    AddPreset(40, 40, fill, frame, ink);
    RGUIColorPreset* pressed = AddPreset(180, 40, fill, frame, ink);
    pressed->SetPressed(true);
    AddPreset(320, 40, {120, 200, 250, 255}, {20, 60, 160, 255}, {0, 0, 0, 255}, true);
    RGUIColorPreset* bare = AddPreset(460, 40, {200, 250, 200, 255}, frame, ink);
    bare->bShowFrame = false;
    bare->bShowText = false;
    RGUIColorPreset* outline = AddPreset(600, 40, fill, {0, 120, 0, 255}, ink);
    outline->bShowBack = false;

    // Palette buttons: margin 2 on the text colour, margin 0, no swatches
    // with a caption.
    RGUIPaletteButton* framed = AddPalette(40, 160, 2, SkinText(), 5);
    RGUIPaletteButton* flat = AddPalette(380, 160, 0, {0, 0, 0, 255}, 3);
    RGUIPaletteButton* empty = AddPalette(720, 160, 2, SkinText(), 0);
    empty->SetText(u"No colours");
    empty->SetTextColor(SkinBackground());

    // The dialog out of a white bar 200 high at the bottom (a map), its
    // title lifted over the top edge.
    auto* bar = new RGUIPanel(true);
    bar->SetBackgroundColor({250, 250, 250, 255});
    bar->SetPosition(0, 600);
    bar->SetSize(1200, 200);
    root->AddChild(bar);
    auto* dialog = new RGUIPaletteSelectionDlg(true);
    dialog->Open(bar, nullptr, 0, 0, 0, 0, nullptr, 1, u"Palettes");
    Settle(90);
    const Picture sheet = DrawSheet({}, 12);
    Save(sheet, "palette_sheet_" + name);

    // ---- Presets ----
    // The back inside the frame, the frame along the edge.
    EXPECT_LE(Distance(sheet.At(40 + 10, 40 + 10), fill), 6);
    EXPECT_GT(CountNear(sheet, {45, 38, 95, 43}, frame, 30), 50);
    // "Aa" in the text colour at the centre.
    EXPECT_GT(CountNear(sheet, {55, 65, 85, 115}, ink, 40), 20);
    // Pressed: 2 lower and to the right.
    const int plainLeft = LeftEdge(sheet, 70, 30, 120, fill);
    const int pressedLeft = LeftEdge(sheet, 70, 170, 260, fill);
    ASSERT_GE(plainLeft, 0);
    ASSERT_GE(pressedLeft, 0);
    EXPECT_EQ(pressedLeft - 180, plainLeft - 40 + 2);
    const int plainTop = TopEdge(sheet, 90, 30, 80, fill);
    const int pressedTop = TopEdge(sheet, 230, 30, 80, fill);
    ASSERT_GE(plainTop, 0);
    EXPECT_EQ(pressedTop, plainTop + 2);
    // Parts switched off are not drawn.
    EXPECT_EQ(CountNear(sheet, {40, 460, 100, 560}, frame, 20), 0);
    EXPECT_EQ(CountNear(sheet, {50, 470, 90, 550}, ink, 40), 0);
    EXPECT_EQ(CountNear(sheet, {45, 605, 95, 695}, fill, 6), 0);
    EXPECT_GT(CountNear(sheet, {40, 600, 100, 700}, {0, 120, 0, 255}, 20), 100);
    // The delete button's red cross sits on the top-right corner.
    EXPECT_GT(CountNear(sheet, {20, 400, 60, 440}, {255, 0, 0, 255}, 60), 10);

    // ---- Palette buttons ----
    // Swatch i of 5 in 300 wide with margin 2: from 2 + 59.6 i.
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Distance(sheet.At(40 + 30 + int(59.6f * i), 185),
                         framed->GetColorAt(i)), 0);
    }
    // The backdrop between two swatches and around them.
    EXPECT_LE(Distance(sheet.At(40 + 60, 185), SkinText()), 6);
    EXPECT_LE(Distance(sheet.At(40 + 150, 161), SkinText()), 6);
    // Without a margin the swatches fill the button edge to edge.
    EXPECT_LE(Distance(sheet.At(380, 160), flat->GetColorAt(0)), 6);
    EXPECT_LE(Distance(sheet.At(679, 209), flat->GetColorAt(2)), 6);
    // An empty strip: its backdrop and its caption.
    EXPECT_GT(CountNear(sheet, {160, 720, 210, 1020}, SkinText(), 6), 10000);
    EXPECT_GT(CountNear(sheet, {170, 760, 200, 980}, SkinBackground(), 60), 30);

    // ---- The dialog ----
    ASSERT_EQ(dialog->GetChildCount(), 22);
    EXPECT_FLOAT_EQ(dialog->iHeight, 100);
    EXPECT_FLOAT_EQ(dialog->iRelativeY, 700);
    // Its first user palette ("Reds"): the first group's frame (its fill
    // is too light), the second group's fill (nearer the middle than its
    // dark frame).
    RGUIControl* reds = dialog->GetChild(1);
    const RRectF d = dialog->GetTargetRect();
    const RRectF item{d.top + reds->iRelativeY, d.left + reds->iRelativeX,
                      d.top + reds->iRelativeY + reds->iHeight,
                      d.left + reds->iRelativeX + reds->iWidth};
    EXPECT_GT(CountNear(sheet, item, {200, 0, 0, 254}, 10), 100);
    EXPECT_GT(CountNear(sheet, item, {255, 120, 120, 254}, 10), 100);
    // The confirm and close buttons and the title tab hang over the top
    // edge (the buttons at alpha 230 over the white bar).
    const RColorRGBA white{250, 250, 250, 255};
    EXPECT_GT(CountNear(sheet, {670, 0, 700, 40}, SkinBackground(), 30), 300);
    EXPECT_GT(CountNear(sheet, {670, 1160, 700, 1200}, SkinBackground(), 30), 300);
    EXPECT_GT(CountNear(sheet, {674, 530, 700, 670}, SkinBackground(), 10), 1500);
    EXPECT_GT(CountNear(sheet, {674, 530, 700, 670}, SkinText(), 60), 30);
    EXPECT_EQ(CountNear(sheet, {640, 530, 668, 670}, white, 3), 28 * 140);
    dialog->Close();
    Settle(2);
    dialog->DeleteLater();
  }
}

}  // namespace
