// The map editor's node clipboard: copy, cut and paste, the cloning of a
// branch onto a canvas (also a whole map from another editor), the copy
// job that puts the clipboard's media into its folders, the node's two
// clipboard operations, and the delete of a node, which shares the cut's
// removal. Every walk keeps its own stack.
#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RSoundEngine.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapAutoSave.h"
#include "vevomap/document/RVevoMapBranchLayoutInfo.h"

namespace {

using Job = RProcessInterface;

constexpr int kNodeDeleted = 7035;
constexpr int kBranchPasted = 7036;
// The new-map wizard: inside it the copy runs at once.
constexpr int kNewMapWizardType = 70;
constexpr int kMultilineTextType = 42;
// A pasted copy animates this far away from its source.
constexpr float kPasteOffset = 200.0f;
constexpr float kLabelToolBarScale = 0.66f;
// The editor's preset lists: node, draw, line, back, text, select.
constexpr int kBackPresets = 3;
constexpr int kTextPresets = 4;
constexpr int kSelectPresets = 5;

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

bool IsLiveEditor(const RGUIVevoMapEditor* editor) {
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType);
}

bool IsInsideNewMapWizard(const RGUIControl* control) {
  for (const RGUIControl* c = control ? control->GetParent() : nullptr; c; c = c->GetParent()) {
    if (c->ctControlType == kNewMapWizardType) return true;
  }
  return false;
}

// A clone is made with DPI scaling on and copies a text box's text
// settings but not the flags it has as a panel: a content text box keeps
// its source's, or a copied title (made without DPI scaling, without a
// panel background) would show and be written unlike its source.
void KeepTextBoxFlags(RGUIControl& item, const RGUIControl& source) {
  const int count = std::min(item.GetChildCount(), source.GetChildCount());
  for (int i = 0; i < count; ++i) {
    RGUIControl* copy = item.GetChild(i);
    const RGUIControl* from = source.GetChild(i);
    if (!copy || !from || copy->ctControlType != kMultilineTextType ||
        from->ctControlType != kMultilineTextType)
      continue;
    auto* box = static_cast<RGUIEditTextMultiline*>(copy);
    const auto* original = static_cast<const RGUIEditTextMultiline*>(from);
    box->bUseDPI = original->bUseDPI;
    // The panel's own flag: the text box's setter follows its edit
    // background, which the copy already took.
    box->RGUIPanel::SetShowBackground(original->GetShowBackground());
    box->SetShowVScrollOnlyWhileScrolling(original->GetShowVScrollOnlyWhileScrolling());
  }
}

// The node control with a copy of every content wrapper (and its content);
// no sub-nodes, lines or cross-links.
RGUIVevoMapNode* CloneNodeWithContent(const RGUIVevoMapNode* source) {
  auto* clone = static_cast<RGUIVevoMapNode*>(RGUIControl::Clone(source));
  if (!clone) return nullptr;
  clone->RemoveAllChildren();
  for (int i = 0; i < source->GetChildCount(); ++i) {
    const RGUIControl* child = source->GetChild(i);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType ||
        !IsControlAlive(child, RGUIVevoMapNodeChild::kType))
      continue;
    RGUIControl* copy = RGUIControl::Clone(child);
    if (!copy) continue;
    CloneChildrenInto(*copy, *child);
    KeepTextBoxFlags(*copy, *child);
    clone->AddChild(copy);
  }
  // After the appends, which reset the range.
  clone->SetVisibleRange(source->GetVisibleFirst(), source->GetVisibleLast());
  return clone;
}

// A line with the source's style, path and label, bound to the editor.
RGUIVevoMapConnection* CloneLine(RGUIVevoMapConnection* source, RGUIVevoMapEditor* editor) {
  auto* line = static_cast<RGUIVevoMapConnection*>(RGUIControl::Clone(source));
  if (!line) line = RGUIVevoMapConnection::CopyConstruct(*source);
  if (source->HasLabel()) {
    RGUIEditTextMultiline* from = source->GetLabel();
    RGUIEditTextMultiline* to = line->GetLabel();
    if (const ControlCopyRoutine copy = RGUIControlTypesDetail::FindCopyRoutine(from->ctControlType))
      copy(*to, *from);
  }
  line->SetEditor(editor);
  return line;
}

