// Pure path operations of RFile. Both '/' and '\' count as separators when a
// path is taken apart, since stored documents carry either.
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"

namespace {
// Unlike IsSepAt, this also counts a leading '\' as a separator. GetFolderPath and
// GetFileNameWithExtension use this test, GetFileName uses the other.
bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// A '/' in front is the root of this system's paths, so it is a separator
// even at index 0; a leading '\' (a drive-relative path from elsewhere) is not.
bool IsSepAt(const std::u16string& text, size_t i) {
  return IsSep(text[i]) && (i > 0 || text[i] == u'/');
}

// False for an empty text, so callers may ask without checking first and back() never meets an
// empty string.
bool EndsWithSep(const std::u16string& text) { return !text.empty() && IsSep(text.back()); }

// UTF-8, percent-decoded, back to UTF-16 (NFC); the query cut unless kept.
std::u16string DecodeName(const std::u16string& path, bool keepQuery) {
  // Decoding works on the UTF-8 bytes, because one character may be spread over several escapes:
  // "%C3%A9" must become two bytes before they can be read as one 'é'.
  std::u16string decoded =
      RStringUtils::ToUTF16(RStringUtils::URLDecode(RStringUtils::ToUTF8(path)));
  // The cut comes after decoding, so an escaped "%3F" ends the text just as a plain '?' does.
  if (!keepQuery) {
    size_t q = decoded.find(u'?');
    if (q != std::u16string::npos) decoded.resize(q);
  }
  return decoded;
}

// Inside means the base is followed by a separator or the end, so '/a/bc'
// is not inside '/a/b'.
bool IsInside(const std::u16string& path, const std::u16string& base) {
  // An empty base contains nothing. The comparison is exact, so '/' and '\' differ here, as do
  // upper and lower case.
  if (base.empty() || path.size() < base.size() || path.compare(0, base.size(), base) != 0) {
    return false;
  }
  // A base that ends in a separator needs its own test: for base "/a/" and path "/a/b" the
  // character after the base is already 'b'.
  return path.size() == base.size() || EndsWithSep(base) || IsSep(path[base.size()]);
}

// At least one character stays, so the root "/" is not reduced to an empty path.
std::u16string WithoutTrailingSeps(std::u16string path) {
  while (path.size() > 1 && IsSep(path.back())) path.pop_back();
  return path;
}

// Any separator other than the two known ones leaves the text as it is.
void NormaliseSeparators(std::u16string& text, char16_t separator) {
  if (separator != u'/' && separator != u'\\') return;
  char16_t other = separator == u'/' ? u'\\' : u'/';
  for (char16_t& c : text) {
    if (c == other) c = separator;
  }
}

// An empty folder gives the bare name, since a separator in front would turn a relative name into
// a path from the root. A folder such as "/" gets no second separator.
std::u16string JoinFolderAndName(const std::u16string& folder, const std::u16string& separator,
                                 const std::u16string& name) {
  if (folder.empty()) return name;
  if (EndsWithSep(folder)) return folder + name;
  return folder + separator + name;
}
}  // namespace

// Replacing single bytes after the conversion is sound: in UTF-8 each byte of a multi-byte
// character is 0x80 or above, so a '\' byte is a real backslash.
std::string RFile::ToSystemPath(const std::u16string& path) {
  std::string narrow = RStringUtils::ToUTF8(path);
  for (char& c : narrow) {
    if (c == '\\') c = '/';
  }
  return narrow;
}

