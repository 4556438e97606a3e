// The control XML form: the base attributes written and read, the type
// name table, the registration factory, hostile elements and the nesting
// bound of nested control elements.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"

namespace {

// Counts live instances, so that a test can see a failed load leave none.
class XmlControl : public TestControl {
 public:
  explicit XmlControl(int type, bool useDpi) : TestControl(type, useDpi) { ++alive; }
  ~XmlControl() override { --alive; }

  // Notes the name first and then passes it on, so the control still behaves like a plain one. The
  // list keeps repeats, which lets a test see a resource applied twice.
  void SetCurrentResource(const std::u16string& name) override {
    resourcesApplied.push_back(name);
    RGUIControl::SetCurrentResource(name);
  }
  bool LoadXml(RXMLTag* tag) override {
    const bool loaded = RGUIControl::LoadXml(tag);
    // Looked at right after the base load returns, so a resource applied later by the caller would
    // leave this false. A name set before the load would count too, which is why the flag says
    // something just for a freshly created control.
    resourceAppliedDuringLoad = !resourcesApplied.empty();
    return loaded;
  }

  // Shared by all tests of the program, so tests compare it with the value noted in SetUp and not
  // with zero.
  static inline int alive = 0;
  std::vector<std::u16string> resourcesApplied;
  bool resourceAppliedDuringLoad = false;
};

// Stores one nested control as a "pInner" child element, the way classes
// that own parts do. It owns the inner control itself.
class NestingControl : public XmlControl {
 public:
  // The name table has ToolBar for 21, which is the element name a saved nesting control gets
  // before an owner renames it.
  static constexpr int kType = 21;
  explicit NestingControl(bool useDpi) : XmlControl(kType, useDpi) {}
  ~NestingControl() override {
    // The inner control is destroyed after this body, as a member. Cutting its link first means it
    // does not go through its own destruction with a parent that is already half gone.
    if (inner) inner->parent = nullptr;
  }

  RXMLTag* SaveXml() override {
    RXMLTag* tag = RGUIControl::SaveXml();
    if (inner) {
      // Goes through SaveControlXml and not through the inner control's own SaveXml, so that each
      // level counts towards the depth bound. A null part is skipped here, yet the outermost call
      // still has to answer null for a tree that is too deep.
      if (RXMLTag* part = SaveControlXml(inner.get())) {
        // The part arrives named after its type. It is renamed so that LoadXml can find it by its
        // role, and the class is not lost because it is read from ctControlType.
        part->SetName(u"pInner");
        tag->AddChild(part);
      }
    }
    return tag;
  }
  bool LoadXml(RXMLTag* tag) override {
    // The base load has to come first: it sets bUseDPI from the tag, and that value is handed to
    // the inner control below.
    if (!XmlControl::LoadXml(tag)) return false;
    // A part that cannot be created leaves inner null and this load still returns true. The
    // refusal of a chain that is too deep therefore does not travel through this return value.
    if (RXMLTag* part = tag->FindChild(u"pInner"))
      inner.reset(RGUIControl::CreateFromXml(part, this, bUseDPI));
    return true;
  }

  int Depth() const {
    int depth = 1;
    // Counts this control as 1 and adds one for each nesting control further in. A dynamic_cast of
    // null gives null, so the walk ends at the innermost control or at one of another class. A
    // chain of three gives 3.
    for (auto* c = dynamic_cast<const NestingControl*>(inner.get()); c;
         c = dynamic_cast<const NestingControl*>(c->inner.get()))
      ++depth;
    return depth;
  }

