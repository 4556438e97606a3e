#pragma once
// Shared pieces of the import tests: a map editor with its operations
// installed, import jobs kept and run on this thread with a job record of
// their own (a cancel may be asked first), the fixtures' paths and readers
// of the imported tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../vevomap/document/MapTestSupport.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIHyperLink.h"
#include "support/TestEnv.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace importtest {

inline std::u16string W(const std::string& utf8) {
  std::u16string out;
  RStringUtils::UTF8ToUTF16(utf8.c_str(), out);
  return out;
}

inline std::string N(const std::u16string& text) {
  std::string out;
  RStringUtils::UTF16ToUTF8(text.c_str(), out);
  return out;
}

inline std::u16string Fixture(const char* name) {
  return W(std::string(TARLEN_SOURCE_DIR) + "/tests/fixtures/import/" + name);
}

inline std::u16string MapsFolder() { return RFile::GetAppDataFolder() + u"/Maps"; }

// Title text, "" without one.
inline std::u16string Title(const RGUIVevoMapNode* node) {
  const char16_t* text = RVevoMapNodeGeometry::GetNodeTitleText(node);
  return text != nullptr ? std::u16string(text) : std::u16string();
}

// The node's hyperlinks as "label|url".
inline std::vector<std::u16string> Links(const RGUIVevoMapNode* node) {
  std::vector<std::u16string> links;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent();
    if (content == nullptr || content->ctControlType != RGUIHyperLink::kType) continue;
    auto* link = static_cast<RGUIHyperLink*>(content);
    std::u16string label;
    link->GetPlainText(label);
    links.push_back(label + u"|" + link->GetLink());
  }
  return links;
}

struct JobEnd {
  int32_t state = -1;
  std::u16string result;
  std::vector<int32_t> progress;
};

class ImportTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
    KeepStartedJobs();
    RAppClock::SetFrameTime(100000);
  }
  void TearDown() override {
    // Jobs the import started (pictures loading, a save) run before the
    // editor goes.
    RunKeptJobs();
    RBackgroundTasks::SetStarter(nullptr);
    MapTest::TearDown();
  }
  // Runs the one kept job; with cancel, a cancel is asked before it runs.
  JobEnd RunJob(bool cancel = false) {
    JobEnd end;
    EXPECT_EQ(KeptJobs().size(), 1u);
    if (KeptJobs().empty()) return end;
    RProcessRequest job = std::move(KeptJobs().front());
    KeptJobs().clear();
    RProcessInterface record;
    if (cancel) RProcessInterface::RequestCancel(record.GetKey());
    job.procedure(record.GetKey(), job.argument);
    end.state = RProcessInterface::GetState(record.GetKey());
    end.result = RProcessInterface::GetResultText(record.GetKey());
    return end;
  }
  std::vector<RGUIVevoMapNode*> Tops() const { return editor->GetTopLevelNodesInOrder(); }
  // Every file below the Maps folder.
  std::vector<std::u16string> MapFiles() const {
    std::vector<std::u16string> files;
    if (RFile::IsFolder(MapsFolder())) RFile::ListFolder(MapsFolder(), files, true, true, true);
    return files;
  }
};

}  // namespace importtest
