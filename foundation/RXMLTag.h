#pragma once
// The program's XML element: a name, a text value, attributes kept sorted by
// name and an ordered list of owned children. Reading and writing the text
// form is RXMLDocument's job; this is the tree and its typed accessors. A
// tree has no lock: one thread uses it at a time. Lookups that find nothing
// give null, false or the caller's default.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "foundation/RUndoRedoData.h"

class RXMLDocument;

// One attribute. The map key and `name` only differ after case folding,
// which changes the keys and leaves the names as they were written.
struct RXMLAttribute {
  std::u16string name;
  std::u16string value;
};

// A tag's attributes, sorted by key in UTF-16 code-unit order (upper case
// before lower case), keys unique; held in one block, since a tag has few
// attributes and a large document has millions of them. A key is the
// attribute's own name unless case folding changed it: only a folded map
// holds keys of its own, so an attribute costs its name and its value.
class RXMLAttributeMap {
 public:
  using value_type = std::pair<std::u16string, RXMLAttribute>;
  // What iteration gives: the key and the attribute, both in the map.
  struct Entry {
    const std::u16string& first;
    const RXMLAttribute& second;
  };
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = Entry;
    struct pointer {
      Entry entry;
      const Entry* operator->() const { return &entry; }
    };
    const_iterator() = default;
    const_iterator(const RXMLAttributeMap* map, size_t index) : m_map(map), m_index(index) {}
    Entry operator*() const { return {m_map->KeyAt(m_index), m_map->m_entries[m_index]}; }
    pointer operator->() const { return {**this}; }
    const_iterator& operator++() {
      ++m_index;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++m_index;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

   private:
    const RXMLAttributeMap* m_map = nullptr;
    size_t m_index = 0;
  };

  RXMLAttributeMap() = default;
  // The map moved from is left empty.
  RXMLAttributeMap(RXMLAttributeMap&& other) noexcept { *this = std::move(other); }
  RXMLAttributeMap& operator=(RXMLAttributeMap&& other) noexcept;
  ~RXMLAttributeMap();

  const_iterator begin() const {
    Settle();
    return {this, 0};
  }
  const_iterator end() const {
    Settle();
    return {this, m_entries.size()};
  }
  size_t size() const {
    Settle();
    return m_entries.size();
  }
  // A packed map holds its one record: not empty.
  bool empty() const { return m_entries.empty(); }
  void reserve(size_t count) { m_entries.reserve(count); }
  size_t count(std::u16string_view key) const { return Find(key) != nullptr ? 1 : 0; }
  void clear();

  RXMLAttribute* Find(std::u16string_view key);
  const RXMLAttribute* Find(std::u16string_view key) const;
  // Replaces the value under `key`, or adds an entry whose key and stored
  // name are both `key`. Writers set a tag's attributes in their own order:
  // entries out of key order wait at the end and are sorted once, at the
  // next look-up or iteration, instead of shifting the block at every set.
  void Set(std::u16string_view key, std::u16string value);
  // The same with the value copied in.
  void SetText(std::u16string_view key, std::u16string_view value);
  // Replaces the whole map by `entries`, given in any order; of entries
  // with equal keys the later one wins.
  void Assign(std::vector<value_type>&& entries);
  // The same for attributes keyed by their names.
  void Assign(std::vector<RXMLAttribute>&& attributes);
  // Which names a map holds, as bits: a key whose bits are not all set is
  // absent (a Bloom filter). Bits may outlive their names, never the
  // reverse. `read`: every name was accepted by the XML reader (so holds
  // no '=' and is not refused); any other change of names clears it.
  struct NameIndex {
    uint64_t bits[2] = {0, 0};
    bool read = false;
  };
  // The same, taking over the block of `attributes` as it is (its spare
  // room kept): for a reader that fills the block a tag gave up before.
  // `sorted`: the caller knows the names unique and in key order. `names`:
  // the index that TakeEntries gave with the block, when every name is
  // still the one it held then (else the names are indexed anew).
  // `namesRead`: the XML reader accepted every name.
  void Adopt(std::vector<RXMLAttribute>&& attributes, bool sorted = false,
             const NameIndex* names = nullptr, bool namesRead = false);
  // The whole block of entries, in name order (the map is left empty),
  // and in `names`, if given, the index of their names.
  std::vector<RXMLAttribute> TakeEntries(NameIndex* names = nullptr);
  // The entries, to be handed back through Assign (the map is left empty).
  std::vector<value_type> Release();
  // Sets one attribute of many given in strict name order (a run map's,
  // up to a text's length of them). While every attribute of the map came
  // this way the map keeps them packed: names and texts one after another
  // in one text, some 20 bytes a run where a record and its strings take
  // 64 to 100. Any other use of the map unpacks it into records first;
  // ForEachText and copying read it as it is.
  void SetOrdered(std::u16string_view key, std::u16string_view value);
  bool IsPacked() const { return m_packed; }
  // How many attributes, without unpacking.
  size_t TextCount() const { return m_packed ? m_packedCount : size(); }
  // Each attribute's name and text, in key order, until `visit` gives
  // false (then false): a packed map read as it is, another through
  // KeyOrder into `order`, without sorting it.
  template <typename Visit>
  bool ForEachText(std::vector<uint32_t>& order, Visit visit) const;
  // This map made a copy of `other`, each attribute under its stored name.
  void AssignCopy(const RXMLAttributeMap& other);
  // The positions of the entries in key order (of equal keys, the one set
  // last), found without sorting the map: a writer that goes over a tag
  // once reads the entries in that order through EntryAt.
  void KeyOrder(std::vector<uint32_t>& order) const;
  const RXMLAttribute& EntryAt(size_t index) const { return m_entries[index]; }

