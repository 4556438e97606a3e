// The node style panel's edit: opening, its commands, the changes it makes
// to the selected nodes, commit and cancel, the colour picker.
#include "styles/RGUINodeStyleSlideIn.h"

#include <set>
#include <vector>

#include "foundation/RLang.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "styles/RGUIColorPreset.h"
#include "styles/RStylePanelsUi.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr int kTopEdgeStyle = 0;
constexpr uint64_t kMessageMs = 5000;

// The type check comes before the cast, so callers get either a live map node or null and need
// only one test.
RGUIVevoMapNode* LiveNode(RGUIControl* control) {
  return control && IsControlAlive(control, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(control)
             : nullptr;
}

// Supplies the title colour when a preset must leave text alone. A node without a live title
// control counts as opaque black.
RColorRGBA TitleColorOf(const RGUIVevoMapNode* node) {
  RGUIControl* title = node->GetNodeTitleControl();
  return title && IsControlAlive(title) ? title->GetTextColor() : kOpaqueBlack;
}

// Falls back to the node itself when it reports no root, so callers can store and relayout the
// result without a null test.
RGUIVevoMapNode* TopOf(RGUIVevoMapNode* node) {
  RGUIVevoMapNode* top = node->GetRoot();
  return top ? top : node;
}

}  // namespace

RGUINodeStyleSlideIn::RGUINodeStyleSlideIn(bool bUseDPI) : RGUIStyleSlideIn(bUseDPI) {
  BuildParts();
}

RGUINodeStyleSlideIn::~RGUINodeStyleSlideIn() = default;

float RGUINodeStyleSlideIn::SX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUINodeStyleSlideIn::SY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// ---------------------------------------------------------------------------
// Opening.

bool RGUINodeStyleSlideIn::OpenForNodes(const SelectionRequest& request) {
  if (bOpen || !request.selection || request.selection->empty()) return false;
  SetVisible(true);
  RGUIVevoMapEditor* editor = AcceptSelection(request, RGUIVevoMapNode::kType);
  // A refused selection must leave the panel hidden again, since it was made visible just above.
  if (!editor) {
    SetVisible(false);
    return false;
  }
  StartSelectionEdit(request, editor);
  // The map is keyed by node pointer and its first entry wins, so one left from an earlier edit
  // would put old switches into this edit's snapshots.
  openingSwitches.clear();
  BuildPresetList();
  BuildShapeList();
  UpdateTexts();
  DeactivateOtherControls(nullptr, true, true);
  pApplyTextBox->SetChecked(true);
  pKeepAspectBox->SetChecked(false);
  Show();
  InvalidateLayout();
  return true;
}

// ---------------------------------------------------------------------------
// Input and commands.


bool RGUINodeStyleSlideIn::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  switch (id) {
    case kCancelId:
      RevertChanges(true);
      return true;
    case kDoneId:
      EndEditing(true);
      return true;
    // This only redraws the preset samples. The nodes are untouched until the next preset is
    // chosen, because ApplyPreset reads the box itself.
    case kApplyTextId: {
      const bool on = pApplyTextBox->IsChecked();
      for (int i = 0; i < pPresetPanel->GetChildCount(); ++i) {
        RGUIControl* child = pPresetPanel->GetChild(i);
        if (child && child->ctControlType == RGUIColorPreset::kType) {
          static_cast<RGUIColorPreset*>(child)->bShowText = on;
          child->Invalidate();
        }
      }
      return true;
    }
    case kKeepAspectId:
      ReapplyShapes();
      return true;
    case kPickerId:
      OpenColorPicker(sender);
      return true;
    // The list is rebuilt first so that it includes what the picker made; then the child at index
    // 1 is applied as if it had been pressed. Index 0 is passed over, hence the test for at least
    // two children.
    case kPickerDoneId:
      BuildPresetList();
      if (pPresetPanel->GetChildCount() >= 2)
        OnCommand(kFirstPresetId, pPresetPanel->GetChild(1), nullptr, nullptr);
      return true;
    case kPickerCancelId:
      return true;
    default:
      break;
  }
  // The higher range has to be tested first: 50003 is also above kFirstShapeId and would otherwise
  // be read as shape 40003. The preset comes from the sender, not from the id, so an id in this
  // range without a live preset is consumed with no effect.
  if (id >= kFirstPresetId) {
    if (sender && IsControlAlive(sender, RGUIColorPreset::kType))
      ApplyPreset(static_cast<RGUIColorPreset*>(sender));
    return true;
  }
  if (id >= kFirstShapeId) {
    const int shape = id - kFirstShapeId;
    // Command 10004 gives shape 4. An id that has no entry in the icon table is consumed without
    // changing a node.
    if (mapNodeShapeIcons.count(shape)) ApplyShape(shape);
    return true;
  }
  return RGUIStyleSlideIn::OnCommand(id, sender, data1, data2);
}

