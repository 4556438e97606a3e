#pragma once
// RGUIControlXmlKeys: the values a tag holds for a fixed list of attribute
// keys, found in one pass over its attributes. A control's element names
// most of the keys its reader asks for only when they differ from their
// defaults, so a search per key mostly searches for nothing; the tag's
// attributes and the list are both in UTF-16 code-unit order, and one walk
// through both finds every key the tag holds. For the controls' XML
// readers; the caller's thread; the values point into the tag and live as
// long as it stays unchanged. Failures cannot occur.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/RXMLTag.h"

template <size_t N>
class RGUIControlXmlKeys {
 public:
  // `keys` in code-unit order (std::u16string_view's own), each once.
  RGUIControlXmlKeys(const RXMLTag& tag, const std::u16string_view (&keys)[N])
      : m_tag(tag), m_keys(keys) {
    size_t k = 0;
    for (const auto& entry : tag.GetAttributes()) {
      const std::u16string_view name = entry.first;
      while (k < N && keys[k] < name) ++k;
      if (k == N) break;
      if (keys[k] == name) m_values[k++] = &entry.second.value;
    }
  }
  // The value under the key at `index` of the list, or null when absent.
  const std::u16string* Get(size_t index) const { return m_values[index]; }
  bool Has(size_t index) const { return m_values[index] != nullptr; }
  // The tag's typed readers for a key it holds, the fallback otherwise.
  bool GetBool(size_t index, bool fallback) const {
    return Has(index) ? m_tag.GetAttributeBool(m_keys[index], fallback) : fallback;
  }
  int GetInt(size_t index, int fallback) const {
    return Has(index) ? m_tag.GetAttributeInt(m_keys[index], fallback) : fallback;
  }
  RColorRGBA GetColor(size_t index, const RColorRGBA& fallback) const {
    return Has(index) ? m_tag.GetAttributeColor(m_keys[index], fallback) : fallback;
  }

  // For a static_assert on a key list.
  static constexpr bool IsOrdered(const std::u16string_view (&keys)[N]) {
    return std::adjacent_find(keys, keys + N, [](std::u16string_view a, std::u16string_view b) {
             return !(a < b);
           }) == keys + N;
  }

 private:
  const RXMLTag& m_tag;
  const std::u16string_view (&m_keys)[N];
  const std::u16string* m_values[N] = {};
};
