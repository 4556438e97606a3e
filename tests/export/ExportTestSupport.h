#pragma once
// Shared pieces of the export tests: a map editor (the editor command
// tests' screen) with an export menu pointed at it, maps built through the
// editor's own content operations, files read back, a folder's entries
// listed (to find leftover temporary files), and the tools that check the
// files: xmllint and, where installed, the headless browser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/RExportFormats.h"
#include "export/RGUIExportMenu.h"
#include "export/RPageSize.h"
#include "foundation/RFile.h"
#include "gui/content/RDetailItem.h"
#include "gui/content/RDetailListItemInfo.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/core/RGUICheckBox.h"
#include "render/RFontDownloadManager.h"
#include "foundation/RSettings.h"
#include "foundation/RSignature.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"
#include "tests/vevomap/editor/CommandTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

inline std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
inline std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }
// An attribute read back; "<absent>" when there is none.
inline std::string N(const std::u16string* s) { return s ? RStringUtils::ToUTF8(*s) : "<absent>"; }

inline std::string Fixture(const std::string& name) {
  return TestEnv::ReadBytes(std::string(TARLEN_SOURCE_DIR) + "/tests/fixtures/export/" + name);
}

inline void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Runs a command; its exit status, the output (stdout and stderr) in `out`.
inline int Run(const std::string& command, std::string* out = nullptr) {
  const std::string file = TestEnv::MakeTempDir("run") + "/out.txt";
  const int rc = std::system((command + " > '" + file + "' 2>&1").c_str());
  if (out) *out = TestEnv::ReadBytes(file);
  return rc;
}

inline bool XmlLintPasses(const std::string& path, bool huge = false) {
  std::string out;
  const int rc = Run(std::string("xmllint --noout ") + (huge ? "--huge " : "") + "'" + path + "'", &out);
  EXPECT_EQ(rc, 0) << out;
  return rc == 0;
}

// Entries of a folder, names only.
inline std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::u16string> list;
  RFile::ListFolder(U(folder), list, false, true, true, nullptr, nullptr, true);
  std::vector<std::string> names;
  for (const auto& name : list) names.push_back(N(name));
  return names;
}

class ExportTest : public EditorCommandTest {
 protected:
  void SetUp() override {
    EditorCommandTest::SetUp();
    RSettings::RemoveGroup(RExportFormats::kSection, RExportFormats::kGroup);
    menu = std::make_unique<RGUIExportMenu>(true);
    menu->pSourceEditor = editor;
    menu->pCanvas = canvas;
    folder = TestEnv::MakeTempDir("export");
  }
  void TearDown() override {
    menu.reset();
    // A menu picks the process-wide default page size by the language.
    RPageSize::SetDefault(RPageSize::Letter());
    RSettings::RemoveGroup(RExportFormats::kSection, RExportFormats::kGroup);
    // A CJK title queues the font's download with the process-wide manager;
    // the next test in the same process must not find it.
    RFontDownloadManager::GetInstance().ClearQueuedRequests();
    EditorCommandTest::TearDown();
  }
  RGUIVevoMapNode* Titled(const std::u16string& title, RGUIVevoMapNode* parent = nullptr) {
    RGUIVevoMapNode* node = Node(100, 100, 200, 80, parent);
    if (!title.empty()) node->SetTitleText(title, nullptr);
    return node;
  }
  RGUIEditTextMultiline* TitleOf(RGUIVevoMapNode* node) {
    return static_cast<RGUIEditTextMultiline*>(RVevoMapNodeGeometry::GetNodeTitleControl(node));
  }
  // Plan (body text "Q3 goals", notes "check budget") with the sub-node Hire.
  RGUIVevoMapNode* BuildPlan() {
    RGUIVevoMapNode* plan = Titled(u"Plan");
    RVevoMapContentInsertion::AddBodyText(plan, u"Q3 goals", true, false);
    plan->sNotes = u"check budget";
    Titled(u"Hire", plan);
    return plan;
  }
  // One of every kind of content: a body text, a hyperlink with text and
  // one without, a list of a linked item with a second text and a checked
  // plain one, an empty list, a checked check box, a radio button, a table,
  // an image, and the notes "a note".
  void AddAllKinds(RGUIVevoMapNode* node) {
    using CI = RVevoMapContentInsertion;
    CI::AddBodyText(node, u"body one", true, false);
    CI::AddHyperlinkDialog(node, u"linked", u"https://example.org/", true, false, false);
    CI::AddHyperlinkDialog(node, u"", u"https://example.org/empty", true, false, false);
    auto* list = static_cast<RGUIDetailListWithBar*>(CI::AddList(node, u"Shop", true, false, false));
    const std::vector<RDetailItem> info{RDetailItem(u"two kilos", u"", RColorRGBA(0, 0, 0, 255))};
    RDetailListItemInfo apples;
    apples.sTitle = u"Apples";
    apples.pInfoTexts = &info;
    apples.sLink = u"https://example.org/apples";
    list->AddItem(apples);
    RDetailListItemInfo pears;
    pears.sTitle = u"Pears";
    list->AddItem(pears)->SetChecked(true);
    CI::AddList(node, u"Empty", true, false, false);
    static_cast<RGUICheckBox*>(CI::AddCheckBoxDialog(node, u"Done", true, false, false))
        ->SetChecked(true);
    CI::AddRadioButtonDialog(node, u"Either", true, false, false);
    CI::AddTable(node, u"Grid", true, false);
    CI::AddImageFromFile(node, u"GUI/Misc/WhitePixel", true);
    node->sNotes = u"a note";
  }
  std::string Target(const std::string& name) { return folder + "/" + name; }
  // The writer of a format, to `path`.
  bool Export(int format, const std::string& path) {
    menu->sTargetPath = U(path);
    switch (format) {
      case RExportFormats::kTxt: return menu->ExportText();
      case RExportFormats::kXml: return menu->ExportXml();
      case RExportFormats::kOpml: return menu->ExportOpml();
      case RExportFormats::kHtml: return menu->ExportHtml();
    }
    ADD_FAILURE() << "no writer for " << format;
    return false;
  }
  // Makes the format current, as the menu does before its writer runs.
  bool ExportAs(int format, const std::string& path) {
    menu->SelectExportFormat(format, RExportFormats::kQualityDocument);
    return Export(format, path);
  }
  static void SetOption(int format, const char16_t* option, bool value) {
    RSettings::SetBool(RExportFormats::kSection, RExportFormats::kGroup,
                       RExportFormats::Key(format, option), value);
  }
  static void SetOption(int format, const char16_t* option, int value) {
    RSettings::SetInt(RExportFormats::kSection, RExportFormats::kGroup,
                      RExportFormats::Key(format, option), value);
  }

  std::unique_ptr<RGUIExportMenu> menu;
  std::string folder;
};

// The outline formats with their extensions.
struct OutlineFormat {
  int id;
  const char* extension;
};
inline const std::vector<OutlineFormat>& OutlineFormats() {
  static const std::vector<OutlineFormat> formats = {{RExportFormats::kTxt, "txt"},
                                                     {RExportFormats::kXml, "xml"},
                                                     {RExportFormats::kOpml, "opml"},
                                                     {RExportFormats::kHtml, "html"}};
  return formats;
}
