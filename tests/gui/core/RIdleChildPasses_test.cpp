// Passes over idle children are left out: the same random run of presses,
// moves, layout requests, animations, shown and hidden controls and
// children added, removed, moved, reparented and deleted is played on a
// tree whose containers pass over their children every frame and on one
// that leaves idle passes out. After every step both record the same hooks
// (layouts, presses, clicks, long presses) and after every frame the same
// state of every control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RPointerState.h"
#include "render/RAnimation.h"
#include "render/RFont.h"

namespace {

using Journal = std::vector<std::string>;

// What a control of the run may be asked to do from its next layout: work
// handed on to a sibling, or a change of its parent's child list while the
// parent's pass runs.
enum class LayoutAction { kNone, kInvalidateSibling, kAddSibling, kLeaveParent };

struct Trial;

// Records its layouts and gestures; the base tick (no Tick of its own), so
// it counts as idle when the base tick would do nothing. Holds children too:
// the base tick does not tick them.
class Leaf : public TestControl {
 public:
  Leaf(Trial* run, int id) : run(run), id(id) {}
  void Update() override;
  bool OnPress(const RRectF&, float, float, float) override { return Note("P", takes); }
  bool OnClick(const RRectF&, float, float, float) override { return Note("C", true); }
  bool OnLongPress(const RRectF&, float, float, float) override { return Note("L", true); }
  bool Note(const char* what, bool result);
  Trial* run;
  int id;
  bool takes = true;
  LayoutAction action = LayoutAction::kNone;
};

// A container that ticks its children every frame, as the panels do.
class Box : public Leaf {
 public:
  using Leaf::Leaf;
  bool IsTickIdle() const override { return false; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

// A container that ticks its children and is idle when they all are.
class Group : public Leaf {
 public:
  using Leaf::Leaf;
  bool IsTickIdle() const override {
    if (!IsBaseTickIdle()) return false;
    for (int i = 0; i < GetChildCount(); ++i) {
      if (!GetChild(i)->IsTickIdle()) return false;
    }
    return true;
  }
  bool TickIdleFollowsChildren() const override { return true; }
  bool Tick() override {
    const bool result = RGUIControl::Tick();
    TickChildren();
    return result;
  }
};

enum Kind { kLeaf, kBox, kGroup, kButton, kKinds };

struct Trial {
  explicit Trial(uint32_t seed) : random(seed) {}
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool Chance(int percent) { return Pick(100) < percent; }
  // Leaves and buttons mostly; containers that tick every frame rarely.
  Kind AnyKind() {
    const int k = Pick(10);
    return k < 4 ? kLeaf : k < 7 ? kButton : k < 9 ? kGroup : kBox;
  }

  RGUIControl* Make(Kind kind) {
    const int id = nextId++;
    RGUIControl* c = nullptr;
    switch (kind) {
      case kLeaf: c = new Leaf(this, id); break;
      case kBox: c = new Box(this, id); break;
      case kGroup: c = new Group(this, id); break;
      default: {
        auto* b = new RGUIButton(false);
        b->bHighlightOnMouseOverOrPress = Chance(70);
        b->SetToggleStyle(Pick(3));
        c = b;
        break;
      }
    }
    c->SetHiddenInfo(std::u16string(1, static_cast<char16_t>(u'A' + kind)) +
                     std::u16string(1, static_cast<char16_t>(id)));
    c->SetPosition(static_cast<float>(Pick(700)), static_cast<float>(Pick(500)));
    c->SetSize(static_cast<float>(40 + Pick(200)), static_cast<float>(30 + Pick(120)));
    controls.push_back(c);
    return c;
  }
  // A part a button made itself has no name: '?' 0.
  static int IdOf(const RGUIControl* c) {
    return c->GetHiddenInfo().size() == 2 ? c->GetHiddenInfo()[1] : 0;
  }
  static char KindOf(const RGUIControl* c) {
    return c->GetHiddenInfo().size() == 2 ? static_cast<char>(c->GetHiddenInfo()[0]) : '?';
  }
  bool Holds(const RGUIControl* c) const {
    for (const RGUIControl* k : controls) {
      if (k == c) return true;
    }
    return false;
  }
  // Listed by its parent, and that one by its own, up to the root (a
  // removed control keeps naming its old parent).
  bool InTree(const RGUIControl* c) const {
    for (int depth = 0; depth < 64 && c != root; ++depth) {
      if (c->parent == nullptr || !Holds(c->parent) || !c->parent->HasChild(c)) return false;
      c = c->parent;
    }
    return c == root;
  }
  RGUIControl* Any() { return controls[static_cast<size_t>(Pick(int(controls.size())))]; }
  // A control that may take children: the root, a box, a group or a leaf.
  RGUIControl* AnyContainer() {
    for (int tries = 0; tries < 8; ++tries) {
      RGUIControl* c = Any();
      if (KindOf(c) != 'A' + kButton) return c;
    }
    return root;
  }
  // A control other than the root, in the tree or loose.
  RGUIControl* AnyButRoot() {
    RGUIControl* c = Any();
    return c == root ? controls.back() : c;
  }

  std::mt19937 random;
  int nextId = 1;
  Box* root = nullptr;
  std::vector<RGUIControl*> controls;
  Journal journal;
};

bool Leaf::Note(const char* what, bool result) {
  run->journal.push_back(std::string(what) + std::to_string(id));
  return result;
}

void Leaf::Update() {
  Note("U", true);
  const LayoutAction now = action;
  action = LayoutAction::kNone;
  RGUIControl* p = parent;
  if (now != LayoutAction::kNone && p != nullptr && run->Holds(p) && p->HasChild(this)) {
    switch (now) {
      case LayoutAction::kInvalidateSibling:
        if (RGUIControl* s = p->GetChild(run->Pick(p->GetChildCount()))) s->Invalidate();
        break;
      case LayoutAction::kAddSibling:
        p->AddChild(run->Make(kLeaf), run->Pick(p->GetChildCount() + 1));
        break;
      case LayoutAction::kLeaveParent:
        p->RemoveChild(this);
        break;
      case LayoutAction::kNone:
        break;
    }
  }
  RGUIControl::Update();
}

std::string Describe(const RGUIControl* c) {
  std::string s = std::string(1, Trial::KindOf(c)) + std::to_string(Trial::IdOf(c)) + "[";
  for (bool flag : {bool(c->bNeedsLayout), bool(c->bPressed), bool(c->bPointerInside),
                    bool(c->bToggled), bool(c->bVisible), bool(c->bEnabled), bool(c->bDragging),
                    bool(c->bRightPressed), bool(c->bActivated)})
    s += flag ? '1' : '0';
  s += " " + std::to_string(int(c->iRelativeX)) + "," + std::to_string(int(c->iRelativeY)) + " " +
       std::to_string(int(c->iWidth)) + "x" + std::to_string(int(c->iHeight));
  if (Trial::KindOf(c) == 'A' + kButton) {
    auto* b = const_cast<RGUIButton*>(static_cast<const RGUIButton*>(c));
    const RColorRGBA colour = b->Background().cDiffuse;
    s += " a" + std::to_string(b->GetAlpha()) + " " + std::to_string(colour.r) + "," +
         std::to_string(colour.g) + "," + std::to_string(colour.b) + "," +
         std::to_string(colour.a) + " ";
    for (char16_t ch : b->Background().GetAnimationName()) s += static_cast<char>(ch);
    if (colour == b->cHighlightColor) s += " lit";
    if (b->bHighlightOnMouseOverOrPress) s += " hov";
    if (b->bPointerInside) s += " in";
  }
  return s + "]";
}

// Every control of the tree, depth first in child order.
void Snapshot(const RGUIControl* c, int depth, std::string& out) {
  out += std::string(static_cast<size_t>(depth), ' ') + Describe(c) + "\n";
  for (int i = 0; i < c->GetChildCount(); ++i) Snapshot(c->GetChild(i), depth + 1, out);
}

class IdleChildPassesTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    if (RAnimation::FindAnimation(u"GUI/Buttons/Flat") == nullptr) {
      RAnimation::EnumerateAnimations(u"");
    }
    if (RFont::GetFamilies().empty()) {
      RFont::EnumerateFonts(u"");
      RFont::InitFallbackRanges();
    }
  }
  void SetUp() override {
    GuiTest::SetUp();
    previousSkin = RGUIColorManager::GetInstance().GetCurrentSkin().name;
    RGUIColorManager::GetInstance().SetSkin(u"Day");
  }
  void TearDown() override {
    RGUIControl::SetIdleChildPassesSkipped(true);
    app.onEvent = nullptr;
    RGUIColorManager::GetInstance().SetSkin(previousSkin);
    GuiTest::TearDown();
  }

  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }

