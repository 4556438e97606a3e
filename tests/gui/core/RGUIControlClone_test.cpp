// Cloning: every registered control and its clone save the same XML apart
// from what the copies leave out, the clone never takes the activation,
// and the deep copy of composite controls (tested on a container of its
// own) clones children in order with its part pointers in the clone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/core/RGUITextWithIcon.h"

namespace {

const std::u16string kIcon = u"Icons/Simple/64x64/Star";
const std::u16string kStateIcon = u"Icons/Simple/64x64/ThinX";

// The saved form without the attributes that a copy leaves out; the common
// copy never takes the skin resource name.
std::u16string Xml(RGUIControl& control, std::set<std::u16string> leftOut = {}) {
  // The set is passed by value, so adding the resource name here does not reach the caller's set.
  leftOut.insert(u"sCurrentResource");
  std::unique_ptr<RXMLTag> tag(control.SaveXml());
  if (!tag) return {};
  RXMLTag kept(tag->GetName());
  for (const auto& [key, attribute] : tag->GetAttributes())
    if (leftOut.count(attribute.name) == 0) kept.SetAttribute(attribute.name, attribute.value);
  // Child tags are copied unfiltered. A left-out name is dropped from the top tag only, so a
  // difference inside a child tag still fails the comparison.
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i)
    kept.AddChild(new RXMLTag(*tag->GetChildAt(i)));
  return kept.ToString(true, false);
}

// The common properties every source gets, each away from its default.
void SetCommon(RGUIControl& c) {
  c.SetPosition(12, 34);
  c.SetSize(150, 60);
  c.SetControlMargins({1, 2, 3, 4});
  c.SetRegisterClickMargins({5, 6, 7, 8});
  c.bActivationEnabled = true;
  c.SetHiddenInfo(u"hidden");
  c.contentAlignH = 2;
  c.contentAlignV = 0;
  c.toggleStyle = 1;
}

// One table row: the number handed to the factory and a setter for that type's own properties. The
// setter gets the base class and casts down unchecked, so the number and the cast have to agree.
struct RoundTrip {
  int type;
  std::function<void(RGUIControl&)> set;
};

const std::vector<RoundTrip> kRoundTrips = {
    {1,
     [](RGUIControl& c) {
       c.SetText(u"Label");
       c.SetTextHeight(21);
       c.SetTextColor({10, 20, 30, 255});
       c.SetBold(true);
     }},
    {3,
     [](RGUIControl& c) {
       auto& b = static_cast<RGUIButton&>(c);
       b.SetText(u"Press");
       b.SetColor({200, 10, 10, 255});
       b.iIconLimitW = 30;
       b.iMargins = 7;
       b.bShiftWhenPressed = true;
       b.SetCheckBox(1, u"GUI/CheckBoxes/Default", false, {0, 0, 0, 255});
       RGUIShape shape;
       shape.SetBackColor({1, 2, 3, 255});
       b.CopyShape(shape);
     }},
    {4,
     [](RGUIControl& c) {
       auto& box = static_cast<RGUICheckBox&>(c);
       box.SetText(u"Tick");
       box.SetChecked(true);
       box.SetTextColor({5, 5, 90, 255});
     }},
    {6,
     [](RGUIControl& c) {
       auto& box = static_cast<RGUICheckBox&>(c);
       box.SetText(u"One of many");
       box.SetChecked(true);
     }},
    {7,
     [](RGUIControl& c) {
       auto& panel = static_cast<RGUIPanel&>(c);
       panel.SetShowBackground(false);
       panel.SetAllowHorizontalScroll(false);
       panel.SetContentMargins(5, 6);
       panel.SetBackShape(RGUIShape::kRoundRect, {10, 20, 30, 255}, {40, 50, 60, 255},
                          {70, 70, 70, 255}, {0, 0, 0, 0}, false, 2, 12, 0, 0, 0);
     }},
    {9,
     [](RGUIControl& c) {
       auto& bar = static_cast<RGUIScrollBarV&>(c);
       bar.SetTotal(500);
       bar.SetScrollPosition(120);
       bar.iPositionChangedId = 3;
     }},
    {10,
     [](RGUIControl& c) {
       // Types 9 and 10 go through the same class here, as 4 and 6 do above, so for these pairs
       // the clone's type number says more than its class would.
       auto& bar = static_cast<RGUIScrollBarV&>(c);
       bar.SetTotal(800);
       bar.SetScrollPosition(40);
     }},
    {36,
     [](RGUIControl& c) {
       auto& t = static_cast<RGUITextWithIcon&>(c);
       t.SetText(u"With icon");
       t.SetIconWithPosition(kIcon, 1);
       t.SetStateIconWithPosition(kStateIcon, 3);
       t.SetIconShape(RGUIShape::kRoundRect, {240, 200, 80, 255}, {90, 60, 10, 255},
                      {60, 60, 60, 255}, {0, 0, 0, 0}, false, 2, 20, 0, 1);
     }},
    {80,
     [](RGUIControl& c) {
       auto& s = static_cast<RGUISwitch&>(c);
       // False switches without a glide. With true the knob would still be moving, a state that a
       // clone does not take over.
       s.SetOn(true, false);
       s.cOnBackColor = {0, 120, 0, 255};
       s.cBorderColor = {9, 9, 9, 255};
     }},
    {81,
     [](RGUIControl& c) {
       auto& s = static_cast<RGUISwitchWithText&>(c);
       s.SetText(u"Sound");
       s.GetSwitch()->SetOn(true, false);
       s.GetSwitch()->cOffBackColor = {70, 0, 0, 255};
     }},
};

