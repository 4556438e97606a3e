#include "foundation/RXMLTag.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <utility>

#include "foundation/RCrypt.h"
#include "foundation/RDecimalText.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLUnits.h"

// ---- Attribute map ----

namespace {

// Attributes of dropped tags, their strings' storage kept, for the tags
// built next on the same thread: a writer builds and drops an element per
// node of a map, and would otherwise allocate every name and value anew.
// Bounded in count and in the storage each keeps.
constexpr size_t kSpareLimit = 1024;
constexpr size_t kSpareUnits = 64;
// Trivially destructible: still readable while and after the pool goes
// with its thread, when a tag held elsewhere may be dropped too.
thread_local bool tSparesGone = false;
struct SpareAttributes {
  std::vector<RXMLAttribute> items;
  ~SpareAttributes() { tSparesGone = true; }
};
thread_local SpareAttributes tSpares;

void KeepSpares(std::vector<RXMLAttribute>& entries) {
  if (entries.empty() || tSparesGone) return;
  std::vector<RXMLAttribute>& spares = tSpares.items;
  if (spares.capacity() == 0) spares.reserve(kSpareLimit);
  for (RXMLAttribute& entry : entries) {
    if (spares.size() >= kSpareLimit) break;
    if (entry.name.capacity() > kSpareUnits || entry.value.capacity() > kSpareUnits) continue;
    spares.push_back(std::move(entry));
  }
}

// The texts of dropped packed maps, their storage kept for the maps packed
// next on the same thread. A format of many runs packs a few texts of
// megabytes; freed, they lie at the top of the heap, which the C library
// gives back to the system, so that every page of the next save's texts
// would be taken fresh (a fault each). Only long texts are kept (malloc
// reuses short ones well), and few of them, within a bound of storage; a
// map takes one only when its own text has to grow.
constexpr size_t kPackedSpareLimit = 4;
constexpr size_t kPackedSpareMinUnits = 4096;
constexpr size_t kPackedSpareUnits = size_t{8} << 20;
thread_local bool tPackedSparesGone = false;
struct SparePackedTexts {
  std::vector<std::u16string> items;
  size_t units = 0;
  ~SparePackedTexts() { tPackedSparesGone = true; }
};
thread_local SparePackedTexts tPackedSpares;

void KeepPackedText(std::u16string& text) {
  const size_t capacity = text.capacity();
  if (capacity < kPackedSpareMinUnits || capacity > kPackedSpareUnits || tPackedSparesGone)
    return;
  SparePackedTexts& spares = tPackedSpares;
  // Room made by dropping smaller spares: the largest serve the most.
  while (spares.units + capacity > kPackedSpareUnits || spares.items.size() >= kPackedSpareLimit) {
    auto smallest = std::min_element(
        spares.items.begin(), spares.items.end(),
        [](const std::u16string& a, const std::u16string& b) { return a.capacity() < b.capacity(); });
    if (smallest == spares.items.end() || smallest->capacity() >= capacity) return;
    spares.units -= smallest->capacity();
    spares.items.erase(smallest);
  }
  text.clear();
  spares.units += capacity;
  spares.items.push_back(std::move(text));
}

// Makes room for `more` units in `text` from a spare, once the text is
// long and has to grow: the smallest spare with more room than the text
// would grow to by itself. Short texts (most maps hold a run or two) take
// none, so that no small tag holds on to a large spare.
void GrowPackedText(std::u16string& text, size_t more) {
  const size_t needed = text.size() + more;
  if (needed <= text.capacity() || text.capacity() < kPackedSpareMinUnits || tPackedSparesGone)
    return;
  SparePackedTexts& spares = tPackedSpares;
  const size_t enough = std::max(needed, 2 * text.capacity());
  auto best = spares.items.end();
  for (auto it = spares.items.begin(); it != spares.items.end(); ++it) {
    if (it->capacity() >= enough && (best == spares.items.end() || it->capacity() < best->capacity()))
      best = it;
  }
  if (best == spares.items.end()) return;
  std::u16string spare = std::move(*best);
  spares.units -= spare.capacity();
  spares.items.erase(best);
  spare.assign(text);
  text.swap(spare);
  KeepPackedText(spare);
}

}  // namespace

void RXMLAttributeMap::KeepStorage() {
  if (m_packed && !m_entries.empty()) KeepPackedText(m_entries.front().value);
  KeepSpares(m_entries);
}

RXMLAttributeMap::~RXMLAttributeMap() { KeepStorage(); }

RXMLAttributeMap& RXMLAttributeMap::operator=(RXMLAttributeMap&& other) noexcept {
  if (this == &other) return *this;
  clear();
  m_entries = std::move(other.m_entries);
  other.m_entries.clear();
  m_unsorted = std::exchange(other.m_unsorted, false);
  m_packed = std::exchange(other.m_packed, false);
  m_packedCount = std::exchange(other.m_packedCount, 0);
  m_keys = std::move(other.m_keys);
  m_names = std::exchange(other.m_names, NameIndex{});
  return *this;
}

void RXMLAttributeMap::clear() {
  KeepStorage();
  m_entries.clear();
  m_unsorted = false;
  m_packed = false;
  m_packedCount = 0;
  m_keys.reset();
  m_names = NameIndex{};
}

