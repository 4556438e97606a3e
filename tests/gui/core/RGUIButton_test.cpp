// The button driven the way a user drives it: pointer records go through the
// input ring and the per-frame pass to a root view, the application clock
// advances between frames and the root ticks its children. The cases check
// the commands that reach the receiver, the pressed look, the highlight and
// the disabled alpha; then icons, shapes, the copy and the XML form.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "render/RSpriteTextSingleline.h"

namespace {

using Journal = std::vector<std::string>;

// Joins the entries with single spaces, so "D", "U", "7" becomes "D U 7". An empty journal gives
// an empty string. The expected journals in the tests are written in this form.
std::string Join(const Journal& journal) {
  std::string text;
  for (const std::string& entry : journal) text += (text.empty() ? "" : " ") + entry;
  return text;
}

// The command receiver: notes every id (and who sent it) into the journal.
class Receiver : public TestControl {
 public:
  explicit Receiver(Journal* journal) : journal(journal) {}
  bool OnCommand(int id, RGUIControl* sender, void*, void*) override {
    // The ids go into the same journal that Run writes its step letters to. One string therefore
    // shows both which command arrived and between which steps it arrived.
    journal->push_back(std::to_string(id));
    // The sender is stored as given and may be null, as it is for a disabled tap. Entry n belongs
    // to the nth command received, whatever step letters stand between them in the journal.
    senders.push_back(sender);
    return true;
  }
  // Points at the fixture's journal and is not owned. The fixture has to outlive its receiver.
  Journal* journal;
  std::vector<RGUIControl*> senders;
};

// The view: ticks its children as containers do.
class Root : public TestControl {
 public:
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    // The root's own tick runs before its children's, and its result is what is returned. The
    // children's ticks do not affect the return value.
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// One entry of an input script. The pointer kinds use x and y; a frame uses ms, the time by which
// the clock moves before the tick.
struct Step {
  enum Kind { kDown, kUp, kMove, kFrame } kind;
  float x = 0;
  float y = 0;
  int64_t ms = 0;
};
// The default point (150, 130) lies inside the button that AddButton makes, which covers x 100 to
// 300 and y 100 to 170. Down() and Up() without arguments are therefore a tap on the button.
Step Down(float x = 150, float y = 130) { return {Step::kDown, x, y}; }
Step Up(float x = 150, float y = 130) { return {Step::kUp, x, y}; }
Step Move(float x, float y) { return {Step::kMove, x, y}; }
Step Frame(int64_t ms) { return {Step::kFrame, 0, 0, ms}; }

// Outside the button but still within the 800 x 600 root, so the root does receive the record and
// the button has to decide that it is not hit.
constexpr float kOutsideX = 500;
constexpr float kOutsideY = 500;

// Compares two elements recursively: name, attributes, child count, then the children. Attribute
// order does not matter, but child order does. On the first difference it returns false with the
// place described in why; on success why is left untouched.
bool SameTags(const RXMLTag& a, const RXMLTag& b, std::string& why) {
  if (a.GetName() != b.GetName()) {
    why = "name " + RStringUtils::ToUTF8(a.GetName()) + " vs " + RStringUtils::ToUTF8(b.GetName());
    return false;
  }
  // This direction finds attributes of a that are absent or different in b. Extra attributes in b
  // are not seen here; the size comparison after the loop catches those.
  for (const auto& [key, attribute] : a.GetAttributes()) {
    const std::u16string* other = b.GetAttribute(key);
    if (other == nullptr || *other != attribute.value) {
      why = RStringUtils::ToUTF8(a.GetName()) + "." + RStringUtils::ToUTF8(key) + " = " +
            RStringUtils::ToUTF8(attribute.value) + " vs " +
            (other == nullptr ? std::string("(absent)") : RStringUtils::ToUTF8(*other));
      return false;
    }
  }
  if (a.GetAttributes().size() != b.GetAttributes().size()) {
    why = "attribute count of " + RStringUtils::ToUTF8(a.GetName());
    return false;
  }
  if (a.GetChildCount() != b.GetChildCount()) {
    why = "child count of " + RStringUtils::ToUTF8(a.GetName());
    return false;
  }
  // Children are paired by index, which is valid because the counts were found equal just before.
  // The recursive call has already filled in why when it fails, so the result is simply passed up.
  for (uint32_t i = 0; i < a.GetChildCount(); ++i) {
    if (!SameTags(*a.GetChildAt(i), *b.GetChildAt(i), why)) return false;
  }
  return true;
}

// The bounding box (left, top, right, bottom) of an SVG polygon's points.
RRectF PolygonBounds(const RXMLTag& polygon) {
  // The box starts inside out, so the first point replaces all four sides through min and max. If
  // no pair can be read it stays inside out, while a missing points attribute returns a default
  // box instead.
  RRectF box{1e9f, 1e9f, -1e9f, -1e9f};
  const std::u16string* text = polygon.GetAttribute(u"points");
  if (!text) return {};
  std::vector<std::u16string> pairs;
  RStringUtils::Split(*text, u" ", pairs, false);
  for (const std::u16string& pair : pairs) {
    const size_t comma = pair.find(u',');
    // A piece without a comma is not a coordinate pair and is skipped, since both substr calls
    // below depend on the comma's position.
    if (comma == std::u16string::npos) continue;
    const float x = float(RStringUtils::ToDoubleW(pair.substr(0, comma)));
    const float y = float(RStringUtils::ToDoubleW(pair.substr(comma + 1)));
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
  }
  return box;
}

// The elements of one name among the tag's children, in order.
std::vector<const RXMLTag*> Elements(const RXMLTag& tag, const std::u16string& name) {
  std::vector<const RXMLTag*> out;
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) {
    if (tag.GetChildAt(i)->GetName() == name) out.push_back(tag.GetChildAt(i));
  }
  return out;
}

// An absent attribute gives -1e9, a number far from the coordinates expected here, so a missing
// value fails a nearness check instead of passing as zero.
float AttributeNumber(const RXMLTag& tag, const std::u16string& key) {
  const std::u16string* text = tag.GetAttribute(key);
  return text ? float(RStringUtils::ToDoubleW(*text)) : -1e9f;
}

class ButtonTest : public GuiTest {
 protected:
  // Runs once for the whole suite. Animations and fonts are enumerated if they are not there yet,
  // so a process in which another suite has already loaded them does not do it twice.
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
    if (RFont::GetFamilies().empty()) {
      RFont::EnumerateFonts(u"");
      RFont::InitFallbackRanges();
    }
  }

