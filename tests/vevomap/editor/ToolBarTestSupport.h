#pragma once
// Shared pieces of the node tool bar and placement tests: an interactive
// map editor of 1200 x 800 whose screen is built, its canvas covering it at
// zoom 1 on a screen of the same size, in edit mode with tool bar labels
// on; nodes placed by hand; the commands that reach the editor recorded;
// pointer input through the input ring to one control of the screen (the
// editor's own input routing is not the subject here).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "styles/RThemeStyles.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

// The editor's commands as they arrived (id and sender).
struct ArrivedCommand {
  int id = 0;
  RGUIControl* sender = nullptr;
};
inline std::vector<ArrivedCommand>& ArrivedCommands() {
  static std::vector<ArrivedCommand> arrived;
  return arrived;
}

class EditorScreenTest : public WidgetTest {
 public:
  static constexpr float kWidth = 1200;
  static constexpr float kHeight = 800;

  void SetUp() override {
    WidgetTest::SetUp();
    SetDpi(150, 150);
    SetScreenRect({0, 0, kHeight, kWidth});
    GetSavedScreenRect(true);
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    RVevoMapEditorUi::Table t;
    t.onCommand = [](RGUIVevoMapEditor*, int id, RGUIControl* sender, void*, void*) {
      ArrivedCommands().push_back({id, sender});
      return true;
    };
    RVevoMapEditorUi::Install(t);
    ArrivedCommands().clear();
    GetVevoMapEditorCalls() = VevoMapEditorCalls();
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    root->SetSize(kWidth, kHeight);
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    // Shown, as the map page shows it.
    editor->SetVisible(true);
    editor->SetSize(kWidth, kHeight);
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(kWidth, kHeight);
    // Canvas units are screen units here: no scroll margin or zoom moves
    // the map's origin off the screen's.
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    canvas->Update();
    editor->EnterEditMode();
    bar1 = editor->pCornerBar1;
    bar2 = editor->pCornerBar2;
  }
  void TearDown() override {
    RClipboardNode::Release();
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    WidgetTest::TearDown();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  // A top-level node (or a sub-node) at the canvas place, of the size.
  RGUIVevoMapNode* Node(float x, float y, float w, float h, RGUIVevoMapNode* parent = nullptr) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    node->SetPosition(x, y);
    node->SetSize(w, h);
    node->bForceSize = true;
    node->ptUserSize = RPointF{w, h};
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // The node becomes the editor's selected node, with its mark.
  void Select(RGUIVevoMapNode* node) {
    editor->pSelectedNode = node;
    node->Select(true, false);
  }
  // Frames of 16 ms for the editor and its screen.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      editor->Update();
      editor->Tick();
      for (RGUICornerToolBar* bar : {bar1, bar2}) bar->Tick();
    }
  }
  // Pointer input from the ring goes to the control, inside the editor.
  void RouteInputTo(RGUIControl* control) {
    app.onEvent = [this, control](const RInputEvent& event) {
      RRectF r{0, 0, kHeight, kWidth};
      control->HandleInput(r, 1.0f, &event, true);
    };
  }
  // A real click in the middle of the arm's item.
  void ClickItem(RGUICornerToolBar* bar, RGUIToolBar* arm, int i) {
    const RGUIControl* b = arm->GetChild(i);
    const float x = bar->iRelativeX + arm->iRelativeX + b->iRelativeX + b->iWidth / 2;
    const float y = bar->iRelativeY + arm->iRelativeY + b->iRelativeY + b->iHeight / 2;
    Press(x, y);
    Release(x, y);
    RInput::DeliverQueuedMessages();
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
  RGUICornerToolBar* bar1 = nullptr;
  RGUICornerToolBar* bar2 = nullptr;
};