// ---------------------------------------------------------------------------
// Changes.

RXMLTag* RGUINodeStyleSlideIn::SnapshotOf(RGUIVevoMapNode* node, int kind) {
  return kind == kColorKind ? RGUIVevoMapNode::StoreFrameSnapshot(node, false, false)
                            : RGUIVevoMapNode::StoreShapeSnapshot(node, false, false);
}

// Must run before the node is changed. Only the first call for each node and kind takes a
// snapshot, so later choices in the same edit can't overwrite the opening state.
void RGUINodeStyleSlideIn::SnapshotNode(RGUIVevoMapNode* node, int kind) {
  if (!before || HasSnapshot(node, kind)) return;
  RXMLTag* snapshot = SnapshotOf(node, kind);
  const auto known = openingSwitches.find(node);
  if (known == openingSwitches.end()) {
    // The node's first snapshot of either kind precedes the panel's first change to it, so the
    // live switches are still the opening ones.
    openingSwitches.emplace(node, std::make_pair(bool(node->bShowFrame), bool(node->bShowShadow)));
  } else {
    // Example: a node opens with its shadow off, a preset turns it on, then a shape is chosen. The
    // shape snapshot would read "on"; it is corrected to "off" here.
    snapshot->SetAttributeBool(u"bShowFrame", known->second.first);
    snapshot->SetAttributeBool(u"bShowShadow", known->second.second);
  }
  TakeSnapshot(node, kind, snapshot,
               kind == kColorKind ? u"ApplyingNodeColor" : u"ApplyingNodeShape");
}

// Runs one change over the selection: snapshot, change, then content layout for each live node,
// with the relayout of whole trees left to the end.
template <typename Change>
void RGUINodeStyleSlideIn::ChangeNodes(int kind, Change change) {
  if (!bOpen || !pSelection || pSelection->empty()) return;
  // A copy: a change must not meet a selection that changes under it.
  const std::vector<RGUIControl*> items(pSelection->begin(), pSelection->end());
  std::vector<RGUIVevoMapNode*> tops;
  std::set<RGUIVevoMapNode*> seen;
  for (RGUIControl* item : items) {
    RGUIVevoMapNode* node = LiveNode(item);
    if (!node) continue;
    SnapshotNode(node, kind);
    change(node);
    node->LayoutContent(false, false);
    MarkGroupsDirty(node);
    RGUIVevoMapNode* top = TopOf(node);
    // The set removes duplicates while the vector keeps the order of first meeting. Three selected
    // nodes in one tree and one in another give two relayouts.
    if (seen.insert(top).second) tops.push_back(top);
  }
  for (RGUIVevoMapNode* top : tops) RelayoutFromTop(top);
}

void RGUINodeStyleSlideIn::ApplyPreset(RGUIColorPreset* preset) {
  if (!preset || !IsControlAlive(preset, RGUIColorPreset::kType)) return;
  const bool useText = pApplyTextBox->IsChecked();
  const RColorRGBA back = preset->GetBackColor();
  const RColorRGBA frame = preset->GetFrameColor();
  const RColorRGBA text = preset->GetTextColor();
  const bool shadow = preset->bShowShadow;
  const auto setColors = RStylePanelsUi::Get().setNodeColors;
  ChangeNodes(kColorKind, [&](RGUIVevoMapNode* node) {
    // The setter takes a title colour in every case, so with the box off the node is handed back
    // its own.
    const RColorRGBA title = useText ? text : TitleColorOf(node);
    if (setColors) setColors(node, back, frame, title, shadow);
  });
}

