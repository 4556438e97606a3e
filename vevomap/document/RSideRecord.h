#pragma once
// RSideRecord<T>: a value that most of the objects holding it never set,
// kept as one pointer. The value is made on the first Edit; until then a
// read answers one shared, const, default-made instance of T. Reset drops
// a made value (reads answer the default again). Copying copies the value
// when one was made. A container value is read through the holder as a
// const container (begin, end, size, empty, count, at, find). Not thread-safe: whoever owns the holder guards it;
// the shared default is made once, thread-safely, and never changes.
#include <cstddef>
#include <memory>

template <typename T>
class RSideRecord {
 public:
  RSideRecord() = default;
  RSideRecord(const RSideRecord& other)
      : value(other.value ? std::make_unique<T>(*other.value) : nullptr) {}
  RSideRecord& operator=(const RSideRecord& other) {
    if (this != &other) value = other.value ? std::make_unique<T>(*other.value) : nullptr;
    return *this;
  }
  RSideRecord(RSideRecord&&) noexcept = default;
  RSideRecord& operator=(RSideRecord&&) noexcept = default;

  // The value, or the shared default while none was made.
  const T& operator*() const { return value ? *value : Default(); }
  const T* operator->() const { return value ? value.get() : &Default(); }
  // The value to change, made (default) on the first call.
  T& Edit() {
    if (!value) value = std::make_unique<T>();
    return *value;
  }
  bool IsMade() const { return value != nullptr; }
  // A container value reads as the container does (const).
  auto begin() const { return (**this).begin(); }
  auto end() const { return (**this).end(); }
  auto size() const { return (**this).size(); }
  bool empty() const { return (**this).empty(); }
  template <typename K>
  auto count(const K& key) const {
    return (**this).count(key);
  }
  template <typename K>
  const auto& at(const K& key) const {
    return (**this).at(key);
  }
  template <typename K>
  auto find(const K& key) const {
    return (**this).find(key);
  }
  // An array value reads as the array does (const).
  const auto& operator[](size_t index) const { return (**this)[index]; }
  void Reset() { value.reset(); }
  // Sets the value; one equal to the default drops the record instead.
  void Assign(const T& v) {
    if (v == Default())
      Reset();
    else
      Edit() = v;
  }

  static const T& Default() {
    static const T instance{};
    return instance;
  }

 private:
  std::unique_ptr<T> value;
};
