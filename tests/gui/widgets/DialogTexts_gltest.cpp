// Texts of dialogs in English and two other languages, per skin, with real
// frames: the input dialog's one-line fields typed into as a user types (a
// click on the field, characters through the input ring, frames until the
// field holds them), set up as the hyperlink dialog sets it up (two fields
// whose labels are hints); and an alert whose message holds a version
// number and an e-mail address, wrapped over several lines. Pictures for a
// person to look at; the checks look at pixels and at the wrapped lines.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "foundation/RLang.h"
#include "foundation/RWeb.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RTextLayoutKinds.h"
#include "support/SheetHarness.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"

namespace {

using ImageProbe::Picture;

std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

class DialogTexts : public SheetHarness {
 protected:
  DialogTexts() {
    sheetWidth = 800;
    sheetHeight = 600;
    sheetHasTopLayer = true;
  }
  void SetUp() override {
    SheetHarness::SetUp();
    InstallTextEditing();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Mobile", u"GUI/Misc"}));
    NewRoot();
    // The shell offers input to the top layer first, the front-most first.
    app.onEvent = [](const RInputEvent& event) {
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (IsControlAlive(*it) && (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      }
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    CloseSharedAlert();
    RLang::GetInstance().LoadLanguage(u"en");
    SheetHarness::TearDown();
  }

  // One frame as the frame tick runs it: input, posts, then the top
  // layer's ticks, each laying its control out only when it asked for it.
  void Frame() {
    RInput::DispatchPending(&app);
    ProcessTopLayerQueue();
    RInput::DeliverQueuedMessages();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (IsControlAlive(top) && top->bVisible) top->Tick();
    }
  }
  // Frames until `reached`; only a failure meets the bound.
  bool FramesUntil(const std::function<bool()>& reached) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (Frame(); !reached(); Frame()) {
      if (std::chrono::steady_clock::now() > limit) return false;
    }
    return true;
  }
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frame();
  }
  // A click in the middle of the field, a second after the last input.
  void ClickInto(RGUIEditTextSingleline* field) {
    const RRectF r = field->GetScreenRect(true, false);
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 1000);
    Push(513, x, y);
    Push(514, x, y);
    ASSERT_TRUE(FramesUntil([&] { return field->bActivated; }));
  }
  // Characters as the keyboard sends them, then frames until the field
  // holds them.
  void Type(RGUIEditTextSingleline* field, const std::u16string& text) {
    const std::u16string before = Text(field);
    for (char16_t c : text) {
      RInputEvent event;
      event.uMessage = 258;
      event.uParam = c;
      event.sText = std::u16string(1, c);
      event.tTime = RAppClock::GetFrameTime();
      ASSERT_TRUE(RInput::PushInputEvent(event));
    }
    ASSERT_TRUE(FramesUntil([&] { return Text(field) == before + text; })) << N(Text(field));
  }
  static std::u16string Text(const RGUIControl* c) {
    const char16_t* t = c->GetText();
    return t ? t : u"";
  }
  // The top layer as the program's frame draws it: an active field draws
  // in its parent's frame, in the top-layer pass.
  Picture Draw(const std::string& name) {
    TopLayerPass pass;
    const bool topLayer = sheetHasTopLayer;
    sheetHasTopLayer = false;
    Picture p = DrawSheet({&pass}, 10);
    sheetHasTopLayer = topLayer;
    Save(p, "DialogTexts_" + name);
    return p;
  }
  static RRectF Box(RGUIControl* c) { return c->GetScreenRect(true, false); }
  // Pixels of the rectangle that stand out from `back`: ink.
  static int Ink(const Picture& p, const RRectF& r, const RColorRGBA& back) {
    int ink = 0;
    for (int y = std::max(0, int(r.top)); y < std::min(p.height, int(r.bottom)); ++y) {
      for (int x = std::max(0, int(r.left)); x < std::min(p.width, int(r.right)); ++x)
        ink += Distance(p.At(x, y), back) > 16;
    }
    return ink;
  }
};

const char16_t* const kLanguages[] = {u"en", u"de", u"ru"};

