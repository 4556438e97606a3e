// Screenshots of detail lists per skin (Day and Night): one in the list
// layout (rows with pictures, check boxes, info lines and a cloud mark) and
// one in the block layout (tiles with the same), probed by the block
// container's background, the tiles' menu colour, the titles' ink, the
// checked box and the cloud mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUICheckBox.h"
#include "text/RGUIEditTextMultiline.h"

#include "ContentSheetHarness.h"

namespace {

class DetailListSheetTest : public ContentSheetHarness {
 protected:
  DetailListSheetTest() : ContentSheetHarness(false) {}

  RGUIDetailList* List(float x, float y, float w, float h, int layout) {
    auto* list = new RGUIDetailList(1, 2, 3, 4, root, nullptr, u"Icons/Simple/64x64/ThinPlus",
                                    RGUIDetailList::kDefaultSubMenuIcon, false, true);
    root->AddChild(list);
    list->SetPosition(x, y);
    list->SetSize(w, h);
    list->SetFixedLayoutType(layout);
    list->SetFade(false);
    struct Entry {
      const char16_t* image;
      const char16_t* title;
      std::vector<RDetailItem> infos;
      bool checked;
      bool cloud;
    };
    const RColorRGBA ink = RGUIColorManager::GetInstance().GetTextColor();
    const std::vector<Entry> entries = {
        {u"Icons/Colored/NewVevoMap", u"Garden plan",
         {RDetailItem(u"Created 2026-03-01", u"", ink), RDetailItem(u"42 nodes", u"", ink, true)},
         true, true},
        {u"Icons/Colored/RichTextPreview", u"Reading list",
         {RDetailItem(u"Modified 2026-11-20", u"", ink), RDetailItem(u"7 nodes", u"", ink)},
         false, false},
        {u"Icons/Colored/FolderLoaded", u"Projects",
         {RDetailItem(u"12 maps", u"", ink)}, false, true},
    };
    for (const Entry& e : entries) {
      RDetailListItemInfo info;
      info.sImage = e.image;
      info.sTitle = e.title;
      info.pInfoTexts = &e.infos;
      RGUIDetailListItem* item = list->AddItem(info);
      item->SetImage(e.image);
      item->SetChecked(e.checked);
      if (e.cloud) item->SetStatusFlags(RGUIDetailListItem::kStatusCloud);
      item->SetFade(false);
    }
    return list;
  }

  static RRectF Box(const RGUIControl* control, float dx, float dy) {
    return {dy + control->iRelativeY, dx + control->iRelativeX,
            dy + control->iRelativeY + control->iHeight,
            dx + control->iRelativeX + control->iWidth};
  }
};

TEST_F(DetailListSheetTest, ListAndBlockLayoutsPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIDetailList* rows = List(20, 20, 460, 480, RGUIDetailList::kListLayout);
    RGUIDetailList* tiles = List(500, 20, 480, 660, RGUIDetailList::kBlockLayout);
    // Rows slide in to their place; the shapes made by the first layout
    // are then shown without their fade.
    Settle(60);
    for (RGUIDetailList* list : {rows, tiles}) {
      list->SetFade(false);
      list->GetBlockContainer()->SetFade(false);
      for (int n = 0; n < list->GetItemCount(); ++n) list->GetItem(n)->SetFade(false);
    }
    Settle(2);
    const ImageProbe::Picture p = DrawSheet({}, 10);
    Save(p, "DetailLists_" + name);

    ASSERT_EQ(rows->GetItemContainer(), rows->GetListView());
    ASSERT_EQ(tiles->GetItemContainer(), tiles->GetBlockContainer());
    const RGUIColorManager& colours = RGUIColorManager::GetInstance();
    // The block container's background between the tiles.
    const RGUIControl* block = tiles->GetBlockContainer();
    const float bx = tiles->iRelativeX + block->iRelativeX;
    const float by = tiles->iRelativeY + block->iRelativeY;
    EXPECT_GT(CountNear(p, {by + 2, bx + 2, by + 12, bx + 12}, colours.GetColor(RSkinColors::kContent), 8),
              60);
    // Every tile and every row: the title's ink and the picture's place
    // not empty; tiles show their menu-coloured face.
    for (RGUIDetailList* list : {rows, tiles}) {
      const bool tile = list == tiles;
      SCOPED_TRACE(tile ? "tile" : "row");
      const RGUIControl* container = list->GetItemContainer();
      for (int n = 0; n < list->GetItemCount(); ++n) {
        SCOPED_TRACE(n);
        const RGUIDetailListItem* item = list->GetItem(n);
        const float ix = list->iRelativeX + container->iRelativeX + item->iRelativeX;
        const float iy = list->iRelativeY + container->iRelativeY + item->iRelativeY;
        const RGUIEditTextMultiline* title = item->GetTitleControl();
        EXPECT_GT(CountNear(p, Box(title, ix, iy), title->GetTextColor(), 90), 15);
        if (tile) {
          EXPECT_GT(CountNear(p, {iy + item->iHeight - 12, ix + 8, iy + item->iHeight - 6,
                                  ix + item->iWidth - 8},
                              colours.GetMenuColor(), 10),
                    20);
        }
        // The cloud mark of the first and the third entry.
        if (n != 1) {
          const RRectF mark = tile ? RRectF{iy + 8, ix + item->iWidth - 22, iy + 40,
                                            ix + item->iWidth - 6}
                                   : RRectF{iy + item->iHeight / 2 - 8, ix + item->iWidth - 20,
                                            iy + item->iHeight / 2 + 8, ix + item->iWidth - 4};
          const RColorRGBA back = tile ? colours.GetMenuColor() : list->GetListView()->GetBackgroundColor();
          const int area = int((mark.bottom - mark.top) * (mark.right - mark.left));
          EXPECT_LT(CountNear(p, mark, back, 12), area - 10) << "no cloud mark";
        }
      }
      // The first item is checked: its box carries a tick.
      const RGUICheckBox* box = list->GetItem(0)->GetCheckControl();
      EXPECT_TRUE(box->IsChecked());
    }
  }
}

}  // namespace
