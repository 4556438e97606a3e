// The menu item record: defaults, deep copies, its "MenuItem" element (all
// six attributes always written, read by name), nested sub-items keyed
// 0..n-1 whatever the child elements are called, and loading that never
// touches the receiver or the visible flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/widgets/RGUIMenuItem.h"

namespace {

// Builds small trees of enabled items, saves them to XML tags, loads them into fresh items and
// compares the two. Sub-items are held by value in a map ordered by integer key, so copying an
// item copies its whole tree. SaveXml hands its tag to the caller, which is why the tests keep it
// in a unique_ptr. Keys are not stored: order alone survives a round trip, and the tests put the
// key into iCommand where they need to recognise an item.
RGUIMenuItem Item(const char16_t* text, int command) {
  return RGUIMenuItem::ConstructFromSpec(u"Icons/Simple/64x64/Play", text, command, nullptr, true,
                                         true, u"");
}

// Compares two trees level by level and also requires b's keys to run 0 to n-1. The order of
// arguments matters: b is the loaded tree, and a must use the same keys, since at throws for a
// missing one. The target and the visible flag are left out because they are not saved.
void ExpectSameTree(const RGUIMenuItem& a, const RGUIMenuItem& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.sIcon, b.sIcon);
  EXPECT_EQ(a.sText, b.sText);
  EXPECT_EQ(a.sStateIcon, b.sStateIcon);
  EXPECT_EQ(a.iCommand, b.iCommand);
  EXPECT_EQ(a.bEnabled, b.bEnabled);
  ASSERT_EQ(a.subItems.size(), b.subItems.size());
  int key = 0;
  for (const auto& [k, sub] : b.subItems) {
    EXPECT_EQ(k, key++);
    ExpectSameTree(a.subItems.at(k), sub);
  }
}

TEST(RGUIMenuItemTest, DefaultsAndAnItemWrittenWithAllSixAttributes) {
  const RGUIMenuItem plain;
  EXPECT_EQ(plain.type, 0);
  EXPECT_FALSE(plain.bEnabled);
  EXPECT_TRUE(plain.visible);
  EXPECT_EQ(plain.target, nullptr);
  EXPECT_FALSE(plain.HasText());

  std::unique_ptr<RXMLTag> tag(Item(u"Next", 201).SaveXml());
  EXPECT_EQ(tag->GetName(), u"MenuItem");
  EXPECT_EQ(tag->GetChildCount(), 0u);
  EXPECT_EQ(tag->GetAttributes().size(), 6u);
  EXPECT_EQ(*tag->GetAttribute(u"type"), u"0");
  EXPECT_EQ(*tag->GetAttribute(u"sIcon"), u"Icons/Simple/64x64/Play");
  EXPECT_EQ(*tag->GetAttribute(u"sText"), u"Next");
  // An empty value is still written, as an empty attribute.
  EXPECT_EQ(*tag->GetAttribute(u"sStateIcon"), u"");
  EXPECT_EQ(*tag->GetAttribute(u"iCommand"), u"201");
  EXPECT_EQ(*tag->GetAttribute(u"bEnabled"), u"1");
}

TEST(RGUIMenuItemTest, ATreeOfThreeSubItemsComesBackTheSame) {
  RGUIMenuItem root = Item(u"Root", 1);
  root.subItems[0] = Item(u"A", 10);
  root.subItems[1] = Item(u"B", 11);
  root.subItems[1].subItems[0] = Item(u"B1", 110);
  root.subItems[1].subItems[0].bEnabled = false;
  root.subItems[2] = Item(u"C", 12);
  root.subItems[2].type = RGUIMenuItem::kSeparatorType;
  root.subItems[2].sStateIcon = u"Icons/Simple/64x64/Tick";

  std::unique_ptr<RXMLTag> tag(root.SaveXml());
  ASSERT_EQ(tag->GetChildCount(), 3u);
  RGUIMenuItem loaded;
  EXPECT_TRUE(loaded.LoadXml(tag.get(), nullptr));
  ExpectSameTree(root, loaded);
  EXPECT_EQ(loaded.subItems.at(1).subItems.at(0).sText, u"B1");

  // Copies are deep: changing the copy leaves the original.
  RGUIMenuItem copy = root;
  copy.subItems[1].subItems[0].sText = u"changed";
  EXPECT_EQ(root.subItems[1].subItems[0].sText, u"B1");
  copy = copy;  // self-assignment keeps everything
  EXPECT_EQ(copy.subItems.size(), 3u);
  // The source lies inside the map that the assignment replaces, so its content has to be secured
  // before the old sub-items go. Afterwards the item is B, and B1 with its changed text is its
  // sub-item 0.
  copy = copy.subItems[1];  // assigning a part of itself
  EXPECT_EQ(copy.sText, u"B");
  EXPECT_EQ(copy.subItems.at(0).sText, u"changed");
}

