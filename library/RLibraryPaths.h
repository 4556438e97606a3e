#pragma once
// Small path helpers of the map library. Paths are split at "/" and "\"
// alike (stored paths may come from other systems); names are taken as
// they stand, never percent-decoded. Any thread; nothing fails.
#include <string>

#include "foundation/RStringUtils.h"

namespace RLibraryPaths {

inline size_t LastSeparator(const std::u16string& path) { return path.find_last_of(u"/\\"); }

// The last component ("" for "").
inline std::u16string LastComponent(const std::u16string& path) {
  const size_t cut = LastSeparator(path);
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Everything before the last separator ("" without one).
inline std::u16string FolderOf(const std::u16string& path) {
  const size_t cut = LastSeparator(path);
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

// The last component's text after its last '.', case kept ("" without).
inline std::u16string ExtensionOf(const std::u16string& path) {
  const std::u16string name = LastComponent(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// The last component without its extension.
inline std::u16string BaseNameOf(const std::u16string& path) {
  const std::u16string name = LastComponent(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

inline std::u16string Lower(const std::u16string& text) { return RStringUtils::ToLower(text); }

inline bool IsMapExtension(const std::u16string& path) { return Lower(ExtensionOf(path)) == u"nodl"; }

inline bool StartsWith(const std::u16string& text, const std::u16string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Stored paths with "\" read as "/".
inline std::u16string Normalised(std::u16string path) {
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return path;
}

// a + "/" + b, or b alone when a is empty.
inline std::u16string JoinRelative(const std::u16string& a, const std::u16string& b) {
  return a.empty() ? b : a + u"/" + b;
}

}  // namespace RLibraryPaths
