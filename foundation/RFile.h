#pragma once
// RFile: paths, files and folders. Static operations only; failures are
// results (false, an empty text, 0 or null), never exceptions.
//
// Paths are UTF-16. Paths built here use '/'; readers of stored paths accept
// both '/' and '\' as separators. File names are case-sensitive on this
// system. Sizes and offsets are 64-bit.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RProcessInterface.h"

class RInput;
struct RFileCopyRequest;
struct RFileMoveRequest;

class RFile {
 public:
  RFile() = delete;

  // The separator of paths built on this system.
  static constexpr char16_t kSeparator = u'/';

  // Special folder kinds of GetSpecialFolder.
  static constexpr int kFolderDocuments = 1;
  static constexpr int kFolderPictures = 4;
  static constexpr int kFolderMusic = 16;
  static constexpr int kFolderVideos = 32;
  static constexpr int kFolderDesktop = 64;

  // ---- Paths and file names (RFilePaths.cpp) ----
  // No long-path prefix exists here: the path comes back unchanged.
  static std::u16string ToLongPath(const std::u16string& path);
  // The text before the last separator; "/" for a path directly below the
  // root; empty when there is no separator.
  static std::u16string GetFolderPath(const std::u16string& path);
  // The last component, percent-decoded, the query ('?...') cut unless kept.
  static std::u16string GetFileNameWithExtension(const std::u16string& path,
                                                 bool keepQuery = false);
  static std::u16string GetFileName(const std::u16string& path, bool withExtension = false,
                                    bool keepQuery = false);
  // After the name's last '.', case unchanged; empty for folders.
  static std::u16string GetExtension(const std::u16string& path);
  // Up to and including the first ':'.
  static std::u16string GetDrive(const std::u16string& path);
  static std::u16string ChangeExtension(const std::u16string& path,
                                        const std::u16string& extension);
  static std::u16string ChangeExtensionSep(const std::u16string& path,
                                           const std::u16string& extension,
                                           const std::u16string& separator);
  // Joined by exactly one separator; both parts' separators normalised to it.
  static std::u16string CombinePath(const std::u16string& folder, const std::u16string& name,
                                    char16_t separator = kSeparator);
  static std::u16string CombinePathAndExtension(const std::u16string& folder,
                                                const std::u16string& name,
                                                const std::u16string& extension,
                                                char16_t separator = kSeparator);
  // The path below `base`; the path unchanged when it is not inside it.
  static std::u16string GetRelativePath(const std::u16string& path, const std::u16string& base);
  static void MakePathsRelative(std::vector<std::u16string>& paths, const std::u16string& base);
  // The ancestor of the path (or the path) directly inside `base`.
  static std::u16string GetTopFolderBelow(const std::u16string& path,
                                          const std::u16string& base);
  // "999 Bytes", "1.23 MB": decimal units, two decimals cut, not rounded.
  static std::u16string FormatFileSize(uint64_t size);

  // ---- Files (RFileIO.cpp) ----
  // Reading: output untouched when the file does not open. Only regular
  // files are read, opened without blocking.
  static bool ReadTextFile(const std::u16string& path, std::u16string& text);
  static std::u16string ReadTextFileString(const std::u16string& path);
  static bool ReadTextFileRetry(const std::u16string& path, std::u16string& text, int tries,
                                uint32_t pauseMs);
  static bool ReadTextFileA(const std::u16string& path, std::string& bytes);
  // The whole file; null for a missing, empty or unreadable file. `size` is
  // the 64-bit file size once the file opened.
  static std::unique_ptr<uint8_t[]> ReadFileData(const std::u16string& path, uint64_t& size);
  // Appends the base64 text of the file.
  static bool ReadFileBase64(const std::u16string& path, std::u16string& base64);

  // Binary streams (the caller writes into the file directly). Input
  // streams open regular files only: never a folder, device, pipe or socket.
  static bool OpenInputStream(std::ifstream& stream, const std::u16string& path);
  static bool OpenOutputStream(std::ofstream& stream, const std::u16string& path, bool append);