namespace {

// A key's two bits in a map's name index (of 128: one word for each of
// the two halves), from its length, its first four and its last four
// units. Names that differ only in between share their bits, which costs
// their look-ups a search, never a wrong answer.
[[gnu::always_inline]] inline RXMLAttributeMap::NameIndex BitsOf(std::u16string_view key) {
  const size_t size = key.size();
  uint64_t head = 0;
  uint64_t tail = 0;
  if (size >= 4) {
    std::memcpy(&head, key.data(), sizeof head);
    std::memcpy(&tail, key.data() + size - 4, sizeof tail);
  } else {
    for (size_t k = 0; k < size; ++k) head |= static_cast<uint64_t>(key[k]) << (16 * k);
  }
  const uint64_t mixed = (head ^ std::rotl(tail, 23) ^ size) * 0x9E3779B97F4A7C15ull;
  const unsigned first = static_cast<unsigned>(mixed >> 58);
  const unsigned second = static_cast<unsigned>(mixed >> 52) & 63u;
  RXMLAttributeMap::NameIndex bits;
  bits.bits[0] = uint64_t{1} << first;
  bits.bits[1] = uint64_t{1} << second;
  return bits;
}

[[gnu::always_inline]] inline bool MayHold(const RXMLAttributeMap::NameIndex& index,
                                           std::u16string_view key) {
  const RXMLAttributeMap::NameIndex bits = BitsOf(key);
  return (index.bits[0] & bits.bits[0]) != 0 && (index.bits[1] & bits.bits[1]) != 0;
}

}  // namespace

void RXMLAttributeMap::Mark(std::u16string_view key) {
  const NameIndex bits = BitsOf(key);
  m_names.bits[0] |= bits.bits[0];
  m_names.bits[1] |= bits.bits[1];
  // A name from elsewhere than the reader.
  m_names.read = false;
}

void RXMLAttributeMap::Reindex() {
  m_names = NameIndex{};
  for (size_t i = 0; i < m_entries.size(); ++i) Mark(KeyAt(i));
}

namespace {

// A name's first four units packed so that integers order as the names do
// (a shorter name pads with 0): most comparisons of attribute names, which
// share few leading units, end at this one integer comparison.
[[gnu::always_inline]] inline uint64_t PackedPrefix(std::u16string_view name) {
  static_assert(std::endian::native == std::endian::little);
  if (name.size() >= 4) {
    // One load: the first unit lands lowest, so the four are reversed.
    uint64_t units;
    std::memcpy(&units, name.data(), sizeof units);
    return (units << 48) | ((units & 0xFFFF0000u) << 16) | ((units >> 16) & 0xFFFF0000u) |
           (units >> 48);
  }
  uint64_t prefix = 0;
  for (size_t k = 0; k < 4; ++k) prefix = (prefix << 16) | (k < name.size() ? name[k] : 0);
  return prefix;
}

}  // namespace

