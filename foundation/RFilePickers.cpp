// The file pickers: requests for the platform's picker service, and the
// save rules applied to every answer. A pick keeps its own small state
// (target, ids, rules) alive in the answer callback; nothing is shared
// between picks but the remembered folders in the settings store.
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <mutex>

#include "foundation/RFile.h"
#include "foundation/RFilePickerHooks.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformFileManager.h"
#include "platform/PlatformFilePicker.h"

namespace {

// Guards g_hooks, which is read from whichever thread an answer arrives on.
std::mutex g_hookMutex;
RFilePickerHooks::Table g_hooks;

// First key of the remembered folders: "Generic" for PickFile, "CommonFolders" for music and
// pictures, "SaveAs" with one entry per kind for saving.
const std::u16string kFolders = u"Folders";

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// The last component as the system gave it: no percent-decoding and no
// query cut, since a chosen file may carry '%' and '?' in its name.
std::u16string RawName(const std::u16string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsSep(path[i])) return path.substr(i + 1);
  }
  return path;
}

std::u16string RawFolder(const std::u16string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    // A file directly in the root gives "/" and not an empty text, which the pickers would read
    // back as no remembered folder.
    if (IsSep(path[i])) return i == 0 ? std::u16string(u"/") : path.substr(0, i);
  }
  return {};
}

// After the name's last '.'; a leading dot alone makes no extension.
std::u16string RawExtension(const std::u16string& path) {
  // The name is split off first, so a dot in a folder name cannot pass for an extension.
  const std::u16string name = RawName(path);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Counterpart of RawExtension with the same rule for a leading dot: "a.tar.gz" gives "a.tar", and
// ".profile" is all stem.
std::u16string RawStem(const std::u16string& path) {
  const std::u16string name = RawName(path);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// The target and its registration serial at the pick, so an answer never
// reaches another receiver made later at a dead target's address.
struct PickTarget {
  RInput* target = nullptr;
  uint64_t serial = 0;
  int commandId = 0;

  // Must run when the pick starts, while the target is still the receiver meant; a serial read
  // later could belong to its successor.
  static PickTarget Of(RInput* target, int commandId) {
    const RFilePickerHooks::Table hooks = RFilePickerHooks::Get();
    PickTarget t;
    t.target = target;
    t.commandId = commandId;
    t.serial = hooks.receiverSerial ? hooks.receiverSerial(target) : 0;
    return t;
  }

  void Post(const std::u16string& path) const {
    const RFilePickerHooks::Table hooks = RFilePickerHooks::Get();
    // The pointer may be dead by now, so only its serial is compared before anything is posted. A
    // mismatch drops the answer silently, and the pickers still remember the folder afterwards.
    if (hooks.receiverSerial && hooks.receiverSerial(target) != serial) return;
    RReceiverHooks::PostMessageStr(target, commandId, path);
  }
};

void ShowAlert(const std::u16string& text) { RReceiverHooks::QueueAlert(text); }

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

}  // namespace

// ---- Hooks ----

void RFilePickerHooks::Install(const Table& table) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  if (table.receiverSerial) g_hooks.receiverSerial = table.receiverSerial;
  if (table.showFileBrowser) g_hooks.showFileBrowser = table.showFileBrowser;
}

void RFilePickerHooks::Reset() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hooks = Table();
}

// Returns a copy, so a hook is called after the lock is released and may itself use this class
// without a deadlock.
RFilePickerHooks::Table RFilePickerHooks::Get() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return g_hooks;
}

// ---- Rules ----

std::vector<std::pair<std::u16string, std::vector<std::u16string>>> RFile::ParseFileFilters(
    const std::u16string& filters) {
  // The text alternates labels and pattern lists: "Images|*.png; *.jpg|All|*.*" gives "Images"
  // with two patterns and "All" with one.
  std::vector<std::pair<std::u16string, std::vector<std::u16string>>> out;
  if (filters.empty()) return out;
  std::vector<std::u16string> parts;
  RStringUtils::Split(filters, u"|", parts, false);
  // Steps over whole pairs; a last label without a pattern list is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::u16string> patterns;
    std::vector<std::u16string> pieces;
    RStringUtils::Split(parts[i + 1], u";", pieces, true);
    for (std::u16string& p : pieces) {
      RStringUtils::Trim(p);
      if (!p.empty()) patterns.push_back(p);
    }
    // A label whose pattern list turns out empty is still kept, with no patterns.
    out.emplace_back(parts[i], std::move(patterns));
  }
  return out;
}