// Make and Clone put the raw pointers they receive into unique_ptr, so a control is freed even
// when a failed ASSERT leaves the test early. Clone may hold null, which is why tests check it
// before casting.
class ControlCloneTest : public GuiTest {
 protected:
  static std::unique_ptr<RGUIControl> Make(int type, bool useDpi) {
    return std::unique_ptr<RGUIControl>(CreateControlByType(type, useDpi));
  }
  static std::unique_ptr<RGUIControl> Clone(const RGUIControl* source) {
    return std::unique_ptr<RGUIControl>(RGUIControl::Clone(source));
  }
};

TEST_F(ControlCloneTest, EveryRegisteredTypeClonesToTheSameXml) {
  for (const RoundTrip& row : kRoundTrips) {
    // Built without DPI scaling: the clone is made with it, and the copy of
    // the common properties hands it the source's flag.
    auto source = Make(row.type, false);
    ASSERT_NE(source, nullptr) << row.type;
    SetCommon(*source);
    // Runs after the common properties, so where a row sets the same property its value wins.
    row.set(*source);
    // The temporary control lives until the end of this statement, long enough for Xml to read it.
    const std::u16string fresh = Xml(*Make(row.type, false));
    // Taken before the clone is made, so the clone is measured against the source as it was set
    // up.
    const std::u16string expected = Xml(*source);
    // If the setters left no trace in the XML, a clone that copied nothing would pass the
    // comparison below.
    ASSERT_NE(expected, fresh) << row.type;

    auto clone = Clone(source.get());
    ASSERT_NE(clone, nullptr) << row.type;
    EXPECT_NE(clone.get(), source.get());
    EXPECT_EQ(clone->ctControlType, row.type);
    EXPECT_FALSE(clone->bUseDPI) << row.type;
    EXPECT_EQ(clone->GetParent(), nullptr);
    EXPECT_EQ(Xml(*clone), expected) << row.type;
  }
}

TEST_F(ControlCloneTest, ButtonCopyLeavesOutIconsTextHeightAlphaAndLongPress) {
  auto source = Make(3, true);
  auto& button = static_cast<RGUIButton&>(*source);
  button.SetText(u"Go");
  button.SetIconWithPosition(kIcon, 2);
  button.SetStateIconWithOffset(kStateIcon, 1, 4, 5);
  button.SetTextHeight(33);
  button.SetAlpha(90);
  button.iLongPressCommandId = 77;
  // The ids are all different, so a copy that swapped two of them would show.
  button.iCommandId = 11;
  button.iPressCommandId = 12;
  button.iClickCommandId = 13;

  auto clone = Clone(source.get());
  ASSERT_NE(clone, nullptr);
  auto& copy = static_cast<RGUIButton&>(*clone);
  auto fresh = Make(3, true);
  const auto& plain = static_cast<RGUIButton&>(*fresh);
  // Compared with a fresh button instead of literals, so the check holds whatever the defaults
  // are.
  EXPECT_EQ(copy.GetIconName(), plain.GetIconName());
  EXPECT_EQ(copy.GetIconPosition(), plain.GetIconPosition());
  EXPECT_EQ(copy.GetStateIconName(), plain.GetStateIconName());
  EXPECT_EQ(copy.iTextHeight, plain.iTextHeight);
  EXPECT_EQ(copy.GetAlpha(), plain.GetAlpha());
  EXPECT_EQ(copy.iLongPressCommandId, 0);
  // What it does copy.
  EXPECT_EQ(std::u16string(copy.GetText()), u"Go");
  EXPECT_EQ(copy.iCommandId, 11);
  EXPECT_EQ(copy.iPressCommandId, 12);
  EXPECT_EQ(copy.iClickCommandId, 13);

  // Apart from those, the same XML.
  const std::set<std::u16string> leftOut = {u"IconImage",     u"StateImage",  u"iconPosition",
                                            u"statePosition", u"iTextHeight", u"uButtonAlpha",
                                            u"stateIconOffset"};
  // Both sides drop the same names. The long press id is not among them although it differs (77
  // against 0), so equality here also requires that the saved form does not carry it.
  EXPECT_EQ(Xml(copy, leftOut), Xml(button, leftOut));
}

