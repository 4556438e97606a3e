#include "gui/core/RGUIRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGuiHooks.h"

namespace {

// Names the controls in the order things happened to them.
std::vector<std::string> g_log;

// A control with a name that logs its destruction and the broadcasts it
// receives, and runs an optional action from each of them.
class Named : public TestControl {
 public:
  explicit Named(std::string n, int type = 0) : TestControl(type), name(std::move(n)) {}
  ~Named() override {
    g_log.push_back("~" + name);
    if (onDestroy) onDestroy();
  }
  void OnDeleteLater() override {
    ++deleteLaterCalls;
    if (onDeleteLater) onDeleteLater();
  }
  void OnLanguageChanged() override {
    g_log.push_back("lang " + name);
    if (onBroadcast) onBroadcast();
  }
  void InvalidateAll(bool) override {
    g_log.push_back("invalidate " + name);
    if (onBroadcast) onBroadcast();
  }
  void ApplySkin() override {
    g_log.push_back("skin " + name);
    if (onBroadcast) onBroadcast();
  }

  std::string name;
  int deleteLaterCalls = 0;
  std::function<void()> onDestroy;
  std::function<void()> onDeleteLater;
  std::function<void()> onBroadcast;
};

bool g_editorBusy = false;
bool IsEditorBusy() { return g_editorBusy; }

class RegistryTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    savedHooks = RGuiHooks::Get();
    g_log.clear();
    g_editorBusy = false;
  }
  void TearDown() override {
    SetViewOnlyMode(false);
    RGuiHooks::Reset();
    RGuiHooks::Install(savedHooks);
    // Every test leaves nothing behind but what it queued.
    DeleteQueuedControls();
    EXPECT_EQ(GetLiveControlCount(), 0u);
    GuiTest::TearDown();
  }
  static void Frame() {
    DeleteQueuedControls();
    ProcessTopLayerQueue();
  }
  static bool Logged(const std::string& entry) {
    return std::find(g_log.begin(), g_log.end(), entry) != g_log.end();
  }
  RGuiHooks::Table savedHooks;
};

TEST_F(RegistryTest, DeleteLaterEndsAlivenessAtOnceAndDestroysAtTheNextStep) {
  auto* root = new Named("root");
  auto* child = new Named("child", 3);
  root->AddChild(new Named("first"));
  root->AddChild(child);
  EXPECT_TRUE(IsControlAlive(child, 3));
  EXPECT_FALSE(IsControlAlive(child, 4));

  child->DeleteLater();
  child->DeleteLater();
  EXPECT_EQ(child->deleteLaterCalls, 2);
  EXPECT_FALSE(IsControlAlive(child, kAnyControlType));
  EXPECT_FALSE(IsControlValid(child));
  EXPECT_TRUE(IsControlLive(child));
  EXPECT_TRUE(IsControlPendingDeletion(child));
  EXPECT_EQ(GetPendingDeletionCount(), 1u);
  // It stays in the tree (and keeps drawing) until the step.
  EXPECT_EQ(root->GetChild(1), child);
  EXPECT_TRUE(g_log.empty());

  Frame();
  EXPECT_EQ(g_log, std::vector<std::string>{"~child"});
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(GetPendingDeletionCount(), 0u);
  EXPECT_FALSE(IsControlLive(child));
  EXPECT_FALSE(IsControlAlive(nullptr));

  root->DeleteLater();
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"~child", "~root", "~first"}));
}

TEST_F(RegistryTest, AlivenessHoldsThroughManyRegistrationsAndRemovals) {
  // Enough controls to grow the live set several times, removed in an
  // order that leaves holes in every run of neighbours.
  std::vector<TestControl*> controls;
  for (int i = 0; i < 5000; ++i) controls.push_back(new TestControl(i % 7));
  std::vector<const RGUIControl*> dead;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (i % 3 == 1) {
      dead.push_back(controls[i]);
      delete controls[i];
      controls[i] = nullptr;
    } else if (i % 3 == 2) {
      controls[i]->DeleteLater();
    }
  }
  EXPECT_EQ(GetLiveControlCount(), 5000u - dead.size());
  for (size_t i = 0; i < controls.size(); ++i) {
    if (!controls[i]) continue;
    const bool pending = i % 3 == 2;
    EXPECT_EQ(IsControlAlive(controls[i], static_cast<int>(i % 7)), !pending) << i;
    EXPECT_EQ(IsControlPendingDeletion(controls[i]), pending) << i;
    EXPECT_TRUE(IsControlLive(controls[i])) << i;
  }
  for (const RGUIControl* control : dead) {
    EXPECT_FALSE(IsControlLive(control));
    EXPECT_FALSE(IsControlAlive(control));
  }
  DeleteQueuedControls();
  for (TestControl*& control : controls) {
    if (control && IsControlLive(control)) delete control;
  }
  EXPECT_EQ(GetLiveControlCount(), 0u);
}

