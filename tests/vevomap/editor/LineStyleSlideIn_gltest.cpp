// The line style panel on screen, Day and Night: docked under a small map
// for one line (1200 and 600 wide) and for selected lines, its parts where
// the rows put them; and a colour picked in the real picker, sampled from
// what the picker drew, reaching the line. The sheets are saved to
// test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUILineStyleSlideIn.h"
#include "styles/RStylesSetup.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "text/RTextSetup.h"
#include "gui/widgets/RTextFormatBars.h"
#include "render/RAnimation.h"
#include "text/RTextFormatUi.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;

// Node hands both colours to GiveShape for each node it makes, the fill before the frame.
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kFill(150, 190, 240, 255);

// ReadSheetPixel is a plain function and cannot reach the fixture, so NewMap copies the sheet
// height here. The two must change together, or samples come from the wrong row.
int gSheetHeight = 800;

// Stands in as the picker's screen reader. Screen rows count from the top and GL rows from the
// bottom, so y is flipped: on a sheet 800 high, y 0 reads row 799 and y 799 reads row 0.
RColorRGBA ReadSheetPixel(float x, float y) {
  // A failed read leaves the buffer as it is, so the result is then transparent black.
  uint8_t rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reads the framebuffer bound at the moment of the call, so a sample shows whatever was last
  // drawn there.
  glReadPixels(static_cast<GLint>(x), gSheetHeight - 1 - static_cast<GLint>(y), 1, 1, GL_RGBA,
               GL_UNSIGNED_BYTE, rgba);
  return RColorRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
}

