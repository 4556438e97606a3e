// The content card: the header band and its centred text, the edit button
// sticking out of the top-right corner, and the card owning its content -
// a replaced content, and the content of a destroyed card, die at the next
// deletion step (the leak checker sees the rest).
#include <gtest/gtest.h>

#include <memory>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"

namespace {

class ContentButtonTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RAnimation::Shutdown();
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RAnimation::Shutdown(); }

  RGUIContentButton* Card(int editId = 0) {
    auto* card = new RGUIContentButton(1, editId, &app, nullptr, false);
    card->SetSize(200, 200);
    return card;
  }
  static void Drain() {
    for (int i = 0; i < 4; ++i) DeleteQueuedControls();
  }
};

TEST_F(ContentButtonTest, HeaderBandAndContentPlace) {
  struct Case {
    const char* name;
    bool showHeader;
    const char16_t* header;
    float minHeaderHeight;
    float textY;     // of the header text; -1: not placed
    float contentY;  // h1
  };
  // p = 5 without DPI; the header text is forced to 20 high.
  const Case cases[] = {
      {"band of 60, text centred", true, u"Title", 60, 20, 60},
      {"band as high as its text", true, u"Title", 0, 5, 30},
      {"empty header takes no space", true, u"", 60, -1, 0},
      {"header off", false, u"Title", 60, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIContentButton* card = Card();
    auto* content = new TestControl();
    card->SetContent(content);
    card->bShowHeader = c.showHeader;
    card->txtHeader->SetText(c.header);
    card->fMinLineHeight = card->fMaxLineHeight = 20;
    card->fMinHeaderHeight = c.minHeaderHeight;
    card->InvalidateAll(false);
    card->Update();
    if (c.textY >= 0) {
      EXPECT_FLOAT_EQ(card->txtHeader->GetY(), c.textY);
    }
    EXPECT_FLOAT_EQ(content->iRelativeY, c.contentY);
    EXPECT_FLOAT_EQ(content->iHeight, 200 - c.contentY);
    EXPECT_EQ(content->parent, card);
    EXPECT_EQ(card->GetChildCount(), 0);  // the content is not a child
    card->DeleteLater();
  }
}

TEST_F(ContentButtonTest, FooterStaysInsideTheCard) {
  RGUIContentButton* card = Card();
  auto* content = new TestControl();
  card->SetContent(content);
  card->bShowFooter = true;
  card->txtFooter->SetText(u"Footer");
  card->fMinLineHeight = card->fMaxLineHeight = 20;
  card->InvalidateAll(false);
  card->Update();
  // p = 5: the text ends 5 above the bottom; the content stops above it.
  EXPECT_FLOAT_EQ(card->txtFooter->GetY(), 200 - 20 - 5);
  EXPECT_FLOAT_EQ(content->iHeight, 200 - 30);
  // A footer control likewise.
  auto* footer = new TestControl();
  card->AddChild(footer);
  card->pFooterControl = footer;
  card->InvalidateAll(false);
  card->Update();
  EXPECT_FLOAT_EQ(footer->iRelativeY + footer->iHeight, 200 - 5);
  EXPECT_FLOAT_EQ(content->iHeight, 200 - 25);
  card->DeleteLater();
}

TEST_F(ContentButtonTest, EditButtonSticksOutOfTheCorner) {
  RGUIContentButton* card = Card(77);
  ASSERT_NE(card->GetEditButton(), nullptr);
  card->Update();
  const float e = 40;
  EXPECT_FLOAT_EQ(card->GetEditButton()->iRelativeX, 200 - 0.75f * e);
  EXPECT_FLOAT_EQ(card->GetEditButton()->iRelativeY, -(e / 3.5f));
  EXPECT_FLOAT_EQ(card->GetEditButton()->iWidth, e);
  // Both command sets move, the edit button's first.
  card->IncrementCommandIds();
  EXPECT_EQ(card->GetEditButton()->iCommandId, 78);
  EXPECT_EQ(card->iCommandId, 2);
  card->DeleteLater();

  RGUIContentButton* plain = Card();
  EXPECT_EQ(plain->GetEditButton(), nullptr);
  plain->IncrementCommandIds();
  EXPECT_EQ(plain->iCommandId, 2);
  // Without content the icon colour goes nowhere.
  plain->SetIconColor({1, 2, 3, 255});
  EXPECT_EQ(plain->GetIconColor(), RColorRGBA(0, 0, 0, 0));
  plain->DeleteLater();
}

TEST_F(ContentButtonTest, OwnsItsContent) {
  // Replaced by the owner.
  RGUIContentButton* card = Card();
  auto* first = new TestControl();
  auto* second = new TestControl();
  card->SetContent(first);
  card->SetContent(second);
  EXPECT_TRUE(IsControlPendingDeletion(first));
  EXPECT_TRUE(IsControlAlive(second));
  Drain();
  EXPECT_FALSE(IsControlLive(first));

  // Replaced by loading; an empty "Content" keeps what the card has.
  auto* text = new RGUIStaticText(false);
  text->SetText(u"inside");
  RGUIContentButton* source = Card();
  source->SetContent(text);
  std::unique_ptr<RXMLTag> tag(source->SaveXml());
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(tag->FindChild(u"Content"), nullptr);
  EXPECT_EQ(tag->GetName(), u"ContentButton");
  RXMLTag empty(u"ContentButton");
  empty.AddNewChild(u"Content");
  EXPECT_TRUE(card->LoadXml(&empty));
  EXPECT_EQ(card->GetContent(), second);
  EXPECT_TRUE(card->LoadXml(tag.get()));
  ASSERT_NE(card->GetContent(), nullptr);
  EXPECT_NE(card->GetContent(), second);
  EXPECT_EQ(std::u16string(card->GetContent()->GetText()), u"inside");
  EXPECT_TRUE(IsControlPendingDeletion(second));

  // A destroyed card takes its content with it at the next step.
  RGUIControl* loaded = card->GetContent();
  card->DeleteLater();
  source->DeleteLater();
  DeleteQueuedControls();
  EXPECT_TRUE(IsControlPendingDeletion(loaded));
  Drain();
  EXPECT_FALSE(IsControlLive(loaded));
  EXPECT_EQ(GetPendingDeletionCount(), 0u);
}

TEST_F(ContentButtonTest, FactoryAndClone) {
  RGUIControl* made = CreateControlByType(53, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ctControlType, 52);
  auto* card = static_cast<RGUIContentButton*>(made);
  auto* header = new RGUIStaticText(true);
  card->AddChild(new RGUIStaticText(true));
  card->AddChild(header);
  card->pHeaderControl = header;
  card->bShowFooter = true;
  RGUIControl* clone = RGUIControl::Clone(card);
  ASSERT_NE(clone, nullptr);
  auto* copy = static_cast<RGUIContentButton*>(clone);
  EXPECT_TRUE(copy->bShowFooter);
  ASSERT_EQ(copy->GetChildCount(), 2);
  // The part pointer names the clone's own child, never the source's.
  EXPECT_EQ(copy->pHeaderControl, copy->GetChild(1));
  clone->DeleteLater();
  made->DeleteLater();
}

}  // namespace