bool RFile::IsInsideFolder(const std::u16string& path, const std::u16string& root) {
  std::u16string r = root;
  while (r.size() > 1 && IsSep(r.back())) r.pop_back();
  // The root itself does not count as inside. The length check also makes path[r.size()] below a
  // valid read.
  if (r.empty() || path.size() <= r.size()) return false;
  for (size_t i = 0; i < r.size(); ++i) {
    // Either separator matches the other, so a root stored with '\' still fits an answer from the
    // system, which uses '/'.
    const bool same = path[i] == r[i] || (IsSep(path[i]) && IsSep(r[i]));
    if (!same) return false;
  }
  // The root "/" ends in its separator already.
  if (r.size() == 1 && IsSep(r[0])) return true;
  // The next character must be a separator, or "/a/bc" would count as inside "/a/b".
  return IsSep(path[r.size()]);
}

bool RFile::ExtensionMatchesFilters(const std::u16string& path, const std::u16string& filters) {
  if (filters.empty()) return true;
  const std::u16string extension = RawExtension(path);
  // A name without an extension fails even when a pattern is "*"; the save pick then offers it
  // again with a default extension.
  if (extension.empty()) return false;
  for (const auto& [label, patterns] : ParseFileFilters(filters)) {
    for (const std::u16string& p : patterns) {
      // Only the two catch-all forms and "*." with the exact extension are understood. The
      // comparison is case-sensitive: "a.PNG" does not match "*.png".
      if (p == u"*" || p == u"*.*" || p == u"*." + extension) return true;
    }
  }
  return false;
}

// ---- Pickers ----

namespace {

// The folder comes already in the system's form, because the conversion is a private helper of
// RFile that this free function cannot reach. Name and filters are converted here.
Platform::FilePickRequest MakeRequest(bool save, const std::string& folder,
                                      const std::u16string& name,
                                      const std::u16string& filters) {
  Platform::FilePickRequest request;
  request.save = save;
  request.folder = folder;
  request.name = RStringUtils::ToUTF8(name);
  for (const auto& [label, patterns] : RFile::ParseFileFilters(filters)) {
    Platform::FileTypeFilter f;
    f.label = RStringUtils::ToUTF8(label);
    for (const std::u16string& p : patterns) f.patterns.push_back(RStringUtils::ToUTF8(p));
    request.filters.push_back(std::move(f));
  }
  return request;
}

}  // namespace

namespace {

// One save pick: asked again, with the same backend, until an answer is
// accepted, refused for good, or cancelled.
class RSavePick : public std::enable_shared_from_this<RSavePick> {
 public:
  PickTarget target;
  std::u16string kindKey;
  // Beyond being the first name shown, it is the first source of the extension offered for a
  // refused name.
  std::u16string defaultName;
  // Empty means that any folder will do.
  std::u16string requiredRoot;
  std::u16string filters;
  // Must be set before Ask, which uses it unchecked.
  std::shared_ptr<Platform::FilePickerBackend> backend;
  // Converts between the system's names and ours (RFile's private helpers).
  std::string (*toSystem)(const std::u16string&) = nullptr;
  // Like toSystem, this is set by PickSaveAsFile before the first question and called without a
  // null check.
  std::u16string (*fromSystem)(const std::string&) = nullptr;

  // What the picker was last shown with; a refused folder shows it again.
  std::u16string askedFolder;
  std::u16string askedName;

  bool Ask(const std::u16string& folder, const std::u16string& name) {
    // OnAnswer passes these same two fields back in when it repeats a question; assigning a string
    // to itself does no harm.
    askedFolder = folder;
    askedName = name;
    const Platform::FilePickRequest request = MakeRequest(true, toSystem(folder), name, filters);
    // The callback holds a share of this object, which keeps the pick alive after PickSaveAsFile
    // has returned. This works only for an object owned by a shared_ptr, so it must be made with
    // make_shared.
    std::shared_ptr<RSavePick> self = shared_from_this();
    return backend->Start(request, [self](const std::string& answer) { self->OnAnswer(answer); });
  }