// Random construction, destruction, queuing and deletion steps, checked
// after each step against plain sets: every registry answer for live,
// pending, destroyed (also once a new control takes the address) and
// never registered pointers, including addresses inside a live control.
TEST_F(RegistryTest, RandomLifetimesAnswerAsPlainSets) {
  std::mt19937 random(20261215);
  std::set<TestControl*> live;  // constructed, not destroyed (pending ones too)
  std::set<const RGUIControl*> pending;
  std::set<const RGUIControl*> destroyed;  // addresses no control holds now
  std::map<const RGUIControl*, uint64_t> serials;
  const int notAControl = 0;
  auto pick = [&random](const auto& set) {
    auto it = set.begin();
    std::advance(it, static_cast<long>(random() % set.size()));
    return *it;
  };
  auto check = [&](int step) {
    ASSERT_EQ(GetLiveControlCount(), live.size()) << "step " << step;
    ASSERT_EQ(GetPendingDeletionCount(), pending.size()) << "step " << step;
    for (TestControl* control : live) {
      const bool queued = pending.count(control) != 0;
      ASSERT_TRUE(IsControlLive(control)) << "step " << step;
      ASSERT_TRUE(IsControlLiveRemembered(control)) << "step " << step;
      ASSERT_EQ(IsControlAlive(control), !queued) << "step " << step;
      ASSERT_EQ(IsControlPendingDeletion(control), queued) << "step " << step;
      ASSERT_EQ(RInput::GetRegisteredSerial(control), serials.at(control)) << "step " << step;
      // An address inside the control names no control.
      const auto* inside = reinterpret_cast<const RGUIControl*>(
          reinterpret_cast<const char*>(control) + 1 + random() % 15);
      ASSERT_FALSE(IsControlLive(inside)) << "step " << step;
      ASSERT_FALSE(RInput::IsRegistered(inside)) << "step " << step;
    }
    for (const RGUIControl* gone : destroyed) {
      ASSERT_FALSE(IsControlLive(gone)) << "step " << step;
      ASSERT_FALSE(IsControlLiveRemembered(gone)) << "step " << step;
      ASSERT_FALSE(IsControlAlive(gone)) << "step " << step;
      ASSERT_FALSE(IsControlPendingDeletion(gone)) << "step " << step;
      ASSERT_FALSE(RInput::IsRegistered(gone)) << "step " << step;
    }
    const auto* never = reinterpret_cast<const RGUIControl*>(&notAControl);
    ASSERT_FALSE(IsControlLive(never)) << "step " << step;
    ASSERT_FALSE(IsControlAlive(never)) << "step " << step;
    ASSERT_FALSE(RInput::IsRegistered(never)) << "step " << step;
  };
  for (int step = 0; step < 3000; ++step) {
    const unsigned action = random() % 10;
    if (action < 4 || live.empty()) {
      auto* control = new TestControl(static_cast<int>(random() % 5));
      live.insert(control);
      destroyed.erase(control);
      serials[control] = control->GetReceiverSerial();
      ASSERT_NE(serials[control], 0u);
    } else if (action < 7) {
      TestControl* control = pick(live);
      live.erase(control);
      pending.erase(control);
      serials.erase(control);
      destroyed.insert(control);
      delete control;
    } else if (action < 9) {
      TestControl* control = pick(live);
      control->DeleteLater();
      pending.insert(control);
    } else {
      DeleteQueuedControls();
      for (const RGUIControl* queued : pending) {
        live.erase(static_cast<TestControl*>(const_cast<RGUIControl*>(queued)));
        serials.erase(queued);
        destroyed.insert(queued);
      }
      pending.clear();
    }
    if (step % 50 == 0) check(step);
  }
  check(3000);
  for (TestControl* control : live) {
    if (pending.count(control) == 0) delete control;
  }
  DeleteQueuedControls();
}