class LineStyleSheet : public SheetHarness {
 protected:
  // The size here serves the base SetUp; NewMap replaces it before a map is built.
  LineStyleSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    // An assertion that fails here returns from SetUp, and none of the installs below run.
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ContextMenu", u"GUI/ColorPicker",
                                            u"GUI/Panels/Default", u"GUI/CheckBoxes/Simple",
                                            u"GUI/CheckBoxes/Default", u"ZeraVur"}));
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallStyles();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  // The reader and the Reset hooks are static and outlive the fixture, so they are put back here;
  // otherwise the next test would start with this one's.
  void TearDown() override {
    RGUIColorPicker::SetScreenPixelReader(nullptr);
    SheetHarness::TearDown();
    RTextFormatBars::ResetColorPickerUi();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // Builds a whole new map for one skin and size, and may run several times in a test. The target,
  // the view units and the skin come first, because the root and the editor are made against them.
  // Pointers kept from an earlier call must not be used afterwards.
  void NewMap(const char16_t* skin, int width, int height) {
    sheetWidth = width;
    sheetHeight = height;
    gSheetHeight = height;
    target = std::make_unique<ROffscreenTarget>(sheetWidth, sheetHeight);
    RGLCaps::SetViewHeight(sheetHeight);
    // The shader units are half the sheet: 1200 by 800 gives 600 and 400.
    RGLCaps::SetShaderUnits(sheetWidth * 0.5f, sheetHeight * 0.5f);
    UpdateShaderViewUnits();
    SetScreenRect(Sheet());
    GetSavedScreenRect(true);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->ReshowEditor();
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    // The canvas covers the sheet from its corner, without margins or zoom, so nothing shifts the
    // places given to the nodes below.
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->SetDocumentPath(u"/maps/Lines.nodl");
    editor->EnterEditMode();
    editor->ApplySkin();
    // One parent with two children gives two lines that leave the same node, which is what the
    // selected lines test needs.
    top = Node(nullptr, 40, 120, 150, 60);
    a = Node(top, 300, 40, 120, 50);
    b = Node(top, 300, 200, 120, 50);
    lineA = LineTo(a);
    lineB = LineTo(b);
    panel = dynamic_cast<RGUILineStyleSlideIn*>(editor->pLineStyleSlideIn);
    ASSERT_NE(panel, nullptr);
    panel->ApplySkin();
  }
  // Without a parent the node becomes a top-level one. The pointer the editor returns replaces the
  // one made here, and the shape is given to that.
  RGUIVevoMapNode* Node(RGUIVevoMapNode* parent, float x, float y, float w, float h) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    GiveShape(node, x, y, w, h, kFill, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // Lines are stored with the parent node, so the search goes there for the one that ends at this
  // node. The node must have a parent; null comes back when no line fits.
  RGUIVevoMapConnection* LineTo(RGUIVevoMapNode* node) {
    for (const auto& [index, line] : node->GetParentNode()->connections)
      if (line && line->target == node) return line;
    return nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Settle(1);
      canvas->Tick();
    }
  }
  // Until the panel stands where it docks.
  void Dock() {
    // The count ends the wait if the panel never arrives, and the checks that follow then fail
    // instead of the test hanging.
    for (int i = 0; i < 400 && panel->iRelativeY != panel->GetTargetY(); ++i) Frames(1);
    Frames(3);
  }
  // The docked slide-ins are drawn after the screen, as the frame draws
  // them.
  // Fades run on the wall clock: the sheet shows the settled look.
  Picture Draw() {
    panel->SetFade(false);
    return DrawSheet(GetDockedSlideIns(), 4);
  }
  // A press and release through the shell's order: the top layer, the
  // docked slide-ins.
  void Tap(const RPointF& at) {
    // 513 is the press and 514 the release; each goes through the whole order by itself.
    for (uint32_t m : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = m;
      e.fX = e.fRawX = at.x;
      e.fY = e.fRawY = at.y;
      e.bHasPosition = true;
      e.iPointerCount = 1;
      bool taken = false;
      // The list is fetched again for each message, since the press may open or close a layer. It
      // is walked from its end, and each control is checked for being alive first, because a
      // handler may have removed it.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend() && !taken; ++it)
        taken = IsControlAlive(*it) && (*it)->bVisible &&
                (*it)->HandleInput(Sheet(), 1.0f, &e, true);
      // Slide-ins get the message when no layer took it, and the first to take it ends the search.
      // A tap that nobody takes goes no further: the map below is not offered it.
      for (RGUIControl* slideIn : GetDockedSlideIns())
        if (!taken) taken = slideIn->HandleInput(Sheet(), 1.0f, &e, false);
    }
    Frames(2);
  }
  static RPointF Centre(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static RRectF On(RGUIControl* c) { return c->GetScreenRect(true, false); }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  // Every part the mode shows lies inside the panel and on the screen;
  // none overlaps another.
  void ExpectPartsLaidOut(bool single) {
    // Checks 11 parts for one line and 8 for several, each against all later ones, so a pair is
    // compared once. The traced number is the place in the list: 0 is the type bar, 7 is Done, and
    // 8 to 10 are the boxes.
    const RRectF p = On(panel);
    std::vector<RGUIControl*> parts = {panel->GetTypeBar(),     panel->GetStyleButton(),
                                       panel->GetWidthSlider(), panel->GetColorButton(),
                                       panel->GetOriginEndBar(), panel->GetTargetEndBar(),
                                       panel->GetCancelButton(), panel->GetDoneButton()};
    for (RGUICheckBox* box :
         {panel->GetSiblingsBox(), panel->GetSubLinesBox(), panel->GetDefaultBox()}) {
      EXPECT_EQ(box->IsShown(), single);
      if (single) parts.push_back(box);
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const RRectF r = On(parts[i]);
      SCOPED_TRACE(i);
      EXPECT_TRUE(parts[i]->IsShown());
      // A part squeezed to nothing would pass the bounds and overlap checks, so a least width is
      // asked for.
      EXPECT_GT(r.right - r.left, 10);
      EXPECT_GE(r.left, p.left - 0.5f);
      EXPECT_LE(r.right, p.right + 0.5f);
      EXPECT_GE(r.top, p.top - 0.5f);
      EXPECT_LE(r.bottom, p.bottom + 0.5f);
      // A tool bar shows all its items: none cut off at its edge.
      if (auto* bar = dynamic_cast<RGUIToolBar*>(parts[i])) {
        EXPECT_LE(bar->MeasureItemsWidth(r.right - r.left, r.bottom - r.top), r.right - r.left + 0.5f);
      }
      for (size_t k = i + 1; k < parts.size(); ++k) {
        const RRectF o = On(parts[k]);
        // Parts may touch, and half a pixel of rounding is allowed: with r ending at 100, a
        // neighbour starting at 99.5 is apart and one starting at 99 overlaps.
        const bool apart = o.left >= r.right - 0.5f || o.right <= r.left + 0.5f ||
                           o.top >= r.bottom - 0.5f || o.bottom <= r.top + 0.5f;
        EXPECT_TRUE(apart) << i << " overlaps " << k;
      }
    }
  }

  // The style button's line image stands out from the button's back: the
  // strongest contrast along the middle rows against the back near its top.
  void ExpectStyleImageVisible(const Picture& p) {
    // The strip searched is nine rows high and runs from 30 to 60 percent of the width: a button
    // from x 100 to 200 is read from 130 to 159.
    const RRectF r = On(panel->GetStyleButton());
    const uint8_t* at = p.At(int((r.left + r.right) / 2), int(r.top) + 4);
    const RColorRGBA back(at[0], at[1], at[2], 255);
    int strongest = 0;
    const int mid = int((r.top + r.bottom) / 2);
    for (int y = mid - 4; y <= mid + 4; ++y)
      for (int x = int(r.left + (r.right - r.left) * 0.3f); x < int(r.left + (r.right - r.left) * 0.6f); ++x)
        strongest = std::max(strongest, Distance(p.At(x, y), back));
    EXPECT_GE(strongest, 120);
  }

  // The hollow end shapes are drawn hollow: the hollow diamond's item
  // holds clearly fewer dark pixels than the solid one's, on both bars.
  void ExpectHollowEndsHollow(const Picture& p) {
    // Counts pixels whose three channels add up to less than 200: 60, 60, 60 is dark and 70, 70,
    // 70 is not. Three pixels are left out on each side, so the item's edge does not count.
    const auto dark = [&](RGUIControl* item) {
      const RRectF r = On(item);
      int n = 0;
      for (int y = int(r.top) + 3; y < int(r.bottom) - 3; ++y)
        for (int x = int(r.left) + 3; x < int(r.right) - 3; ++x) {
          const uint8_t* px = p.At(x, y);
          n += px[0] + px[1] + px[2] < 200;
        }
      return n;
    };
    for (RGUIToolBar* bar : {panel->GetOriginEndBar(), panel->GetTargetEndBar()}) {
      // The children are picked by place, 6 for the solid diamond and 7 for the hollow one, so the
      // number of items is settled first.
      ASSERT_EQ(bar->GetChildCount(), 8);
      const int solid = dark(bar->GetChild(6)), hollow = dark(bar->GetChild(7));
      EXPECT_GT(solid, 0);
      // Hollow must stay below three quarters of solid: with 100 dark pixels in the solid item, 74
      // pass and 75 fail.
      EXPECT_LT(hollow * 4, solid * 3) << solid << " " << hollow;
    }
  }

  // All of these belong to the latest map, and NewMap sets them anew.
  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode *top = nullptr, *a = nullptr, *b = nullptr;
  RGUIVevoMapConnection *lineA = nullptr, *lineB = nullptr;
  RGUILineStyleSlideIn* panel = nullptr;
};

// The narrow sheet breaks the same parts into six rows instead of three.
TEST_F(LineStyleSheet, OneLinePanelAtFullAndHalfWidth) {
  struct Case {
    int width, height;
    float rows;
  };
  for (const Case& c : {Case{1200, 800, 3}, Case{600, 800, 6}}) {
    for (const char16_t* skin : {u"Day", u"Night"}) {
      SCOPED_TRACE(Name(skin) + " " + std::to_string(c.width));
      NewMap(skin, c.width, c.height);
      RVevoMapLaunchers::OpenLineStyleFor(editor, lineA);
      ASSERT_TRUE(panel->IsOpen());
      Dock();
      const float m = DpiScaleY(10), row = DpiScaleY(35);
      // There is a margin above each row and one below the last. Before DPI scaling, three rows
      // take 4 * 10 + 3 * 35 = 145 and six take 7 * 10 + 6 * 35 = 280.
      EXPECT_FLOAT_EQ(panel->iHeight, (c.rows + 1) * m + c.rows * row);
      EXPECT_FLOAT_EQ(panel->iRelativeY + panel->iHeight, float(c.height));
      ExpectPartsLaidOut(true);
      const Picture p = Draw();
      Save(p, "LineStyleOneLine_" + std::to_string(c.width) + "_" + Name(skin));
      ExpectStyleImageVisible(p);
      ExpectHollowEndsHollow(p);
      // The panel's background is the skin's first colour.
      const RColorRGBA back = RGUIColorManager::GetInstance().GetColor(0);
      // The strip is the margin above the first row, less a pixel on each side, given as top,
      // left, bottom, right. Unscaled at 1200 it is 1198 by 8, so more than 4792 of its 9584
      // pixels must be near the colour.
      const RRectF gap = {panel->iRelativeY + 1, 1, panel->iRelativeY + m - 1, float(c.width) - 1};
      EXPECT_GT(CountNear(p, gap, back, 10), (gap.right - gap.left) * (gap.bottom - gap.top) / 2);
      // The colour button shows the line's colour.
      const RRectF button = On(panel->GetColorButton());
      const RPointF inside = {button.left + 12, (button.top + button.bottom) / 2};
      EXPECT_LE(Distance(p.At(int(inside.x), int(inside.y)), lineA->cColor), 24);
      // The edit is ended before the next round replaces the root and the editor.
      panel->EndEditing(true);
    }
  }
}

TEST_F(LineStyleSheet, SelectedLinesPanel) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin, 1200, 800);
    const std::set<RGUIControl*> lines = {lineA, lineB};
    ASSERT_TRUE(panel->OpenForLines(&lines, 112, 113, editor, 7057));
    Dock();
    const float m = DpiScaleY(10), row = DpiScaleY(35);
    // Without the boxes two rows are enough: 3 * 10 + 2 * 35 = 100 before scaling.
    EXPECT_FLOAT_EQ(panel->iHeight, 3 * m + 2 * row);
    ExpectPartsLaidOut(false);
    const Picture p = Draw();
    Save(p, "LineStyleSelectedLines_" + Name(skin));
    ExpectStyleImageVisible(p);
    ExpectHollowEndsHollow(p);
    panel->RevertChanges(true);
  }
}