  void SetUp() override {
    GuiTest::SetUp();
    // The skin is global state. Its name is saved before the switch to Day so that TearDown can
    // put it back for the tests that follow.
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    RGUIColorManager::GetInstance().SetSkin(u"Day");
    // CreateControlFromXml needs these creators: 3 is the ctControlType the tests write for a
    // button and 4 stands for a check box. TearDown clears both again.
    RegisterControlType(3, RGUIButton::Create);
    RegisterControlType(4, RGUICheckBox::Create);
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    root = new Root();
    root->SetSize(800, 600);
    receiver = new Receiver(&journal);
    // This closes the path from pointer record to control: Push queues a record, DispatchPending
    // hands it to app, and app calls this handler, which gives it to the root. The lambda captures
    // the fixture and reads root at call time.
    app.onEvent = [this](const RInputEvent& event) {
      root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
  }

  void TearDown() override {
    // The handler is detached first, because it dereferences root and must not run once root has
    // been handed over for deletion.
    app.onEvent = nullptr;
    root->DeleteLater();
    receiver->DeleteLater();
    // These buttons have no parent to release them. Buttons made by AddButton hang under root and
    // are not in this list, so nothing is released twice.
    for (RGUIButton* button : loose) button->DeleteLater();
    RegisterControlType(3, nullptr);
    RegisterControlType(4, nullptr);
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GuiTest::TearDown();
  }

  // A 200 x 70 button at (100, 100) in the view, posting to the receiver.
  RGUIButton* AddButton(int commandId = 7) {
    auto* button = new RGUIButton(commandId, receiver, nullptr, false);
    button->SetPosition(100, 100);
    root->AddChild(button);
    // Ticks the new button once before the script starts. The call bypasses Run, so the clock
    // stands still and no "t" is written to the journal.
    root->Tick();
    return button;
  }

  // A button outside the tree (XML, copies, colours).
  RGUIButton* Loose() {
    // Each call makes a new button and records it in loose, which TearDown empties. A test must
    // not delete the result itself or add it to a parent that would.
    auto* button = new RGUIButton(false);
    loose.push_back(button);
    return button;
  }

  // Sends one pointer record through the input ring and dispatches it at once, so the handlers
  // have run by the time this returns. The last pointer position is updated first, so it agrees
  // with the record while the record is being handled.
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    // The record carries the application clock's frame time. How long a press has lasted therefore
    // depends on the Frame steps of the script and not on how fast the test runs.
    event.tTime = RAppClock::GetFrameTime();
    // A failing ASSERT leaves Push but not the test that called it. Run goes on with the next
    // step, and the failure is still reported.
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }

  // Plays a script in order. A step's letter is written before the step is carried out, so a
  // command it triggers stands after the letter: in "D 7 U" the 7 came from the press, in "D U 7"
  // from the release.
  void Run(const std::vector<Step>& script) {
    for (const Step& step : script) {
      switch (step.kind) {
        case Step::kDown:
          journal.push_back("D");
          Push(513, step.x, step.y);
          break;
        case Step::kUp:
          journal.push_back("U");
          Push(514, step.x, step.y);
          break;
        case Step::kMove:
          journal.push_back("M");
          Push(512, step.x, step.y);
          break;
        case Step::kFrame:
          // The clock moves before the tick, so the tick already sees the new time. With
          // Frame(501) after a press, the controls find the press 501 ms old. The dispatch after
          // the tick delivers what is still waiting in the ring within the same frame.
          AdvanceClock(step.ms);
          journal.push_back("t");
          root->Tick();
          RInput::DispatchPending(&app);
          break;
      }
    }
  }

  Root* root = nullptr;
  Receiver* receiver = nullptr;
  Journal journal;
  // Parentless buttons that the fixture has to release, including those loaded from XML and pushed
  // here by the tests.
  std::vector<RGUIButton*> loose;
  std::u16string previousSkin;
};

// ---------------------------------------------------------------------------
// Commands.

struct PostCase {
  const char* name;
  // Runs after the button has been added and ticked, and before the script, so it changes a button
  // that is already in the tree.
  std::function<void(RGUIButton&, Receiver&)> setup;
  std::vector<Step> script;
  const char* journal;
};

TEST_F(ButtonTest, CommandsPostedPerToggleStyleAndId) {
  // Every case starts with command id 7 and no press, click or long-press id set by the test. A 7
  // in an expected journal is thus the plain command id, and other numbers come from the case's
  // setup.
  const auto none = [](RGUIButton&, Receiver&) {};
  const auto style = [](int s) { return [s](RGUIButton& b, Receiver&) { b.SetToggleStyle(s); }; };
  const std::vector<PostCase> cases = {
      {"plain: on release", none, {Down(), Up()}, "D U 7"},
      {"plain, released outside: nothing", none, {Down(), Up(kOutsideX, kOutsideY)}, "D U"},
      {"a press outside is not the button's", none,
       {Down(kOutsideX, kOutsideY), Up(kOutsideX, kOutsideY)}, "D U"},
      {"toggle: on press and on release", style(1), {Down(), Up()}, "D 7 U 7"},
      {"radio: on press only", style(2), {Down(), Up()}, "D 7 U"},
      {"press and click ids", [](RGUIButton& b, Receiver&) {
         // With both ids set, the press posts 5 and the release posts 6. The click id takes the
         // place of the command id, so 7 does not appear.
         b.iPressCommandId = 5;
         b.iClickCommandId = 6;
       },
       {Down(), Up()}, "D 5 U 6"},
      {"press id, then the command id on release",
       [](RGUIButton& b, Receiver&) { b.iPressCommandId = 5; }, {Down(), Up()}, "D 5 U 7"},
      {"press id on a radio: the release posts nothing",
       [](RGUIButton& b, Receiver&) {
         // A radio button posts on the press. The press id is used there in place of 7, and
         // nothing remains for the release.
         b.iPressCommandId = 5;
         b.SetToggleStyle(2);
       },
       {Down(), Up()}, "D 5 U"},
      {"disabled: only the disabled-tap id, on release over it",
       [](RGUIButton& b, Receiver& r) {
         // The disabled button posts neither its command id nor anything on the press. The tap id
         // 9 goes out on the release, and the next case shows that the release must be over the
         // button.
         b.SetDisabled(true, false);
         b.SetDisabledTapCommand(9, &r);
       },
       {Down(), Up()}, "D U 9"},
      {"disabled, released outside: nothing",
       [](RGUIButton& b, Receiver& r) {
         b.SetDisabled(true, false);
         b.SetDisabledTapCommand(9, &r);
       },
       {Down(), Up(kOutsideX, kOutsideY)}, "D U"},
  };
  for (const PostCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh button, so toggle styles and ids set by one setup do not leak into
    // the next. The journal is cleared afterwards because it is shared by the cases.
    RGUIButton* button = AddButton(7);
    c.setup(*button, *receiver);
    journal.clear();
    Run(c.script);
    EXPECT_EQ(Join(journal), c.journal);
    // The button has to go before the next case, which puts its own at the same place; otherwise
    // two buttons would lie under the pointer. Flushing the deletion queue finishes the removal
    // here and not at the end of the test.
    root->DeleteChild(button);
    DeleteQueuedControls();
  }
}