// The controls found live are remembered per thread, many sharing a slot:
// among more controls than there are slots, each checked again and again,
// the one that just ended answers as ended at once (also when a new
// control takes its address), and the others as they are.
TEST_F(RegistryTest, RememberedControlsAnswerEachEndAtOnceAmongMany) {
  enum class End { kDestroy, kDeleteLater, kDestroyAndReuse };
  const std::pair<const char*, End> cases[] = {{"destroyed", End::kDestroy},
                                               {"queued for deletion", End::kDeleteLater},
                                               {"destroyed, its address reused", End::kDestroyAndReuse}};
  for (const auto& [name, end] : cases) {
    SCOPED_TRACE(name);
    std::mt19937 random(20261217);
    std::vector<TestControl*> controls;
    std::set<const RGUIControl*> queued;
    for (int i = 0; i < 600; ++i) controls.push_back(new TestControl(i % 3));
    auto check = [&](int step) {
      for (TestControl* control : controls) {
        const bool pending = queued.count(control) != 0;
        ASSERT_TRUE(IsControlLiveRemembered(control)) << "step " << step;
        ASSERT_EQ(IsControlAlive(control), !pending) << "step " << step;
        ASSERT_EQ(IsControlAlive(control, control->ctControlType), !pending) << "step " << step;
      }
    };
    check(-1);
    for (int step = 0; step < 150; ++step) {
      const size_t at = random() % controls.size();
      TestControl* control = controls[at];
      if (queued.count(control) != 0) continue;
      // Asked just before it ends: it is remembered.
      ASSERT_TRUE(IsControlAlive(control));
      ASSERT_TRUE(IsControlLiveRemembered(control));
      const RGUIControl* address = control;
      if (end == End::kDeleteLater) {
        control->DeleteLater();
        queued.insert(control);
        ASSERT_FALSE(IsControlAlive(control)) << "step " << step;
        ASSERT_TRUE(IsControlLiveRemembered(control)) << "step " << step;
      } else {
        controls.erase(controls.begin() + static_cast<long>(at));
        delete control;
        ASSERT_FALSE(IsControlAlive(address)) << "step " << step;
        ASSERT_FALSE(IsControlLiveRemembered(address)) << "step " << step;
        ASSERT_FALSE(IsControlLive(address)) << "step " << step;
        if (end == End::kDestroyAndReuse) {
          // The allocator hands the freed block back for the same size.
          auto* next = new TestControl(static_cast<int>(step % 3));
          controls.push_back(next);
          ASSERT_TRUE(IsControlAlive(next)) << "step " << step;
          ASSERT_EQ(IsControlAlive(next, 7), false) << "step " << step;
        }
      }
      check(step);
    }
    for (TestControl* control : controls) {
      if (queued.count(control) == 0) delete control;
    }
    Frame();
  }
}

TEST_F(RegistryTest, AParentAndItsChildQueuedTogetherAreEachDestroyedOnce) {
  // Either queue order: the parent's destructor skips the pending child,
  // which goes in its own turn without touching the destroyed parent.
  for (const bool childFirst : {true, false}) {
    SCOPED_TRACE(childFirst);
    g_log.clear();
    auto* holder = new Named("holder");
    auto* parent = new Named("parent");
    auto* child = new Named("child");
    auto* sibling = new Named("sibling");
    holder->AddChild(parent);
    parent->AddChild(child);
    parent->AddChild(sibling);
    child->parentRelationship = 1;
    child->ApplyParentRelationship(1);
    if (childFirst) child->DeleteLater();
    parent->DeleteLater();
    if (!childFirst) child->DeleteLater();

    DeleteQueuedControls();
    EXPECT_TRUE(Logged("~parent") && Logged("~child") && Logged("~sibling"));
    EXPECT_EQ(g_log.size(), 3u);
    EXPECT_EQ(holder->GetChildCount(), 0);
    EXPECT_EQ(GetPendingDeletionCount(), 0u);
    delete holder;
  }
}

