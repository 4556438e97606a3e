#pragma once
// RInternedName: a name many controls hold alike (a skin, an icon's path),
// kept once per process. A holder carries one pointer; the empty name is
// no pointer at all. The names are few and never given back, so a pointer
// stays valid for the life of the process.
//
// Any thread (the table is locked while a name is added). Nothing fails.
#include <cstddef>
#include <string>

class RInternedName {
 public:
  RInternedName() = default;
  explicit RInternedName(const std::u16string& name) { Assign(name); }
  RInternedName& operator=(const std::u16string& name) {
    Assign(name);
    return *this;
  }

  RInternedName& operator=(const char16_t* name) { return *this = std::u16string(name ? name : u""); }

  const std::u16string& Get() const { return m_name ? *m_name : Empty(); }
  operator const std::u16string&() const { return Get(); }  // NOLINT: reads as a string
  bool empty() const { return m_name == nullptr; }
  size_t size() const { return Get().size(); }
  const char16_t* c_str() const { return Get().c_str(); }
  void clear() { m_name = nullptr; }

  // Equal names share one copy, so two interned names compare by address.
  friend bool operator==(const RInternedName& a, const RInternedName& b) {
    return a.m_name == b.m_name;
  }
  friend bool operator!=(const RInternedName& a, const RInternedName& b) { return !(a == b); }
  friend bool operator==(const RInternedName& a, const std::u16string& b) { return a.Get() == b; }
  friend bool operator!=(const RInternedName& a, const std::u16string& b) { return a.Get() != b; }
  friend bool operator==(const std::u16string& a, const RInternedName& b) { return a == b.Get(); }
  friend bool operator!=(const std::u16string& a, const RInternedName& b) { return a != b.Get(); }
  friend bool operator==(const RInternedName& a, const char16_t* b) { return a.Get() == b; }
  friend bool operator!=(const RInternedName& a, const char16_t* b) { return a.Get() != b; }
  friend bool operator==(const char16_t* a, const RInternedName& b) { return b.Get() == a; }
  friend bool operator!=(const char16_t* a, const RInternedName& b) { return b.Get() != a; }

 private:
  static const std::u16string& Empty();
  void Assign(const std::u16string& name);

  const std::u16string* m_name = nullptr;
};
