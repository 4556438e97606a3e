// The colour preset swatch: pressed, long-pressed and deleted through the
// input ring as a user does it; laid out for its size; read from the
// preset element the picker's lists hold, with the absent and no-colour
// markers; renumbered after a removal; made and cloned by the factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiCoreSetup.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RStylesSetup.h"

namespace {

// Writes a colour as r,g,b,a, the same form the XML attributes use, so one expected string serves
// both and a failure prints readable numbers.
std::string Text(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

std::u16string U16(const std::string& text) {
  std::u16string out;
  RStringUtils::UTF8ToUTF16(text.c_str(), out);
  return out;
}

// Keeps ids and senders in step, so the sender of ids[i] is senders[i]. Returning true tells the
// caller that the command was handled.
class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    ids.push_back(id);
    senders.push_back(sender);
    return true;
  }
  std::vector<int> ids;
  std::vector<RGUIControl*> senders;
};

// Reports that it is not idle and ticks its children itself, so a preset's timers run on every
// Frame, whatever the base class would skip for a root without work.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// Input takes the full way here: Push puts an event in the ring, DispatchPending hands it to the
// app, and onEvent passes it to the root, which finds the preset under the pointer.
class ColorPresetTest : public GuiTest {
 protected:
  // Animations and fonts are shared by the whole process, so they are loaded just when they are
  // not there. Another suite may have deleted the font families in its own teardown.
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr)
      RAnimation::EnumerateAnimations(u"");
    if (RFont::GetFamilies().empty()) {
      RFont::EnumerateFonts(u"");
      RFont::InitFallbackRanges();
    }
  }
  void SetUp() override {
    GuiTest::SetUp();
    RegisterGuiCoreControlTypes();
    InstallStyles();
    // The touch count and the last pointer position are global, so they are set to known values
    // and not left as an earlier test had them.
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    root = new Root();
    root->SetSize(800, 600);
    receiver = new Receiver();
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }
  // The event handler goes first, because it captures this fixture and uses the root. The preset's
  // type is then unregistered, so the factory entry does not last beyond the test.
  void TearDown() override {
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    RegisterControlType(RGUIColorPreset::kType, nullptr);
    GuiTest::TearDown();
  }

  // A palette editor's preset at (100, 100), 70 x 35.
  RGUIColorPreset* AddPreset(int index = 0) {
    // The constructor takes the tap, delete and long press ids in that order. The tick and the
    // update finish the layout, so the delete button has its place before the first press is
    // pushed.
    auto* preset = new RGUIColorPreset(3000 + index, 5000 + index, 7000 + index, receiver,
                                       nullptr, false);
    preset->SetPosition(100, 100);
    preset->SetSize(70, 35);
    root->AddChild(preset);
    root->Tick();
    preset->Update();
    return preset;
  }

  // The position is set both globally and in the event, so code that reads either sees the same
  // point. The event carries the frame clock's time, which AdvanceClock moves; a hold is therefore
  // measured in test time and needs no waiting.
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // The clock moves before the tick, so a timer that has run out fires in this frame, and the
  // command it posts is delivered by the dispatch after it.
  void Frame(int64_t ms) {
    AdvanceClock(ms);
    root->Tick();
    RInput::DispatchPending(&app);
  }

  // The document dies when this returns, so the preset must have taken its values from the element
  // by then. The caller owns the preset.
  static RGUIColorPreset* Read(const std::string& xml) {
    RXMLDocument document;
    EXPECT_TRUE(document.Parse(U16(xml)));
    auto* preset = new RGUIColorPreset(false);
    EXPECT_TRUE(preset->LoadXml(&document.GetRoot()));
    return preset;
  }

  Root* root = nullptr;
  Receiver* receiver = nullptr;
};

