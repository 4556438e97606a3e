// Content.xml: every node of the map, one element each, streamed in both
// directions so that no whole tree of the file is ever held.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RXMLStreamReader.h"
#include "foundation/RXMLStreamWriter.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "platform/PlatformFiles.h"
#include "render/RFrameDamage.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RVevoMapJobSupport.h"
#include "vevomap/document/RVevoMapJobs.h"
#include "vevomap/document/RVevoMapLoadedNodes.h"
#include "vevomap/document/RVevoMapReadContext.h"
#include "vevomap/document/RVevoMapWriteContext.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

using Job = RProcessInterface;

// The writer looks at its clock once per this many nodes, and hands the
// lock to the main thread once it has held it for a frame's time and at
// least as long as the main thread's last turn took: a frame that costs
// much (a big map's) slows the copy by half at most, and frames still come.
constexpr size_t kEntriesPerClockLook = 16;
constexpr int64_t kLeastHoldMs = 16;
constexpr uint64_t kElementsPerProgress = 50;

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

// The application lock, released and taken again inside one scope.
class AppLockHold {
 public:
  AppLockHold() { Take(); }
  ~AppLockHold() { Release(); }
  AppLockHold(const AppLockHold&) = delete;
  AppLockHold& operator=(const AppLockHold&) = delete;
  void Take() {
    if (m_held) return;
    GetAppLock().Lock();
    m_held = true;
    m_takenAt = NowMs();
  }
  void Release() {
    if (!m_held) return;
    GetAppLock().Unlock();
    m_held = false;
  }
  // A thread waiting for the lock (the main thread's frame) gets it first,
  // once this one has held it for its share (kLeastHoldMs, and the
  // waiter's last turn); whether it was handed over.
  bool Yield() {
    if (!m_held) return false;
    const int64_t now = NowMs();
    if (now - m_takenAt < std::max(kLeastHoldMs, m_lastTurnMs)) return false;
    GetAppLock().YieldToWaiters();
    m_takenAt = NowMs();
    m_lastTurnMs = m_takenAt - now;
    return true;
  }

 private:
  static int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool m_held = false;
  int64_t m_takenAt = NowMs();
  int64_t m_lastTurnMs = 0;
};

// The lines a node element brought, in the order of their elements:
// cross-links are numbered in the order they are added, and the next save
// writes them in that order. Parent-to-child lines go by index.
void CollectLines(const RVevoMapReadContext& context,
                  std::vector<RVevoMapLoadedNodes::Line>& out) {
  for (const RVevoMapReadContext::Line& l : context.nodeLines)
    out.push_back({l.line, l.ends.origin, l.ends.target});
}

void DropNode(RGUIVevoMapNode* node, RVevoMapReadContext& context) {
  for (RGUIVevoMapConnection* line : *node->loadedConnections) {
    if (IsControlAlive(line)) line->DeleteLater();
  }
  node->loadedConnections.Reset();
  context.nodeLines.clear();
  // It never joined the canvas, which may be gone by the deletion step.
  node->parent = nullptr;
  node->DeleteLater();
}

// Whether every read node stands where its element put it: under the
// parent it named (none for a top-level node), at the index it gave.
bool KeptAsRead(const RVevoMapLoadedNodes& loaded) {
  for (const RVevoMapLoadedNodes::Entry& e : loaded.entries) {
    const RGUIVevoMapNode* parent = e.node->pParentNode;
    if (parent != loaded.Find(e.parentId) || (e.parentId != 0 && !parent)) return false;
    if (e.index != (parent ? e.node->GetIndexInParent() : 0)) return false;
  }
  return true;
}

// Whether a write of the loaded map would give the file's nodes in the
// file's order under the file's identities. The writer walks the canvas
// and numbers nodes as it first names them: each node, its parent, then
// the ends of its lines and of its cross-links.
bool WritesAsRead(RGUIPanel* canvas, const RVevoMapLoadedNodes& loaded) {
  RVevoMapWriteContext ids;
  size_t k = 0;
  const int count = canvas->GetChildCount();
  for (int i = 0; i < count; ++i) {
    RGUIControl* child = canvas->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNode::kType) continue;
    auto* node = static_cast<RGUIVevoMapNode*>(child);
    if (k >= loaded.entries.size() || loaded.entries[k].node != node ||
        ids.IdOf(node) != loaded.entries[k].id)
      return false;
    ids.IdOf(node->pParentNode);
    for (const auto* lines : {&std::as_const(node->connections), &*node->crossLinks}) {
      for (const auto& [index, line] : *lines) {
        if (!line) continue;
        ids.IdOf(line->origin);
        ids.IdOf(line->target);
      }
    }
    ++k;
  }
  return k == loaded.entries.size();
}

