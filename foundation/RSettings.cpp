#include "foundation/RSettings.h"

#include <map>
#include <vector>

#include "foundation/RDecimalText.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"

namespace {

using SectionMap = std::map<std::u16string, RXMLDocument>;

SectionMap& Sections() {
  static SectionMap sections;
  return sections;
}

constexpr std::u16string_view kExtension = u".xml";

RXMLTag* FirstChildNamed(const RXMLTag& parent, const std::u16string& name) {
  for (uint32_t i = 0; i < parent.GetChildCount(); ++i) {
    RXMLTag* child = parent.GetChildAt(i);
    if (child->GetName() == name) return child;
  }
  return nullptr;
}

}  // namespace

RMutex& RSettings::Mutex() {
  static RMutex mutex("RSettings::mtx");
  return mutex;
}

std::u16string RSettings::GetFolder() {
  return RFile::CombinePath(RFile::GetAppDataFolder(), u"AppSettings");
}

RXMLTag* RSettings::FindGroup(const std::u16string& section, const std::u16string& group) {
  auto found = Sections().find(section);
  if (found == Sections().end()) return nullptr;
  return FirstChildNamed(found->second.GetRoot(), group);
}

RXMLTag* RSettings::GetOrCreateGroup(const std::u16string& section,
                                     const std::u16string& group) {
  RXMLTag& root = Sections()[section].GetRoot();
  if (RXMLTag* existing = FirstChildNamed(root, group)) return existing;
  return root.AddNewChild(group);
}

const std::u16string* RSettings::FindValue(const std::u16string& section,
                                           const std::u16string& group,
                                           const std::u16string& key) {
  const RXMLTag* tag = FindGroup(section, group);
  return tag ? tag->GetAttribute(key) : nullptr;
}

bool RSettings::SetValue(const std::u16string& section, const std::u16string& group,
                         const std::u16string& key, const std::u16string& text) {
  RMutexLock lock(Mutex());
  GetOrCreateGroup(section, group)->SetAttribute(key, text);
  return true;
}

// ---- Reading ----

bool RSettings::GetBool(const std::u16string& section, const std::u16string& group,
                        const std::u16string& key, bool fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? RStringUtils::ToBool(*text) : fallback;
}

int RSettings::GetInt(const std::u16string& section, const std::u16string& group,
                      const std::u16string& key, int fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? RStringUtils::ToInt(*text) : fallback;
}

uint32_t RSettings::GetUInt(const std::u16string& section, const std::u16string& group,
                            const std::u16string& key, uint32_t fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? static_cast<uint32_t>(RDecimalText::ReadUnsigned(*text, UINT32_MAX)) : fallback;
}

uint64_t RSettings::GetInt64(const std::u16string& section, const std::u16string& group,
                             const std::u16string& key, uint64_t fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? RDecimalText::ReadUnsigned(*text, UINT64_MAX) : fallback;
}

float RSettings::GetFloat(const std::u16string& section, const std::u16string& group,
                          const std::u16string& key, float fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? static_cast<float>(RStringUtils::ToDoubleW(*text)) : fallback;
}

std::u16string RSettings::GetString(const std::u16string& section, const std::u16string& group,
                                    const std::u16string& key,
                                    const std::u16string& fallback) {
  RMutexLock lock(Mutex());
  const std::u16string* text = FindValue(section, group, key);
  return text ? *text : fallback;
}

RXMLTag RSettings::GetTag(const std::u16string& section, const std::u16string& group,
                          const std::u16string& tagName, const RXMLTag& fallback) {
  RMutexLock lock(Mutex());
  const RXMLTag* groupTag = FindGroup(section, group);
  const RXMLTag* stored = groupTag ? FirstChildNamed(*groupTag, tagName) : nullptr;
  return RXMLTag(stored ? *stored : fallback);
}

bool RSettings::HasGroup(const std::u16string& section, const std::u16string& group) {
  RMutexLock lock(Mutex());
  return FindGroup(section, group) != nullptr;
}

// ---- Writing ----

bool RSettings::SetBool(const std::u16string& section, const std::u16string& group,
                        const std::u16string& key, bool value) {
  return SetValue(section, group, key, RStringUtils::BoolToString(value, 3));
}

bool RSettings::SetInt(const std::u16string& section, const std::u16string& group,
                       const std::u16string& key, int value) {
  return SetValue(section, group, key, RStringUtils::Int64ToString(value));
}

bool RSettings::SetUInt(const std::u16string& section, const std::u16string& group,
                        const std::u16string& key, uint32_t value) {
  return SetValue(section, group, key, RStringUtils::UInt64ToString(value, 10));
}

bool RSettings::SetInt64(const std::u16string& section, const std::u16string& group,
                         const std::u16string& key, uint64_t value) {
  return SetValue(section, group, key, RStringUtils::UInt64ToString(value, 10));
}

bool RSettings::SetFloat(const std::u16string& section, const std::u16string& group,
                         const std::u16string& key, float value) {
  return SetValue(section, group, key, RStringUtils::DoubleToWString(value));
}

bool RSettings::SetString(const std::u16string& section, const std::u16string& group,
                          const std::u16string& key, const std::u16string& value) {
  return SetValue(section, group, key, value);
}

bool RSettings::SetTag(const std::u16string& section, const std::u16string& group,
                       const std::u16string& tagName, const RXMLTag& tag) {
  RMutexLock lock(Mutex());
  RXMLTag* groupTag = GetOrCreateGroup(section, group);
  RXMLTag* stored = FirstChildNamed(*groupTag, tagName);
  if (stored) {
    *stored = tag;
  } else {
    stored = groupTag->AddChild(new RXMLTag(tag));
  }
  stored->SetName(tagName);
  return true;
}

bool RSettings::RemoveGroup(const std::u16string& section, const std::u16string& group) {
  RMutexLock lock(Mutex());
  RXMLTag* groupTag = FindGroup(section, group);
  return groupTag && groupTag->GetParent()->DeleteChild(groupTag);
}

// ---- Files ----

void RSettings::Load() {
  RMutexLock lock(Mutex());
  Sections().clear();
  const std::u16string folder = GetFolder();
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  std::vector<std::u16string> names;
  RFile::ListFolder(folder, names, false, false, true, nullptr, nullptr, true);
  for (const std::u16string& name : names) {
    // Only our own files: a stray file (an editor's backup, a temporary
    // file left by an interrupted write) must not become a section.
    if (name.size() <= kExtension.size() ||
        name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) != 0) {
      continue;
    }
    const std::u16string section = name.substr(0, name.size() - kExtension.size());
    RXMLDocument& document = Sections()[section];
    document = RXMLDocument();
    document.LoadFile(RFile::CombinePath(folder, name), nullptr, false, true);
  }
}

void RSettings::Save() {
  RMutexLock lock(Mutex());
  const std::u16string folder = GetFolder();
  // Recreated when it went missing meanwhile, so that no setting is lost.
  if (!Sections().empty() && !RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  for (auto& [section, document] : Sections()) {
    const std::u16string path = RFile::CombinePath(folder, section + std::u16string(kExtension));
    document.SaveFile(path, nullptr, false, true, u"");
  }
}