// Without colours the parts have nothing to draw, yet the show flags are on; the flags and the
// colours are separate states. This constructor makes no delete button.
TEST_F(ColorPresetTest, ANewPresetHasNoColours) {
  RGUIColorPreset preset(false);
  EXPECT_EQ(preset.ctControlType, 55);
  EXPECT_EQ(Text(preset.GetBackColor()), "0,0,0,0");
  EXPECT_FALSE(preset.GetBackShape().bFill);
  EXPECT_EQ(Text(preset.GetFrameColor()), "0,0,0,0");
  EXPECT_EQ(Text(preset.GetTextColor()), "0,0,0,0");
  EXPECT_TRUE(preset.bShowBack && preset.bShowFrame && preset.bShowText && preset.bShowShadow);
  EXPECT_EQ(preset.GetDeleteButton(), nullptr);
  EXPECT_TRUE(preset.HasText());
  EXPECT_EQ(preset.GetSampleText().GetText(), u"Aa");
}

// Where the user touches decides which id reaches the receiver.
TEST_F(ColorPresetTest, PressesPostTheirIds) {
  // The hold is in milliseconds of test time, and 0 makes a plain tap. The ids are the full list
  // that may arrive, so a long press that also posted a tap on release would fail.
  struct Case {
    const char* name;
    float x, y;
    int64_t hold;
    std::vector<int> ids;
  };
  // The swatch covers (100, 100) to (170, 135) and the 40 x 40 delete button is centred on its top
  // right corner, covering (150, 80) to (190, 120). The point (168, 102) lies on both, and the
  // button must win.
  const Case cases[] = {
      {"tap on the swatch", 120, 120, 0, {3000}},
      {"long press on the swatch", 120, 120, 600, {7000}},
      {"tap on the delete button", 168, 102, 0, {5000}},
      {"tap beside the swatch", 300, 300, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIColorPreset* preset = AddPreset();
    receiver->ids.clear();
    receiver->senders.clear();
    Push(513, c.x, c.y);
    if (c.hold) Frame(c.hold);
    Push(514, c.x, c.y);
    // The time after the release lets a late post arrive, such as a long press that should have
    // been cancelled, so it would show up in the list.
    Frame(600);
    EXPECT_EQ(receiver->ids, c.ids);
    if (!c.ids.empty() && c.ids[0] == 3000) {
      EXPECT_EQ(receiver->senders[0], preset);
    }
    // The next case puts its preset in the same place, so the old one has to leave the root first
    // or it could take the press.
    root->RemoveChild(preset);
    preset->DeleteLater();
    DeleteQueuedControls();
  }
  // An invisible preset takes nothing.
  RGUIColorPreset* hidden = AddPreset();
  hidden->SetVisible(false);
  receiver->ids.clear();
  Push(513, 120, 120);
  Push(514, 120, 120);
  Frame(600);
  EXPECT_TRUE(receiver->ids.empty());
}

// The text height is 4/7 of the shorter side: 35 gives 20 whichever way the swatch is turned, and
// 140 gives 80. The frame's line and the delete button keep their size at any of these sizes.
TEST_F(ColorPresetTest, LayoutFollowsTheSize) {
  struct Case {
    float w, h, text;
  };
  const Case cases[] = {{70, 35, 20}, {35, 70, 20}, {140, 140, 80}};
  RGUIColorPreset* preset = AddPreset();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    preset->SetSize(c.w, c.h);
    preset->Update();
    EXPECT_FLOAT_EQ(preset->GetSampleText().layout.format.GetTextHeightAt(0), c.text);
    // "Aa" is centred both ways.
    auto& sample = const_cast<RSpriteTextSingleline&>(preset->GetSampleText());
    // A width of zero would let the centring check below pass with no text measured at all.
    EXPECT_GT(sample.GetTextWidth(), 0);
    EXPECT_NEAR(sample.GetX() + sample.GetTextWidth() / 2, c.w / 2, 0.01);
    EXPECT_NEAR(sample.GetY() + c.text / 2, c.h / 2, 0.01);
    const RRectF back = preset->GetBackShape().GetRect();
    EXPECT_FLOAT_EQ(back.left, 0);
    EXPECT_FLOAT_EQ(back.top, 0);
    EXPECT_FLOAT_EQ(back.right, c.w);
    EXPECT_FLOAT_EQ(back.bottom, c.h);
    EXPECT_FLOAT_EQ(preset->GetFrameShape().fLineWidth, 3);
    const RGUIButton* del = preset->GetDeleteButton();
    ASSERT_NE(del, nullptr);
    EXPECT_FLOAT_EQ(del->iWidth, 40);
    EXPECT_FLOAT_EQ(del->iHeight, 40);
    // Half of the button's 40 hangs over the edge: at a width of 70 its left side is at 50 and its
    // centre at 70, on the corner.
    EXPECT_FLOAT_EQ(del->iRelativeX, c.w - 20);
    EXPECT_FLOAT_EQ(del->iRelativeY, -20);
  }
}

