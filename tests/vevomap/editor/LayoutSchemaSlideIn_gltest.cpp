// The layout schema panel on screen, docked under a map in Day and Night,
// on a landscape screen of 1200 x 800 and a portrait one of 700 x 1000:
// the eleven previews in their strip (the chosen one highlighted), the
// six direction radios in one row or two, the scope radios and the two
// round buttons. Probed by pixels; the sheets are saved to test-artifacts.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUISlideInDock.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "styles/RThemeStyles.h"
#include "support/SheetHarness.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"
#include "vevomap/editor/RVevoMapLayout.h"

namespace {

using Picture = ImageProbe::Picture;
using P = RGUILayoutSchemaSlideIn;

std::vector<RProcessRequest>& Jobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

class LayoutSchemaSheet : public SheetHarness {
 protected:
  void SetUp() override {
    SheetHarness::SetUp();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/CheckBoxes/Simple", u"GUI/CheckBoxes/Default",
                                            u"GUI/RadioButtons/Default", u"GUI/Panels/Default",
                                            u"Icons/Colored"}));
    InstallGuiContent();
    InstallTextEditing();
    ReRegisterSharedControls();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    Jobs().clear();
    RBackgroundTasks::SetStarter([](RProcessRequest& request) {
      Jobs().push_back(std::move(request));
      return true;
    });
  }
  void TearDown() override {
    RBackgroundTasks::SetStarter(nullptr);
    Jobs().clear();
    SheetHarness::TearDown();
    RTextFormatUi::Reset();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // A shown, interactive editor over the whole sheet with a small branch,
  // and the panel opened for its root with the previews built.
  void OpenOnMap(const char16_t* skin) {
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetSize(float(sheetWidth), float(sheetHeight));
    editor->SetDocumentPath(u"/maps/Plan.nodl");
    editor->ReshowEditor();
    editor->EnterEditMode();
    editor->Enable();
    top = RVevoMapContentInsertion::CreateNode(editor, u"Plan", 80, 120, false);
    ASSERT_NE(top, nullptr);
    for (const char16_t* title : {u"One", u"Two", u"Three"}) {
      RGUIVevoMapNode* sub =
          RVevoMapContentInsertion::CreateChildNode(editor, top, title, true, false, -1, false);
      if (sub == nullptr) continue;
      if (std::u16string(title) == u"Two") {
        RVevoMapContentInsertion::CreateChildNode(editor, sub, u"A", true, false, -1, false);
        RVevoMapContentInsertion::CreateChildNode(editor, sub, u"B", true, false, -1, false);
      }
    }
    Settle(30);
    RVevoMapLayout::SetSubNodeLayout(top, 1, 4, true, false);
    Settle(30);
    editor->pSelectedNode = top;
    panel = dynamic_cast<P*>(editor->pLayoutSchemaSlideIn);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(editor->OnCommand(6023, nullptr, nullptr, nullptr));
    ASSERT_TRUE(panel->IsOpen());
    ASSERT_EQ(Jobs().size(), 1u);
    RProcessRequest job = std::move(Jobs().front());
    Jobs().clear();
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    RInput::PostMessageId(job.receiver, job.finishedId);
    RInput::DispatchPending(&app);
    RInput::DispatchPending(&app);
    ASSERT_FALSE(panel->IsBusy());
    ASSERT_EQ(panel->GetPreviewItems().size(), 11u);
    Run(40);
  }
  // Frames as the application runs them, the docked panel included.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      RInput::DispatchPending(&app);
      Settle(1);
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (!IsControlAlive(slideIn)) continue;
        slideIn->Update();
        slideIn->Tick();
      }
    }
  }
  Picture Draw() {
    std::vector<RGUIControl*> docked;
    for (RGUIControl* slideIn : GetDockedSlideIns()) {
      if (IsControlAlive(slideIn)) docked.push_back(slideIn);
    }
    return DrawSheet(docked, 10);
  }
  static std::string Name(const char16_t* skin) { return RStringUtils::ToUTF8(skin); }
  static RRectF Rect(RGUIControl* control) { return control->GetScreenRect(true, false); }

  // The panel's checks on a drawn sheet.
  void Check(const Picture& p) {
    const RGUIColorManager& skin = RGUIColorManager::GetInstance();
    const RRectF dock = Rect(panel);
    EXPECT_NEAR(dock.bottom, float(sheetHeight), 1.0f);
    EXPECT_NEAR(dock.right - dock.left, float(sheetWidth), 1.0f);
    EXPECT_NEAR(dock.bottom - dock.top, panel->iHeight, 1.0f);
    // The highlighted preview's canvas shows skin colour 4, the others 2.
    RGUIContentButton* chosen = panel->GetSelectedPreview();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(P::GetLayoutPreviewEditor(chosen)->GetFirstTopLevelNode()->eSubNodeLayout, 1);
    const RRectF c = Rect(chosen);
    EXPECT_GT(CountNear(p, c, skin.GetColor(4), 10), 200);
    // Each whole preview in view draws its little map on its canvas: the
    // map area (below the label band) is not plain canvas colour.
    int drawn = 0;
    int whole = 0;
    for (RGUIContentButton* item : panel->GetPreviewItems()) {
      const RRectF r = Rect(item);
      if (r.right > float(sheetWidth) || r.left < 0 || item == chosen) continue;
      ++whole;
      const RRectF map{r.top + 35, r.left + 5, r.bottom - 5, r.right - 5};
      const int area = int((map.bottom - map.top) * (map.right - map.left));
      drawn += area - CountNear(p, map, skin.GetColor(2), 40) > 15;
    }
    EXPECT_GE(whole, 4);
    EXPECT_EQ(drawn, whole);
    // The OK button's round back in skin colour 5.
    EXPECT_GT(CountNear(p, Rect(panel->GetOkButton()), skin.GetColor(5), 12), 50);
    // The radios lie inside the panel, below the strip.
    for (int i = 0; i < 6; ++i) {
      const RRectF r = Rect(panel->GetDirectionRadio(i));
      EXPECT_GE(r.top, Rect(panel->GetPreviewStrip()).bottom - 1) << i;
      EXPECT_LE(r.bottom, dock.bottom + 1) << i;
    }
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIVevoMapNode* top = nullptr;
  P* panel = nullptr;
};

