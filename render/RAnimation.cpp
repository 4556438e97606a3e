#include "render/RAnimation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "render/RBitmap.h"
#include "render/RFrameDamage.h"
#include "render/RFont.h"
#include "render/RGLCaps.h"
#include "render/RGroupDecoder.h"
#include "render/RImg.h"

namespace {

struct Catalogue {
  std::map<std::u16string, RAnimationGroup> groups;
  std::vector<std::u16string> loadedGroups;
};

Catalogue& TheCatalogue() {
  static Catalogue* catalogue = new Catalogue();
  return *catalogue;
}

std::atomic<uint64_t> gGeneration{1};

void CatalogueChanged() { gGeneration.fetch_add(1, std::memory_order_relaxed); }

std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Takes the first "open ... close" part out of text, brackets included;
// false (text unchanged) when there is none.
bool TakeEnclosed(std::u16string& text, char16_t open, char16_t close, std::u16string& content) {
  const size_t start = text.find(open);
  if (start == std::u16string::npos) return false;
  const size_t end = text.find(close, start + 1);
  if (end == std::u16string::npos) return false;
  content = text.substr(start + 1, end - start - 1);
  text.erase(start, end - start + 1);
  return true;
}

int32_t AtLeastOne(std::u16string number) {
  RStringUtils::Trim(number);
  const int value = RStringUtils::ToInt(number);
  return value < 1 ? 1 : value;
}

// "4x2" (or "4X2") gives 4 columns and 2 rows; without an 'x', 1 x 1.
void ParseSheet(std::u16string content, int32_t& columns, int32_t& rows) {
  std::replace(content.begin(), content.end(), u'X', u'x');
  const size_t first = content.find(u'x');
  if (first == std::u16string::npos) return;
  columns = AtLeastOne(content.substr(0, first));
  rows = AtLeastOne(content.substr(content.rfind(u'x') + 1));
}

std::set<std::u16string> ParseTags(const std::u16string& list) {
  std::set<std::u16string> tags;
  std::vector<std::u16string> parts;
  if (RStringUtils::Split(list, u",", parts, false)) {
    for (std::u16string& tag : parts) {
      RStringUtils::Trim(tag);
      tags.insert(tag);
    }
  }
  return tags;
}

bool IsCatalogueImage(const std::u16string& fileName) {
  const std::u16string ext = RStringUtils::ToLower(RFile::GetExtension(fileName));
  if (ext != u"jpg" && ext != u"jpeg" && ext != u"png" && ext != u"bmp") return false;
  // Font previews are images; the fonts beside them are not.
  return !RStringUtils::Contains(fileName, u"Fonts/") ||
         RStringUtils::Contains(fileName, u"Previews");
}

RAnimationSequence MakeSequence(const std::u16string& fileName, const RAnimationAssetName& parsed) {
  RAnimationSequence sequence;
  sequence.name = parsed.sequenceName;
  sequence.assetPath = fileName;
  sequence.columns = parsed.columns;
  sequence.rows = parsed.rows;
  sequence.frameDuration = parsed.frameDuration;
  // Only the header is read; nothing is decoded at start-up.
  std::u16string assetName = fileName;
  std::replace(assetName.begin(), assetName.end(), u'\\', u'/');
  RBitmap info;
  if (info.LoadInfoFromAsset(assetName)) {
    sequence.textureWidth = static_cast<float>(info.GetWidth());
    sequence.textureHeight = static_cast<float>(info.GetHeight());
  }
  sequence.frameWidth = sequence.textureWidth / static_cast<float>(sequence.columns);
  sequence.frameHeight = sequence.textureHeight / static_cast<float>(sequence.rows);
  return sequence;
}

void StoreGroup(RAnimationGroup& group) {
  LogMessage("RAnimation::EnumerateAnimations AddedAnimation:%s", Utf8(group.name).c_str());
  TheCatalogue().groups[group.name] = group;
  CatalogueChanged();
}

std::vector<std::u16string> AssetNamesOf(const std::vector<RAnimationSequence*>& images) {
  std::vector<std::u16string> names;
  names.reserve(images.size());
  for (const RAnimationSequence* image : images) names.push_back(image->assetPath);
  return names;
}

// Makes the image's texture from its pixels; false (no texture) when there
// are none or the upload is refused.
bool MakeTexture(RAnimationSequence& sequence, const RDecodedImage& image) {
  RTextureUploadRequest request;
  request.name = sequence.assetPath;
  request.pixels = image.pixels;
  request.textureSlot = &sequence.textureId;
  request.width = image.width;
  request.height = image.height;
  request.pixelType = image.pixelType;
  // Sprites draw these through the textured-quad program only: padded
  // where that keeps every pixel (RMipChain::PaddedSize), a picture shares
  // the driver's compile of it with the icons instead of adding its own.
  request.padToPowerOfTwo = true;
  if (image.pixels && UploadTexture(request)) return true;
  LogMessage("RAnimation::LoadAnimations Failed to load bitmap:%s",
             Utf8(sequence.assetPath).c_str());
  // A refused upload may have left a generated name in the slot.
  DeleteTexture(sequence.textureId);
  sequence.textureId = kNoTexture;
  return false;
}

// The images decoded ahead when the group was queued for it get their
// textures now (the decoding was paid for); the others wait for their first
// draw. False when nothing was decoded ahead.
bool UploadDecodedAhead(const std::u16string& groupName,
                        const std::vector<RAnimationSequence*>& images) {
  std::vector<std::u16string> aheadNames;
  std::vector<RDecodedImage> ahead;
  if (!RGroupDecoder::Take(groupName, aheadNames, ahead)) return false;
  std::map<std::u16string, size_t> aheadIndex;
  for (size_t i = 0; i < aheadNames.size(); ++i) aheadIndex.emplace(aheadNames[i], i);
  for (RAnimationSequence* image : images) {
    auto it = aheadIndex.find(image->assetPath);
    if (it == aheadIndex.end()) continue;
    RDecodedImage& decoded = ahead[it->second];
    MakeTexture(*image, decoded);
    free(decoded.pixels);
    decoded.pixels = nullptr;
    image->textureOnDraw = false;
  }
  for (RDecodedImage& unused : ahead) free(unused.pixels);
  return true;
}

// Deletes the textures of a group's sequences.
void DeleteGroupTextures(RAnimationGroup& group) {
  for (auto& [name, sequence] : group.sequences) {
    sequence.textureOnDraw = false;
    if (sequence.textureId == kNoTexture) continue;
    DeleteTexture(sequence.textureId);
    sequence.textureId = kNoTexture;
  }
}

}  // namespace