  // One run from a fresh start: what it recorded, step by step, and how
  // many of its container passes found no child with tick work.
  Journal Play(uint32_t seed, bool skip, int steps, int* idlePasses) {
    ClearGuiRegistriesAtStart();
    RAppClock::SetFrameTime(100000);
    SetActiveTouchCount(1);
    SetLastPointerPosition(0, 0);
    RGUIControl::SetIdleChildPassesSkipped(skip);
    Trial run(seed);
    run.root = static_cast<Box*>(run.Make(kBox));
    run.root->SetPosition(0, 0);
    run.root->SetSize(800, 600);
    app.onEvent = [&run](const RInputEvent& event) {
      run.root->HandleInput(GetScreenRect(), 1.0f, &event, true);
    };
    for (int i = 0; i < 30; ++i) run.AnyContainer()->AddChild(run.Make(run.AnyKind()));

    Journal record;
    *idlePasses = 0;
    auto frame = [&](int64_t ms) {
      AdvanceClock(ms);
      DeleteQueuedControls();
      for (RGUIControl* c : run.controls) {
        if (c->GetChildCount() > 0 && !c->ChildMayHaveTickWork()) ++*idlePasses;
      }
      run.journal.push_back("t");
      run.root->Tick();
      std::string state;
      Snapshot(run.root, 0, state);
      run.journal.push_back(state);
    };
    frame(16);
    for (int step = 0; step < steps; ++step) {
      const int op = run.Pick(30);
      RGUIControl* c = run.AnyButRoot();
      float x = static_cast<float>(run.Pick(900));
      float y = static_cast<float>(run.Pick(650));
      if (op < 3 && run.Chance(70) && run.InTree(c)) {
        // Near a control: on it or just off it.
        const RRectF r = c->GetScreenRect(true, false);
        const int w = std::clamp(static_cast<int>(r.right - r.left), 0, 900);
        const int h = std::clamp(static_cast<int>(r.bottom - r.top), 0, 650);
        x = r.left + static_cast<float>(run.Pick(w + 20) - 10);
        y = r.top + static_cast<float>(run.Pick(h + 20) - 10);
      }
      switch (op) {
        case 0: Push(513, x, y); break;
        case 1: Push(514, x, y); break;
        case 2: Push(512, x, y); break;
        case 3: c->Invalidate(); break;
        case 4: c->InvalidateAll(run.Chance(30)); break;
        case 5: c->SetVisible(run.Chance(60)); break;
        case 6: c->SetEnabled(run.Chance(70), run.Chance(30)); break;
        case 7:
          c->AnimateToPosition(x, y, run.Chance(50) ? 0.0f : float(5 + run.Pick(40)));
          break;
        case 8: run.AnyContainer()->AddChild(run.Make(run.AnyKind())); break;
        case 9:
          if (c->parent != nullptr && run.Holds(c->parent)) c->parent->RemoveChild(c);
          break;
        case 10: {
          // Reparented: out of the old list first (a control left listed
          // in its old parent would be read there after its deletion).
          RGUIControl* to = run.AnyContainer();
          if (c->parent != nullptr && run.Holds(c->parent) && c->parent != to)
            c->parent->RemoveChild(c);
          to->AddChild(c, run.Pick(4) - 1, run.Chance(50));
          break;
        }
        case 11:
          // Gone at the next frame's deletion step, with its children.
          if (c->parent != nullptr && run.Holds(c->parent) && c->parent->HasChild(c)) {
            std::vector<RGUIControl*> gone{c};
            for (size_t i = 0; i < gone.size(); ++i) {
              for (int k = 0; k < gone[i]->GetChildCount(); ++k) gone.push_back(gone[i]->GetChild(k));
            }
            std::erase_if(run.controls, [&](RGUIControl* k) {
              return std::find(gone.begin(), gone.end(), k) != gone.end();
            });
            c->parent->DeleteChild(c);
          }
          break;
        case 12: {
          RGUIControl* p = run.AnyContainer();
          const int n = p->GetChildCount();
          if (n > 1 && run.Chance(50)) {
            p->MoveChild(p->GetChild(run.Pick(n)), run.Pick(n));
          } else if (n > 1) {
            p->SwapChildren(run.Pick(n), run.Pick(n));
          }
          break;
        }
        case 13: {
          RGUIControl* p = run.AnyContainer();
          const int n = p->GetChildCount();
          if (n > 0 && run.Chance(70)) {
            const int first = run.Pick(n);
            p->SetVisibleRange(first, first + run.Pick(n - first));
          } else {
            p->SetVisibleRange(-1, -1);
          }
          break;
        }
        case 14: c->SetToggled(run.Chance(50)); break;
        case 15: c->SetPressed(run.Chance(50)); break;
        case 16: c->CancelPress(); break;
        case 17:
          if (run.KindOf(c) != 'A' + kButton) {
            auto* leaf = static_cast<Leaf*>(c);
            leaf->takes = run.Chance(60);
            leaf->action = LayoutAction(run.Pick(4));
            leaf->Invalidate();
          }
          break;
        default: {
          static const int64_t kSteps[] = {0, 16, 16, 66, 250, 501};
          frame(kSteps[run.Pick(6)]);
          break;
        }
      }
      record.insert(record.end(), run.journal.begin(), run.journal.end());
      run.journal.clear();
      record.push_back("--");
    }
    app.onEvent = nullptr;
    // Loose controls go with the tree.
    for (RGUIControl* c : run.controls) {
      if (c != run.root &&
          (c->parent == nullptr || !run.Holds(c->parent) || !c->parent->HasChild(c)))
        c->DeleteLater();
    }
    run.root->DeleteLater();
    for (int i = 0; i < 8 && GetPendingDeletionCount() > 0; ++i) DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    return record;
  }

  std::u16string previousSkin;
};

TEST_F(IdleChildPassesTest, LeavingIdlePassesOutChangesNoHookAndNoState) {
  int idle = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    int idleFull = 0;
    int idleSkipped = 0;
    const Journal full = Play(seed, false, 600, &idleFull);
    const Journal skipped = Play(seed, true, 600, &idleSkipped);
    ASSERT_EQ(full.size(), skipped.size());
    for (size_t i = 0; i < full.size(); ++i) {
      ASSERT_EQ(full[i], skipped[i]) << "entry " << i;
    }
    idle += idleSkipped;
  }
  // The runs do leave passes out.
  EXPECT_GT(idle, 100);
}

}  // namespace
