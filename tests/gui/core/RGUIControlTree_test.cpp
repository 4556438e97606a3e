/*
 * Pins down how a control tree keeps its child order, parent links and lookups, and how controls
 * enter and leave the shared state around the tree: the activated set, the captures, the top
 * layer, view-only mode and the hook table. The tests build small trees of Probe controls, call
 * the tree or state functions, then read back fields, Probe counters and the global getters.
 * Children() rechecks the links and index lookups whenever it lists a parent. Adding a child hands
 * it to the parent, and removing it hands it back to the test. The fixture restores the hooks and
 * view-only mode, because both are shared between tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

namespace {

// A control that records the hooks the tree and state code call, and lets
// a test choose the answers of a few queries.
class Probe : public TestControl {
 public:
  // The flag is borrowed and written in the destructor, so it has to outlive the control.
  explicit Probe(int type = 0, bool* destroyed = nullptr)
      : TestControl(type), destroyedFlag(destroyed) {}
  ~Probe() override {
    if (destroyedFlag) *destroyedFlag = true;
  }
  bool OnActivated(bool) override {
    // Counts notifications rather than state changes: a silent activation sets bActivated and
    // leaves this counter alone.
    ++activations;
    return true;
  }
  bool OnDeactivated(bool) override {
    ++deactivations;
    return true;
  }
  void InvalidateAll(bool) override { ++invalidateAlls; }
  void ApplySkin() override {
    ++skins;
    // Passing the call on is what carries a skin change below the first level; each Probe forwards
    // to its own children in turn.
    ApplySkinToChildren();
  }
  // Answers from the control's own flag, without asking its parents.
  bool IsShown() const override { return bVisible; }
  int GetSignificance() const override { return significance; }
  bool IsDocumentEditor() const override { return documentEditor; }
  bool CanActivateOutsideModal() const override { return outsideModal; }
  void SetIconColor(const RColorRGBA& colour) override {
    iconColour = colour;
    // The counter tells a skipped call from one that sets the colour already present, which the
    // colour alone could not show.
    ++iconColourSets;
  }
  RColorRGBA GetIconColor() const override { return iconColour; }

  bool* destroyedFlag = nullptr;
  int activations = 0;
  int deactivations = 0;
  int invalidateAlls = 0;
  int skins = 0;
  int significance = 0;
  bool documentEditor = false;
  bool outsideModal = false;
  RColorRGBA iconColour;
  int iconColourSets = 0;
};

// The children in index order, after checking that every child names this
// parent and that the lookups, its parent's and its own, agree.
std::vector<RGUIControl*> Children(const RGUIControl& parent) {
  std::vector<RGUIControl*> children;
  int index = 0;
  for (RGUIControl* child : parent.childList) {
    // EXPECT rather than ASSERT lets the walk go on after a mismatch, so one broken index still
    // yields the whole list for the caller to compare.
    EXPECT_EQ(child->parent, &parent);
    EXPECT_EQ(parent.GetChildIndex(child), index);
    EXPECT_EQ(child->GetIndex(), index);
    EXPECT_EQ(parent.GetChild(index), child);
    children.push_back(child);
    ++index;
  }
  // By now index equals the number of children visited, so this catches a stored count that has
  // drifted from the list.
  EXPECT_EQ(parent.GetChildCount(), index);
  return children;
}

// Fixture for tests that touch shared state. It relies on the base fixture for the common setup
// and adds the saving of the hook table and the reset of view-only mode.
class ControlTreeTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Taken after the base setup, so the saved table includes whatever that setup installed.
    savedHooks = RGuiHooks::Get();
  }
  void TearDown() override {
    // Lifted before the base teardown runs, because view-only mode refuses activation changes
    // outside the top layer.
    SetViewOnlyMode(false);
    RGuiHooks::Reset();
    RGuiHooks::Install(savedHooks);
    GuiTest::TearDown();
  }
  // A root owned by the test with `count` children.
  std::unique_ptr<Probe> MakeRoot(int count, std::vector<RGUIControl*>* children) {
    // The root owns the children it is given, so the pointers handed out through `children` are
    // borrowed and die with the root unless a test removes them first. The list may be null when a
    // test has no use for it.
    auto root = std::make_unique<Probe>();
    for (int i = 0; i < count; ++i) {
      RGUIControl* child = new Probe();
      root->AddChild(child);
      if (children) children->push_back(child);
    }
    return root;
  }
  RGuiHooks::Table savedHooks;
};

TEST_F(ControlTreeTest, ANewControlStartsWithTheTableValuesAndIsRegistered) {
  Probe control;
  EXPECT_TRUE(control.bNeedsRebuild);
  EXPECT_TRUE(control.bNeedsLayout);
  EXPECT_TRUE(control.bVisible);
  EXPECT_TRUE(control.bEnabled);
  EXPECT_TRUE(control.bLongPressEnabled);
  EXPECT_FALSE(control.bActivated);
  EXPECT_EQ(control.contentAlignV, 1);
  // -1 at both ends stands for no visible range.
  EXPECT_EQ(control.GetVisibleFirst(), -1);
  EXPECT_EQ(control.GetVisibleLast(), -1);
  // An unset target is a marker value tested through IsTargetSet, not zero; zero is a valid
  // target.
  EXPECT_FALSE(IsTargetSet(control.RawTargetX()));
  EXPECT_FALSE(IsTargetSet(control.RawTargetHeight()));
  EXPECT_FLOAT_EQ(control.fScreenScale, 1.0f);
  EXPECT_EQ(control.dropShadow, nullptr);
  EXPECT_EQ(control.controlFrame, nullptr);
  EXPECT_TRUE(IsControlAlive(&control, 0));
  // The second argument has to agree with the control's type: this one was built with type 0, so
  // asking for 153 fails although it is alive.
  EXPECT_FALSE(IsControlAlive(&control, 153));
  EXPECT_TRUE(GetAppViews().empty());

  // Construction alone puts a control of type 153 among the app views; the type 0 control above
  // did not get in.
  Probe view(153);
  EXPECT_EQ(GetAppViews(), std::set<RGUIControl*>{&view});
}

TEST_F(ControlTreeTest, AddChildPlacesTheChildAtTheClampedIndex) {
  // Existing children are 0, 1, 2; the new one is 9.
  struct Case {
    // A negative index appends, even INT_MIN, and one past the end is clamped: with three
    // children, 99 gives 3. An index in range pushes later children up, so 2 turns 0, 1, 2 into 0,
    // 1, 9, 2.
    int index;
    int expected;
    std::vector<int> order;
  };
  const Case cases[] = {
      {-1, 3, {0, 1, 2, 9}}, {0, 0, {9, 0, 1, 2}},  {2, 2, {0, 1, 9, 2}},
      {3, 3, {0, 1, 2, 9}},  {99, 3, {0, 1, 2, 9}}, {INT_MIN, 3, {0, 1, 2, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::vector<RGUIControl*> children;
    auto root = MakeRoot(3, &children);
    RGUIControl* added = new Probe();
    // Sets a range first so that its reset is visible. The range holds child indexes, which an
    // insertion may shift, so AddChild has to drop it.
    root->SetVisibleRange(1, 1);
    EXPECT_EQ(root->AddChild(added, c.index), c.expected);
    EXPECT_EQ(root->GetVisibleFirst(), -1);
    std::vector<RGUIControl*> expected;
    for (int id : c.order) expected.push_back(id == 9 ? added : children[id]);
    EXPECT_EQ(Children(*root), expected);
    // Adding it again answers its index and moves nothing.
    EXPECT_EQ(root->AddChild(added, 0), c.expected);
    EXPECT_EQ(Children(*root), expected);
  }
}

TEST_F(ControlTreeTest, AddChildRefusesNullTheControlItselfAndItsOwners) {
  std::vector<RGUIControl*> children;
  auto root = MakeRoot(2, &children);
  RGUIControl* grandchild = new Probe();
  // Gives a chain of three levels, so the refusals below cover both a direct parent and an owner
  // further up.
  ASSERT_EQ(children[0]->AddChild(grandchild), 0);

  EXPECT_EQ(root->AddChild(nullptr), -1);
  EXPECT_EQ(root->AddChild(root.get()), -1);
  EXPECT_EQ(grandchild->AddChild(grandchild), -1);
  // Accepting this would close a loop, with children[0] owning the grandchild and the grandchild
  // owning children[0]; walks up the parents and recursive deletion would then have no end.
  EXPECT_EQ(grandchild->AddChild(children[0]), -1);
  EXPECT_EQ(grandchild->AddChild(root.get()), -1);
  // A refused call must leave nothing half done: both child lists are as before and the root has
  // not gained a parent.
  EXPECT_EQ(Children(*root), children);
  EXPECT_EQ(Children(*children[0]), std::vector<RGUIControl*>{grandchild});
  EXPECT_EQ(root->parent, nullptr);

  // A removed child keeps its old parent pointer, but that control no
  // longer owns it: it may become the child's child.
  auto former = std::make_unique<Probe>();
  auto removed = std::make_unique<Probe>();
  ASSERT_EQ(former->AddChild(removed.get()), 0);
  ASSERT_TRUE(former->RemoveChild(removed.get()));
  EXPECT_EQ(removed->parent, former.get());
  EXPECT_EQ(removed->GetIndex(), -1);
  // The owner check therefore has to confirm real membership and not just follow parent pointers;
  // following them alone would find `former` above `removed` and refuse.
  EXPECT_EQ(removed->AddChild(former.get()), 0);
  former.release();  // owned by `removed` now
}

TEST_F(ControlTreeTest, RemoveChildClosesTheGap) {
  std::vector<RGUIControl*> children;
  auto root = MakeRoot(4, &children);
  // RemoveChild does not delete, so the test takes over ownership of the child here.
  std::unique_ptr<RGUIControl> removed(children[1]);

  EXPECT_TRUE(root->RemoveChild(removed.get()));
  EXPECT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(Children(*root), (std::vector<RGUIControl*>{children[0], children[2], children[3]}));
  // The child at index 3 moves down to 2 once index 1 is gone, and its own lookup has to follow.
  EXPECT_EQ(children[3]->GetIndex(), 2);
  EXPECT_EQ(removed->parent, root.get());
  // The parent pointer still names root, yet the second removal fails: membership is decided by
  // the child list.
  EXPECT_FALSE(root->RemoveChild(removed.get()));
  EXPECT_FALSE(root->RemoveChild(nullptr));
  EXPECT_EQ(root->GetChildCount(), 3);
}

TEST_F(ControlTreeTest, MoveChildShiftsTheChildrenBetweenBothPlaces) {
  struct Case {
    int from;
    // The index the child has after the move. From 0 to 2, children 1 and 2 each step down one
    // place, giving 1, 2, 0, 3.
    int to;
    bool moved;
    std::vector<int> order;
  };
  const Case cases[] = {
      {0, 2, true, {1, 2, 0, 3}},   {3, 0, true, {3, 0, 1, 2}},  {1, 3, true, {0, 2, 3, 1}},
      {2, 1, true, {0, 2, 1, 3}},   {1, 1, false, {0, 1, 2, 3}}, {1, 4, false, {0, 1, 2, 3}},
      {1, -1, false, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    std::vector<RGUIControl*> children;
    auto root = MakeRoot(4, &children);
    EXPECT_EQ(root->MoveChild(children[c.from], c.to), c.moved);
    std::vector<RGUIControl*> expected;
    for (int id : c.order) expected.push_back(children[id]);
    EXPECT_EQ(Children(*root), expected);
  }
  std::vector<RGUIControl*> children;
  auto root = MakeRoot(2, &children);
  Probe stranger;
  EXPECT_FALSE(root->MoveChild(nullptr, 0));
  // A control that is not a child of root is refused and the order stays.
  EXPECT_FALSE(root->MoveChild(&stranger, 0));
  EXPECT_EQ(Children(*root), children);
}

TEST_F(ControlTreeTest, BringChildToFrontSwapsWithTheLastChild) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(4, &c);
  EXPECT_TRUE(root->BringChildToFront(c[1]));
  // The two controls trade places and those between stay put. Moving c[1] to the end with
  // MoveChild would have given 0, 2, 3, 1 instead.
  EXPECT_EQ(Children(*root), (std::vector<RGUIControl*>{c[0], c[3], c[2], c[1]}));
  EXPECT_FALSE(root->BringChildToFront(c[1]));  // already on top
  Probe stranger;
  EXPECT_FALSE(root->BringChildToFront(&stranger));

  root->SwapChildren(0, 3);
  EXPECT_EQ(Children(*root), (std::vector<RGUIControl*>{c[1], c[3], c[2], c[0]}));
  // One index out of range is enough to make the whole swap do nothing.
  root->SwapChildren(0, 4);
  root->SwapChildren(-1, 2);
  EXPECT_EQ(Children(*root), (std::vector<RGUIControl*>{c[1], c[3], c[2], c[0]}));

  std::vector<RGUIControl*> single;
  auto lone = MakeRoot(1, &single);
  // An only child is already the last one, so there is nothing to swap.
  EXPECT_FALSE(lone->BringChildToFront(single[0]));
}

TEST_F(ControlTreeTest, LookupsOutOfRangeAnswerNothing) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(3, &c);
  Probe stranger;
  EXPECT_EQ(root->GetChild(-1), nullptr);
  EXPECT_EQ(root->GetChild(3), nullptr);
  EXPECT_EQ(root->GetChild(1), c[1]);
  EXPECT_EQ(root->GetChildIndex(&stranger), -1);
  EXPECT_EQ(root->GetChildIndex(nullptr), -1);
  EXPECT_EQ(root->GetChildIndex(c[2]), 2);
  EXPECT_EQ(root->GetLastChild(), c[2]);
  EXPECT_EQ(stranger.GetLastChild(), nullptr);
  EXPECT_EQ(c[1]->GetIndex(), 1);
  // A control without a parent has no index, the same answer as for a stranger.
  EXPECT_EQ(root->GetIndex(), -1);
  EXPECT_FALSE(root->HasChild(&stranger));
  // Nothing was inserted by the failed lookups.
  EXPECT_EQ(Children(*root), c);
}

TEST_F(ControlTreeTest, AttachedChildrenFollowTheirRelationship) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(3, &c);
  RGUIControl* attached = new Probe();
  // Set before the child is added, so AddChild itself has to enter it in the attached set.
  attached->parentRelationship = 1;
  ASSERT_EQ(root->AddChild(attached), 3);
  EXPECT_EQ(root->GetAttachedControls(), std::set<RGUIControl*>{attached});

  // Moving, or adding it again with detaching, keeps it attached.
  EXPECT_TRUE(root->MoveChild(attached, 0));
  // The answer is 0 because the move above put the child first; adding it again reports that place
  // and ignores the -1.
  EXPECT_EQ(root->AddChild(attached, -1, true), 0);
  EXPECT_EQ(root->GetAttachedControls(), std::set<RGUIControl*>{attached});

  // Relationship 0 takes the child out of its parent's attached set and 1 puts it back, while it
  // stays a child throughout.
  attached->ApplyParentRelationship(0);
  EXPECT_TRUE(root->GetAttachedControls().empty());
  attached->ApplyParentRelationship(1);
  EXPECT_EQ(root->GetAttachedControls().size(), 1u);
  attached->RemoveFromParentAttached();
  EXPECT_TRUE(root->GetAttachedControls().empty());
  attached->ApplyParentRelationship(1);

  // Removed without detaching, it still leaves the attached set: the entry
  // would outlive the control.
  std::unique_ptr<RGUIControl> removed(attached);
  EXPECT_TRUE(root->RemoveChild(attached, false));
  EXPECT_TRUE(root->GetAttachedControls().empty());
  // A control its parent no longer owns does not join its attached set.
  removed->ApplyParentRelationship(1);
  EXPECT_TRUE(root->GetAttachedControls().empty());
}

TEST_F(ControlTreeTest, ActivatingOneControlDeactivatesTheOthers) {
  Probe a;
  Probe b;
  Probe keep;
  ActivateControl(&a);
  EXPECT_TRUE(a.bActivated);
  EXPECT_EQ(a.activations, 1);
  EXPECT_EQ(GetActivatedControl(), &a);

  // The second argument names a control to spare; null spares none, so a is deactivated and
  // notified.
  EXPECT_TRUE(b.SetActivated(true, nullptr, true, true));
  EXPECT_FALSE(a.bActivated);
  EXPECT_EQ(a.deactivations, 1);
  EXPECT_EQ(GetActivatedControl(), &b);
  EXPECT_EQ(GetActivatedControls(), std::set<RGUIControl*>{&b});

  // Activating an activated control notifies nothing.
  EXPECT_TRUE(b.SetActivated(true, nullptr, true, true));
  EXPECT_EQ(b.activations, 1);

  // keep survives the activation of another control.
  // Without notification the others are deactivated silently.
  keep.SetActivated(true, nullptr, false, false);
  EXPECT_FALSE(b.bActivated);
  EXPECT_EQ(b.deactivations, 0);
  a.SetActivated(true, &keep, true, true);
  EXPECT_TRUE(keep.bActivated);
  EXPECT_EQ(GetActivatedControls(), (std::set<RGUIControl*>{&a, &keep}));
  // Deactivating keep leaves a as the activated control.
  keep.SetActivated(false, nullptr, true, true);
  // With two controls activated, removing one has to leave the current one pointing at a control
  // that is still in the set.
  EXPECT_EQ(GetActivatedControl(), &a);

  DeactivateOtherControls(nullptr, false, true);
  EXPECT_TRUE(GetActivatedControls().empty());
  EXPECT_EQ(GetActivatedControl(), nullptr);
  // The count of 1 dates from when b took over; this last deactivation was silent.
  EXPECT_EQ(a.deactivations, 1);  // without notification
}

TEST_F(ControlTreeTest, ViewOnlyModeAllowsActivationOnlyInsideTheTopLayer) {
  auto dialog = std::make_unique<Probe>();
  RGUIControl* item = new Probe();
  dialog->AddChild(item);
  AddToTopLayer(dialog.get());
  // AddToTopLayer is followed by the queue step before the dialog is relied on as part of the top
  // layer.
  ProcessTopLayerQueue();
  Probe outside;
  Probe allowed;
  allowed.outsideModal = true;

  SetViewOnlyMode(true);
  EXPECT_FALSE(outside.SetActivated(true, nullptr, true, true));
  EXPECT_FALSE(outside.bActivated);
  EXPECT_EQ(outside.activations, 0);
  // The item was never put in the top layer itself; having the dialog as its parent is enough.
  EXPECT_TRUE(item->SetActivated(true, nullptr, true, true));
  EXPECT_TRUE(item->bActivated);
  EXPECT_TRUE(allowed.SetActivated(true, nullptr, true, true));

  // Deactivation is restricted too.
  SetViewOnlyMode(false);
  EXPECT_TRUE(outside.SetActivated(true, nullptr, true, true));
  SetViewOnlyMode(true);
  EXPECT_FALSE(outside.SetActivated(false, nullptr, true, true));
  EXPECT_TRUE(outside.bActivated);
}

TEST_F(ControlTreeTest, ADestroyedControlIsNoLongerActivatedEvenInViewOnlyMode) {
  auto control = std::make_unique<Probe>();
  ActivateControl(control.get());
  SetViewOnlyMode(true);
  // Destruction has to clear the activation even though an ordinary deactivation is refused in
  // this mode; otherwise the set would keep a dangling pointer.
  control.reset();
  EXPECT_EQ(GetActivatedControl(), nullptr);
  EXPECT_TRUE(GetActivatedControls().empty());
}

TEST_F(ControlTreeTest, HidingAnActivatedControlDeactivatesAndNotifiesIt) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(2, &c);
  auto* first = static_cast<Probe*>(c[0]);
  // The shadow and frame sprites are not children, so SetVisible has to hide them in a step of its
  // own.
  root->AddDropShadow();
  root->SetControlFrame(0, 0, 0, 0, 255, RColorRGBA(255, 255, 255), u"");
  ActivateControl(root.get());

  root->SetVisible(false);
  EXPECT_FALSE(root->bVisible);
  EXPECT_FALSE(root->bActivated);
  EXPECT_EQ(root->deactivations, 1);
  EXPECT_EQ(GetActivatedControl(), nullptr);
  EXPECT_FALSE(first->bVisible);
  EXPECT_FALSE(root->dropShadow->sprite->IsVisible());
  EXPECT_FALSE(root->controlFrame->sprite->IsVisible());

  // Hiding it again only hides its sprites again.
  root->dropShadow->sprite->SetVisible(true);
  root->controlFrame->sprite->SetVisible(true);
  // Set by hand behind the parent's back: if it is still true afterwards, the repeated hide did
  // not walk the children.
  first->bVisible = true;
  root->SetVisible(false);
  EXPECT_FALSE(root->dropShadow->sprite->IsVisible());
  EXPECT_FALSE(root->controlFrame->sprite->IsVisible());
  EXPECT_TRUE(first->bVisible);
  EXPECT_EQ(root->deactivations, 1);

  root->SetVisible(true);
  EXPECT_TRUE(root->bVisible);
  EXPECT_TRUE(static_cast<Probe*>(c[1])->bVisible);
  // Showing brings the children back but not the activation lost by hiding.
  EXPECT_FALSE(root->bActivated);
}

TEST_F(ControlTreeTest, CopyFromCopiesTheSharedPropertiesAndPositionTargetsOnly) {
  Probe receiver;
  Probe source(7);
  source.iWidth = 120;
  source.iHeight = 40;
  source.iRelativeX = 10;
  source.iRelativeY = 20;
  // In the middle of a move and a resize.
  source.SetRawTargetX(300);
  source.SetRawTargetY(310);
  source.SetRawTargetWidth(500);
  source.SetRawTargetHeight(90);
  source.SetAnimationSpeed(4);
  source.SetAnimationStart(1234);
  source.SetControlMargins({1, 2, 3, 4});
  source.SetRegisterClickMargins({5, 6, 7, 8});
  source.bEnabled = false;
  source.bVisible = false;
  source.bToggled = true;
  source.toggleStyle = 2;
  source.contentAlignH = 2;
  source.contentAlignV = 0;
  source.fScreenScale = 0.5f;
  source.bKeepMouseDownAfterLongPress = true;
  source.bLongPressEnabled = false;
  source.SetHiddenInfo(u"tag");
  source.sCurrentResource = u"GUI/Buttons/Flat";
  source.bLoadedFromXml = true;
  source.commandReceiver = &receiver;
  // A new control starts with true, so false in the copy proves the value was taken over.
  source.bNeedsRebuild = false;
  ActivateControl(&source);
  source.AddDropShadow();
  source.dropShadow->bOn = true;
  source.SetControlFrame(3, 4, 5, 12, 180, RColorRGBA(10, 20, 30), u"");

  Probe copy(5);
  copy.CopyFrom(&source);
  // The type stays as constructed; CopyFrom does not turn the receiver into the source's kind.
  EXPECT_EQ(copy.ctControlType, 5);
  EXPECT_FLOAT_EQ(copy.iWidth, 120);
  EXPECT_FLOAT_EQ(copy.iRelativeY, 20);
  EXPECT_FLOAT_EQ(copy.RawTargetX(), 300);
  EXPECT_FLOAT_EQ(copy.RawTargetY(), 310);
  // The copy takes on the move, towards 300, 310 with the same speed and start, but not the
  // resize: it has width 120 and no target of 500.
  EXPECT_FALSE(IsTargetSet(copy.RawTargetWidth()));
  EXPECT_FALSE(IsTargetSet(copy.RawTargetHeight()));
  EXPECT_FLOAT_EQ(copy.GetAnimationSpeed(), 4);
  EXPECT_EQ(copy.GetAnimationStart(), 1234);
  EXPECT_EQ(copy.GetControlMargins(), (RRectF{1, 2, 3, 4}));
  EXPECT_EQ(copy.GetRegisterClickMargins(), (RRectF{5, 6, 7, 8}));
  EXPECT_FALSE(copy.bEnabled);
  EXPECT_FALSE(copy.bVisible);
  EXPECT_TRUE(copy.bToggled);
  EXPECT_EQ(copy.toggleStyle, 2);
  EXPECT_EQ(copy.contentAlignH, 2);
  EXPECT_EQ(copy.contentAlignV, 0);
  EXPECT_FLOAT_EQ(copy.fScreenScale, 0.5f);
  EXPECT_TRUE(copy.bKeepMouseDownAfterLongPress);
  EXPECT_FALSE(copy.bLongPressEnabled);
  EXPECT_FALSE(copy.bNeedsRebuild);
  EXPECT_EQ(copy.GetHiddenInfo(), u"tag");
  EXPECT_EQ(copy.commandReceiver, &receiver);
  EXPECT_TRUE(copy.sCurrentResource.empty());
  EXPECT_FALSE(copy.bLoadedFromXml);
  // The activation goes through SetActivated, so the source lost it.
  EXPECT_TRUE(copy.bActivated);
  EXPECT_EQ(copy.activations, 1);
  EXPECT_FALSE(source.bActivated);

  ASSERT_NE(copy.dropShadow, nullptr);
  // The copy gets parts of its own that name it as owner; sharing the source's would leave them
  // pointing at the wrong control.
  EXPECT_EQ(copy.dropShadow->owner, &copy);
  EXPECT_TRUE(copy.dropShadow->bOn);
  EXPECT_EQ(copy.dropShadow->sprite->cLineColor, RColorRGBA(100, 100, 100, 200));
  ASSERT_NE(copy.controlFrame, nullptr);
  EXPECT_EQ(copy.controlFrame->owner, &copy);
  EXPECT_FLOAT_EQ(copy.controlFrame->fOffsetX, 3);
  EXPECT_FLOAT_EQ(copy.controlFrame->fOffsetY, 4);
  EXPECT_FLOAT_EQ(copy.controlFrame->fMargin, 5);
  EXPECT_FLOAT_EQ(copy.controlFrame->sprite->fCornerSize, 12);
  EXPECT_FALSE(copy.controlFrame->sprite->bPieceShown[4]);

  // Both with parts: they stay as they are; the other without: removed.
  RGUIDropShadow* kept = copy.dropShadow.get();
  copy.CopyFrom(&source);
  // Copying again keeps the same shadow object, so pointers to it stay valid.
  EXPECT_EQ(copy.dropShadow.get(), kept);
  Probe plain;
  copy.CopyFrom(&plain);
  EXPECT_EQ(copy.dropShadow, nullptr);
  EXPECT_EQ(copy.controlFrame, nullptr);
  copy.CopyFrom(&copy);  // itself: nothing happens
  // True came from `plain`, so copying from itself has left the state alone.
  EXPECT_TRUE(copy.bVisible);
}

TEST_F(ControlTreeTest, ShadowAndFrameAreConfiguredOnce) {
  Probe control;
  control.AddDropShadow();
  ASSERT_NE(control.dropShadow, nullptr);
  RGUIDropShadow* shadow = control.dropShadow.get();
  EXPECT_EQ(shadow->owner, &control);
  EXPECT_EQ(shadow->sprite->cLineColor, RColorRGBA(100, 100, 100, 200));
  EXPECT_EQ(shadow->sprite->GetAlpha(), 200);
  control.AddDropShadow();
  EXPECT_EQ(control.dropShadow.get(), shadow);

  // The alpha argument wins over the one in the resource name: the sprite ends with 128, not 90.
  control.SetControlFrame(2, 3, 6, 16, 128, RColorRGBA(40, 50, 60), u"GUI/Frames/Panel?ALPHA=90");
  ASSERT_NE(control.controlFrame, nullptr);
  RGUIControlFrame* frame = control.controlFrame.get();
  EXPECT_EQ(frame->owner, &control);
  EXPECT_FLOAT_EQ(frame->fOffsetX, 2);
  EXPECT_FLOAT_EQ(frame->fOffsetY, 3);
  EXPECT_FLOAT_EQ(frame->fMargin, 6);
  EXPECT_FLOAT_EQ(frame->sprite->GetCornerSize(), 16);
  EXPECT_EQ(frame->sprite->GetAlpha(), 128);
  EXPECT_EQ(frame->sprite->cDiffuse.r, 40);
  EXPECT_EQ(frame->sprite->cDiffuse.b, 60);
  for (int i = 0; i < RSprite9PcComposite::kPieceCount; ++i) {
    // Piece 4 is the one that stays hidden; the others are shown.
    EXPECT_EQ(frame->sprite->bPieceShown[i], i != 4) << i;
  }
  control.SetControlFrame(1, 1, 1, 8, 255, RColorRGBA(0, 0, 0), u"Frame");
  EXPECT_EQ(control.controlFrame.get(), frame);
  // A second call reuses the frame object but overwrites its settings, here the margin from 6 to
  // 1, whereas a second AddDropShadow leaves the shadow as it was.
  EXPECT_FLOAT_EQ(frame->fMargin, 1);
  EXPECT_FALSE(frame->sprite->bPieceShown[4]);
}

TEST_F(ControlTreeTest, ToggleAndCancelPress) {
  Probe control;
  Probe other;
  control.SetToggled(true);
  EXPECT_TRUE(control.bToggled);
  control.bPressed = control.bRightPressed = true;
  SetPressCapture(&other);
  control.CancelPress();
  EXPECT_FALSE(control.bPressed || control.bToggled || control.bRightPressed);
  // The capture is released only if it names the control being cancelled, so cancelling one press
  // cannot drop another control's.
  EXPECT_EQ(GetPressCapture(), &other);  // names another control
  SetPressCapture(&control);
  control.CancelPress();
  EXPECT_EQ(GetPressCapture(), nullptr);
}

TEST_F(ControlTreeTest, ChildQueriesLookAtTheDirectChildren) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(3, &c);
  for (RGUIControl* child : c) child->bVisible = false;
  EXPECT_FALSE(root->HasShownChild());
  c[2]->bVisible = true;
  EXPECT_TRUE(root->HasShownChild());

  // Animating: a visible child with a target, or deeper with bDeep.
  EXPECT_FALSE(root->HasAnimatingChildren(true));
  c[0]->SetRawTargetWidth(50);  // hidden
  EXPECT_FALSE(root->HasAnimatingChildren(false));
  c[0]->bVisible = true;
  EXPECT_TRUE(root->HasAnimatingChildren(false));
  // Targets are compared with a tolerance, so a value this close to kNoTarget counts as unset.
  c[0]->SetRawTargetWidth(kNoTarget + 1e-7f);
  EXPECT_FALSE(root->HasAnimatingChildren(false));
  Probe* deep = new Probe();
  c[2]->AddChild(deep);
  // Zero is a real target, so this child counts as animating. It is found through c[2], which was
  // made visible above.
  deep->SetRawTargetY(0);
  EXPECT_FALSE(root->HasAnimatingChildren(false));
  EXPECT_TRUE(root->HasAnimatingChildren(true));

  // The main text child: type 42 with significance 1.
  Probe* text = new Probe(42);
  Probe* mainText = new Probe(42);
  mainText->significance = 1;
  root->AddChild(text);
  root->AddChild(mainText);
  EXPECT_EQ(root->GetMainTextChild(), mainText);
  EXPECT_EQ(c[0]->GetMainTextChild(), nullptr);
}

// Builds the folder from the editor it is given, so the result also shows which editor the hook
// received: "doc" gives "doc/cache".
std::u16string CacheFolderOf(RGUIControl* editor) {
  return editor->GetHiddenInfo() + u"/cache";
}

TEST_F(ControlTreeTest, TheDocumentEditorIsTheNearestAliveOwner) {
  auto editor = std::make_unique<Probe>();
  editor->documentEditor = true;
  editor->SetHiddenInfo(u"doc");
  Probe* panel = new Probe();
  Probe* node = new Probe();
  editor->AddChild(panel);
  panel->AddChild(node);

  EXPECT_EQ(node->FindDocumentEditor(), editor.get());
  // The search starts at the parent, so an editor does not find itself.
  EXPECT_EQ(editor->FindDocumentEditor(), nullptr);
  EXPECT_TRUE(node->GetDocumentCacheFolder().empty());  // no hook
  RGuiHooks::Table hooks;
  hooks.getDocumentCacheFolder = &CacheFolderOf;
  RGuiHooks::Install(hooks);
  EXPECT_EQ(node->GetDocumentCacheFolder(), u"doc/cache");

  // The walk ends at an owner that is pending deletion.
  panel->DeleteLater();
  EXPECT_EQ(node->FindDocumentEditor(), nullptr);
  EXPECT_TRUE(node->GetDocumentCacheFolder().empty());
}

TEST_F(ControlTreeTest, BroadcastHelpersReachTheirControls) {
  std::vector<RGUIControl*> c;
  auto root = MakeRoot(2, &c);
  Probe* grandchild = new Probe();
  c[0]->AddChild(grandchild);
  Probe receiver;

  root->SetCommandReceiver(&receiver, true);
  EXPECT_EQ(root->commandReceiver, &receiver);
  EXPECT_EQ(c[1]->commandReceiver, &receiver);
  // The flag reaches the direct children and goes no deeper.
  EXPECT_EQ(grandchild->commandReceiver, nullptr);

  // Runs upwards from the grandchild through c[0] to the root; the sibling c[1] is off that path
  // and stays untouched.
  grandchild->InvalidateWithParents();
  EXPECT_EQ(grandchild->invalidateAlls, 1);
  EXPECT_EQ(static_cast<Probe*>(c[0])->invalidateAlls, 1);
  EXPECT_EQ(root->invalidateAlls, 1);
  EXPECT_EQ(static_cast<Probe*>(c[1])->invalidateAlls, 0);

  root->ApplySkin();
  EXPECT_EQ(grandchild->skins, 1);
  EXPECT_EQ(static_cast<Probe*>(c[1])->skins, 1);

  auto* second = static_cast<Probe*>(c[1]);
  // Written straight to the field so the counter stays at 0; setting the same colour through the
  // root must then be skipped.
  second->iconColour = RColorRGBA(1, 2, 3);
  root->SetChildIconColor(1, RColorRGBA(1, 2, 3));
  EXPECT_EQ(second->iconColourSets, 0);
  root->SetChildIconColor(1, RColorRGBA(9, 9, 9));
  EXPECT_EQ(second->iconColour, RColorRGBA(9, 9, 9));
  // An index without a child is ignored rather than treated as an error.
  root->SetChildIconColor(5, RColorRGBA(9, 9, 9));  // no such child

  root->SetCurrentResource(u"GUI/Buttons/Flat");
  EXPECT_EQ(root->sCurrentResource, u"GUI/Buttons/Flat");
}

RRectF g_anchorRect;
float g_anchorScale = 0;
// The hook is a free function, so it records into globals; the test resets the counter before use.
int g_anchorCalls = 0;
void RecordAnchor(const RRectF& rect, float scale) {
  g_anchorRect = rect;
  g_anchorScale = scale;
  ++g_anchorCalls;
}

TEST_F(ControlTreeTest, TheTextEditAnchorFollowsOnlyAnActivatedParent) {
  g_anchorCalls = 0;
  RGuiHooks::Table hooks;
  hooks.setTextEditAnchor = &RecordAnchor;
  RGuiHooks::Install(hooks);
  std::vector<RGUIControl*> c;
  auto editor = MakeRoot(1, &c);
  c[0]->rTargetScreenRect = {10, 20, 30, 40};
  c[0]->fScreenScale = 2;

  // The parent exists but is not activated, so the hook is not called and the answer is false.
  EXPECT_FALSE(c[0]->UpdateTextEditAnchor());
  EXPECT_EQ(g_anchorCalls, 0);
  Probe orphan;
  EXPECT_FALSE(orphan.UpdateTextEditAnchor());
  // Activating the parent is what matters; the child passes its own screen rectangle and scale to
  // the hook.
  ActivateControl(editor.get());
  EXPECT_TRUE(c[0]->UpdateTextEditAnchor());
  EXPECT_EQ(g_anchorCalls, 1);
  EXPECT_EQ(g_anchorRect, (RRectF{10, 20, 30, 40}));
  EXPECT_FLOAT_EQ(g_anchorScale, 2);
}

TEST_F(ControlTreeTest, DestroyingAControlDeletesItsLiveChildrenAndLeavesTheRegistries) {
  bool liveChildGone = false;
  bool pendingChildGone = false;
  bool grandchildGone = false;
  auto root = std::make_unique<Probe>();
  Probe* live = new Probe(0, &liveChildGone);
  Probe* pending = new Probe(0, &pendingChildGone);
  root->AddChild(live);
  root->AddChild(pending);
  live->AddChild(new Probe(0, &grandchildGone));
  // From here the deletion queue is responsible for this child. If the root deleted it too, the
  // queue would be left with a dangling pointer.
  pending->DeleteLater();

  // Enters the root in each of these registries, so that any one the destructor failed to clear
  // would still name it below.
  SetPressCapture(root.get());
  SetRightPressCapture(root.get());
  SetHandleCapture(root.get());
  SetLastPressedControl(root.get());
  SetLastClickedControl(root.get());
  AddToTopLayer(root.get());
  ProcessTopLayerQueue();
  ASSERT_TRUE(IsInTopLayer(root.get()));
  ActivateControl(root.get());
  // Kept as a plain address for the liveness lookup after the reset; it must not be dereferenced
  // then.
  const RGUIControl* address = root.get();

  root.reset();
  EXPECT_TRUE(liveChildGone);
  EXPECT_TRUE(grandchildGone);
  EXPECT_FALSE(pendingChildGone);
  EXPECT_FALSE(IsControlLive(address));
  EXPECT_EQ(GetPressCapture(), nullptr);
  EXPECT_EQ(GetRightPressCapture(), nullptr);
  EXPECT_EQ(GetHandleCapture(), nullptr);
  EXPECT_EQ(GetLastPressedControl(), nullptr);
  EXPECT_EQ(GetLastClickedControl(), nullptr);
  EXPECT_EQ(GetTopLayerCount(), 0);
  EXPECT_EQ(GetActivatedControl(), nullptr);
  // The pending child goes at the step and no longer names the destroyed
  // parent.
  EXPECT_TRUE(IsControlLive(pending));
  EXPECT_EQ(pending->parent, nullptr);
  DeleteQueuedControls();
  EXPECT_TRUE(pendingChildGone);
  // The count covers the whole tree, so a child left behind by either deletion path would show up
  // here.
  EXPECT_EQ(GetLiveControlCount(), 0u);
}

}  // namespace
