// Picture residency of detail lists: of 300 rows or tiles with pictures,
// only those near the drawn ones keep a decoded picture; scrolling to the
// end brings the far ones back and lets the first ones go. The path of a
// released picture is still the item's. Screenshots of the scrolled list
// per layout and skin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIScrollBar.h"
#include "support/TestEnv.h"
#include "tests/render/ImageFixtures.h"

#include "ContentSheetHarness.h"

namespace {

constexpr int kItems = 300;

class DetailListPicturesTest : public ContentSheetHarness {
 protected:
  DetailListPicturesTest() : ContentSheetHarness(true) {}
  // Jobs, their results and the layout, then one draw.
  void Frame() {
    for (int i = 0; i < 3; ++i) {
      RunJobs();
      Settle(2);
    }
    last = DrawSheet();
  }

  RGUIDetailList* List(int layout, const std::u16string& picture) {
    auto* list = new RGUIDetailList(1, 2, 3, 4, root, nullptr, u"Icons/Simple/64x64/ThinPlus",
                                    RGUIDetailList::kDefaultSubMenuIcon, false, true);
    root->AddChild(list);
    list->SetPosition(20, 20);
    list->SetSize(sheetWidth - 40.0f, sheetHeight - 40.0f);
    list->SetFixedLayoutType(layout);
    list->SetFade(false);
    const RColorRGBA ink = RGUIColorManager::GetInstance().GetTextColor();
    for (int i = 0; i < kItems; ++i) {
      std::vector<RDetailItem> infos = {RDetailItem(u"Row " + RStringUtils::ToUTF16(std::to_string(i)), u"", ink)};
      RDetailListItemInfo info;
      info.sImage = picture;
      info.sTitle = u"Map " + RStringUtils::ToUTF16(std::to_string(i));
      info.pInfoTexts = &infos;
      RGUIDetailListItem* item = list->AddItem(info);
      item->LoadImage(picture, false);
      item->SetFade(false);
    }
    return list;
  }

  static bool Decoded(const RGUIDetailListItem* item) {
    return item->GetImageView() != nullptr && item->GetImageView()->IsImageReady();
  }
  static int CountDecoded(const RGUIDetailList* list) {
    int count = 0;
    for (int i = 0; i < list->GetItemCount(); ++i) count += Decoded(list->GetItem(i));
    return count;
  }
  static RGUIScrollBarV* Bar(const RGUIDetailList* list) {
    RGUIControl* container = list->GetItemContainer();
    if (auto* view = dynamic_cast<RGUIListView*>(container)) return view->GetVBar();
    if (auto* panel = dynamic_cast<RGUIPanel*>(container)) return panel->GetVBar();
    return nullptr;
  }

  ImageProbe::Picture last;
};

TEST_F(DetailListPicturesTest, OnlyItemsNearTheViewKeepTheirPicture) {
  const std::string folder = TestEnv::MakeTempDir("pictures");
  const std::u16string picture = RStringUtils::ToUTF16(ImageFixtures::WriteFile(
      folder, "preview.png", ImageFixtures::Png(ImageFixtures::Corners(120, 90, 3), 120, 90, 3)));
  struct Case {
    const char* name;
    int layout;
  };
  for (const Case& c : {Case{"List", 0}, Case{"Block", 1}}) {
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string name = std::string(c.name) + "_" + RStringUtils::ToUTF8(skin);
      SCOPED_TRACE(name);
      ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
      NewRoot();
      RGUIDetailList* list = List(c.layout, picture);
      Frame();
      Settle(60);  // rows slide into place
      Frame();
      ASSERT_EQ(list->GetItemCount(), kItems);
      // The first items are drawn and decoded; the last are far and freed.
      EXPECT_TRUE(Decoded(list->GetItem(0)));
      EXPECT_FALSE(list->GetItem(0)->IsImageReleased());
      EXPECT_TRUE(list->GetItem(kItems - 1)->IsImageReleased());
      EXPECT_FALSE(Decoded(list->GetItem(kItems - 1)));
      Save(last, "DetailListPictures_" + name + "_Top");
      const int near = CountDecoded(list);
      EXPECT_GT(near, 0);
      EXPECT_LT(near, kItems / 2);
      // A released item still names its picture (saved and copied with it).
      EXPECT_EQ(list->GetItem(kItems - 1)->GetImagePath(), picture);

      RGUIScrollBarV* bar = Bar(list);
      ASSERT_NE(bar, nullptr);
      bar->SetPositionImmediate(bar->GetTotal() - bar->GetPageSize());
      list->GetItemContainer()->Invalidate();
      Frame();
      Settle(60);
      Frame();
      Frame();
      EXPECT_TRUE(Decoded(list->GetItem(kItems - 1)));
      EXPECT_FALSE(list->GetItem(kItems - 1)->IsImageReleased());
      EXPECT_TRUE(list->GetItem(0)->IsImageReleased());
      EXPECT_FALSE(Decoded(list->GetItem(0)));
      EXPECT_LT(CountDecoded(list), kItems / 2);
      Save(last, "DetailListPictures_" + name);
    }
  }
}

}  // namespace