TEST_F(DialogTexts, TheAddressHintShowsOnlyWhileTheFieldIsEmpty) {
  for (const char16_t* code : kLanguages) {
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(code));
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string name = N(code) + "_" + N(skin);
      SCOPED_TRACE(name);
      RGUIColorManager::GetInstance().SetSkin(skin);
      // As the map editor opens it for a new hyperlink.
      auto* dialog = new RGUIInputDialog(true);
      dialog->SetFade(false);
      const RColorRGBA text = SkinText();
      dialog->SetupField(0, Tr(u"Label"), u"", u"", u"", false, text);
      dialog->SetupField(1, Tr(u"https:// website, youtube, image"), u"", u"", u"", false, text);
      dialog->Show(1, Tr(u"New Hyperlink"), 1, 2, root, Tr(u"Done"), Tr(u"Cancel"), 3,
                   Tr(u"Another"));
      RGUIEditTextSingleline* address = dialog->GetEditBox(1);
      ASSERT_TRUE(FramesUntil([&] { return dialog->GetEditBox(0)->bActivated; }));
      // Right of where one typed letter ends, inside the field: the
      // hint's ink while the field is empty, bare field after.
      const RRectF box = Box(address);
      const float h = box.bottom - box.top;
      const RRectF beyond{box.top + 2, box.left + 1.5f * h, box.bottom - 2, box.right - 4};
      const Picture before = Draw("Hint_" + name);
      const RColorRGBA back = [&] {
        const uint8_t* at = before.At(int(box.right) - 3, int(box.top + h / 2));
        return RColorRGBA(at[0], at[1], at[2], 255);
      }();
      EXPECT_GT(Ink(before, beyond, back), 100);

      ClickInto(address);
      Type(address, u"w");
      const Picture after = Draw("Typed_" + name);
      EXPECT_EQ(Ink(after, beyond, back), 0);
      EXPECT_GT(Ink(after, box, back), 30);  // the letter
      // Backspace: the field is empty again and its hint back.
      RInputEvent backspace;
      backspace.uMessage = 258;
      backspace.uParam = 8;
      backspace.sText = u"\b";
      ASSERT_TRUE(RInput::PushInputEvent(backspace));
      ASSERT_TRUE(FramesUntil([&] { return Text(address).empty(); }));
      EXPECT_GT(Ink(Draw("Emptied_" + name), beyond, back), 100);
      dialog->OnCommand(RGUIInputDialog::kCancelId, nullptr, nullptr, nullptr);
      for (RGUIControl* c : GetTopLayerOrder()) c->DeleteLater();
      for (int i = 0; i < 4; ++i) DeleteQueuedControls();
    }
  }
}

// The message of a map too old to open: no line of it starts inside the
// version number or inside the address.
TEST_F(DialogTexts, AnAlertKeepsANumberAndAnAddressWholeOnALine) {
  const std::u16string address = RWeb::kSupportAddress;
  for (const char16_t* code : kLanguages) {
    ASSERT_TRUE(RLang::GetInstance().LoadLanguage(code));
    for (const char16_t* skin : {u"Day", u"Night"}) {
      const std::string name = N(code) + "_" + N(skin);
      SCOPED_TRACE(name);
      RGUIColorManager::GetInstance().SetSkin(skin);
      const std::u16string message =
          Tr(u"This file was likely created by a really old version of Tarlen and has a format "
             u"we no longer support. Please open and save it with version 2.59 then update to "
             u"the current version of Tarlen. Email us if you need help: ") +
          address;
      ShowAlertMessage(message);
      RGUIAlert* alert = nullptr;
      ASSERT_TRUE(FramesUntil([&] {
        alert = GetSharedAlert();
        return alert != nullptr && IsInTopLayer(alert) && alert->IsShown() &&
               Text(alert->pMessage) == message && alert->pMessage->GetLayout().iDirty == 0 &&
               !alert->pMessage->bNeedsLayout;
      }));
      Draw("Alert_" + name);
      const RTextLayoutMLineMFormat& layout = alert->pMessage->GetLayout();
      ASSERT_GT(layout.mpLines.size(), 2u);
      const size_t number = message.find(u"2.59");
      const size_t mail = message.find(address);
      ASSERT_NE(number, std::u16string::npos);
      for (const auto& [first, line] : layout.mpLines) {
        EXPECT_FALSE(first > number && first < number + 4) << first;
        EXPECT_FALSE(first > mail && first < mail + address.size()) << first;
      }
      CloseSharedAlert();
      alert->DeleteLater();
      DeleteQueuedControls();
    }
  }
}

}  // namespace
