#include "foundation/RSettings.h"

#include <map>
#include <set>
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

// Each section's text as this run last saved it: a save that would write
// the same text again leaves the file alone. Start-up alone saved the same
// two sections four times, each a replacing write that waits for the disk
// twice. (The first save after a load writes, so a file is brought to the
// form the store writes.)
std::map<std::u16string, std::u16string>& SavedTexts() {
  static std::map<std::u16string, std::u16string> texts;
  return texts;
}

bool TextOf(RXMLDocument& document, std::u16string& text) {
  return document.Write(text, nullptr, false, true, u"", true);
}

// Sections whose file did not load and could not be moved aside: they are
// never saved, so that the file stays as it was.
std::set<std::u16string>& UnsavedSections() {
  static std::set<std::u16string> sections;
  return sections;
}

// Moves a settings file that did not load out of the way as "<file>.bad"
// (or "<file>.<n>.bad" when that name is taken), so that the next save
// writes a new file without losing the old one.
bool MoveAside(const std::u16string& path) {
  for (int n = 0; n < 10; ++n) {
    const std::u16string aside =
        n == 0 ? path + u".bad" : path + u"." + RStringUtils::Int64ToString(n) + u".bad";
    if (RFile::Rename(path, aside)) {
      LogMessage("RSettings::Load %s did not load; moved aside as %s",
                 RStringUtils::ToUTF8(path).c_str(), RStringUtils::ToUTF8(aside).c_str());
      return true;
    }
  }
  return false;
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
  // A name the file form cannot hold would make the whole section's save
  // fail: refused here, so that every other setting of the section is kept.
  if (IsXMLNameRefused(group) || IsXMLNameRefused(key)) {
    LogMessage("RSettings: refused the name \"%s\" / \"%s\"", RStringUtils::ToUTF8(group).c_str(),
               RStringUtils::ToUTF8(key).c_str());
    return false;
  }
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
  return text ? RStringUtils::NarrowToFloat(RStringUtils::ToDoubleW(*text)) : fallback;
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
  if (IsXMLNameRefused(group) || IsXMLNameRefused(tagName)) return false;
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
  UnsavedSections().clear();
  SavedTexts().clear();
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
    const std::u16string path = RFile::CombinePath(folder, name);
    if (!document.LoadFile(path, nullptr, false, true)) {
      // Saving what was read before the failure would write over the file
      // with less: the section starts empty and the file goes aside (or,
      // when it cannot, stays where it is and the section is not saved).
      document = RXMLDocument();
      if (!MoveAside(path)) {
        LogMessage("RSettings::Load %s did not load; kept and not saved",
                   RStringUtils::ToUTF8(path).c_str());
        UnsavedSections().insert(section);
      }
    }
  }
}

void RSettings::Save() {
  RMutexLock lock(Mutex());
  const std::u16string folder = GetFolder();
  // Recreated when it went missing meanwhile, so that no setting is lost.
  if (!Sections().empty() && !RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  for (auto& [section, document] : Sections()) {
    if (UnsavedSections().count(section) != 0) continue;
    const std::u16string path = RFile::CombinePath(folder, section + std::u16string(kExtension));
    std::u16string text;
    const bool known = TextOf(document, text);
    auto saved = SavedTexts().find(section);
    // A file removed meanwhile is written again.
    if (known && saved != SavedTexts().end() && saved->second == text && RFile::FileExists(path)) {
      continue;
    }
    if (document.SaveFile(path, nullptr, false, true, u"") && known) {
      SavedTexts()[section] = std::move(text);
    } else {
      SavedTexts().erase(section);
    }
  }
}