// Two colours act as markers, 0,0,0,1 and 0,0,0,0. Either one turns its part off, even against a
// show flag of 1 in the element. The shadow goes with the background unless the element asks for
// it by its own attribute.
TEST_F(ColorPresetTest, PresetElementsReadWithTheirMarkers) {
  // A missing text colour falls back to the skin's text colour with alpha 254, so the expectation
  // is built from the current skin instead of fixed numbers.
  RColorRGBA skinText = RGUIColorManager::GetInstance().GetTextColor();
  skinText.a = 254;
  struct Case {
    const char* name;
    std::string attributes;
    std::string back, frame, text;
    const char* shows;  // back, frame, text, shadow
  };
  const Case cases[] = {
      {"no attributes", "", "255,255,255,254", "0,0,0,254", Text(skinText), "1111"},
      {"absent background", "bPresetShowBack=\"1\" cPresetBackColor=\"0,0,0,1\"", "0,0,0,1",
       "0,0,0,254", Text(skinText), "0110"},
      {"no-colour background", "cPresetBackColor=\"0,0,0,0\"", "0,0,0,0", "0,0,0,254",
       Text(skinText), "0110"},
      {"absent background, shadow asked", "cPresetBackColor=\"0,0,0,1\" bPresetShowShadow=\"1\"",
       "0,0,0,1", "0,0,0,254", Text(skinText), "0111"},
      {"absent frame and text", "cPresetFrameColor=\"0,0,0,1\" cPresetTextColor=\"0,0,0,0\"",
       "255,255,255,254", "0,0,0,1", "0,0,0,0", "1001"},
      {"flags off", "bPresetShowBack=\"0\" bPresetShowFrame=\"0\" bPresetShowText=\"0\" "
                    "cPresetBackColor=\"1,2,3,255\" cPresetFrameColor=\"4,5,6,255\" "
                    "cPresetTextColor=\"7,8,9,255\"",
       "1,2,3,255", "4,5,6,255", "7,8,9,255", "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RGUIColorPreset> preset(Read("<RGUIColorPreset " + c.attributes + "/>"));
    EXPECT_EQ(Text(preset->GetBackColor()), c.back);
    // The fill is switched off for 0,0,0,0 alone. With 0,0,0,1 the shape is still filled, and it
    // is the show flag that hides it.
    EXPECT_EQ(preset->GetBackShape().bFill, c.back != "0,0,0,0");
    EXPECT_EQ(Text(preset->GetFrameColor()), c.frame);
    EXPECT_EQ(Text(preset->GetTextColor()), c.text);
    const std::string shows = std::string(preset->bShowBack ? "1" : "0") +
                              (preset->bShowFrame ? "1" : "0") + (preset->bShowText ? "1" : "0") +
                              (preset->bShowShadow ? "1" : "0");
    EXPECT_EQ(shows, c.shows);
  }
}

// The seven keys are four flags and three colours, written even if a flag is off, so a reader has
// no need of its defaults.
TEST_F(ColorPresetTest, MadeElementsHoldTheSevenKeys) {
  struct Case {
    const char* name;
    std::unique_ptr<RXMLTag> tag;
    const char* flags;
  };
  // The flags are passed in the order back, frame, text, shadow, which is also the order of the
  // expected digits: false, true, false, true gives 0101.
  Case cases[] = {
      {"all", std::unique_ptr<RXMLTag>(MakeColorPresetXmlAll({1, 2, 3, 254}, {4, 5, 6, 254},
                                                             {7, 8, 9, 254})),
       "1111"},
      {"some", std::unique_ptr<RXMLTag>(MakeColorPresetXml({1, 2, 3, 254}, {4, 5, 6, 254},
                                                           {7, 8, 9, 254}, false, true, false,
                                                           true)),
       "0101"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tag->GetName(), u"RGUIColorPreset");
    EXPECT_EQ(c.tag->GetAttributes().size(), 7u);
    std::string flags;
    for (const char16_t* key :
         {u"bPresetShowBack", u"bPresetShowFrame", u"bPresetShowText", u"bPresetShowShadow"})
      flags += RStringUtils::ToUTF8(*c.tag->GetAttribute(key));
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(*c.tag->GetAttribute(u"cPresetBackColor"), u"1,2,3,254");
    EXPECT_EQ(*c.tag->GetAttribute(u"cPresetFrameColor"), u"4,5,6,254");
    EXPECT_EQ(*c.tag->GetAttribute(u"cPresetTextColor"), u"7,8,9,254");
    RGUIColorPreset preset(false);
    ASSERT_TRUE(preset.LoadXml(c.tag.get()));
    EXPECT_EQ(Text(preset.GetFrameColor()), "4,5,6,254");
    EXPECT_EQ(preset.bShowFrame, true);
    EXPECT_EQ(preset.bShowBack, c.flags[0] == '1');
  }
}

// The palette editor removes a preset and renumbers the later ones.
TEST_F(ColorPresetTest, RemovingThirdOfFiveRenumbersTheRest) {
  // Taking out index 2 leaves ids 3003 and 3004 behind the gap. One decrement makes them 3002 and
  // 3003, and moves the long press and delete ids along with them. The presets before the gap are
  // not touched.
  std::vector<RGUIColorPreset*> presets;
  for (int i = 0; i < 5; ++i) presets.push_back(AddPreset(i));
  root->RemoveChild(presets[2]);
  presets[2]->DeleteLater();
  presets.erase(presets.begin() + 2);
  for (size_t i = 2; i < presets.size(); ++i) presets[i]->DecrementCommandIds();
  for (size_t i = 0; i < presets.size(); ++i) {
    SCOPED_TRACE(i);
    const int n = static_cast<int>(i);
    EXPECT_EQ(presets[i]->iCommandId, 3000 + n);
    EXPECT_EQ(presets[i]->iLongPressCommandId, 7000 + n);
    ASSERT_NE(presets[i]->GetDeleteButton(), nullptr);
    EXPECT_EQ(presets[i]->GetDeleteButton()->iCommandId, 5000 + n);
  }
  // A plain preset has only its own ids to move.
  RGUIColorPreset plain(3010, receiver, nullptr, false);
  plain.IncrementCommandIds();
  EXPECT_EQ(plain.iCommandId, 3011);
  EXPECT_EQ(plain.iLongPressCommandId, 0);
}

// Type number 55 leads the factory to this class. A clone takes the colours, flags and ids of its
// source but must have a delete button of its own, since a shared one would be owned twice.
TEST_F(ColorPresetTest, TheFactoryMakesAndClonesPresets) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(55, false));
  ASSERT_NE(dynamic_cast<RGUIColorPreset*>(made.get()), nullptr);
  RGUIColorPreset* source = AddPreset();
  source->SetPresetColors({1, 2, 3, 254}, {4, 5, 6, 254}, {7, 8, 9, 254});
  source->bShowFrame = false;
  source->bShowShadow = false;
  std::unique_ptr<RGUIControl> clone(RGUIControl::Clone(source));
  auto* copy = dynamic_cast<RGUIColorPreset*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Text(copy->GetBackColor()), "1,2,3,254");
  EXPECT_EQ(Text(copy->GetFrameColor()), "4,5,6,254");
  EXPECT_EQ(Text(copy->GetTextColor()), "7,8,9,254");
  EXPECT_FALSE(copy->bShowFrame);
  EXPECT_FALSE(copy->bShowShadow);
  EXPECT_TRUE(copy->bShowBack);
  EXPECT_EQ(copy->iCommandId, 3000);
  ASSERT_NE(copy->GetDeleteButton(), nullptr);
  EXPECT_NE(copy->GetDeleteButton(), source->GetDeleteButton());
  EXPECT_EQ(copy->GetDeleteButton()->iCommandId, 5000);
  // One child means the clone did not end up with both a button it made itself and a second one
  // copied from the source's children.
  EXPECT_EQ(copy->GetChildCount(), 1);
}

}  // namespace

