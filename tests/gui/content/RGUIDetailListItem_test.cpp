// The detail-list item without a display: when it lays itself out again,
// rows and tiles, the check box over the image, how the info texts join
// into lines, readable colours on a tile, file names as titles, the XML
// form with its older elements, the hidden info block, which temporary
// paths an item may remove with itself, and the status line's indicator,
// made only when a line is first shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RGUIBusy.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

namespace fs = std::filesystem;

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
// Texts are compared as UTF-8 so that a failed check prints them readably.
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

class DetailItemTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
  }
  // The item belongs to the root after this, but it has not been laid out yet. Tests set its
  // content first and then call Layout().
  RGUIDetailListItem* NewItem(float w, float h) {
    auto* item = new RGUIDetailListItem(true);
    item->SetSize(w, h);
    root->AddChild(item);
    return item;
  }
  // One layout pass as the frame runs it, and the request flags it clears.
  static void Layout(RGUIDetailListItem* item) {
    item->Update();
    item->bNeedsLayout = false;
    item->bNeedsRebuild = false;
  }
  // Each text also serves as its own sort key, and the colour is opaque black. Line breaks keep
  // the constructor's default until a test sets them.
  static std::vector<RDetailItem> Infos(const std::vector<std::u16string>& texts) {
    std::vector<RDetailItem> out;
    for (const std::u16string& t : texts) out.emplace_back(t, t, RColorRGBA{0, 0, 0, 255});
    return out;
  }
};

