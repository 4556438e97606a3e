// What the toolkit marks for redrawing: each change a user could see sets
// the redraw mark, and the passes that find nothing to do leave it clear.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/core/RGUIColorManager.h"
#include "render/RFrameDamage.h"
#include "GuiTestSupport.h"

namespace {

// Holds a 200 x 100 root with a 50 x 20 child and brings both to rest before a test acts. SetUp
// runs the layout, dispatch, deletion and top-layer steps once, so work left over from building
// the controls can't be mistaken for a mark made by the test.
class FrameDamageSources : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    root = new TestControl();
    root->SetSize(200, 100);
    child = new TestControl();
    child->SetSize(50, 20);
    root->AddChild(child);
    // Laid out and idle: nothing pending.
    root->Tick();
    child->Tick();
    RInput::DispatchPending(&app);
    DeleteQueuedControls();
    ProcessTopLayerQueue();
    // Comes last because the steps above can set the mark themselves.
    RFrameDamage::Reset();
  }
  void TearDown() override {
    // The skin goes back before the reset, since changing it marks too.
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    root->DeleteLater();
    RFrameDamage::Reset();
    GuiTest::TearDown();
  }
  std::u16string previousSkin;
  TestControl* root = nullptr;
  TestControl* child = nullptr;
};

TEST_F(FrameDamageSources, EachVisibleChangeMarksAndIdlePassesDoNot) {
  struct Case {
    const char* name;
    std::function<void()> action;
    bool marks;
  };
  // The lambdas capture `this` and read `root` and `child` when called, so they act on the
  // controls the loop has just built, not on those present when the table was filled.
  const std::vector<Case> cases = {
      {"invalidate", [this] { child->Invalidate(); }, true},
      {"invalidate all", [this] { root->InvalidateAll(true); }, true},
      {"layout asked for directly",
       [this] {
         // In the cases with two stages the reset sits between preparation and the step under
         // test, so only the mark of that last step is counted.
         child->bNeedsLayout = true;
         RFrameDamage::Reset();
         child->Tick();
       },
       true},
      {"hidden", [this] { child->SetVisible(false); }, true},
      {"disabled", [this] { child->SetEnabled(false, false); }, true},
      {"activity", [] { RInput::MarkActivity(); }, true},
      {"a slide step",
       [this] {
         child->AnimateX(100);
         RFrameDamage::Reset();
         child->Update();
       },
       true},
      {"input record",
       [this] {
         RInputEvent event;
         event.uMessage = 512;
         // A failed assertion leaves only the lambda; the loop still checks the mark for this
         // case.
         ASSERT_TRUE(RInput::PushInputEvent(event));
         RFrameDamage::Reset();
         RInput::DispatchPending(&app);
       },
       true},
      {"posted message",
       [this] {
         RInput::PostMessageId(child, 7);
         RFrameDamage::Reset();
         RInput::DispatchPending(&app);
       },
       true},
      {"document",
       [this] {
         RInput::QueueDocument(u"/tmp/a.nodl");
         RFrameDamage::Reset();
         RInput::DispatchPending(&app);
       },
       true},
      {"top layer gains a control",
       [this] {
         AddToTopLayer(child);
         RFrameDamage::Reset();
         ProcessTopLayerQueue();
       },
       true},
      {"top layer loses a control",
       [this] {
         AddToTopLayer(child);
         // The child has to be in the layer first; its removal then marks without another queue
         // pass.
         ProcessTopLayerQueue();
         RFrameDamage::Reset();
         RemoveFromTopLayer(child);
       },
       true},
      {"deletion step",
       [this] {
         child->DeleteLater();
         RFrameDamage::Reset();
         DeleteQueuedControls();
       },
       true},
      {"DPI", [] { SetDpi(160, 160); }, true},
      {"skin", [] { RGUIColorManager::GetInstance().SetSkin(u"Day"); }, true},
      {"tick of a laid-out control", [this] { root->Tick(); }, false},
      {"dispatch with nothing queued", [this] { RInput::DispatchPending(&app); }, false},
      {"deletion step with nothing queued", [] { DeleteQueuedControls(); }, false},
      {"top-layer step with nothing queued", [] { ProcessTopLayerQueue(); }, false},
      {"update with nothing moving", [this] { root->Update(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp, so each round tears that down first. The last round's
    // SetUp is paired with the framework's own TearDown.
    TearDown();
    SetUp();
    c.action();
    EXPECT_EQ(RFrameDamage::Take(RAppClock::GetFrameTime()), c.marks);
  }
  // The DPI case sets 160.
  SetDpi(150, 150);
}

TEST_F(FrameDamageSources, LayoutWhileAFrameDrawsAsksForNoFurtherFrame) {
  // The same Invalidate call marks outside a draw, as the first test shows. Between BeginDraw and
  // EndDraw it leaves no mark, but the child still remembers that it needs a layout.
  RFrameDamage::BeginDraw();
  child->Invalidate();
  RFrameDamage::EndDraw();
  EXPECT_FALSE(RFrameDamage::IsMarked());
  // The layout it asked for runs at the next tick, and that frame draws.
  child->Tick();
  EXPECT_TRUE(RFrameDamage::Take(0));
}

}  // namespace