 private:
  const std::u16string& KeyAt(size_t index) const {
    return m_keys ? (*m_keys)[index] : m_entries[index].name;
  }
  size_t LowerBound(std::u16string_view key) const;
  // The entry to set under `key` (an existing one, or a new one named
  // `key`); null in a folded map, which SetInFoldedMap handles.
  RXMLAttribute* Place(std::u16string_view key);
  void SetInFoldedMap(std::u16string_view key, std::u16string value);
  void Settle() const {
    if (m_unsorted) SettleNow();
  }
  void SettleNow() const;
  // A packed map's attributes as records, in name order.
  void Unpack() const;
  // Hands the storage of the entries (and a packed text) to the thread's
  // spares, for the maps made next.
  void KeepStorage();
  // The name index below: a key's two bits, and the index rebuilt from
  // every key.
  void Mark(std::u16string_view key);
  void Reindex();

  // Sorting on look-up changes only the order, never the content, so the
  // const readers may do it (a tree is used by one thread at a time).
  mutable std::vector<RXMLAttribute> m_entries;
  mutable bool m_unsorted = false;
  // Packed (SetOrdered): m_entries holds one record whose name is the last
  // name set and whose value holds every attribute as its name's length,
  // the name, its text's length and the text, each length one unit. The
  // map then also counts as unsorted and its name index as full, so every
  // look-up takes the way through Settle, which unpacks it.
  mutable bool m_packed = false;
  mutable uint32_t m_packedCount = 0;
  // Parallel to m_entries; present only while a key differs from its name.
  std::unique_ptr<std::vector<std::u16string>> m_keys;
  // Two bits of 128 for each key held: a look-up of a key whose bits are
  // not both set answers "absent" without a search. Readers ask for many
  // attributes that a tag does not have.
  mutable NameIndex m_names;
};

template <typename Visit>
bool RXMLAttributeMap::ForEachText(std::vector<uint32_t>& order, Visit visit) const {
  if (m_packed) {
    if (m_entries.empty()) return true;
    const std::u16string& packed = m_entries.front().value;
    const char16_t* at = packed.data();
    const char16_t* const end = at + packed.size();
    while (at < end) {
      const std::u16string_view name(at + 1, *at);
      at += 1 + name.size();
      const std::u16string_view text(at + 1, *at);
      at += 1 + text.size();
      if (!visit(name, text)) return false;
    }
    return true;
  }
  KeyOrder(order);
  for (const uint32_t index : order) {
    const RXMLAttribute& entry = m_entries[index];
    if (!visit(std::u16string_view(entry.name), std::u16string_view(entry.value))) return false;
  }
  return true;
}

class RXMLTag : public RUndoRedoData {
 public:
  // Keys compare by UTF-16 code unit, so attributes iterate (and are
  // written) sorted by name, upper case before lower case.
  using AttributeMap = RXMLAttributeMap;
  // "x,y".
  using Point = std::array<float, 2>;
  // Four floats in their stored order (top, left, bottom, right).
  using Rect = std::array<float, 4>;

  RXMLTag();
  explicit RXMLTag(const std::u16string& name);
  RXMLTag(const std::u16string& name, const std::u16string& value);
  RXMLTag(const RXMLTag& other);
  // Deep copy of name, value, flags, attributes and children. Parent,
  // document and content position stay those of this tag.
  RXMLTag& operator=(const RXMLTag& other);
  RXMLTag& Assign(const RXMLTag& other) { return *this = other; }
  ~RXMLTag() override;

  const std::u16string& GetName() const { return m_name; }
  const std::u16string& GetValue() const { return m_value; }
  void SetName(const std::u16string& name) { m_name = name; }
  void SetValue(const std::u16string& value) { m_value = value; }
  RXMLTag* GetParent() const { return m_parent; }
  // Set only on the root tag held by a document.
  RXMLDocument* GetDocument() const { return m_document; }