  // Owned here and not entered in the child list, so this class has to save it, load it and cut
  // its parent link itself.
  std::unique_ptr<RGUIControl> inner;
};

// The three plain creators return the same class and differ in the type number alone. A test that
// wants to know which registration was used looks at ctControlType.
RGUIControl* CreateView(bool useDpi) { return new XmlControl(0, useDpi); }
RGUIControl* CreateButton(bool useDpi) { return new XmlControl(3, useDpi); }
RGUIControl* CreatePanel(bool useDpi) { return new XmlControl(7, useDpi); }
RGUIControl* CreateNesting(bool useDpi) { return new NestingControl(useDpi); }

std::u16string Attr(const RXMLTag& tag, const std::u16string& key) {
  const std::u16string* text = tag.GetAttribute(key);
  return text ? *text : u"<absent>";
}

// A chain of `depth` nested elements, each a nesting control.
std::unique_ptr<RXMLTag> NestedElements(int depth) {
  auto root = std::make_unique<RXMLTag>(u"ToolBar");
  RXMLTag* tag = root.get();
  // The loop leaves in the middle so that the innermost element gets its type number too. For
  // depth 3, levels 1 and 2 each add a child and level 3 just sets its number. The depth must be
  // at least 1, or the exit test is not met.
  for (int level = 1;; ++level) {
    tag->SetAttributeInt(u"ctControlType", NestingControl::kType);
    if (level == depth) break;
    tag = tag->AddNewChild(u"pInner");
  }
  return root;
}

std::unique_ptr<NestingControl> NestedControls(int depth) {
  auto root = std::make_unique<NestingControl>(true);
  NestingControl* control = root.get();
  // Starts at 1 because the root is already there: depth 3 runs twice and gives three controls.
  // The parent links are left unset, as saving these chains goes from the outside in through
  // inner.
  for (int level = 1; level < depth; ++level) {
    control->inner = std::make_unique<NestingControl>(true);
    control = static_cast<NestingControl*>(control->inner.get());
  }
  return root;
}

class ControlXmlTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Saving takes its element names from this table, so it has to be filled before a test saves a
    // control.
    ControlTypeNames::Fill();
    RegisterControlType(0, CreateView);
    RegisterControlType(3, CreateButton);
    RegisterControlType(7, CreatePanel);
    RegisterControlType(NestingControl::kType, CreateNesting);
    // Taken afresh for each test, so instances that exist at this point do not count against it.
    aliveBefore = XmlControl::alive;
  }
  void TearDown() override {
    // Takes back the numbers registered in SetUp, since the creators would otherwise stay in force
    // after this fixture is gone.
    for (int type : {0, 3, 7, NestingControl::kType}) RegisterControlType(type, nullptr);
    GuiTest::TearDown();
  }

  static std::unique_ptr<RGUIControl> Load(RXMLTag* tag, RGUIControl* parent = nullptr) {
    // Asks for DPI use in every load. A control that ends with bUseDPI false therefore got that
    // from its tag and not from its creation.
    return std::unique_ptr<RGUIControl>(RGUIControl::CreateFromXml(tag, parent, true));
  }

  int aliveBefore = 0;
};

// ---- Type name table ----

TEST_F(ControlXmlTest, NameTableHoldsItsRowsAndNothingElse) {
  ControlTypeNames::Fill();  // a second fill leaves the same rows
  EXPECT_EQ(ControlTypeNames::GetCount(), 88u);
  const std::vector<std::pair<int, std::u16string>> named = {
      {-1, u"Custom"},           {0, u"View"},      {3, u"Button"},     {7, u"Panel"},
      {29, u"VevoMapNodeChild"}, {53, u"TreeView"}, {62, u"SearchBar"}, {97, u"TemplateManager"},
      {153, u"AppView"}};
  for (const auto& [type, name] : named) {
    ASSERT_NE(ControlTypeNames::Find(type), nullptr) << type;
    EXPECT_EQ(ControlTypeNames::Find(type), name) << type;
    // No row has the number -100, so a look-up that reports success without writing its result is
    // noticed.
    int32_t found = -100;
    EXPECT_TRUE(ControlTypeNames::FindType(name, found));
    EXPECT_EQ(found, type);
  }
  // These are all the gaps between -1 and 97, then the numbers just outside the rows: -2 below, 98
  // above the main block, and 152 and 154 on either side of AppView.
  for (int type : {5, 47, 48, 49, 50, 61, 70, 77, 78, 79, 90, 91, -2, 98, 152, 154})
    EXPECT_EQ(ControlTypeNames::Find(type), nullptr) << type;
  int32_t found = 0;
  // The same letters in another case are another name: Button has a row, button has none.
  EXPECT_FALSE(ControlTypeNames::FindType(u"button", found));
  EXPECT_FALSE(ControlTypeNames::FindType(u"", found));
}

// ---- Factory ----

TEST_F(ControlXmlTest, FactoryCreatesOnlyRegisteredCreatableNumbers) {
  std::unique_ptr<RGUIControl> button(CreateControlByType(3, false));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->ctControlType, 3);
  EXPECT_FALSE(button->bUseDPI);
  EXPECT_EQ(button->GetParent(), nullptr);

  // Never creatable, whatever is registered.
  for (int type : {-1, 153, 98, -2, 1000})
    EXPECT_FALSE(RegisterControlType(type, CreateButton)) << type;
  // A second pass after all the refused registrations, to see that none of them left a creator
  // behind. Note that -1 and 153 do have names, so having a name does not make a number creatable.
  for (int type : {-1, 153, 98, -2, 1000})
    EXPECT_EQ(CreateControlByType(type, true), nullptr) << type;

  ASSERT_TRUE(RegisterControlType(3, nullptr));
  EXPECT_EQ(CreateControlByType(3, true), nullptr);
  // The one extra instance is the button made at the start. Removing the registration does not
  // touch controls that already exist, and the refused creations added none.
  EXPECT_EQ(XmlControl::alive, aliveBefore + 1);
}