// Names on disk keep their exact code points: converting them through the
// NFC step of ToUTF16 would make a decomposed name unopenable. Invalid UTF-8
// goes through ToUTF16, which marks bad sequences with U+FFFD.
std::u16string RFile::FromSystemName(const std::string& name) {
  std::u16string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The leading bits give the number of following bytes: 0xC3 >> 5 is 6, so one more; 0xE2 >> 4
    // is 14, so two. A stray continuation byte gives -1. The next test also catches a sequence cut
    // off by the end of the name.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || name.size() - i <= static_cast<size_t>(extra)) {
      return RStringUtils::ToUTF16(name);
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9, 'é'.
    uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(name[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return RStringUtils::ToUTF16(name);
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point each length may encode. Without this check 0xC0 0xAF would decode to
    // 0x2F, a '/' inside a name. Surrogate values are refused too, as UTF-8 may not carry them.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return RStringUtils::ToUTF16(name);
    }
    // Above 0xFFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which gives 0xD83D
    // and 0xDE00.
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Long paths need no prefix on this system.
std::u16string RFile::ToLongPath(const std::u16string& path) { return path; }

// The result carries no trailing separator except for the root: "/a/b" gives "/a", "/a" gives "/",
// and "/", "\a" and "a" give an empty text. Repeated calls therefore end in an empty text, which
// GetTopFolderBelow relies on.
std::u16string RFile::GetFolderPath(const std::u16string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (!IsSep(path[i])) continue;
    if (i > 0) return path.substr(0, i);
    return path[0] == u'/' && path.size() > 1 ? std::u16string(u"/") : std::u16string();
  }
  return std::u16string();
}

std::u16string RFile::GetFileNameWithExtension(const std::u16string& path, bool keepQuery) {
  if (path.empty()) return std::u16string();
  std::u16string decoded = DecodeName(path, keepQuery);
  for (size_t i = decoded.size(); i-- > 0;) {
    if (IsSep(decoded[i])) return decoded.substr(i + 1);
  }
  // Without a separator the path comes back as given, neither decoded nor cut.
  return path;
}

std::u16string RFile::GetFileName(const std::u16string& path, bool withExtension,
                                  bool keepQuery) {
  if (withExtension) return GetFileNameWithExtension(path, false);
  if (path.empty()) return std::u16string();
  std::u16string decoded = DecodeName(path, keepQuery);
  size_t dot = std::u16string::npos;
  size_t sep = std::u16string::npos;
  // Scanning from the end stops at the first separator, so a dot in a folder name is not seen. For
  // "/a/b.tar.gz" dot is 8 and sep is 2, which gives "b.tar".
  for (size_t i = decoded.size(); i-- > 0;) {
    if (IsSepAt(decoded, i)) {
      sep = i;
      break;
    }
    if (decoded[i] == u'.' && dot == std::u16string::npos && i > 0) dot = i;
  }
  if (dot != std::u16string::npos && sep != std::u16string::npos) {
    return decoded.substr(sep + 1, dot - sep - 1);
  }
  if (dot != std::u16string::npos) return decoded.substr(0, dot);
  if (sep != std::u16string::npos) return decoded.substr(sep + 1);
  return path;
}

// Both separators end the name here; a dot inside a folder name is no
// extension whichever separator follows it.
std::u16string RFile::GetExtension(const std::u16string& path) {
  if (path.empty() || IsFolder(path)) return std::u16string();
  size_t dot = path.rfind(u'.');
  // A dot at the very end leaves nothing behind it and counts as no extension.
  if (dot == std::u16string::npos || dot + 1 == path.size()) return std::u16string();
  size_t sep = path.find_last_of(u"/\\");
  if (sep != std::u16string::npos && sep > dot) return std::u16string();
  return path.substr(dot + 1);
}

// The colon is part of the result: "C:\maps" gives "C:".
std::u16string RFile::GetDrive(const std::u16string& path) {
  size_t colon = path.find(u':');
  return colon == std::u16string::npos ? std::u16string() : path.substr(0, colon + 1);
}

std::u16string RFile::ChangeExtension(const std::u16string& path,
                                      const std::u16string& extension) {
  return ChangeExtensionSep(path, extension, std::u16string(1, kSeparator));
}

std::u16string RFile::ChangeExtensionSep(const std::u16string& path,
                                         const std::u16string& extension,
                                         const std::u16string& separator) {
  // The extension is expected without its dot. The name part comes back decoded and without its
  // query, while the folder part keeps the path's own spelling.
  std::u16string name = GetFileName(path, false, false) + u"." + extension;
  return JoinFolderAndName(GetFolderPath(path), separator, name);
}

std::u16string RFile::CombinePath(const std::u16string& folder, const std::u16string& name,
                                  char16_t separator) {
  std::u16string result = folder;
  std::u16string tail = name;
  NormaliseSeparators(result, separator);
  NormaliseSeparators(tail, separator);
  if (!result.empty() && result.back() != separator) result += separator;
  if (!tail.empty()) {
    // One leading separator of the name is dropped, as the folder already ends in one: "/a\b" and
    // "/c" with '/' give "/a/b/c".
    result += tail.front() == separator ? tail.substr(1) : tail;
  } else if (!result.empty() && result.back() == separator) {
    result.pop_back();
  }
  return result;
}

std::u16string RFile::CombinePathAndExtension(const std::u16string& folder,
                                              const std::u16string& name,
                                              const std::u16string& extension,
                                              char16_t separator) {
  std::u16string result = CombinePath(folder, name, separator);
  // One dot joins the parts wherever it was already given: "a" or "a." with "png" or ".png" gives
  // "a.png". An empty extension still leaves the dot.
  if (!result.empty() && result.back() != u'.') result += u'.';
  if (!extension.empty() && extension.front() == u'.') {
    result += extension.substr(1);
  } else {
    result += extension;
  }
  return result;
}

std::u16string RFile::GetRelativePath(const std::u16string& path, const std::u16string& base) {
  // A path outside the base is returned unchanged, while the base itself gives an empty text.
  if (!IsInside(path, base)) return path;
  if (path.size() == base.size()) return std::u16string();
  return path.substr(base.size() + (EndsWithSep(base) ? 0 : 1));
}

void RFile::MakePathsRelative(std::vector<std::u16string>& paths, const std::u16string& base) {
  for (std::u16string& path : paths) path = GetRelativePath(path, base);
}

std::u16string RFile::GetTopFolderBelow(const std::u16string& path,
                                        const std::u16string& base) {
  // Climbs from the path until the parent is the base and returns the step just below it: "/a/b/c"
  // under "/a" gives "/a/b".
  if (!IsInside(path, base) || path.size() == base.size()) return std::u16string();
  // GetFolderPath returns parents without a trailing separator, so a base of "/a/" would never
  // equal one.
  const std::u16string target = WithoutTrailingSeps(base);
  std::u16string current = path;
  std::u16string parent = GetFolderPath(current);
  while (!parent.empty()) {
    if (parent == target) return current;
    current = parent;
    parent = GetFolderPath(current);
  }
  return std::u16string();
}

// Units are decimal, with 1000 and not 1024 as the step: 1500000 becomes 1.5 with " MB". Below
// 1000 the exact count is shown.
std::u16string RFile::FormatFileSize(uint64_t size) {
  const char16_t* unit = nullptr;
  double value = 0;
  if (size >= 1000000000ull) {
    unit = u" GB";
    value = static_cast<double>(size) / 1e9;
  } else if (size >= 1000000ull) {
    unit = u" MB";
    value = static_cast<double>(size) / 1e6;
  } else if (size >= 1000ull) {
    unit = u" KB";
    value = static_cast<double>(size) / 1e3;
  } else {
    return RStringUtils::UInt64ToString(size) + u" Bytes";
  }
  std::u16string text = RStringUtils::DoubleToWString(value);
  RStringUtils::TruncateTwoDecimals(text, true);
  return text + unit;
}