TEST(RGUIMenuItemTest, ChildElementsCountWhateverTheirNameAndAbsentKeysTakeDefaults) {
  RXMLTag tag(u"MenuItem");
  tag.SetAttribute(u"sText", u"Only text");
  tag.AddNewChild(u"Foo")->SetAttribute(u"sText", u"foo");
  tag.AddNewChild(u"MenuItem")->SetAttribute(u"bEnabled", u" yes ");

  RGUIMenuItem item;
  // Only the address of this local serves as a recognisable target; nothing may call through it.
  int receiverStandIn = 0;
  item.target = reinterpret_cast<RInput*>(&receiverStandIn);
  item.visible = false;
  item.iCommand = 77;
  ASSERT_TRUE(item.LoadXml(&tag, nullptr));
  EXPECT_EQ(item.sText, u"Only text");
  // The 77 set before loading is gone: an absent attribute resets its field to the default instead
  // of keeping the old value.
  EXPECT_EQ(item.iCommand, 0);
  EXPECT_FALSE(item.bEnabled);  // no bEnabled: not enabled
  // Loading leaves the run-time state alone.
  EXPECT_EQ(item.target, reinterpret_cast<RInput*>(&receiverStandIn));
  EXPECT_FALSE(item.visible);
  ASSERT_EQ(item.subItems.size(), 2u);
  EXPECT_EQ(item.subItems.at(0).sText, u"foo");
  // White space around the word is ignored.
  EXPECT_TRUE(item.subItems.at(1).bEnabled);

  // Case does not matter, but only certain words count as true: "2" is false although it is not
  // zero.
  const struct {
    const char16_t* text;
    bool enabled;
  } cases[] = {{u"1", true}, {u"TRUE", true}, {u"t", true}, {u"Y", true}, {u"0", false},
               {u"no", false}, {u"", false}, {u"2", false}};
  for (const auto& c : cases) {
    RXMLTag one(u"MenuItem");
    one.SetAttribute(u"bEnabled", c.text);
    RGUIMenuItem read;
    read.LoadXml(&one, nullptr);
    EXPECT_EQ(read.bEnabled, c.enabled) << std::string(c.text, c.text + 0);
  }
}

TEST(RGUIMenuItemTest, EverySubItemIsSavedWhateverItsKeys) {
  // Sub-items that callers key with gaps or below 0 are all written, in key
  // order, and read back as 0 .. n-1.
  const struct {
    const char* name;
    // Each list is ascending, the order in which the map is walked, so position i in the list
    // matches loaded key i. The largest int is included, so saving must not depend on counting
    // through the keys.
    std::vector<int> keys;
  } cases[] = {{"gap", {0, 5}},
               {"no zero", {2}},
               {"negative first", {-1, 0, 1}},
               {"far apart", {3, 100, 2147483647}},
               {"dense", {0, 1, 2}}};
  for (const auto& c : cases) {
    RGUIMenuItem root = Item(u"Root", 1);
    for (int key : c.keys) {
      root.subItems[key] = Item(u"Sub", key);
      // The nested key 7 comes back as 0, which shows that the renumbering holds at deeper levels
      // too.
      root.subItems[key].subItems[7] = Item(u"Deep", -key);
    }
    std::unique_ptr<RXMLTag> tag(root.SaveXml());
    ASSERT_EQ(tag->GetChildCount(), c.keys.size()) << c.name;
    RGUIMenuItem loaded;
    loaded.LoadXml(tag.get(), nullptr);
    ASSERT_EQ(loaded.subItems.size(), c.keys.size()) << c.name;
    int index = 0;
    for (int key : c.keys) {
      const RGUIMenuItem& sub = loaded.subItems.at(index++);
      EXPECT_EQ(sub.iCommand, key) << c.name;
      ASSERT_EQ(sub.subItems.size(), 1u) << c.name;
      EXPECT_EQ(sub.subItems.at(0).iCommand, -key) << c.name;
    }
  }
}

}  // namespace