// ---- Saving ----

TEST_F(ControlXmlTest, PlainButtonWritesExactlyTheAlwaysWrittenAttributes) {
  XmlControl button(3, true);
  button.iRelativeX = 10;
  button.iRelativeY = 20;
  button.iWidth = 120;
  button.iHeight = 40;
  button.contentAlignV = 0;  // default flags: every optional value off
  std::unique_ptr<RXMLTag> tag(button.SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"Button");
  EXPECT_EQ(tag->GetChildCount(), 0u);
  std::vector<std::pair<std::u16string, std::u16string>> written;
  for (const auto& [key, attribute] : tag->GetAttributes())
    written.emplace_back(attribute.name, attribute.value);
  // Listed in the order in which the tag's attributes are iterated, since the vectors are compared
  // position by position. An attribute written in addition, or one left out, fails the test as
  // well.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"bUseDPI", u"1"},           {u"ctControlType", u"3"}, {u"iHeight", u"40"},
      {u"iRelativeX", u"10"},       {u"iRelativeY", u"20"},   {u"iWidth", u"120"},
      {u"parentRelationship", u"0"}};
  EXPECT_EQ(written, expected);
}

TEST_F(ControlXmlTest, OptionalAttributesAreWrittenOnlyWhenSet) {
  XmlControl control(7, false);
  // Fractions such as 12.5 and 0.25 are exact in binary, so their text is short and the comparison
  // needs no tolerance.
  control.iWidth = 12.5f;
  control.iHeight = 0.25f;
  control.iRelativeX = -3;
  control.SetControlMargins({4, 8, 4, 8});
  control.SetRegisterClickMargins({0, 0, 0, 1.5f});
  control.parentRelationship = 1;
  control.bActivationEnabled = true;
  control.bKeepMouseDownAfterLongPress = true;
  control.sCurrentResource = u"GUI/Panels/Default";
  control.SetHiddenInfo(u"node 7");
  control.contentAlignH = 2;
  control.toggleStyle = 2;
  std::unique_ptr<RXMLTag> tag(control.SaveXml());
  EXPECT_EQ(tag->GetName(), u"Panel");
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"bUseDPI", u"0"},
      {u"ctControlType", u"7"},
      {u"rControlMargins", u"4,8,4,8"},
      {u"rRegisterClickMargins", u"0,0,0,1.5"},
      {u"parentRelationship", u"1"},
      {u"bActivationEnabled", u"1"},
      {u"bKeepMouseDownAfterLongPress", u"1"},
      {u"sCurrentResource", u"GUI/Panels/Default"},
      {u"iWidth", u"12.5"},
      {u"iHeight", u"0.25"},
      {u"iRelativeX", u"-3"},
      {u"iRelativeY", u"0"},
      {u"sHiddenInfo", u"node 7"},
      {u"contentAlignH", u"2"},
      {u"contentAlignV", u"1"},  // as constructed
      {u"toggleStyle", u"2"}};
  for (const auto& [key, value] : expected)
    EXPECT_EQ(Attr(*tag, key), value) << RStringUtils::ToUTF8(key);
  // The loop above would miss an attribute nobody listed, so the number is compared too: the seven
  // that a plain button writes and the nine optional ones set here.
  EXPECT_EQ(tag->GetAttributes().size(), expected.size());
}

TEST_F(ControlXmlTest, GeometryAttributesFollowTheTargets) {
  XmlControl control(3, true);
  control.iWidth = 50;
  control.iHeight = 60;
  control.SetRawTargetX(100);  // moving from x 0 to x 100
  // Width 50 is on its way to 80, and the end value is what gets saved. Y and height have no
  // target and are saved from their current values, 0 and 60.
  control.SetRawTargetWidth(80);
  std::unique_ptr<RXMLTag> tag(control.SaveXml());
  EXPECT_EQ(Attr(*tag, u"iRelativeX"), u"100");
  EXPECT_EQ(Attr(*tag, u"iRelativeY"), u"0");
  EXPECT_EQ(Attr(*tag, u"iWidth"), u"80");
  EXPECT_EQ(Attr(*tag, u"iHeight"), u"60");
}