bool RAnimation::ParseAssetName(const std::u16string& fileName, const std::u16string& rootFolder,
                                RAnimationAssetName& out) {
  if (!IsCatalogueImage(fileName)) return false;
  std::u16string relative = fileName;
  if (!rootFolder.empty()) {
    const size_t at = relative.find(rootFolder);
    if (at != std::u16string::npos) relative.erase(0, at + rootFolder.size());
  }
  out = RAnimationAssetName();
  std::u16string tagList;
  if (TakeEnclosed(relative, u'(', u')', tagList)) out.tags = ParseTags(tagList);
  out.groupName = RFile::GetFolderPath(relative);
  std::replace(out.groupName.begin(), out.groupName.end(), u'\\', u'/');
  // An image at the top of the asset tree belongs to no group.
  if (out.groupName.empty() || out.groupName == u"/") return false;

  std::u16string name = RFile::GetFileName(fileName);
  std::u16string content;
  if (TakeEnclosed(name, u'(', u')', content)) ParseSheet(content, out.columns, out.rows);
  if (TakeEnclosed(name, u'{', u'}', content)) out.frameDuration = AtLeastOne(content);
  RStringUtils::Trim(name);
  out.sequenceName = name;
  return true;
}

bool RAnimation::EnumerateAnimations(const std::u16string& rootFolder) {
  LogMessage("RAnimation::EnumerateAnimations sRootFolder:%s", Utf8(rootFolder).c_str());
  TheCatalogue().groups.clear();
  CatalogueChanged();
  std::vector<std::u16string> files;
  RFile::GetAssetFileList(files);
  std::u16string root = rootFolder;
  if (RStringUtils::ContainsChar(root, u'\\')) {
    if (root.back() != u'\\') root += u'\\';
  } else if (RStringUtils::ContainsChar(root, u'/') && root.back() != u'/') {
    root += u'/';
  }
  std::sort(files.begin(), files.end());

  RAnimationGroup working;
  std::u16string current;
  for (const std::u16string& file : files) {
    RAnimationAssetName parsed;
    if (!ParseAssetName(file, root, parsed)) continue;
    RAnimationSequence sequence = MakeSequence(file, parsed);
    if (current.empty() || current != parsed.groupName) {
      if (!current.empty()) StoreGroup(working);
      working = RAnimationGroup();
      working.name = parsed.groupName;
      working.tags = parsed.tags;
    }
    LogMessage("RAnimation::EnumerateAnimations AddedSequence:%s", Utf8(sequence.name).c_str());
    working.sequences[sequence.name] = sequence;
    current = parsed.groupName;
  }
  if (!current.empty()) StoreGroup(working);
  return true;
}