  // When false the writer leaves this tag's text and attribute values raw
  // (script text in HTML exports).
  bool GetEscape() const { return m_escape; }
  void SetEscape(bool escape) { m_escape = escape; }
  // When true a child without text and children is written as "<name/>".
  bool GetEmptyElement() const { return m_emptyElement; }
  void SetEmptyElement(bool emptyElement) { m_emptyElement = emptyElement; }
  // Where the parser found this element's content in the document source.
  uint32_t GetContentStart() const { return m_contentStart; }
  uint32_t GetContentLength() const { return m_contentLength; }

  // ---- Children (index order is document order) ----
  // The adding operations take ownership. They refuse (and return null) a
  // null tag, a tag that already has a parent or a document, and this tag
  // or one of its ancestors.
  RXMLTag* AddChild(RXMLTag* tag);
  RXMLTag* AddNewChild(const std::u16string& name);
  RXMLTag* AddNewChildWithValue(const std::u16string& name, const std::u16string& value);
  // An index at or past the end appends.
  RXMLTag* InsertChildAt(RXMLTag* tag, uint32_t index);
  RXMLTag* InsertNewChildAt(const std::u16string& name, const std::u16string& value,
                            uint32_t index);
  // Detaches without deleting: the caller owns the tag afterwards.
  bool RemoveChild(RXMLTag* tag);
  bool DeleteChild(RXMLTag* tag);
  bool DeleteChildAt(uint32_t index);
  bool SwapChildren(uint32_t i, uint32_t j);
  void ClearChildren();
  RXMLTag* GetChildAt(uint32_t index) const;
  RXMLTag* GetLastChild() const;
  uint32_t GetChildCount() const { return static_cast<uint32_t>(m_children.size()); }
  // Room for that many children, or attributes, in all: a writer that
  // knows its tag's size builds it without regrowing (and, setting the
  // attributes in name order, without a sort).
  void ReserveChildren(uint32_t count) { m_children.reserve(count); }
  void ReserveAttributes(uint32_t count) { m_attributes.reserve(count); }

  // ---- Searches (exact, case-sensitive) ----
  // Names and values as views: a literal makes no string at each call.
  // The n-th (1-based) direct child with that name.
  RXMLTag* FindChild(std::u16string_view name, uint32_t n = 1) const;
  // An absent attribute compares as "".
  RXMLTag* FindChildByAttribute(std::u16string_view name, std::u16string_view attribute,
                                std::u16string_view value) const;
  RXMLTag* FindChildWithValue(std::u16string_view name, std::u16string_view value) const;
  // Direct children first, then each child's descendants in index order.
  RXMLTag* FindDescendantByAttribute(const std::u16string& name,
                                     const std::u16string& attribute,
                                     const std::u16string& value) const;
  RXMLTag* FindDescendantWithValue(const std::u16string& name,
                                   const std::u16string& value) const;
  // Pre-order from this tag itself; every tag named `name` counts into
  // `counter` (start it at 0) and the n-th is returned. Direct children
  // named in `exclusions` are skipped with their subtrees.
  RXMLTag* FindDescendantN(const std::u16string& name, uint32_t& counter, uint32_t n,
                           const std::vector<std::u16string>* exclusions = nullptr);
  uint32_t CountChildren(std::u16string_view name) const;
  // 1 for this tag plus one for every descendant.
  uint32_t CountTagsRecursive() const;

  // ---- Attributes ----
  const AttributeMap& GetAttributes() const { return m_attributes; }
  bool HasAttribute(std::u16string_view name) const;
  RXMLAttribute* FindAttribute(std::u16string_view name);
  const RXMLAttribute* FindAttribute(std::u16string_view name) const;
  // The stored text, or null when absent; valid until the attribute changes.
  const std::u16string* GetAttribute(std::u16string_view name) const;
  void SetAttribute(std::u16string_view name, std::u16string text);
  void SetAttributeUTF8(std::u16string_view name, const std::string& utf8);
  // One attribute of many given in strict name order (AttributeMap::SetOrdered).
  void SetOrderedAttribute(std::u16string_view name, std::u16string_view text) {
    m_attributes.SetOrdered(name, text);
  }
  void ClearAttributes() { m_attributes.clear(); }
  // Replaces all attributes at once by (key, {name, text}) entries in any
  // order (of equal keys the later wins): one block for a tag of many.
  void SetAttributes(std::vector<AttributeMap::value_type>&& entries) {
    m_attributes.Assign(std::move(entries));
  }
  // The same for attributes keyed by their names.
  void SetAttributes(std::vector<RXMLAttribute>&& attributes) {
    m_attributes.Assign(std::move(attributes));
  }