size_t RXMLAttributeMap::LowerBound(std::u16string_view key) const {
  const uint64_t keyPrefix = PackedPrefix(key);
  size_t low = 0;
  size_t high = m_entries.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const std::u16string_view probe(KeyAt(mid));
    const uint64_t probePrefix = PackedPrefix(probe);
    const bool before = probePrefix != keyPrefix ? probePrefix < keyPrefix : probe < key;
    if (before) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

namespace {

// Where a name was last found, by the address of the name's text and the
// size of the map: a reader asks every element of a kind for the same
// names, given as the same literals, so the position found in one element
// is most often the position in the next. A guess is checked before use.
struct FindHint {
  const char16_t* key;
  uint32_t size;
  uint32_t index;
};
// Room for the names of every element kind of a map (a node, its wrappers,
// their text boxes, its lines) at each of their sizes: with fewer places the
// kinds evict each other's hints and most look-ups search again. Two
// places a set: two names that meet in one set (a few in a map do) keep
// both their hints instead of searching again at every look-up.
struct FindHintSet {
  FindHint way[2];
};
constexpr size_t kFindHintBits = 11;
thread_local std::array<FindHintSet, size_t{1} << kFindHintBits> tFindHints{};

FindHintSet& HintsFor(std::u16string_view key, size_t size) {
  const uint64_t mixed =
      (reinterpret_cast<uintptr_t>(key.data()) ^ (static_cast<uint64_t>(size) << 40)) *
      0x9E3779B97F4A7C15ull;
  return tFindHints[mixed >> (64 - kFindHintBits)];
}

// Inlined: each attribute look-up and each search for a child by name
// compares one.
[[gnu::always_inline]] inline bool SameText(const std::u16string& a, std::u16string_view b) {
  return a.size() == b.size() && RXMLUnits::SameUnits(a.data(), b.data(), b.size());
}

// The rare comparison past equal prefixes, out of line: the look-up that
// inlines Before then makes no call on its usual way.
[[gnu::noinline]] bool LessPastPrefix(std::u16string_view a, std::u16string_view b) {
  return a < b;
}

// Inlined: the sort's check of every read tag and each look-up of an
// absent name make two calls of it a name.
[[gnu::always_inline]] inline bool Before(std::u16string_view a, std::u16string_view b) {
  const uint64_t pa = PackedPrefix(a);
  const uint64_t pb = PackedPrefix(b);
  return pa != pb ? pa < pb : LessPastPrefix(a, b);
}

}  // namespace

RXMLAttribute* RXMLAttributeMap::Find(std::u16string_view key) {
  // The search apart and left by a jump, so that the usual way below saves
  // no registers and makes no call.
  static constexpr auto search = [](RXMLAttributeMap* map, std::u16string_view key)
      __attribute__((noinline)) -> RXMLAttribute* {
    map->Settle();
    const size_t count = map->m_entries.size();
    const size_t at = map->LowerBound(key);
    const FindHint found{key.data(), static_cast<uint32_t>(count), static_cast<uint32_t>(at)};
    FindHint* way = HintsFor(key, count).way;
    // The key's own place is refreshed; a new key takes the first place
    // and moves the older one on.
    if (way[0].key == key.data() && way[0].size == count) {
      way[0] = found;
    } else if (way[1].key == key.data() && way[1].size == count) {
      way[1] = found;
    } else {
      way[1] = way[0];
      way[0] = found;
    }
    return at < count && SameText(map->KeyAt(at), key) ? &map->m_entries[at] : nullptr;
  };
  // A key the hint places between its neighbours is absent.
  auto absent = [](RXMLAttributeMap* map, std::u16string_view key, size_t at)
      __attribute__((noinline)) -> RXMLAttribute* {
    const size_t count = map->m_entries.size();
    if ((at == 0 || Before(map->KeyAt(at - 1), key)) &&
        (at == count || Before(key, map->KeyAt(at))))
      return nullptr;
    return search(map, key);
  };
  const size_t count = m_entries.size();
  // A hint holds where the key stood, or would stand, in a map like this:
  // its own entry there, or its neighbours on either side of it. A key
  // not at its place is mostly absent: without its bits in the name index
  // it is, and the neighbours need no look.
  if (!m_unsorted) {
    for (const FindHint& hint : HintsFor(key, count).way) {
      if (hint.key != key.data() || hint.size != count) continue;
      const size_t at = hint.index;
      if (at < count && SameText(KeyAt(at), key)) return &m_entries[at];
      if (!MayHold(m_names, key)) return nullptr;
      return absent(this, key, at);
    }
  }
  if (!MayHold(m_names, key)) return nullptr;
  return search(this, key);
}

const RXMLAttribute* RXMLAttributeMap::Find(std::u16string_view key) const {
  return const_cast<RXMLAttributeMap*>(this)->Find(key);
}

void RXMLAttributeMap::Set(std::u16string_view key, std::u16string value) {
  if (RXMLAttribute* entry = Place(key)) {
    entry->value = std::move(value);
    return;
  }
  SetInFoldedMap(key, std::move(value));
}

void RXMLAttributeMap::SetText(std::u16string_view key, std::u16string_view value) {
  if (RXMLAttribute* entry = Place(key)) {
    entry->value.assign(value);
    return;
  }
  SetInFoldedMap(key, std::u16string(value));
}

RXMLAttribute* RXMLAttributeMap::Place(std::u16string_view key) {
  if (m_keys) return nullptr;
  if (m_packed) Unpack();
  // In key order, or already waiting for the sort: at the end, without a
  // search. Of equal keys the sort keeps the later, which replaces.
  if (!m_unsorted && !m_entries.empty() && !(std::u16string_view(m_entries.back().name) < key)) {
    const size_t at = LowerBound(key);
    if (at < m_entries.size() && m_entries[at].name == key) return &m_entries[at];
    m_unsorted = true;
  }
  Mark(key);
  // Tags built attribute by attribute mostly get several.
  if (m_entries.capacity() == 0) m_entries.reserve(8);
  if (!tSparesGone && !tSpares.items.empty()) {
    RXMLAttribute& entry = m_entries.emplace_back(std::move(tSpares.items.back()));
    tSpares.items.pop_back();
    entry.name.assign(key);
    entry.value.clear();
    return &entry;
  }
  RXMLAttribute& entry = m_entries.emplace_back();
  entry.name.assign(key);
  return &entry;
}

void RXMLAttributeMap::SetInFoldedMap(std::u16string_view key, std::u16string value) {
  // A folded map keeps its entries' written names: set in place.
  size_t at = LowerBound(key);
  if (at < m_entries.size() && KeyAt(at) == key) {
    m_entries[at].value = std::move(value);
    return;
  }
  Mark(key);
  const auto where = static_cast<std::ptrdiff_t>(at);
  m_entries.insert(m_entries.begin() + where, RXMLAttribute{std::u16string(key), std::move(value)});
  m_keys->insert(m_keys->begin() + where, std::u16string(key));
}

namespace {

// Sorts by key, keeping of equal keys only the one that came last.
template <typename Item, typename KeyOf>
void SortUnique(std::vector<Item>& items, KeyOf keyOf) {
  auto before = [&keyOf](const Item& a, const Item& b) { return Before(keyOf(a), keyOf(b)); };
  // Files in the writer's form list their attributes sorted already.
  bool sortedUnique = true;
  for (size_t i = 1; i < items.size() && sortedUnique; ++i) {
    sortedUnique = before(items[i - 1], items[i]);
  }
  if (sortedUnique) return;
  if (items.size() <= 16) {
    // A tag's few attributes: an insertion sort, stable and without a buffer.
    for (size_t i = 1; i < items.size(); ++i) {
      size_t j = i;
      while (j > 0 && before(items[i], items[j - 1])) --j;
      if (j != i)
        std::rotate(items.begin() + static_cast<std::ptrdiff_t>(j),
                    items.begin() + static_cast<std::ptrdiff_t>(i),
                    items.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  } else {
    std::stable_sort(items.begin(), items.end(), before);
  }
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i + 1 < items.size() && keyOf(items[i + 1]) == keyOf(items[i])) continue;
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
}

const std::u16string& NameOf(const RXMLAttribute& attribute) { return attribute.name; }

}  // namespace

void RXMLAttributeMap::SetOrdered(std::u16string_view key, std::u16string_view value) {
  // Each length takes one unit; a folded map keeps keys apart from names.
  constexpr size_t kMaxPacked = 0xFFFF;
  if (!m_keys && key.size() <= kMaxPacked && value.size() <= kMaxPacked) {
    const bool start = !m_packed && m_entries.empty();
    if (start || (m_packed && !m_entries.empty() && Before(m_entries.front().name, key))) {
      if (start) {
        m_entries.emplace_back();
        m_packed = true;
        m_unsorted = true;
        m_names.bits[0] = m_names.bits[1] = ~uint64_t{0};
        m_names.read = false;
      }
      RXMLAttribute& record = m_entries.front();
      const size_t units = 2 + key.size() + value.size();
      GrowPackedText(record.value, units);
      // A run's entry made whole and appended at once.
      char16_t entry[32];
      if (units <= std::size(entry)) {
        entry[0] = static_cast<char16_t>(key.size());
        std::char_traits<char16_t>::copy(entry + 1, key.data(), key.size());
        entry[1 + key.size()] = static_cast<char16_t>(value.size());
        std::char_traits<char16_t>::copy(entry + 2 + key.size(), value.data(), value.size());
        record.value.append(entry, units);
      } else {
        record.value.push_back(static_cast<char16_t>(key.size()));
        record.value.append(key);
        record.value.push_back(static_cast<char16_t>(value.size()));
        record.value.append(value);
      }
      record.name.assign(key);
      ++m_packedCount;
      return;
    }
  }
  Unpack();
  SetText(key, value);
}

void RXMLAttributeMap::Unpack() const {
  if (!m_packed) return;
  m_packed = false;
  m_unsorted = false;
  m_names = NameIndex{};
  const uint32_t count = m_packedCount;
  m_packedCount = 0;
  if (m_entries.empty()) return;
  std::u16string packed = std::move(m_entries.front().value);
  m_entries.clear();
  m_entries.reserve(count);
  for (const char16_t* at = packed.data(); at < packed.data() + packed.size();) {
    const std::u16string_view name(at + 1, *at);
    at += 1 + name.size();
    const std::u16string_view text(at + 1, *at);
    at += 1 + text.size();
    m_entries.push_back(RXMLAttribute{std::u16string(name), std::u16string(text)});
    const NameIndex bits = BitsOf(name);
    m_names.bits[0] |= bits.bits[0];
    m_names.bits[1] |= bits.bits[1];
  }
  KeepPackedText(packed);
}

void RXMLAttributeMap::AssignCopy(const RXMLAttributeMap& other) {
  if (other.m_packed) {
    clear();
    m_entries = other.m_entries;
    m_unsorted = true;
    m_packed = true;
    m_packedCount = other.m_packedCount;
    m_names = other.m_names;
    return;
  }
  std::vector<RXMLAttribute> entries;
  entries.reserve(other.size());
  for (const auto& entry : other) entries.push_back(entry.second);
  Assign(std::move(entries));
}

void RXMLAttributeMap::KeyOrder(std::vector<uint32_t>& order) const {
  Unpack();
  order.clear();
  const size_t count = m_entries.size();
  if (!m_unsorted) {
    for (size_t i = 0; i < count; ++i) order.push_back(static_cast<uint32_t>(i));
    return;
  }
  // Sorted as positions, so that no entry moves; of equal names the stable
  // order puts the latest set last, and that one is kept. Each position
  // carries its name's first four units packed so that integers order as
  // the names do: most comparisons end there. The position itself breaks
  // ties, which keeps the sort stable.
  struct Position {
    uint64_t prefix;
    uint32_t index;
  };
  thread_local std::vector<Position> positions;
  positions.resize(count);
  for (size_t i = 0; i < count; ++i) {
    positions[i] = {PackedPrefix(m_entries[i].name), static_cast<uint32_t>(i)};
  }
  std::sort(positions.begin(), positions.end(), [this](const Position& a, const Position& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int order = m_entries[a.index].name.compare(m_entries[b.index].name);
    return order != 0 ? order < 0 : a.index < b.index;
  });
  for (size_t i = 0; i < count; ++i) {
    const Position& at = positions[i];
    if (i + 1 < count && positions[i + 1].prefix == at.prefix &&
        m_entries[positions[i + 1].index].name == m_entries[at.index].name)
      continue;
    order.push_back(at.index);
  }
}

void RXMLAttributeMap::SettleNow() const {
  if (m_packed) {
    Unpack();
    return;
  }
  thread_local std::vector<uint32_t> order;
  KeyOrder(order);
  // Through a kept buffer and back, so the block keeps its storage and
  // nothing is allocated.
  thread_local std::vector<RXMLAttribute> sorted;
  sorted.clear();
  sorted.reserve(order.size());
  for (const uint32_t index : order) sorted.push_back(std::move(m_entries[index]));
  m_entries.resize(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) m_entries[i] = std::move(sorted[i]);
  sorted.clear();
  m_unsorted = false;
}

void RXMLAttributeMap::Assign(std::vector<value_type>&& entries) {
  SortUnique(entries, [](const value_type& entry) -> const std::u16string& { return entry.first; });
  clear();
  m_entries.reserve(entries.size());
  bool ownKeys = false;
  for (value_type& entry : entries) {
    ownKeys = ownKeys || entry.first != entry.second.name;
    m_entries.push_back(std::move(entry.second));
  }
  if (ownKeys) {
    m_keys = std::make_unique<std::vector<std::u16string>>();
    m_keys->reserve(entries.size());
    for (value_type& entry : entries) m_keys->push_back(std::move(entry.first));
  }
  Reindex();
}

void RXMLAttributeMap::Assign(std::vector<RXMLAttribute>&& attributes) {
  SortUnique(attributes, NameOf);
  clear();
  m_entries = std::move(attributes);
  m_entries.shrink_to_fit();
  Reindex();
}

void RXMLAttributeMap::Adopt(std::vector<RXMLAttribute>&& attributes, bool sorted,
                             const NameIndex* names, bool namesRead) {
  if (!sorted) SortUnique(attributes, NameOf);
  // The reader's tags come here empty (their blocks taken): nothing to
  // keep or free, only the flags to reset.
  if (!m_entries.empty() || m_keys) {
    clear();
  } else {
    m_unsorted = false;
    m_packed = false;
    m_packedCount = 0;
  }
  m_entries = std::move(attributes);
  if (names != nullptr) {
    m_names = *names;
  } else {
    Reindex();
  }
  m_names.read = namesRead;
}

std::vector<RXMLAttribute> RXMLAttributeMap::TakeEntries(NameIndex* names) {
  Settle();
  if (names != nullptr) *names = m_names;
  std::vector<RXMLAttribute> entries = std::move(m_entries);
  // Folded keys order the block their way; the names order it here, and
  // the index, which holds the keys, is made for the names.
  if (m_keys) {
    SortUnique(entries, NameOf);
    if (names != nullptr) {
      // Folding came after the reader.
      *names = NameIndex{};
      for (const RXMLAttribute& entry : entries) {
        const NameIndex bits = BitsOf(entry.name);
        names->bits[0] |= bits.bits[0];
        names->bits[1] |= bits.bits[1];
      }
    }
  }
  m_entries.clear();
  m_unsorted = false;
  m_keys.reset();
  m_names = NameIndex{};
  return entries;
}

std::vector<RXMLAttributeMap::value_type> RXMLAttributeMap::Release() {
  Settle();
  std::vector<value_type> entries;
  entries.reserve(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) {
    std::u16string key = m_keys ? std::move((*m_keys)[i]) : m_entries[i].name;
    entries.emplace_back(std::move(key), std::move(m_entries[i]));
  }
  clear();
  return entries;
}

// ---- Tag ----

RXMLTag::RXMLTag() = default;

RXMLTag::RXMLTag(const std::u16string& name) : m_name(name) {}

RXMLTag::RXMLTag(const std::u16string& name, const std::u16string& value)
    : m_name(name), m_value(value) {}

RXMLTag::RXMLTag(const RXMLTag& other) : RUndoRedoData() { *this = other; }

RXMLTag& RXMLTag::operator=(const RXMLTag& other) {
  if (this == &other) return *this;
  // Copy everything before letting go of the old subtree: the source may
  // live inside it.
  std::vector<RXMLTag*> children;
  children.reserve(other.m_children.size());
  for (const RXMLTag* child : other.m_children) {
    RXMLTag* copy = new RXMLTag();
    *copy = *child;
    copy->m_parent = this;
    copy->m_index = static_cast<uint32_t>(children.size());
    children.push_back(copy);
  }
  AttributeMap attributes;
  attributes.AssignCopy(other.m_attributes);
  std::u16string name = other.m_name;
  std::u16string value = other.m_value;
  const bool escape = other.m_escape;
  const bool emptyElement = other.m_emptyElement;

  ClearChildren();
  m_children = std::move(children);
  m_attributes = std::move(attributes);
  m_name = std::move(name);
  m_value = std::move(value);
  m_escape = escape;
  m_emptyElement = emptyElement;
  return *this;
}

RXMLTag::~RXMLTag() { ClearChildren(); }

// ---- Children ----

bool RXMLTag::AcceptsChild(const RXMLTag* tag) const {
  if (tag == nullptr || tag->m_parent != nullptr || tag->m_document != nullptr) return false;
  // Adding this tag or one of its ancestors would make a cycle.
  for (const RXMLTag* up = this; up != nullptr; up = up->m_parent) {
    if (up == tag) return false;
  }
  return true;
}

void RXMLTag::Renumber(uint32_t from) {
  for (size_t i = from; i < m_children.size(); ++i) {
    m_children[i]->m_index = static_cast<uint32_t>(i);
  }
}

RXMLTag* RXMLTag::AddChild(RXMLTag* tag) {
  if (!AcceptsChild(tag)) return nullptr;
  tag->m_parent = this;
  tag->m_index = static_cast<uint32_t>(m_children.size());
  m_children.push_back(tag);
  return tag;
}

RXMLTag* RXMLTag::AddNewChild(const std::u16string& name) {
  // A new tag can be no ancestor: no walk up the tree, which made building
  // a deep chain quadratic.
  auto* tag = new RXMLTag(name);
  tag->m_parent = this;
  tag->m_index = static_cast<uint32_t>(m_children.size());
  m_children.push_back(tag);
  return tag;
}

RXMLTag* RXMLTag::AddNewChildWithValue(const std::u16string& name, const std::u16string& value) {
  return AddChild(new RXMLTag(name, value));
}

RXMLTag* RXMLTag::InsertChildAt(RXMLTag* tag, uint32_t index) {
  if (!AcceptsChild(tag)) return nullptr;
  if (index >= m_children.size()) return AddChild(tag);
  tag->m_parent = this;
  m_children.insert(m_children.begin() + index, tag);
  Renumber(index);
  return tag;
}

RXMLTag* RXMLTag::InsertNewChildAt(const std::u16string& name, const std::u16string& value,
                                   uint32_t index) {
  return InsertChildAt(new RXMLTag(name, value), index);
}

bool RXMLTag::RemoveChild(RXMLTag* tag) {
  if (tag == nullptr || tag->m_parent != this) return false;
  const uint32_t index = tag->m_index;
  if (index >= m_children.size() || m_children[index] != tag) return false;
  m_children.erase(m_children.begin() + index);
  Renumber(index);
  // Cleared so that a detached tag can be attached elsewhere and never
  // reaches back into a parent that may be gone.
  tag->m_parent = nullptr;
  return true;
}

bool RXMLTag::DeleteChild(RXMLTag* tag) {
  if (!RemoveChild(tag)) return false;
  delete tag;
  return true;
}

bool RXMLTag::DeleteChildAt(uint32_t index) {
  return index < m_children.size() && DeleteChild(m_children[index]);
}

bool RXMLTag::SwapChildren(uint32_t i, uint32_t j) {
  if (i >= m_children.size() || j >= m_children.size()) return false;
  std::swap(m_children[i], m_children[j]);
  m_children[i]->m_index = i;
  m_children[j]->m_index = j;
  return true;
}

void RXMLTag::ClearChildren() {
  for (RXMLTag* child : m_children) delete child;
  m_children.clear();
}

RXMLTag* RXMLTag::GetChildAt(uint32_t index) const {
  return index < m_children.size() ? m_children[index] : nullptr;
}

RXMLTag* RXMLTag::GetLastChild() const {
  return m_children.empty() ? nullptr : m_children.back();
}

// ---- Searches ----

RXMLTag* RXMLTag::FindChild(std::u16string_view name, uint32_t n) const {
  if (name.empty() || n == 0 || n > m_children.size()) return nullptr;
  uint32_t seen = 0;
  for (RXMLTag* child : m_children) {
    // A word at a time: the readers look for their children by name in
    // every element of a map.
    if (SameText(child->m_name, name) && ++seen == n) return child;
  }
  return nullptr;
}

RXMLTag* RXMLTag::FindChildByAttribute(std::u16string_view name, std::u16string_view attribute,
                                       std::u16string_view value) const {
  if (name.empty()) return nullptr;
  for (RXMLTag* child : m_children) {
    if (child->m_name != name) continue;
    const std::u16string* text = child->GetAttribute(attribute);
    if ((text ? std::u16string_view(*text) : std::u16string_view()) == value) return child;
  }
  return nullptr;
}

RXMLTag* RXMLTag::FindChildWithValue(std::u16string_view name,
                                     std::u16string_view value) const {
  if (name.empty()) return nullptr;
  for (RXMLTag* child : m_children) {
    if (child->m_name == name && child->m_value == value) return child;
  }
  return nullptr;
}

RXMLTag* RXMLTag::FindDescendantByAttribute(const std::u16string& name,
                                            const std::u16string& attribute,
                                            const std::u16string& value) const {
  if (RXMLTag* hit = FindChildByAttribute(name, attribute, value)) return hit;
  for (RXMLTag* child : m_children) {
    if (RXMLTag* hit = child->FindDescendantByAttribute(name, attribute, value)) return hit;
  }
  return nullptr;
}

RXMLTag* RXMLTag::FindDescendantWithValue(const std::u16string& name,
                                          const std::u16string& value) const {
  if (RXMLTag* hit = FindChildWithValue(name, value)) return hit;
  for (RXMLTag* child : m_children) {
    if (RXMLTag* hit = child->FindDescendantWithValue(name, value)) return hit;
  }
  return nullptr;
}

RXMLTag* RXMLTag::FindDescendantN(const std::u16string& name, uint32_t& counter, uint32_t n,
                                  const std::vector<std::u16string>* exclusions) {
  if (m_name == name && ++counter == n) return this;
  for (RXMLTag* child : m_children) {
    if (exclusions != nullptr &&
        std::find(exclusions->begin(), exclusions->end(), child->m_name) != exclusions->end()) {
      continue;
    }
    if (RXMLTag* hit = child->FindDescendantN(name, counter, n, nullptr)) return hit;
  }
  return nullptr;
}

uint32_t RXMLTag::CountChildren(std::u16string_view name) const {
  uint32_t count = 0;
  for (const RXMLTag* child : m_children) {
    if (child->m_name == name) ++count;
  }
  return count;
}

uint32_t RXMLTag::CountTagsRecursive() const {
  uint32_t count = 1;
  for (const RXMLTag* child : m_children) count += child->CountTagsRecursive();
  return count;
}

// ---- Attributes ----

bool RXMLTag::HasAttribute(std::u16string_view name) const {
  return m_attributes.count(name) != 0;
}

RXMLAttribute* RXMLTag::FindAttribute(std::u16string_view name) {
  return m_attributes.Find(name);
}

const RXMLAttribute* RXMLTag::FindAttribute(std::u16string_view name) const {
  return m_attributes.Find(name);
}

const std::u16string* RXMLTag::GetAttribute(std::u16string_view name) const {
  const RXMLAttribute* attribute = FindAttribute(name);
  return attribute ? &attribute->value : nullptr;
}

void RXMLTag::SetAttribute(std::u16string_view name, std::u16string text) {
  m_attributes.Set(name, std::move(text));
}

void RXMLTag::SetAttributeUTF8(std::u16string_view name, const std::string& utf8) {
  SetAttribute(name, RStringUtils::ToUTF16(utf8));
}

// ---- Typed accessors ----

namespace {

// A stored number's text as the narrow readers see it: ASCII kept, any
// other unit (never part of a number) as a byte that no reader takes.
class NumberText {
 public:
  explicit NumberText(const std::u16string& text) {
    if (text.size() > sizeof m_buffer) {
      m_long = RStringUtils::ToUTF8(text);
      m_view = m_long;
      return;
    }
    for (size_t i = 0; i < text.size(); ++i)
      m_buffer[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x80';
    m_view = std::string_view(m_buffer, text.size());
  }
  std::string_view View() const { return m_view; }

 private:
  char m_buffer[64];
  std::string m_long;
  std::string_view m_view;
};

// The first `count` comma-separated parts; missing parts are empty.
template <size_t N>
std::array<std::string_view, N> SplitParts(std::string_view text) {
  std::array<std::string_view, N> parts{};
  size_t pos = 0;
  for (size_t slot = 0; slot < N; ++slot) {
    const size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) {
      parts[slot] = text.substr(pos);
      break;
    }
    parts[slot] = text.substr(pos, comma - pos);
    pos = comma + 1;
  }
  return parts;
}

float ReadFloat(std::string_view text) {
  return RStringUtils::NarrowToFloat(RStringUtils::ToDouble(text));
}

// Exactly N whole numbers as RXMLTag::ReadPlainWholeNumber takes them,
// joined by single commas, into `values`: what the split and ReadFloat
// above give for such a text, without the narrow copy and the general
// reader. False for any other text, left to them.
template <size_t N>
bool ReadPlainWholeParts(std::u16string_view text, std::array<float, N>& values) {
  size_t from = 0;
  for (size_t i = 0; i < N; ++i) {
    const size_t comma = i + 1 < N ? text.find(u',', from) : text.size();
    if (comma == std::u16string_view::npos ||
        !RXMLTag::ReadPlainWholeNumber(text.substr(from, comma - from), values[i]))
      return false;
    from = comma + 1;
  }
  return true;
}

// Widened in place: appending the narrow range itself builds a temporary
// wide text first, on the heap past a few characters, for every number of
// a picture's points.
void AppendAscii(std::u16string& out, const char* begin, const char* end) {
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(end - begin));
  std::copy(begin, end, out.data() + at);
}

template <typename Integer>
void AppendInteger(std::u16string& out, Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  AppendAscii(out, buffer, result.ptr);
}

void AppendDouble(std::u16string& out, double value) {
  char buffer[RStringUtils::kDoubleTextMax];
  AppendAscii(out, buffer, buffer + RStringUtils::DoubleToChars(value, buffer));
}

// The thread's text under construction, emptied: the typed setters build
// their text here and the attribute copies it into its own storage.
std::u16string& Scratch() {
  thread_local std::u16string text;
  text.clear();
  return text;
}

template <typename Integer>
const std::u16string& IntegerText(Integer value) {
  std::u16string& text = Scratch();
  AppendInteger(text, value);
  return text;
}

void AppendColor(std::u16string& text, const RColorRGBA& color) {
  AppendInteger(text, static_cast<unsigned>(color.r));
  for (uint8_t channel : {color.g, color.b, color.a}) {
    text += u',';
    AppendInteger(text, static_cast<unsigned>(channel));
  }
}

}  // namespace

bool RXMLTag::GetAttributeBool(std::u16string_view name, bool fallback) const {
  return ReadBoolText(GetAttribute(name), fallback);
}

bool RXMLTag::ReadBoolText(const std::u16string* text, bool fallback) {
  if (!text) return fallback;
  // The writer's own forms, without the general reader's folding.
  if (text->size() == 1 && ((*text)[0] == u'1' || (*text)[0] == u'0')) return (*text)[0] == u'1';
  return RStringUtils::ToBool(*text);
}

void RXMLTag::SetAttributeBool(std::u16string_view name, bool value) {
  m_attributes.SetText(name, value ? u"1" : u"0");
}

int RXMLTag::GetAttributeInt(std::u16string_view name, int fallback) const {
  return ReadIntText(GetAttribute(name), fallback);
}

int RXMLTag::ReadIntText(const std::u16string* text, int fallback) {
  if (!text) return fallback;
  // The writer's form, a few digits with perhaps a minus, read in place:
  // it cannot overflow, and the general reader gives the same.
  const size_t size = text->size();
  const size_t first = size > 0 && (*text)[0] == u'-' ? 1 : 0;
  if (size > first && size <= 9) {
    int value = 0;
    size_t i = first;
    for (; i < size && (*text)[i] >= u'0' && (*text)[i] <= u'9'; ++i)
      value = value * 10 + ((*text)[i] - u'0');
    if (i == size) return first ? -value : value;
  }
  return RStringUtils::ToIntA(NumberText(*text).View());
}

void RXMLTag::SetAttributeInt(std::u16string_view name, int value) {
  m_attributes.SetText(name, IntegerText(value));
}

uint8_t RXMLTag::GetAttributeByte(std::u16string_view name, uint8_t fallback) const {
  const std::u16string* text = GetAttribute(name);
  if (!text) return fallback;
  return static_cast<uint8_t>(RDecimalText::ReadSigned(*text, INT32_MIN, INT32_MAX) & 0xFF);
}

void RXMLTag::SetAttributeByte(std::u16string_view name, uint8_t value) {
  m_attributes.SetText(name, IntegerText(static_cast<unsigned>(value)));
}

int64_t RXMLTag::GetAttributeInt64(std::u16string_view name, int64_t fallback) const {
  const std::u16string* text = GetAttribute(name);
  return text ? RDecimalText::ReadSigned(*text, INT64_MIN, INT64_MAX) : fallback;
}

void RXMLTag::SetAttributeInt64(std::u16string_view name, int64_t value) {
  m_attributes.SetText(name, IntegerText(value));
}

uint64_t RXMLTag::GetAttributeUInt64(std::u16string_view name, uint64_t fallback) const {
  return ReadUInt64Text(GetAttribute(name), fallback);
}

uint64_t RXMLTag::ReadUInt64Text(const std::u16string* text, uint64_t fallback) {
  return text ? RDecimalText::ReadUnsigned(*text, UINT64_MAX) : fallback;
}

void RXMLTag::SetAttributeUInt64(std::u16string_view name, uint64_t value) {
  m_attributes.SetText(name, IntegerText(value));
}

float RXMLTag::GetAttributeFloat(std::u16string_view name, float fallback) const {
  return ReadFloatText(GetAttribute(name), fallback);
}

float RXMLTag::ReadFloatText(const std::u16string* text, float fallback) {
  if (!text) return fallback;
  // Mostly the writer's whole numbers; the rest read in place, without the
  // narrow copy first.
  if (float whole = 0; ReadPlainWholeNumber(*text, whole)) return whole;
  return RStringUtils::NarrowToFloat(RStringUtils::ToDoubleW(*text));
}

void RXMLTag::SetAttributeFloat(std::u16string_view name, float value) {
  std::u16string& text = Scratch();
  AppendDouble(text, value);
  m_attributes.SetText(name, text);
}

bool RXMLTag::ReadPlainColor(std::u16string_view text, RColorRGBA& color) {
  // A run at a time: a map holds several colours a node.
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  uint32_t channels[4];
  for (int channel = 0; channel < 4; ++channel) {
    const char16_t* const start = p;
    uint32_t value = 0;
    for (; p < end && static_cast<uint32_t>(*p - u'0') <= 9; ++p) {
      value = value * 10 + static_cast<uint32_t>(*p - u'0');
    }
    const size_t digits = static_cast<size_t>(p - start);
    if (digits == 0 || digits > 9) return false;
    channels[channel] = value;
    if (channel < 3) {
      if (p == end || *p != u',') return false;
      ++p;
    }
  }
  if (p != end) return false;
  color = RColorRGBA(static_cast<uint8_t>(channels[0] & 0xFF), static_cast<uint8_t>(channels[1] & 0xFF),
                     static_cast<uint8_t>(channels[2] & 0xFF), static_cast<uint8_t>(channels[3] & 0xFF));
  return true;
}

bool RXMLTag::ReadPlainWholeNumber(std::u16string_view text, float& value) {
  const size_t size = text.size();
  const size_t first = size > 0 && text[0] == u'-' ? 1 : 0;
  if (size <= first || size - first > 7) return false;
  int32_t whole = 0;
  for (size_t i = first; i < size; ++i) {
    const uint32_t digit = static_cast<uint32_t>(text[i] - u'0');
    if (digit > 9) return false;
    whole = whole * 10 + static_cast<int32_t>(digit);
  }
  // A minus zero stays one, as the general reader gives it.
  value = first ? -static_cast<float>(whole) : static_cast<float>(whole);
  return true;
}

RColorRGBA RXMLTag::GetAttributeColor(std::u16string_view name,
                                      const RColorRGBA& fallback) const {
  return ReadColorText(GetAttribute(name), fallback);
}

RColorRGBA RXMLTag::ReadColorText(const std::u16string* text, const RColorRGBA& fallback) {
  if (!text) return fallback;
  // The writer's form read in place: the general reader gives the same.
  if (RColorRGBA plain; ReadPlainColor(*text, plain)) return plain;
  const NumberText narrow(*text);
  const auto parts = SplitParts<4>(narrow.View());
  RColorRGBA color = fallback;
  color.r = static_cast<uint8_t>(RStringUtils::ToUIntA(parts[0]) & 0xFF);
  color.g = static_cast<uint8_t>(RStringUtils::ToUIntA(parts[1]) & 0xFF);
  color.b = static_cast<uint8_t>(RStringUtils::ToUIntA(parts[2]) & 0xFF);
  color.a = static_cast<uint8_t>(RStringUtils::ToUIntA(parts[3]) & 0xFF);
  return color;
}

std::u16string RXMLTag::ColorText(const RColorRGBA& color) {
  std::u16string text;
  AppendColor(text, color);
  return text;
}

void RXMLTag::AppendIntegerText(std::u16string& out, int64_t value) { AppendInteger(out, value); }
void RXMLTag::AppendUnsignedText(std::u16string& out, uint64_t value) { AppendInteger(out, value); }
void RXMLTag::AppendFloatText(std::u16string& out, float value) { AppendDouble(out, value); }
void RXMLTag::AppendColorText(std::u16string& out, const RColorRGBA& color) {
  AppendColor(out, color);
}

void RXMLTag::SetAttributeColor(std::u16string_view name, const RColorRGBA& color) {
  std::u16string& text = Scratch();
  AppendColor(text, color);
  m_attributes.SetText(name, text);
}

RXMLTag::Point RXMLTag::GetAttributePoint(std::u16string_view name,
                                          const Point& fallback) const {
  return ReadPointText(GetAttribute(name), fallback);
}

RXMLTag::Point RXMLTag::ReadPointText(const std::u16string* text, const Point& fallback) {
  if (!text) return fallback;
  // Mostly the writer's whole numbers ("0,0" on every node): read in place.
  if (Point plain; ReadPlainWholeParts(*text, plain)) return plain;
  const NumberText narrow(*text);
  const auto parts = SplitParts<2>(narrow.View());
  return {ReadFloat(parts[0]), ReadFloat(parts[1])};
}

void RXMLTag::SetAttributePoint(std::u16string_view name, float x, float y) {
  std::u16string& text = Scratch();
  AppendDouble(text, x);
  text += u',';
  AppendDouble(text, y);
  m_attributes.SetText(name, text);
}

RXMLTag::Rect RXMLTag::GetAttributeRect(std::u16string_view name, const Rect& fallback) const {
  return ReadRectText(GetAttribute(name), fallback);
}

RXMLTag::Rect RXMLTag::ReadRectText(const std::u16string* text, const Rect& fallback) {
  if (!text) return fallback;
  // Mostly the writer's whole numbers ("5,5,5,5", a node's margins).
  if (Rect plain; ReadPlainWholeParts(*text, plain)) return plain;
  const NumberText narrow(*text);
  const auto parts = SplitParts<4>(narrow.View());
  Rect rect;
  for (size_t i = 0; i < rect.size(); ++i) rect[i] = ReadFloat(parts[i]);
  return rect;
}

void RXMLTag::SetAttributeRect(std::u16string_view name, float a, float b, float c, float d) {
  SetAttributeRect(name, Rect{a, b, c, d});
}

void RXMLTag::SetAttributeRect(std::u16string_view name, const Rect& rect) {
  std::u16string& text = Scratch();
  for (size_t i = 0; i < rect.size(); ++i) {
    if (i > 0) text += u',';
    AppendDouble(text, rect[i]);
  }
  m_attributes.SetText(name, text);
}

std::u16string RXMLTag::GetAttributeDecrypted(std::u16string_view name,
                                              const std::u16string& fallback) const {
  const std::u16string* text = GetAttribute(name);
  if (!text) return fallback;
  if (text->empty()) return u"";
  std::string encoded = RStringUtils::ToUTF8(*text);
  if (encoded.empty()) return fallback;
  std::string sealed;
  RStringUtils::Base64Decode(encoded, sealed);
  std::string plain;
  if (sealed.empty() || !RCrypt::Decrypt(sealed, plain)) return fallback;
  return RStringUtils::ToUTF16(plain);
}

void RXMLTag::SetAttributeEncrypted(std::u16string_view name, const std::u16string& text) {
  std::string sealed;
  if (text.empty() || !RCrypt::Encrypt(RStringUtils::ToUTF8(text), sealed)) {
    SetAttribute(name, u"");
    return;
  }
  std::string encoded;
  RStringUtils::Base64EncodeString(sealed, encoded);
  SetAttributeUTF8(name, encoded);
}

// ---- Case folding ----

void RXMLTag::FoldNames(bool upper) {
  auto fold = [upper](const std::u16string& text) {
    return upper ? RStringUtils::ToUpper(text) : RStringUtils::ToLower(text);
  };
  m_name = fold(m_name);
  // In the old key order, so that of two keys that fold together the later
  // one wins.
  std::vector<AttributeMap::value_type> entries = m_attributes.Release();
  for (auto& entry : entries) entry.first = fold(entry.first);
  m_attributes.Assign(std::move(entries));
  for (RXMLTag* child : m_children) child->FoldNames(upper);
}

void RXMLTag::LowerCaseNames() { FoldNames(false); }

void RXMLTag::UpperCaseNames() { FoldNames(true); }
