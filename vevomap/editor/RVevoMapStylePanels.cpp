#include "vevomap/editor/RVevoMapStylePanels.h"

#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapSelection.h"
// -- colour schema includes --
// -- end of colour schema includes --
// -- node style includes --
// -- end of node style includes --
// -- layout schema includes --
// -- end of layout schema includes --
// -- line style includes --
#include "styles/RGUILineStyleSlideIn.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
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
// -- end of node style helpers --
// -- layout schema helpers --
// -- end of layout schema helpers --
// -- line style helpers --
// Bulk editing of the selected lines through the editor's line style panel.
class BulkLineStyle : public RVevoMapBulkStyleSlideIn {
 public:
  bool Open(RGUIControl* slideIn, const Request& request) override {
    auto* panel = dynamic_cast<RGUILineStyleSlideIn*>(slideIn);
    if (!panel) return false;
    return panel->OpenForLines(request.targets, request.appliedId, request.cancelledId,
                               request.editor, request.undoCode);
  }
  void EndEditing(RGUIControl* slideIn) override {
    if (auto* panel = dynamic_cast<RGUILineStyleSlideIn*>(slideIn)) panel->EndEditing(true);
  }
  void Revert(RGUIControl* slideIn) override {
    if (auto* panel = dynamic_cast<RGUILineStyleSlideIn*>(slideIn)) panel->RevertChanges(true);
  }
};

void ApplyLineStyleToSubtree(RGUIVevoMapNode* node, const RGUIVevoMapConnection* source,
                             bool recursive, bool userSet) {
  RVevoMapConnectionPaths::ApplyLineStyleToSubtree(node, source, recursive, userSet);
}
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
  // -- end of node style install --
  // -- layout schema install --
  // -- end of layout schema install --
  // -- line style install --
  t.applyLineStyleToSubtree = &ApplyLineStyleToSubtree;
  static BulkLineStyle bulkLineStyle;
  RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kLineStyle, &bulkLineStyle);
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
  // -- end of node style build --
  // -- layout schema build --
  // -- end of layout schema build --
  // -- line style build --
  editor->pLineStyleSlideIn = Attach(editor, new RGUILineStyleSlideIn(editor->bUseDPI));
  // -- end of line style build --
  // -- direction and spacing build --
  // -- end of direction and spacing build --
  // -- font format build --
  // -- end of font format build --
}
