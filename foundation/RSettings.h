#pragma once
// The persistent settings store. Values are addressed by section (one file
// "<section>.xml" in the data folder's "AppSettings"), group (an element of
// that file) and key (an attribute of the group); structured values are
// whole child tags of a group. Every operation holds "RSettings::mtx" from
// start to end, file work included, and returns copies, so any thread may
// use the store.
#include <cstdint>
#include <string>

#include "foundation/RXMLTag.h"

class RMutex;

class RSettings {
 public:
  RSettings() = delete;

  // Reading: an absent section, group or key gives the default.
  static bool GetBool(const std::u16string& section, const std::u16string& group,
                      const std::u16string& key, bool fallback);
  static int GetInt(const std::u16string& section, const std::u16string& group,
                    const std::u16string& key, int fallback);
  static uint32_t GetUInt(const std::u16string& section, const std::u16string& group,
                          const std::u16string& key, uint32_t fallback);
  // Stored as an unsigned 64-bit number ("-1" reads as the largest value).
  static uint64_t GetInt64(const std::u16string& section, const std::u16string& group,
                           const std::u16string& key, uint64_t fallback);
  static float GetFloat(const std::u16string& section, const std::u16string& group,
                        const std::u16string& key, float fallback);
  static std::u16string GetString(const std::u16string& section, const std::u16string& group,
                                  const std::u16string& key, const std::u16string& fallback);
  // A copy of the group's first child named tagName, else of the default.
  static RXMLTag GetTag(const std::u16string& section, const std::u16string& group,
                        const std::u16string& tagName, const RXMLTag& fallback);
  static bool HasGroup(const std::u16string& section, const std::u16string& group);

  // Writing creates the section and the group when missing; it fails only
  // for a group, key or tag name a file cannot hold (a space, a quote, '<',
  // ...). Nothing reaches the disk before Save.
  static bool SetBool(const std::u16string& section, const std::u16string& group,
                      const std::u16string& key, bool value);
  static bool SetInt(const std::u16string& section, const std::u16string& group,
                     const std::u16string& key, int value);
  static bool SetUInt(const std::u16string& section, const std::u16string& group,
                      const std::u16string& key, uint32_t value);
  static bool SetInt64(const std::u16string& section, const std::u16string& group,
                       const std::u16string& key, uint64_t value);
  static bool SetFloat(const std::u16string& section, const std::u16string& group,
                       const std::u16string& key, float value);
  static bool SetString(const std::u16string& section, const std::u16string& group,
                        const std::u16string& key, const std::u16string& value);
  // Stores a deep copy named tagName in place of the group's first child of
  // that name, or appends it.
  static bool SetTag(const std::u16string& section, const std::u16string& group,
                     const std::u16string& tagName, const RXMLTag& tag);
  // False when the section or the group is absent.
  static bool RemoveGroup(const std::u16string& section, const std::u16string& group);

  // Replaces every section with the ".xml" files of the settings folder. A
  // file that does not load is never written over: it is moved aside as
  // "<file>.bad" and its section starts empty (when it cannot be moved, it
  // stays and its section is not saved).
  static void Load();
  // Writes every section to its file; failures are skipped silently.
  static void Save();

 private:
  static RMutex& Mutex();
  static std::u16string GetFolder();
  // Both are called with the lock held.
  static RXMLTag* FindGroup(const std::u16string& section, const std::u16string& group);
  static RXMLTag* GetOrCreateGroup(const std::u16string& section, const std::u16string& group);
  static const std::u16string* FindValue(const std::u16string& section,
                                         const std::u16string& group, const std::u16string& key);
  static bool SetValue(const std::u16string& section, const std::u16string& group,
                       const std::u16string& key, const std::u16string& text);
};