// The branch with its content and lines names the editor.
void BindBranch(RGUIVevoMapNode* top, RGUIVevoMapEditor* editor) {
  top->SetEditorRecursive(editor);
  std::vector<RGUIVevoMapNode*> stack{top};
  while (!stack.empty()) {
    RGUIVevoMapNode* node = stack.back();
    stack.pop_back();
    for (const auto& [index, line] : node->connections) {
      if (line) line->SetEditor(editor);
    }
    for (const auto& [index, sub] : node->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

// Takes the node with its branch out of the map as one deleted step. The
// record keeps the layout of the parent and the branch only: what the
// layout moves elsewhere comes back from a layout run on undo, so the
// record grows with the branch, not with the map.
void RemoveNodeRecorded(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  RGUIVevoMapNode* parent = IsLiveNode(node->GetParentNode()) ? node->GetParentNode() : nullptr;
  editor->AddDeleted(node, node->GetIndexUnderParent(), kNodeDeleted,
                     RVevoMapBranchLayoutInfo::Store(parent, node), nullptr, false);
  // Lays the map out again from the parent's top and asks for the outline.
  editor->DeleteNode(node);
  editor->DeselectAll(true, true, true, false);
}

}  // namespace

// ---- The node's clipboard operations ----

RGUIVevoMapNode* RGUIVevoMapNode::CloneForClipboard(RGUIVevoMapNode* node,
                                                    RGUIVevoMapNode* parentCopy,
                                                    bool withSubNodes) {
  if (!IsLiveNode(node)) return nullptr;
  struct Step {
    RGUIVevoMapNode* source;
    RGUIVevoMapNode* parentCopy;
    int index;
  };
  RGUIVevoMapNode* top = nullptr;
  std::vector<Step> stack{{node, parentCopy, node->GetIndexInParent()}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* clone = CloneNodeWithContent(step.source);
    if (!clone) continue;
    RGUIVevoMapEditor* editor = step.source->GetEditor();
    clone->SetEditor(editor);
    clone->pParentNode = step.parentCopy;
    if (step.parentCopy && step.index >= 0) {
      step.parentCopy->subNodes[step.index] = clone;
      step.parentCopy->subNodeIndexes[clone] = step.index;
      if (RGUIVevoMapConnection* from = step.source->GetParentConnection()) {
        RGUIVevoMapConnection* line = CloneLine(from, editor);
        line->origin = step.parentCopy;
        line->target = clone;
        step.parentCopy->connections[step.index] = line;
        step.parentCopy->connectionIndexes[line] = step.index;
      }
    }
    if (!top) top = clone;
    if (!withSubNodes) continue;
    for (auto it = step.source->subNodes.rbegin(); it != step.source->subNodes.rend(); ++it) {
      if (IsLiveNode(it->second)) stack.push_back({it->second, clone, it->first});
    }
  }
  return top;
}

void RGUIVevoMapNode::PasteMedia(RGUIVevoMapNode* node, const std::u16string& mapAudioFolder,
                                 const std::u16string& clipboardAudioFolder, bool withSubNodes) {
  if (!IsLiveNode(node)) return;
  std::vector<RGUIVevoMapNode*> stack{node};
  while (!stack.empty()) {
    RGUIVevoMapNode* each = stack.back();
    stack.pop_back();
    for (int i = 0; i < each->GetChildCount(); ++i) {
      RGUIControl* child = each->GetChild(i);
      if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent();
      if (!content || content->ctControlType != RGUIAudioPlayer::kType) continue;
      auto* player = static_cast<RGUIAudioPlayer*>(content);
      const std::u16string path = player->GetAudioFile();
      if (path.empty() || RFile::FileExists(path)) continue;
      const std::u16string name = RFile::GetFileNameWithExtension(path);
      if (name.empty()) continue;
      const std::u16string target = mapAudioFolder + u"/" + name;
      const std::u16string kept = clipboardAudioFolder + u"/" + name;
      if (RFile::FileExists(target) || !RFile::FileExists(kept)) continue;
      if (!RFile::IsFolder(mapAudioFolder)) RFile::CreateFolderTree(mapAudioFolder);
      if (RFile::CopyFile(kept, target, false)) player->LoadAudioFile(target);
    }
    if (!withSubNodes) break;
    for (const auto& [index, sub] : each->subNodes) {
      if (sub) stack.push_back(sub);
    }
  }
}

// ---- Copy, cut, paste and delete ----

void RGUIVevoMapEditor::CopySelectedNode() {
  RGUIVevoMapNode* source =
      IsLiveNode(pSelectedNode) && pCanvas && pCanvas->HasChild(pSelectedNode) ? pSelectedNode
                                                                               : nullptr;
  if (!source) {
    const std::vector<RGUIVevoMapNode*> tops = GetTopLevelNodesInOrder();
    if (!tops.empty()) source = tops.front();
  }
  if (!source) return;
  RClipboardNode::Set(RGUIVevoMapNode::CloneForClipboard(source, nullptr, true));
  HideNodeToolBar();
  DeselectAll(true, true, true, false);
  if (IsInsideNewMapWizard(this)) {
    RProcessInterface state;
    CopyNodeToClipboard(state.GetKey(), this);
    return;
  }
  RProcessRequest request;
  request.procedure = [this](RProcessInterface::Key job, void*) { CopyNodeToClipboard(job, this); };
  request.displayKind = 1;
  request.cancellable = false;
  StartBackgroundTask(request);
}

void RGUIVevoMapEditor::CutSelectedNode() {
  RGUIVevoMapNode* node = pSelectedNode;
  if (!IsLiveNode(node) || !pCanvas || !pCanvas->HasChild(node)) return;
  CopySelectedNode();
  RemoveNodeRecorded(this, node);
}

void RGUIVevoMapEditor::DeleteSelectedNode(RGUIVevoMapNode* node, bool grouped) {
  if (auto fn = RVevoMapEditorUi::Get().deleteSelectedNode) {
    fn(this, node, grouped);
    return;
  }
  if (!node) node = pSelectedNode;
  if (!IsLiveNode(node) || !pCanvas || !pCanvas->HasChild(node)) return;
  RemoveNodeRecorded(this, node);
}

RGUIVevoMapNode* RGUIVevoMapEditor::PasteNode(bool withSubNodes) {
  RGUIVevoMapNode* clipboard = RClipboardNode::Get();
  if (!IsLiveNode(clipboard) || !pCanvas) return nullptr;
  const bool wasEmpty = topLevelNodes.empty();
  SetModified(true);
  RGUIVevoMapNode::PasteMedia(clipboard, GetCacheFolder() + u"/Audio",
                              RClipboardNode::GetMediaFolder(u"Audio"), true);
  RGUIVevoMapNode* parent =
      IsLiveNode(pSelectedNode) && pCanvas->HasChild(pSelectedNode) ? pSelectedNode : nullptr;
  uint32_t created = 0;
  RGUIVevoMapNode* node = InsertClonedNode(clipboard, parent, withSubNodes, created);
  if (!node) return nullptr;
  if (!parent) node->AnimateToPosition(pCanvas->GetPressContent().x, pCanvas->GetPressContent().y);
  node->ReparentContent();
  node->SetEditorRecursive(this);
  UpdateGroupedNodeIndex({node});
  if (wasEmpty) {
    node->SetUserPosition(0.0f, 0.0f, true, false);
    pCanvas->RequestZoomToFit(true);
  }
  uNodeCount += created;
  RelayoutFromTop(node);
  MarkOutlineForRebuild();
  return node;
}

// ---- Cloning onto a canvas ----

RGUIVevoMapNode* RGUIVevoMapEditor::InsertClonedNode(RGUIVevoMapNode* source,
                                                     RGUIVevoMapNode* parent, bool withSubNodes,
                                                     uint32_t& counter) {
  if (!IsLiveNode(source) || !pCanvas) return nullptr;
  // The copy goes onto this editor's canvas, whichever editor the source
  // was copied from (several editors may be live: the wizard's previews).
  if (source->GetEditor() != this) BindBranch(source, this);
  RGUIVevoMapNode* node = CloneNodeSubtree(source, parent, withSubNodes, counter, pCanvas, true);
  if (!node) return nullptr;
  if (parent) {
    parent->ApplyThemeLineWidth(parent->GetDepth());
    RelayoutFromTop(node);
    bColorSchemaRequested = true;
    int steps = 0;
    for (RGUIVevoMapNode* p = parent; IsLiveNode(p) && steps <= (1 << 24); p = p->pParentNode) {
      p->Expand(false);
      ++steps;
    }
  } else {
    node->bLayoutSchemaRoot = true;
    node->ApplyThemeLineWidth(source->GetDepth());
    RelayoutFromTop(node);
    bColorSchemaRequested = true;
  }
  OrderCanvasChildren();
  return node;
}

RGUIVevoMapNode* RGUIVevoMapEditor::CloneNodeSubtree(RGUIVevoMapNode* source,
                                                     RGUIVevoMapNode* parentCopy,
                                                     bool withSubNodes, uint32_t& counter,
                                                     RGUIPanel* canvas, bool offset) {
  if (!IsLiveNode(source)) return nullptr;
  // The clone belongs to the editor whose canvas takes it.
  RGUIVevoMapEditor* editor = this;
  RGUIControl* owner = canvas ? canvas->GetParent() : nullptr;
  if (owner && IsControlAlive(owner, kType)) editor = static_cast<RGUIVevoMapEditor*>(owner);
  if (!canvas) canvas = editor->pCanvas;
  if (!canvas) return nullptr;

  struct Step {
    RGUIVevoMapNode* source;
    RGUIVevoMapNode* parentCopy;
  };
  RGUIVevoMapNode* top = nullptr;
  // One paste is one step: recording pauses after the first clone.
  std::optional<RecordingPause> pause;
  std::vector<Step> stack{{source, parentCopy}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    RGUIVevoMapNode* clone = CloneNodeWithContent(step.source);
    if (!clone) continue;
    clone->SetEditor(editor);
    const float x = step.source->iRelativeX;
    const float y = step.source->iRelativeY;
    clone->SetPosition(x, y);
    if (offset) clone->AnimateToPosition(x + kPasteOffset, y + kPasteOffset);
    clone->pParentNode = step.parentCopy;
    int index = 0;
    if (RGUIVevoMapNode* parent = step.parentCopy) {
      index = parent->GetSubNodeCount();
      parent->subNodes[index] = clone;
      parent->subNodeIndexes[clone] = index;
      parent->InvalidateMeasure();
      RGUIVevoMapConnection* line = nullptr;
      if (RGUIVevoMapConnection* from = step.source->GetParentConnection()) {
        line = CloneLine(from, editor);
      } else {
        line = new RGUIVevoMapConnection(bUseDPI);
        if (editor->defaultConnection->bHighlighted) line->CopyStyle(*editor->defaultConnection);
        line->SetLineShapeForLayout(parent->eSubNodeLayout, parent->eSubNodeLayoutDirection);
        line->SetEditor(editor);
      }
      if (line->HasLabel()) {
        line->GetLabel()->SetFormatButtonOptions(
            true, editor->colorPresets[kTextPresets].get(),
            editor->colorPresets[kSelectPresets].get(), editor->colorPresets[kBackPresets].get(),
            0, kLabelToolBarScale);
      }
      parent->connections[index] = line;
      parent->connectionIndexes[line] = index;
      line->origin = parent;
      line->target = clone;
      // Appended: the ordering below re-places the whole new branch.
      canvas->AddChild(line);
      editor->bRelayoutRequested = true;
      editor->bColorSchemaRequested = true;
    } else {
      editor->topLevelNodes.insert(clone);
    }
    canvas->AddChild(clone);
    ++counter;
    if (!top) {
      top = clone;
      if (editor->IsEnabled())
        editor->AddCreated(clone, index, kBranchPasted, nullptr, nullptr, false);
      pause.emplace(*editor);
    }
    if (step.parentCopy) {
      ApplyThemeLevelStyle(clone, -1, true, false);
    } else if (!step.source->GetParentNode() && !editor->topLevelNodes.empty() &&
               IsLiveNode(*editor->topLevelNodes.begin())) {
      ApplyThemeLevelStyle(clone, -1, true, false);
    }
    if (!withSubNodes) continue;
    for (auto it = step.source->subNodes.rbegin(); it != step.source->subNodes.rend(); ++it) {
      if (IsLiveNode(it->second)) stack.push_back({it->second, clone});
    }
  }
  if (!top) return nullptr;
  top->ReparentContent();
  editor->MarkBranchUnordered(top);
  return top;
}

void RGUIVevoMapEditor::LoadFromEditor(RGUIVevoMapEditor* other) {
  if (!IsLiveEditor(other) || other == this || !pCanvas) return;
  mapTheme = other->mapTheme;
  themeStyle = other->themeStyle;
  CloseSidePanels(false, false);
  DeselectAll(true, true, true, false);
  // A new map: the steps of the old one have nothing left to act on.
  Clear();
  RemoveAllNodes();
  uNodeCount = 0;
  RecordingPause pause(*this);
  for (RGUIVevoMapNode* top : other->GetTopLevelNodesInOrder()) {
    RGUIVevoMapNode* clone = CloneNodeSubtree(top, nullptr, true, uNodeCount, pCanvas, false);
    if (!clone) continue;
    BindBranch(clone, this);
    clone->ReparentContent();
    RelayoutFromTop(clone);
  }
  bColorSchemaRequested = true;
  OrderCanvasChildren();
  MarkOutlineForRebuild();
  RebuildGroupedNodeIndex();
  pCanvas->RequestZoomToFit(true);
  SetModified(true);
}

// ---- The copy job ----

void RGUIVevoMapEditor::CopyNodeToClipboard(RProcessInterface::Key job,
                                            RGUIVevoMapEditor* /*editor*/) {
  {
    // Held to the end: a copy made meanwhile leaves this tree alive for it.
    RClipboardNode::Reader reader;
    if (RGUIVevoMapNode* node = reader.Get()) {
      Job::SetTitle(job, RLang::GetInstance().Translate(u"Copy to Clipboard"));
      Job::SetMessage(job, u"");
      const std::u16string images = RClipboardNode::GetMediaFolder(u"Images");
      const std::u16string audio = RClipboardNode::GetMediaFolder(u"Audio");
      RFile::CreateFolderTree(images);
      RFile::CreateFolderTree(audio);
      std::set<RGUIImageView*> views;
      node->CollectImages(views, true);
      if (!views.empty()) ResolveImageMediaPaths(images, views, job);
      std::set<std::u16string> files;
      node->CollectAudio(files, true);
      if (!files.empty()) SaveMapAudioFiles(audio, job, &files);
    }
  }
  Job::SetState(job, Job::kFinished);
}
