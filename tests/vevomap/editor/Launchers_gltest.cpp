// What the launchers open, on screen in Day and Night: the node shape
// dialog over the map with the node's own shape chosen, the node notes
// docked at the bottom under the map, and one text of a node in the notes
// editor in place, standing on the node's fill. Probed by pixels; the
// sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIItemSelectDialog.h"
#include "styles/RThemeStyles.h"
#include "styles/RThemeTables.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLaunchers.h"
#include "ContentToolBarSupport.h"
#include "MapDrawingSupport.h"

namespace {

using Picture = ImageProbe::Picture;
using L = RVevoMapLaunchers;

const RColorRGBA kNodeFill(70, 120, 210, 255);
const RColorRGBA kFrame(20, 20, 20, 255);
const RColorRGBA kNotesPaper(250, 240, 190, 255);

class LaunchersSheet : public SheetHarness {
 protected:
  LaunchersSheet() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default",
                                            u"GUI/Edits/Default", u"GUI/Panels/Default",
                                            u"Icons/Colored"}));
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
  }
  void TearDown() override {
    if (editor && IsControlAlive(editor->pNotesEditor) && editor->pNotesEditor->IsOpen())
      editor->pNotesEditor->Close();
    SheetHarness::TearDown();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // A shown, interactive editor in edit mode over the whole sheet, with
  // one node holding a title.
  void NewMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(float(sheetWidth), float(sheetHeight));
    // The sheet shows the canvas colour: the notes editor's surroundings
    // take it.
    canvas->SetShowBackground(false);
    canvas->SetBackgroundColor(SkinBackground());
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    // A map opened from a file shows the editor's screen.
    editor->SetDocumentPath(u"/maps/Plan.nodl");
    editor->ReshowEditor();
    editor->EnterEditMode();
    auto* title = new RGUIEditTextMultiline(true);
    title->SetText(u"Quarterly plan");
    title->SetTextHeight(DpiScaleY(30));
    title->SetTextColor(RColorRGBA(255, 255, 255, 255));
    title->SetBackgroundColor(RColorRGBA(0, 0, 0, 0));
    item = AddContentItem(editor, title, 0);
    node = static_cast<RGUIVevoMapNode*>(item->GetParent());
    GiveShape(node, 420, 200, 360, 110, kNodeFill, kFrame);
    item->SetPosition(30, 25);
    item->SetSize(300, 60);
    title->SetSize(300, 60);
    canvas->OnLayoutInvalidated();
    canvas->Update();
  }
  // With a text being edited (the notes), drawn as the application's
  // top-layer pass draws the active text.
  Picture Draw(bool editing) {
    Settle(60);
    SetDrawingTopLayer(editing);
    Picture p = DrawSheet({}, 10);
    SetDrawingTopLayer(false);
    return p;
  }
  static int Near(const Picture& p, const RRectF& r, const RColorRGBA& c, int tolerance = 8) {
    return CountNear(p, r, c, tolerance);
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUIVevoMapNode* node = nullptr;
  RGUIVevoMapNodeChild* item = nullptr;
};

TEST_F(LaunchersSheet, TheShapeDialogShowsEveryShapeWithTheNodesOwnChosen) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    node->nsNodeShape = 13;
    editor->pSelectedNode = node;
    L::ShowNodeShapeDialog(editor);
    RGUIItemSelectDialog* dialog = editor->pItemSelectDialog;
    ASSERT_TRUE(dialog->IsOpen());
    const Picture p = Draw(false);
    Save(p, "LaunchersShapeDialog_" + Name(skin));

    // Every cell shows its outline in the frame colour (shape 0 has none).
    const RColorRGBA frame = RGUIColorManager::GetInstance().GetColor(7);
    const auto chosen = std::find(vecNodeShapeOrder.begin(), vecNodeShapeOrder.end(), 13);
    const int chosenIndex = int(chosen - vecNodeShapeOrder.begin());
    const RRectF shapes = dialog->GetShapePanel()->GetScreenRect(true, false);
    for (int i = 0; i < 8; ++i) {
      const RRectF r = dialog->GetShapeItem(i)->GetScreenRect(true, false);
      if (r.bottom > shapes.bottom) break;
      EXPECT_GT(Near(p, r, frame, 30), 40) << i;
    }
    // The chosen cell stands out in the selection colour.
    const RColorRGBA selection = RGUIColorManager::GetInstance().GetColor(5);
    const RRectF chosenRect = dialog->GetShapeItem(chosenIndex)->GetScreenRect(true, false);
    const RRectF otherRect = dialog->GetShapeItem(chosenIndex - 1)->GetScreenRect(true, false);
    EXPECT_GT(Near(p, chosenRect, selection, 30), Near(p, otherRect, selection, 30) + 100);
    // The check items stand in the choice panel.
    const RRectF choices = dialog->GetChoice(0)->GetScreenRect(true, false);
    EXPECT_GT(choices.right - choices.left, 40);
  }
}

TEST_F(LaunchersSheet, TheNodeNotesSlideInAtTheBottomUnderTheMap) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    node->sNotes = u"Call the printer on Monday.\nBring the blue folder.";
    node->cNotesBackgroundColor = kNotesPaper;
    L::ShowNodeNotes(editor, node);
    RGUIRichTextEditor* notes = editor->pNotesEditor;
    ASSERT_TRUE(notes->IsOpen());
    const Picture p = Draw(true);
    Save(p, "LaunchersNodeNotes_" + Name(skin));

    const RRectF strip = notes->GetScreenRect(true, false);
    EXPECT_NEAR(strip.bottom, float(sheetHeight), 1);
    EXPECT_NEAR(strip.bottom - strip.top, DpiScaleY(250), 1);
    // The notes stand on their own colour; the map above is untouched.
    EXPECT_GT(Near(p, notes->GetEditor()->GetScreenRect(true, false), kNotesPaper), 20000);
    const RRectF map = node->GetScreenRect(true, false);
    ASSERT_LT(map.bottom, strip.top);
    EXPECT_GT(Near(p, map, kNodeFill), 20000);
  }
}

TEST_F(LaunchersSheet, ATextOfTheNodeOpensInPlaceOnTheNodesFill) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    NewMap(skin);
    L::ShowNodeTextEditor(editor, item);
    RGUIRichTextEditor* notes = editor->pNotesEditor;
    ASSERT_TRUE(notes->IsOpen());
    ASSERT_FALSE(notes->IsDocked());
    const Picture p = Draw(true);
    Save(p, "LaunchersNodeText_" + Name(skin));

    // The text is edited on the fill it stands on in the map, white on
    // blue, over the whole editor.
    const RRectF text = notes->GetEditor()->GetScreenRect(true, false);
    EXPECT_GT(Near(p, text, kNodeFill), int((text.right - text.left) * (text.bottom - text.top) / 2));
    EXPECT_GT(Near(p, text, RColorRGBA(255, 255, 255, 255), 60), 100);
  }
}

}  // namespace