// What counts is the ratio of the sides, whichever is longer: 100 x 40 and 40 x 100 (2.5 to 1) are
// rows, 100 x 60 (about 1.7 to 1) and 100 x 100 are tiles. An item of 0 x 0 is treated as a tile.
TEST_F(DetailItemTest, ProportionsMakeARowOrATileAndZeroSizeAlwaysLaysOutAgain) {
  struct Case {
    float w, h;
    bool row;
    bool laysOutAgainUnchanged;
  };
  const Case cases[] = {
      {100, 40, true, false},
      {40, 100, true, false},
      {100, 60, false, false},
      {100, 100, false, false},
      {0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    RGUIDetailListItem* item = NewItem(c.w, c.h);
    item->SetInfoTexts(Infos({u"info"}));
    item->SetTitle(u"Title");
    Layout(item);
    // A row with an info text has a bold title; a tile shows its frame.
    EXPECT_EQ(item->GetTitleControl()->GetBold(), c.row);
    EXPECT_EQ(item->GetBackShape()->pathFill.IsVisible(), !c.row);
    // The same size again runs the layout only for 0 x 0.
    item->GetTitleControl()->SetBold(!c.row);
    Layout(item);
    EXPECT_EQ(item->GetTitleControl()->GetBold(), c.laysOutAgainUnchanged ? c.row : !c.row);
  }
}

TEST_F(DetailItemTest, ACheckBoxOverTheImageIsCentredOnItAndTheImageDims) {
  struct Case {
    bool onTop;
    int imageAlpha;
  };
  // With the box on top the image is dimmed to an alpha of 150; beside the box it stays fully
  // opaque at 255.
  for (const Case& c : {Case{true, 150}, Case{false, 255}}) {
    SCOPED_TRACE(c.onTop);
    RGUIDetailListItem* item = NewItem(600, 90);
    item->SetImage(u"Icons/Colored/CautionGrey");
    item->SetTitle(u"Row");
    item->bShowImage = true;
    item->bShowCheckBox = true;
    item->bShowCheckBoxesOnTop = c.onTop;
    // The flags above are plain fields, and writing them requests nothing, so the item is told
    // explicitly that its layout is out of date.
    item->InvalidateAll(false);
    Layout(item);
    const RGUIImageView* image = item->GetImageView();
    const RGUICheckBox* box = item->GetCheckControl();
    EXPECT_EQ(image->GetAlpha(), c.imageAlpha);
    EXPECT_FLOAT_EQ(image->iWidth, 60);  // 2H/3
    EXPECT_FLOAT_EQ(box->iWidth, 45);    // H/2
    // Centres are compared because the sizes differ: a box 45 wide centred on an image 60 wide
    // begins 7.5 to the right of the image's left edge.
    const float imageCentreX = image->iRelativeX + image->iWidth / 2;
    const float boxCentreX = box->iRelativeX + box->iWidth / 2;
    // The vertical centres agree in both arrangements; only the horizontal place depends on
    // bShowCheckBoxesOnTop.
    EXPECT_FLOAT_EQ(box->iRelativeY + box->iHeight / 2, image->iRelativeY + image->iHeight / 2);
    if (c.onTop) {
      EXPECT_FLOAT_EQ(boxCentreX, imageCentreX);
    } else {
      // Without the overlap the box starts beyond the right edge of the image, so the two never
      // cover each other.
      EXPECT_GT(box->iRelativeX, image->iRelativeX + image->iWidth);
    }
  }
}

TEST_F(DetailItemTest, InfoTextsShareALineUntilABreakOrTheWidthEndsIt) {
  struct Case {
    const char* name;
    float width;
    std::vector<std::u16string> texts;
    std::vector<bool> breaks;
    std::u16string shown;
  };
  // Texts that share a line are joined with eight spaces, and a new line is a single line feed
  // without those spaces.
  const std::u16string sep(8, u' ');
  const Case cases[] = {
      {"break before B", 600, {u"A", u"B", u"C"}, {false, true, false}, u"A\nB" + sep + u"C"},
      {"all on one line", 600, {u"A", u"B", u"C"}, {false, false, false},
       u"A" + sep + u"B" + sep + u"C"},
      {"too narrow to join", 130,
       {u"A long information text", u"Another long text"}, {false, false},
       u"A long information text\nAnother long text"},
      {"no texts", 600, {}, {}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIDetailListItem* item = NewItem(c.width, 60);
    std::vector<RDetailItem> infos = Infos(c.texts);
    // The flag belongs to the text that starts the new line, not to the one before it: {false,
    // true, false} puts B on a second line and lets C follow it there. The breaks need an entry
    // for each text.
    for (size_t i = 0; i < infos.size(); ++i) infos[i].bLineBreak = c.breaks[i];
    item->SetInfoTexts(infos);
    item->SetTitle(u"T");
    Layout(item);
    EXPECT_EQ(N(item->GetShownInfo()), N(c.shown));
    // Lines are the line feeds plus one, except that an empty text has none: "A\nB        C" gives
    // 2, and no texts give 0, which must hide the info control.
    const size_t lines = c.shown.empty() ? 0 : 1 + std::count(c.shown.begin(), c.shown.end(), u'\n');
    EXPECT_EQ(item->GetInfoControl()->bVisible, lines > 0);
    if (lines > 0) {
      EXPECT_GT(item->GetInfoControl()->iHeight, 0);
    }
  }
}

// A title colour is replaced only when it is on the same side of brightness as the background:
// white on white turns black, and black on a dark 20, 20, 20 turns white. Black on white and 240
// on 20 differ enough already and stay as given.
TEST_F(DetailItemTest, ATileTurnsTextsOnItsOwnSideOfBrightnessOver) {
  struct Case {
    RColorRGBA back;
    RColorRGBA title;
    RColorRGBA shown;
  };
  const Case cases[] = {
      {{255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {{20, 20, 20, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
      {{255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {{20, 20, 20, 255}, {240, 240, 240, 255}, {240, 240, 240, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.back.r) << " / " << int(c.title.r));
    // A square item is laid out as a tile, the form in which the colours are adjusted.
    RGUIDetailListItem* item = NewItem(150, 150);
    item->SetTitle(u"Tile");
    item->SetBackgroundColor(c.back);
    item->SetTitleColor(c.title);
    Layout(item);
    // The getter returns the colour chosen by the layout, not the one given. The next pass
    // therefore starts from the replaced colour and must find it readable, or the title would
    // change back and forth with each layout.
    EXPECT_EQ(item->GetTitleColor(), c.shown);
    // A second pass keeps what the first chose.
    item->InvalidateAll(false);
    Layout(item);
    EXPECT_EQ(item->GetTitleColor(), c.shown);
  }
}

// A path that exists on disk takes the place of the title on screen. A file loses its extension,
// so "Plan.nodl" shows as "Plan", while a folder shows its whole name.
TEST_F(DetailItemTest, AnExistingPathShowsItsNameShortenedWhenItDoesNotFit) {
  const std::string folder = TestEnv::MakeTempDir("names");
  struct Case {
    std::string name;
    bool folderEntry;
    std::u16string shown;  // empty: shortened with "..."
  };
  const Case cases[] = {
      {"Plan.nodl", false, u"Plan"},
      {"Trip 2026", true, u"Trip 2026"},
      {"An extraordinarily long file name that cannot possibly fit into one small tile of "
       "the block layout even on three lines.nodl",
       false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    // The entry has to exist before the layout runs, since the name is taken from the path only
    // when something is there.
    if (c.folderEntry) {
      fs::create_directories(path);
    } else {
      ASSERT_TRUE(TestEnv::WriteBytes(path, "x"));
    }
    RGUIDetailListItem* item = NewItem(120, 120);
    item->SetTitle(u"Given title");
    item->SetHiddenInfo(U(path));
    Layout(item);
    const std::u16string shown = item->GetShownTitle();
    // Where the cut falls depends on the font's measurements, so no exact text is expected, only
    // the dots and a result shorter than the file name.
    if (c.shown.empty()) {
      EXPECT_NE(shown.find(u"..."), std::u16string::npos) << N(shown);
      EXPECT_LT(shown.size(), U(c.name).size());
    } else {
      EXPECT_EQ(N(shown), N(c.shown));
    }
    // The given title stays what the item reports.
    EXPECT_EQ(N(item->GetTitle()), "Given title");
  }
}

TEST_F(DetailItemTest, XmlKeepsItsKeysAndReadsTheOlderInfoForm) {
  RGUIDetailListItem* item = NewItem(300, 60);
  item->bShowCheckBox = true;
  item->bShowImage = true;
  item->bShowTitle = true;
  item->bShowSubMenu = true;
  item->SetTitle(u"Groceries");
  item->SetLink(u"https://example.org/list");
  item->SetChecked(true);
  // The sort key differs from the text and the entry is invisible, so the comparison with the
  // loaded copy would notice if either were dropped or filled from a default.
  item->SetInfoTexts({RDetailItem(u"2 kg", u"0002", {10, 20, 30, 255}, false, false),
                      RDetailItem(u"Monday", u"", {0, 0, 0, 255})});
  RGUIMenuItem menu;
  menu.sText = u"Rename";
  menu.iCommand = 7;
  item->SetSubMenuItems({menu});
  std::unique_ptr<RXMLTag> tag(item->SaveXml());
  ASSERT_TRUE(tag);
  EXPECT_EQ(N(tag->GetName()), "DetailListItem");
  for (const char16_t* key :
       {u"bShowCheckBox", u"bShowCheckBoxesOnTop", u"bShowImage", u"bShowTitle",
        u"bShowSubMenu", u"cDefaultInfoColor", u"sLink", u"bChecked", u"sImage", u"sTitle",
        u"cTitleColor", u"cInfoColor", u"cBackgroundColor"}) {
    EXPECT_TRUE(tag->HasAttribute(key)) << N(key);
  }
  // The info block was not hidden here, and in that state the element carries no "bShowInfo".
  EXPECT_FALSE(tag->HasAttribute(u"bShowInfo"));
  ASSERT_NE(tag->FindChild(u"vMenuItems", 1), nullptr);
  ASSERT_NE(tag->FindChild(u"vDetails", 1), nullptr);
  RXMLTag* detail = tag->FindChild(u"vDetails", 1)->FindChild(u"RDetailItem", 1);
  ASSERT_NE(detail, nullptr);
  for (const char16_t* key : {u"visible", u"text", u"sort", u"color"}) {
    EXPECT_TRUE(detail->HasAttribute(key)) << N(key);
  }

  RGUIDetailListItem* copy = NewItem(300, 60);
  copy->LoadXml(tag.get());
  // The whole entries are compared, so text, sort key, colour and flags all have to survive the
  // round trip.
  EXPECT_EQ(copy->GetInfoTexts(), item->GetInfoTexts());
  EXPECT_EQ(N(copy->GetTitle()), "Groceries");
  EXPECT_EQ(N(copy->GetLink()), "https://example.org/list");
  EXPECT_TRUE(copy->IsChecked());
  ASSERT_EQ(copy->GetSubMenuItems().size(), 1u);
  EXPECT_EQ(N(copy->GetSubMenuItems()[0].sText), "Rename");
  // The menu item must point at the item that loaded it. A target left on the saved item would
  // send the commands of the copy to the wrong control.
  EXPECT_EQ(copy->GetSubMenuItems()[0].target, copy);

  // The older form: static texts as info texts and their visible flags by
  // position, menu items under "mpMenuItems".
  auto older = std::make_unique<RXMLTag>(u"DetailListItem");
  older->SetAttributeInt(u"ctControlType", 26);
  auto* texts = new RXMLTag(u"mpInfoTexts");
  for (const char16_t* text : {u"2 kg", u"Monday"}) {
    auto* staticText = new RXMLTag(u"StaticText");
    staticText->SetAttributeInt(u"ctControlType", 1);
    staticText->SetAttribute(u"sText", text);
    texts->AddChild(staticText);
  }
  older->AddChild(texts);
  auto* visible = new RXMLTag(u"mpInfoVisible");
  // The flags are matched to the texts by position alone: the first, false, hides "2 kg", and the
  // second shows "Monday".
  for (bool v : {false, true}) {
    auto* entry = new RXMLTag(u"Item");
    entry->SetAttributeBool(u"bVisible", v);
    visible->AddChild(entry);
  }
  older->AddChild(visible);
  auto* oldMenu = new RXMLTag(u"mpMenuItems");
  // The menu entries have the same form in both versions; only the name of the element around them
  // differs.
  oldMenu->AddChild(menu.SaveXml());
  older->AddChild(oldMenu);
  RGUIDetailListItem* fromOlder = NewItem(300, 60);
  fromOlder->LoadXml(older.get());
  const std::vector<RDetailItem>& read = fromOlder->GetInfoTexts();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(N(read[0].sText), "2 kg");
  // The older form stores no sort key, so the text takes its place.
  EXPECT_EQ(N(read[0].sSortKey), "2 kg");
  EXPECT_FALSE(read[0].bVisible);
  EXPECT_EQ(N(read[1].sText), "Monday");
  EXPECT_TRUE(read[1].bVisible);
  ASSERT_EQ(fromOlder->GetSubMenuItems().size(), 1u);

  // The newer form of the same entries reads the same.
  auto newer = std::make_unique<RXMLTag>(u"DetailListItem");
  auto* details = new RXMLTag(u"vDetails");
  // The colours come from the entries just read, because the older form names none. That way the
  // comparison at the end depends on how the two forms are read and not on the default colour. The
  // last argument is the visible flag.
  details->AddChild(RDetailItem(u"2 kg", u"2 kg", read[0].cColor, false, false).SaveXml());
  details->AddChild(RDetailItem(u"Monday", u"Monday", read[1].cColor, false, true).SaveXml());
  newer->AddChild(details);
  RGUIDetailListItem* fromNewer = NewItem(300, 60);
  fromNewer->LoadXml(newer.get());
  EXPECT_EQ(fromNewer->GetInfoTexts(), read);
}

TEST_F(DetailItemTest, ALinkedItemIsOneLinkInSvg) {
  for (const char16_t* link : {u"https://example.org/page", u""}) {
    SCOPED_TRACE(N(link));
    RGUIDetailListItem* item = NewItem(400, 60);
    item->SetTitle(u"Title");
    item->SetLink(link);
    Layout(item);
    RXMLTag svg(u"svg");
    RRectF rect{0, 0, 600, 800};
    item->ExportSvg(rect, 1.0f, &svg);
    // An item without a link must still draw something, so the missing anchor below cannot be
    // explained by an empty export.
    ASSERT_GT(svg.GetChildCount(), 0u);
    const bool linked = !std::u16string(link).empty();
    RXMLTag* anchor = svg.FindChild(u"a", 1);
    EXPECT_EQ(anchor != nullptr, linked);
    if (linked) {
      // A single child under the root means that everything the item draws lies inside the anchor,
      // so the whole area leads to the link.
      EXPECT_EQ(svg.GetChildCount(), 1u);
      EXPECT_EQ(N(*anchor->GetAttribute(u"xlink:href")), N(link));
      EXPECT_EQ(N(*anchor->GetAttribute(u"target")), "_blank");
      EXPECT_GT(anchor->GetChildCount(), 0u);
    }
  }
}

TEST_F(DetailItemTest, HiddenInfoShowsNoInfoTextWhateverTheEntries) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    RGUIDetailListItem* item = NewItem(400, 60);
    item->SetTitle(u"Title");
    item->SetInfoTexts(Infos({u"one", u"two"}));
    // The same two entries are shown in the true case, so in the other one it is the item's own
    // switch that hides them, not their visible flags.
    item->SetShowInfo(show);
    Layout(item);
    EXPECT_EQ(item->GetInfoControl()->bVisible, show);
    EXPECT_EQ(item->GetShownInfo().empty(), !show);
  }
}

// The path is judged by where it really leads. "/.TEMP/../Maps/kept" begins with the temp folder's
// name but ends in "Maps" and is kept, and the temp folder itself does not count as inside itself.
TEST_F(DetailItemTest, ATemporaryPathGoesWithTheItemOnlyInsideTheDataTempFolder) {
  const std::string data = N(RFile::GetAppDataFolder());
  const std::string temp = data + "/.TEMP";
  fs::create_directories(temp);
  const std::string outside = TestEnv::MakeTempDir("keep");
  fs::create_directories(data + "/Maps");
  struct Case {
    const char* name;
    std::string path;
    bool folder;
    bool removed;
  };
  const Case cases[] = {
      {"folder inside", temp + "/preview_1", true, true},
      {"file inside", temp + "/preview_2.jpg", false, true},
      {"folder elsewhere", outside + "/mine", true, false},
      {"file elsewhere", outside + "/mine.txt", false, false},
      {"climbs out with ..", temp + "/../Maps/kept", true, false},
      {"the temp folder itself", temp, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.folder) {
      fs::create_directories(c.path);
      // A file in the folder makes it non-empty, so the removal only succeeds if it takes the
      // content along.
      ASSERT_TRUE(TestEnv::WriteBytes(c.path + "/inside.txt", "data"));
    } else {
      ASSERT_TRUE(TestEnv::WriteBytes(c.path, "data"));
    }
    // The item gets no parent, as the test deletes it directly: the destructor is what removes the
    // path.
    auto* item = new RGUIDetailListItem(true);
    item->SetTemporaryPath(U(c.path));
    delete item;
    EXPECT_EQ(!fs::exists(c.path), c.removed);
  }
  // A link inside ".TEMP" to a folder elsewhere leaves that folder alone.
  fs::create_directory_symlink(outside, temp + "/link");
  auto* item = new RGUIDetailListItem(true);
  item->SetTemporaryPath(U(temp + "/link"));
  delete item;
  // The file was written by the "file elsewhere" case of the loop above, so this check relies on
  // that case having run and having kept it.
  EXPECT_TRUE(fs::exists(outside + "/mine.txt"));
}

// The indicator comes with the first line shown, placed as the layout
// places it, with the colours given before it existed; a hidden line makes
// none. Rows and tiles alike.
TEST_F(DetailItemTest, TheStatusIndicatorIsMadeForTheFirstLineShownWithTheColoursGivenBefore) {
  const RColorRGBA accent{77, 112, 165, 255};
  const RColorRGBA text{10, 20, 30, 255};
  const struct {
    float w, h;
  } cases[] = {{600, 100}, {250, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    RGUIDetailListItem* item = NewItem(c.w, c.h);
    // The item is laid out before any status exists, and no layout follows until the position has
    // been checked. SetStatusLine() must therefore place the new indicator by itself.
    Layout(item);
    item->SetStatusColor(accent, 150, text);
    // An empty text with the code -1 means no status, so there is nothing to create an indicator
    // for.
    item->SetStatusLine(u"", -1);
    EXPECT_EQ(item->GetBusy(), nullptr);
    EXPECT_EQ(item->GetStatusCode(), -1);

    item->SetStatusLine(u"Uploading", 40);
    RGUIBusy* busy = item->GetBusy();
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->bVisible);
    EXPECT_EQ(N(item->GetStatusText()), "Uploading");
    EXPECT_EQ(item->GetStatusCode(), 40);
    EXPECT_EQ(busy->iProgress, 40);
    // The colours were given while no indicator existed, so the item had to remember them. The bar
    // takes the accent as it is, and the backdrop takes the same colour with the alpha of 150.
    EXPECT_EQ(busy->sprProgressFill.cDiffuse, accent);
    EXPECT_EQ(busy->sprBackdrop.cDiffuse, (RColorRGBA{77, 112, 165, 150}));
    EXPECT_GT(busy->iWidth, 0);
    EXPECT_GT(busy->iHeight, 0);
    EXPECT_EQ(item->GetChild(item->GetChildCount() - 1), busy);
    // A later layout places it as before.
    const float x = busy->iRelativeX, y = busy->iRelativeY, w = busy->iWidth;
    item->InvalidateAll(true);
    Layout(item);
    // The place chosen when the indicator was made must match what a full layout computes;
    // otherwise it would jump at the next layout.
    EXPECT_EQ(busy->iRelativeX, x);
    EXPECT_EQ(busy->iRelativeY, y);
    EXPECT_EQ(busy->iWidth, w);

    // Clearing the status hides the indicator but keeps the object, which is why the pointer from
    // before can still be read.
    item->SetStatusLine(u"", -1);
    EXPECT_FALSE(busy->bVisible);
    EXPECT_EQ(item->GetStatusCode(), -1);
  }
}

}  // namespace
