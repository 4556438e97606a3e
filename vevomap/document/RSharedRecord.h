#pragma once
// RSharedRecord<T, Equal>: a value that many holders carry equal (the
// nodes of a map mostly carry the same text format and colour schema),
// kept as one shared, copy-on-write pointer. Until a value is set, reads
// answer one shared, const, default-made T. Set takes a value: one equal
// to the held one changes nothing, one equal to one of the last few values
// set on this thread shares that instance, any other is copied into a new
// one. Edit
// gives the value to change, first copied when another holder shares it;
// Change changes a copy and sets it.
// Copying a holder shares its value. Equal must compare every field, as
// holders that share one instance cannot tell it apart from their own.
//
// Holders that share an instance may live on different threads (the counts
// are atomic); each holder is guarded by whoever owns it, as a plain value
// would be. A reference from Edit or a read lasts until the holder's next
// Set, Edit, Reset or assignment.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>

template <typename T, typename Equal = std::equal_to<T>>
class RSharedRecord {
 public:
  const T& operator*() const { return value ? *value : Default(); }
  const T* operator->() const { return value ? value.get() : &Default(); }

  T& Edit() {
    if (!value)
      value = std::make_shared<T>();
    else if (value.use_count() > 1)
      value = std::make_shared<T>(*value);
    return *value;
  }

  void Set(const T& other) {
    if (Equal()(**this, other)) return;
    Recent& recent = RecentlySet();
    for (const std::shared_ptr<T>& made : recent.values) {
      if (made && Equal()(*made, other)) {
        value = made;
        return;
      }
    }
    value = std::make_shared<T>(other);
    recent.values[recent.next] = value;
    recent.next = (recent.next + 1) % kRecent;
  }

  // Set of a copy that `change` changed: a change that leaves the value
  // as it was keeps the instance, and equal results share one.
  template <typename Changer>
  void Change(Changer change) {
    T copy = **this;
    change(copy);
    Set(copy);
  }

  // Back to the shared default.
  void Reset() { value.reset(); }
  // Holds an instance of its own or a shared one (not the default).
  bool IsMade() const { return value != nullptr; }

  static const T& Default() {
    static const T instance{};
    return instance;
  }

 private:
  // A walk over a branch sets a few values by turns (one per level).
  static constexpr size_t kRecent = 8;
  struct Recent {
    std::array<std::shared_ptr<T>, kRecent> values;
    size_t next = 0;
  };
  static Recent& RecentlySet() {
    thread_local Recent recent;
    return recent;
  }
  std::shared_ptr<T> value;
};