TEST_F(ControlXmlTest, ControlInsideNodeContentChildSavesTheChildsGeometry) {
  auto contentChild = std::make_unique<XmlControl>(29, true);
  contentChild->iRelativeX = 5;
  contentChild->iRelativeY = 6;
  contentChild->iWidth = 200;
  contentChild->iHeight = 90;
  // The child's own target counts here as well, so the inner control is expected to save height
  // 120 and not 90.
  contentChild->SetRawTargetHeight(120);
  XmlControl inner(1, true);
  inner.iWidth = 10;
  inner.iHeight = 11;
  // The link is set directly and the child list is left alone. Saving looks at the parent's type
  // number, here 29, to decide whose geometry to write.
  inner.parent = contentChild.get();

  std::unique_ptr<RXMLTag> tag(inner.SaveXml());
  EXPECT_EQ(Attr(*tag, u"iRelativeX"), u"5");
  EXPECT_EQ(Attr(*tag, u"iRelativeY"), u"6");
  EXPECT_EQ(Attr(*tag, u"iWidth"), u"200");
  EXPECT_EQ(Attr(*tag, u"iHeight"), u"120");

  // A parent of another type, or one that is gone, lends nothing.
  XmlControl panel(7, true);
  panel.iWidth = 300;
  inner.parent = &panel;
  tag.reset(inner.SaveXml());
  EXPECT_EQ(Attr(*tag, u"iWidth"), u"10");
  inner.parent = contentChild.get();
  // The parent is destroyed while the inner control still refers to it. The link has to notice
  // this, so that the save below falls back to the control's own width of 10 and does not read
  // freed memory.
  contentChild.reset();
  tag.reset(inner.SaveXml());
  EXPECT_EQ(Attr(*tag, u"iWidth"), u"10");
  inner.parent = nullptr;
}

TEST_F(ControlXmlTest, NumberWithoutNameSavesAFixedElementName) {
  XmlControl control(5, true);
  std::unique_ptr<RXMLTag> tag(control.SaveXml());
  // Number 5 has no row in the name table. The fixed name loses nothing, because the class is
  // found again through ctControlType, which is still written.
  EXPECT_EQ(tag->GetName(), u"Control");
  EXPECT_EQ(Attr(*tag, u"ctControlType"), u"5");
}

// ---- Loading ----

TEST_F(ControlXmlTest, SavedControlLoadsBackWithEveryBaseValue) {
  XmlControl source(3, false);
  source.iRelativeX = 10;
  // 20.75 has an exact binary form, so it can be compared with == after its way through text.
  source.iRelativeY = 20.75f;
  source.iWidth = 120;
  source.iHeight = 40;
  source.SetControlMargins({4, 8, 4, 8});
  source.SetRegisterClickMargins({1, 2, 3, 4});
  source.parentRelationship = 1;
  source.bActivationEnabled = true;
  source.bKeepMouseDownAfterLongPress = true;
  source.sCurrentResource = u"GUI/Buttons/Default";
  source.SetHiddenInfo(u"x");
  source.contentAlignH = 1;
  source.toggleStyle = 1;
  std::unique_ptr<RXMLTag> tag(source.SaveXml());
  EXPECT_EQ(Attr(*tag, u"rControlMargins"), u"4,8,4,8");

  XmlControl parent(7, true);
  std::unique_ptr<RGUIControl> loaded = Load(tag.get(), &parent);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->ctControlType, 3);
  EXPECT_EQ(loaded->GetParent(), &parent);
  EXPECT_EQ(parent.GetChildCount(), 0);  // the caller appends it
  // Load asked for true and the source was saved with false, so the attribute wins over the value
  // given at creation.
  EXPECT_FALSE(loaded->bUseDPI);
  EXPECT_EQ(loaded->GetControlMargins(), (RRectF{4, 8, 4, 8}));
  EXPECT_EQ(loaded->GetRegisterClickMargins(), (RRectF{1, 2, 3, 4}));
  EXPECT_EQ(loaded->parentRelationship, 1);
  EXPECT_TRUE(loaded->bActivationEnabled);
  EXPECT_TRUE(loaded->bKeepMouseDownAfterLongPress);
  EXPECT_EQ(loaded->sCurrentResource, u"GUI/Buttons/Default");
  EXPECT_EQ(loaded->GetHiddenInfo(), u"x");
  EXPECT_EQ(loaded->iRelativeX, 10);
  EXPECT_EQ(loaded->iRelativeY, 20.75f);
  EXPECT_EQ(loaded->iWidth, 120);
  EXPECT_EQ(loaded->iHeight, 40);
  EXPECT_EQ(loaded->contentAlignH, 1);
  // Not set above: the source holds 1 from its construction and writes it. Had the attribute been
  // left out, the load would have given 0.
  EXPECT_EQ(loaded->contentAlignV, 1);
  EXPECT_EQ(loaded->toggleStyle, 1);
  EXPECT_TRUE(loaded->bLoadedFromXml);
  // The control was not appended to the parent, so no child list would cut this link, and it is
  // ended by hand.
  loaded->parent = nullptr;
}

