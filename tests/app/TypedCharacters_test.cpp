// Characters as the window reports them (the code point alone, through the
// window's character callback) reaching every text field the way the
// application routes them: from the top layer, where an active editor and
// the search bar stand.
#include <gtest/gtest.h>

#include <string>

#include "app/RApp.h"
#include "app/RWindowCallbacks.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

class TypedCharactersTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    app.onEvent = [](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && RApp::DeliverToControl(*it, &event)) return;
      }
    };
  }
  void TearDown() override {
    CloseSearchBar();
    WidgetTest::TearDown();
  }

  enum class Field { kMultiLine, kSingleLine, kSearch };

  // The field, active: an editor of the page, or the search bar's.
  RGUIEditTextMultiline* Open(Field field) {
    if (field == Field::kSearch) {
      EXPECT_TRUE(ShowSearchBar(root, 2));
      ProcessTopLayerQueue();
      return GetSharedSearchBar()->GetFindField();
    }
    RGUIEditTextMultiline* editor = field == Field::kMultiLine
                                        ? new RGUIEditTextMultiline(true)
                                        : new RGUIEditTextSingleline(true);
    editor->SetPosition(50, 50);
    editor->SetSize(400, 100);
    root->AddChild(editor);
    editor->Update();
    editor->SetActivated(true, nullptr, true, false);
    ProcessTopLayerQueue();
    return editor;
  }
};

TEST_F(TypedCharactersTest, EveryFieldTakesCharactersBeyondTheBasicPlaneWhole) {
  const struct {
    const char* what;
    Field field;
  } fields[] = {{"multi-line editor", Field::kMultiLine},
                {"single-line box", Field::kSingleLine},
                {"search field", Field::kSearch}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.what);
    RGUIEditTextMultiline* editor = Open(field.field);
    ASSERT_TRUE(editor->bActivated);
    // U+10008 cut to one unit would be a Backspace.
    for (const unsigned int codePoint : {0x61u, 0x1F600u, 0x10008u, 0x20ACu}) {
      Main_OnChar(nullptr, codePoint);
    }
    RInput::DispatchPending(&app);
    EXPECT_EQ(std::u16string(editor->GetText()), u"a\U0001F600\U00010008\u20AC");
    editor->SetActivated(false, nullptr, true, false);
    CloseSearchBar();
  }
}

}  // namespace