TEST_F(RegistryTest, RemoveAllChildrenQueuesTheWholeSubtree) {
  auto root = std::make_unique<Named>("root");
  auto* child = new Named("child");
  root->AddChild(child);
  child->AddChild(new Named("grandchild"));
  root->AddChild(new Named("second"));

  root->RemoveAllChildren();
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_EQ(child->GetChildCount(), 0);
  EXPECT_EQ(child->deleteLaterCalls, 1);
  EXPECT_EQ(GetPendingDeletionCount(), 3u);
  EXPECT_TRUE(IsControlLive(child));
  DeleteQueuedControls();
  EXPECT_EQ(g_log.size(), 3u);
  EXPECT_EQ(GetLiveControlCount(), 1u);
}

TEST_F(RegistryTest, ABusyEditorHoldsTheWholeQueue) {
  RGuiHooks::Table hooks;
  hooks.isAnyDocumentEditorBusy = &IsEditorBusy;
  RGuiHooks::Install(hooks);
  auto* a = new Named("a");
  auto* b = new Named("b");
  a->DeleteLater();
  b->DeleteLater();

  g_editorBusy = true;
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(GetPendingDeletionCount(), 2u);
  EXPECT_FALSE(IsControlAlive(a));

  g_editorBusy = false;
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"~a", "~b"}));
}

TEST_F(RegistryTest, ControlsQueuedDuringTheStepWaitForTheNextOne) {
  auto* first = new Named("first");
  auto* second = new Named("second");
  auto* third = new Named("third");
  // A destructor queues one; that one's OnDeleteLater queues another (so
  // that one is queued first).
  first->onDestroy = [second] { second->DeleteLater(); };
  second->onDeleteLater = [third] { third->DeleteLater(); };
  first->DeleteLater();

  DeleteQueuedControls();
  EXPECT_EQ(g_log, std::vector<std::string>{"~first"});
  EXPECT_TRUE(IsControlPendingDeletion(second));
  EXPECT_TRUE(IsControlPendingDeletion(third));
  DeleteQueuedControls();
  EXPECT_EQ(g_log, (std::vector<std::string>{"~first", "~third", "~second"}));
}

TEST_F(RegistryTest, ADestroyedControlLeavesThePendingSetAndTheStepSkipsIt) {
  auto* direct = new Named("direct");
  direct->DeleteLater();
  delete direct;
  EXPECT_EQ(GetPendingDeletionCount(), 0u);
  EXPECT_FALSE(IsControlPendingDeletion(direct));

  // Queued, but destroyed by another control's destructor before its turn
  // in the same step: the step must not read it, nor its holder later.
  auto* holder = new Named("holder");
  auto* early = new Named("early");
  auto* late = new Named("late");
  holder->AddChild(late);
  early->onDestroy = [late] { delete late; };
  early->DeleteLater();
  late->DeleteLater();

  DeleteQueuedControls();
  EXPECT_EQ(g_log, (std::vector<std::string>{"~direct", "~early", "~late"}));
  EXPECT_EQ(GetPendingDeletionCount(), 0u);
  delete holder;
}

// Every Reused control is built at the same address, so a test can give a
// destroyed control's address to a new one.
alignas(std::max_align_t) unsigned char g_slot[1024];
class Reused : public Named {
 public:
  using Named::Named;
  static void* operator new(size_t size) {
    EXPECT_LE(size, sizeof(g_slot));
    return g_slot;
  }
  static void operator delete(void*) {}
};

TEST_F(RegistryTest, TheStepNeverTakesANewControlAtADestroyedOnesAddress) {
  auto* holder = new Named("holder");
  auto* early = new Named("early");
  Named* first = new Reused("first");
  auto* child = new Named("child");
  holder->AddChild(first);
  first->AddChild(child);
  Named* newcomer = nullptr;
  // Destroys `first` before its turn and builds another control in its
  // place, queued during the step.
  early->onDestroy = [&] {
    delete first;
    newcomer = new Reused("newcomer");
    newcomer->DeleteLater();
  };
  early->DeleteLater();
  first->DeleteLater();
  child->DeleteLater();

  DeleteQueuedControls();
  EXPECT_EQ(g_log, (std::vector<std::string>{"~early", "~first", "~child"}));
  ASSERT_EQ(static_cast<void*>(newcomer), static_cast<void*>(g_slot));
  EXPECT_TRUE(IsControlPendingDeletion(newcomer));
  DeleteQueuedControls();
  EXPECT_EQ(g_log.back(), "~newcomer");
  holder->childList.Clear();  // still lists the destroyed `first`
  delete holder;
}

