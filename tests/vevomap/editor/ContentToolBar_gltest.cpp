// The content tool bar on screen, in Day and Night: under a title being
// edited ("Move" in place of "Edit", the text size and text editor buttons
// and the text's format button) and under an image (seven items and
// "More"). The bar is put under its item here by hand, as the placement
// of the floating bars would put it. Probed by pixels; the sheets are
// saved to test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RClipboardText.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "ContentToolBarSupport.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;
using A = RVevoMapContentToolBar;

const RColorRGBA kNodeFill(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);

class ContentToolBarSheet : public SheetHarness {
 protected:
  ContentToolBarSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
    // Top-layer controls here stand inside the map: they are drawn in
    // place, below.
    sheetHasTopLayer = false;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    // The clipboard and delete icons, the text editor's look and its
    // format button's icon.
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/ContextMenu", u"GUI/Edits/Default", u"GUI/Panels/Default", u"Icons/Colored"}));
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    RClipboardText::Install(&clipboard);
    clipboard.SetForeignText("pasted");
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RClipboardText::Install(nullptr);
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // A shown, interactive editor in edit mode over the whole sheet.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    canvas->SetShowBackground(false);
    // Canvas units are sheet units: no scroll margin or zoom moves the
    // map's origin off the sheet's.
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    editor->ReshowEditor();
    editor->EnterEditMode();
    // The two round side buttons' look, as the editor screen gives it.
    const std::pair<RGUIButton*, const char16_t*> sides[] = {
        {editor->pTextSizeButton, u"Icons/Simple/64x64/LockHorizontal"},
        {editor->pTextEditorButton, u"Icons/Simple/64x64/Maximize"}};
    for (const auto& [button, icon] : sides) {
      button->SetCurrentResource(u"GUI/Buttons/Round");
      button->SetColor(RGUIColorManager::GetInstance().GetColor(1));
      button->SetIcon(icon);
      button->SetIconColor(RGUIColorManager::GetInstance().GetColor(7));
    }
  }
  // A node at the place holding one content item inside it.
  RGUIVevoMapNodeChild* Item(RGUIControl* content, float x, float y, float w, float h) {
    RGUIVevoMapNodeChild* item = AddContentItem(editor, content, 0);
    auto* node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    GiveShape(node, x, y, w, h, kNodeFill, kFrame);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return item;
  }
  // The bar centred under the item and the two side buttons over its
  // top right corner.
  void PlaceBar(RGUIVevoMapNodeChild* item) {
    RGUIToolBar* bar = editor->pContentToolBar;
    const RRectF r = item->GetScreenRect(true, false);
    const float h = DpiScaleY(50);
    const float w = std::min(bar->MeasureItemsWidth(canvas->iWidth, h), float(sheetWidth));
    bar->SetSize(w, h);
    bar->SetPosition((r.left + r.right - w) / 2, r.bottom + 2 * DpiScaleY(20));
    const float side = DpiScaleY(46);
    RGUIControl* size = editor->pTextSizeButton;
    RGUIControl* open = editor->pTextEditorButton;
    size->SetSize(side, side);
    open->SetSize(side, side);
    size->SetPosition(r.right + DpiScaleX(20), r.top - (DpiScaleY(10) + side));
    open->SetPosition(size->iRelativeX - side, r.top - (DpiScaleY(10) + side));
  }
  // The editor draws its map; its floating controls are drawn here, or by
  // the text being edited that holds them as companions (its format
  // button stands apart).
  Picture Draw(RGUIEditTextMultiline* edited) {
    Settle(30);
    std::vector<RGUIControl*> extra;
    if (edited) {
      // The top layer's frames: the text places its format button.
      for (int i = 0; i < 30; ++i) {
        ProcessTopLayerQueue();
        RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
        for (RGUIControl* top : GetTopLayerOrder()) {
          top->Update();
          if (top->bVisible) top->Tick();
        }
        // As the editor's frame: the shown bar is ticked, which lays it out.
        editor->pContentToolBar->Tick();
      }
      extra = {edited->pFormatButton};
    } else {
      extra = {editor->pContentToolBar, editor->pTextSizeButton, editor->pTextEditorButton};
    }
    // As the application's top-layer pass: a text being edited is drawn.
    SetDrawingTopLayer(edited != nullptr);
    Picture p = DrawSheet(extra, 10);
    SetDrawingTopLayer(false);
    return p;
  }
  // Pixels of the rectangle unlike the sheet's background.
  static int Painted(const Picture& p, const RRectF& r) {
    const int all = int((r.right - r.left) * (r.bottom - r.top));
    return all - CountNear(p, r, SkinBackground(), 6);
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RMemoryClipboard clipboard;
  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};

