// Screenshots of audio players per skin (Day and Night): the wide layout
// (at least twice as wide as high) and the compact one. Probed by the
// background's menu colour, the round play button's colour and the time
// and name texts' ink.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/widgets/RGUISliderH.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

class AudioPlayerSheetTest : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
  }
  // A player as a map stores it, read outside a map: its name and stored
  // length shown, nothing loaded.
  RGUIAudioPlayer* Player(float x, float y, float w, float h, bool milliseconds) {
    auto* player = new RGUIAudioPlayer(false);
    root->AddChild(player);
    RXMLTag tag(u"AudioPlayer");
    tag.SetAttribute(u"sAudioFile", u"Interview with the gardener.wav");
    tag.SetAttribute(u"uDuration", u"3723250");
    tag.SetAttribute(u"uPosition", u"62000");
    if (milliseconds) tag.SetAttribute(u"bShowMilliseconds", u"1");
    // The skin's colours, as a new player has them.
    const std::unique_ptr<RXMLTag> fresh(player->SaveXml());
    for (const char16_t* key : {u"cBackgroundColor", u"cFileTextColor", u"cTimeTextColor"}) {
      tag.SetAttribute(key, *fresh->GetAttribute(key));
    }
    player->LoadXml(&tag);
    // The element carries no geometry.
    player->SetPosition(x, y);
    player->SetSize(w, h);
    player->SetFade(false);
    return player;
  }
};

}  // namespace

TEST_F(AudioPlayerSheetTest, WideAndCompactPlayersPerSkin) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    RGUIAudioPlayer* wide = Player(40, 40, 420, 140, true);
    RGUIAudioPlayer* compact = Player(540, 40, 220, 200, false);
    Settle(3);
    const ImageProbe::Picture p = DrawSheet();
    Save(p, "AudioPlayers_" + name);

    const RColorRGBA menu = SkinMenu();
    const RColorRGBA button = SkinAccentLight();
    const RColorRGBA text = SkinText();
    for (RGUIAudioPlayer* player : {wide, compact}) {
      const float x = player->iRelativeX;
      const float y = player->iRelativeY;
      // The background: the menu colour inside the right edge, beside the
      // button and above the length text.
      const float midY = y + player->iHeight / 2;
      const float right = x + player->iWidth;
      EXPECT_GT(CountNear(p, {midY - 4, right - 12, midY + 4, right - 9}, menu, 12), 20);
      // The play button: a round face in the sixth colour.
      const RGUIControl* b = player->GetPlayButton();
      const RRectF face{y + b->iRelativeY, x + b->iRelativeX, y + b->iRelativeY + b->iHeight,
                        x + b->iRelativeX + b->iWidth};
      EXPECT_GT(CountNear(p, face, button, 40), int(b->iWidth * b->iHeight / 4));
      // Ink of the name line and of the time texts.
      const RGUIControl* line = player->GetFileLine();
      const RRectF nameBox{y + line->iRelativeY, x + line->iRelativeX,
                           y + line->iRelativeY + line->iHeight,
                           x + line->iRelativeX + line->iWidth};
      EXPECT_GT(CountNear(p, nameBox, text, 60), 10);
      const RGUIControl* s = player->GetPositionSlider();
      const RRectF times{y + s->iRelativeY - 40, x, y + s->iRelativeY, x + player->iWidth};
      EXPECT_GT(CountNear(p, times, text, 60), 10);
    }
    EXPECT_EQ(RStringUtils::ToUTF8(wide->GetLengthText().GetText()), "01:02:03.0250");
    EXPECT_EQ(RStringUtils::ToUTF8(compact->GetLengthText().GetText()), "01:02:03");
  }
}
