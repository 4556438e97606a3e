// The hyperlink and its icon-and-label siblings as a map node carries
// them: what a release over each opens, the layout and content width
// without an icon picture, fitting a node content child to the content,
// the SVG anchor, the PDF link annotation (read back with qpdf), and format
// change records: which bits each control takes and that a record read
// from one control makes another look the same.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RTextChangeInfo.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "platform/PlatformShell.h"
#include "render/RAnimation.h"
#include "render/RRunMap.h"
#include "render/RSpriteSvgPdf.h"
#include "support/TestEnv.h"

namespace {

// Type of a parent that FitToContent resizes along with its content. The fit test gives its holder
// either this value or 0, and with 0 the holder keeps its own size.
constexpr int kNodeChildType = 29;

// A control behind the others that counts the releases reaching it.
class ReleaseRecorder : public TestControl {
 public:
  // Returning false leaves the event unhandled, so the recorder counts without taking input away
  // from anything else.
  bool HandleInput(const RRectF&, float, const RInputEvent* event, bool) override {
    // The null check comes first because a call may carry no event. The comparison then adds 1 for
    // a release and 0 for any other message.
    releases += event != nullptr && event->uMessage == 514;
    return false;
  }
  int releases = 0;
};

// Shared set-up for the tests below. The launcher is swapped for one that stores each argument
// list and reports success, so a link can be "opened" without starting a program, and a test
// counts openings by the size of that list.
class HyperLinkTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    Platform::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return true;
    });
  }
  void TearDown() override {
    // The installed launcher captures this fixture, so it has to go before the fixture does; a
    // later launch would otherwise write into a destroyed object.
    Platform::SetLauncher(nullptr);
    WidgetTest::TearDown();
  }

  // Places a control on the root and hands it back with its own type, so creation and use fit in
  // one expression. The default rectangle spans x 100 to 400 and y 100 to 160, which the release
  // test relies on for its inside and outside points.
  template <typename T>
  T* Add(T* control, float x = 100, float y = 100, float w = 300, float h = 60) {
    control->SetPosition(x, y);
    control->SetSize(w, h);
    root->AddChild(control);
    return control;
  }

  // One entry per launcher call, holding the arguments of that call.
  std::vector<std::vector<std::string>> launched;
};

// A null pointer reads as an empty string, so callers can compare names and texts without checking
// first.
std::string Text(const char16_t* text) {
  return text ? RStringUtils::ToUTF8(std::u16string(text)) : std::string();
}