bool RAnimation::EnumerateFonts(const std::u16string& rootFolder) {
  return RFont::EnumerateFonts(rootFolder);
}

RAnimationGroup* RAnimation::FindAnimation(const std::u16string& groupName) {
  auto& groups = TheCatalogue().groups;
  auto it = groups.find(groupName);
  return it == groups.end() ? nullptr : &it->second;
}

uint64_t RAnimation::CatalogueGeneration() { return gGeneration.load(std::memory_order_relaxed); }

RAnimationSequence* RAnimation::FindSequence(const std::u16string& groupName,
                                             const std::u16string& sequenceName) {
  RAnimationGroup* group = FindAnimation(groupName);
  if (!group) return nullptr;
  auto it = group->sequences.find(sequenceName);
  return it == group->sequences.end() ? nullptr : &it->second;
}

bool RAnimation::SequenceExists(const std::u16string& assetPath) {
  std::u16string group = RFile::GetFolderPath(assetPath);
  std::replace(group.begin(), group.end(), u'\\', u'/');
  return FindSequence(group, RFile::GetFileName(assetPath)) != nullptr;
}

bool RAnimation::LoadAnimation(const std::u16string& groupName) {
  LogMessage("RAnimation::LoadAnimation lAnimationNames:%s", Utf8(groupName).c_str());
  TheCatalogue().loadedGroups.push_back(groupName);
  RAnimationGroup* group = FindAnimation(groupName);
  if (!group) return false;
  // Loaded once, it follows the usual rules: unloading means unloaded.
  group->loadOnFirstDraw = false;
  std::vector<RAnimationSequence*> missing;
  for (auto& [name, sequence] : group->sequences) {
    if (sequence.textureId == kNoTexture) missing.push_back(&sequence);
  }
  // Elsewhere than on the main thread no texture can be made, now or at a
  // draw: every image fails at once, as an embedded image's load does there.
  if (RDevice::IsMainThread()) {
    for (RAnimationSequence* image : missing) image->textureOnDraw = true;
    UploadDecodedAhead(groupName, missing);
  } else {
    for (RAnimationSequence* image : missing) {
      LogMessage("RAnimation::LoadAnimations Failed to load bitmap:%s",
                 Utf8(image->assetPath).c_str());
    }
  }
  group->loaded = true;
  RFrameDamage::Mark();
  return true;
}

bool RAnimation::LoadAnimations(const std::vector<std::u16string>& names) {
  for (const std::u16string& name : names) LoadAnimation(name);
  return true;
}

