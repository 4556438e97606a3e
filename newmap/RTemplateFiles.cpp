/*
 * Builds the web and local addresses of template files, keeps their revision numbers and puts
 * checked downloads in place. PlaceDownloaded picks a check by the target's name, runs it on the
 * downloaded file and renames that over the target only when it passes. The web host is the one
 * piece of shared state, reached through Host() under HostMutex().
 */
#include "newmap/RTemplateFiles.h"

#include <stb/stb_image.h>

#include <cstdint>
#include <memory>

#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RunSevenZip.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr char16_t kMakerHost[] = u"https://www.larkspinel.com";

RMutex& HostMutex() {
  static RMutex mutex("RTemplateFiles::mtxHost");
  return mutex;
}

// Hands out a reference, so the caller must hold HostMutex() for as long as it uses it.
std::u16string& Host() {
  static std::u16string host = kMakerHost;
  return host;
}

bool Decodes(const std::u16string& path) {
  uint64_t size = 0;
  const std::unique_ptr<uint8_t[]> bytes = RFile::ReadFileData(path, size);
  // The decoder takes its length as an int, so larger files are refused before the cast.
  if (!bytes || size == 0 || size > INT32_MAX) return false;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.get(), static_cast<int>(size), &width, &height,
                                          &channels, 4);
  if (!pixels) return false;
  stbi_image_free(pixels);
  return width > 0 && height > 0;
}

// Tells a real revision 0 from text without a number, which ReadRevision also answers with 0.
// "+12" and "12abc" pass, "+" and "v12" do not.
bool HoldsNumber(const std::u16string& path) {
  std::u16string text = RFile::ReadTextFileString(path);
  if (!text.empty() && text[0] == u'+') text.erase(0, 1);
  return !text.empty() && text[0] >= u'0' && text[0] <= u'9';
}

bool PassesCheck(const std::u16string& path, const std::u16string& target) {
  // The kind comes from the target, while the content is read from the download, whose own name
  // plays no part.
  const std::u16string extension = RStringUtils::ToLower(RFile::GetExtension(target));
  if (extension == u"xml") {
    RXMLDocument document;
    return document.LoadFile(path);
  }
  if (extension == u"nodl") return ArchiveTest(path);
  if (extension == u"jpg") return Decodes(path);
  if (RFile::GetFileNameWithExtension(target) == u"revision.txt") return HoldsNumber(path);
  // Other kinds have no content check and only need to exist.
  return RFile::FileExists(path);
}

}  // namespace

std::u16string RTemplateFiles::GetWebBase() {
  RMutexLock lock(HostMutex());
  return Host() + kWebPath;
}

void RTemplateFiles::SetWebHost(const std::u16string& host) {
  RMutexLock lock(HostMutex());
  Host() = host.empty() ? std::u16string(kMakerHost) : host;
}

std::u16string RTemplateFiles::GetTemplateUrl(const std::u16string& category,
                                              const std::u16string& name) {
  // The parts are encoded separately so that the slash between them stays a separator.
  return GetWebBase() + RStringUtils::URLEncodeW(category) + u"/" + RStringUtils::URLEncodeW(name);
}

std::u16string RTemplateFiles::GetLocalFolder() { return RFile::GetAppDataFolder() + u"/Templates"; }

// The leading dot keeps this folder apart from the template folders, as IsUsableName refuses such
// names.
std::u16string RTemplateFiles::GetIncomingFolder() { return GetLocalFolder() + u"/.incoming"; }

bool RTemplateFiles::IsUsableName(const std::u16string& name) {
  // The dot test also stops "." and "..", which would lead out of the template's own folder.
  if (name.empty() || name[0] == u'.') return false;
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

uint64_t RTemplateFiles::ReadRevision(const std::u16string& path) {
  const std::string text = RStringUtils::ToUTF8(RFile::ReadTextFileString(path));
  size_t at = text.size() > 0 && text[0] == '+' ? 1 : 0;
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
    // fits, while a 6 ends the reading with the value so far.
    if (value > (UINT64_MAX - digit) / 10) break;  // more digits than 64 bits hold
    value = value * 10 + digit;
  }
  return value;
}

bool RTemplateFiles::WriteRevision(const std::u16string& path, uint64_t revision) {
  return RFile::WriteTextFile(path, RStringUtils::UInt64ToString(revision, 10));
}

bool RTemplateFiles::PlaceDownloaded(const std::u16string& downloaded,
                                     const std::u16string& target) {
  if (!RFile::FileExists(downloaded) || !PassesCheck(downloaded, target)) {
    RFile::DeleteFile(downloaded);
    return false;
  }
  // One atomic rename: the working copy is there until the new one is.
  RFile::CreateFolderTree(RFile::GetFolderPath(target));
  // The result of making the folder is not looked at; a folder that is missing shows up here as a
  // failed rename.
  if (Platform::RenamePath(RStringUtils::ToUTF8(downloaded), RStringUtils::ToUTF8(target), true) !=
      Platform::RenameResult::Done) {
    RFile::DeleteFile(downloaded);
    return false;
  }
  return true;
}