TEST_F(ControlCloneTest, SwitchCopyTakesStateColoursAndCommandsButNotTheGlide) {
  auto source = Make(80, true);
  auto& s = static_cast<RGUISwitch&>(*source);
  s.SetSize(200, 50);
  s.iToggleCommand = 4;
  s.bLabelMode = true;
  s.Update();
  s.SetOn(true, true);  // gliding
  // Makes sure the glide is really running; otherwise the check that the clone does not move would
  // prove nothing.
  ASSERT_TRUE(s.bMoving);

  auto clone = Clone(source.get());
  ASSERT_NE(clone, nullptr);
  auto& copy = static_cast<RGUISwitch&>(*clone);
  // The state counts as on while the source's knob is still under way, and the clone takes that
  // state without the movement.
  EXPECT_TRUE(copy.IsOn());
  EXPECT_TRUE(copy.bLabelMode);
  EXPECT_EQ(copy.iToggleCommand, 4);
  EXPECT_FALSE(copy.bMoving);
  // The copy lays itself out with the knob at its end.
  copy.Update();
  EXPECT_FLOAT_EQ(copy.fKnobX, copy.fKnobXOn);
  // The copied width of 200 less 2 * 20 puts the knob at 160, so a clone that missed the size
  // would end up elsewhere.
  EXPECT_FLOAT_EQ(copy.fKnobXOn, 200 - 2 * 20);
}

TEST_F(ControlCloneTest, TextWithIconShapeFollowsTheSource) {
  auto withShape = Make(36, true);
  static_cast<RGUITextWithIcon&>(*withShape)
      .SetIconShape(RGUIShape::kEllipse, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255},
                    {0, 0, 0, 0}, true, 3, 0, 0, 0);
  auto plain = Make(36, true);

  // Copies in both directions between existing controls.
  auto target = Make(36, true);
  auto& t = static_cast<RGUITextWithIcon&>(*target);
  // Called directly on an existing control, because a fresh clone has no shape to lose. Only a
  // target that already holds one can show that copying from a control without a shape removes it.
  t.CopyTextWithIconFrom(static_cast<RGUITextWithIcon&>(*withShape));
  ASSERT_NE(t.GetIconShape(), nullptr);
  EXPECT_EQ(t.GetIconShape()->cBackColor, RColorRGBA(1, 2, 3, 255));
  // The shape has to be an object of its own; a shared one would tie the copy to the source's
  // lifetime.
  EXPECT_NE(t.GetIconShape(), static_cast<RGUITextWithIcon&>(*withShape).GetIconShape());
  t.CopyTextWithIconFrom(static_cast<RGUITextWithIcon&>(*plain));
  EXPECT_EQ(t.GetIconShape(), nullptr);
  // Copying from itself returns the same control. The target has no shape by now, so this checks
  // the return value alone.
  EXPECT_EQ(&t.CopyTextWithIconFrom(t), &t);
}

// ---- Activation ----

TEST_F(ControlCloneTest, CloneNeverTakesTheActivation) {
  for (int type : {1, 3, 4, 36, 80, 81}) {
    auto source = Make(type, true);
    // A composite's focus sits in its part.
    RGUIControl* focused = type == 81 ? static_cast<RGUISwitchWithText&>(*source).GetSwitch()
                                      : source.get();
    focused->SetActivated(true, nullptr, true, true);
    // Settles the source's own queued top layer requests first, so that whatever changes after
    // cloning comes from the clone.
    ProcessTopLayerQueue();
    ASSERT_EQ(GetActivatedControl(), focused) << type;
    // Recorded instead of assumed, because the test only needs the answer to stay the same across
    // the cloning.
    const bool sourceInTopLayer = IsInTopLayer(focused);

    auto clone = Clone(source.get());
    ASSERT_NE(clone, nullptr) << type;
    // Runs the queue again, so a request the clone had merely queued would come into effect and be
    // seen.
    ProcessTopLayerQueue();
    EXPECT_EQ(GetActivatedControl(), focused) << type;
    EXPECT_TRUE(focused->bActivated) << type;
    EXPECT_EQ(IsInTopLayer(focused), sourceInTopLayer) << type;
    // The set must hold exactly the source's control. That also covers deeper descendants of the
    // clone, which the loop over its direct children does not reach.
    EXPECT_EQ(GetActivatedControls(), std::set<RGUIControl*>{focused}) << type;
    EXPECT_FALSE(clone->bActivated) << type;
    EXPECT_FALSE(IsInTopLayer(clone.get())) << type;
    for (int i = 0; i < clone->GetChildCount(); ++i)
      EXPECT_FALSE(clone->GetChild(i)->bActivated) << type;

    // The focused control dies with the source at the end of this pass, so it first gives up the
    // activation and its place in the top layer.
    focused->SetActivated(false, nullptr, true, true);
    RemoveFromTopLayer(focused);
  }
}

