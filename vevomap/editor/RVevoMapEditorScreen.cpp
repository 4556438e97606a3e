#include "vevomap/editor/RVevoMapEditorScreen.h"

#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIButtonSliderCombo.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUIToolBar.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

template <typename T>
T* Attach(RGUIVevoMapEditor* editor, T* control) {
  control->parentRelationship = 1;
  editor->AddChild(control);
  return control;
}

RGUIButton* RoundButton(RGUIVevoMapEditor* editor, int command) {
  auto* b = new RGUIButton(command, editor, nullptr, true);
  b->SetVisible(false);
  return Attach(editor, b);
}

}  // namespace

void RVevoMapEditorScreen::Install(RVevoMapEditorUi::Table& t) { t.buildUI = &BuildUI; }

// Least form: every member made plainly, without its look, so the screen's
// other parts have real controls to work on.
void RVevoMapEditorScreen::BuildUI(RGUIVevoMapEditor* editor) {
  editor->BuildDocumentParts();
  if (!editor->bInteractive || editor->pNavigationBar) return;
  editor->spareButton = std::make_unique<RGUIButton>(true);
  editor->pResizer = Attach(editor, new RGUIResizer(6051, 6050, 6052, editor, true));
  editor->pNavigationBar = new RGUINavigationToolBar(true);
  editor->AddChild(editor->pNavigationBar);
  editor->pMainMenuButton = RoundButton(editor, 1013);
  editor->pMultiSelectToolBar = Attach(editor, new RGUIToolBar(0, true));
  editor->pRubberBand = Attach(editor, new RGUIButton(true));
  editor->pContentToolBar = Attach(editor, new RGUIToolBar(0, true));
  editor->pTextSizeButton = Attach(editor, new RGUIButtonSliderCombo(true));
  editor->pTextEditorButton = RoundButton(editor, 4059);
  editor->pNodeEditButton = RoundButton(editor, 6056);
  const int lineCommands[5] = {6070, 6073, 6074, 6075, 6076};
  for (int i = 0; i < 5; ++i) editor->pConnectionButtons[i] = RoundButton(editor, lineCommands[i]);
  editor->pCollapseButton = RoundButton(editor, 6057);
  editor->pPeanutButton = nullptr;
  editor->watermarkImage = std::make_unique<RGUIImageView>(true);
  editor->pWatermarkImage = editor->watermarkImage.get();
  editor->watermarkText = std::make_unique<RGUIStaticText>(true);
  editor->pCornerBar1 = Attach(editor, new RGUICornerToolBar(true));
  editor->pCornerBar1->SetCorner(1);
  editor->pCornerBar2 = Attach(editor, new RGUICornerToolBar(true));
  editor->pCornerBar2->SetCorner(2);
  editor->pItemSelectDialog = Attach(editor, new RGUIItemSelectDialog(true));
  editor->pListEditor = Attach(editor, new RGUIListEditor(true));
  editor->pNotesEditor = Attach(editor, new RGUIRichTextEditor(true));
}

void RVevoMapEditorScreen::BuildNavigationActions(RGUIVevoMapEditor* /*editor*/) {}