TEST_F(RegistryTest, AddingToTheTopLayerAgainMovesTheControlOnTop) {
  auto* a = new Named("a", 20);
  auto* b = new Named("b", 21);
  auto* c = new Named("c", 20);
  for (RGUIControl* control :
       {static_cast<RGUIControl*>(a), static_cast<RGUIControl*>(b), static_cast<RGUIControl*>(c)}) {
    AddToTopLayer(control);
  }
  EXPECT_EQ(GetTopLayerCount(), 0);  // only at the next frame
  ProcessTopLayerQueue();
  EXPECT_EQ(GetTopLayerOrder(), (std::vector<RGUIControl*>{a, b, c}));

  AddToTopLayer(a);
  ProcessTopLayerQueue();
  EXPECT_EQ(GetTopLayerOrder(), (std::vector<RGUIControl*>{b, c, a}));
  EXPECT_EQ(GetTopLayerControlAt(2), a);
  EXPECT_EQ(GetTopLayerControlAt(3), nullptr);
  EXPECT_EQ(GetTopLayerControlAt(-1), nullptr);

  // Matches counted from the bottom of the drawing order.
  EXPECT_EQ(FindTopLayerControl(20, 1), c);
  EXPECT_EQ(FindTopLayerControl(20, 2), a);
  EXPECT_EQ(FindTopLayerControl(20, 3), nullptr);
  EXPECT_EQ(FindTopLayerControl(21, 0), nullptr);
  EXPECT_EQ(GetTopLayerControlsOfType(20), (std::set<RGUIControl*>{a, c}));

  // Removing the middle one closes the gap.
  RemoveFromTopLayer(c);
  EXPECT_EQ(GetTopLayerOrder(), (std::vector<RGUIControl*>{b, a}));
  EXPECT_FALSE(IsInTopLayer(c));
  for (RGUIControl* control :
       {static_cast<RGUIControl*>(a), static_cast<RGUIControl*>(b), static_cast<RGUIControl*>(c)}) {
    control->DeleteLater();
  }
  Frame();
  EXPECT_EQ(GetTopLayerCount(), 0);
}

TEST_F(RegistryTest, RemovingTheMiddleOfThreeLeavesTheFirstAndThird) {
  std::vector<Named*> controls;
  for (const char* name : {"first", "middle", "third"}) {
    controls.push_back(new Named(name));
    AddToTopLayer(controls.back());
  }
  ProcessTopLayerQueue();
  controls[1]->QueueRemoveFromTopLayer(false);
  ProcessTopLayerQueue();
  EXPECT_EQ(GetTopLayerCount(), 2);
  EXPECT_EQ(GetTopLayerControlAt(0), controls[0]);
  EXPECT_EQ(GetTopLayerControlAt(1), controls[2]);
  for (Named* control : controls) delete control;
  EXPECT_EQ(GetTopLayerCount(), 0);
}

TEST_F(RegistryTest, AControlQueuedForTheTopLayerAndDeletedInTheSameFrameNeverJoins) {
  auto* dialog = new Named("dialog");
  AddToTopLayer(dialog);
  dialog->DeleteLater();
  Frame();
  EXPECT_EQ(GetTopLayerCount(), 0);

  // Held back by a busy editor it is still not added.
  RGuiHooks::Table hooks;
  hooks.isAnyDocumentEditorBusy = &IsEditorBusy;
  RGuiHooks::Install(hooks);
  g_editorBusy = true;
  auto* menu = new Named("menu");
  AddToTopLayer(menu);
  AddToTopLayer(nullptr);
  menu->DeleteLater();
  Frame();
  EXPECT_EQ(GetTopLayerCount(), 0);
  g_editorBusy = false;
  Frame();
  EXPECT_TRUE(Logged("~menu"));
}