void RGUINodeStyleSlideIn::ApplyShapeTo(int shapeId, bool ownShape) {
  const float aspect = pKeepAspectBox->IsChecked() ? 1.0f : 0.0f;
  ChangeNodes(kShapeKind, [&](RGUIVevoMapNode* node) {
    // The node's current shadow and frame switches are passed along, so a shape choice doesn't
    // pick new ones.
    node->BuildFrameSprites(ownShape ? node->nsNodeShape : shapeId, aspect, node->bShowShadow,
                            node->bShowFrame, false, false, true);
  });
}

void RGUINodeStyleSlideIn::ApplyShape(int shapeId) { ApplyShapeTo(shapeId, false); }

// The 0 is never used as a shape: with ownShape set, each node's nsNodeShape is taken instead.
void RGUINodeStyleSlideIn::ReapplyShapes() { ApplyShapeTo(0, true); }

// ---------------------------------------------------------------------------
// Commit and cancel.

void RGUINodeStyleSlideIn::EndEditing(bool close) {
  if (!bOpen) return;
  RecordSelectionEdit([](RGUIControl* target, int kind) -> RXMLTag* {
    RGUIVevoMapNode* node = LiveNode(target);
    return node ? SnapshotOf(node, kind) : nullptr;
  });
  before.reset();
  openingSwitches.clear();
  PostDone();
  if (close) {
    // Closed first: hiding must find nothing left to commit.
    bOpen = false;
    SetHidden(true);
    RGUIControl::HideSlideIn();
    ResetEditState();
  }
}

void RGUINodeStyleSlideIn::RevertChanges(bool close) {
  if (!bOpen) return;
  // Nodes are restored and laid out only while their editor is alive. Otherwise the base class
  // still ends its records, through a callback that touches nothing.
  if (pEditor && IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) {
    std::vector<RGUIVevoMapNode*> tops;
    std::set<RGUIVevoMapNode*> seen;
    RevertSelectionEdit([&](RGUIControl* target, const RXMLTag* snapshot, int kind) {
      RGUIVevoMapNode* node = LiveNode(target);
      // A node may have gone since its snapshot was taken; it is skipped.
      if (!node) return;
      if (kind == kColorKind)
        RGUIVevoMapNode::RestoreFrameSnapshot(node, snapshot, false);
      else
        RGUIVevoMapNode::RestoreShapeSnapshot(node, snapshot, false);
      node->LayoutContent(false, false);
      MarkGroupsDirty(node);
      RGUIVevoMapNode* top = TopOf(node);
      if (seen.insert(top).second) tops.push_back(top);
    });
    for (RGUIVevoMapNode* top : tops)
      if (IsControlAlive(top, RGUIVevoMapNode::kType)) RelayoutFromTop(top);
  } else {
    RevertSelectionEdit([](RGUIControl*, const RXMLTag*, int) {});
  }
  openingSwitches.clear();
  PostCancel();
  if (close) {
    // Closed first: hiding must find nothing left to commit.
    bOpen = false;
    SetHidden(true);
    RGUIControl::HideSlideIn();
    ResetEditState();
  }
}

// ---------------------------------------------------------------------------
// The colour picker.

void RGUINodeStyleSlideIn::OpenColorPicker(RGUIControl* sender) {
  if (!pEditor || !IsControlAlive(pEditor, RGUIVevoMapEditor::kType)) return;
  if (pEditor->GetTopLevelNodes().empty()) {
    ShowActionBarMessage(RLang::GetInstance().Translate(u"No nodes found", u""), kTopEdgeStyle,
                         kMessageMs);
    return;
  }
  RGUIVevoMapNode* model = LiveNode(pEditor->GetFirstTopLevelNode());
  if (!model) return;
  const auto open = RStylePanelsUi::Get().openNodePresetPicker;
  if (!open) return;
  RRectF anchor{};
  if (sender && IsControlAlive(sender)) {
    const RRectF r = sender->GetTargetScreenRect(true, false);
    // The anchor reaches two button heights below the button: top 100 and bottom 140 give a bottom
    // of 220. Without a live sender it stays all zero.
    anchor = {r.top, r.left, r.bottom + 2 * (r.bottom - r.top), r.left + SY(265)};
  }
  // The picker answers through the two command ids, which come back to OnCommand.
  open(pEditor, model, this, kPickerDoneId, kPickerCancelId, anchor);
}
