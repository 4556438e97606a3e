#include "gui/content/RSoundEngine.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RAudioFile.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformFiles.h"

namespace {

// Copy block of SaveMapAudioFiles; progress is reported after each.
constexpr size_t kCopyBlock = 4096;

struct Engine {
  bool started = false;
  std::unique_ptr<PlatformAudioOutput> output;
  std::u16string soundFolder;
  std::map<std::u16string, std::unique_ptr<RAudioFile>> sounds;  // normalised name
  std::map<std::u16string, int32_t> references;                  // name as given
};

// Guards the engine's state: the players call on the main thread, the
// open and copy jobs on theirs. Sounds are used only while it is held; it
// is re-entrant, so operations may call each other.
RMutex& EngineMutex() {
  static RMutex mutex("RSound::mtx");
  return mutex;
}

Engine& State() {
  static Engine engine;
  return engine;
}

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// The sound of the name, or null; call with the engine lock held.
RAudioFile* FindSound(const std::u16string& name) {
  auto found = State().sounds.find(NormalizeSoundName(name));
  return found == State().sounds.end() ? nullptr : found->second.get();
}

// Runs `use` on the sound of the name under the engine lock; `fallback`
// when the engine is not started (unless `anyState`) or the name has no
// sound.
template <typename T, typename F>
T WithSound(const std::u16string& name, T fallback, F&& use, bool anyState = false) {
  RMutexLock lock(EngineMutex());
  if (!State().started && !anyState) return fallback;
  RAudioFile* sound = FindSound(name);
  return sound == nullptr ? fallback : use(*sound);
}

// The file name of the n-th copy of a name: "x.wav", then "x (2).wav".
std::u16string NumberedName(const std::u16string& fileName, int n) {
  if (n <= 1) return fileName;
  const std::u16string extension = RFile::GetExtension(fileName);
  const std::u16string stem =
      extension.empty() ? fileName : fileName.substr(0, fileName.size() - extension.size() - 1);
  std::u16string numbered = stem + u" (" + RStringUtils::ToUTF16(std::to_string(n)) + u")";
  return extension.empty() ? numbered : numbered + u"." + extension;
}

// Copies through a temporary file beside the target, reporting progress per
// block; a failure leaves no partial target behind.
bool CopyWithProgress(const std::u16string& source, const std::u16string& target, uint64_t size,
                      RProcessInterface::Key job) {
  std::ifstream in;
  if (!RFile::OpenInputStream(in, source)) return false;
  Platform::ReplacementFile out;
  if (!out.Open(RStringUtils::ToUTF8(target))) return false;
  char block[kCopyBlock];
  uint64_t copied = 0;
  while (copied < size) {
    in.read(block, static_cast<std::streamsize>(std::min<uint64_t>(kCopyBlock, size - copied)));
    const std::streamsize got = in.gcount();
    if (got <= 0 || !out.Write(block, static_cast<uint64_t>(got))) return false;
    copied += static_cast<uint64_t>(got);
    RProcessInterface::SetProgress(job, static_cast<int32_t>(copied * 100 / size));
  }
  return out.Commit(true);
}

}  // namespace

std::u16string NormalizeSoundName(const std::u16string& name) {
  std::u16string path = name;
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  if (RFile::FileExists(path)) return path;
  const size_t slash = path.rfind(u'/');
  if (slash != std::u16string::npos) path = path.substr(slash + 1);
  std::u16string folder;
  {
    RMutexLock lock(EngineMutex());
    folder = State().soundFolder;
  }
  if (!folder.empty() && path.compare(0, folder.size(), folder) != 0) path = folder + u"/" + path;
  if (RFile::GetExtension(path).empty()) path += u".wav";
  return path;
}

