// Screenshots of a 3 x 3 spreadsheet per skin (Day and Night): out of edit
// mode with its second row selected, and in edit mode with its two add
// buttons. Probed by the body cells' grey, the selection's tint over the
// selected row, the grid between the cells and the buttons' accent.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

const RColorRGBA kBody{240, 240, 240, 255};
const RColorRGBA kGrid{53, 69, 91, 255};
const RColorRGBA kRowHeader{101, 132, 177, 255};
// The body grey under the frame's cyan fill at alpha 100.
const RColorRGBA kSelectedBody{205, 246, 246, 255};

class SpreadSheetSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    InstallGuiContent();
  }
  RGUISpreadSheet* Table(float x, float y) {
    auto* sheet = new RGUISpreadSheet(true);
    root->AddChild(sheet);
    sheet->SetPosition(x, y);
    sheet->GetTitle()->SetText(u"Harvest");
    sheet->GetDescription()->SetText(u"Crates per field");
    for (int c = 1; c <= 3; ++c) sheet->AddColumn(u"Column " + RStringUtils::Int64ToString(c));
    for (int r = 1; r <= 3; ++r) sheet->AddRow(u"Row " + RStringUtils::Int64ToString(r));
    const char16_t* texts[3][3] = {
        {u"12", u"7", u"31"}, {u"4", u"18", u"9"}, {u"25", u"3", u"16"}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) sheet->GetCell(r, c)->SetText(texts[r][c]);
    }
    // Drawn at once, without the parts' fade-in.
    sheet->SetFade(false);
    return sheet;
  }
  static RRectF Inner(RGUIControl* control, float inset) {
    RRectF r = control->GetScreenRect(true, false);
    return {r.top + inset, r.left + inset, r.bottom - inset, r.right - inset};
  }
  static float Area(const RRectF& r) { return (r.bottom - r.top) * (r.right - r.left); }
};

TEST_F(SpreadSheetSheetTest, ASelectedRowAndTheEditModesButtonsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUISpreadSheet* viewed = Table(60, 80);
    viewed->SetSelectionType(RGUISpreadSheet::kSelectRow);
    viewed->SelectRow(1);
    RGUISpreadSheet* edited = Table(560, 80);
    edited->SetEditMode(true);
    Settle(6);
    const ImageProbe::Picture p = DrawSheet();
    Save(p, "SpreadSheet_" + name);

    // Body cells show their grey; the selected row is tinted, also over
    // its header.
    for (int c = 0; c < 3; ++c) {
      const RRectF plain = Inner(viewed->GetCell(0, c), 4);
      EXPECT_GT(CountNear(p, plain, kBody, 6), Area(plain) * 0.6f) << "column " << c;
      const RRectF selected = Inner(viewed->GetCell(1, c), 6);
      EXPECT_GT(CountNear(p, selected, kSelectedBody, 12), Area(selected) * 0.6f) << "column " << c;
      EXPECT_EQ(CountNear(p, Inner(edited->GetCell(1, c), 6), kSelectedBody, 12), 0);
    }
    const RRectF header = Inner(viewed->GetRowHeaderCell(1), 6);
    EXPECT_EQ(CountNear(p, header, kRowHeader, 4), 0);
    EXPECT_GT(CountNear(p, Inner(viewed->GetRowHeaderCell(0), 6), kRowHeader, 4),
              Area(header) * 0.5f);
    // The grid shows between two cells of a row.
    const RRectF left = viewed->GetCell(2, 0)->GetScreenRect(true, false);
    const RRectF gap{left.top + 4, left.right, left.bottom - 4, left.right + 2};
    EXPECT_GT(CountNear(p, gap, kGrid, 6), Area(gap) * 0.5f);

    // The add buttons show in edit mode only.
    for (RGUISpreadSheet* sheet : {viewed, edited}) {
      for (RGUIButton* button : {sheet->GetAddRowButton(), sheet->GetAddColumnButton()}) {
        const RRectF r = Inner(button, 8);
        const int accent = CountNear(p, r, SkinAccentLight(), 24);
        if (sheet == edited) {
          EXPECT_GT(accent, Area(r) * 0.3f);
        } else {
          EXPECT_EQ(accent, 0);
        }
      }
    }
  }
}

}  // namespace