TEST_F(ButtonTest, PostsComeFromTheSecondTargetWhenSetAndDisabledTapsFromNobody) {
  RGUIButton* button = AddButton(7);
  Run({Down(), Up()});
  ASSERT_EQ(receiver->senders.size(), 1u);
  EXPECT_EQ(receiver->senders[0], button);

  auto* other = new TestControl();
  root->AddChild(other);
  // The second target does not change who receives the command, which is still receiver. It
  // changes the sender reported with it.
  button->pSecondTarget = other;
  Run({Frame(600), Down(), Up()});
  ASSERT_EQ(receiver->senders.size(), 2u);
  EXPECT_EQ(receiver->senders[1], other);

  // pSecondTarget is still set here, so the null sender expected below shows that a disabled tap
  // does not use it and does not name the button either.
  button->SetDisabled(true, false);
  button->SetDisabledTapCommand(9, receiver);
  Run({Frame(600), Down(), Up()});
  ASSERT_EQ(receiver->senders.size(), 3u);
  EXPECT_EQ(receiver->senders[2], nullptr);
}

TEST_F(ButtonTest, ALongPressPostsItsIdAndTheReleaseDoesNotClick) {
  RGUIButton* button = AddButton(7);
  button->iLongPressCommandId = 8;
  journal.clear();
  // The press is 501 ms old at the frame's tick, long enough for the long-press id 8 to be posted
  // there, before the release. The button still has command id 7, so its absence after "U" shows
  // that the long press used up the click.
  Run({Down(), Frame(501), Up()});
  EXPECT_EQ(Join(journal), "D t 8 U");
}

TEST_F(ButtonTest, ACheckBoxChildIsToggledByThePostsAndTakesNoInputOfItsOwn) {
  RGUIButton* button = AddButton(7);
  // Position 0 puts the check box at the top left, so the tap at (105, 105) below falls on it, 5
  // units inside the button.
  button->SetCheckBox(0, u"GUI/CheckBoxes/Default", true, RColorRGBA(0, 0, 0, 255));
  root->Tick();
  ASSERT_NE(button->pCheckBox, nullptr);
  // The child is disabled so that it does not take the tap for itself. If it did, the button would
  // post nothing and the toggle would no longer go together with the command.
  EXPECT_FALSE(button->pCheckBox->bEnabled);
  // A tap right on the check box is the button's tap.
  Run({Down(105, 105), Up(105, 105)});
  EXPECT_TRUE(button->pCheckBox->IsChecked());
  // The same check box is toggled back by a tap elsewhere on the button. Both taps post 7, so
  // toggling accompanies the command and does not replace it.
  Run({Frame(600), Down(), Up()});
  EXPECT_FALSE(button->pCheckBox->IsChecked());
  EXPECT_EQ(Join(journal), "D U 7 t D U 7");
  button->RemoveCheckBox();
  EXPECT_EQ(button->pCheckBox, nullptr);
  Run({Frame(600), Down(), Up()});  // nothing left to toggle
}

TEST_F(ButtonTest, IncrementAndDecrementLeaveZeroIdsAlone) {
  RGUIButton& b = *Loose();
  b.iCommandId = 5;
  // The press and click ids are left at zero, which means no command. Incrementing them would turn
  // an unused id into 1 and make the button post something it was never given.
  b.iLongPressCommandId = 9;
  b.IncrementCommandIds();
  EXPECT_EQ(b.iCommandId, 6);
  EXPECT_EQ(b.iPressCommandId, 0);
  EXPECT_EQ(b.iClickCommandId, 0);
  EXPECT_EQ(b.iLongPressCommandId, 10);
  // Two steps down from 6 and 10 give 4 and 8, one below the starting values, so this is more than
  // undoing the increment.
  b.DecrementCommandIds();
  b.DecrementCommandIds();
  EXPECT_EQ(b.iCommandId, 4);
  EXPECT_EQ(b.iLongPressCommandId, 8);
}

// ---------------------------------------------------------------------------
// Pressed look, disabled alpha, highlight.

TEST_F(ButtonTest, AQuickTapShowsTheDownLookUntil100MsAfterThePress) {
  RGUIButton* button = AddButton(7);
  // Frames every 10 ms; the tap is released after 30 ms.
  std::string looks;
  // Adds one letter per call, read from the background's animation: "D" for Down, "u" for anything
  // else. One call before the press and fifteen after it give the sixteen letters expected below:
  // one u, eleven D, four u.
  auto note = [&] { looks += button->Background().GetAnimationName() == u"Down" ? "D" : "u"; };
  Run({Frame(10)});
  note();
  Run({Down()});
  for (int i = 0; i < 15; ++i) {
    if (i == 3) Run({Up()});
    Run({Frame(10)});
    note();
  }
  // Ticks at 10..150 ms after the press: down through 110 ms (the last
  // frame at which the look had lasted no more than 100 ms), up after.
  EXPECT_EQ(looks, "uDDDDDDDDDDDuuuu");
}

TEST_F(ButtonTest, AHeldPressShowsDownForAsLongAsItLastsAndAReleaseOutsideEndsIt) {
  RGUIButton* button = AddButton(7);
  Run({Down(), Frame(10)});
  EXPECT_EQ(button->Background().GetAnimationName(), u"Down");
  // 300 ms is well past the 100 ms for which a quick tap keeps its look, so it is the held press
  // that keeps the button down here.
  Run({Frame(300)});
  EXPECT_EQ(button->Background().GetAnimationName(), u"Down");
  // The look has already lasted longer than its minimum time, so the first tick after the release
  // shows Up. Where the pointer is released makes no difference to this.
  Run({Up(kOutsideX, kOutsideY), Frame(10)});
  EXPECT_EQ(button->Background().GetAnimationName(), u"Up");
}

