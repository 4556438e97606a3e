// Multi-select editing on screen, Day and Night: the mode entered from the
// menu command, two nodes collected, and a rubber band dragged through the
// input ring whose upper half lies under the multi-select bar. The editor
// draws the bar and the band itself. Probed by pixels; the sheets are saved
// to test-artifacts.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RAnimation.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

const RColorRGBA kBlue(70, 120, 210, 255);
const RColorRGBA kOrange(245, 160, 60, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kWhite(255, 255, 255, 255);
// The band's fill as the screen builds it: (150, 255, 255) at alpha 100.
const RColorRGBA kBandOnWhite(216, 255, 255, 255);

class MultiSelectGlTest : public SheetHarness {
 protected:
  MultiSelectGlTest() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/CheckBoxes/Simple"}));
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    app.onEvent = nullptr;
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
  }

  // An interactive editor over the sheet with a document, so that it draws
  // its screen; its canvas white, canvas units sheet units.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    editor->sDocumentPath = u"MultiSelect.nodl";
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    background->cFillColor = kWhite;
    editor->EnterEditMode();
    editor->ApplySkin();
    RGUIVevoMapEditor* e = editor;
    app.onEvent = [e](const RInputEvent& event) {
      RRectF r{0, 0, 800, 1200};
      e->HandleInput(r, 1.0f, &event, true);
    };
  }
  RGUIVevoMapNode* Node(float x, float y, float w, float h, const RColorRGBA& fill) {
    auto* node = editor->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    GiveShape(node, x, y, w, h, fill, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  void Push(uint32_t message, float x, float y) {
    RInputEvent e;
    e.uMessage = message;
    e.fX = e.fRawX = x;
    e.fY = e.fRawY = y;
    e.bHasPosition = true;
    e.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(e));
    RInput::DispatchPending(&app);
    Settle(1);
  }
  // The colour most pixels of the rectangle have.
  static RColorRGBA Commonest(const Picture& p, const RRectF& r) {
    std::map<uint32_t, int> counts;
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        const uint8_t* q = p.At(x, y);
        ++counts[uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]];
      }
    }
    uint32_t best = 0;
    int most = -1;
    for (const auto& [c, n] : counts) {
      if (n > most) {
        most = n;
        best = c;
      }
    }
    return RColorRGBA(best >> 16 & 255, best >> 8 & 255, best & 255, 255);
  }
  static int Distance(int r, int g, int b, const RColorRGBA& c) {
    const uint8_t q[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
    return SheetHarness::Distance(q, c);
  }
  using SheetHarness::Distance;
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(MultiSelectGlTest, ARubberBandHalfUnderTheBar) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    RGUIVevoMapNode* a = Node(150, 250, 220, 100, kBlue);
    RGUIVevoMapNode* b = Node(800, 500, 220, 100, kOrange);
    // The screen laid out first, as shown before the menu is used.
    Settle(5);
    ASSERT_TRUE(editor->OnCommand(3053, nullptr, nullptr, nullptr));
    Settle(60);
    RGUIToolBar* bar = editor->pMultiSelectToolBar;
    ASSERT_TRUE(editor->bBulkEditMode);
    const RRectF barRect = bar->GetScreenRect(true, false);
    ASSERT_GT(barRect.right - barRect.left, 200);
    EXPECT_NEAR((barRect.left + barRect.right) / 2, sheetWidth / 2.0f, 1);

    // Two nodes tapped into the collection.
    for (RGUIVevoMapNode* node : {a, b}) {
      const RPointF at = node->GetScreenPosition();
      Push(513, at.x + 30, at.y + 30);
      Push(514, at.x + 30, at.y + 30);
    }
    EXPECT_EQ(editor->multiSelection.size(), 2u);

    // A band from below the bar's left half up into the bar.
    const float left = barRect.left + 20;
    const float right = (barRect.left + barRect.right) / 2;
    const float top = (barRect.top + barRect.bottom) / 2;
    Push(513, left, 420);
    Push(512, (left + right) / 2, 300);
    Push(512, right, top);
    Settle(40);
    ASSERT_TRUE(editor->bRubberBandDrag);
    const RRectF band = editor->pRubberBand->GetScreenRect(true, false);
    EXPECT_NEAR(band.top, top, 1);
    EXPECT_NEAR(band.bottom, 420, 1);

    const Picture p = DrawSheet({}, 4);
    Save(p, "MultiSelect_RubberBand_" + Name(skin));

    // The band's tint below the bar, on the white canvas.
    const RRectF below{barRect.bottom + 20, left + 10, 400, right - 10};
    const int belowArea = int((below.bottom - below.top) * (below.right - below.left));
    EXPECT_GT(CountNear(p, below, kBandOnWhite, 12), belowArea * 8 / 10);
    // The bar covers the canvas where the band does not reach, its icons
    // on its colour; where the band lies over it, the band's tint mixes in.
    const RRectF barOnly{barRect.top + 6, right + 10, barRect.bottom - 6, barRect.right - 10};
    const int barArea = int((barOnly.bottom - barOnly.top) * (barOnly.right - barOnly.left));
    const RColorRGBA barColour = Commonest(p, barOnly);
    EXPECT_GT(Distance(p.At(int(right + 10), int(barRect.top + 8)), kWhite), 20);
    const int plain = CountNear(p, barOnly, barColour, 12);
    EXPECT_GT(plain, barArea / 3);
    EXPECT_GT(barArea - plain, 100) << "no icons on the bar";
    const RRectF underBand{top + 2, left + 2, barRect.bottom - 6, right - 2};
    const RColorRGBA banded = Commonest(p, underBand);
    EXPECT_GT(Distance(banded.r, banded.g, banded.b, barColour), 8) << "the band is not drawn there";
    // The collected nodes carry their selection mark; the canvas between
    // them stays white.
    EXPECT_TRUE(a->bHighlighted);
    EXPECT_TRUE(b->bHighlighted);
    EXPECT_LE(Distance(p.At(600, 700), kWhite), 4);

    Push(514, right, top);
    EXPECT_FALSE(editor->bRubberBandDrag);
    EXPECT_TRUE(editor->OnCommand(120, nullptr, nullptr, nullptr));
    EXPECT_FALSE(editor->bBulkEditMode);
  }
}

}  // namespace
