#pragma once
// The local map list on the test's data folder: maps made on disk, the
// list built over them, its rows, its written folder index and the
// messages it shows.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "foundation/RunSevenZip.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUIAlert.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "gui/widgets/RUserMessages.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "library/RGUILocalFileList.h"

namespace locallist {

namespace fs = std::filesystem;

inline std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
inline std::u16string W(const std::string& text) { return RStringUtils::ToUTF16(text); }

inline void Put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A map as the program stores one: a 7z of "Header.xml" and "Content.xml"
// (padding makes it bigger).
inline void PutMap(const std::string& path, size_t padding = 0) {
  const std::string work = path + ".parts";
  Put(work + "/Header.xml",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header><iNodeCount>3</iNodeCount></Header>");
  Put(work + "/Content.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content><Node " +
                                 std::string("a=\"") + std::string(padding, 'x') +
                                 "\"/></Content>");
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(ArchiveAddStored({W(work + "/Header.xml"), W(work + "/Content.xml")}, W(path)));
  fs::remove_all(work);
}

// Drops every capability of this (child) process, so that the file
// system's permissions bind also when the tests run as root.
inline bool DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2] = {};
  return syscall(SYS_capset, &header, caps) == 0;
}

inline std::vector<RGUIControl*> TopLayerOfType(int type) {
  std::vector<RGUIControl*> found;
  for (RGUIControl* c : GetTopLayerOrder()) {
    if (IsControlAlive(c, type)) found.push_back(c);
  }
  return found;
}

class LocalListTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    data = N(RFile::GetAppDataFolder());
    maps = data + "/Maps";
    std::error_code ignored;
    for (const char* name : {"/Maps", "/MapEnumeration.xml", "/.Archive", "/Previews", "/.TEMP"})
      fs::remove_all(data + name, ignored);
    fs::create_directories(maps);
    RSettings::SetString(u"App", u"Local", u"LastActivePath", u"");
  }
  void TearDown() override {
    RGUIContextMenu::CloseAllContextMenus();
    CloseAllActionBars();
    CloseSharedAlert();
    list = nullptr;
    WidgetTest::TearDown();
  }

  RGUILocalFileList* Make() {
    list = new RGUILocalFileList(nullptr, nullptr, nullptr, u"Maps", u"MapEnumeration", true);
    root->AddChild(list);
    list->SetSize(800, 600);
    Deliver();
    return list;
  }
  // Posted results and the list's ticks, until every details result taken
  // is shown (a tick shows them within its time budget, which a slow first
  // layout under the sanitizers may use up on one).
  void Deliver() {
    RInput::DeliverQueuedMessages();
    if (list == nullptr) return;
    list->Tick();
    for (int tick = 0; tick < 10000 && list->GetDetailsWaiting() > 0; ++tick) list->Tick();
  }
  RGUIDetailList* Rows() const { return list->GetDetailListControl(); }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int i = 0; i < Rows()->GetItemCount(); ++i) titles.push_back(N(Rows()->GetItem(i)->GetTitle()));
    return titles;
  }
  RGUIDetailListItem* Row(const std::string& path) const {
    return Rows()->FindItemByHiddenInfo(W(path));
  }
  std::string IndexText() const { return Get(data + "/MapEnumeration.xml"); }
  // The written index, parsed.
  RXMLDocument WrittenIndex() const {
    RXMLDocument doc;
    EXPECT_TRUE(doc.Parse(W(IndexText()))) << IndexText();
    return doc;
  }
  std::vector<std::u16string> ActionBarTexts() {
    ProcessTopLayerQueue();
    std::vector<std::u16string> texts;
    for (RGUIControl* control : TopLayerOfType(33)) {
      auto* bar = static_cast<RGUIActionBar*>(control);
      const char16_t* text = bar->pMessage ? bar->pMessage->GetText() : nullptr;
      texts.push_back(text ? text : u"");
    }
    return texts;
  }
  std::u16string LastBarText() {
    const std::vector<std::u16string> texts = ActionBarTexts();
    return texts.empty() ? u"" : texts.back();
  }
  std::u16string AlertText() {
    RGUIAlert* alert = GetSharedAlert();
    if (alert == nullptr || !IsAlertShown() || alert->pMessage == nullptr) return u"";
    const char16_t* text = alert->pMessage->GetText();
    return text ? text : u"";
  }

  std::string data;
  std::string maps;
  RGUILocalFileList* list = nullptr;
};

}  // namespace locallist