// ---- Unclonable sources ----

TEST_F(ControlCloneTest, SourcesWithoutAFittingClassCloneToNull) {
  EXPECT_EQ(RGUIControl::Clone(nullptr), nullptr);
  TestControl searchBar(62);
  EXPECT_EQ(RGUIControl::Clone(&searchBar), nullptr);
  // Carries the button's number but is no button: a button copy would
  // write past it.
  TestControl impostor(3);
  EXPECT_EQ(RGUIControl::Clone(&impostor), nullptr);
  // The free function has to refuse by itself as well, since it can be called without going
  // through RGUIControl::Clone.
  EXPECT_EQ(CloneControl(&impostor, false), nullptr);
}

// ---- Deep copy of composite controls ----

// A composite with one part pointer into its children and a second one that
// may point anywhere.
class Container : public TestControl {
 public:
  static constexpr int kType = 5;
  explicit Container(bool useDpi) : TestControl(kType, useDpi) {}
  static RGUIControl* Create(bool useDpi) { return new Container(useDpi); }
  // The copy function registered for this type. Children are cloned first, because a part pointer
  // can only be translated through the resulting map from source child to clone. A part that is
  // the source's second child becomes the target's second child, and a pointer the map does not
  // know becomes null, never the source's own.
  static void Copy(RGUIControl& target, const RGUIControl& source) {
    auto& to = static_cast<Container&>(target);
    const auto& from = static_cast<const Container&>(source);
    const RClonedChildren clones = CloneChildrenInto(to, from);
    to.part = clones.Find(from.part);
    to.otherPart = clones.Find(from.otherPart);
    to.CopyFrom(&from);
  }
  // Neither pointer owns its control. A child is owned by the tree, so a stale part pointer must
  // not be followed after that child is deleted.
  RGUIControl* part = nullptr;
  RGUIControl* otherPart = nullptr;
};

class DeepCopyTest : public ControlCloneTest {
 protected:
  void SetUp() override {
    ControlCloneTest::SetUp();
    // Until this registration the factory cannot make a Container by number, so AddContainer and
    // its unchecked cast depend on it.
    RegisterControlType(Container::kType, &Container::Create, &Container::Copy);
  }
  void TearDown() override {
    // A null creator takes the registration back, so that number 5 does not stay bound to
    // Container in later tests. It happens before the base teardown, in reverse order of the
    // setup.
    RegisterControlType(Container::kType, nullptr);
    ControlCloneTest::TearDown();
  }
  // The parent owns the new child; the returned pointer is for setting it up and comparing it.
  static RGUIControl* Add(RGUIControl& parent, int type) {
    RGUIControl* child = CreateControlByType(type, true);
    parent.AddChild(child);
    return child;
  }
  static Container& AddContainer(RGUIControl& parent) {
    return static_cast<Container&>(*Add(parent, Container::kType));
  }
  // The types of a tree, depth first, with a marker per level.
  static void Shape(const RGUIControl& c, std::vector<int>& out) {
    out.push_back(c.ctControlType);
    // The two markers bracket the children, so a child and a following sibling cannot be confused.
    // A type 5 holding one type 1 gives 5, -100, 1, -100, -200, -200.
    out.push_back(-100);
    for (int i = 0; i < c.GetChildCount(); ++i) Shape(*c.GetChild(i), out);
    out.push_back(-200);
  }
  static void Collect(const RGUIControl& c, std::set<const RGUIControl*>& out) {
    out.insert(&c);
    for (int i = 0; i < c.GetChildCount(); ++i) Collect(*c.GetChild(i), out);
  }
};

