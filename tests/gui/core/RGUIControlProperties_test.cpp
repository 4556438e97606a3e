/*
 * Pins down how a plain RGUIControl handles its properties. Size, position, enabled state and
 * margins are kept by the control itself, and the tests follow how setting them affects running
 * animations, layout flags and child controls. Text, colour and fade properties are instead passed
 * to the children and read back from them, with fixed defaults when there are none. StyledChild
 * stands in for a real text control there: it logs the setters that reach it and returns
 * recognisable values. Many tests clear a dirty flag just before the call under test, so that the
 * flag reports on that call alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// A child that holds the text properties a text control would and records
// every setter that reaches it.
class StyledChild : public TestControl {
 public:
  // The parameter hides the member inside the initializer, so the member is filled from the
  // argument and the moved-from parameter is not used again.
  explicit StyledChild(std::u16string text = u"child") : text(std::move(text)) {}

  // Returns true, unlike a container without children, whose SetText returns false. The pointer
  // must not be null, since a string cannot be assigned from one.
  bool SetText(const char16_t* t) override {
    log.push_back("SetText");
    text = t;
    return true;
  }
  // Points into the member string, so the result holds only until the text changes.
  const char16_t* GetText() const override { return text.c_str(); }
  int GetTextLength() const override { return static_cast<int>(text.size()); }
  bool HasText() const override { return !text.empty(); }
  void SetTextHeight(float h) override {
    log.push_back("SetTextHeight");
    height = h;
  }
  float GetTextHeight() const override { return height; }
  // Ten units per UTF-16 code unit, whatever index is asked: "bb" gives 20. The index is only
  // recorded, so a test can see what the container passed down.
  float GetTextWidth(int index) override {
    widthQueries.push_back(index);
    return 10.0f * static_cast<float>(text.size());
  }
  void SetTextColor(const RColorRGBA& c) override {
    log.push_back("SetTextColor");
    colour = c;
  }
  RColorRGBA GetTextColor() const override { return colour; }
  // From here several setters record the call and drop the value, because the tests only ask
  // whether the call arrived.
  void SetSelectionColor(const RColorRGBA&) override { log.push_back("SetSelectionColor"); }
  void SetAlignment(int) override { log.push_back("SetAlignment"); }
  void SetFontStyleInfo(const RFont::RFontStyleInfo&) override {
    log.push_back("SetFontStyleInfo");
  }
  void SetFont(const char16_t* name) override {
    log.push_back("SetFont");
    font = name;
  }
  const char16_t* GetFontName() const override { return font.c_str(); }
  void SetBold(bool v) override {
    // The value is part of the entry, so a test can tell that true arrived and not merely that
    // SetBold was called.
    log.push_back(v ? "SetBold(1)" : "SetBold(0)");
    bold = v;
  }
  bool GetBold() const override { return bold; }
  void SetItalic(bool) override { log.push_back("SetItalic"); }
  void SetUnderline(bool) override { log.push_back("SetUnderline"); }
  void SetStrikeOut(bool) override { log.push_back("SetStrikeOut"); }
  void SetSignificance(int) override { log.push_back("SetSignificance"); }
  void AddUserChanges(int) override { log.push_back("AddUserChanges"); }
  void RemoveUserChanges(int) override { log.push_back("RemoveUserChanges"); }
  void SetAlpha(int) override { log.push_back("SetAlpha"); }
  void SetColor(const RColorRGBA&) override { log.push_back("SetColor"); }
  void SetBackgroundAlpha(int) override { log.push_back("SetBackgroundAlpha"); }
  void SetBackgroundColor(const RColorRGBA&) override { log.push_back("SetBackgroundColor"); }
  void StoreBackgroundColor(const RColorRGBA&) override {
    log.push_back("StoreBackgroundColor");
  }
  void SetIconAlpha(int) override { log.push_back("SetIconAlpha"); }
  void SetIconColor(const RColorRGBA&) override { log.push_back("SetIconColor"); }
  void SetFade(bool f) override {
    log.push_back("SetFade");
    fade = f;
  }
  bool GetFade() const override { return fade; }
  // A fixed value that differs from the 255 a childless container answers, so a forwarded read can
  // be told from a default. SetAlpha does not change it.
  uint8_t GetAlpha() const override { return 77; }

  // The starting text, font, height and colour differ from the container defaults, so a getter
  // that failed to ask the child would be noticed.
  std::u16string text;
  std::u16string font = u"Roboto";
  float height = 17;
  RColorRGBA colour{1, 2, 3, 4};
  bool bold = false;
  bool fade = true;
  // One entry per call in call order, so a setter that reached the child twice would leave two
  // entries.
  std::vector<std::string> log;
  std::vector<int> widthQueries;
};

// Counts the enabled-state notices.
class EnableCounter : public TestControl {
 public:
  // Counts real changes of state; a call that finds the control already in the wanted state must
  // leave the count alone.
  void OnEnabledChanged() override { ++changes; }
  int changes = 0;
};

using RGUIControlPropertiesTest = GuiTest;

// ---------------------------------------------------------------------------
// Size and position rules.

TEST_F(RGUIControlPropertiesTest, SetWidthTowardsARunningWidthTargetDoesNothing) {
  // The width setter compares with the animation target as well as with the current width. At
  // width 50 with target 100, SetWidth(100) returns early and lets the animation go on, so the
  // width remains 50.
  TestControl control;
  control.SetSize(50, 50);
  control.AnimateWidth(100);
  control.AnimateHeight(70);
  // Sizing and animating beforehand may have raised the flag, so it is cleared here to show only
  // what the next two calls do.
  control.bNeedsLayout = false;
  control.SetWidth(100);
  control.SetHeight(70);
  EXPECT_FLOAT_EQ(control.iWidth, 50.0f);
  EXPECT_FLOAT_EQ(control.RawTargetWidth(), 100.0f);
  EXPECT_FLOAT_EQ(control.RawTargetHeight(), 70.0f);
  EXPECT_FALSE(control.bNeedsLayout);

  // Any other width stops the animation at once.
  control.SetWidth(80);
  // The width jumps to 80 and loses its target, while the height animation towards 70 runs on:
  // each axis is cancelled separately by its own setter.
  EXPECT_FLOAT_EQ(control.iWidth, 80.0f);
  EXPECT_FALSE(IsTargetSet(control.RawTargetWidth()));
  EXPECT_TRUE(IsTargetSet(control.RawTargetHeight()));
  EXPECT_TRUE(control.bNeedsLayout);
  EXPECT_FLOAT_EQ(control.GetRect().right, 80.0f);
  // Setting the current width while it is not animating changes nothing.
  control.bNeedsLayout = false;
  control.SetWidth(80);
  EXPECT_FALSE(control.bNeedsLayout);
}

// SetSize compares with the current size, not with the targets. Repeating 50 by 50 is therefore no
// change, even though an animation towards 100 by 120 is under way.
TEST_F(RGUIControlPropertiesTest, SetSizeWithTheCurrentSizeLeavesASizeAnimationRunning) {
  TestControl control;
  control.SetSize(50, 50);
  control.AnimateToSize(100, 120);
  control.bNeedsLayout = false;
  control.SetSize(50, 50);
  EXPECT_FLOAT_EQ(control.RawTargetWidth(), 100.0f);
  EXPECT_FLOAT_EQ(control.RawTargetHeight(), 120.0f);
  EXPECT_FALSE(control.bNeedsLayout);

  // Only the height differs, yet both targets are dropped, because SetSize treats the two axes as
  // one change.
  control.SetSize(50, 60);
  EXPECT_FALSE(IsTargetSet(control.RawTargetWidth()));
  EXPECT_FALSE(IsTargetSet(control.RawTargetHeight()));
  EXPECT_TRUE(control.bNeedsLayout);
  EXPECT_FLOAT_EQ(control.rParentRect.bottom, 60.0f);
}

// Position behaves differently from size: the move is cancelled before, or regardless of, the
// comparison with the current position. Callers can thus use SetPosition to hold a moving control
// where it is.
TEST_F(RGUIControlPropertiesTest, SetPositionWithTheCurrentPositionStillStopsAMove) {
  TestControl control;
  control.SetPosition(10, 20);
  control.AnimateTo({50, 60});
  control.bNeedsLayout = false;
  control.SetPosition(10, 20);
  EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
  EXPECT_FALSE(IsTargetSet(control.RawTargetY()));
  // Nothing moved, so nothing is laid out again.
  EXPECT_FALSE(control.bNeedsLayout);
  // An update would advance a move that was still active, so an unchanged x of 10 shows that the
  // target is really gone.
  control.Update();
  EXPECT_FLOAT_EQ(control.iRelativeX, 10.0f);

  // The single-axis setters cancel only their own axis. SetRelativeY leaves the x target of 90
  // alone, and SetRelativeX(10) removes it even though x is already 10.
  control.AnimateX(90);
  control.SetRelativeY(30);
  EXPECT_TRUE(IsTargetSet(control.RawTargetX()));
  control.SetRelativeX(10);
  EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
  EXPECT_FLOAT_EQ(control.GetRect().top, 30.0f);
}

// ---------------------------------------------------------------------------
// State.

TEST_F(RGUIControlPropertiesTest, SetEnabledSkipsTheChildrenWhenAlreadyInThatState) {
  EnableCounter parent;
  auto* child = new EnableCounter();
  parent.AddChild(child);
  ASSERT_EQ(parent.GetChildCount(), 1);

  // Writing the field directly puts parent and child in different states without a notice. The
  // setter then finds the parent already disabled and returns before it reaches the child.
  parent.bEnabled = false;
  parent.SetEnabled(false, true);
  EXPECT_TRUE(child->bEnabled);
  EXPECT_EQ(parent.changes, 0);

  // The parent changes and is notified once. The recursion also reaches the child, but it was
  // enabled already, so its count stays at zero.
  parent.SetEnabled(true, true);
  EXPECT_TRUE(parent.bEnabled);
  EXPECT_EQ(parent.changes, 1);
  EXPECT_EQ(child->changes, 0);

  parent.bNeedsLayout = false;
  // SetDisabled takes the opposite of the enabled value and the same recursion flag. This time
  // both controls change, so the child gets its first notice and the parent asks for layout.
  parent.SetDisabled(true, true);
  EXPECT_FALSE(parent.bEnabled);
  EXPECT_FALSE(child->bEnabled);
  EXPECT_EQ(child->changes, 1);
  EXPECT_TRUE(parent.bNeedsLayout);

  // Without recursion the children keep their state.
  parent.SetEnabled(true, false);
  EXPECT_FALSE(child->bEnabled);
}

TEST_F(RGUIControlPropertiesTest, StateSettersAndIsShown) {
  TestControl control;
  control.SetHighlighted(true);
  EXPECT_TRUE(control.bHighlighted);
  // The argument is inverted: true clears the highlight and false sets it.
  control.SetHighlightOff(true);
  EXPECT_FALSE(control.bHighlighted);
  control.SetHighlightOff(false);
  EXPECT_TRUE(control.bHighlighted);
  control.SetToggleStyle(2);
  EXPECT_EQ(control.toggleStyle, 2);

  // Visibility is checked through both routes: the control's own flag, and a shown first child
  // when that flag is off. With both flags off the answer is false, and the own flag alone is
  // enough to make it true.
  control.bVisible = false;
  EXPECT_FALSE(control.IsShown());
  auto* child = new TestControl();
  control.AddChild(child);
  // A hidden container counts as shown through a shown first child.
  EXPECT_TRUE(control.IsShown());
  child->bVisible = false;
  EXPECT_FALSE(control.IsShown());
  control.bVisible = true;
  EXPECT_TRUE(control.IsShown());
}

TEST_F(RGUIControlPropertiesTest, MarginsAndAlignment) {
  TestControl control;
  control.SetMargins(1, 2, 3, 4);
  EXPECT_EQ(*control.GetMargins(), (RRectF{1, 2, 3, 4}));
  // Both accessors lead to the same stored rectangle, one as a pointer and one as a reference, so
  // no copy is made between them.
  EXPECT_EQ(control.GetMargins(), &control.GetControlMargins());
  control.SetMarginsAll(5);
  EXPECT_EQ(control.GetControlMargins(), (RRectF{5, 5, 5, 5}));
  control.SetMarginsRect({6, 7, 8, 9});
  EXPECT_EQ(control.GetControlMargins(), (RRectF{6, 7, 8, 9}));

  // Content alignment raises the rebuild flag. It is cleared again between the two setters so that
  // each has to raise it by itself.
  control.bNeedsRebuild = false;
  control.SetContentAlignH(2);
  EXPECT_EQ(control.contentAlignH, 2);
  EXPECT_TRUE(control.bNeedsRebuild);
  control.bNeedsRebuild = false;
  control.SetContentAlignV(0);
  EXPECT_EQ(control.contentAlignV, 0);
  EXPECT_TRUE(control.bNeedsRebuild);

  // The margins of 6 to 9 set above are still in place, yet the content width is the full 123:
  // margins are not subtracted here.
  control.SetSize(123, 4);
  EXPECT_FLOAT_EQ(control.GetContentWidth(), 123.0f);
}

// Margins many controls hold alike are named by a byte: setting them makes
// no record of the control's own. Once the shared table is full a control
// keeps its value in its record, and every value reads back exactly.
TEST_F(RGUIControlPropertiesTest, MarginsAreSharedAndFallBackToTheRecordWhenTheTableIsFull) {
  // Once per process: a repeated run finds the table already full.
  if (RSharedMargins::Count() < RSharedMargins::kRecord) {
    std::vector<std::unique_ptr<TestControl>> boxes;
    for (int i = 0; i < 3; ++i) {
      boxes.push_back(std::make_unique<TestControl>());
      boxes.back()->SetMarginsAll(7.25f);
      EXPECT_FALSE(boxes.back()->HasControlExtras()) << i;
      EXPECT_EQ(boxes.back()->GetControlMargins(), (RRectF{7.25f, 7.25f, 7.25f, 7.25f}));
    }
    // Equal addresses show that the boxes refer to one shared entry, not to three equal copies.
    EXPECT_EQ(&boxes[0]->GetControlMargins(), &boxes[2]->GetControlMargins());
  }

  // More distinct values than the table holds; a negative zero is its own.
  std::vector<std::unique_ptr<TestControl>> controls;
  // Value 3 is {1.5, -0, 1003, 3}. The first and third numbers make each index distinct, and the
  // second carries a sign that ordinary comparison would ignore.
  auto value = [](int i) {
    return RRectF{0.5f * float(i), -0.0f, float(i) + 1000.0f, 3.0f};
  };
  // Twice the table's capacity in distinct values overflows it whatever it already held, and makes
  // sure that the last control cannot find a place in it.
  for (int i = 0; i < 2 * RSharedMargins::kRecord; ++i) {
    controls.push_back(std::make_unique<TestControl>());
    controls.back()->SetMarginsRect(value(i));
  }
  EXPECT_EQ(RSharedMargins::Count(), RSharedMargins::kRecord);
  for (int i = 0; i < int(controls.size()); ++i) {
    const RRectF& m = controls[i]->GetControlMargins();
    // Reading a second time must give the same bytes, so fetching the margins of one control does
    // not disturb what was returned before.
    EXPECT_EQ(std::memcmp(&m, &controls[i]->GetControlMargins(), sizeof m), 0);
    const RRectF expected = value(i);
    // Compares bytes because -0 == 0 holds for floats. A table that merged the two zeros would
    // pass an ordinary comparison but fail this one.
    EXPECT_EQ(std::memcmp(&m, &expected, sizeof m), 0) << i;
    EXPECT_EQ(*controls[i]->GetMargins(), expected) << i;
  }
  // A value kept in the record goes with it when the margins are cleared.
  TestControl& last = *controls.back();
  EXPECT_TRUE(last.HasControlExtras());
  // Zero margins need no record, and as this control had nothing else in its extras, the whole
  // record is released and the getter answers zeros.
  last.SetMarginsAll(0);
  EXPECT_FALSE(last.HasControlExtras());
  EXPECT_EQ(last.GetControlMargins(), RRectF{});
}

// ---------------------------------------------------------------------------
// Defaults and forwarding.

TEST_F(RGUIControlPropertiesTest, AContainerWithoutChildrenAnswersTheFixedDefaults) {
  TestControl control;
  // Stops the test on a null pointer, since building a string from null on the next line would be
  // undefined.
  ASSERT_NE(control.GetText(), nullptr);
  EXPECT_EQ(std::u16string(control.GetText()), u"");
  EXPECT_EQ(control.GetTextLength(), 0);
  EXPECT_FALSE(control.HasText());
  EXPECT_EQ(control.GetTextColor(), (RColorRGBA{0, 0, 0, 255}));
  EXPECT_EQ(control.GetTextColorAt(5), (RColorRGBA{0, 0, 0, 255}));
  EXPECT_EQ(control.GetSelectionColor(), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_EQ(std::u16string(control.GetFontName()), u"LiberationSans");
  EXPECT_EQ(std::u16string(control.GetFontNameAt(3)), u"LiberationSans");
  EXPECT_EQ(control.GetFont(), RFont::GetDefaultFontFace());
  EXPECT_EQ(control.GetAlpha(), 255);
  EXPECT_EQ(control.GetBackgroundAlpha(), 255);
  EXPECT_EQ(control.GetShapeAlpha(), 255);
  EXPECT_EQ(control.GetIconAlpha(), 255);
  EXPECT_EQ(control.GetBackgroundColor(), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_EQ(control.GetStoredBackgroundColor(), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_EQ(control.GetColor(), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_EQ(control.GetIconColor(), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_TRUE(control.GetFade());
  EXPECT_FALSE(control.GetBold());
  EXPECT_FLOAT_EQ(control.GetTextHeight(), 0.0f);
  EXPECT_EQ(control.GetAlignment(), 0);
  EXPECT_EQ(control.GetSignificance(), 0);
  EXPECT_EQ(control.FindText(u"x", 0, true, true), -1);
  EXPECT_EQ(control.GetTextLayout(), nullptr);
  EXPECT_EQ(control.GetIconPosition(), 1);
  EXPECT_TRUE(control.GetIconName().empty());
  EXPECT_TRUE(control.GetStateIconPath().empty());
  // With no child to take the text, the call reports false and the text stays empty.
  EXPECT_FALSE(control.SetText(u"ignored"));
  EXPECT_EQ(std::u16string(control.GetText()), u"");

  const RFont::RFontStyleInfo style = control.GetFontStyleInfo();
  EXPECT_EQ(style.fontName, u"LiberationSans");
  // The style carries a usable height of 20, although GetTextHeight answers 0 for the same
  // control. Neither value can be derived from the other.
  EXPECT_FLOAT_EQ(style.height, 20.0f);

  // Each call creates a new object that the caller must delete. The first is still alive when the
  // second is made, so differing addresses prove that they are separate.
  std::unique_ptr<RTextChangeInfo> info(control.GetTextChangeInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->sText.empty());
  std::unique_ptr<RTextChangeInfo> second(control.GetTextChangeInfo());
  EXPECT_NE(second.get(), info.get());

  control.bVisible = false;
  EXPECT_FALSE(control.IsShown());
}

// The two children differ in text and fade, which shows the two ways of answering: most getters
// here take the first child's value, while GetFade combines the values of both.
TEST_F(RGUIControlPropertiesTest, GettersComeFromTheFirstChild) {
  TestControl control;
  auto* first = new StyledChild(u"first");
  auto* second = new StyledChild(u"second");
  control.AddChild(first);
  control.AddChild(second);
  first->bold = true;
  first->fade = true;
  second->fade = false;

  EXPECT_EQ(std::u16string(control.GetText()), u"first");
  EXPECT_EQ(control.GetTextLength(), 5);
  EXPECT_TRUE(control.HasText());
  EXPECT_EQ(control.GetTextColor(), (RColorRGBA{1, 2, 3, 4}));
  EXPECT_EQ(std::u16string(control.GetFontName()), u"Roboto");
  // Position 9 lies beyond the five characters of "first". The container still answers with the
  // child's single height, so the position is not checked against the text.
  EXPECT_FLOAT_EQ(control.GetTextHeightAt(9), 17.0f);
  EXPECT_TRUE(control.GetBoldAt(4));
  EXPECT_EQ(control.GetAlpha(), 77);
  // Fading is on only when every child fades.
  EXPECT_FALSE(control.GetFade());
  second->fade = true;
  EXPECT_TRUE(control.GetFade());
}

TEST_F(RGUIControlPropertiesTest, TextWidthIsAskedOfTheChildAtTheIndex) {
  TestControl control;
  std::vector<StyledChild*> children;
  for (const char16_t* t : {u"a", u"bb", u"ccc"}) {
    children.push_back(new StyledChild(t));
    control.AddChild(children.back());
  }
  // The index selects the child, not a character: 1 picks "bb", which is two units of 10. That
  // child is then asked for its own index 0.
  EXPECT_FLOAT_EQ(control.GetTextWidth(1), 20.0f);
  EXPECT_EQ(children[1]->widthQueries, std::vector<int>{0});
  // With three children the valid indexes are 0 to 2. Both 3 and -1 give zero width, and the query
  // counts below confirm that no child was asked.
  EXPECT_FLOAT_EQ(control.GetTextWidth(3), 0.0f);
  EXPECT_FLOAT_EQ(control.GetTextWidth(-1), 0.0f);
  for (StyledChild* c : children) EXPECT_EQ(c->widthQueries.size(), c == children[1] ? 1u : 0u);
}

struct SetterCase {
  // Null means that the call must stop at the container and leave the children's logs empty.
  const char* expected;  // what each child records
  std::function<void(RGUIControl&)> apply;
};

TEST_F(RGUIControlPropertiesTest, SettersGoToEveryChild) {
  const RColorRGBA red{255, 0, 0, 255};
  RFont::RFontStyleInfo style;
  // The range forms lose their range on the way down: SetTextColorRange(red, 2, 3) arrives as a
  // plain SetTextColor for the whole child. The lambdas borrow red and style by reference, which
  // works because both outlive the table.
  const SetterCase cases[] = {
      {"SetTextHeight", [](RGUIControl& c) { c.SetTextHeight(30); }},
      {"SetTextColor", [&](RGUIControl& c) { c.SetTextColor(red); }},
      {"SetTextColor", [&](RGUIControl& c) { c.SetTextColorRange(red, 2, 3); }},
      {"SetSelectionColor", [&](RGUIControl& c) { c.SetSelectionColor(red); }},
      {"SetAlignment", [](RGUIControl& c) { c.SetAlignment(2); }},
      {"SetFontStyleInfo", [&](RGUIControl& c) { c.SetFontStyleInfo(style); }},
      {"SetFont", [](RGUIControl& c) { c.SetFont(u"NotoSans"); }},
      {"SetFont", [](RGUIControl& c) { c.SetFontRange(u"NotoSans", 1, 1); }},
      {"SetBold(1)", [](RGUIControl& c) { c.SetBoldRange(true, 5, 2); }},
      {"SetItalic", [](RGUIControl& c) { c.SetItalicRange(true, 5, 2); }},
      {"SetUnderline", [](RGUIControl& c) { c.SetUnderlineRange(true, 5, 2); }},
      {"SetStrikeOut", [](RGUIControl& c) { c.SetStrikeOutRange(true, 5, 2); }},
      {"SetSignificance", [](RGUIControl& c) { c.SetSignificance(1); }},
      {"SetAlpha", [](RGUIControl& c) { c.SetAlpha(10); }},
      {"SetColor", [&](RGUIControl& c) { c.SetColor(red); }},
      {"SetBackgroundAlpha", [](RGUIControl& c) { c.SetBackgroundAlpha(10); }},
      {"SetBackgroundColor", [&](RGUIControl& c) { c.SetBackgroundColor(red); }},
      {"StoreBackgroundColor", [&](RGUIControl& c) { c.StoreBackgroundColor(red); }},
      {"SetIconAlpha", [](RGUIControl& c) { c.SetIconAlpha(10); }},
      {"SetIconColor", [&](RGUIControl& c) { c.SetIconColor(red); }},
      {"SetFade", [](RGUIControl& c) { c.SetFade(false); }},
      // Operations the base keeps to itself reach no child.
      {nullptr, [&](RGUIControl& c) { c.SetSelectionColorRange(red, 0, 1); }},
      {nullptr, [](RGUIControl& c) { c.SetText(u"x"); }},
      {nullptr, [](RGUIControl& c) { c.AddUserChanges(-1); }},
      {nullptr, [](RGUIControl& c) { c.RemoveUserChanges(-1); }},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    // A fresh container and fresh children for each case keep entries of an earlier setter out of
    // the logs.
    TestControl container;
    auto* a = new StyledChild();
    auto* b = new StyledChild();
    container.AddChild(a);
    container.AddChild(b);
    c.apply(container);
    // The null case is split off first, because a string cannot be made from a null pointer.
    const std::vector<std::string> expected =
        c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{};
    EXPECT_EQ(a->log, expected);
    EXPECT_EQ(b->log, expected);
  }
}

TEST_F(RGUIControlPropertiesTest, BoldRangeOnAContainerMakesEveryChildEntirelyBold) {
  TestControl container;
  std::vector<StyledChild*> children;
  for (int i = 0; i < 3; ++i) {
    children.push_back(new StyledChild());
    container.AddChild(children.back());
  }
  // The range 5, 2 starts after the five characters of "child", yet the children turn bold, since
  // the container drops the range and sets the whole child.
  container.SetBoldRange(true, 5, 2);
  for (StyledChild* c : children) EXPECT_TRUE(c->bold);
  EXPECT_TRUE(container.GetBold());
}

TEST_F(RGUIControlPropertiesTest, UserChangesOnAPlainContainerDoNothing) {
  TestControl container;
  container.AddUserChanges(-1);
  EXPECT_EQ(container.GetUserChanges(), 0u);
  EXPECT_FALSE(container.HasUserChange(-1));
  // Even with all 64 bits set the getter answers zero: the plain container has no storage for
  // these bits, so neither setting nor combining leaves a trace.
  container.SetUserChanges(~0ull);
  container.OrUserChanges(0x40);
  EXPECT_EQ(container.GetUserChanges(), 0u);
  container.RemoveUserChanges(-1);
  EXPECT_EQ(container.GetUserChanges(), 0u);
}

TEST_F(RGUIControlPropertiesTest, TextFormatHoldsOneRunPerMapAtPositionZero) {
  TestControl container;
  auto* child = new StyledChild();
  container.AddChild(child);
  child->bold = true;
  const RSpriteTextFormat format = container.GetTextFormat();
  // A generic lambda, because the maps hold different value types. A lone key 0 means one run that
  // starts at the first character, with no later change of format.
  const auto single = [](const auto& map) { return map.size() == 1 && map.count(0) == 1; };
  EXPECT_TRUE(single(format.mpBold));
  EXPECT_TRUE(single(format.mpItalic));
  EXPECT_TRUE(single(format.mpUnderline));
  EXPECT_TRUE(single(format.mpStrikeOut));
  EXPECT_TRUE(single(format.mpSelectionColor));
  EXPECT_TRUE(single(format.mpTextColor));
  EXPECT_TRUE(single(format.mpTextHeight));
  EXPECT_TRUE(single(format.mpTextFont));
  EXPECT_TRUE(format.mpBold.at(0));
  // StyledChild does not override the italic getter, so this value and the selection colour below
  // are the base defaults, while bold, colour, height and font come from the child.
  EXPECT_FALSE(format.mpItalic.at(0));
  EXPECT_EQ(format.mpSelectionColor.at(0), (RColorRGBA{0, 0, 0, 0}));
  EXPECT_EQ(format.mpTextColor.at(0), (RColorRGBA{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(format.mpTextHeight.at(0), 17.0f);
  EXPECT_EQ(format.mpTextFont.at(0), u"Roboto");

  // The runs exist without a child too and hold the fixed defaults, so code that reads position 0
  // finds an entry in either case.
  TestControl empty;
  const RSpriteTextFormat defaults = empty.GetTextFormat();
  EXPECT_EQ(defaults.mpTextFont.at(0), u"LiberationSans");
  EXPECT_EQ(defaults.mpTextColor.at(0), (RColorRGBA{0, 0, 0, 255}));
}

TEST_F(RGUIControlPropertiesTest, SetFadeReachesShadowAndFrameSprites) {
  TestControl control;
  // Both parts receive a pointer back to the control and are owned by it, so that pointer stays
  // valid for as long as they exist.
  control.dropShadow = std::make_unique<RGUIDropShadow>(&control);
  control.dropShadow->sprite = std::make_unique<RSpritePathAdvance>();
  control.controlFrame = std::make_unique<RGUIControlFrame>(&control);
  control.controlFrame->sprite = std::make_unique<RSprite9PcComposite>();
  auto* child = new StyledChild();
  control.AddChild(child);
  control.SetFade(false);
  EXPECT_FALSE(control.dropShadow->sprite->bFade);
  EXPECT_FALSE(control.controlFrame->sprite->bFade);
  EXPECT_FALSE(child->fade);
  // Switching back on shows that the sprites follow the value in both directions and are not
  // merely cleared.
  control.SetFade(true);
  EXPECT_TRUE(control.dropShadow->sprite->bFade);
  EXPECT_TRUE(control.controlFrame->sprite->bFade);

  // Without the optional parts only the children hear of it.
  TestControl plain;
  // The container keeps no fade flag of its own. With no children to say otherwise, GetFade still
  // answers true after SetFade(false).
  plain.SetFade(false);
  EXPECT_TRUE(plain.GetFade());
}

TEST_F(RGUIControlPropertiesTest, ItemTopIsTheScreenTop) {
  TestControl root;
  root.SetPosition(0, 5);
  auto* child = new TestControl();
  root.AddChild(child);
  child->SetPosition(3, 30);
  // The child's 30 is relative to its parent, so the parent's 5 is added to give 35. The two
  // arguments of 100 do not enter the result.
  EXPECT_FLOAT_EQ(child->GetItemTopAt(100, 100), 35.0f);
}

}  // namespace
