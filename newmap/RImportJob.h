#pragma once
// RImportJob: the frame both importers (outlines and foreign maps) run in.
// Start refuses an editor that is gone, loading, importing or saving, marks
// it importing and starts the job with a modal progress dialog. On the
// job's thread the frame checks the editor, loads the file through the
// foreign-file loader, clears the editor, counts the elements, and steps
// through them for the format's walker (cancel, progress, a chance for the
// main thread to take the application lock), then names the new map in the
// data folder's "Maps" and finishes the editor so that it saves the map by
// itself two seconds of application clock later.
//
// Threads: Start on the main thread; the rest on the job's thread. The
// walk holds the application lock "RInput::mtx" and hands it to a waiting
// main thread before every element, so frames are drawn during a long
// import; the job record is touched only through RProcessInterface. Every
// way out clears the import flag and releases the arguments before the end
// state is written. Failures are the job's end state and result text.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RInput;
class RXMLDocument;
class RXMLTag;

// The job's argument record, made by Start and owned by the job body.
struct ImportTaskArgs {
  std::u16string path;
  RGUIVevoMapEditor* editor = nullptr;
  static void Delete(ImportTaskArgs* args) { delete args; }
};

class RImportJob {
 public:
  using Key = RProcessInterface::Key;
  using Body = void (*)(Key job, ImportTaskArgs* args);

  // The highest number a new map's name takes ("<name> (99999).nodl");
  // tests lower it (0 restores it) instead of filling a folder.
  static constexpr int kLastNameNumber = 99999;
  static void SetLastNameNumber(int last);
  static constexpr int64_t kRebuildDelayMs = 1000;
  static constexpr int64_t kSaveDelayMs = 2000;

  // False, starting nothing, unless the editor is a live map editor that is
  // neither loading, importing nor saving.
  static bool Start(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                    int failedId, int cancelledId, RInput* caller, Body body);

  // The free name for a map made from `path` in `folder`: "<name>.nodl",
  // else "<name> (n).nodl" for n = 2 .. the last number; a file or a folder of that
  // name counts as taken. Empty when every one is.
  static std::u16string FreeMapPath(const std::u16string& folder, const std::u16string& path);

  // The node's title item taken out and deleted (nothing without one).
  static void RemoveTitle(RGUIVevoMapNode* node);
  // The title replaced by a hyperlink labelled with it, inside the node.
  static void ReplaceTitleWithLink(RGUIVevoMapNode* node, const std::u16string& label,
                                   const std::u16string& url);

  // Takes the arguments over.
  RImportJob(Key job, ImportTaskArgs* args);
  // Ends a job that wrote no end state as failed.
  ~RImportJob();
  RImportJob(const RImportJob&) = delete;
  RImportJob& operator=(const RImportJob&) = delete;

  RGUIVevoMapEditor* Editor() const { return m_editor; }
  const std::u16string& Path() const { return m_path; }
  Key Job() const { return m_job; }

  // The common start: false when the job has ended (the editor gone:
  // "Invalid Tarlen editor"; the file unreadable or malformed: `failText`).
  // `markupElement` as for the loader.
  bool Load(RXMLDocument& document, const std::u16string& markupElement,
            const std::u16string& failText);
  // Ends the job as failed with the translated text.
  void Fail(const std::u16string& english);
  // Clears the editor and turns its history off; takes the application
  // lock for the walk. False (the job ended) when the editor is gone.
  bool PrepareEditor();
  // The dialog's second line and the counters.
  void BeginWalk(uint32_t total);
  // The step before every element: false when the walk must stop (a
  // cancel, which clears the editor, or the editor gone). Progress is
  // done x 100 / total.
  bool Step();
  // The cancel part of Step alone (a pass that counts no progress).
  bool CheckCancel();
  // The walk of one element and its branch in document order, on a stack
  // of its own: Step, then `convert` (under the node made for the parent
  // element, null for none; it answers the node it made, or null) before
  // the children, `leave` after them. Children stop when a cancel is asked.
  // False when Step stopped the walk (the job has ended).
  using Convert = std::function<RGUIVevoMapNode*(RGUIVevoMapNode* parent, RXMLTag* element)>;
  using Leave = std::function<void(RGUIVevoMapNode* node, RXMLTag* element)>;
  bool WalkBranch(RGUIVevoMapNode* parent, RXMLTag* element, const Convert& convert,
                  const Leave& leave);
  // Between children: whether a cancel was asked.
  bool CancelRequested() const;
  // The end after the walk: a cancel ends as cancelled; otherwise the map
  // is named and the editor finished (`formatStep` right after the path is
  // set), and the job ends as finished.
  void Finish(void (*formatStep)(RGUIVevoMapEditor* editor));

  uint32_t Done() const { return m_done; }
  uint32_t Total() const { return m_total; }

 private:
  // Clears the flag, releases the arguments and writes the end state.
  void End(int32_t state, const std::u16string& resultText);
  bool EditorAlive() const;

  Key m_job;
  ImportTaskArgs* m_args;
  RGUIVevoMapEditor* m_editor;
  std::u16string m_path;
  uint32_t m_done = 0;
  uint32_t m_total = 0;
  bool m_ended = false;
  bool m_walkLocked = false;
  bool m_prepared = false;
};