TEST_F(ButtonTest, APressedBackShapeIsDarkenedByAThird) {
  RGUIButton* button = AddButton(7);
  const RColorRGBA back(200, 100, 50, 255);
  button->SetShape(5, back, RColorRGBA(0, 0, 0, 255), RColorRGBA(100, 100, 100, 255),
                   RColorRGBA(0, 255, 255, 255), true, 2, 10, 0, 0, 0);
  Run({Frame(10), Down(), Frame(10)});
  // The expected colour is computed with the same Darken call, so the test fixes the factor 0.3
  // and not the arithmetic of Darken. The stored fill itself changes while pressed, so it must be
  // restored afterwards.
  EXPECT_EQ(button->pBackShape->cBackColor, back.Darken(0.3f));
  // The 200 ms frame takes the look past its 100 ms minimum, and the further frame gives the fill
  // a tick in which to return to the original colour.
  Run({Up(), Frame(200), Frame(10)});
  EXPECT_EQ(button->pBackShape->cBackColor, back);
}

TEST_F(ButtonTest, DisabledAlphaIs127ThenAtTheNextTick140AndEnablingRestores255) {
  RGUIButton* button = AddButton(7);
  button->SetText(u"Caption");
  button->SetIcon(u"Icons/Simple/64x64/Pencil1");
  // A value other than 255, so the test can tell whether enabling returns to the earlier alpha or
  // to full. It returns to 255; the 200 is not remembered.
  button->SetAlpha(200);
  root->Tick();
  std::string alphas;
  // Records background, icon and caption together, since all three must fade by the same amount. A
  // part left out would show up as a differing number within one group.
  auto note = [&] {
    alphas += std::to_string(button->Background().GetAlpha()) + "/" +
              std::to_string(button->Icon().GetAlpha()) + "/" +
              std::to_string(button->Caption().GetAlpha()) + " ";
  };
  // SetDisabled sets 127 at once, and the following tick moves the parts to 140. Recording before
  // and after the frame keeps both values visible. Enabling gives 255 at once and the tick leaves
  // it there.
  button->SetDisabled(true, false);
  note();
  Run({Frame(16)});
  note();
  button->SetDisabled(false, false);
  note();
  Run({Frame(16)});
  note();
  EXPECT_EQ(alphas, "127/127/127 140/140/140 255/255/255 255/255/255 ");
  EXPECT_EQ(button->GetAlpha(), 255);
}

TEST_F(ButtonTest, HoverHighlightFollowsThePointerAtTheNextTick) {
  RGUIButton* button = AddButton(7);
  button->bHighlightOnMouseOverOrPress = true;
  button->SetIcon(u"Icons/Simple/64x64/Pencil1");
  const RColorRGBA iconHighlight(255, 0, 0, 255);
  button->SetIconHighlightColor(iconHighlight);
  const RColorRGBA normal = button->cButtonDiffuse;
  ASSERT_EQ(normal, SkinBackground());
  // The move alone is not enough: the colour is taken over in the tick, so a Frame has to follow
  // before the background can be checked.
  Run({Move(150, 130), Frame(16)});
  EXPECT_EQ(button->Background().cDiffuse, SkinBackground().Lighten(0.3f));
  // The icon only changes once it has a texture (drawn once on screen).
  Run({Move(kOutsideX, kOutsideY), Frame(16)});
  EXPECT_EQ(button->Background().cDiffuse, normal);

  // Disabled: no highlight.
  button->SetDisabled(true, false);
  // The first frame lets the disabled state settle with the pointer outside. The pointer then
  // enters and a second tick gives the highlight its chance to appear.
  Run({Frame(16), Move(150, 130), Frame(16)});
  // Just the red channel is compared. Being disabled changes the sprite's alpha, so the whole
  // colour would differ from normal even without a highlight.
  EXPECT_EQ(button->Background().cDiffuse.r, normal.r);
}

// ---------------------------------------------------------------------------
// Icons.

TEST_F(ButtonTest, IconPathCarriesTheTintAsItIsSaved) {
  RGUIButton& b = *Loose();
  b.SetIcon(u"Icons/Simple/64x64/Pencil1");
  EXPECT_TRUE(b.HasIcon());
  // 20 is 0x14 in hexadecimal, so the tint is written as 0x141414FF, in the order red, green,
  // blue, alpha.
  b.SetIconColor(RColorRGBA(20, 20, 20, 255));
  EXPECT_EQ(b.GetIconPath(), u"Icons/Simple/64x64/Pencil1?Diffuse=0x141414FF");
  // SaveXml hands its element over to the caller, so the unique_ptr takes ownership.
  std::unique_ptr<RXMLTag> tag(b.SaveXml());
  ASSERT_NE(tag->GetAttribute(u"IconImage"), nullptr);
  EXPECT_EQ(*tag->GetAttribute(u"IconImage"), u"Icons/Simple/64x64/Pencil1?Diffuse=0x141414FF");
}

