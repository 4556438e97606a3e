/*
 * Holds the clipboard tree and decides when a tree that leaves it may be destroyed. Set and
 * ReleaseBoundTo hand the outgoing tree to Retire, which destroys it at once or, while a Reader
 * counts on it, parks it; the last Reader's destructor then destroys it. Paths that may destroy
 * take the application lock before the mutex, while Get, Forget and the Reader's constructor take
 * the mutex alone.
 */
#include "vevomap/document/RClipboardNode.h"

#include <map>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RFile.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"

namespace {

struct ClipboardState {
  RMutex mutex{"RClipboardNode::mtx"};
  RGUIVevoMapNode* node = nullptr;
  // Readers per tree; a tree no longer current stays here only while read.
  std::map<RGUIVevoMapNode*, int> readers;
  std::vector<RGUIVevoMapNode*> replaced;
};

ClipboardState& State() {
  // Never deleted, so the mutex and the lists still work for calls made during static destruction.
  static ClipboardState* state = new ClipboardState();
  return *state;
}

// Call with the application lock held: destruction queues controls.
void DestroyTree(RGUIVevoMapNode* node) {
  if (node && IsControlAlive(node, RGUIVevoMapNode::kType)) DestroyDetachedNodeTree(node);
}

// Call with both locks held: the tree goes now, or with its last reader.
void Retire(ClipboardState& state, RGUIVevoMapNode* node) {
  if (!node) return;
  // Tests for the key, not for a count above zero, so a Reader must erase its entry on reaching
  // zero or the tree would be parked for good.
  if (state.readers.count(node))
    state.replaced.push_back(node);
  else
    DestroyTree(node);
}

// The tree's nodes and wrappers no longer name the editor.
void Unbind(RGUIVevoMapNode* top) {
  std::vector<RGUIVevoMapNode*> stack{top};
  // An explicit stack, so a very deep branch costs heap and not call stack.
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    node->pEditor = nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i) {
      RGUIControl* child = node->GetChild(i);
      if (child && child->ctControlType == RGUIVevoMapNodeChild::kType)
        static_cast<RGUIVevoMapNodeChild*>(child)->pEditor = nullptr;
    }
    for (const auto& [index, line] : node->connections) {
      if (line) line->pEditor = nullptr;
    }
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

}  // namespace

RGUIVevoMapNode* RClipboardNode::Get() {
  ClipboardState& state = State();
  RMutexLock lock(state.mutex);
  // The lock ends with this call and the pointer holds nothing; a job on another thread needs a
  // Reader instead.
  return state.node;
}

void RClipboardNode::Set(RGUIVevoMapNode* node) {
  ClipboardState& state = State();
  RMutexLock app(GetAppLock());
  RMutexLock lock(state.mutex);
  // Setting the current tree again must not retire it, or the clipboard would point at a destroyed
  // tree.
  if (state.node == node) return;
  Retire(state, state.node);
  state.node = node;
}

void RClipboardNode::Forget() {
  ClipboardState& state = State();
  RMutexLock lock(state.mutex);
  state.node = nullptr;
}

void RClipboardNode::Release() { Set(nullptr); }

void RClipboardNode::ReleaseBoundTo(const RGUIVevoMapEditor* editor) {
  if (!editor) return;
  ClipboardState& state = State();
  RMutexLock app(GetAppLock());
  RMutexLock lock(state.mutex);
  for (RGUIVevoMapNode* node : state.replaced) {
    if (node->GetEditor() == editor) Unbind(node);
  }
  if (state.node && state.node->GetEditor() == editor) {
    // Unbound before Retire, since a tree still being read outlives this call and may not name the
    // editor any more.
    Unbind(state.node);
    Retire(state, state.node);
    state.node = nullptr;
  }
}

std::u16string RClipboardNode::GetMediaFolder(const std::u16string& name) {
  return RFile::GetAppDataFolder() + u"/.Clipboard/" + name;
}

RClipboardNode::Reader::Reader() {
  ClipboardState& state = State();
  RMutexLock lock(state.mutex);
  m_node = state.node;
  // Counted under the same lock that read the pointer, so Set cannot retire the tree in between.
  if (m_node) ++state.readers[m_node];
}

RClipboardNode::Reader::~Reader() {
  if (!m_node) return;
  ClipboardState& state = State();
  // Whether this is the last reader is known only under the mutex, so the application lock has to
  // come first each time.
  RMutexLock app(GetAppLock());
  RMutexLock lock(state.mutex);
  if (--state.readers[m_node] > 0) return;
  state.readers.erase(m_node);
  // A tree that is still the clipboard node is not in this list and survives its last reader.
  for (auto it = state.replaced.begin(); it != state.replaced.end(); ++it) {
    if (*it != m_node) continue;
    state.replaced.erase(it);
    // On a job's thread: the editor's own state is the main thread's.
    Unbind(m_node);
    DestroyTree(m_node);
    break;
  }
}

void ForgetClipboardNode() { RClipboardNode::Forget(); }

void ReleaseClipboardNode() { RClipboardNode::Release(); }