TEST_F(ControlXmlTest, MissingAttributesTakeDefaultsAndTargetsStay) {
  XmlControl control(3, true);
  control.iWidth = 70;
  control.SetControlMargins({1, 1, 1, 1});
  control.bActivationEnabled = true;
  control.SetHiddenInfo(u"old");
  // A target is not part of the XML form. The load writes the plain values and leaves a running
  // target as it is, so 40 has to survive.
  control.SetRawTargetX(40);
  ASSERT_EQ(control.contentAlignV, 1);  // as constructed
  RXMLTag empty(u"Button");
  EXPECT_TRUE(control.LoadXml(&empty));
  // The default of a load differs from that of construction: a new control holds 1, a missing
  // attribute gives 0. Leaving out a 0 when saving depends on this.
  EXPECT_EQ(control.contentAlignV, 0);
  EXPECT_EQ(control.iWidth, 0);
  EXPECT_EQ(control.GetControlMargins(), RRectF{});
  EXPECT_FALSE(control.bActivationEnabled);
  EXPECT_FALSE(control.bUseDPI);
  EXPECT_EQ(control.GetHiddenInfo(), u"");
  EXPECT_EQ(control.RawTargetX(), 40);
  EXPECT_EQ(control.ctControlType, 3);  // never read by the load
  EXPECT_TRUE(control.bLoadedFromXml);
  // A null tag is refused with false and not treated like an empty one.
  EXPECT_FALSE(control.LoadXml(nullptr));

  // Saved with 0, the attribute is left out and loads as 0 again.
  std::unique_ptr<RXMLTag> tag(control.SaveXml());
  EXPECT_FALSE(tag->HasAttribute(u"contentAlignV"));
}

TEST_F(ControlXmlTest, ClassFollowsTheTypeAttributeNotTheElementName) {
  RXMLDocument document;
  ASSERT_TRUE(document.Parse(u"<Button ctControlType=\"7\" iWidth=\"30\"/>"));
  RXMLTag* element = &document.GetRoot();
  ASSERT_EQ(element->GetName(), u"Button");
  std::unique_ptr<RGUIControl> control = Load(element);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ctControlType, 7);
  EXPECT_EQ(control->iWidth, 30);

  // Without a type attribute the number is 0, whatever the element is called. The name Panel
  // belongs to 7 and has no say, so the result is the control registered for 0.
  RXMLTag untyped(u"Panel");
  control = Load(&untyped);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ctControlType, 0);
}

TEST_F(ControlXmlTest, ResourceIsAppliedBeforeTheLoadReturns) {
  RXMLTag tag(u"Button");
  tag.SetAttributeInt(u"ctControlType", 3);
  tag.SetAttribute(u"sCurrentResource", u"GUI/Buttons/Flat");
  std::unique_ptr<RGUIControl> control = Load(&tag);
  ASSERT_NE(control, nullptr);
  auto* loaded = static_cast<XmlControl*>(control.get());
  EXPECT_TRUE(loaded->resourceAppliedDuringLoad);
  // The whole list is compared, so applying the resource a second time would fail the test just
  // like applying another one.
  EXPECT_EQ(loaded->resourcesApplied, std::vector<std::u16string>{u"GUI/Buttons/Flat"});
}

// ---- Hostile elements ----

struct HostileCase {
  const char* what;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  // Tells the two outcomes apart: false expects null, true expects a control whose damaged values
  // have fallen back to their defaults.
  bool creates;
};