bool RAnimation::DecodeAhead(const std::u16string& groupName) {
  if (!RDevice::IsMainThread()) return false;
  RAnimationGroup* group = FindAnimation(groupName);
  if (!group || group->loaded) return false;
  std::vector<RAnimationSequence*> missing;
  for (auto& [name, sequence] : group->sequences) {
    if (sequence.textureId == kNoTexture) missing.push_back(&sequence);
  }
  if (missing.empty()) return false;
  RGroupDecoder::Queue(groupName, AssetNamesOf(missing));
  return true;
}

bool RAnimation::SetLoadOnFirstDraw(const std::u16string& groupName) {
  RAnimationGroup* group = FindAnimation(groupName);
  if (!group) return false;
  group->loadOnFirstDraw = true;
  return true;
}

bool RAnimation::LoadForDraw(RAnimationGroup* group) {
  if (!group || group->loaded || !group->loadOnFirstDraw) return false;
  if (!RDevice::IsMainThread() || !RGLCaps::IsGraphicsInitialized()) return false;
  return LoadAnimation(group->name);
}

uint32_t RAnimation::TextureOf(RAnimationSequence* sequence) {
  if (!sequence) return kNoTexture;
  if (sequence->textureId != kNoTexture || !sequence->textureOnDraw) return sequence->textureId;
  // Only the thread that draws makes textures.
  if (!RDevice::IsMainThread()) return kNoTexture;
  sequence->textureOnDraw = false;
  RDecodedImage image;
  image.pixels = RImg::DecodeAssetForTexture(sequence->assetPath, image.width, image.height,
                                             image.pixelType);
  MakeTexture(*sequence, image);
  free(image.pixels);
  return sequence->textureId;
}

bool RAnimation::ReleaseTexture(RAnimationSequence* sequence) {
  if (!sequence || sequence->textureId == kNoTexture) return false;
  // A texture exists only while its group is loaded.
  DeleteTexture(sequence->textureId);
  sequence->textureId = kNoTexture;
  sequence->textureOnDraw = true;
  return true;
}

bool RAnimation::UnloadAnimation(const std::u16string& groupName) {
  RAnimationGroup* group = FindAnimation(groupName);
  if (!group) return false;
  auto& loaded = TheCatalogue().loadedGroups;
  auto it = std::find(loaded.begin(), loaded.end(), groupName);
  if (it != loaded.end()) loaded.erase(it);
  DeleteGroupTextures(*group);
  group->loaded = false;
  RFrameDamage::Mark();
  return true;
}

bool RAnimation::UnloadAnimations(const std::vector<std::u16string>* names) {
  if (names) {
    for (const std::u16string& name : *names) UnloadAnimation(name);
  } else {
    // Images decoded ahead for a later load would never be taken now.
    RGroupDecoder::Stop();
    Catalogue& catalogue = TheCatalogue();
    catalogue.loadedGroups.clear();
    for (auto& [name, group] : catalogue.groups) UnloadAnimation(name);
  }
  DeleteAllPendingGLObjects();
  return true;
}

bool RAnimation::ReloadAllTextures() {
  Catalogue& catalogue = TheCatalogue();
  // The old context took its textures with it: forget them, do not delete.
  for (auto& [name, group] : catalogue.groups) {
    catalogue.loadedGroups.push_back(name);
    for (auto& [sequenceName, sequence] : group.sequences) sequence.textureId = kNoTexture;
  }
  for (const auto& [name, family] : RFont::GetFamilies()) family->ReleaseTextures();
  const std::vector<std::u16string> names = catalogue.loadedGroups;
  catalogue.loadedGroups.clear();
  LoadAnimations(names);
  return true;
}

void RAnimation::Shutdown() {
  RGroupDecoder::Stop();
  Catalogue& catalogue = TheCatalogue();
  catalogue.groups.clear();
  CatalogueChanged();
  // The font map goes too. Its families were normally deleted, with their
  // textures, when the application closed its view; this only empties it.
  RFont::DeleteAllFamilies();
  catalogue.loadedGroups.clear();
}

const std::vector<std::u16string>& RAnimation::GetLoadedGroups() {
  return TheCatalogue().loadedGroups;
}

const std::map<std::u16string, RAnimationGroup>& RAnimation::GetGroups() {
  return TheCatalogue().groups;
}