// Asks for the next node's fields while this one is written: a large map
// lies far outside the caches, and a node's write reads most of its
// object. Only a hint, which never faults: a node gone meanwhile is not
// read.
void PrefetchNode(const RGUIControl* node) {
  const char* bytes = reinterpret_cast<const char*>(node);
  for (size_t at = 0; at < sizeof(RGUIVevoMapNode); at += 64) __builtin_prefetch(bytes + at);
}

}  // namespace

bool WriteMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                     RProcessInterface::Key job) {
  if (!editor) return false;
  Job::SetTitle(job, Translate(u"Saving Content"));
  Job::SetMessage(job, Translate(u"Writing Node Content..."));

  RXMLTag root(u"Content");
  std::vector<RGUIControl*> entries;
  RGUIPanel* canvas = nullptr;
  {
    RMutexLock lock(GetAppLock());
    canvas = editor->GetCanvas();
    if (!canvas) return false;
    root.SetAttributeColor(u"cBackgroundColor", canvas->GetBackgroundColor());
    // The canvas may change whenever the lock is given back: the walk goes
    // over this copy of its nodes and checks each before it touches it. The
    // lines on the canvas are written with their nodes; leaving them out
    // here spares a look-up in the table of live controls for each.
    const int count = canvas->GetChildCount();
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child && child->ctControlType == RGUIVevoMapNode::kType) entries.push_back(child);
    }
  }

  RXMLStreamWriter writer;
  if (!writer.Begin(path, root, job, true)) return false;
  RVevoMapWriteContext identities;
  identities.Reserve(entries.size());
  RVevoMapWriteContext::Scope scope(&identities);
  AppLockHold lock;
  const size_t total = entries.size();
  for (size_t i = 0; i < total; ++i) {
    RGUIControl* child = entries[i];
    if (i + 1 < total) PrefetchNode(entries[i + 1]);
    if (IsControlAlive(child, RGUIVevoMapNode::kType) && child->GetParent() == canvas) {
      // Straight to the file, without a tag tree of the node.
      RXMLOut* out = writer.BeginChild();
      if (!out) return false;
      const bool written = WriteControlXml(*out, child);
      if (!writer.EndChild(written)) return false;
    }
    if (Job::IsCanceled(job)) return false;
    if (i % kEntriesPerClockLook == 0 && lock.Yield()) {
      Job::SetProgress(job, static_cast<int32_t>(i * 100 / total));
      if (!IsControlAlive(canvas)) return false;
    }
  }
  lock.Release();
  return writer.Finish();
}

bool RebuildNodeTree(RXMLStreamReader& reader, RGUIVevoMapEditor* editor,
                     RProcessInterface::Key job, RVevoMapLoadedNodes& loaded,
                     RVevoMapReadContext& context) {
  const uint64_t size = reader.GetFileSize();
  RXMLTag element;
  for (uint64_t read = 0;; ++read) {
    const int next = reader.Next(element);
    if (next < 0) return false;
    if (next == 0) return read > 0;
    if (read == 0) Job::SetTitle(job, Translate(u"Loading node data"));

    {
      RMutexLock lock(GetAppLock());
      // The editor may have gone while the lock was free: nothing more is
      // made for it.
      if (!LiveMapEditor(editor)) return false;
      if (read % kElementsPerProgress == 0 && size > 0)
        Job::SetProgress(job, static_cast<int32_t>(reader.GetBytesRead() * 100 / size));
      auto* node = new RGUIVevoMapNode(false);
      node->parent = editor->GetCanvas();
      node->LoadXmlFields(&element, &context);
      // Sized as the file has it: the content is not laid out again before
      // the node's shape is first built.
      node->iBuiltShape = -2;
      const RVevoMapReadContext::NodePlace& place = context.nodePlace;
      if (place.type == RGUIVevoMapNode::kType &&
          loaded.Add(node, place.id, place.parentId, place.index)) {
        CollectLines(context, loaded.lines);
        editor->PrepareLoadedNode(node, context);
      } else {
        context.repaired = true;
        DropNode(node, context);
      }
    }
    ReachOpenJobStage(OpenJobStage::kContentElement);
  }
}