TEST_F(ControlXmlTest, HostileElementsEndInNullOrDefaults) {
  const std::vector<HostileCase> cases = {
      {"unregistered type", {{u"ctControlType", u"99"}}, false},
      {"custom type", {{u"ctControlType", u"-1"}}, false},
      {"app view type", {{u"ctControlType", u"153"}}, false},
      {"huge type", {{u"ctControlType", u"99999999999999999999"}}, false},
      {"negative huge type", {{u"ctControlType", u"-99999999999999999999"}}, false},
      {"nan", {{u"ctControlType", u"3"}, {u"iWidth", u"nan"}, {u"iHeight", u"-nan"}}, true},
      {"inf", {{u"ctControlType", u"3"}, {u"iWidth", u"inf"}, {u"iHeight", u"-inf"}}, true},
      {"out of float range",
       {{u"ctControlType", u"3"}, {u"iRelativeX", u"1e39"}, {u"iRelativeY", u"-1e39"}},
       true},
      {"beyond double",
       {{u"ctControlType", u"3"}, {u"iWidth", u"1e999"}, {u"iHeight", u"-1e400"}},
       true},
      {"two-value rectangle", {{u"ctControlType", u"3"}, {u"rControlMargins", u"4,8"}}, true},
      {"three-value rectangle",
       {{u"ctControlType", u"3"}, {u"rRegisterClickMargins", u"4,8,4"}},
       true},
      {"five-value rectangle",
       {{u"ctControlType", u"3"}, {u"rControlMargins", u"4,8,4,8,9"}},
       true},
      {"empty rectangle", {{u"ctControlType", u"3"}, {u"rControlMargins", u""}}, true},
      {"rectangle with bad numbers",
       {{u"ctControlType", u"3"}, {u"rControlMargins", u"1,-nan,1e39,2"}},
       true},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    RXMLTag tag(u"Button");
    for (const auto& [key, value] : c.attributes) tag.SetAttribute(key, value);
    std::unique_ptr<RGUIControl> control = Load(&tag);
    // The control of the round before is already gone, as it lives in the loop body. A refused
    // element must therefore leave the count where it began, and an accepted one must add exactly
    // one.
    EXPECT_EQ(XmlControl::alive, aliveBefore + (c.creates ? 1 : 0));
    if (!c.creates) {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    // All values are checked in every case. Those the case does not name are missing from the tag
    // and load as zero too, so one damaged value cannot spill into another.
    EXPECT_EQ(control->iWidth, 0);
    EXPECT_EQ(control->iHeight, 0);
    EXPECT_EQ(control->iRelativeX, 0);
    EXPECT_EQ(control->iRelativeY, 0);
    EXPECT_EQ(control->GetControlMargins(), RRectF{});
    // A rectangle with a number that is not finite is dropped as a whole: 1,-nan,1e39,2 does not
    // keep its 1 and 2.
    EXPECT_EQ(control->GetRegisterClickMargins(), RRectF{});
  }
  EXPECT_EQ(RGUIControl::CreateFromXml(nullptr, nullptr, true), nullptr);
}

// Rectangles in the writer's form (four whole numbers) are read in place,
// anything else the general way: both give the values the general reader
// gives, at the edges between them too.
TEST_F(ControlXmlTest, RectanglesReadTheSameInEitherForm) {
  struct Case {
    const char16_t* text;
    RRectF expected;
  };
  // The number of fields decides first: three or five give an empty rectangle, and a closing comma
  // after the fourth number already makes a fifth field. Within four fields the reader is lenient:
  // an empty one or a lone minus reads as 0, and text after a number is ignored, so 8x gives 8.
  // Seven and eight digits are both tried, and both values are still exact as a float.
  const Case cases[] = {
      {u"8,8,8,8", {8, 8, 8, 8}},
      {u"-3,0,1234567,-7654321", {-3, 0, 1234567, -7654321}},
      {u"007,0,10,1", {7, 0, 10, 1}},
      {u"12345678,1,2,3", {12345678, 1, 2, 3}},
      {u"4.5,8,4,8", {4.5f, 8, 4, 8}},
      {u"+4,8,4,8", {4, 8, 4, 8}},
      {u"4,,4,8", {4, 0, 4, 8}},
      {u"4,8,4,", {4, 8, 4, 0}},
      {u"4,8,4,8,", {}},
      {u"4,8,4,8x", {4, 8, 4, 8}},
      {u"-,8,4,8", {0, 8, 4, 8}},
      {u"4,8,4", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RStringUtils::ToUTF8(c.text));
    RXMLTag tag(u"Button");
    tag.SetAttributeInt(u"ctControlType", 3);
    tag.SetAttribute(u"rControlMargins", c.text);
    tag.SetAttribute(u"rRegisterClickMargins", c.text);
    std::unique_ptr<RGUIControl> control = Load(&tag);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetControlMargins(), c.expected);
    EXPECT_EQ(control->GetRegisterClickMargins(), c.expected);
  }
  // A minus zero stays one.
  RXMLTag tag(u"Button");
  tag.SetAttributeInt(u"ctControlType", 3);
  tag.SetAttribute(u"rControlMargins", u"-0,0,0,0");
  std::unique_ptr<RGUIControl> control = Load(&tag);
  ASSERT_NE(control, nullptr);
  // The sign bit has to be asked for directly, because -0 and 0 compare equal. The first number of
  // the text is the top and the second the left, so the minus may show up in the top alone.
  EXPECT_TRUE(std::signbit(control->GetControlMargins().top));
  EXPECT_FALSE(std::signbit(control->GetControlMargins().left));
}

