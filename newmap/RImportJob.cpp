/*
 * Runs an import from a foreign XML file into a map editor as a background job. Start marks the
 * editor as importing and hands the arguments to a body, which works through an RImportJob in this
 * order: Load, PrepareEditor, BeginWalk, WalkBranch for the elements, Finish. PrepareEditor takes
 * the app lock and keeps it for the walk, while Step lets waiting threads in between elements.
 * Failure, cancelling and success all go through End, which clears the mark, frees the arguments,
 * gives the lock back and reports the state; the destructor calls it if nobody has.
 */
#include "newmap/RImportJob.h"

#include <atomic>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "newmap/RForeignXmlLoader.h"
#include "render/RFont.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

constexpr char16_t kDefaultFamily[] = u"LiberationSans";

std::u16string T(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

// The last component as it stands: RFile's name helpers decode percent
// signs and cut at '?', which would misname a local file.
std::u16string LastComponent(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"/\\");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Cuts at the last dot only: "a.b.xml" becomes "a.b". A name that starts with its only dot is kept
// whole, since nothing would be left of it.
std::u16string WithoutExtension(const std::u16string& name) {
  const size_t dot = name.find_last_of(u'.');
  return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Shared by all jobs and atomic, because a worker reads it in FreeMapPath while another thread may
// set it.
std::atomic<int> g_lastNameNumber{RImportJob::kLastNameNumber};

// A folder of that name blocks it as well as a file.
bool Taken(const std::u16string& path) { return RFile::FileExists(path) || RFile::IsFolder(path); }

}  // namespace

// Returns false when the editor is gone or busy, when there is no body, or when no runner takes
// the job. Nothing is left allocated or marked then, and the caller has to tell the user itself.
bool RImportJob::Start(const std::u16string& path, RGUIVevoMapEditor* editor, int finishedId,
                       int failedId, int cancelledId, RInput* caller, Body body) {
  if (editor == nullptr || !IsControlAlive(editor, RGUIVevoMapEditor::kType) ||
      editor->IsLoading() || editor->IsImporting() || editor->IsSaving() || body == nullptr)
    return false;
  // Owned by the job from here on: End deletes it, and this function does so only if the start
  // fails.
  auto* args = new ImportTaskArgs{path, editor};
  // Marked before the start, so a second import into the same editor is refused at once, and a
  // quick job cannot clear the mark before it has been set.
  editor->SetImporting(true);
  RProcessRequest request;
  request.procedure = [body](RProcessInterface::Key job, void* argument) {
    body(job, static_cast<ImportTaskArgs*>(argument));
  };
  request.argument = args;
  request.cancellable = true;
  request.finishedId = finishedId;
  request.failedId = failedId;
  request.cancelledId = cancelledId;
  request.receiver = caller;
  request.displayKind = 1;
  if (!StartBackgroundTask(request)) {
    // No runner took it: nothing runs, so nothing may stay marked.
    editor->SetImporting(false);
    ImportTaskArgs::Delete(args);
    return false;
  }
  return true;
}

void RImportJob::SetLastNameNumber(int last) {
  // Zero or a negative number brings the default limit back.
  g_lastNameNumber.store(last > 0 ? last : kLastNameNumber);
}

// Turns "plan.xml" into "plan.nodl" in the folder and, while that is taken, into "plan (2).nodl",
// "plan (3).nodl" and so on. With a last number of 3 those three names are tried, and then the
// result is empty, which callers must treat as a failure.
std::u16string RImportJob::FreeMapPath(const std::u16string& folder, const std::u16string& path) {
  const std::u16string name = WithoutExtension(LastComponent(path));
  std::u16string candidate = folder + u"/" + name + u".nodl";
  for (int n = 2; Taken(candidate); ++n) {
    if (n > g_lastNameNumber.load()) return {};
    candidate = folder + u"/" + name + u" (" + RStringUtils::Int64ToString(n) + u").nodl";
  }
  return candidate;
}

// Accepts a null node and a node without a title. The item is detached first, so the node no
// longer counts it while the deletion is still pending.
void RImportJob::RemoveTitle(RGUIVevoMapNode* node) {
  RGUIVevoMapNodeChild* item = node != nullptr ? node->FindTitleItem() : nullptr;
  if (item == nullptr) return;
  item->DetachFromNode();
  item->DeleteLater();
}

// The title goes first, so a link that cannot be made leaves the node with neither.
void RImportJob::ReplaceTitleWithLink(RGUIVevoMapNode* node, const std::u16string& label,
                                      const std::u16string& url) {
  RemoveTitle(node);
  RGUIControl* link =
      RVevoMapContentInsertion::AddHyperlinkDialog(node, label, url, true, false, false);
  if (link == nullptr) return;
  // The link as large as its label, not a new item's default size.
  const float height = link->GetTextHeight();
  const float width = link->GetContentWidth();
  if (link->GetPreferredHeight() != height || link->GetPreferredWidth() != width) {
    link->SetSize(width, height);
    link->InvalidateAll(true);
  }
  // The wrapper around the link does not follow its size by itself here, so it is given the same
  // one.
  if (RGUIControl* wrapper = link->GetParent()) {
    wrapper->SetSize(width, height);
    wrapper->InvalidateAll(true);
  }
}

// Path and editor are copied out of the arguments, because End frees those and still needs the
// editor afterwards.
RImportJob::RImportJob(Key job, ImportTaskArgs* args)
    : m_job(job), m_args(args), m_editor(args != nullptr ? args->editor : nullptr),
      m_path(args != nullptr ? args->path : std::u16string()) {}

// A body that returns early without a word still ends as failed, so neither the editor's mark nor
// the app lock stays behind.
RImportJob::~RImportJob() {
  if (!m_ended) End(RProcessInterface::kFailed, u"");
}

// The lock is held only for the question, so the answer can be out of date at once. That is enough
// for the early test in Load; PrepareEditor asks again under the lock it keeps.
bool RImportJob::EditorAlive() const {
  RMutexLock lock(GetAppLock());
  return m_editor != nullptr && IsControlAlive(m_editor, RGUIVevoMapEditor::kType);
}

// Has to run once per job; m_ended is set first so that the destructor and Finish keep out
// afterwards. During a walk this thread already holds the app lock and takes it here a second
// time, so that lock has to be re-entrant.
void RImportJob::End(int32_t state, const std::u16string& resultText) {
  m_ended = true;
  {
    RMutexLock lock(GetAppLock());
    // An editor on its way out still counts as busy while it imports, which
    // would hold up the deletion queue: its flag goes too.
    if (m_editor != nullptr && (IsControlAlive(m_editor, RGUIVevoMapEditor::kType) ||
                                (IsControlPendingDeletion(m_editor) &&
                                 m_editor->ctControlType == RGUIVevoMapEditor::kType)))
      m_editor->SetImporting(false);
  }
  ImportTaskArgs::Delete(m_args);
  m_args = nullptr;
  // Only an editor that PrepareEditor disabled is enabled again. This comes before the unlock
  // below, so the editor cannot vanish between the test and the call.
  if (m_prepared && m_editor != nullptr && IsControlAlive(m_editor, RGUIVevoMapEditor::kType))
    m_editor->Enable();
  if (m_walkLocked) {
    m_walkLocked = false;
    GetAppLock().Unlock();
  }
  // The text is set before the state, so whoever reacts to the end finds it in place.
  if (!resultText.empty()) RProcessInterface::SetResultText(m_job, resultText);
  RProcessInterface::SetState(m_job, state);
}

void RImportJob::Fail(const std::u16string& english) {
  End(RProcessInterface::kFailed, T(english));
}

// Reads and parses without holding the app lock, so a large file does not stop the main thread.
// After false the job has already ended and the body only has to return.
bool RImportJob::Load(RXMLDocument& document, const std::u16string& markupElement,
                      const std::u16string& failText) {
  if (!EditorAlive()) {
    Fail(u"Invalid Tarlen editor");
    return false;
  }
  RFont::EnsureFamilyLoaded(kDefaultFamily);
  if (!RForeignXmlLoader::LoadFile(m_path, document, markupElement)) {
    Fail(failText);
    return false;
  }
  return true;
}

// On success the app lock is still held on return, and End gives it back. m_walkLocked is set
// before the first test, so the failure below releases it too.
bool RImportJob::PrepareEditor() {
  GetAppLock().Lock();
  m_walkLocked = true;
  if (m_editor == nullptr || !IsControlAlive(m_editor, RGUIVevoMapEditor::kType)) {
    Fail(u"Invalid Tarlen editor");
    return false;
  }
  m_editor->ClearDocument(false);
  m_editor->Disable();
  m_prepared = true;
  return true;
}

// The total has to count each element that Step will see; too small a number would carry the
// progress past 100.
void RImportJob::BeginWalk(uint32_t total) {
  RProcessInterface::SetMessage(m_job, T(u"Importing from ") + LastComponent(m_path));
  m_total = total;
  m_done = 0;
}

bool RImportJob::CancelRequested() const { return RProcessInterface::IsCanceled(m_job); }

// True means go on. On a cancel the half-built map is cleared while the lock is still held, and
// the job ends here, so the caller must stop at once.
bool RImportJob::CheckCancel() {
  if (!CancelRequested()) return true;
  m_editor->ClearDocument(false);
  End(RProcessInterface::kCancelled, T(u"Canceled import"));
  return false;
}

bool RImportJob::Step() {
  // Where the job used to sleep a millisecond per element: a main thread
  // waiting for the lock draws its frame now.
  if (m_walkLocked) GetAppLock().YieldToWaiters();
  // Asked again for every element, because the main thread may have deleted the editor while it
  // had the lock.
  if (m_editor == nullptr || !IsControlAlive(m_editor, RGUIVevoMapEditor::kType)) {
    Fail(u"Invalid Tarlen editor");
    return false;
  }
  if (!CheckCancel()) return false;
  ++m_done;
  // Whole percent, rounded down: 3 of 8 elements give 37. A total of 0 stays at 0 instead of
  // dividing by it.
  const uint32_t percent = m_total == 0 ? 0u : m_done * 100u / m_total;
  RProcessInterface::SetProgress(m_job, static_cast<int32_t>(percent));
  return true;
}

// Walks depth first with a stack of its own, so a deeply nested file cannot exhaust the thread's
// call stack. convert runs before an element's children and leave after the last of them. False
// means that the job has already ended.
bool RImportJob::WalkBranch(RGUIVevoMapNode* parent, RXMLTag* element, const Convert& convert,
                            const Leave& leave) {
  struct Level {
    RXMLTag* element;
    RGUIVevoMapNode* node;
    uint32_t next;
  };
  std::vector<Level> stack;
  auto enter = [&](RGUIVevoMapNode* under, RXMLTag* tag) {
    if (!Step()) return false;
    // convert may return null: the children are still visited, with null as their parent node, and
    // leave is skipped for that element.
    stack.push_back({tag, convert(under, tag), 0});
    return true;
  };
  if (!enter(parent, element)) return false;
  while (!stack.empty()) {
    Level& level = stack.back();
    // A cancel seen here stops the descent, but the open levels are still left in order and the
    // result is true; the next Step or Finish then ends the job. The reference to the level must
    // not be used after enter, which may move the stack's storage.
    if (level.next < level.element->GetChildCount() && !CancelRequested()) {
      RXMLTag* child = level.element->GetChildAt(level.next++);
      if (!enter(level.node, child)) return false;
      continue;
    }
    if (level.node != nullptr && IsControlAlive(level.node, RGUIVevoMapNode::kType))
      leave(level.node, level.element);
    stack.pop_back();
  }
  return true;
}

// Names the map, prepares it for editing and ends the job. After a walk that has already ended the
// job it does nothing, so it may be called either way.
void RImportJob::Finish(void (*formatStep)(RGUIVevoMapEditor* editor)) {
  if (m_ended) return;
  if (CancelRequested()) {
    // Seen only between top-level elements: the map stays as far as it got,
    // unnamed and unsaved.
    End(RProcessInterface::kCancelled, u"");
    return;
  }
  const std::u16string folder = RFile::GetAppDataFolder() + u"/Maps";
  // The folder may not exist before the first map, and FreeMapPath only looks for names without
  // creating anything.
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  const std::u16string target = FreeMapPath(folder, m_path);
  if (target.empty()) {
    // Every name is taken: never replace a map.
    Fail(u"Already exists. Use another name.");
    return;
  }
  RGUIVevoMapEditor* editor = m_editor;
  // The path is set before the format step, which therefore sees the final name on an editor that
  // is still disabled.
  editor->SetDocumentPath(target);
  if (formatStep != nullptr) formatStep(editor);
  editor->Enable();
  editor->EnterEditMode();
  editor->SetModified(true);
  for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder())
    RVevoMapNodeAppearance::SetSubNodeSpacing(top, 10.0f, true);
  editor->RestoreExpansionState();
  // The map is not written here: the rebuild and the save are given due times on the editor,
  // counted from the same moment. Until then SetModified marks it as unsaved.
  const int64_t now = RAppClock::GetFrameTime();
  editor->tRebuildDue = now + kRebuildDelayMs;
  editor->tDelayedSaveDue = now + kSaveDelayMs;
  RVevoMapSelection::HideToolBars(editor);
  editor->HideNodeToolBar();
  End(RProcessInterface::kFinished, u"");
}