  // Writing replaces a file only once the new content is complete (temporary
  // file beside it, then rename). With a stream given, the text is written
  // into the stream and no file is touched.
  static bool WriteTextFile(const std::u16string& path, const std::u16string& text,
                            std::ostream* stream = nullptr);
  static bool WriteTextFileRetry(const std::u16string& path, const std::u16string& text,
                                 int tries, uint32_t pauseMs, std::ostream* stream = nullptr);
  static bool WriteTextFileA(const std::u16string& path, const std::string& bytes,
                             std::ostream* stream = nullptr);
  static bool WriteFileData(const std::u16string& path, const void* data, uint64_t size);
  // As WriteFileData, the file readable and writable by its owner only (0600).
  static bool WriteProtectedFile(const std::u16string& path, const void* data, uint64_t size);
  static bool CreateEmptyFile(const std::u16string& path);

  // Both answer for regular files only (devices, pipes and sockets are not
  // files to read).
  static bool FileExists(const std::u16string& path);
  static bool IsReadable(const std::u16string& path);
  static uint64_t GetFileSize64(const std::u16string& path);
  // The same 64-bit size as GetFileSize64.
  static uint64_t GetFileSize(const std::u16string& path);
  // Seconds since 1970; 0 when unknown.
  static int64_t GetModifiedTime(const std::u16string& path);
  static std::u16string GetMimeType(int kind);

  // Copying never harms an existing target before the copy is complete; a
  // source written meanwhile fails the copy. A move or a copy (with
  // overwrite) whose source and target name one file, through links, hard
  // links, bind mounts or other spellings, is done: nothing changes.
  static bool CopyFile(const std::u16string& source, const std::u16string& target,
                       bool overwrite);
  static bool Move(const std::u16string& source, const std::u16string& target, bool replace,
                   bool copyMayOverwrite);
  static bool MoveArgs(std::u16string source, std::u16string target, bool replace,
                       bool copyMayOverwrite);
  // Never replaces an existing file; a change of case only is a real rename.
  static bool Rename(const std::u16string& oldPath, const std::u16string& newPath);
  static bool DeleteFile(const std::u16string& path);
  static bool SetReadOnly(const std::u16string& path, bool readOnly, bool recursive);

  static void RemoveFilesPresentIn(std::vector<std::u16string>& paths,
                                   const std::u16string& baseFolder,
                                   const std::u16string& otherFolder);
  // `extensions` holds lower-case extensions without the dot.
  static void FilterByExtension(std::vector<std::u16string>& paths,
                                const std::set<std::u16string>& extensions);

  // ---- Folders (RFileFolders.cpp) ----
  static bool IsFolder(const std::u16string& path);
  static bool CreateFolder(const std::u16string& path);
  static bool CreateFolderTree(const std::u16string& path);
  static bool CreateParentFolder(const std::u16string& filePath);
  // Creates the missing folders of the path and, for a file path, the file
  // (emptied when alwaysCreateFile). `binary` has no effect here: files are
  // always binary.
  static bool CreatePathFolders(const std::u16string& path, bool alwaysCreateFile, bool binary,
                                bool isFolder);
  // Symbolic links inside are removed, never followed.
  static bool DeleteFolder(const std::u16string& path);
  static bool DeleteFilesOlderThan(const std::u16string& folder, int64_t ageSeconds,
                                   bool recursive);

  // Appends entries in enumeration order; nested entries are full paths.
  // Recursion does not descend into linked folders.
  static bool ListFolder(const std::u16string& folder, std::vector<std::u16string>& list,
                         bool recursive, bool includeFolders, bool includeFiles,
                         std::vector<uint64_t>* sizes = nullptr,
                         std::vector<bool>* isFolder = nullptr, bool namesOnly = false);
  static bool ListFolderWithInfo(const std::u16string& folder,
                                 std::map<std::u16string, uint64_t>& sizes, bool recursive,
                                 bool includeFolders, bool includeFiles, bool namesOnly = false);
  static bool ListFolderToMap(const std::u16string& folder,
                              std::map<std::u16string, bool>& isFolder, bool recursive,
                              bool includeFolders, bool includeFiles, bool namesOnly = false);
  static bool ListFolderToSet(const std::u16string& folder, std::set<std::u16string>& paths,
                              bool recursive, bool includeFolders, bool includeFiles,
                              bool namesOnly = false);
  static bool CountFolderEntries(const std::u16string& folder, uint32_t& files,
                                 uint32_t& folders, bool recursive,
                                 const std::u16string& extension);
  static uint32_t CountFiles(const std::u16string& folder);
  static uint32_t CountSubfolders(const std::u16string& folder);
  static bool CanListFolder(const std::u16string& path);