TEST_F(RegistryTest, RemovingADialogsItemKeepsTheDialogInTheTopLayer) {
  auto* dialog = new Named("dialog");
  auto* item = new Named("item");
  auto* popup = new Named("popup");
  dialog->AddChild(item);
  dialog->AddChild(popup);
  AddToTopLayer(dialog);
  AddToTopLayer(popup);
  ProcessTopLayerQueue();

  // Deleting the item goes through RemoveChild at the step.
  dialog->DeleteChild(item);
  Frame();
  EXPECT_TRUE(IsInTopLayer(dialog));
  // A removed child that is itself in the top layer leaves it.
  ASSERT_TRUE(dialog->RemoveChild(popup));
  EXPECT_TRUE(IsInTopLayer(popup));  // at the next frame
  ProcessTopLayerQueue();
  EXPECT_FALSE(IsInTopLayer(popup));
  EXPECT_EQ(GetTopLayerOrder(), std::vector<RGUIControl*>{dialog});

  // Recursive removal queues the children too.
  dialog->AddChild(popup);
  AddToTopLayer(popup);
  ProcessTopLayerQueue();
  dialog->QueueRemoveFromTopLayer(true);
  ProcessTopLayerQueue();
  EXPECT_EQ(GetTopLayerCount(), 0);
  delete dialog;
}

TEST_F(RegistryTest, BroadcastsSurviveHandlersThatDestroyOtherControls) {
  auto* view = new Named("view", 153);
  auto* victim = new Named("victim", 153);
  auto* pending = new Named("pending");
  auto* dialog = new Named("dialog");
  AddToTopLayer(dialog);
  ProcessTopLayerQueue();
  pending->DeleteLater();

  // Language: every control, pending ones included.
  view->onBroadcast = [victim, view] {
    delete victim;
    view->onBroadcast = nullptr;
  };
  NotifyLanguageChanged();
  EXPECT_TRUE(Logged("lang view") && Logged("lang pending") && Logged("lang dialog"));
  EXPECT_FALSE(Logged("lang victim"));

  // Invalidation skips pending controls; a handler's victim is skipped.
  g_log.clear();
  auto* second = new Named("second");
  view->onBroadcast = [second, view] {
    delete second;
    view->onBroadcast = nullptr;
  };
  InvalidateAllControls();
  EXPECT_EQ(g_log, (std::vector<std::string>{"invalidate view", "~second", "invalidate dialog"}));

  g_log.clear();
  InvalidateAppViews();
  EXPECT_EQ(g_log, std::vector<std::string>{"invalidate view"});

  // Skins: the app views, then the top layer.
  g_log.clear();
  view->onBroadcast = [dialog, view] {
    delete dialog;
    view->onBroadcast = nullptr;
  };
  ApplySkinToAllViews();
  EXPECT_EQ(g_log, (std::vector<std::string>{"skin view", "~dialog"}));
  delete view;
}

TEST_F(RegistryTest, CancelLongPressExceptClearsThePressTimesOfTheOthers) {
  auto* keep = new Named("keep");
  auto* other = new Named("other");
  auto* pending = new Named("pending");
  for (RGUIControl* control : {static_cast<RGUIControl*>(keep), static_cast<RGUIControl*>(other),
                               static_cast<RGUIControl*>(pending)}) {
    control->MutablePressState().tLongPressStart = 100;
    control->MutablePressState().tLastPress = 90;
    control->MutablePressState().iPressTouchCount = 2;
  }
  pending->DeleteLater();
  CancelLongPressExcept(keep);
  EXPECT_EQ(keep->GetPressState().tLongPressStart, 100);
  EXPECT_EQ(keep->GetPressState().tLastPress, 90);
  EXPECT_EQ(keep->GetPressState().iPressTouchCount, 2);
  for (RGUIControl* control :
       {static_cast<RGUIControl*>(other), static_cast<RGUIControl*>(pending)}) {
    EXPECT_EQ(control->GetPressState().tLongPressStart, 0);
    EXPECT_EQ(control->GetPressState().tLastPress, 0);
    EXPECT_EQ(control->GetPressState().iPressTouchCount, 0);
  }
  keep->MutablePressState().tLongPressStart = 5;
  CancelLongPressExcept(nullptr);
  EXPECT_EQ(keep->GetPressState().tLongPressStart, 0);
  delete keep;
  delete other;
}