TEST_F(ContentToolBarSheet, ATitleBeingEditedOffersMoveAndItsSideButtons) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    auto* title = new RGUIEditTextMultiline(true);
    title->SetText(u"Quarterly plan");
    title->SetTextHeight(DpiScaleY(30));
    RGUIVevoMapNodeChild* item = Item(title, 420, 260, 360, 110);
    item->SetPosition(30, 25);
    item->SetSize(300, 60);
    title->SetSize(300, 60);
    Settle(2);
    ASSERT_TRUE(title->SetActivated(true, nullptr, true, false));
    A::BuildContentToolBar(editor, item, false);
    PlaceBar(item);
    const Picture p = Draw(title);
    Save(p, "EditedTitle_" + Name(skin));

    RGUIToolBar* bar = editor->pContentToolBar;
    const std::vector<BarItem> items = ItemsOf(bar);
    ASSERT_EQ(items.size(), 11u);
    EXPECT_FALSE(items[0].shown);  // "Edit"
    EXPECT_TRUE(items[1].shown);   // "Move"
    EXPECT_TRUE(items[7].enabled);  // "Paste": the clipboard holds text
    ASSERT_TRUE(IsControlAlive(title->pFormatButton));
    EXPECT_TRUE(title->pFormatButton->bVisible);
    EXPECT_GT(Painted(p, title->pFormatButton->GetScreenRect(true, false)), 100);
    // The bar and both side buttons are on screen.
    EXPECT_GT(Painted(p, bar->GetScreenRect(true, false)), 1000);
    EXPECT_GT(Painted(p, editor->pTextSizeButton->GetScreenRect(true, false)), 100);
    EXPECT_GT(Painted(p, editor->pTextEditorButton->GetScreenRect(true, false)), 100);
    // "Move" stands where "Edit" would: first in the row.
    const RRectF move = bar->GetButton(1)->GetScreenRect(true, false);
    const RRectF style = bar->GetButton(2)->GetScreenRect(true, false);
    EXPECT_LT(move.right, style.left + 1);
    EXPECT_GT(Painted(p, move), 50);
    title->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(ContentToolBarSheet, AnImageGetsSevenItemsAndMore) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    auto* image = new RGUIImageView(true);
    image->SetResourceImage(u"App/ZozuVedOdod");
    RGUIVevoMapNodeChild* item = Item(image, 440, 200, 320, 240);
    item->SetPosition(20, 20);
    item->SetSize(280, 200);
    image->SetSize(280, 200);
    Settle(2);
    A::BuildContentToolBar(editor, item, false);
    PlaceBar(item);
    const Picture p = Draw(nullptr);
    Save(p, "Image_" + Name(skin));

    RGUIToolBar* bar = editor->pContentToolBar;
    // The buttons where they were drawn: reading the items lays the bar out
    // again at another width.
    // Their columns across the bar's row, as the buttons may still be growing
    // to the row's height.
    std::vector<RRectF> drawn;
    const RRectF row = bar->GetScreenRect(true, false);
    for (int i = 0; i < bar->GetItemCount(); ++i) {
      RRectF r = bar->GetButton(i)->GetScreenRect(true, false);
      r.top = row.top;
      r.bottom = row.bottom;
      drawn.push_back(r);
    }
    const std::vector<BarItem> items = ItemsOf(bar);
    ASSERT_EQ(items.size(), 8u);
    for (const BarItem& i : items) EXPECT_TRUE(i.shown && i.enabled) << i;
    EXPECT_EQ(items.back().command, 4024);
    EXPECT_FALSE(editor->pTextSizeButton->bVisible);
    EXPECT_FALSE(editor->pTextEditorButton->bVisible);
    // Every button of the row is drawn, left to right.
    ASSERT_EQ(drawn.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      EXPECT_GT(Painted(p, drawn[i]), 50) << i;
      if (i > 0) {
        EXPECT_GE(drawn[i].left, drawn[i - 1].right - 1);
      }
    }
  }
}

}  // namespace