namespace {

// The digits stand for back, frame, text and shadow, in the order used by the expected strings in
// these tests.
std::string ShowFlags(const RGUIColorPreset& preset) {
  return std::string(preset.bShowBack ? "1" : "0") + (preset.bShowFrame ? "1" : "0") +
         (preset.bShowText ? "1" : "0") + (preset.bShowShadow ? "1" : "0");
}

// The document is returned and not its root, because the root lives inside it and would be gone
// with it.
std::unique_ptr<RXMLDocument> Element(const std::string& xml) {
  auto document = std::make_unique<RXMLDocument>();
  EXPECT_TRUE(document->Parse(U16(xml)));
  return document;
}

// A palette's colour group gives the preset its three colours; the show
// flags stay as they were.
TEST_F(ColorPresetTest, ColorGroupsGiveTheThreeColours) {
  RColorRGBA skinText = RGUIColorManager::GetInstance().GetTextColor();
  skinText.a = 254;
  struct Case {
    const char* name;
    std::string element;
    std::string back, frame, text;
    bool fill;
  };
  // A missing colour gets the same fallback as in a preset element. The title colour is not used
  // for the sample text, and the keys of a preset element are ignored here.
  const Case cases[] = {
      {"no attributes", "<ColorGroup/>", "255,255,255,254", "0,0,0,254", Text(skinText), true},
      {"all three", "<ColorGroup cColorBackground=\"1,2,3,254\" cColorFrame=\"4,5,6,254\" "
                    "cColorText=\"7,8,9,254\"/>",
       "1,2,3,254", "4,5,6,254", "7,8,9,254", true},
      {"title is not the text", "<ColorGroup cColorTitle=\"7,8,9,254\"/>", "255,255,255,254",
       "0,0,0,254", Text(skinText), true},
      {"no-colour background", "<ColorGroup cColorBackground=\"0,0,0,0\"/>", "0,0,0,0",
       "0,0,0,254", Text(skinText), false},
      {"a preset's keys are not a group's", "<ColorGroup cPresetBackColor=\"1,2,3,4\"/>",
       "255,255,255,254", "0,0,0,254", Text(skinText), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIColorPreset preset(false);
    // One flag is turned off beforehand, so a reader that reset the flags would be noticed.
    preset.bShowFrame = false;
    const std::unique_ptr<RXMLDocument> element = Element(c.element);
    preset.ReadColorGroup(&element->GetRoot());
    EXPECT_EQ(Text(preset.GetBackColor()), c.back);
    EXPECT_EQ(preset.GetBackShape().bFill, c.fill);
    EXPECT_EQ(Text(preset.GetFrameColor()), c.frame);
    EXPECT_EQ(Text(preset.GetTextColor()), c.text);
    // The result is 1011 for the row with the no-colour background too: in a group that colour
    // clears the fill but leaves the show flag on, unlike in a preset element.
    EXPECT_EQ(ShowFlags(preset), "1011");
  }
}

// Null is accepted by both readers and must not bring in the defaults. The colours and the cleared
// text flag set here differ from those defaults, so a reset would show.
TEST_F(ColorPresetTest, MissingElementsChangeNothing) {
  RGUIColorPreset preset(false);
  preset.SetPresetColors({1, 2, 3, 254}, {4, 5, 6, 254}, {7, 8, 9, 254});
  preset.bShowText = false;
  preset.ReadColorGroup(nullptr);
  preset.ReadPresetXml(nullptr);
  EXPECT_EQ(Text(preset.GetBackColor()), "1,2,3,254");
  EXPECT_EQ(Text(preset.GetFrameColor()), "4,5,6,254");
  EXPECT_EQ(Text(preset.GetTextColor()), "7,8,9,254");
  EXPECT_EQ(ShowFlags(preset), "1101");
}

// A preset saved as a control and read back as a preset element keeps its
// colours and flags, except where a colour is a marker.
TEST_F(ColorPresetTest, SavedPresetsReadBackAsPresetElements) {
  // Saving writes the flags as they are, and reading applies the markers. A preset with the back
  // colour 0,0,0,1 is saved as 1110 and comes back as 0110.
  struct Case {
    const char* name;
    RColorRGBA back, frame, text;
    const char* flags;  // back, frame, text, shadow as saved
    const char* read;   // as read back
  };
  const Case cases[] = {
      {"ordinary", {10, 20, 30, 254}, {40, 50, 60, 255}, {70, 80, 90, 254}, "1111", "1111"},
      {"flags off", {10, 20, 30, 254}, {40, 50, 60, 255}, {70, 80, 90, 254}, "0100", "0100"},
      {"absent back", {0, 0, 0, 1}, {40, 50, 60, 255}, {70, 80, 90, 254}, "1110", "0110"},
      {"no-colour frame and text", {10, 20, 30, 254}, {0, 0, 0, 0}, {0, 0, 0, 0}, "1111",
       "1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIColorPreset preset(3000, receiver, nullptr, false);
    preset.SetPresetColors(c.back, c.frame, c.text);
    preset.bShowBack = c.flags[0] == '1';
    preset.bShowFrame = c.flags[1] == '1';
    preset.bShowText = c.flags[2] == '1';
    preset.bShowShadow = c.flags[3] == '1';
    std::unique_ptr<RXMLTag> tag(preset.SaveXml());
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetName(), u"ColorPresetButton");
    // The saved control carries the seven preset keys and its button settings as well;
    // bShiftWhenPressed stands for those.
    for (const char16_t* key : {u"bPresetShowBack", u"bPresetShowFrame", u"bPresetShowText",
                                u"bPresetShowShadow", u"cPresetBackColor", u"cPresetFrameColor",
                                u"cPresetTextColor", u"bShiftWhenPressed"}) {
      EXPECT_TRUE(tag->HasAttribute(key)) << RStringUtils::ToUTF8(key);
    }
    RGUIColorPreset read(false);
    // The element's name is ColorPresetButton here and not RGUIColorPreset, so the reader goes by
    // the attributes and not by the name.
    read.ReadPresetXml(tag.get());
    EXPECT_EQ(Text(read.GetBackColor()), Text(c.back));
    EXPECT_EQ(Text(read.GetFrameColor()), Text(c.frame));
    EXPECT_EQ(Text(read.GetTextColor()), Text(c.text));
    EXPECT_EQ(ShowFlags(read), c.read);
  }
}

TEST_F(ColorPresetTest, VisibilityAndTextColourReachTheParts) {
  RGUIColorPreset* preset = AddPreset();
  // The colour reaches the sample text at once, with no Update in between.
  preset->SetTextColor({1, 2, 3, 255});
  EXPECT_EQ(Text(preset->GetSampleText().GetTextColor()), "1,2,3,255");
  EXPECT_EQ(Text(preset->GetTextColor()), "1,2,3,255");
  // Hiding comes first and showing second, so the second round proves that the parts come back and
  // were not just visible from the start.
  for (const bool visible : {false, true}) {
    SCOPED_TRACE(visible);
    preset->SetVisible(visible);
    EXPECT_EQ(preset->GetBackShape().IsVisible(), visible);
    EXPECT_EQ(preset->GetFrameShape().IsVisible(), visible);
    EXPECT_EQ(preset->GetSampleText().IsVisible(), visible);
    EXPECT_EQ(preset->bVisible, visible);
  }
}

}  // namespace