class LayoutSchemaLandscape : public LayoutSchemaSheet {
 protected:
  LayoutSchemaLandscape() {
    sheetWidth = 1200;
    sheetHeight = 800;
  }
};

class LayoutSchemaPortrait : public LayoutSchemaSheet {
 protected:
  LayoutSchemaPortrait() {
    sheetWidth = 700;
    sheetHeight = 1000;
  }
};

TEST_F(LayoutSchemaLandscape, ThePanelDocksUnderTheMapWithItsPreviewsInOneRow) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    OpenOnMap(skin);
    const Picture p = Draw();
    Save(p, "LayoutSchema_1200x800_" + Name(skin));
    Check(p);
    // One row of six directions; the scope shares its row with the buttons.
    EXPECT_NEAR(Rect(panel->GetDirectionRadio(0)).top, Rect(panel->GetDirectionRadio(5)).top, 1);
    EXPECT_NEAR(Rect(panel->GetScopeAllRadio()).top, Rect(panel->GetOkButton()).top, 1);
    EXPECT_NEAR(panel->iHeight, 4 * 10 + 2 * 20 + 100, 1);
    panel->EndEditing(true);
  }
}

TEST_F(LayoutSchemaPortrait, OnAPortraitScreenTheDirectionsTakeTwoRows) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    SCOPED_TRACE(Name(skin));
    OpenOnMap(skin);
    const Picture p = Draw();
    Save(p, "LayoutSchema_700x1000_" + Name(skin));
    Check(p);
    // Up, Down, Up-Down over Left, Right, Left-Right.
    EXPECT_NEAR(Rect(panel->GetDirectionRadio(0)).top, Rect(panel->GetDirectionRadio(2)).top, 1);
    EXPECT_GT(Rect(panel->GetDirectionRadio(3)).top, Rect(panel->GetDirectionRadio(0)).bottom);
    EXPECT_NEAR(Rect(panel->GetDirectionRadio(3)).left, Rect(panel->GetDirectionRadio(0)).left, 1);
    EXPECT_GT(Rect(panel->GetOkButton()).top, Rect(panel->GetScopeAllRadio()).bottom);
    EXPECT_NEAR(panel->iHeight, 6 * 10 + 4 * 20 + 100, 1);
    panel->EndEditing(true);
  }
}

}  // namespace