bool RSound::Load(const std::u16string& name) {
  RMutexLock lock(EngineMutex());
  Engine& engine = State();
  if (!engine.started) return false;
  auto given = engine.references.find(name);
  if (given != engine.references.end() && given->second != 0) {
    ++given->second;
    return true;
  }
  const std::u16string normalized = NormalizeSoundName(name);
  if (!RFile::FileExists(normalized)) return false;
  // A sound still referenced under its normalised name is shared, not
  // replaced under its players.
  auto held = engine.references.find(normalized);
  if (held != engine.references.end() && held->second != 0 && engine.sounds.count(normalized)) {
    ++held->second;
    return true;
  }
  auto sound = std::make_unique<RAudioFile>(engine.output.get());
  sound->Load(normalized);
  // An older sound of the name without references goes with its entry.
  engine.sounds[normalized] = std::move(sound);
  engine.references[normalized] = 1;
  return true;
}

bool ReleaseSoundReference(const std::u16string& name) {
  RMutexLock lock(EngineMutex());
  Engine& engine = State();
  if (!engine.started) return false;
  auto given = engine.references.find(name);
  if (given != engine.references.end() && given->second > 1) {
    --given->second;
    return true;
  }
  if (given != engine.references.end() && given->second == 1) given->second = 0;
  const std::u16string normalized = NormalizeSoundName(name);
  // A reference taken under another spelling (see RSound::Load) is given
  // back to the normalised name's count.
  auto held = engine.references.find(normalized);
  if (given == engine.references.end() && held != engine.references.end() && held->second > 1) {
    --held->second;
    return true;
  }
  if (held != engine.references.end() && held->second == 1 && given == engine.references.end()) {
    held->second = 0;
  }
  engine.sounds.erase(normalized);
  return true;
}

bool IsSoundLoaded(const std::u16string& name) {
  RMutexLock lock(EngineMutex());
  auto given = State().references.find(name);
  return given != State().references.end() && given->second != 0;
}

bool PlayLoadedSound(const std::u16string& name, bool loop, bool restart) {
  return WithSound(name, false, [&](RAudioFile& s) { return s.Play(loop, restart); });
}
bool StopSound(const std::u16string& name) {
  return WithSound(name, false, [](RAudioFile& s) { return s.Stop(); });
}
bool SetSoundPosition(const std::u16string& name, uint64_t ms) {
  return WithSound(name, false, [&](RAudioFile& s) { return s.SetPosition(ms); });
}
bool SetSoundVolume(const std::u16string& name, float volume) {
  return WithSound(name, false, [&](RAudioFile& s) { return s.SetVolume(volume); });
}
uint64_t GetSoundPosition(const std::u16string& name) {
  return WithSound(name, uint64_t{0}, [](RAudioFile& s) { return s.GetPosition(); });
}
uint64_t GetSoundLength(const std::u16string& name) {
  return WithSound(name, uint64_t{0}, [](RAudioFile& s) { return s.GetLength(); });
}
float GetSoundVolume(const std::u16string& name) {
  return WithSound(
      name, 0.0f, [](RAudioFile& s) { return s.GetVolume(); }, true);
}
bool IsSoundPlaying(const std::u16string& name) {
  return WithSound(name, false, [](RAudioFile& s) { return s.IsPlaying(); });
}
bool IsSoundLooping(const std::u16string& name) {
  return WithSound(name, false, [](RAudioFile& s) { return s.IsLooping(); });
}

bool StopAllSounds() {
  RMutexLock lock(EngineMutex());
  if (!State().started) return false;
  for (auto& [name, sound] : State().sounds) sound->Stop();
  return true;
}

bool DestroyAllSounds() {
  RMutexLock lock(EngineMutex());
  State().sounds.clear();
  State().references.clear();
  return true;
}

void ClearMapAudioState(bool destroySounds) {
  RMutexLock lock(EngineMutex());
  if (destroySounds) DestroyAllSounds();
  State().references.clear();
}

