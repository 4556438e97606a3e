#pragma once
// The sheet the cloud page's GL tests share: a 1200 x 800 sheet with a top
// layer, the toolkit, the library, the map document and editor and the
// theme styles installed, the icons and buttons the page draws loaded, and
// a hidden map editor on the root for the page to hand maps to.
#include <gtest/gtest.h>

#include "../vevomap/document/MapTestSupport.h"
#include "gui/content/RGuiContentSetup.h"
#include "library/RLibrarySetup.h"
#include "support/SheetHarness.h"
#include "text/RTextSetup.h"

class CloudPageSheetBase : public SheetHarness {
 protected:
  CloudPageSheetBase() {
    sheetWidth = 1200;
    sheetHeight = 800;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    InstallGuiContent();
    InstallLibrary();
    InstallVevoMapDocument();
    InstallVevoMapEditor();
    InstallThemeStyles();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored", u"Icons/Simple/64x64",
                                            u"GUI/Buttons/Flat", u"GUI/Buttons/FlatWhite",
                                            u"GUI/ContextMenu"}));
    NewRoot();
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    editor->SetVisible(false);
  }
  void TearDown() override {
    SheetHarness::TearDown();
    RVevoMapEditorUi::Reset();
    RMapStylesUi::Reset();
  }

  RGUIVevoMapEditor* editor = nullptr;
};
