// The map editor's screen as the editor's constructor builds it: the
// canvas of every editor, the bars, buttons and side editors of an
// interactive one in their order with their commands and looks, the
// navigation bar's groups and its place before it shows, and the controls
// that are never children (the watermark) or live on the top layer (the
// peanut button) and still go with the editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/editor/RVevoMapEditorScreen.h"

namespace {

std::string Str(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::string Str(const char16_t* text) { return text ? Str(std::u16string(text)) : "(null)"; }

const RColorRGBA kWhite(255, 255, 255, 255);

class ScreenTest : public MapTest {
 protected:
  void TearDown() override {
    SetDpi(150, 150);
    SetScreenRect(RRectF{0, 0, 600, 800});
    MapTest::TearDown();
  }
  // An interactive editor as the map page makes it, shown and covering
  // the screen.
  RGUIVevoMapEditor* NewScreenEditor(bool show = true) {
    auto* e = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(e);
    e->SetSize(800, 600);
    if (show) e->ShowEditor(0, 0, 0, nullptr);
    return e;
  }
  // One frame as the tick runs it for the editor: top layer, posts, the
  // editor's relayout and tick, the deletion step.
  void Frame(RGUIVevoMapEditor* e) {
    ProcessTopLayerQueue();
    RInput::DeliverQueuedMessages();
    AdvanceClock(16);
    e->Update();
    e->Tick();
    DeleteQueuedControls();
  }
  static std::vector<std::pair<int, std::string>> Items(RGUIToolBar* bar) {
    std::vector<std::pair<int, std::string>> items;
    for (int i = 0; i < bar->GetItemCount(); ++i) {
      const RGUIMenuItem* item = bar->GetItemRecord(i);
      if (!item) continue;
      items.emplace_back(item->iCommand, Str(bar->GetButton(i)->GetIconName()));
    }
    return items;
  }
};

TEST_F(ScreenTest, APreviewEditorHasAWhiteZoomableCanvasAlone) {
  // The fixture's editor is a preview.
  ASSERT_FALSE(editor->bInteractive);
  ASSERT_EQ(editor->GetChildCount(), 1);
  EXPECT_EQ(editor->GetChild(0), canvas);
  EXPECT_EQ(canvas->parentRelationship, 0);
  EXPECT_TRUE(canvas->IsZoomEnabled());
  EXPECT_EQ(canvas->GetBackgroundColor(), kWhite);
  EXPECT_EQ(Str(canvas->sCurrentResource), "GUI/Misc/WhitePixel");
  EXPECT_EQ(canvas->fContentMarginX, 300);
  EXPECT_EQ(canvas->fContentMarginY, 300);
  ASSERT_NE(canvas->GetVBar(), nullptr);
  ASSERT_NE(canvas->GetHBar(), nullptr);
  EXPECT_FLOAT_EQ(canvas->GetVBar()->GetFlingDecay(), 0.9f);
  EXPECT_FLOAT_EQ(canvas->GetHBar()->GetFlingDecay(), 0.9f);
  EXPECT_EQ(canvas->GetZoomButton(), nullptr);
  EXPECT_EQ(editor->GetOutline()->GetBackgroundColor(), RColorRGBA(255, 255, 200, 254));
  // Nodes are placed, not animated, in a preview.
  EXPECT_FALSE(editor->bAnimateLayout);
  const std::vector<const RGUIControl*> members = {
      editor->pNavigationBar,       editor->pMainMenuButton,     editor->pCollapseButton,
      editor->pPeanutButton,        editor->watermarkImage.get(), editor->watermarkText.get(),
      editor->pWatermarkImage,      editor->pResizer,            editor->pNotesEditor};
  for (const RGUIControl* member : members) {
    EXPECT_EQ(member, nullptr);
  }
  EXPECT_EQ(editor->spareButton, nullptr);
  EXPECT_EQ(GetTopLayerCount() + int(GetPendingDeletionCount()), 0);
}

// Every control of an interactive editor: in child order, of its type,
// ordinary or attached, with its command, skin, icon and starting state.
TEST_F(ScreenTest, AnInteractiveEditorMakesItsScreenInOrder) {
  // As built, before anything shows the editor.
  RGUIVevoMapEditor* e = NewScreenEditor(false);
  struct Row {
    const char* what;
    RGUIControl* control;
    int type;
    int relationship;
    int command;         // 0: none
    const char* icon;    // null: not a round button
    bool visible;
  };
  const std::vector<Row> rows = {
      {"canvas", e->GetCanvas(), 7, 0, 0, nullptr, true},
      {"resize handles", e->pResizer, 30, 1, 0, nullptr, false},
      {"navigation bar", e->pNavigationBar, 23, 0, 0, nullptr, true},
      {"main menu", e->pMainMenuButton, 3, 1, 1013, "Icons/Simple/64x64/3DotVertical", false},
      {"multi-select bar", e->pMultiSelectToolBar, 21, 1, 0, nullptr, false},
      {"rubber band", e->pRubberBand, 3, 1, 0, nullptr, true},
      {"content bar", e->pContentToolBar, 21, 1, 0, nullptr, true},
      {"text size", e->pTextSizeButton, 56, 1, 4054, "Icons/Simple/64x64/LockHorizontal", true},
      {"text editor", e->pTextEditorButton, 3, 1, 4059, "Icons/Simple/64x64/Maximize", false},
      {"node edit", e->pNodeEditButton, 3, 1, 6056, "Icons/Simple/64x64/Pencil1", false},
      {"line edit", e->pConnectionButtons[0], 3, 1, 6070, "Icons/Simple/64x64/Pencil2", true},
      {"line delete", e->pConnectionButtons[1], 3, 1, 6073,
       "Icons/Simple/64x64/X?Diffuse=0xDD3333", true},
      {"line visibility", e->pConnectionButtons[2], 3, 1, 6074,
       "Icons/Colored/Show?Diffuse=0xFFFFFFFF", true},
      {"line text", e->pConnectionButtons[3], 3, 1, 6075, "Icons/Simple/64x64/Title", true},
      {"line path", e->pConnectionButtons[4], 3, 1, 6076,
       "Icons/Colored/Curves?Diffuse=0xFFFFFFFF", true},
      {"collapse", e->pCollapseButton, 3, 1, 6057, "Icons/Simple/64x64/Minus", false},
      {"corner bar 1", e->pCornerBar1, 24, 1, 0, nullptr, true},
      {"corner bar 2", e->pCornerBar2, 24, 1, 0, nullptr, true},
      {"item select", e->pItemSelectDialog, 44, 1, 0, nullptr, false},
      {"list editor", e->pListEditor, 41, 1, 0, nullptr, false},
      {"notes editor", e->pNotesEditor, 60, 1, 0, nullptr, false},
      {"colour schema", e->pColorSchemaSlideIn, 47, 1, 0, nullptr, false},
      {"node style", e->pNodeStyleSlideIn, 47, 1, 0, nullptr, false},
      {"layout schema", e->pLayoutSchemaSlideIn, 47, 1, 0, nullptr, false},
      {"line style", e->pLineStyleSlideIn, 47, 1, 0, nullptr, false},
      {"spacing", e->pSpacingSlideIn, 47, 1, 0, nullptr, false},
      {"font format", e->pFontFormatSlideIn, 47, 1, 0, nullptr, false},
  };
  ASSERT_EQ(e->GetChildCount(), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    ASSERT_NE(row.control, nullptr);
    EXPECT_EQ(e->GetChild(static_cast<int>(i)), row.control);
    EXPECT_EQ(row.control->ctControlType, row.type);
    EXPECT_EQ(row.control->parentRelationship, row.relationship);
    EXPECT_EQ(e->GetAttachedControls().count(row.control), row.relationship == 1 ? 1u : 0u);
    EXPECT_EQ(row.control->bVisible, row.visible);
    EXPECT_TRUE(row.control->bUseDPI);
    if (!row.icon) continue;
    auto* button = static_cast<RGUIButton*>(row.control);
    EXPECT_EQ(button->iCommandId, row.command);
    EXPECT_EQ(button->commandReceiver, e);
    EXPECT_EQ(Str(button->sCurrentResource), "GUI/Buttons/Round");
    EXPECT_EQ(Str(button->GetIconName()), row.icon);
    EXPECT_EQ(button->GetIconPosition(), 0);
    EXPECT_EQ(Str(button->GetText()), "");
  }
  // Its two commands: a tap toggles, a long press opens the whole branch.
  EXPECT_EQ(e->pCollapseButton->iLongPressCommandId, 6058);
  // The resize handles' began, moved and ended notifications.
  EXPECT_EQ(e->pResizer->commandReceiver, e);
  // The rubber band's drawn frame.
  ASSERT_NE(e->pRubberBand->pBackShape, nullptr);
  const RGUIShape& band = *e->pRubberBand->pBackShape;
  EXPECT_EQ(band.type, RGUIShape::kRect);
  EXPECT_EQ(band.cBackColor, RColorRGBA(150, 255, 255, 100));
  EXPECT_EQ(band.cFrameColor, RColorRGBA(150, 255, 255, 255));
  EXPECT_EQ(band.cShadowColor, kWhite);
  EXPECT_EQ(band.cSelectionColor, kWhite);
  EXPECT_FALSE(band.bDoShadow);
  EXPECT_EQ(band.fFrameThickness, 1);
  EXPECT_EQ(band.fCornerRadiusPercent, 10);
  EXPECT_EQ(e->pRubberBand->iCommandId, 0);
  // The two floating strips scroll sideways with their bar shown only then.
  for (RGUIToolBar* bar : {e->pMultiSelectToolBar, e->pContentToolBar}) {
    EXPECT_EQ(bar->orientation, 0);
    EXPECT_TRUE(bar->GetAllowHorizontalScroll());
    EXPECT_TRUE(bar->GetShowHScrollOnlyWhileScrolling());
  }
  EXPECT_EQ(e->pCornerBar1->GetCorner(), 1);
  EXPECT_EQ(e->pCornerBar2->GetCorner(), 2);
  // The canvas's zoom button rides on the canvas.
  RGUIControl* zoom = e->GetCanvas()->GetZoomButton();
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetParent(), e->GetCanvas());
  EXPECT_TRUE(e->bAnimateLayout);
  EXPECT_FALSE(e->bEditMode);
  // The spare button is kept without a parent.
  ASSERT_NE(e->spareButton, nullptr);
  EXPECT_EQ(e->spareButton->GetParent(), nullptr);
  EXPECT_EQ(e->spareButton->iCommandId, 0);
}

TEST_F(ScreenTest, TheNavigationBarCarriesBackUndoRedoFindAndMenu) {
  RGUIVevoMapEditor* e = NewScreenEditor();
  RGUINavigationToolBar* bar = e->pNavigationBar;
  using Items = std::vector<std::pair<int, std::string>>;
  EXPECT_EQ(ScreenTest::Items(bar->GetToolBar(0)),
            (Items{{3060, "Icons/Simple/64x64/ArrowLeft"}}));
  EXPECT_EQ(ScreenTest::Items(bar->GetToolBar(1)),
            (Items{{1006, "Icons/Simple/64x64/Undo"},
                   {1007, "Icons/Simple/64x64/Undo?FlipH=true"}}));
  const Items findAndMenu{{1009, "Icons/Simple/64x64/Search"},
                          {1008, "Icons/Simple/64x64/3DotVertical"}};
  EXPECT_EQ(ScreenTest::Items(bar->GetToolBar(2)), findAndMenu);
  for (int b = 0; b < 3; ++b) {
    RGUIToolBar* group = bar->GetToolBar(b);
    for (int i = 0; i < group->GetItemCount(); ++i) {
      const RGUIMenuItem* item = group->GetItemRecord(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->target, e);
      EXPECT_TRUE(item->sText.empty());
      EXPECT_TRUE(item->bEnabled);
      EXPECT_TRUE(item->visible);
    }
  }
  const RRectF* margins = bar->GetMargins();
  for (float m : {margins->top, margins->left, margins->bottom, margins->right})
    EXPECT_FLOAT_EQ(m, DpiScaleX(3));

  // Refilled any number of times, the group holds the same two items, and
  // the buttons it held go at the next deletion step.
  RGUIToolBar* third = bar->GetToolBar(2);
  for (int call = 0; call < 2; ++call) {
    std::vector<RGUIControl*> before;
    for (int i = 0; i < third->GetItemCount(); ++i) before.push_back(third->GetChild(i));
    RVevoMapEditorScreen::BuildNavigationActions(e);
    EXPECT_EQ(ScreenTest::Items(third), findAndMenu);
    EXPECT_EQ(third->GetItemCount(), 2);
    Frame(e);
    for (RGUIControl* old : before) EXPECT_FALSE(IsControlLive(old));
  }
}

// Where the navigation bar waits before it shows, by the screen and the
// DPI, and its slide into place in edit mode.
TEST_F(ScreenTest, TheNavigationBarStartsOffTheScreenAndSlidesInInEditMode) {
  struct Case {
    const char* what;
    float width, height, dpi;
    RPointF start;
  };
  const Case cases[] = {
      {"large landscape", 1200, 800, 150, {0, -40}},
      {"small landscape", 800, 500, 150, {-40, 0}},
      {"small portrait", 500, 800, 150, {0, -40}},
      {"small landscape at 300 dpi", 1200, 800, 300, {-80, 0}},
      {"large landscape at 75 dpi", 900, 500, 75, {0, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDpi(c.dpi, c.dpi);
    SetScreenRect(RRectF{0, 0, c.height, c.width});
    RGUIVevoMapEditor* e = NewScreenEditor();
    RGUINavigationToolBar* bar = e->pNavigationBar;
    EXPECT_EQ(bar->iRelativeX, c.start.x);
    EXPECT_EQ(bar->iRelativeY, c.start.y);
    EXPECT_EQ(bar->GetTargetX(), c.start.x);
    EXPECT_EQ(bar->GetTargetY(), c.start.y);
    // Placed again in view mode it stays out of sight.
    RVevoMapEditorScreen::PlaceNavigationBar(e);
    for (int i = 0; i < 5; ++i) Frame(e);
    EXPECT_EQ(bar->iRelativeX, c.start.x);
    EXPECT_EQ(bar->iRelativeY, c.start.y);
    // In edit mode it slides in over frames.
    e->EnterEditMode();
    RVevoMapEditorScreen::PlaceNavigationBar(e);
    EXPECT_EQ(bar->iRelativeX, c.start.x);
    EXPECT_EQ(bar->iRelativeY, c.start.y);
    int frames = 0;
    for (; frames < 1000 && (bar->iRelativeX != 0 || bar->iRelativeY != 0); ++frames) Frame(e);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(bar->iRelativeX, 0);
    EXPECT_EQ(bar->iRelativeY, 0);
    e->DeleteLater();
    DeleteQueuedControls();
  }
}

// The watermark is drawn by the editor's render hook alone: no child list,
// hit test or top layer holds it.
TEST_F(ScreenTest, TheWatermarkIsNeverAChild) {
  RGUIVevoMapEditor* e = NewScreenEditor();
  RGUIControl* picture = e->watermarkImage.get();
  RGUIControl* text = e->watermarkText.get();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(e->pWatermarkImage, picture);
  EXPECT_EQ(picture->ctControlType, 15);
  EXPECT_EQ(text->ctControlType, 1);
  EXPECT_EQ(Str(text->GetText()), "Created with Tarlen software.");
  EXPECT_TRUE(text->GetItalic());
  EXPECT_EQ(Str(static_cast<RGUIImageView*>(picture)->GetImagePath()), "App/WaterMark");
  for (RGUIControl* mark : {picture, text}) {
    EXPECT_EQ(mark->GetParent(), nullptr);
    EXPECT_LT(e->GetChildIndex(mark), 0);
    EXPECT_FALSE(IsInTopLayer(mark));
    // Placed where the relayout puts the picture, over the map's corner.
    mark->SetPosition(10, 10);
    mark->SetSize(120, 40);
    mark->SetVisible(true);
  }
  e->SetWatermarkShown(true);
  Frame(e);
  const RRectF screen{0, 0, 600, 800};
  for (const RPointF& at : {RPointF{20, 20}, RPointF{60, 30}, RPointF{125, 45}}) {
    RGUIControl* hit = e->FindControlAt(screen, 1.0f, at, nullptr, kAnyControlType, 0, 100,
                                        nullptr);
    EXPECT_NE(hit, picture);
    EXPECT_NE(hit, text);
  }
}

// The peanut button waits on the top layer, outside the editor's children,
// and goes when the editor goes.
TEST_F(ScreenTest, ThePeanutButtonLivesOnTheTopLayerAndGoesWithTheEditor) {
  RGUIVevoMapEditor* e = NewScreenEditor();
  RGUIPeanutButton* peanut = e->pPeanutButton;
  ASSERT_NE(peanut, nullptr);
  EXPECT_LT(e->GetChildIndex(peanut), 0);
  EXPECT_FALSE(peanut->IsShown());
  Frame(e);
  EXPECT_TRUE(IsInTopLayer(peanut));
  e->DeleteLater();
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(peanut));
  EXPECT_FALSE(IsInTopLayer(peanut));
}

}  // namespace
