#pragma once
// Shared pieces of the editor command tests: an interactive map editor of
// 1200 x 800 whose screen is built, shown as the map page shows it, in edit
// mode, its canvas covering it at zoom 1 with canvas units as screen units;
// the real command dispatcher installed; nodes placed by hand; commands
// sent as their senders send them; frames run; and the map's XML form (the
// Content part as the writer makes it) for comparing undo and redo.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUICornerToolBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "styles/RThemeStyles.h"
#include "support/TestEnv.h"
#include "vevomap/document/RClipboardNode.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapDocumentSetup.h"
#include "vevomap/document/RVevoMapEditorUi.h"
#include "vevomap/document/RVevoMapXml.h"
#include "vevomap/editor/RExportMenuHook.h"
#include "vevomap/editor/RVevoMapEditorSetup.h"

class EditorCommandTest : public WidgetTest {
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
    GetVevoMapEditorCalls() = VevoMapEditorCalls();
    RExportMenuHook::ClearRecorded();
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    root->SetSize(kWidth, kHeight);
    editor = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(editor);
    editor->SetVisible(true);
    editor->SetSize(kWidth, kHeight);
    canvas = editor->GetCanvas();
    canvas->SetPosition(0, 0);
    canvas->SetSize(kWidth, kHeight);
    canvas->SetContentMargins(0, 0);
    canvas->SetZoomEnabled(false);
    canvas->Update();
    editor->EnterEditMode();
    // An open map has its file; the editor takes no input without one.
    editor->SetDocumentPath(
        RStringUtils::ToUTF16(TestEnv::MakeTempDir("commands-map") + "/Map.nodl"));
  }
  void TearDown() override {
    RClipboardNode::Release();
    RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", true);
    WidgetTest::TearDown();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
    RExportMenuHook::ClearRecorded();
  }

  // A top-level node (or a sub-node) at the canvas place, of the size.
  RGUIVevoMapNode* Node(float x, float y, float w, float h, RGUIVevoMapNode* parent = nullptr) {
    auto* node = new RGUIVevoMapNode(true);
    node = parent ? editor->AddNode(parent, node, true, false, -1)
                  : editor->AddTopLevelNode(node, false);
    node->SetPosition(x, y);
    node->SetSize(w, h);
    canvas->OnLayoutInvalidated();
    canvas->Update();
    return node;
  }
  // The node becomes the editor's selected node, with its mark.
  void Select(RGUIVevoMapNode* node) {
    editor->pSelectedNode = node;
    node->Select(true, false);
  }
  // The command as its sender sends it, straight through the editor's slot.
  bool Send(int id, RGUIControl* sender = nullptr, const char16_t* text = nullptr,
            void* payload = nullptr) {
    return editor->OnCommand(id, sender, const_cast<char16_t*>(text), payload);
  }
  // Frames of 16 ms: posted messages delivered, the editor laid out and
  // stepped.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      RInput::DeliverQueuedMessages();
      AdvanceClock(16);
      editor->Update();
      editor->Tick();
    }
  }
  // A key down (Windows virtual-key code) with its modifiers, and Escape,
  // through the input ring as the window's key translation makes them.
  void Key(uint32_t code, bool ctrl = false, bool shift = false, bool alt = false) {
    RInputEvent event;
    event.uMessage = 256;
    event.uParam = code;
    event.bControl = ctrl;
    event.bShift = shift;
    event.bAlt = alt;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  // The Content part of the map as the writer makes it.
  std::string MapXml() {
    const std::string path = TestEnv::MakeTempDir("commands") + "/Content.xml";
    EXPECT_TRUE(WriteMapContent(editor, RStringUtils::ToUTF16(path), nullptr));
    return TestEnv::ReadBytes(path);
  }

  RGUIVevoMapEditor* editor = nullptr;
  RGUIPanel* canvas = nullptr;
};