TEST_F(RegistryTest, ReleasingCapturesClearsTheChainOfOwners) {
  auto root = std::make_unique<Named>("root");
  auto* panel = new Named("panel");
  auto* button = new Named("button");
  root->AddChild(panel);
  panel->AddChild(button);
  for (RGUIControl* control :
       {static_cast<RGUIControl*>(root.get()), static_cast<RGUIControl*>(panel),
        static_cast<RGUIControl*>(button)}) {
    control->bPressed = true;
    control->bHandleCaptured = true;
  }
  SetPressCapture(button);
  ReleaseMouseCapture();
  EXPECT_EQ(GetPressCapture(), nullptr);
  EXPECT_FALSE(root->bPressed || panel->bPressed || button->bPressed);
  EXPECT_TRUE(root->bHandleCaptured);

  SetHandleCapture(panel);
  ReleaseHandleCapture();
  EXPECT_EQ(GetHandleCapture(), nullptr);
  EXPECT_FALSE(root->bHandleCaptured || panel->bHandleCaptured);
  EXPECT_TRUE(button->bHandleCaptured);

  ReleaseMouseCapture();  // nothing captured
  ReleaseHandleCapture();
}

// A press remembers its capture and the capture's owners as live, so the
// next release looks nothing up; a destruction in between ends that, and the
// release reads no destroyed control (the sanitizer build would report it).
TEST_F(RegistryTest, ARememberedCaptureOrOwnerDestroyedBeforeTheReleaseIsNotRead) {
  for (const bool destroyCapture : {true, false}) {
    SCOPED_TRACE(destroyCapture ? "the capture destroyed" : "its owner destroyed");
    auto root = std::make_unique<Named>("root");
    auto* panel = new Named("panel");
    auto* button = new Named("button");
    root->AddChild(panel);
    panel->AddChild(button);
    // Twice, so the release has remembered the owners too.
    for (int i = 0; i < 2; ++i) {
      CapturePress(button);
      EXPECT_TRUE(IsControlLiveRemembered(button));
      EXPECT_TRUE(IsControlLiveRemembered(panel));
      ReleaseMouseCapture();
    }
    root->bPressed = true;
    CapturePress(button);
    if (destroyCapture) {
      delete button;
      EXPECT_FALSE(IsControlLiveRemembered(button));
      ReleaseMouseCapture();
      EXPECT_TRUE(root->bPressed);  // nothing left to release
    } else {
      // The button keeps its old parent pointer to the destroyed panel.
      panel->RemoveChild(button);
      root->RemoveChild(panel);
      delete panel;
      EXPECT_FALSE(IsControlLiveRemembered(panel));
      button->bPressed = true;
      ReleaseMouseCapture();
      EXPECT_FALSE(button->bPressed);
      EXPECT_TRUE(root->bPressed);  // the walk stopped at the destroyed owner
      delete button;
    }
    EXPECT_EQ(GetPressCapture(), nullptr);
    EXPECT_FALSE(IsControlLiveRemembered(nullptr));
  }
}

// A control found alive is remembered (per thread) for the checks that
// follow; queuing it for deletion, destroying it or clearing the
// registries ends that at once, for every type asked and on every thread,
// and a destroyed control is not read (the sanitizer build would report it).
TEST_F(RegistryTest, AControlFoundAliveStopsBeingAliveAtOnceInEveryWay) {
  enum class End { kDeleteLater, kDestroy, kClearRegistries };
  const std::pair<const char*, End> cases[] = {{"queued for deletion", End::kDeleteLater},
                                               {"destroyed", End::kDestroy},
                                               {"registries cleared", End::kClearRegistries}};
  for (const auto& [name, end] : cases) {
    SCOPED_TRACE(name);
    auto root = std::make_unique<Named>("root");
    auto* control = new Named("control", 5);
    root->AddChild(control);
    auto aliveElsewhere = [control](int type) {
      bool alive = true;
      std::thread([&] { alive = IsControlAlive(control, type); }).join();
      return alive;
    };
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(IsControlAlive(control));
      EXPECT_TRUE(IsControlAlive(control, 5));
      EXPECT_FALSE(IsControlAlive(control, 6));
    }
    EXPECT_TRUE(aliveElsewhere(5));
    switch (end) {
      case End::kDeleteLater:
        control->DeleteLater();
        break;
      case End::kDestroy:
        root->RemoveChild(control);
        delete control;
        break;
      case End::kClearRegistries:
        ClearGuiRegistries();
        break;
    }
    EXPECT_FALSE(IsControlAlive(control));
    EXPECT_FALSE(IsControlAlive(control, 5));
    EXPECT_FALSE(aliveElsewhere(5));
    EXPECT_FALSE(aliveElsewhere(kAnyControlType));
    // Cleared registries leave the child to its owner's code.
    if (end == End::kClearRegistries) {
      root->RemoveChild(control);
      delete control;
    }
    root.reset();
    Frame();
  }
}