bool InitSoundEngine(GLFWwindow*, const std::u16string& folder) {
  RMutexLock lock(EngineMutex());
  Engine& engine = State();
  engine.soundFolder = folder;
  if (!RFile::IsFolder(folder) && (folder.empty() || !RFile::CreateFolderTree(folder))) {
    return false;
  }
  for (const auto& [asset, fileName] : RAssetRegistry::GetFileNames()) {
    if (asset.compare(0, 5, u"Sound") != 0 || fileName.size() <= 6) continue;
    std::u16string path = folder + u"/" + fileName.substr(6);
    if (RFile::FileExists(path)) continue;
    std::unique_ptr<uint8_t[]> data;
    uint64_t size = 0;
    if (RFile::CreateParentFolder(path) && RFile::ReadAssetData(fileName, data, size)) {
      RFile::WriteFileData(path, data.get(), size);
    }
  }
  // Without a device the silent back end keeps maps' audio content working.
  if (engine.output == nullptr) {
    engine.output = PlatformAudio::OpenAudioOutput(&RAppClock::GetFrameTime);
  }
  engine.started = engine.output != nullptr;
  return engine.started;
}

bool ShutdownSoundEngine() {
  RMutexLock lock(EngineMutex());
  Engine& engine = State();
  if (!engine.started) return false;
  StopAllSounds();
  DestroyAllSounds();
  engine.started = false;
  engine.output.reset();
  return true;
}

bool IsSoundEngineStarted() {
  RMutexLock lock(EngineMutex());
  return State().started;
}

bool CollectMapAudioFiles(const std::u16string& source, const std::u16string& target,
                          RProcessInterface::Key job) {
  if (!RFile::IsFolder(source)) return false;
  if (!RFile::Move(source, target, true, true)) return false;
  {
    // The files now live in the target, so bare names resolve there.
    RMutexLock lock(EngineMutex());
    State().soundFolder = target;
  }
  std::vector<std::u16string> files;
  if (!RFile::ListFolder(target, files, false, false, true)) return false;
  for (const std::u16string& file : files) {
    RProcessInterface::SetMessage(job,
                                  Tr(u"Reading") + u" " + RFile::GetFileNameWithExtension(file));
  }
  return true;
}

bool SaveMapAudioFiles(const std::u16string& targetFolder, RProcessInterface::Key job,
                       const std::set<std::u16string>* used,
                       std::map<std::u16string, std::u16string>* renamed) {
  // "folder/" names the same folder as "folder", so files already inside
  // are recognised either way.
  std::u16string target = targetFolder;
  while (target.size() > 1 && (target.back() == u'/' || target.back() == u'\\')) target.pop_back();
  if (!RFile::IsFolder(target) && !RFile::CreateFolderTree(target)) return false;
  if (!RFile::IsFolder(target)) return false;

  // The names are taken under the lock; the copying runs without it.
  std::vector<std::u16string> names;
  {
    RMutexLock lock(EngineMutex());
    for (const auto& [name, count] : State().references) names.push_back(name);
  }
  std::vector<std::u16string> sources;
  // Target file names taken in this run. Files already in the target keep
  // their names, so a same-named file from elsewhere never overwrites them.
  std::set<std::u16string> taken;
  for (const std::u16string& name : names) {
    if (!RFile::FileExists(name) || !RFile::IsReadable(name)) continue;
    if (used != nullptr && used->count(name) == 0) continue;
    const std::u16string fileName = RFile::GetFileNameWithExtension(name);
    if (target + u"/" + fileName == name) {
      taken.insert(fileName);
    } else {
      sources.push_back(name);
    }
  }

  bool allCopied = true;
  std::map<std::u16string, int> repeats;
  for (const std::u16string& name : sources) {
    const std::u16string fileName = RFile::GetFileNameWithExtension(name);
    int n = ++repeats[fileName];
    while (taken.count(NumberedName(fileName, n)) != 0) ++n;
    repeats[fileName] = n;
    const std::u16string written = NumberedName(fileName, n);
    taken.insert(written);
    const std::u16string targetPath = target + u"/" + written;
    if (written != fileName && renamed != nullptr) (*renamed)[name] = targetPath;
    RProcessInterface::SetMessage(job, Tr(u"Saving") + u" " + written);

    const uint64_t size = RFile::GetFileSize64(name);
    if (RFile::FileExists(targetPath) && RFile::GetFileSize64(targetPath) == size) continue;
    if (!CopyWithProgress(name, targetPath, size, job)) allCopied = false;
  }
  return allCopied;
}