std::string ColourText(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// Each content is pressed and released at (150, 120), inside its default rectangle, and then at
// (600, 500), outside it. The recorder behind tells whether a release was consumed: its count must
// stay 0 after the first pair and reach 1 after the second.
TEST_F(HyperLinkTest, ReleaseOverEachContentAfterAPressInside) {
  struct Case {
    const char* name;
    std::function<RGUIControl*()> make;
    // Launcher calls expected from the inside release. The outside release must not add to it.
    size_t opened;
  };
  const Case cases[] = {
      {"hyperlink",
       [] {
         auto* link = new RGUIHyperLink(true);
         link->SetLink(u"https://tarlen.example/a");
         return link;
       },
       1},
      {"alarm", [] { return new RGUIAlarm(true); }, 0},
      {"calendar event", [] { return new RGUICalendarEvent(true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture and outlives a case, so it is emptied before each count.
    launched.clear();
    RGUIControl* content = Add(c.make());
    auto* behind = new ReleaseRecorder();
    behind->SetSize(800, 600);
    // Index 0 puts the recorder behind the content even though it is added later. In front, it
    // would see the release first and the count of 0 would prove nothing.
    root->AddChild(behind, 0);
    Press(150, 120);
    Release(150, 120);
    // Opened once (or nothing), and the release was not passed on.
    EXPECT_EQ(launched.size(), c.opened);
    EXPECT_EQ(behind->releases, 0);
    // A release outside the content reaches what is behind it.
    Press(600, 500);
    Release(600, 500);
    EXPECT_EQ(behind->releases, 1);
    EXPECT_EQ(launched.size(), c.opened);
    // The next case presses the same points, so controls left over from this one could take its
    // input.
    content->DeleteLater();
    root->RemoveChild(behind);
    behind->DeleteLater();
  }
}

// Checks label position and content width against sums built from the measured text, so the test
// doesn't depend on the metrics of a particular font.
TEST_F(HyperLinkTest, LabelStartsAfterTheIconOrAtTheMargin) {
  struct Case {
    const char* name;
    std::u16string icon;
    bool picture;
  };
  const Case cases[] = {
      {"link icon", u"Icons/Colored/Browse", true},
      {"no picture", u"Icons/NoSuchGroup/NoSuchIcon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* link = Add(new RGUIHyperLink(false));
    link->SetIcon(c.icon);
    // The order is top, left, bottom, right. Four different values make a mixed-up side show in
    // the sums below, where 7 and 11 enter the width and 5 the label's y.
    link->SetMargins(5, 7, 3, 11);
    link->SetText(u"Tarlen maps");
    link->Update();
    RGUITextWithIcon* label = link->GetLabelControl();
    const float h = label->GetTextHeight();
    const float textWidth = label->GetTextWidth(-1);
    // With a zero text width the content width check would hold even if the label were left out of
    // it.
    ASSERT_GT(textWidth, 0);
    const float w = link->GetIconSprite().GetWidth();
    EXPECT_EQ(w > 0, c.picture);
    EXPECT_FLOAT_EQ(link->GetIconSprite().GetHeight(), c.picture ? h : 0);
    // The quarter-height gap counts in the width even without a picture.
    EXPECT_FLOAT_EQ(link->GetContentWidth(), 7 + w + 0.25f * h + textWidth + 11);
    // For a text height of 20 and an icon 20 wide the label starts at 7 + 20 + 5 = 32. Without a
    // picture it starts at the margin, 7, although the content width still includes the gap of 5.
    EXPECT_FLOAT_EQ(label->iRelativeX, c.picture ? 7 + w + 0.25f * h : 7);
    EXPECT_FLOAT_EQ(label->iRelativeY, 5);
    EXPECT_FLOAT_EQ(label->iHeight, h);
    link->DeleteLater();
  }
}

// FitToContent must set the content's own size, stop a running size animation, mark the parent for
// a rebuild, and resize the parent only if that is a node content child.
TEST_F(HyperLinkTest, FitToContentSizesTheNodeContentChild) {
  struct Case {
    const char* name;
    std::function<RGUIControl*()> make;
    bool inNodeChild;
  };
  const auto link = [] { return new RGUIHyperLink(false); };
  const auto alarm = [] { return new RGUIAlarm(false); };
  const auto event = [] { return new RGUICalendarEvent(false); };
  const Case cases[] = {
      {"hyperlink in a node", link, true},   {"hyperlink elsewhere", link, false},
      {"alarm in a node", alarm, true},      {"calendar event in a node", event, true},
      {"calendar event elsewhere", event, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* holder = Add(new TestControl(c.inNodeChild ? kNodeChildType : 0), 10, 10, 700, 300);
    RGUIControl* content = c.make();
    holder->AddChild(content);
    content->SetMargins(4, 6, 8, 10);
    content->SetText(u"Quarterly review");
    // Starts an animation towards 900 by 900, so that there is a target for the fit to drop. Left
    // in place, it would go on pulling the control away from the fitted size.
    content->AnimateToSize(900, 900, 1);
    // Cleared right before the call, since the set-up above may have raised it already; only then
    // does the later check speak for FitToContent.
    holder->bNeedsRebuild = false;
    content->FitToContent();

    // Top and bottom margins plus one line of text. The calendar event replaces this sum, because
    // it stacks three lines.
    float height = 4 + 8 + content->GetTextHeight();
    if (content->IsCalendarEvent()) {
      height = static_cast<RGUICalendarEvent*>(content)->GetContentHeight();
      // Margins of 12, a title line of 25 and two lines of half that height: 62 in all.
      EXPECT_FLOAT_EQ(height, 4 + 8 + 25 + 12.5f + 12.5f);
    }
    EXPECT_FLOAT_EQ(content->iWidth, content->GetContentWidth());
    EXPECT_FLOAT_EQ(content->iHeight, height);
    EXPECT_EQ(content->RawTargetWidth(), kNoTarget);
    EXPECT_TRUE(holder->bNeedsRebuild);
    if (c.inNodeChild) {
      // The node child takes exactly the content's size and adds no margin of its own.
      EXPECT_FLOAT_EQ(holder->iWidth, content->iWidth);
      EXPECT_FLOAT_EQ(holder->iHeight, height);
    } else {
      EXPECT_FLOAT_EQ(holder->iWidth, 700);
      EXPECT_FLOAT_EQ(holder->iHeight, 300);
    }
    root->RemoveChild(holder);
    holder->DeleteLater();
  }
}

// A visible link must export a single anchor that holds both the icon and the label, so that a
// click on either follows it. A hidden one must add nothing to the parent, not even an empty
// anchor.
TEST_F(HyperLinkTest, SvgWrapsIconAndLabelInOneAnchor) {
  ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored"}));
  auto* link = Add(new RGUIHyperLink(false));
  link->SetText(u"Tarlen");
  link->SetLink(u"https://tarlen.example/?a=1&b=2");
  link->Update();
  // No icon was set, so this is the link's default one. Without a picture the image element
  // expected below would have nothing to show.
  ASSERT_GT(link->GetIconSprite().GetWidth(), 0);
  struct Case {
    const char* name;
    bool visible;
  };
  for (const Case& c : {Case{"visible", true}, Case{"hidden", false}}) {
    SCOPED_TRACE(c.name);
    link->SetVisible(c.visible);
    RXMLTag parent(u"g");
    RRectF rect = ::GetScreenRect();
    link->ExportSvg(rect, 1.0f, &parent);
    if (!c.visible) {
      EXPECT_EQ(parent.GetChildCount(), 0u);
      continue;
    }
    ASSERT_EQ(parent.GetChildCount(), 1u);
    const RXMLTag* anchor = parent.GetChildAt(0);
    EXPECT_EQ(anchor->GetName(), u"a");
    ASSERT_NE(anchor->GetAttribute(u"xlink:href"), nullptr);
    // The tag holds the address with its plain ampersand; no escaped form belongs in the attribute
    // value at this stage.
    EXPECT_EQ(*anchor->GetAttribute(u"xlink:href"), u"https://tarlen.example/?a=1&b=2");
    ASSERT_NE(anchor->GetAttribute(u"target"), nullptr);
    EXPECT_EQ(*anchor->GetAttribute(u"target"), u"_blank");
    // The icon's picture, then the label's elements.
    ASSERT_GE(anchor->GetChildCount(), 2u);
    EXPECT_EQ(anchor->GetChildAt(0)->GetName(), u"image");
    for (uint32_t i = 1; i < anchor->GetChildCount(); ++i) {
      EXPECT_NE(anchor->GetChildAt(i)->GetName(), u"image") << i;
    }
  }
  RAnimation::UnloadAnimations(nullptr);
}

// Exports the link to a one-page PDF, turns the saved file into JSON with qpdf, and searches that
// text for the address and the rectangle. This tests what a reader of the file gets, not what the
// export call reported.
TEST_F(HyperLinkTest, PdfPageCarriesTheLinkAnnotationOverTheControl) {
  struct Case {
    const char* name;
    bool visible;
    std::u16string link;
    std::string uri;
  };
  const Case cases[] = {
      {"web link", true, u"https://tarlen.example/map?id=7", "https://tarlen.example/map?id=7"},
      // The link's UTF-8 bytes, which qpdf reads as PDFDocEncoding.
      {"non-ASCII link", true, u"https://tarlen.example/caf\u00e9",
       "https://tarlen.example/caf\u00c3\u00a9"},
      {"hidden", false, u"https://tarlen.example/", ""},
  };
  const std::string dir = TestEnv::MakeTempDir("pdf");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* link = Add(new RGUIHyperLink(false), 50, 40, 300, 60);
    link->SetText(u"Tarlen");
    link->SetLink(c.link);
    link->SetVisible(c.visible);
    link->Update();
    const std::string pdfPath = dir + "/link" + std::to_string(n) + ".pdf";
    // The number is raised here, on its second use, so the PDF and the JSON of a case share it and
    // no case overwrites another's files.
    const std::string jsonPath = dir + "/link" + std::to_string(n++) + ".json";
    {
      HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
      ASSERT_NE(pdf, nullptr);
      HPDF_Page page = HPDF_AddPage(pdf);
      HPDF_Page_SetWidth(page, 400);
      HPDF_Page_SetHeight(page, 200);
      RPdfImageCache cache;
      // The order is top, left, bottom, right, so this is the whole page, 200 high and 400 wide.
      RRectF rect{0, 0, 200, 400};
      link->ExportPdf(rect, 1.0f, &cache, &pdf, &page);
      ASSERT_EQ(HPDF_SaveToFile(pdf, pdfPath.c_str()), HPDF_OK);
      HPDF_Free(pdf);
    }
    // The status is 0 only if qpdf finished within 60 seconds and had neither errors nor warnings
    // about the file.
    ASSERT_EQ(std::system(("timeout 60 qpdf --json=2 '" + pdfPath + "' > '" +
                           jsonPath + "'")
                              .c_str()),
              0);
    const std::string json = TestEnv::ReadBytes(jsonPath);
    ASSERT_FALSE(json.empty());
    std::smatch uri;
    // qpdf marks text strings in its JSON with a leading "u:". The optional group swallows that
    // mark, so the capture is the bare address.
    const bool hasLink = std::regex_search(json, uri, std::regex("\"/URI\": \"(?:u:)?([^\"]*)\""));
    EXPECT_EQ(hasLink, c.visible);
    if (!hasLink) {
      link->DeleteLater();
      continue;
    }
    EXPECT_EQ(uri[1].str(), c.uri);
    EXPECT_NE(json.find("\"/Subtype\": \"/Link\""), std::string::npos);
    // The control's rectangle (top 40, left 50, bottom 100, right 350) on
    // a page 200 high, in either corner order.
    std::smatch rect;
    // Whitespace is allowed around each number because the JSON spreads an array over several
    // lines.
    const std::string number = "\\s*([-0-9.]+)\\s*";
    ASSERT_TRUE(std::regex_search(json, rect,
                                  std::regex("\"/Rect\": \\[" + number + "," + number + "," +
                                             number + "," + number + "\\]")));
    const float l = std::stof(rect[1]), b = std::stof(rect[2]);
    const float r = std::stof(rect[3]), t = std::stof(rect[4]);
    EXPECT_FLOAT_EQ(std::min(l, r), 50);
    EXPECT_FLOAT_EQ(std::max(l, r), 350);
    // PDF measures y from the bottom of the page: the control's bottom edge at 100 becomes 200 -
    // 100 = 100, and its top edge at 40 becomes 200 - 40 = 160.
    EXPECT_FLOAT_EQ(std::min(b, t), 100);
    EXPECT_FLOAT_EQ(std::max(b, t), 160);
    link->DeleteLater();
  }
}

// Reads one property of a content control as text.
using Probe = std::function<std::string(RGUIControl&)>;

// Ties one change bit to a way of reading the property it governs and to the controls that accept
// it. The format tests run over these rows, so a new bit needs only a new row to be covered.
struct FormatRow {
  uint64_t bit;
  const char* name;
  Probe read;
  bool link;   // the hyperlink takes it
  bool event;  // the calendar event takes it
};

// A calendar event has three lines, and their heights are joined into one string so that a change
// in any of them is noticed. After a change to 40 it reads "40.000000 20.000000 20.000000 ", with
// the trailing space.
std::string LineHeights(RGUIControl& c) {
  if (!c.IsCalendarEvent()) return std::to_string(c.GetTextHeight());
  auto& event = static_cast<RGUICalendarEvent&>(c);
  std::string out;
  for (int i = 0; i < 3; ++i) out += std::to_string(event.GetLine(i)->GetTextHeight()) + " ";
  return out;
}

const FormatRow kFormatRows[] = {
    {kChangeBold, "bold", [](RGUIControl& c) { return std::to_string(c.GetBold()); }, true, true},
    {kChangeItalic, "italic", [](RGUIControl& c) { return std::to_string(c.GetItalic()); }, true,
     true},
    {kChangeUnderline, "underline",
     [](RGUIControl& c) { return std::to_string(c.GetUnderline()); }, true, true},
    {kChangeStrikeOut, "strike-out",
     [](RGUIControl& c) { return std::to_string(c.GetStrikeOut()); }, true, true},
    {kChangeFont, "font", [](RGUIControl& c) { return Text(c.GetFontName()); }, true, true},
    {kChangeAlignment, "alignment", [](RGUIControl& c) { return std::to_string(c.GetAlignment()); },
     true, true},
    {kChangeVerticalAlignment, "vertical alignment",
     [](RGUIControl& c) { return std::to_string(c.contentAlignV); }, false, true},
    {kChangeTextHeight, "text height", &LineHeights, true, true},
    {kChangeTextColor, "text colour", [](RGUIControl& c) { return ColourText(c.GetTextColor()); },
     true, true},
    {kChangeSelectionColor, "selection colour",
     [](RGUIControl& c) { return ColourText(c.GetSelectionColor()); }, false, true},
    {kChangeSignificance, "significance",
     [](RGUIControl& c) { return std::to_string(c.GetSignificance()); }, false, true},
};

// A record whose every property differs from the control's.
RTextChangeInfo OppositeRecord(RGUIControl& c) {
  // The flags are inverted from the control's current state, while the other values are fixed and
  // differ only as long as the control still has its initial ones. Call this before changing the
  // control's format.
  RTextChangeInfo info;
  info.sText = u"Changed text";
  RSpriteTextFormat& f = info.format;
  // Runs go from 0 to 12, the length of "Changed text".
  f.SetBold(!c.GetBold(), 0, 12);
  f.SetItalic(!c.GetItalic(), 0, 12);
  f.SetUnderline(!c.GetUnderline(), 0, 12);
  f.SetStrikeOut(!c.GetStrikeOut(), 0, 12);
  f.SetFont(u"LiberationSerif", 0, 12);
  f.SetAlignment(2);
  f.SetSignificance(3);
  f.SetTextHeight(40, 0, 12);
  f.SetTextColor({1, 2, 3, 255}, 0, 12);
  // The selection colour is written straight into its run map: the old runs are dropped and one
  // run starting at 0 covers the text.
  f.mpSelectionColor.clear();
  SetRunFrom(f.mpSelectionColor, RColorRGBA(4, 5, 6, 255), 0u);
  info.verticalAlignment = 2;
  return info;
}

// Applies one bit at a time to a fresh control, with a record in which everything differs.
// Properties are read before and after, so a bit that is ignored, or that spills over into another
// property, fails under that property's name.
TEST_F(HyperLinkTest, FormatChangeTakesTheBitsOfEachControl) {
  struct Kind {
    const char* name;
    std::function<RGUIControl*()> make;
    // Pointer to the column of the table, link or event, that tells whether this kind of control
    // takes a bit.
    bool FormatRow::*takes;
  };
  const Kind kinds[] = {
      {"hyperlink", [] { return new RGUIHyperLink(false); }, &FormatRow::link},
      {"calendar event", [] { return new RGUICalendarEvent(false); }, &FormatRow::event},
  };
  for (const Kind& kind : kinds) {
    for (const FormatRow& row : kFormatRows) {
      SCOPED_TRACE(std::string(kind.name) + ": " + row.name);
      RGUIControl* control = Add(kind.make());
      control->SetText(u"Title");
      std::vector<std::string> before;
      for (const FormatRow& r : kFormatRows) before.push_back(r.read(*control));
      const RTextChangeInfo info = OppositeRecord(*control);
      control->bNeedsRebuild = false;
      control->ApplyFormatChange(info, false, row.bit);
      // The rebuild is requested even for a bit the control ignores, such as significance on a
      // hyperlink.
      EXPECT_TRUE(control->bNeedsRebuild);
      for (size_t i = 0; i < std::size(kFormatRows); ++i) {
        const FormatRow& r = kFormatRows[i];
        // Comparing addresses finds the row under test. A difference is expected there alone, and
        // only if this kind takes the bit.
        const bool changes = &r == &row && row.*kind.takes;
        EXPECT_EQ(r.read(*control) != before[i], changes) << r.name;
      }
      // The record carries another text, but the second argument of ApplyFormatChange was false,
      // so the title has to stay.
      EXPECT_EQ(Text(control->GetText()), "Title");
      control->DeleteLater();
    }
  }
}

TEST_F(HyperLinkTest, FormatChangeValuesAndText) {
  auto* link = Add(new RGUIHyperLink(false));
  link->SetText(u"Title");
  RTextChangeInfo info = OppositeRecord(*link);
  // All bits set, and true as second argument, which also takes over the record's text.
  link->ApplyFormatChange(info, true, ~uint64_t(0));
  EXPECT_EQ(link->GetLabel(), u"Changed text");
  // The colour is the link colour from now on, also after a new text.
  EXPECT_EQ(link->GetTextColor(), RColorRGBA(1, 2, 3, 255));
  link->SetText(u"Again");
  EXPECT_EQ(link->GetLabelControl()->GetTextColor(), RColorRGBA(1, 2, 3, 255));
  EXPECT_FLOAT_EQ(link->GetTextHeight(), 40);
  EXPECT_EQ(Text(link->GetFontName()), "LiberationSerif");
  // An empty font name is the default family.
  link->GetLabelControl()->SetFont(u"LiberationMono");
  info.format.mpTextFont.clear();
  SetRunFrom(info.format.mpTextFont, std::u16string(), 0u);
  link->ApplyFormatChange(info, false, kChangeFont);
  EXPECT_EQ(Text(link->GetFontName()), "LiberationSans");

  auto* event = Add(new RGUICalendarEvent(false));
  event->SetText(u"Title");
  event->ApplyFormatChange(OppositeRecord(*event), true, ~uint64_t(0));
  EXPECT_EQ(Text(event->GetText()), "Changed text");
  // The record's height goes to the title line, and the other two lines get half of it.
  EXPECT_EQ(LineHeights(*event), std::to_string(40.0f) + " " + std::to_string(20.0f) + " " +
                                     std::to_string(20.0f) + " ");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(event->GetLine(i)->GetTextColor(), RColorRGBA(1, 2, 3, 255)) << i;
    EXPECT_TRUE(event->GetLine(i)->GetBold()) << i;
  }
}

// Round trip: a record read from a formatted control is applied to a new one of the same kind,
// which must then give the same text and the same readings.
TEST_F(HyperLinkTest, ChangeRecordOfOneControlMakesAnotherLookTheSame) {
  struct Kind {
    const char* name;
    std::function<RGUIControl*()> make;
  };
  const Kind kinds[] = {
      {"hyperlink", [] { return new RGUIHyperLink(false); }},
      {"calendar event", [] { return new RGUICalendarEvent(false); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    RGUIControl* source = Add(kind.make());
    source->SetText(u"Board meeting");
    source->SetBold(true);
    source->SetStrikeOut(true);
    source->SetFont(u"LiberationSerif");
    source->SetTextHeight(32);
    source->SetTextColor({10, 120, 30, 255});
    source->SetAlignment(1);
    // The caller owns the returned record and has to delete it.
    std::unique_ptr<RTextChangeInfo> info(source->GetTextChangeInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sText, u"Board meeting");

    RGUIControl* target = Add(kind.make());
    target->ApplyFormatChange(*info, true, ~uint64_t(0));
    EXPECT_EQ(Text(target->GetText()), "Board meeting");
    for (const FormatRow& r : kFormatRows) {
      if (r.bit == kChangeVerticalAlignment || r.bit == kChangeSelectionColor ||
          r.bit == kChangeSignificance) {
        continue;  // not part of a text's look
      }
      EXPECT_EQ(r.read(*target), r.read(*source)) << r.name;
    }
  }
}

TEST_F(HyperLinkTest, LabelTextAndPlainText) {
  auto* link = Add(new RGUIHyperLink(true));
  link->SetLabel(u"Tarlen home");
  EXPECT_EQ(link->GetLabel(), u"Tarlen home");
  // Starts non-empty to show that GetPlainText replaces the string's content and doesn't append to
  // it.
  std::u16string plain = u"stale";
  link->GetPlainText(plain);
  EXPECT_EQ(plain, u"Tarlen home");
  // Nothing here asked for an underline, so it comes with the hyperlink's label itself.
  EXPECT_TRUE(link->GetLabelControl()->GetUnderline());
}

}  // namespace