  // Removes the temporary files ".tarlen-PID-N.tmp" that a writer killed
  // before its rename left behind: regular files of exactly that name whose
  // PID no live process holds, in the folder (and below it when recursive;
  // linked folders are not entered). The number removed (RFileLeftovers.cpp).
  static uint32_t RemoveStaleTempFiles(const std::u16string& folder, bool recursive);
  // The same in the data folder's folders that this program writes into:
  // the data folder itself, "AppSettings", "Schema", each ".Archive" entry,
  // and "Maps" and the maps' cache folders (".TEMP/*_nodl") with everything
  // below them. Run once at start-up.
  static uint32_t RemoveStaleTempFilesInDataFolder();
  // What replacements of the file at `path` (the file a link names, when it
  // is one) that were cut short left beside it: the temporary files above
  // and the old files kept as ".tarlen-replaced-PID-N" by writers that are
  // gone. While the path is missing, the newest such old file is put back
  // in its place and the others stay (they may be another file's); with the
  // path present they are removed. The number removed or put back. Run at
  // start-up and before a map is opened or saved.
  static uint32_t RemoveReplacementLeftovers(const std::u16string& path);
  // Whether the file name (no folder) is one of those two kinds: a
  // replacement's temporary or old file, never a file of the user's.
  static bool IsReplacementFileName(const std::u16string& name);
  static bool HasWriteAccess(const std::u16string& path);

  // Locations.
  static std::u16string GetRoamingAppDataFolder();
  static std::u16string GetAppDataFolder();
  static std::u16string GetAudioRecordingsFolder();
  static std::u16string GetSpecialFolder(int kind);
  static std::u16string GetDesktopFolder();
  static std::u16string GetDesktopDrive();
  static std::u16string GetDocumentsAppFolder();
  static std::u16string GetAppFolderSuffix();
  static std::map<std::u16string, std::u16string> GetLogicalDrives();

  // ---- Background copy and move (RFileCopy.cpp) ----
  // A folder tree is copied file by file in 4096-byte chunks; each
  // file is written under a temporary name beside its target and renamed
  // into place only once complete, so a failure, a cancel, a full disk, a
  // vanished source or one written meanwhile (its size or time changed) leave
  // the target as it was (files finished before stay).
  // Names are copied raw (never percent-decoded); symbolic links are made
  // again as links, never followed; a target inside its own source is
  // refused before anything is made. Sizes are 64-bit. The jobs report
  // through their job record (a null key when run without one) and post
  // their end id with both paths to the receiver.
  // Always true: the copy runs as a cancellable job under the modal dialog,
  // or at once when no job runner is installed.
  static bool StartCopy(const std::u16string& source, const std::u16string& target,
                        bool overwrite, bool showMessages, int32_t finishedId,
                        int32_t cancelledId, int32_t failedId, RInput* receiver);
  static bool StartCopyRequest(RFileCopyRequest* request);
  // Owns and deletes the request.
  static void CopyTask(RProcessInterface::Key job, RFileCopyRequest* request);
  // Synchronous: no progress, no cancel.
  static bool CopyFolder(const std::u16string& source, const std::u16string& target,
                         bool overwrite, bool showMessages);
  static bool CopyFolderRecursive(RProcessInterface::Key job, const std::u16string& source,
                                  const std::u16string& target, const RFileCopyRequest& request);
  static bool CopyFileWithProgress(RProcessInterface::Key job, const std::u16string& source,
                                   const std::u16string& target,
                                   const RFileCopyRequest& request);
  static bool StartMove(const std::u16string& source, const std::u16string& target, bool replace,
                        int32_t finishedId, int32_t cancelledId, int32_t failedId,
                        RInput* receiver, bool cancellable, bool deleteSourceWhenTargetKept,
                        bool copyWhenMoveFails, bool showMessages, const std::u16string& title,
                        const std::u16string& subText);
  static bool StartMoveRequest(RFileMoveRequest* request, bool cancellable);
  // Owns and deletes the request.
  static void MoveTask(RProcessInterface::Key job, RFileMoveRequest* request);
  // A source is deleted only after its copy is on disk; with replace clear
  // and the target present, "delete source when target kept" deletes it
  // only when both hold the same bytes.
  static bool MoveFileWithProgress(RProcessInterface::Key job, const std::u16string& source,
                                   const std::u16string& target,
                                   const RFileMoveRequest& request);
  // Whether two regular files hold the same bytes.
  static bool HaveSameContent(const std::u16string& a, const std::u16string& b);

