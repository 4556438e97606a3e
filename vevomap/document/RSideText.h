#pragma once
// RSideText: a text that most of the objects holding it leave empty, kept
// as one pointer (a std::u16string is 32 bytes in every holder). An empty
// text holds nothing: setting one drops the string. Reads answer a const
// std::u16string (a shared empty one while none is held); writes go
// through assignment, Set or clear. Copying copies the text. Not
// thread-safe: whoever owns the holder guards it.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class RSideText {
 public:
  RSideText() = default;
  RSideText(const RSideText& other) { Set(other.Get()); }
  RSideText& operator=(const RSideText& other) {
    if (this != &other) Set(other.Get());
    return *this;
  }
  RSideText(RSideText&&) noexcept = default;
  RSideText& operator=(RSideText&&) noexcept = default;
  RSideText& operator=(std::u16string_view text) {
    Set(text);
    return *this;
  }

  const std::u16string& Get() const { return text ? *text : Empty(); }
  operator const std::u16string&() const { return Get(); }
  operator std::u16string_view() const { return Get(); }
  const char16_t* c_str() const { return Get().c_str(); }
  bool empty() const { return !text; }
  size_t size() const { return text ? text->size() : 0; }
  void clear() { text.reset(); }
  void Set(std::u16string_view value) {
    if (value.empty())
      text.reset();
    else if (text)
      text->assign(value);
    else
      text = std::make_unique<std::u16string>(value);
  }

  friend bool operator==(const RSideText& a, std::u16string_view b) {
    return std::u16string_view(a.Get()) == b;
  }
  friend bool operator==(const RSideText& a, const RSideText& b) { return a.Get() == b.Get(); }

  static const std::u16string& Empty() {
    static const std::u16string empty;
    return empty;
  }

 private:
  std::unique_ptr<std::u16string> text;
};
