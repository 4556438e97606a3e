// Screenshots per skin (Day and Night), probed and saved for a person to
// look at: a resizer around a target with its size plate, and an info page
// with its header, table of contents and topics.
#include <gtest/gtest.h>

#include "foundation/RBackgroundTask.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RPanelSnapshots.h"
#include "gui/widgets/RGUIInfoDisplay.h"
#include "gui/widgets/RGUIResizer.h"
#include "support/SheetHarness.h"
#include "support/TestEnv.h"
#include "text/RTextSetup.h"

namespace {

using ImageProbe::Picture;

class ResizerInfoSheet : public SheetHarness {};

TEST_F(ResizerInfoSheet, AResizerFramesItsTargetWithKnobsAndASizePlate) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* targetControl = new TestControl();
    targetControl->SetPosition(300, 200);
    targetControl->SetSize(320.6f, 180.4f);
    root->AddChild(targetControl);
    auto* resizer = new RGUIResizer(1, 2, 3, nullptr, true);
    resizer->SetFade(false);
    root->AddChild(resizer);
    resizer->Attach(targetControl, false, false, false, 10, 2000, 10, 2000);
    resizer->SetFade(false);
    resizer->Update();
    EXPECT_EQ(resizer->txtSize.GetText(), u"320 x 180");
    const Picture p = DrawSheet();
    // Knob colour at the top-left knob's centre; the plate at the centre.
    const RColorRGBA knob(150, 255, 255, 255);
    const RRectF topLeft{200 - 35, 300 - 35, 200 - 5, 300 - 5};
    EXPECT_GT(CountNear(p, topLeft, knob, 60), 50);
    const RRectF centre{285, 450, 295, 470};
    EXPECT_GT(CountNear(p, centre, RColorRGBA(0, 0, 0, 255), 120) +
                  CountNear(p, centre, RColorRGBA(150, 255, 255, 255), 120),
              100);
    // The dashed frame runs along the top edge between the knobs.
    const RRectF frame{200 - 22, 340, 200 - 13, 580};
    EXPECT_GT(CountNear(p, frame, RColorRGBA(170, 170, 170, 255), 40), 100);
    Save(p, "resizer_" + name);
  }
}

TEST_F(ResizerInfoSheet, AnInfoPageShowsHeaderTableAndTopics) {
  InstallTextEditing();
  RBackgroundTasks::SetStarter([](RProcessRequest&) { return true; });
  const std::string path = TestEnv::MakeTempDir("infopage") + "/help.xml";
  ASSERT_TRUE(TestEnv::WriteBytes(path, R"(<Page>
  <Info>Tarlen keeps your maps in the library. This page lists the shortcuts.</Info>
  <Contents>
    <Topic>
      <Title IncludeInTable="true">Shortcuts</Title>
      <Text>Ctrl+C copies the selected nodes; Ctrl+V pastes them.</Text>
      <BR/>
      <Header>Editing</Header>
      <Text IndentText="1.">Press Enter to add a sibling node.</Text>
      <Text IndentText="2.">Press Tab to add a sub-node.</Text>
      <Title IncludeInTable="true" TableIndentText="2.">Saving</Title>
      <Text TextHeight="16">Maps are saved automatically.</Text>
    </Topic>
  </Contents>
</Page>)"));
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* display = new RGUIInfoDisplay(true);
    root->AddChild(display);
    display->ApplySkin();
    ASSERT_TRUE(display->LoadPage(RStringUtils::ToUTF16(path), false, 9, nullptr));
    display->SetFade(false);
    display->Update();
    // The job's end, as its post would bring it.
    display->OnCommand(RGUIInfoDisplay::kPageReadyCommand, nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      display->Update();
      Tick();
    }
    // The frames' snapshot step, for the page's blocks.
    int rendered = 0;
    for (int i = 0; i < display->pPage->GetChildCount(); ++i) {
      RGUIControl* child = display->pPage->GetChild(i);
      if (!child->IsScrollContainer()) continue;
      auto* block = static_cast<RGUIPanel*>(child);
      if (!block->IsSnapshotPending()) continue;
      block->Update();
      rendered += block->RenderSnapshot();
      RemovePendingSnapshotEntry(block);
    }
    EXPECT_GT(rendered, 5);
    // Enough frames for the snapshots and backgrounds to fade in.
    const Picture p = DrawSheet({}, 12);
    // Page background (skin colour 2) fills the page below the header.
    const RColorRGBA page = RGUIColorManager::GetInstance().GetColor(2);
    EXPECT_GT(CountNear(p, {600, 600, 690, 990}, page, 8), 20000);
    // The close button's face in skin colour 6 at the top right. (The
    // blocks' text is the editor's to draw.)
    const RColorRGBA red = RGUIColorManager::GetInstance().GetColor(6);
    EXPECT_GT(CountNear(p, {5, 955, 45, 990}, red, 40), 300);
    Save(p, "info_page_" + name);
  }
  RBackgroundTasks::SetStarter(nullptr);
}

}  // namespace
