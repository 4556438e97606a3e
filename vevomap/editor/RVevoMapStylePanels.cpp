#include "vevomap/editor/RVevoMapStylePanels.h"

#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapSelection.h"
// -- colour schema includes --
// -- end of colour schema includes --
// -- node style includes --
#include "styles/RGUINodeStyleSlideIn.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
// -- end of node style includes --
// -- layout schema includes --
// -- end of layout schema includes --
// -- line style includes --
// -- end of line style includes --
// -- direction and spacing includes --
// -- end of direction and spacing includes --
// -- font format includes --
// -- end of font format includes --
// -- theme level style includes --
// -- end of theme level style includes --

namespace {

// A panel is the editor's child that the screen never lays out itself.
template <typename T>
T* Attach(RGUIVevoMapEditor* editor, T* panel) {
  panel->parentRelationship = 1;
  panel->SetVisible(false);
  editor->AddChild(panel);
  return panel;
}

void ScrollIntoView(RGUIVevoMapNode* node, bool wholeSubtree) {
  RVevoMapSelection::ScrollIntoView(node, wholeSubtree, 0);
}

// -- colour schema helpers --
// -- end of colour schema helpers --
// -- node style helpers --
void SetNodeColors(RGUIVevoMapNode* node, const RColorRGBA& background, const RColorRGBA& frame,
                   const RColorRGBA& title, bool showShadow) {
  RVevoMapNodeAppearance::SetNodeColors(node, background, frame, title, false, showShadow, true,
                                        false);
}

// Bulk editing's node styles go through the editor's node style panel.
class NodeStyleBulk : public RVevoMapBulkStyleSlideIn {
 public:
  bool Open(RGUIControl* slideIn, const Request& request) override {
    auto* panel = dynamic_cast<RGUINodeStyleSlideIn*>(slideIn);
    if (!panel) return false;
    RGUIStyleSlideIn::SelectionRequest open;
    open.selection = request.targets;
    open.doneId = request.appliedId;
    open.cancelId = request.cancelledId;
    open.receiver = request.editor;
    open.changeCode = request.undoCode;
    return panel->OpenForNodes(open);
  }
  void EndEditing(RGUIControl* slideIn) override {
    if (auto* panel = dynamic_cast<RGUINodeStyleSlideIn*>(slideIn)) panel->EndEditing(true);
  }
  void Revert(RGUIControl* slideIn) override {
    if (auto* panel = dynamic_cast<RGUINodeStyleSlideIn*>(slideIn)) panel->RevertChanges(true);
  }
};

NodeStyleBulk& TheNodeStyleBulk() {
  static NodeStyleBulk bulk;
  return bulk;
}
// -- end of node style helpers --
// -- layout schema helpers --
// -- end of layout schema helpers --
// -- line style helpers --
// -- end of line style helpers --
// -- direction and spacing helpers --
// -- end of direction and spacing helpers --
// -- font format helpers --
// -- end of font format helpers --
// -- theme level style helpers --
// -- end of theme level style helpers --

}  // namespace

void RVevoMapStylePanels::Install() {
  RStylePanelsUi::Table t;
  t.scrollIntoView = &ScrollIntoView;
  // -- colour schema install --
  // -- end of colour schema install --
  // -- node style install --
    t.setNodeColors = &SetNodeColors;
  t.openNodePresetPicker = &RVevoMapColorPickers::ShowNodePresetPicker;
  RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kNodeStyle,
                                           &TheNodeStyleBulk());
// -- end of node style install --
  // -- layout schema install --
  // -- end of layout schema install --
  // -- line style install --
  // -- end of line style install --
  // -- direction and spacing install --
  // -- end of direction and spacing install --
  // -- font format install --
  // -- end of font format install --
  // -- theme level style install --
  // -- end of theme level style install --
  RStylePanelsUi::Install(t);
}

void RVevoMapStylePanels::Build(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  (void)&Attach<RGUIControl>;
  // -- colour schema build --
  // -- end of colour schema build --
  // -- node style build --
    editor->pNodeStyleSlideIn = Attach(editor, new RGUINodeStyleSlideIn(editor->bUseDPI));
// -- end of node style build --
  // -- layout schema build --
  // -- end of layout schema build --
  // -- line style build --
  // -- end of line style build --
  // -- direction and spacing build --
  // -- end of direction and spacing build --
  // -- font format build --
  // -- end of font format build --
}