  // The extension a refused name gets: the default name's, else the first
  // pattern's that names one.
  std::u16string DefaultExtension() const {
    std::u16string extension = RawExtension(defaultName);
    if (!extension.empty()) return extension;
    for (const auto& [label, patterns] : RFile::ParseFileFilters(filters)) {
      for (const std::u16string& p : patterns) {
        // Accepts "*.png" but neither "*." nor a pattern with a second star: "*.*;*.png" gives
        // "png".
        if (p.size() > 2 && p.compare(0, 2, u"*.") == 0 && p.find(u'*', 2) == std::u16string::npos) {
          return p.substr(2);
        }
      }
    }
    return {};
  }

  // The checks run in a fixed order: folder, extension, then whether an existing file can be
  // written. Only an answer that passes them is posted and its folder remembered.
  void OnAnswer(const std::string& answer) {
    if (answer.empty()) return;  // cancelled: nothing posted, nothing remembered
    const std::u16string result = fromSystem(answer);
    // Tested before the extension, since that step asks again in the folder just chosen, which
    // must already be an allowed one.
    if (!requiredRoot.empty() && !RFile::IsInsideFolder(result, requiredRoot)) {
      ShowAlert(Translate(u"Invalid folder") + u"\n\n" + Translate(u"Must be inside ") +
                requiredRoot + u"\n\n" +
                Translate(u"Copy to the local list if you want to save it on this device."));
      // Shows the picker as it was, not in the refused folder. The new answer arrives in its own
      // call of OnAnswer, so this one must end here without posting.
      Ask(askedFolder, askedName);
      return;
    }
    if (!RFile::ExtensionMatchesFilters(result, filters)) {
      // If no extension can be found, the name is accepted as chosen and goes on to the write
      // check.
      const std::u16string extension = DefaultExtension();
      // Without any extension to offer, asking again would only loop.
      if (!extension.empty()) {
        // The changed name is shown to the user again rather than accepted at once: "/d/photo.bmp"
        // with the extension "png" asks in "/d" for "photo.png".
        Ask(RawFolder(result), RawStem(result) + u"." + extension);
        return;
      }
    }
    const std::string system = answer;
    struct stat st {};
    // Only an existing regular file is probed. Opening a new name for appending would create an
    // empty file, and opening a pipe could block.
    if (stat(system.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      // Appending nothing tells whether the file can be written at all.
      std::ofstream probe(system, std::ios::binary | std::ios::app);
      // A file that cannot be opened for any reason, a missing write permission included, gets
      // this alert. The pick then ends without asking again and without a post.
      if (!probe.is_open()) {
        ShowAlert(Translate(u"The file you selected is open in another application."));
        return;
      }
    }
    target.Post(result);
    // Stored for picks with a required root too, though PickSaveAsFile ignores the stored folder
    // for those.
    RSettings::SetString(kFolders, u"SaveAs", kindKey, RawFolder(result));
  }
};

}  // namespace

bool RFile::PickFile(int commandId, RInput* target, const std::u16string& filters,
                     const std::u16string& startFolder, int, int, const std::u16string&,
                     const std::u16string&) {
  std::u16string folder = startFolder;
  // The caller's start folder wins; the folder of the last pick serves only when none is given.
  if (folder.empty()) folder = RSettings::GetString(kFolders, u"Generic", u"Path", u"");
  // Held by value in the callback, which may run after this function has returned.
  const PickTarget to = PickTarget::Of(target, commandId);
  return Platform::FilePickerService::Pick(
      MakeRequest(false, ToSystemPath(folder), u"", filters), [to](const std::string& answer) {
        if (answer.empty()) return;
        const std::u16string path = FromSystemName(answer);
        to.Post(path);
        // The answer's folder is remembered even when the caller had named a start folder. Unlike
        // a save pick, the answer is not checked against the filters.
        RSettings::SetString(kFolders, u"Generic", u"Path", RawFolder(path));
      });
}

namespace {

// Music and pictures differ only in their key and special folder.
bool PickCommonFile(int commandId, RInput* target, const char16_t* key, int specialFolder,
                           std::string (*toSystem)(const std::u16string&),
                           std::u16string (*fromSystem)(const std::string&)) {
  std::u16string folder = RSettings::GetString(kFolders, u"CommonFolders", key, u"");
  // The system's folder serves only until a first pick has stored one.
  if (folder.empty()) folder = RFile::GetSpecialFolder(specialFolder);
  const PickTarget to = PickTarget::Of(target, commandId);
  // An own copy, so the callback does not depend on the caller's pointer staying valid.
  const std::u16string remembered = key;
  return Platform::FilePickerService::Pick(
      MakeRequest(false, toSystem(folder), u"", u""),
      [to, remembered, fromSystem](const std::string& answer) {
        if (answer.empty()) return;
        const std::u16string path = fromSystem(answer);
        to.Post(path);
        RSettings::SetString(kFolders, u"CommonFolders", remembered, RawFolder(path));
      });
}

}  // namespace

// No filters are passed, here or for pictures, so the request does not limit the file types and
// the receiver must cope with another kind of file.
bool RFile::PickMusicFile(int commandId, RInput* target) {
  return PickCommonFile(commandId, target, u"Music", kFolderMusic, &ToSystemPath, &FromSystemName);
}

bool RFile::PickPictureFile(int commandId, RInput* target) {
  return PickCommonFile(commandId, target, u"Pictures", kFolderPictures, &ToSystemPath,
                        &FromSystemName);
}

bool RFile::PickSaveAsFile(int commandId, int, RInput* target, const std::u16string& kindKey,
                           const std::u16string& defaultFolder, const std::u16string& defaultName,
                           const std::u16string& requiredRoot, const std::u16string& filters) {
  std::u16string folder = RSettings::GetString(kFolders, u"SaveAs", kindKey, u"");
  // With a required root the remembered folder could lie outside it and each pick would open in a
  // refused place, so the default folder is used instead.
  if (folder.empty() || !requiredRoot.empty()) folder = defaultFolder;
  auto pick = std::make_shared<RSavePick>();
  // The serial is taken once here and holds for all repeated questions of this pick.
  pick->target = PickTarget::Of(target, commandId);
  pick->kindKey = kindKey;
  pick->defaultName = defaultName;
  pick->requiredRoot = requiredRoot;
  pick->filters = filters;
  pick->toSystem = &ToSystemPath;
  pick->fromSystem = &FromSystemName;
  pick->backend = Platform::FilePickerService::Choose();
  // Without a backend nothing is shown and no message is posted; false is the caller's only sign.
  if (!pick->backend) return false;
  // The result tells about the first question only; OnAnswer does not pass on those of later ones.
  return pick->Ask(folder, defaultName);
}

// The browser gets the ids and the target directly, so neither PickTarget nor the remembered
// folders of this file take part. The extensions are bare names, not the label and pattern pairs
// of the other pickers.
bool RFile::BrowseAudioFile(int successId, int cancelId, RInput* target,
                            const std::u16string& title, const std::u16string& startFolder,
                            int actionId, int places) {
  const RFilePickerHooks::Table hooks = RFilePickerHooks::Get();
  // False means that no browser is installed, and neither id will be posted.
  if (!hooks.showFileBrowser) return false;
  const std::u16string folder = startFolder.empty() ? GetSpecialFolder(kFolderMusic) : startFolder;
  return hooks.showFileBrowser(successId, cancelId, target, title, folder,
                               u"mp3|wav|3gp|mp4|m4a|aac|3gp|flac|mid|xmf|mxmf|rtttl|rtx|ota|imy|"
                               u"mkv|ogg",
                               actionId, places, u"");
}

bool RFile::BrowsePictureFile(int successId, int cancelId, RInput* target,
                              const std::u16string& title, const std::u16string& startFolder,
                              int actionId, int places) {
  const RFilePickerHooks::Table hooks = RFilePickerHooks::Get();
  if (!hooks.showFileBrowser) return false;
  // As with audio, an empty start folder becomes the system's folder for the kind; the empty last
  // argument below leaves the walk unconfined.
  const std::u16string folder =
      startFolder.empty() ? GetSpecialFolder(kFolderPictures) : startFolder;
  return hooks.showFileBrowser(successId, cancelId, target, title, folder,
                               u"jpg|jpeg|png|tga|bmp|gif", actionId, places, u"");
}

bool RFile::ShowInExplorer(const std::u16string& path) {
  if (path.empty()) return false;
  const std::string system = ToSystemPath(path);
  struct stat st {};
  // Only an existing path that is no folder is shown. stat follows links, so a link to a file
  // passes, while a link whose target is gone fails.
  if (stat(system.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return Platform::ShowFileInManager(system);
}
