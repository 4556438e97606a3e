// The one-pass key finder answers as the tag's own look-up for every key
// of its list, whatever else the tag holds: neighbours that share a prefix,
// keys before the first and after the last, attributes set out of order,
// and names folded to lower case.
#include "gui/core/RGUIControlXmlKeys.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"

namespace {

constexpr std::u16string_view kKeys[] = {
    u"bUseDPI", u"contentAlignH", u"contentAlignV", u"iHeight", u"iWidth", u"sHiddenInfo",
};
using Keys = RGUIControlXmlKeys<std::size(kKeys)>;
static_assert(Keys::IsOrdered(kKeys));

// Names around the list's: prefixes, extensions, other cases, the ends.
const std::u16string kDecoys[] = {
    u"A",          u"bUseDP",       u"bUseDPIx",  u"bUseDpi", u"contentAlign",
    u"contentAlignHV", u"iHeigh",   u"iWidth0",   u"IWidth",  u"sHiddenInfo ",
    u"zzz",        u"ctControlType", u"iRelativeX", u"\u00e9t\u00e9",
};

void ExpectSameAsLookUp(const RXMLTag& tag) {
  const Keys keys(tag, kKeys);
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    const std::u16string* expected = tag.GetAttribute(kKeys[i]);
    ASSERT_EQ(keys.Has(i), expected != nullptr) << i;
    if (expected) {
      EXPECT_EQ(*keys.Get(i), *expected) << i;
    }
    EXPECT_EQ(keys.GetBool(i, true), tag.GetAttributeBool(kKeys[i], true)) << i;
    EXPECT_EQ(keys.GetInt(i, -7), tag.GetAttributeInt(kKeys[i], -7)) << i;
  }
}

TEST(RGUIControlXmlKeysTest, FindsWhatTheTagsLookUpFinds) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
  };
  const Case cases[] = {
      {"no attributes", {}},
      {"only decoys", {{u"A", u"1"}, {u"bUseDP", u"1"}, {u"zzz", u"3"}}},
      {"all keys, reversed", {{u"sHiddenInfo", u"hi"}, {u"iWidth", u"12.5"},
                              {u"iHeight", u"3"}, {u"contentAlignV", u"2"},
                              {u"contentAlignH", u"1"}, {u"bUseDPI", u"1"}}},
      {"first and last among neighbours",
       {{u"bUseDPIx", u"0"}, {u"bUseDPI", u"true"}, {u"sHiddenInfo ", u"x"},
        {u"sHiddenInfo", u""}, {u"zzz", u"9"}}},
      {"prefixes only", {{u"contentAlign", u"1"}, {u"iHeigh", u"1"}, {u"iWidth0", u"1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RXMLTag tag(u"Control");
    for (const auto& [name, value] : c.attributes) tag.SetAttribute(name, value);
    ExpectSameAsLookUp(tag);
  }
}

// Random tags of keys and decoys, some folded to lower case, against the
// tag's own look-up.
TEST(RGUIControlXmlKeysTest, RandomTagsAnswerAsTheLookUp) {
  std::mt19937 random(77);
  std::vector<std::u16string> pool(std::begin(kDecoys), std::end(kDecoys));
  for (std::u16string_view key : kKeys) pool.emplace_back(key);
  for (int round = 0; round < 500; ++round) {
    RXMLTag tag(u"Control");
    const size_t count = random() % (pool.size() + 1);
    for (size_t i = 0; i < count; ++i) {
      const std::u16string& name = pool[random() % pool.size()];
      tag.SetAttribute(name, std::u16string(1, static_cast<char16_t>(u'0' + random() % 3)));
    }
    if (random() % 4 == 0) tag.LowerCaseNames();
    ExpectSameAsLookUp(tag);
    if (HasFailure()) return;
  }
}

}  // namespace