bool ReadMapContent(RGUIVevoMapEditor* editor, const std::u16string& path,
                    RProcessInterface::Key job, bool prepareAutoSave) {
  if (!editor) return false;
  Job::SetTitle(job, Translate(u"Loading node data"));
  Job::SetMessage(job, Translate(u"Reading Nodes From File..."));
  RXMLStreamReader reader;
  if (!reader.Open(path, job)) return false;
  bool backgroundKept = true;

  Job::SetProgress(job, 20);
  {
    RMutexLock lock(GetAppLock());
    if (!LiveMapEditor(editor)) return false;
    editor->RemoveAllNodes();
    editor->pSelectedNode = nullptr;
    editor->pSelectedChild = nullptr;
    editor->pSelectedConnection = nullptr;
    RGUIPanel* canvas = editor->GetCanvas();
    if (!canvas) return false;
    RColorRGBA background =
        reader.GetRoot().GetAttributeColor(u"cBackgroundColor", {255, 255, 255, 255});
    backgroundKept = background.a == 255;
    background.a = 255;
    canvas->SetBackgroundColor(background);
  }
  Job::SetProgress(job, 30);

  RVevoMapReadContext context;
  if (!backgroundKept) context.repaired = true;
  RVevoMapLoadedNodes loaded;
  bool rebuilt = false;
  {
    RVevoMapReadContext::Scope scope(&context);
    // The editor draws none of the nodes while it loads: they ask for
    // their frame when they are handed over. Each frame meanwhile would
    // draw the screen again and hold the lock the read takes node by node.
    RFrameDamage::UnseenScope unseen;
    rebuilt = RebuildNodeTree(reader, editor, job, loaded, context);
  }
  ReachOpenJobStage(OpenJobStage::kBeforeHandOver);
  AppLockHold lock;
  // Made for an editor that may be gone: they are freed without it.
  if (!rebuilt || Job::IsCanceled(job) || !LiveMapEditor(editor)) {
    RGUIVevoMapEditor::DiscardLoadedNodes(loaded, context);
    return false;
  }

  // Every line left on the canvas joins two of the nodes placed with it,
  // so there is no broken line to sweep.
  editor->PlaceLoadedNodes(loaded, context);
  if (!context.repaired && !KeptAsRead(loaded)) context.repaired = true;
  if (Job::IsCanceled(job)) return false;
  editor->OrderCanvasChildren();
  const bool writesAsRead = !context.repaired && WritesAsRead(editor->GetCanvas(), loaded);
  editor->LoadMapFonts(context.fonts);
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  for (RGUIVevoMapNode* top : tops) editor->RefreshLoadedContent(top);
  editor->SelectLoadedItems(context);
  // The automatic text colours were fixed node by node as they were read.
  std::set<uint32_t> automaticColours;
  editor->ApplyColorSchemaWithPresets(automaticColours);
  for (RGUIVevoMapNode* top : tops) top->RestoreLoadedColors(automaticColours);
  editor->ResetColorSchemaToDefault();
  editor->Enable();
  editor->bContentRead = 1;
  // Previews neither animate nor tick their canvas as the screen does.
  editor->bSettlingLoadedMap = editor->bInteractive;
  editor->Invalidate();
  editor->RestoreExpansionState();
  // Each frame that drew the map while the copy below is written (a fade
  // step of every node) would keep the copy and the rest of the job
  // waiting for the lock: the map shows as its first frame drew it until
  // the editor learns of the job's end (RVevoMapEditorCommands).
  if (prepareAutoSave) editor->bHoldingReadMap.store(1);
  editor->SetLoading(false);
  lock.Release();
  // The copy below gives the read file a second name once its data is on
  // disk, after the map's first frame (it waits for the lock): the data
  // goes while that frame is built, not in a flush the copy waits on.
  if (prepareAutoSave && writesAsRead) Platform::StartWritingToDisk(RFile::PathToSystem(path));
  // The read's records are spent: their memory goes back before the copy
  // below and the map's first frames, which hold the most.
  loaded = RVevoMapLoadedNodes();

  if (prepareAutoSave) {
    ReachOpenJobStage(OpenJobStage::kBeforeAutoSave);
    // No longer loading, the editor may go at any deletion step: marked as
    // auto-saving, it stays until the copy is written. One already
    // auto-saving writes the same copy.
    Job::SetTitle(job, u"Preparing auto-save");
    bool writing = false;
    lock.Take();
    if (LiveMapEditor(editor)) writing = editor->bAutoSaving.exchange(1) == 0;
    lock.Release();
    if (writing) {
      // A timed copy: until the first auto-save it is what a reopen after
      // a crash finds. A file read without a repair, its nodes in the
      // writer's order under the writer's identities, reads back as this
      // very map and is copied; a repaired one is written with its repairs.
      editor->AutoSaveOpenedContent(job, writesAsRead ? path : std::u16string());
      editor->bAutoSaving.exchange(0);
    }
  }
  return true;
}
