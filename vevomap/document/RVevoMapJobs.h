#pragma once
// The background jobs that put a map into an editor (open a map file,
// reopen one from its cache folder) and write it out (save), with their
// argument records and failure endings. The document operations create the
// record with new and start the job; the job owns the record and frees it
// when it ends. A job reports through its job state (result text, state
// 1 finished or 3 failed) and the editor's flags: a failed open clears the
// loading flag, enables the undo history again and posts 3060 (close the
// map) to the editor; a failed save clears the saving flag.
//
// The open extracts a stored or compressed 7z map through the loading
// folder and reads its parts (a plain open then writes a first timed copy
// into the cache folder); the reopen reads the newest readable copies of a
// cache folder; the save builds the stored archive from the cache folder
// and replaces the target only once it tested good. Job threads; the
// editor's tree is touched only under the application lock.
#include <cstdint>
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;

struct OpenMapArgs {
  // The map file, or the cache folder for a reopen.
  std::u16string path;
  RGUIVevoMapEditor* editor = nullptr;  // not owned
  // Only the plain open writes a first auto-save copy after reading.
  uint8_t bAutoSaveAfterLoad = 0;
};

struct SaveMapArgs {
  // First the target path; the job replaces it with its work archive.
  std::u16string archivePath;
  std::u16string previousPath;
  // Not 0: become the editor's times.
  int64_t tCreationTime = 0;
  int64_t tModificationTime = 0;
  RGUIVevoMapEditor* editor = nullptr;  // not owned
  uint8_t bClearHistory = 0;
  uint8_t bPathChanged = 0;
};

void OpenMapTask(RProcessInterface::Key job, OpenMapArgs* args);
void OpenCachedMapTask(RProcessInterface::Key job, OpenMapArgs* args);
void SaveMapTask(RProcessInterface::Key job, SaveMapArgs* args);

// Under the job-state lock, while the job is registered: its progress
// shows activity (true) or a percentage (false).
void SetJobFlag(RProcessInterface::Key job, bool flag);

// Brings the cache folder's entry in ".Archive" (named as the folder) up to
// date, as every save does; false when a part could not be written.
bool BackUpCacheFolder(const std::u16string& cache);

// The 7-Zip test of a finished archive before it replaces the map
// (ArchiveTest). A test puts a failing one in; null restores ArchiveTest.
using SaveArchiveCheck = bool (*)(const std::u16string& archive);
void SetSaveArchiveCheck(SaveArchiveCheck check);

// The points between an open's locked steps (both open jobs; the element
// point once after each Content element). A test's hook runs there, on the
// job thread outside the application lock, to act as the main thread may
// (delete the editor, say). Null, the default, for none.
enum class OpenJobStage {
  kBeforeHeader,
  kBeforeContent,
  kContentElement,
  kBeforeHandOver,
  kBeforeAutoSave,
  kBeforeEnd,
};
using OpenJobStageHook = void (*)(OpenJobStage stage);
void SetOpenJobStageHook(OpenJobStageHook hook);

// The failure endings; each takes the record (may be null) and frees it.
// An open whose editor is gone ends without a word: no result text, no
// state, no command; an editor still queued for deletion loses its
// loading flag so that the deletion step may run.
void FailOpenMapTask(const std::u16string& message, OpenMapArgs* args, RProcessInterface::Key job);
void FailSaveMapTask(const std::u16string& message, RProcessInterface::Key job,
                     SaveMapArgs* args);