  // ---- Archive of removed maps (RFileArchive.cpp) ----
  // The data folder's ".Archive": one entry folder per saved map, with
  // "path.txt" (the map's path) and "timestamp.txt" (seconds since 1970
  // from which the keep period counts). Failures are not reported.
  static constexpr int64_t kArchiveKeepSeconds = 7776000;  // 90 days
  static std::u16string GetArchiveFolder();
  // One housekeeping pass over the entries whose folder name ends with the
  // suffix (empty: every entry): stamps new entries, renews those whose map
  // exists and deletes those stamped more than the keep period ago.
  static void PurgeArchive(const std::u16string& suffix);
  // Entry folder -> map path of every entry whose map file is gone.
  static void ListArchive(std::map<std::u16string, std::u16string>& entries);
  // Whole days left, 0 once expired.
  static int64_t GetArchiveTimeLeft(const std::u16string& entry, int64_t keepSeconds);
  // Starts the restore copy into ".TEMP" and returns its target folder;
  // empty when nothing was started.
  static std::u16string CopyToTempAsync(const std::u16string& entry,
                                        const std::u16string& mapPath, int32_t finishedId,
                                        int32_t cancelledId, int32_t failedId, RInput* receiver);

  // ---- Embedded assets (RFileAssets.cpp) ----
  // Asset names are paths in the asset tree with '/' between folders,
  // usually without extension ("Icons/Simple/64x64/Pencil1").
  // The text before the last '.' of the whole path (folders included); empty
  // when there is no '.', or the only one is the first character.
  static std::u16string RemoveExtension(const std::u16string& path);
  // Whether the asset named by the text before its last '.' is embedded
  // (answers are cached under the application lock).
  static bool AssetExists(const std::u16string& name);
  // AssetExists of the name with its extension (and '?' query) replaced by
  // ".jpg" / ".png".
  static bool AssetExistsAsJPG(const std::u16string& name);
  static bool AssetExistsAsPNG(const std::u16string& name);
  // A copy of the asset's bytes; ".png" is assumed for a name without
  // extension. Outputs are untouched on failure, except that `size` may be
  // 0 for an embedded but empty asset.
  static bool ReadAssetData(const std::u16string& name, std::unique_ptr<uint8_t[]>& data,
                            uint64_t& size);
  // The asset's bytes as narrow text (the name needs its extension); `text`
  // is replaced only on success.
  static bool ReadAssetString(const std::u16string& name, std::string& text);
  // The asset's bytes decoded from UTF-8; `text` is replaced only on success.
  static bool ReadAssetText(const std::u16string& name, std::u16string& text);
  // Appends the base64 text of the asset's bytes; untouched on failure.
  static bool ReadAssetBase64(const std::u16string& name, std::u16string& text);
  // The file name ("Templates/index.xml") of every registered asset, in
  // name order; the list is emptied first.
  static bool GetAssetFileList(std::vector<std::u16string>& list);
  // Writes one asset (a name with extension) or every asset below an asset
  // folder into targetFolder, keeping existing files unless overwrite.
  static bool ExtractAsset(const std::u16string& name, const std::u16string& targetFolder,
                           bool overwrite);