// Each base attribute is found by its whole name: a name of the same
// length that differs in one unit, first, inside or last, is another.
TEST_F(ControlXmlTest, BaseAttributesAreFoundByTheirWholeNames) {
  // Ordered by length, which puts names that share one side by side, such as bUseDPI with iHeight
  // and iRelativeX with iRelativeY. ctControlType is not in the list because every button below
  // needs it to be created at all.
  const std::u16string names[] = {u"iWidth",
                                  u"bUseDPI",
                                  u"iHeight",
                                  u"iRelativeX",
                                  u"iRelativeY",
                                  u"sHiddenInfo",
                                  u"toggleStyle",
                                  u"contentAlignH",
                                  u"contentAlignV",
                                  u"rControlMargins",
                                  u"sCurrentResource",
                                  u"parentRelationship",
                                  u"bActivationEnabled",
                                  u"rRegisterClickMargins",
                                  u"bKeepMouseDownAfterLongPress"};
  // What a control holds without any of them.
  RXMLTag plainTag(u"Button");
  plainTag.SetAttributeInt(u"ctControlType", 3);
  std::unique_ptr<RGUIControl> plain = Load(&plainTag);
  ASSERT_NE(plain, nullptr);
  // A button with one attribute, given a value the attribute `like` takes.
  const auto loadWith = [&](const std::u16string& attribute, const std::u16string& like) {
    RXMLTag tag(u"Button");
    tag.SetAttributeInt(u"ctControlType", 3);
    // The two names that begin with r are rectangles and need four numbers to be accepted. The
    // value 1 differs from what a control without the attribute holds, contentAlignV included, so
    // a value that was taken becomes visible.
    tag.SetAttribute(attribute, like[0] == u'r' ? u"1,1,1,1" : u"1");
    return Load(&tag);
  };
  for (const std::u16string& name : names) {
    // For iWidth the positions are 0, 3 and 5, which gives QWidth, iWiQth and iWidtQ.
    for (const size_t at : {size_t{0}, name.size() / 2, name.size() - 1}) {
      std::u16string other = name;
      // Should the unit already be a Q, R takes its place, so the name is sure to differ from the
      // real one.
      other[at] = other[at] == u'Q' ? u'R' : u'Q';
      SCOPED_TRACE(RStringUtils::ToUTF8(other));
      // The value still has the form the real name needs. If the wrong name were accepted, the
      // value would be too, and a comparison below would fail.
      std::unique_ptr<RGUIControl> control = loadWith(other, name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->bUseDPI, plain->bUseDPI);
      EXPECT_EQ(control->iWidth, plain->iWidth);
      EXPECT_EQ(control->iHeight, plain->iHeight);
      EXPECT_EQ(control->iRelativeX, plain->iRelativeX);
      EXPECT_EQ(control->iRelativeY, plain->iRelativeY);
      EXPECT_EQ(control->GetHiddenInfo(), plain->GetHiddenInfo());
      EXPECT_EQ(control->toggleStyle, plain->toggleStyle);
      EXPECT_EQ(control->contentAlignH, plain->contentAlignH);
      EXPECT_EQ(control->contentAlignV, plain->contentAlignV);
      EXPECT_EQ(control->GetControlMargins(), plain->GetControlMargins());
      EXPECT_EQ(control->GetRegisterClickMargins(), plain->GetRegisterClickMargins());
      EXPECT_EQ(control->sCurrentResource, plain->sCurrentResource);
      EXPECT_EQ(control->parentRelationship, plain->parentRelationship);
      EXPECT_EQ(control->bActivationEnabled, plain->bActivationEnabled);
      EXPECT_EQ(control->bKeepMouseDownAfterLongPress, plain->bKeepMouseDownAfterLongPress);
    }
  }
  // And each taken by its own name, with the same values.
  for (const std::u16string& name : names) {
    SCOPED_TRACE(RStringUtils::ToUTF8(name));
    std::unique_ptr<RGUIControl> control = loadWith(name, name);
    ASSERT_NE(control, nullptr);
    // The counterpart of the loop above: without it, a loader that ignored every attribute would
    // pass. It asks for at least one field that differs from the plain control.
    const bool taken =
        control->bUseDPI != plain->bUseDPI || control->iWidth != plain->iWidth ||
        control->iHeight != plain->iHeight || control->iRelativeX != plain->iRelativeX ||
        control->iRelativeY != plain->iRelativeY ||
        control->GetHiddenInfo() != plain->GetHiddenInfo() ||
        control->toggleStyle != plain->toggleStyle ||
        control->contentAlignH != plain->contentAlignH ||
        control->contentAlignV != plain->contentAlignV ||
        control->GetControlMargins() != plain->GetControlMargins() ||
        control->GetRegisterClickMargins() != plain->GetRegisterClickMargins() ||
        control->sCurrentResource != plain->sCurrentResource ||
        control->parentRelationship != plain->parentRelationship ||
        control->bActivationEnabled != plain->bActivationEnabled ||
        control->bKeepMouseDownAfterLongPress != plain->bKeepMouseDownAfterLongPress;
    EXPECT_TRUE(taken);
  }
}

// ---- Nesting ----