TEST_F(ButtonTest, ATintInTheIconNameWinsOverSkinAndIconColour) {
  RGUIButton& b = *Loose();
  b.SetIcon(u"Icons/Simple/64x64/Star?Diffuse=0xff5555");
  const RColorRGBA tint = b.GetIconColor();
  EXPECT_EQ(tint.r, 0xff);
  EXPECT_EQ(tint.g, 0x55);
  EXPECT_EQ(tint.b, 0x55);
  // Both ways of recolouring an icon are tried, the skin and an explicit colour. Neither may
  // replace a tint that is part of the icon's name.
  b.ApplySkin();
  b.SetIconColor(RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(b.GetIconColor(), tint);
  EXPECT_EQ(b.Icon().cDiffuse.r, 0xff);
  // Compared without regard to case.
  RGUIButton& upper = *Loose();
  upper.SetIcon(u"Icons/Simple/64x64/Star?DIFFUSE=0x00ff00");
  upper.SetIconColor(RColorRGBA(1, 2, 3, 255));
  EXPECT_EQ(upper.GetIconColor().g, 0xff);
}

TEST_F(ButtonTest, IconFlipAtAQuarterTurnSwapsTheAxes) {
  struct Case {
    int rotation;
    bool flipH, flipV;
    bool expectH, expectV;
  };
  for (const Case& c : {Case{90, true, false, true, true}, Case{270, true, false, true, true},
                        Case{0, true, false, true, false}, Case{180, false, true, false, true},
                        Case{90, false, true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.flipH << c.flipV);
    RGUIButton& b = *Loose();
    b.SetIcon(u"Icons/Simple/64x64/Pencil1");
    b.SetIconRotation(c.rotation);
    // Cleared by hand because the calls before it may have set it. The check at the end then shows
    // that SetIconFlip itself marks the sprite for rebuilding.
    b.Icon().bDirty = false;
    b.SetIconFlip(c.flipH, c.flipV);
    EXPECT_EQ(b.Icon().bFlipH, c.expectH);
    EXPECT_EQ(b.Icon().bFlipV, c.expectV);
    EXPECT_TRUE(b.Icon().bDirty);
  }
}

TEST_F(ButtonTest, StateIconNamesAndPaths) {
  RGUIButton& b = *Loose();
  // Without a state icon the path is empty as well; no Diffuse suffix is attached to an empty
  // name.
  EXPECT_EQ(b.GetStateIconName(), u"");
  EXPECT_EQ(b.GetStateIconPath(), u"");
  b.SetStateIconWithOffset(u"Icons/Simple/64x64/Star", 2, 4, 5, RColorRGBA(255, 0, 0, 255));
  EXPECT_EQ(b.GetStateIconName(), u"Icons/Simple/64x64/Star");
  EXPECT_EQ(b.GetStateIconPath(), u"Icons/Simple/64x64/Star?Diffuse=0xFF0000FF");
  EXPECT_EQ(b.GetStatePosition(), 2);
  EXPECT_EQ(b.GetStateIconOffset(), (RPointF{4, 5}));
  // The alpha is part of the saved tint: 128 becomes 80 at the end of 0x0000FF80. The name and
  // position are untouched by a colour change.
  b.SetStateIconColor(RColorRGBA(0, 0, 255, 128));
  EXPECT_EQ(b.GetStateIconPath(), u"Icons/Simple/64x64/Star?Diffuse=0x0000FF80");
}

// ---------------------------------------------------------------------------
// Skin, colours, shapes.

TEST_F(ButtonTest, InitAppliesTheSkinAndTheDefaults) {
  RGUIButton& b = *Loose();
  EXPECT_EQ(b.iWidth, 200);
  EXPECT_EQ(b.iHeight, 70);
  EXPECT_EQ(b.sCurrentResource, u"GUI/Buttons/Flat");
  EXPECT_EQ(b.Background().GetAnimationName(), u"Up");
  EXPECT_EQ(b.contentAlignH, 1);
  EXPECT_EQ(b.contentAlignV, 1);
  EXPECT_TRUE(b.bKeepMouseDownAfterLongPress);
  EXPECT_EQ(b.iMargins, -1);
  EXPECT_EQ(b.GetStatePosition(), 3);
  EXPECT_EQ(b.cButtonDiffuse, SkinBackground());
  EXPECT_EQ(b.cHighlightColor, SkinBackground().Lighten(0.3f));
  EXPECT_EQ(b.cIconHighlightColor, RColorRGBA(0, 0, 0, 0));
  EXPECT_EQ(b.GetIconColor(), SkinText());
  EXPECT_EQ(b.GetTextColor(), SkinText());

  // The expected values come from helpers that read the current skin, so after the switch they
  // give the Night colours. The button takes these over in ApplySkin, which has to be called for
  // it.
  RGUIColorManager::GetInstance().SetSkin(u"Night");
  b.ApplySkin();
  EXPECT_EQ(b.cButtonDiffuse, SkinBackground());
  EXPECT_EQ(b.GetTextColor(), SkinText());
}

TEST_F(ButtonTest, ShapesReplaceTheSkinSprite) {
  RGUIButton& b = *Loose();
  const RColorRGBA back(10, 20, 30, 255), frame(200, 0, 0, 255), shadow(1, 1, 1, 255),
      glow(0, 200, 200, 255);
  // The values are chosen to differ, so a swapped argument shows: type 7, frame thickness 3,
  // corner position 2. The shadow's line width is derived, 6 for a thickness of 3.
  b.SetShape(7, back, frame, shadow, glow, true, 3, 12, 2, 0, 0);
  ASSERT_NE(b.pBackShape, nullptr);
  EXPECT_EQ(b.sCurrentResource, u"");
  // A button draws either its skin sprite or a back shape. Setting the shape clears the resource
  // name and the sprite's animation group, so the two are not drawn over each other.
  EXPECT_EQ(b.Background().GetAnimationGroup(), nullptr);
  EXPECT_EQ(b.pBackShape->type, 7);
  EXPECT_EQ(b.pBackShape->cornerPos, 2);
  EXPECT_EQ(b.pBackShape->fFrameThickness, 3);
  EXPECT_EQ(b.pBackShape->pathShadow.fLineWidth, 6);
  EXPECT_EQ(b.pBackShape->cFrameColor, frame);
  EXPECT_EQ(b.pBackShape->cShadowColor, shadow);
  EXPECT_EQ(b.pBackShape->cSelectionColor, glow);
  EXPECT_EQ(b.GetColor(), back);

  // A flat shape takes the current colour for everything.
  b.SetFlatShape(4);
  EXPECT_EQ(b.pBackShape->cFrameColor, back);
  EXPECT_FALSE(b.pBackShape->bDoShadow);
  // Colour changes carry a frame that equals the fill along.
  b.SetColor(RColorRGBA(0, 128, 0, 255));
  EXPECT_EQ(b.pBackShape->cBackColor, RColorRGBA(0, 128, 0, 255));
  EXPECT_EQ(b.pBackShape->cFrameColor, RColorRGBA(0, 128, 0, 255));
  // With a back shape present, the highlight is shown through the shape's selected flag.
  b.SetHighlighted(true);
  EXPECT_TRUE(b.pBackShape->bSelected);
  b.RemoveShape();
  EXPECT_EQ(b.pBackShape, nullptr);
}

TEST_F(ButtonTest, SetChildButtonColorsRecoloursButtonChildrenOnly) {
  auto* bar = new Root();
  root->AddChild(bar);
  auto* plain = new RGUIButton(false);
  auto* shaped = new RGUIButton(false);
  auto* dark = new RGUIButton(false);
  auto* other = new TestControl();
  shaped->SetShape(5, RColorRGBA(1, 1, 1, 255), RColorRGBA(2, 2, 2, 255),
                   RColorRGBA(3, 3, 3, 255), RColorRGBA(4, 4, 4, 255), true, 2, 10, 0, 0, 0);
  dark->SetShape(5, RColorRGBA(1, 1, 1, 255), RColorRGBA(2, 2, 2, 255), RColorRGBA(3, 3, 3, 255),
                 RColorRGBA(4, 4, 4, 255), true, 2, 10, 0, 0, 0);
  for (RGUIControl* c : std::vector<RGUIControl*>{plain, shaped, dark, other}) bar->AddChild(c);
  const RColorRGBA diffuse(90, 80, 70, 200);
  // The first colour is the fill and the second the frame. A button without a shape takes the fill
  // into its sprite, alpha included, which is why 200 is expected as its alpha; a shaped button
  // uses both.
  bar->SetChildButtonColors(diffuse, RColorRGBA(250, 250, 250, 255));
  EXPECT_EQ(plain->cButtonDiffuse, diffuse);
  EXPECT_EQ(plain->Background().cDiffuse, diffuse);
  EXPECT_EQ(plain->Background().GetAlpha(), 200);
  EXPECT_EQ(shaped->pBackShape->cBackColor, diffuse);
  EXPECT_EQ(shaped->pBackShape->cFrameColor, RColorRGBA(250, 250, 250, 255));
  // A light frame gets a darker shadow, a dark frame a lighter one.
  EXPECT_EQ(shaped->pBackShape->cShadowColor, RColorRGBA(250, 250, 250, 255).Darken(0.5f));
  // The first call has already given this button a shadow. Resetting it makes sure that the value
  // checked below was written by the second call.
  dark->pBackShape->cShadowColor = RColorRGBA(0, 0, 0, 0);
  // Once removed from bar, these two are no longer reached by the second call and no longer belong
  // to a parent. The test must therefore release them itself at the end.
  bar->RemoveChild(plain);
  bar->RemoveChild(shaped);
  bar->SetChildButtonColors(diffuse, RColorRGBA(10, 10, 10, 255));
  EXPECT_EQ(dark->pBackShape->cShadowColor, RColorRGBA(10, 10, 10, 255).Lighten(0.5f));
  EXPECT_FALSE(dark->pBackShape->bFrameEqualsBack);
  plain->DeleteLater();
  shaped->DeleteLater();
}

TEST_F(ButtonTest, TheCopyTakesPartsColoursIdsAndCheckBoxButNotIcons) {
  RGUIButton& source = *Loose();
  source.SetText(u"Copy me");
  source.SetIcon(u"Icons/Simple/64x64/Pencil1");
  source.iCommandId = 7;
  source.iPressCommandId = 8;
  source.iLongPressCommandId = 9;
  source.iTextMinH = 12;
  source.iTextHeight = 30;
  source.iMargins = 4;
  source.SetAlpha(100);
  source.SetCheckBox(3, u"GUI/CheckBoxes/Simple", true, RColorRGBA(0, 0, 0, 255));
  // Checked before copying, so the copy must carry over the box's state as well as its presence,
  // position and resource.
  source.pCheckBox->SetChecked(true);
  source.SetShape(5, RColorRGBA(9, 9, 9, 255), RColorRGBA(8, 8, 8, 255),
                  RColorRGBA(7, 7, 7, 255), RColorRGBA(6, 6, 6, 255), true, 2, 10, 0, 0, 0);
  source.SetPosition(30, 40);

  RGUIButton& copy = *Loose();
  // The assignment is selective. The long-press id, the text height, the alpha and the icon stay
  // at the target's own values, so 9, 30 and 100 turn up as 0, 0 and 255. Code that needs them in
  // a copy has to set them itself.
  copy = source;
  EXPECT_EQ(std::u16string(copy.GetText()), u"Copy me");
  EXPECT_EQ(copy.iCommandId, 7);
  EXPECT_EQ(copy.iPressCommandId, 8);
  EXPECT_EQ(copy.iLongPressCommandId, 0);
  EXPECT_EQ(copy.iTextMinH, 12);
  EXPECT_EQ(copy.iTextHeight, 0);
  EXPECT_EQ(copy.iMargins, 4);
  EXPECT_EQ(copy.uButtonAlpha, 255);
  EXPECT_FALSE(copy.HasIcon());
  ASSERT_NE(copy.pCheckBox, nullptr);
  EXPECT_TRUE(copy.pCheckBox->IsChecked());
  EXPECT_EQ(copy.GetCheckBoxPosition(), 3);
  EXPECT_EQ(copy.pCheckBox->sCurrentResource, u"GUI/CheckBoxes/Simple");
  ASSERT_NE(copy.pBackShape, nullptr);
  EXPECT_EQ(copy.pBackShape->cBackColor, RColorRGBA(9, 9, 9, 255));
  EXPECT_EQ(copy.iRelativeX, 30);
  EXPECT_EQ(copy.GetColor(), RColorRGBA(9, 9, 9, 255));

  // Copying a button without check box and shapes removes them.
  RGUIButton& plain = *Loose();
  // Assignment also removes what the source lacks. Without that, a reused button would keep the
  // check box and shape of an earlier copy.
  copy = plain;
  EXPECT_EQ(copy.pCheckBox, nullptr);
  EXPECT_EQ(copy.pBackShape, nullptr);
}

// ---------------------------------------------------------------------------
// Export.

TEST_F(ButtonTest, TheExportsShiftAPressedButtonByTwo) {
  struct Case {
    const char* name;
    int parentType;
    float shapeShift, textShift;
  };
  // In a tool bar (21) or a window frame (65) the background stays.
  for (const Case& c : {Case{"plain parent", 0, 2, 2}, Case{"tool bar", 21, 0, 2},
                        Case{"window frame", 65, 0, 2}}) {
    SCOPED_TRACE(c.name);
    // The parent's type decides whether the background moves with the press, so each case builds
    // its own parent and deletes it again at the end.
    auto* parent = new TestControl(c.parentType);
    root->AddChild(parent);
    auto* b = new RGUIButton(7, receiver, nullptr, false);
    b->SetPosition(10, 20);
    parent->AddChild(b);
    b->SetText(u"Press");
    b->SetShape(5, RColorRGBA(50, 90, 200, 255), RColorRGBA(0, 0, 0, 255),
                RColorRGBA(0, 0, 0, 255), RColorRGBA(0, 0, 0, 255), false, 2, 10, 0, 0, 0);
    // Layout happens in the tick. It has to run before the export, and again after the pressed
    // state changes.
    b->Tick();
    // Exports into a fresh element and returns the shape's left edge and the text's x. The counts
    // use EXPECT, which lets the lambda go on, so empty lists are answered with 0 and not indexed.
    auto exported = [&] {
      RXMLTag svg(u"svg");
      RRectF rect{100, 200, 700, 1000};
      b->ExportSvg(rect, 1.0f, &svg);
      EXPECT_EQ(rect, (RRectF{100, 200, 700, 1000}));  // given back unchanged
      const auto polygons = Elements(svg, u"polygon");
      const auto texts = Elements(svg, u"text");
      EXPECT_EQ(polygons.size(), 1u);
      EXPECT_EQ(texts.size(), 1u);
      return std::pair<float, float>{polygons.empty() ? 0 : PolygonBounds(*polygons[0]).left,
                                     texts.empty() ? 0 : AttributeNumber(*texts[0], u"x")};
    };
    const auto [shapeUp, textUp] = exported();
    // The exported rectangle's left side is 200 and the button sits at x 10 in its parent, which
    // gives 210. The tolerance of 2 leaves room for the frame line around the body.
    EXPECT_NEAR(shapeUp, 210, 2);  // the shape's body lies at the button
    // Set directly, without input, so the export is tested against the state alone and no command
    // is posted.
    b->bPressed = true;
    b->Tick();
    const auto [shapeDown, textDown] = exported();
    // Differences are compared and not absolute positions, so the checks do not depend on font
    // metrics or line widths. The caption moves by 2 under every parent in the table, the
    // background just under the plain one.
    EXPECT_NEAR(shapeDown - shapeUp, c.shapeShift, 1e-3f);
    EXPECT_NEAR(textDown - textUp, c.textShift, 1e-3f);
    // A toggle-style button shows its pressed look without moving.
    b->SetToggleStyle(1);
    // bPressed is still true here, so the return to the unpressed positions comes from the toggle
    // style alone.
    const auto [shapeToggled, textToggled] = exported();
    EXPECT_NEAR(textToggled, textUp, 1e-3f);
    EXPECT_NEAR(shapeToggled, shapeUp, 1e-3f);
    root->DeleteChild(parent);
  }
}

TEST_F(ButtonTest, TheIconShapeIsExportedOnItsIcon) {
  RGUIButton& b = *Loose();
  b.SetIcon(u"Icons/Simple/64x64/Pencil1");
  b.pIconShape = std::make_unique<RGUIShape>();
  b.pIconShape->SetType(RGUIShape::kEllipse);
  // The shape was attached directly to the member. Invalidating makes the next tick lay the parts
  // out again with it.
  b.InvalidateAll(false);
  b.SetPosition(30, 40);
  b.Tick();
  RXMLTag svg(u"svg");
  RRectF rect{100, 200, 700, 1000};
  b.ExportSvg(rect, 1.0f, &svg);
  const auto polygons = Elements(svg, u"polygon");
  ASSERT_EQ(polygons.size(), 1u);
  const RRectF box = PolygonBounds(*polygons[0]);
  // The icon at (73.75, 8.75), 52.5 square, in the button at (230, 140);
  // the shape one unit inside it.
  const float left = 200 + 30 + b.Icon().GetX() + 1;
  const float top = 100 + 40 + b.Icon().GetY() + 1;
  EXPECT_NEAR(box.left, left, 0.5f);
  EXPECT_NEAR(box.top, top, 0.5f);
  // For the icon described above the polygon runs from 304.75 to 355.25 across and from 149.75 to
  // 200.25 down: 52.5 less one unit on each side leaves 50.5.
  EXPECT_NEAR(box.right, left + b.Icon().GetWidth() - 2, 0.5f);
  EXPECT_NEAR(box.bottom, top + b.Icon().GetHeight() - 2, 0.5f);
}

TEST_F(ButtonTest, HiddenOrUndrawnButtonsExportNothing) {
  RGUIButton& b = *Loose();
  b.SetText(u"Hidden");
  b.Tick();
  RRectF rect{0, 0, 600, 800};
  RXMLTag shown(u"svg");
  b.ExportSvg(rect, 1.0f, &shown);
  // Proves first that this button does export something when shown. Without it, the two empty
  // results below would say nothing about the flags.
  EXPECT_GT(shown.GetChildCount(), 0u);
  b.bNotDrawn = true;
  RXMLTag notDrawn(u"svg");
  b.ExportSvg(rect, 1.0f, &notDrawn);
  EXPECT_EQ(notDrawn.GetChildCount(), 0u);
  // Reset before the button is hidden, so each of the two conditions is tested on its own.
  b.bNotDrawn = false;
  b.SetVisible(false);
  RXMLTag hidden(u"svg");
  b.ExportSvg(rect, 1.0f, &hidden);
  EXPECT_EQ(hidden.GetChildCount(), 0u);
}

// ---------------------------------------------------------------------------
// XML.

TEST_F(ButtonTest, AbsentAttributesTakeTheStoredFormDefaults) {
  RGUIButton& b = *Loose();
  RXMLTag tag(u"Button");
  tag.SetAttributeInt(u"ctControlType", 3);
  ASSERT_TRUE(b.LoadXml(&tag));
  // An absent attribute does not keep the value a new button starts with: the margins go from -1
  // to 0, the alpha from 255 to 0, the state position from 3 to 0 and the colour from the skin's
  // to opaque black.
  EXPECT_EQ(b.iMargins, 0);
  EXPECT_EQ(b.uButtonAlpha, 0);
  EXPECT_FALSE(b.bShiftWhenPressed);
  EXPECT_EQ(b.GetStatePosition(), 0);
  EXPECT_EQ(b.cButtonDiffuse, RColorRGBA(0, 0, 0, 255));
  EXPECT_TRUE(b.bLoadedFromXml);
  // The loaded colours stay when the skin is applied.
  b.ApplySkin();
  EXPECT_EQ(b.cButtonDiffuse, RColorRGBA(0, 0, 0, 255));
}

TEST_F(ButtonTest, SaveLoadSaveGivesEqualElements) {
  struct Case {
    const char* name;
    std::function<void(RGUIButton&)> setup;
  };
  const std::vector<Case> cases = {
      {"plain", [](RGUIButton&) {}},
      {"caption, icon and state icon",
       [](RGUIButton& b) {
         b.SetText(u"Save & load");
         b.SetIconWithPosition(u"Icons/Simple/64x64/Pencil1", 1);
         b.SetIconColor(RColorRGBA(20, 20, 20, 255));
         b.SetStateIconWithOffset(u"Icons/Simple/64x64/Star", 2, 3, -4,
                                  RColorRGBA(255, 0, 0, 255));
         // The limits, heights and margins all differ from one another, so two attributes swapped
         // between saving and loading would show up in the comparison.
         b.SetIconLimit(40, 30);
         b.iTextLimitH = 20;
         b.iTextMinH = 12;
         b.SetTextHeight(18);
         b.iMargins = 5;
         b.bHighlightOnMouseOverOrPress = true;
       }},
      {"round skin, tinted icon name",
       [](RGUIButton& b) {
         b.SetCurrentResource(u"GUI/Buttons/Round");
         b.SetIcon(u"Icons/Simple/64x64/Star?Diffuse=0xFF5555FF");
       }},
      {"check box bottom-right, checked, and both shapes",
       [](RGUIButton& b) {
         b.SetCheckBox(3, u"GUI/CheckBoxes/Default", true, RColorRGBA(0, 0, 0, 255));
         b.pCheckBox->SetChecked(true);
         // Not one of the label colours that load as re-themable defaults.
         b.pCheckBox->SetTextColor(RColorRGBA(60, 60, 60, 255));
         b.SetShape(7, RColorRGBA(1, 2, 3, 255), RColorRGBA(4, 5, 6, 255),
                    RColorRGBA(7, 8, 9, 255), RColorRGBA(10, 11, 12, 255), true, 3, 15, 2, 0, 0);
         b.pIconShape = std::make_unique<RGUIShape>();
         b.pIconShape->SetType(RGUIShape::kEllipse);
       }},
      {"check box top-left", [](RGUIButton& b) {
         b.SetCheckBox(0, u"GUI/CheckBoxes/Default", false, RColorRGBA(0, 0, 0, 255));
         b.pCheckBox->SetTextColor(RColorRGBA(60, 60, 60, 255));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIButton& original = *Loose();
    c.setup(original);
    // Both the original and the loaded button are ticked once before they are saved, so values
    // settled by the layout are compared in the same state.
    original.Tick();
    std::unique_ptr<RXMLTag> first(SaveControlXml(&original));
    ASSERT_NE(first, nullptr);
    RGUIControl* loaded = CreateControlFromXml(first.get(), nullptr, false);
    ASSERT_NE(loaded, nullptr);
    // Must hold before the cast to RGUIButton below, since a static_cast does not check the
    // object's type.
    ASSERT_TRUE(loaded->IsButton());
    loose.push_back(static_cast<RGUIButton*>(loaded));
    loaded->Tick();
    std::unique_ptr<RXMLTag> second(SaveControlXml(loaded));
    std::string why;
    // The two saved forms are compared and not the buttons' fields. A field that is not saved at
    // all therefore goes unnoticed here and needs a test of its own.
    EXPECT_TRUE(SameTags(*first, *second, why)) << why;
  }
}

TEST_F(ButtonTest, TheCheckBoxPositionIsSavedOnlyWhenNotTopLeft) {
  RGUIButton& b = *Loose();
  std::unique_ptr<RXMLTag> none(b.SaveXml());
  EXPECT_EQ(none->GetAttribute(u"checkBoxPosition"), nullptr);
  b.SetCheckBox(0, u"GUI/CheckBoxes/Default", true, RColorRGBA(0, 0, 0, 255));
  std::unique_ptr<RXMLTag> topLeft(b.SaveXml());
  // Position 0 is what a missing attribute loads as, so leaving it out loses nothing. The CheckBox
  // child element is what tells that there is a box.
  EXPECT_EQ(topLeft->GetAttribute(u"checkBoxPosition"), nullptr);
  ASSERT_NE(topLeft->FindChild(u"CheckBox"), nullptr);
  b.SetCheckBox(2, u"GUI/CheckBoxes/Default", true, RColorRGBA(0, 0, 0, 255));
  std::unique_ptr<RXMLTag> bottomLeft(b.SaveXml());
  ASSERT_NE(bottomLeft->GetAttribute(u"checkBoxPosition"), nullptr);
  EXPECT_EQ(*bottomLeft->GetAttribute(u"checkBoxPosition"), u"2");

  RGUIControl* loaded = CreateControlFromXml(bottomLeft.get(), nullptr, false);
  ASSERT_NE(loaded, nullptr);
  auto* button = static_cast<RGUIButton*>(loaded);
  loose.push_back(button);
  ASSERT_NE(button->pCheckBox, nullptr);
  EXPECT_EQ(button->GetCheckBoxPosition(), 2);
  // A loaded check box must be disabled just like one made by SetCheckBox; otherwise it would take
  // taps away from the button.
  EXPECT_FALSE(button->pCheckBox->bEnabled);
  button->Tick();
  // Position 2 aligns the box with the bottom edge: the button is 70 high, so the box's top lies
  // at 70 minus its own height. The tick before this does the placing.
  EXPECT_NEAR(button->pCheckBox->iRelativeY, 70 - button->pCheckBox->iHeight, 1e-3f);
}

TEST_F(ButtonTest, ACheckBoxElementOfAnotherTypeIsNotTakenForACheckBox) {
  RGUIButton& b = *Loose();
  std::unique_ptr<RXMLTag> tag(b.SaveXml());
  auto* child = new RXMLTag(u"CheckBox");
  // The element has the right name but the type number of a button. The loader must go by the
  // type, as pCheckBox is used as a check box afterwards.
  child->SetAttributeInt(u"ctControlType", 3);  // a button
  tag->AddChild(child);
  RGUIButton& loaded = *Loose();
  // Loading still succeeds: the unsuitable element is passed over, and the child count below shows
  // that no stray control stays attached.
  ASSERT_TRUE(loaded.LoadXml(tag.get()));
  EXPECT_EQ(loaded.pCheckBox, nullptr);
  EXPECT_EQ(loaded.GetChildCount(), 0);
}

TEST_F(ButtonTest, LoadingAppliesTheSavedSkinResource) {
  RGUIButton& round = *Loose();
  round.SetCurrentResource(u"GUI/Buttons/Round");
  std::unique_ptr<RXMLTag> tag(round.SaveXml());
  RGUIButton& loaded = *Loose();
  // Makes sure the target starts with a different skin, so that finding Round afterwards can come
  // from nothing but the load.
  ASSERT_EQ(loaded.Background().GetAnimationGroupName(), u"GUI/Buttons/Flat");
  ASSERT_TRUE(loaded.LoadXml(tag.get()));
  EXPECT_EQ(loaded.sCurrentResource, u"GUI/Buttons/Round");
  EXPECT_EQ(loaded.Background().GetAnimationGroupName(), u"GUI/Buttons/Round");
  EXPECT_EQ(loaded.Background().GetAnimationName(), u"Up");
}

TEST_F(ButtonTest, DamagedNumbersLoadAsTheirDefaults) {
  RGUIButton& b = *Loose();
  RXMLTag tag(u"Button");
  tag.SetAttributeInt(u"ctControlType", 3);
  tag.SetAttribute(u"iMargins", u"nan");
  tag.SetAttribute(u"iTextHeight", u"inf");
  // 1e39 is a finite double but beyond the range of a float, which ends near 3.4e38. Together with
  // nan and inf this covers three ways in which a number can be unusable for layout; each falls
  // back to 0 while the load succeeds.
  tag.SetAttribute(u"iIconLimitW", u"1e39");
  ASSERT_TRUE(b.LoadXml(&tag));
  EXPECT_EQ(b.iMargins, 0);
  EXPECT_EQ(b.iTextHeight, 0);
  EXPECT_EQ(b.iIconLimitW, 0);
}

}  // namespace