int g_clearAudio = 0;
int g_clearHandlers = 0;
std::vector<std::string> g_reRegisterSteps;
std::vector<RGUIControl*> g_shared;
void ClearAudio() { ++g_clearAudio; }
void ClearHandlers() { ++g_clearHandlers; }
void BuildShared() { g_reRegisterSteps.push_back("build"); }
std::vector<RGUIControl*> SharedControls() {
  g_reRegisterSteps.push_back("shared");
  return g_shared;
}
void AfterReRegister() { g_reRegisterSteps.push_back("after"); }

// A control is a receiver and a live control on one entry of the live
// table: clearing either registry leaves the other registration as it was,
// and the control's end removes whatever is left.
TEST_F(RegistryTest, TheReceiverAndControlRegistrationsOfAControlAreIndependent) {
  struct Case {
    const char* name;
    void (*clear)();
    bool receiverAfter;
    bool aliveAfter;
  };
  const Case cases[] = {
      {"receivers reset", &RInput::ResetRegistry, false, true},
      {"control registries cleared", &ClearGuiRegistries, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto control = std::make_unique<Named>("control");
    const uint64_t serial = control->GetReceiverSerial();
    const size_t live = GetLiveControlCount();
    c.clear();
    EXPECT_EQ(RInput::GetRegisteredSerial(control.get()), c.receiverAfter ? serial : 0u);
    EXPECT_EQ(IsControlAlive(control.get()), c.aliveAfter);
    EXPECT_EQ(GetLiveControlCount(), c.aliveAfter ? live : 0u);
    const void* address = control.get();
    const size_t left = GetLiveControlCount();
    control.reset();
    EXPECT_FALSE(RInput::IsRegistered(address));
    EXPECT_FALSE(IsControlLive(static_cast<const RGUIControl*>(address)));
    EXPECT_EQ(GetLiveControlCount(), c.aliveAfter ? left - 1 : 0u);
  }
}

TEST_F(RegistryTest, ClearingAndReRegisteringResetTheGlobalState) {
  RGuiHooks::Table hooks;
  hooks.clearAudioPlayers = &ClearAudio;
  hooks.clearScrollDragHandlers = &ClearHandlers;
  hooks.buildSharedTextControls = &BuildShared;
  hooks.getSharedTextControls = &SharedControls;
  hooks.afterReRegister = &AfterReRegister;
  RGuiHooks::Install(hooks);
  g_clearAudio = g_clearHandlers = 0;
  g_reRegisterSteps.clear();

  auto caret = std::make_unique<Named>("caret");
  g_shared = {caret.get(), nullptr};
  SetViewOnlyMode(true);
  SetPressCapture(caret.get());
  SetRightPressCapture(caret.get());
  SetHandleCapture(caret.get());
  ClearGuiRegistries();
  EXPECT_EQ(g_clearAudio, 1);
  EXPECT_EQ(g_clearHandlers, 1);
  EXPECT_EQ(GetLiveControlCount(), 0u);
  EXPECT_FALSE(IsControlAlive(caret.get()));
  EXPECT_EQ(GetPressCapture(), nullptr);

  SetPressCapture(caret.get());
  ReRegisterSharedControls();
  EXPECT_EQ(g_reRegisterSteps, (std::vector<std::string>{"build", "shared", "after"}));
  EXPECT_TRUE(IsControlAlive(caret.get()));
  EXPECT_FALSE(IsViewOnlyMode());
  EXPECT_EQ(GetPressCapture(), nullptr);
  EXPECT_EQ(GetLiveControlCount(), 1u);
  caret.reset();
  g_shared.clear();
}

}  // namespace