TEST_F(LineStyleSheet, AColourPickedInThePickerReachesTheLine) {
  NewMap(u"Day", 1200, 800);
  // Set before the picker opens, so that its samples come from the offscreen sheet.
  RGUIColorPicker::SetScreenPixelReader(&ReadSheetPixel);
  RVevoMapLaunchers::OpenLineStyleFor(editor, lineA);
  Dock();
  const RColorRGBA before = lineA->cColor;
  Tap(Centre(On(panel->GetColorButton())));
  RGUIColorPicker* picker = panel->GetColorPicker();
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(picker->IsOpen());
  // Samples are read from drawn pixels, and a picker still fading would mix its colours with what
  // lies behind it.
  picker->SetFade(false);
  Frames(5);
  // The picker has to be on the sheet before the first tap.
  Draw();
  // A red hue on the ring, then a strong shade in the square; each sample
  // is read from the frame drawn after the press.
  const RRectF ring = picker->GetRingScreenRect();
  // The point is in the middle across and 3 percent down: 6 pixels below the top of a ring 200
  // high.
  Tap({(ring.left + ring.right) / 2, ring.top + (ring.bottom - ring.top) * 0.03f});
  Draw();
  Draw();
  const RRectF q = picker->GetSquareScreenRect();
  Tap({q.left + (q.right - q.left) * 0.8f, q.top + (q.bottom - q.top) * 0.2f});
  Draw();
  const RColorRGBA sampled = picker->FindValue(0);
  // Guards the checks below: had the pick changed nothing, they would hold without a colour having
  // travelled.
  EXPECT_NE(sampled, before);
  Tap(Centre(On(picker->GetOkButton())));
  Frames(3);
  // The line has the colour as soon as the picker's OK is tapped, before the panel's Done, which
  // must then leave it alone.
  EXPECT_EQ(lineA->cColor, sampled);
  EXPECT_EQ(panel->GetLineColor(), sampled);
  Tap(Centre(On(panel->GetDoneButton())));
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(lineA->cColor, sampled);
}

}  // namespace