TEST_F(DeepCopyTest, ThreeLevelsCloneInOrderWithPartsInTheClone) {
  // The root holds a text, middle and an 81; middle holds a button and inner; inner holds an 80
  // and a 36. Parts on all three levels point at direct children.
  Container root(true);
  Add(root, 1)->SetText(u"first");
  Container& middle = AddContainer(root);
  Add(root, 81);
  RGUIControl* button = Add(middle, 3);
  Container& inner = AddContainer(middle);
  RGUIControl* sw = Add(inner, 80);
  Add(inner, 36);
  root.part = &middle;
  middle.part = button;
  inner.part = sw;
  root.SetVisibleRange(1, 2);

  auto clone = Clone(&root);
  ASSERT_NE(clone, nullptr);
  std::vector<int> want, got;
  // The expected list is read from the source and not written out, so the parts that the 81 brings
  // along are compared too.
  Shape(root, want);
  Shape(*clone, got);
  EXPECT_EQ(got, want);

  std::set<const RGUIControl*> originals, copies;
  Collect(root, originals);
  Collect(*clone, copies);
  for (const RGUIControl* c : copies) EXPECT_EQ(originals.count(c), 0u);
  EXPECT_EQ(std::u16string(clone->GetChild(0)->GetText()), u"first");

  auto& c1 = static_cast<Container&>(*clone);
  // An ASSERT, because the next line follows the pointer. A null part, or one still pointing into
  // the source, stops the test here.
  ASSERT_EQ(c1.part, clone->GetChild(1));
  auto& c2 = static_cast<Container&>(*c1.part);
  EXPECT_EQ(c2.GetParent(), clone.get());
  EXPECT_EQ(c2.part, c2.GetChild(0));
  auto& c3 = static_cast<Container&>(*c2.GetChild(1));
  EXPECT_EQ(c3.part, c3.GetChild(0));
  EXPECT_EQ(c3.part->ctControlType, 80);
  EXPECT_EQ(c1.GetVisibleFirst(), 1);
  EXPECT_EQ(c1.GetVisibleLast(), 2);
}

TEST_F(DeepCopyTest, PartsOutsideTheChildrenAndUnclonableChildrenGiveNull) {
  Container root(true);
  TestControl outsider;
  auto* unclonable = new TestControl(62);
  root.AddChild(unclonable);
  RGUIControl* text = Add(root, 1);
  root.part = text;
  root.otherPart = &outsider;

  auto clone = Clone(&root);
  ASSERT_NE(clone, nullptr);
  auto& c = static_cast<Container&>(*clone);
  // The unclonable child is left out; the part still finds its own clone.
  ASSERT_EQ(c.GetChildCount(), 1);
  // The text is child 1 of the source but child 0 of the clone, so the part must be found by its
  // pointer and not by its index.
  EXPECT_EQ(c.part, c.GetChild(0));
  EXPECT_EQ(c.otherPart, nullptr);

  root.otherPart = unclonable;
  // The assignment destroys the first clone, so the reference c must not be used from here on.
  clone = Clone(&root);
  EXPECT_EQ(static_cast<Container&>(*clone).otherPart, nullptr);
}

TEST_F(DeepCopyTest, ReplacedChildrenGoThroughDeferredDeletion) {
  Container source(true);
  Add(source, 1);
  Container target(true);
  RGUIControl* old = Add(target, 3);
  // Gives the old child a subtree of its own, so that more than a single control is being
  // replaced.
  Add(*old, 1);

  Container::Copy(target, source);
  EXPECT_EQ(target.GetChildCount(), 1);
  EXPECT_EQ(target.GetChild(0)->ctControlType, 1);
  // Copy only queues the old child, so pointers to it stay usable until the queue is run.
  EXPECT_TRUE(IsControlLive(old));
  EXPECT_TRUE(IsControlPendingDeletion(old));
  DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(old));

  // A copy from itself changes nothing.
  RGUIControl* kept = target.GetChild(0);
  // A self-copy returns an empty map. Carrying it out would queue for deletion the very children
  // it is reading.
  EXPECT_EQ(CloneChildrenInto(target, target).Find(kept), nullptr);
  EXPECT_EQ(target.GetChild(0), kept);
  EXPECT_FALSE(IsControlPendingDeletion(kept));
}

TEST_F(DeepCopyTest, ChildrenQueuedForDeletionAreNotCopied) {
  Container source(true);
  RGUIControl* leaving = Add(source, 1);
  Add(source, 3);
  source.DeleteChild(leaving);
  // The pointer may still be taken here, because the child is only queued; having no clone, it
  // turns into null in the copy.
  source.part = leaving;
  auto clone = Clone(&source);
  ASSERT_EQ(clone->GetChildCount(), 1);
  EXPECT_EQ(clone->GetChild(0)->ctControlType, 3);
  EXPECT_EQ(static_cast<Container&>(*clone).part, nullptr);
}

}  // namespace
