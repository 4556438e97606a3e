#include "vevomap/editor/RVevoMapStylePanels.h"

#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapSelection.h"
// -- colour schema includes --
#include "styles/RGUIColorSchemaSlideIn.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
// -- end of colour schema includes --
// -- node style includes --
#include "styles/RGUINodeStyleSlideIn.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
// -- end of node style includes --
// -- layout schema includes --
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"
// -- end of layout schema includes --
// -- line style includes --
#include "styles/RGUILineStyleSlideIn.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
// -- end of line style includes --
// -- direction and spacing includes --
#include "styles/RGUIVevoMapLayoutSchemaSpacingSlideIn.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
// -- end of direction and spacing includes --
// -- font format includes --
#include "gui/core/RGUIRegistry.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "vevomap/editor/RVevoMapBulkStyleSlideIn.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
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
// A preview's sub-nodes: made without a step in the history or a scroll.
RGUIVevoMapNode* CreatePreviewChildNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                                        const std::u16string& title) {
  return RVevoMapContentInsertion::CreateChildNode(editor, parent, title, true, false, -1, false);
}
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

// -- end of line style helpers --
// -- direction and spacing helpers --
// -- end of direction and spacing helpers --
// -- font format helpers --
RGUIFontFormatSlideIn* FontPanel(RGUIControl* control) {
  if (!control || !IsControlAlive(control, RGUIFontFormatSlideIn::kType)) return nullptr;
  return dynamic_cast<RGUIFontFormatSlideIn*>(control);
}

// Bulk text editing drives the font format panel for the whole selection.
class FontFormatBulk : public RVevoMapBulkStyleSlideIn {
 public:
  bool Open(RGUIControl* slideIn, const Request& request) override {
    RGUIFontFormatSlideIn* panel = FontPanel(slideIn);
    if (!panel || !request.editor) return false;
    if (panel->IsOpen()) panel->EndEditing(true);
    return panel->OpenForNodes(request.editor, request.targets, request.appliedId,
                               request.cancelledId, request.editor,
                               request.editor->colorPresets[4].get(), 0, request.undoCode);
  }
  void EndEditing(RGUIControl* slideIn) override {
    if (RGUIFontFormatSlideIn* panel = FontPanel(slideIn); panel && panel->IsOpen())
      panel->EndEditing(true);
  }
  void Revert(RGUIControl* slideIn) override {
    if (RGUIFontFormatSlideIn* panel = FontPanel(slideIn); panel && panel->IsOpen())
      panel->Cancel(true);
  }
  void ApplyToTargets(RGUIControl* slideIn) override {
    if (RGUIFontFormatSlideIn* panel = FontPanel(slideIn); panel && panel->IsOpen())
      panel->ApplyPendingChange();
  }
};

FontFormatBulk& TheFontFormatBulk() {
  static FontFormatBulk bulk;
  return bulk;
}
// -- end of font format helpers --
// -- theme level style helpers --
// -- end of theme level style helpers --

}  // namespace

void RVevoMapStylePanels::Install() {
  RStylePanelsUi::Table t;
  t.scrollIntoView = &ScrollIntoView;
  t.setSubNodeLayout = &RVevoMapLayout::SetSubNodeLayout;
  t.applyLineStyleToSubtree = &RVevoMapConnectionPaths::ApplyLineStyleToSubtree;
  // -- colour schema install --
  t.applyColorSchemaToMap = &RVevoMapColorSchemas::RefreshColorPresets;
  // -- end of colour schema install --
  // -- node style install --
    t.setNodeColors = &SetNodeColors;
  t.openNodePresetPicker = &RVevoMapColorPickers::ShowNodePresetPicker;
  RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kNodeStyle,
                                           &TheNodeStyleBulk());
// -- end of node style install --
  // -- layout schema install --
  t.createChildNode = &CreatePreviewChildNode;
  // -- end of layout schema install --
  // -- line style install --
  static BulkLineStyle bulkLineStyle;
  RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kLineStyle, &bulkLineStyle);
  // -- end of line style install --
  // -- direction and spacing install --
  t.setSubNodeSpacing = &RVevoMapNodeAppearance::SetSubNodeSpacing;
  t.applyColorSchemaDeferred = &RVevoMapColorSchemas::ApplyColorSchemaDeferred;
  // -- end of direction and spacing install --
  // -- font format install --
  t.setContentFonts = &RVevoMapNodeAppearance::SetContentFonts;
  RVevoMapMultiSelect::SetBulkStyleSlideIn(RVevoMapBulkStyleSlideIn::kFontFormat,
                                           &TheFontFormatBulk());
  // -- end of font format install --
  // -- theme level style install --
  // -- end of theme level style install --
  RStylePanelsUi::Install(t);
}

void RVevoMapStylePanels::Build(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive) return;
  (void)&Attach<RGUIControl>;
  // -- colour schema build --
  editor->pColorSchemaSlideIn = Attach(editor, new RGUIColorSchemaSlideIn(true));
  // -- end of colour schema build --
  // -- node style build --
    editor->pNodeStyleSlideIn = Attach(editor, new RGUINodeStyleSlideIn(editor->bUseDPI));
// -- end of node style build --
  // -- layout schema build --
  editor->pLayoutSchemaSlideIn = Attach(editor, new RGUILayoutSchemaSlideIn(true));
  // -- end of layout schema build --
  // -- line style build --
  editor->pLineStyleSlideIn = Attach(editor, new RGUILineStyleSlideIn(editor->bUseDPI));
  // -- end of line style build --
  // -- direction and spacing build --
  // The direction dialog is made by the theme list when first needed.
  editor->pSpacingSlideIn =
      Attach(editor, new RGUIVevoMapLayoutSchemaSpacingSlideIn(editor->bUseDPI));
  // -- end of direction and spacing build --
  // -- font format build --
  editor->pFontFormatSlideIn = Attach(editor, new RGUIFontFormatSlideIn(true));
  // -- end of font format build --
}
