#pragma once
// The in-app file browser under test: user folders of the test's own
// (Desktop, Documents, Pictures, Music, Videos through a user-dirs.dirs of
// the temporary config folder), the library's start-up registration, and
// frames as the program runs them for the top layer: input records through
// the ring to the top-most control that takes them, posts delivered, the
// top layer laid out and ticked, drawn (a closed page only, which needs no
// GL) and the deletion step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RFilePickerHooks.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIListView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUIFileBrowser.h"
#include "library/RLibrarySetup.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"

namespace filebrowser {

namespace fs = std::filesystem;

inline std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
inline std::u16string W(const std::string& text) { return RStringUtils::ToUTF16(text); }

inline void Put(const std::string& path, const std::string& bytes = "x") {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The user's folders of one test, named in the config folder's
// user-dirs.dirs as the desktop writes them.
struct UserFolders {
  std::string base, desktop, documents, pictures, music, videos;

  void Make() {
    base = TestEnv::MakeTempDir("browser-home");
    desktop = base + "/Desktop";
    documents = base + "/Documents";
    pictures = base + "/Bilder";
    music = base + "/Musik";
    videos = base + "/Videos";
    for (const std::string* f : {&desktop, &documents, &pictures, &music, &videos}) {
      fs::create_directories(*f);
    }
    Put(ConfigFile(), "XDG_DESKTOP_DIR=\"" + desktop + "\"\nXDG_DOCUMENTS_DIR=\"" + documents +
                          "\"\nXDG_PICTURES_DIR=\"" + pictures + "\"\nXDG_MUSIC_DIR=\"" + music +
                          "\"\nXDG_VIDEOS_DIR=\"" + videos + "\"\n");
  }
  static std::string ConfigFile() { return TestEnv::Home() + "/.config/user-dirs.dirs"; }
  static void Forget() {
    std::error_code ignored;
    fs::remove(ConfigFile(), ignored);
  }
};

// Records the commands with the text they carry.
class TextReceiver : public RGUIControl {
 public:
  TextReceiver() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    const auto* text = static_cast<const char16_t*>(data1);
    received.push_back({id, text ? N(text) : std::string()});
    return true;
  }
  struct Answer {
    int id;
    std::string text;
    bool operator==(const Answer&) const = default;
  };
  std::vector<Answer> received;
};

inline std::ostream& operator<<(std::ostream& out, const TextReceiver::Answer& a) {
  return out << "{" << a.id << ", \"" << a.text << "\"}";
}

inline RPointF Centre(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The pieces every browser test uses, on top of a fixture that has `app`,
// Push and AdvanceClock (WidgetTest or EditorCommandTest).
template <class Base>
class BrowserFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    InstallLibrary();
    folders.Make();
    std::error_code ignored;
    fs::remove(N(RGUIFileBrowser::LastPathsFile()), ignored);
    this->app.onEvent = [](const RInputEvent& event) {
      // The top layer from the top down, as the application view hands
      // records on: the first control that takes one ends its way.
      std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RGUIControl* control = *it;
        if (!IsControlAlive(control) || !control->IsShown()) continue;
        if (control->HandleInput(::GetScreenRect(), 1.0f, &event, true)) return;
      }
    };
  }
  void TearDown() override {
    this->app.onEvent = nullptr;
    if (RGUIFileBrowser* browser = RGUIFileBrowser::GetShared()) {
      browser->Close();
      browser->DeleteLater();
    }
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (IsControlAlive(c)) c->DeleteLater();
    }
    RFilePickerHooks::Reset();
    UserFolders::Forget();
    Base::TearDown();
  }

  // Frames of 16 ms for the top layer, in the program's order from where
  // an input dispatch left off: the top layer laid out and ticked, then
  // drawn, then the deletion step and the next dispatch (input records,
  // then posted messages).
  void TopFrames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ProcessTopLayerQueue();
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
      // Every top-layer control is drawn, shown or not; a shown page needs
      // GL (the gl tests draw it), a closed one only decides whether it
      // goes.
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top) || top->IsShown()) continue;
        RRectF rect = ::GetScreenRect();
        top->Draw(rect, 1.0f);
      }
      this->AdvanceClock(16);
      DeleteQueuedControls();
      RInput::DispatchPending(&this->app);
    }
  }
  RGUIFileBrowser* Browser() const { return RGUIFileBrowser::GetShared(); }
  void Tap(const RPointF& at) {
    this->Push(513, at.x, at.y);
    this->Push(514, at.x, at.y);
    TopFrames(2);
  }
  void TapControl(RGUIControl* control) {
    ASSERT_TRUE(IsControlAlive(control));
    Tap(Centre(control->GetScreenRect(true, false)));
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&this->app);
    TopFrames(2);
  }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    RGUIDetailList* list = Browser()->GetItemList();
    for (int i = 0; i < list->GetItemCount(); ++i) titles.push_back(N(list->GetItem(i)->GetTitle()));
    return titles;
  }
  RGUIDetailListItem* Row(const std::string& title) const {
    RGUIDetailList* list = Browser()->GetItemList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      if (N(list->GetItem(i)->GetTitle()) == title) return list->GetItem(i);
    }
    return nullptr;
  }
  void TapRow(const std::string& title) {
    // Rows slide in when listed: the tap waits until they stand.
    TopFrames(40);
    RGUIDetailListItem* row = Row(title);
    ASSERT_NE(row, nullptr) << title;
    // On the name.
    const RRectF r = row->GetScreenRect(true, false);
    const RPointF at{r.left + (r.bottom - r.top) * 2, (r.top + r.bottom) / 2};
    Tap(at);
  }
  std::vector<std::string> PathLabels() const {
    std::vector<std::string> labels;
    RGUIToolBar* bar = Browser()->GetPathBar();
    for (int i = 0; i < bar->GetItemCount(); ++i) labels.push_back(N(bar->GetItemRecord(i)->sText));
    return labels;
  }
  std::vector<int> PlaceCommands() const {
    std::vector<int> ids;
    RGUIToolBar* bar = Browser()->GetPlacesBar();
    for (int i = 0; i < bar->GetItemCount(); ++i) ids.push_back(bar->GetItemRecord(i)->iCommand);
    return ids;
  }
  std::vector<std::string> ActionBarTexts() {
    ProcessTopLayerQueue();
    std::vector<std::string> texts;
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (!IsControlAlive(control, 33)) continue;
      auto* bar = static_cast<RGUIActionBar*>(control);
      const char16_t* text = bar->pMessage ? bar->pMessage->GetText() : nullptr;
      texts.push_back(text ? N(text) : "");
    }
    return texts;
  }
  RGUIInputDialog* OpenDialog() const {
    for (RGUIControl* control : GetTopLayerOrder()) {
      if (IsControlAlive(control, RGUIInputDialog::kControlType) &&
          static_cast<RGUIInputDialog*>(control)->IsOpen()) {
        return static_cast<RGUIInputDialog*>(control);
      }
    }
    return nullptr;
  }

  UserFolders folders;
};

}  // namespace filebrowser