// The alignments and the toggle style are kept in a byte each: a value
// beyond one reads as the missing attribute, one within stays exact.
TEST_F(ControlXmlTest, ByteFieldsKeepTheirRangeAndDropDamagedValues) {
  struct Case {
    const char16_t* value;
    int expected;
  };
  // The range is that of a signed byte, with both ends and the first value beyond each. Plain
  // truncation would turn 128 into -128 and 100000 into -96, while the rule asks for 0.
  const Case cases[] = {{u"2", 2},   {u"127", 127}, {u"-128", -128},
                        {u"128", 0}, {u"-129", 0},  {u"100000", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected);
    RXMLTag tag(u"Button");
    tag.SetAttribute(u"ctControlType", u"3");
    for (const char16_t* key : {u"contentAlignH", u"contentAlignV", u"toggleStyle"}) {
      tag.SetAttribute(key, c.value);
    }
    std::unique_ptr<RGUIControl> control = Load(&tag);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->contentAlignH, c.expected);
    EXPECT_EQ(control->contentAlignV, c.expected);
    EXPECT_EQ(control->toggleStyle, c.expected);
  }
  // The setters keep the same rule, each with its own default.
  XmlControl control(3, true);
  // Cut down to a byte, 300 would become 44. The vertical alignment falls back to 1 here, its
  // value at construction, and not to the 0 that a damaged attribute gives.
  control.SetContentAlignH(300);
  control.SetContentAlignV(300);
  control.SetToggleStyle(300);
  EXPECT_EQ(control.contentAlignH, 0);
  EXPECT_EQ(control.contentAlignV, 1);
  EXPECT_EQ(control.toggleStyle, 0);
}

TEST_F(ControlXmlTest, NestedElementsLoadUpToTheDepthBound) {
  // The bound itself is included: a chain of exactly kMaxControlXmlDepth elements still loads in
  // full.
  for (int depth : {1, 100, kMaxControlXmlDepth}) {
    std::unique_ptr<RXMLTag> elements = NestedElements(depth);
    std::unique_ptr<RGUIControl> control = Load(elements.get());
    ASSERT_NE(control, nullptr) << depth;
    EXPECT_EQ(static_cast<NestingControl*>(control.get())->Depth(), depth);
  }
  // Each loaded chain went out of scope with its round, so every nested control must have been
  // freed along with its outermost one.
  EXPECT_EQ(XmlControl::alive, aliveBefore);
}

TEST_F(ControlXmlTest, TooDeeplyNestedElementsGiveNullAndLeaveNothing) {
  // One level beyond the bound and one far beyond it. The whole load has to answer null, not hand
  // back a chain cut off at the bound, and the levels already created have to be freed.
  for (int depth : {kMaxControlXmlDepth + 1, 600}) {
    std::unique_ptr<RXMLTag> elements = NestedElements(depth);
    EXPECT_EQ(Load(elements.get()), nullptr) << depth;
    EXPECT_EQ(XmlControl::alive, aliveBefore) << depth;
  }
  // The refusal does not stick to later loads.
  std::unique_ptr<RXMLTag> shallow = NestedElements(3);
  EXPECT_NE(Load(shallow.get()), nullptr);
}

TEST_F(ControlXmlTest, NestedControlsSaveUpToTheDepthBoundAndRoundTrip) {
  std::unique_ptr<NestingControl> tree = NestedControls(100);
  std::unique_ptr<RXMLTag> tag(SaveControlXml(tree.get()));
  ASSERT_NE(tag, nullptr);
  // The count includes the root element, so 100 nested controls give 100 tags.
  EXPECT_EQ(tag->CountTagsRecursive(), 100u);
  std::unique_ptr<RGUIControl> copy = Load(tag.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<NestingControl*>(copy.get())->Depth(), 100);

  // The assignment frees the chain of 100 first. The copy loaded from its tag has its own controls
  // and is not affected.
  tree = NestedControls(kMaxControlXmlDepth);
  tag.reset(SaveControlXml(tree.get()));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->CountTagsRecursive(), static_cast<uint32_t>(kMaxControlXmlDepth));
}

TEST_F(ControlXmlTest, TooDeepControlTreeSavesAsNull) {
  for (int depth : {kMaxControlXmlDepth + 1, 600}) {
    std::unique_ptr<NestingControl> tree = NestedControls(depth);
    // The refusal covers the whole tree. A tag that merely lacked its innermost parts would look
    // like a good save and lose controls without notice.
    EXPECT_EQ(SaveControlXml(tree.get()), nullptr) << depth;
  }
  std::unique_ptr<NestingControl> shallow = NestedControls(2);
  std::unique_ptr<RXMLTag> tag(SaveControlXml(shallow.get()));
  ASSERT_NE(tag, nullptr);
  // Saving a small tree after the refused ones shows that the depth count returns to its start
  // after a refusal.
  EXPECT_EQ(tag->CountTagsRecursive(), 2u);
  EXPECT_EQ(SaveControlXml(nullptr), nullptr);
}

}  // namespace