  // ---- File pickers (RFilePickers.cpp) ----
  // A picker starts the desktop's file chooser (or the program's own) and
  // returns at once; true when one started. The chosen path reaches the
  // target later as a posted message with the command id and the path as
  // its text, and the picker's folder is remembered in the settings store;
  // a cancel posts and remembers nothing. Main thread; the answer may be
  // handled on a picker's worker thread, which only posts, queues alerts
  // and writes settings.
  // Starts in startFolder, else in the remembered generic folder. The
  // further ids, title and name are accepted and not used.
  static bool PickFile(int commandId, RInput* target, const std::u16string& filters,
                       const std::u16string& startFolder, int secondId = 0, int thirdId = 0,
                       const std::u16string& title = {}, const std::u16string& name = {});
  // No filter; the remembered music (pictures) folder, else the user's one.
  static bool PickMusicFile(int commandId, RInput* target);
  static bool PickPictureFile(int commandId, RInput* target);
  // The save picker with its rules: a path outside requiredRoot (when one
  // is given) is refused with the "Invalid folder" alert and the picker
  // shown again; a name whose extension matches no pattern of the filters
  // is shown again with the default name's extension; an existing file
  // that cannot be written ends the pick with an alert. kindKey names the
  // remembered folder ("SavePDF", ...). secondId is not used.
  static bool PickSaveAsFile(int commandId, int secondId, RInput* target,
                             const std::u16string& kindKey, const std::u16string& defaultFolder,
                             const std::u16string& defaultName,
                             const std::u16string& requiredRoot, const std::u16string& filters);
  // The in-app file browser with the audio (picture) extensions and no
  // root folder: the chosen path goes to target with successId, a cancel
  // with cancelId; actionId names the request kind whose last folder is
  // remembered, places the start places (0 all). An empty start folder
  // becomes the user's Music (Pictures) folder. False while no browser is
  // installed.
  static bool BrowseAudioFile(int successId, int cancelId, RInput* target,
                              const std::u16string& title, const std::u16string& startFolder,
                              int actionId, int places);
  static bool BrowsePictureFile(int successId, int cancelId, RInput* target,
                                const std::u16string& title, const std::u16string& startFolder,
                                int actionId, int places);
  // Shows an existing file, selected, in the desktop's file manager; false
  // for an empty or missing path, a folder, or when nothing took it.
  static bool ShowInExplorer(const std::u16string& path);

  // The picker rules, for the pickers and their tests.
  // "Label|*.a;*.b|Label2|*.c" as (label, patterns) pairs; an odd last
  // part is ignored.
  static std::vector<std::pair<std::u16string, std::vector<std::u16string>>> ParseFileFilters(
      const std::u16string& filters);
  // Inside only when a separator follows the root ("/a/bc" is not inside
  // "/a/b"); both separators count.
  static bool IsInsideFolder(const std::u16string& path, const std::u16string& root);
  // An empty filter text accepts every name; otherwise the name's extension
  // must equal a pattern's ("*.pdf": "pdf"), case-sensitively; "*" and
  // "*.*" accept any extension. A name without extension is refused.
  static bool ExtensionMatchesFilters(const std::u16string& path, const std::u16string& filters);
  // A path as the system spells it and back, code points unchanged (no NFC
  // step), so a chosen file keeps naming the same file.
  static std::string PathToSystem(const std::u16string& path) { return ToSystemPath(path); }
  static std::u16string PathFromSystem(const std::string& path) { return FromSystemName(path); }

 private:
  static bool DeleteFolderRecursive(const std::u16string& path);
  // The UTF-8 path handed to the system ('\' read as a separator) and a name
  // read from the system (not normalised, so it still names the same file).
  static std::string ToSystemPath(const std::u16string& path);
  static std::u16string FromSystemName(const std::string& name);
};
