#pragma once
// RXMLAttributePick: the texts of a fixed list of attribute names in a
// tag, found in one pass over the tag's attributes instead of a look-up
// by name for each. For element readers that ask for many names of every
// element of a large file (a map node asks for over thirty). A name is
// matched as the tag's look-up by name matches it (the map's key, whole),
// so each text found is the one RXMLTag::GetAttribute gives. Made once
// (a static of the reader), then read-only: any thread. The texts found
// hold while the tag's attributes are not changed. Names must be distinct
// and shorter than kMaxName units; a longer one is never found.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/RXMLTag.h"
#include "foundation/RXMLUnits.h"

template <size_t K>
class RXMLAttributePick {
 public:
  static constexpr size_t kMaxName = 48;
  using Names = std::array<std::u16string_view, K>;
  using Texts = std::array<const std::u16string*, K>;

  explicit RXMLAttributePick(const Names& names) : m_names(names) {
    static_assert(K < 256, "indexes are bytes");
    // The names' indexes grouped by length: an attribute is compared only
    // with the names of its own length, mostly none or a few.
    std::array<uint8_t, kMaxName + 1> count{};
    for (const std::u16string_view name : m_names)
      if (name.size() < kMaxName) ++count[name.size()];
    uint8_t at = 0;
    for (size_t length = 0; length < kMaxName; ++length) {
      m_first[length] = at;
      at = static_cast<uint8_t>(at + count[length]);
    }
    m_first[kMaxName] = at;
    std::array<uint8_t, kMaxName + 1> next = m_first;
    for (size_t i = 0; i < K; ++i)
      if (m_names[i].size() < kMaxName) m_order[next[m_names[i].size()]++] = static_cast<uint8_t>(i);
  }

  // texts[i]: the text of names[i] in `tag`, or null when it has none.
  void Find(const RXMLTag& tag, Texts& texts) const {
    texts.fill(nullptr);
    for (const auto& entry : tag.GetAttributes()) {
      const std::u16string& key = entry.first;
      const size_t size = key.size();
      if (size >= kMaxName) continue;
      for (uint8_t at = m_first[size]; at < m_first[size + 1]; ++at) {
        const uint8_t i = m_order[at];
        if (RXMLUnits::SameUnits(key.data(), m_names[i].data(), size)) {
          texts[i] = &entry.second.value;
          break;
        }
      }
    }
  }

 private:
  Names m_names;
  // m_order[m_first[n] .. m_first[n + 1]): the indexes of the names of n units.
  std::array<uint8_t, kMaxName + 1> m_first{};
  std::array<uint8_t, K> m_order{};
};
