// The content commands on pictures, sounds and lists, each one undo step:
// replace (and revert a replacement whose picture fails), crop, rotate,
// flip, the list editor's results.
#include <string>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildCroppingInfo.h"
#include "vevomap/document/RWString.h"
#include "vevomap/editor/RVevoMapContentCommands.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "vevomap/editor/RVevoMapToolBarPlacement.h"

namespace {

// The node reports a replacement's record views with these.
constexpr int kRecordLoaded = 6064;
constexpr int kRecordFailed = 6065;
constexpr int kResizerType = 30;

// Null for a null child, for one outside any node and for a parent that is no live node, so each
// caller tests the result. The cast is made only after the registry confirms the type.
RGUIVevoMapNode* NodeOf(RGUIVevoMapNodeChild* child) {
  RGUIControl* parent = child ? child->GetParent() : nullptr;
  return parent && IsControlAlive(parent, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(parent)
             : nullptr;
}

// Null also when the item holds another kind of content. The picture commands below rely on that:
// called on, say, an audio item, they stop before anything is marked modified.
RGUIImageView* ImageOf(RGUIVevoMapNodeChild* child) {
  RGUIControl* content = child ? child->GetContent() : nullptr;
  return content && IsControlAlive(content, RGUIImageView::kType)
             ? static_cast<RGUIImageView*>(content)
             : nullptr;
}

// Does nothing for an item outside a node. The node arranges its own content first, then
// RelayoutFromTop carries the result to the nodes around it.
void LayOut(RGUIVevoMapNodeChild* child) {
  if (RGUIVevoMapNode* node = NodeOf(child)) {
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
  }
}

// One view of a replacement's undo step: loads the file into the map's
// "Images" folder and reports to the node.
RGUIImageView* RecordView(RGUIVevoMapNodeChild* child, const std::u16string& path) {
  auto* view = new RGUIImageView(true);
  const std::u16string cache = child->GetDocumentCacheFolder();
  // An empty cache folder stays empty instead of turning into a bare "Images" path; a cache of
  // "a/b" gives "a/b/Images".
  const std::u16string folder =
      cache.empty() ? std::u16string() : RFile::CombinePath(cache, u"Images", u'/');
  view->LoadImage(path, folder, kRecordLoaded, kRecordFailed, NodeOf(child), false, false, 0, 0);
  return view;
}

// Finds a list only inside a RGUIDetailListWithBar. Null content and any other type give null,
// which makes RecordListEdit skip its step.
RGUIDetailList* ListOf(const RGUIControl* content) {
  if (!content) return nullptr;
  if (content->ctControlType == RGUIDetailListWithBar::kType)
    return static_cast<const RGUIDetailListWithBar*>(content)->GetList();
  return nullptr;
}

// A whole copy of a list, the record of a list edit.
RGUIDetailList* CopyOfList(const RGUIDetailList& list) {
  // The new list is a separate object, so later edits of the source do not reach the recorded
  // state. Its owner is whoever receives the pointer.
  auto* copy = new RGUIDetailList(list.bUseDPI);
  copy->CopyProperties(list);
  copy->CopyItemsFrom(list);
  return copy;
}

// Clears only the pointers by which OnReplacedImageFailed recognises a report. Nothing is deleted,
// because the views belong to the undo step.
void ForgetReplacement(RGUIVevoMapEditor* editor) {
  editor->pImageReplaceItem = nullptr;
  editor->pImageReplaceOld = nullptr;
  editor->pImageReplaceNew = nullptr;
}

}  // namespace

// Swaps the file and remembers the item with both record views, so that a later load failure can
// be traced back to this replacement. There is one such set per editor: a second replacement
// overwrites the first.
void RVevoMapContentCommands::ReplaceImage(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                           const char16_t* path) {
  RGUIImageView* image = ImageOf(child);
  if (!image || !path) return;
  const std::u16string picked = path;
  // Picking the picture already shown leaves the map unmodified and adds no step.
  if (image->HasImagePath(picked)) return;
  // The old path has to be read before child->ReplaceImage changes the picture, or the undo record
  // would name the new file.
  RGUIImageView* before = RecordView(child, image->GetImagePath());
  RGUIImageView* after = RecordView(child, picked);
  editor->SetModified(true);
  child->ReplaceImage(picked);
  editor->AddChanged(child, 7017, before, after, false);
  editor->pImageReplaceItem = child;
  editor->pImageReplaceOld = before;
  editor->pImageReplaceNew = after;
}

// True means the failure belongs to the last replacement and is dealt with; false leaves it to the
// caller. The picked file is loaded twice, by the record view and by the item, so either may
// report first. If the record does, the picture is reverted and only pImageReplaceItem is kept;
// the item's report then finds no picked view, clears the rest and answers true without a second
// message.
bool RVevoMapContentCommands::OnReplacedImageFailed(RGUIVevoMapEditor* editor,
                                                    RGUIControl* view) {
  if (!editor || !view) return false;
  // A failure of the old picture's record says nothing about the picked file, so it is taken as
  // handled and nothing is reverted.
  if (view == editor->pImageReplaceOld) return true;
  RGUIVevoMapNodeChild* child = editor->pImageReplaceItem;
  if (!child || !IsControlAlive(child, RGUIVevoMapNodeChild::kType)) return false;
  RGUIControl* picked = editor->pImageReplaceNew;
  const bool ofItem = view == child->GetContent();
  if (!picked) {
    // Reverted on the record's report: the item's own report of the same
    // file follows and says nothing new.
    if (!ofItem) return false;
    ForgetReplacement(editor);
    return true;
  }
  // The item's own report counts only while it still shows the picked file. If it has been given
  // another path since, the failure concerns that file and the replacement stands.
  const bool pickedAlive = IsControlAlive(picked, RGUIImageView::kType);
  const bool itemLoadsPicked =
      ofItem && pickedAlive && IsControlAlive(view, RGUIImageView::kType) &&
      static_cast<RGUIImageView*>(view)->HasImagePath(
          static_cast<RGUIImageView*>(picked)->GetImagePath());
  if (view != picked && !itemLoadsPicked) return false;
  // The old picture comes back from its record; the step leaves the
  // history wherever it stands now (its records, these views, with it).
  RGUIControl* old = editor->pImageReplaceOld;
  // When the item's picture or the old record is gone there is nothing to restore, yet the step is
  // still dropped and the message shown.
  RGUIImageView* image = ImageOf(child);
  if (image && old && IsControlAlive(old, RGUIImageView::kType)) {
    // Turns made since stay: only the file goes back.
    image->LoadImage(static_cast<RGUIImageView*>(old)->GetImagePath(), u"", image->IsFlippedH(),
                     image->IsFlippedV(), image->GetRotation(), 0);
    child->Invalidate();
    LayOut(child);
  }
  // Must follow the reload above: dropping the step takes the old view with it, and its path is
  // needed there.
  editor->DropEntry(child, 7017, dynamic_cast<RGUIImageView*>(picked));
  ForgetReplacement(editor);
  // Set again after the clearing, and only when the record reported first, because then the item's
  // own report is still to come.
  if (view == picked) editor->pImageReplaceItem = child;
  ShowActionBarMessage(RLang::GetInstance().Translate(u"Failed to load the image"), 0, 5000);
  return true;
}

// The child must not be null here. The old path is read before SetAudioFile, since the step needs
// both, and choosing the same file again records nothing.
void RVevoMapContentCommands::ReplaceAudio(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                           const char16_t* path) {
  RGUIControl* content = child->GetContent();
  if (!path || !content || !IsControlAlive(content, RGUIAudioPlayer::kType)) return;
  const std::u16string old = static_cast<RGUIAudioPlayer*>(content)->GetAudioFile();
  if (old == path) return;
  editor->SetModified(true);
  child->SetAudioFile(path);
  child->Invalidate();
  editor->AddChanged(child, 7018, new RWString(old), new RWString(path), false);
}

// crop points to four floats, taken in the order of RRectF's members, and frame to an RRectF of
// which only the size is used: left 10, right 210, top 20, bottom 120 makes the picture 200 by
// 100.
void RVevoMapContentCommands::FinishCrop(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                         const void* crop, const void* frame) {
  RGUIImageView* image = ImageOf(child);
  if (!image || !crop || !frame) return;
  const auto* sides = static_cast<const float*>(crop);
  const auto* rect = static_cast<const RRectF*>(frame);
  auto* before = new RVevoMapNodeChildCroppingInfo();
  before->rCrop = image->GetCropping();
  before->fWidth = child->iWidth;
  before->fHeight = child->iHeight;
  before->fX = child->iRelativeX;
  before->fY = child->iRelativeY;
  image->SetCropping(RRectF{sides[0], sides[1], sides[2], sides[3]});
  image->SetSize(rect->right - rect->left, rect->bottom - rect->top);
  // The item takes the size the picture ended up with, not the frame's, so the two agree.
  child->SetSize(image->iWidth, image->iHeight);
  RGUIVevoMapNode* node = NodeOf(child);
  if (node) RelayoutFromTop(node);
  RVevoMapToolBarPlacement::PlaceContentToolBar(editor, false, false);
  editor->SetModified(true);
  LayOut(child);
  // Read only after the layout, which may move the item; otherwise the step would hold a position
  // the item no longer has.
  auto* after = new RVevoMapNodeChildCroppingInfo();
  after->rCrop = image->GetCropping();
  after->fWidth = child->iWidth;
  after->fHeight = child->iHeight;
  after->fX = child->iRelativeX;
  after->fY = child->iRelativeY;
  editor->AddChanged(child, 7032, before, after, false);
}

// For 7030 true stands for clockwise and false for counter-clockwise, so a clockwise turn records
// false before and true after, and the opposite turn the reverse. For 7031 both values are equal,
// as a flip undoes itself: true is horizontal, false vertical.
void RVevoMapContentCommands::TurnImage(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                                        int id) {
  RGUIImageView* image = ImageOf(child);
  // A picture still loading does not turn: nothing to record either.
  if (!image || !image->IsImageReady()) return;
  editor->SetModified(true);
  switch (id) {
    case 4060:
      image->RotateClockwise();
      editor->AddChanged(child, 7030, new RBool(false), new RBool(true), false);
      break;
    case 4061:
      image->RotateCounterClockwise();
      editor->AddChanged(child, 7030, new RBool(true), new RBool(false), false);
      break;
    case 4062:
      image->FlipHorizontal();
      editor->AddChanged(child, 7031, new RBool(true), new RBool(true), false);
      break;
    // Every id other than 4060 to 4062 flips vertically; the picture's tool bar sends 4063 for it.
    default:
      image->FlipVertical();
      editor->AddChanged(child, 7031, new RBool(false), new RBool(false), false);
      break;
  }
  LayOut(child);
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->InvalidateAll(true);
}

// The state before the edit comes from the launcher's backup, as the live list already holds the
// result. Both are copied into the step, so neither the next backup nor the next edit can alter
// it.
void RVevoMapContentCommands::RecordListEdit(RGUIVevoMapEditor* editor,
                                             RGUIVevoMapNodeChild* child) {
  editor->SetModified(true);
  const RGUIDetailListWithBar* backup = RVevoMapLaunchers::GetBackupList(editor);
  const RGUIDetailList* before = ListOf(backup);
  const RGUIDetailList* now = ListOf(child->GetContent());
  if (!before || !now) return;
  editor->AddChanged(child, 7022, CopyOfList(*before), CopyOfList(*now), false);
}

void RVevoMapContentCommands::DiscardNewList(RGUIVevoMapEditor* editor,
                                             RGUIVevoMapNodeChild* child) {
  // Fetched before the item is detached, because NodeOf works through the parent link.
  RGUIVevoMapNode* node = NodeOf(child);
  // Nothing is recorded on the list between its creation and its editor's
  // answer: its newest step is the creation.
  editor->DropEntry(child, 0, nullptr);
  // The selection is cleared before the item goes, so the editor does not keep a pointer to a
  // deleted control. The node takes over as the selection below.
  editor->pSelectedChild = nullptr;
  child->SetHighlighted(false);
  child->DetachFromNode();
  // Deletion is deferred rather than immediate, so code still running on the item can finish.
  child->DeleteLater();
  if (node) {
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
    editor->pSelectedNode = node;
    node->Select(true, false);
  }
  RGUIResizer* resizer = editor->pResizer;
  if (resizer && IsControlAlive(resizer, kResizerType) && resizer->bAttached) resizer->Detach();
}