  // Typed accessors: getters return the default when the attribute is
  // absent and read a present text leniently, never rejecting it.
  bool GetAttributeBool(std::u16string_view name, bool fallback) const;
  void SetAttributeBool(std::u16string_view name, bool value);
  int GetAttributeInt(std::u16string_view name, int fallback) const;
  void SetAttributeInt(std::u16string_view name, int value);
  uint8_t GetAttributeByte(std::u16string_view name, uint8_t fallback) const;
  void SetAttributeByte(std::u16string_view name, uint8_t value);
  int64_t GetAttributeInt64(std::u16string_view name, int64_t fallback) const;
  void SetAttributeInt64(std::u16string_view name, int64_t value);
  uint64_t GetAttributeUInt64(std::u16string_view name, uint64_t fallback) const;
  void SetAttributeUInt64(std::u16string_view name, uint64_t value);
  float GetAttributeFloat(std::u16string_view name, float fallback) const;
  void SetAttributeFloat(std::u16string_view name, float value);
  // The same readings of an attribute's text (null: absent), for readers
  // that go over a tag's attributes once instead of asking for each.
  static bool ReadBoolText(const std::u16string* text, bool fallback);
  static int ReadIntText(const std::u16string* text, int fallback);
  static uint64_t ReadUInt64Text(const std::u16string* text, uint64_t fallback);
  static float ReadFloatText(const std::u16string* text, float fallback);
  // "r,g,b,a" in decimal.
  RColorRGBA GetAttributeColor(std::u16string_view name, const RColorRGBA& fallback) const;
  void SetAttributeColor(std::u16string_view name, const RColorRGBA& color);
  // A colour's attribute text, "r,g,b,a".
  static std::u16string ColorText(const RColorRGBA& color);
  // The writer's form of a colour, four runs of one to nine digits between
  // three commas, read into `color` (each channel's low byte); false for
  // any other text, which the caller reads its own general way.
  static bool ReadPlainColor(std::u16string_view text, RColorRGBA& color);
  // A whole number of one to seven digits, perhaps after a minus (which a
  // float holds exactly, as the general reader reads it), into `value`;
  // false for any other text.
  static bool ReadPlainWholeNumber(std::u16string_view text, float& value);
  // The typed setters' texts, appended: for writers that build no tags.
  static void AppendIntegerText(std::u16string& out, int64_t value);
  static void AppendUnsignedText(std::u16string& out, uint64_t value);
  static void AppendFloatText(std::u16string& out, float value);
  static void AppendColorText(std::u16string& out, const RColorRGBA& color);
  // GetAttributeColor's, GetAttributePoint's and GetAttributeRect's
  // readings of an attribute's text (null: absent), for the same readers.
  static RColorRGBA ReadColorText(const std::u16string* text, const RColorRGBA& fallback);
  Point GetAttributePoint(std::u16string_view name, const Point& fallback) const;
  static Point ReadPointText(const std::u16string* text, const Point& fallback);
  void SetAttributePoint(std::u16string_view name, float x, float y);
  Rect GetAttributeRect(std::u16string_view name, const Rect& fallback) const;
  static Rect ReadRectText(const std::u16string* text, const Rect& fallback);
  void SetAttributeRect(std::u16string_view name, float a, float b, float c, float d);
  void SetAttributeRect(std::u16string_view name, const Rect& rect);
  // Protected texts (RCrypt) stored as base64; an empty text is stored "".
  std::u16string GetAttributeDecrypted(std::u16string_view name,
                                       const std::u16string& fallback) const;
  void SetAttributeEncrypted(std::u16string_view name, const std::u16string& text);

  // Folds the names of this tag, its attribute keys and its whole subtree.
  // Attribute entries keep their written names; of two keys that fold
  // together the later one wins.
  void LowerCaseNames();
  void UpperCaseNames();

  // The XML text of this tag. A tag read by a document's parser gives its
  // content exactly as it was read; any other tag is written out.
  std::u16string ToString(bool includeOwnTags, bool escape) const;

 private:
  friend class RXMLDocument;
  friend class RXMLReader;

  void FoldNames(bool upper);
  void Renumber(uint32_t from);
  bool AcceptsChild(const RXMLTag* tag) const;

  RXMLTag* m_parent = nullptr;
  std::u16string m_name;
  std::u16string m_value;
  AttributeMap m_attributes;
  // Owned children; each child keeps its own index for O(1) look-up.
  std::vector<RXMLTag*> m_children;
  uint32_t m_index = 0;
  bool m_escape = true;
  bool m_emptyElement = false;
  uint32_t m_contentStart = 0;
  uint32_t m_contentLength = 0;
  RXMLDocument* m_document = nullptr;
};
