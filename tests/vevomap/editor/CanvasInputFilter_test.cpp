// The map canvas offers a record only to the children near its point and
// to the busy ones. Random maps take random sequences of presses, drags,
// hovers, long presses, double taps, wheels, right clicks, keys, undo and
// redo through the input ring; every record the filter narrows is first
// offered to each child it left out, as the canvas without a filter would
// offer it, and that child must answer no and change nothing: not its own
// marks or those of anything inside it, not the editor's selection, tool
// bars or history, the captures, the activated texts or the drag. So the
// filtered canvas ends every record as the unfiltered one would. A spy
// child shows which records reach a far child.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "StructureTestSupport.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RGLCaps.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/editor/RVevoMapCanvasInputFilter.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapDragState.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

using Filter = RVevoMapCanvasInputFilter;

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Where a control sits: its index under each ancestor up to the editor
// ("E") or the top ("T"); "t<type>" for a control its parent holds
// outside the child list (a badge, an attached bar).
std::string Path(const RGUIControl* control, const RGUIControl* editor) {
  if (control == nullptr) return "-";
  if (!IsControlAlive(control)) return "dead";
  std::string path;
  for (int depth = 0; control != nullptr && depth < 40; ++depth) {
    if (control == editor) return "E" + path;
    const RGUIControl* parent = control->GetParent();
    if (parent == nullptr || !IsControlAlive(parent)) return "T" + path;
    const int at = parent->childList.IndexOf(control);
    path = "/" + (at >= 0 ? std::to_string(at) : "t" + std::to_string(control->ctControlType)) +
           path;
    control = parent;
  }
  return "?" + path;
}

class CanvasInputFilterTest : public StructureTest {
 public:
  void SetUp() override {
    StructureTest::SetUp();
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    InstallGuiContent();
    RVevoMapDragState::Reset();
    Filter::SetEnabled(true);
  }
  void TearDown() override {
    Filter::SetEnabled(true);
    RVevoMapDragState::Reset();
    RGLCaps::SetQuitting(false);
    StructureTest::TearDown();
  }

  // A frame as the application runs it: the editor's step and the nodes'
  // ticks (their long presses and content layout).
  void Frame() {
    Frames(1);
    for (int n = 0; n < canvas->GetChildCount(); ++n) {
      RGUIControl* c = canvas->GetChild(n);
      if (c && c->ctControlType == RGUIVevoMapNode::kType) c->Tick();
    }
  }
  void PushRecord(uint32_t message, float x, float y, int pointers, uint32_t param = 0) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.uParam = param;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.iPointerCount = pointers;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Char(char16_t c) {
    RInputEvent event;
    event.uMessage = 258;
    event.uParam = c;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }

  std::vector<RGUIVevoMapNode*> Nodes() const {
    std::vector<RGUIVevoMapNode*> nodes;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (IsControlAlive(child, RGUIVevoMapNode::kType) && child->bVisible &&
          !IsControlPendingDeletion(child))
        nodes.push_back(static_cast<RGUIVevoMapNode*>(child));
    }
    return nodes;
  }
  std::vector<RGUIVevoMapConnection*> Lines() const {
    std::vector<RGUIVevoMapConnection*> lines;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (IsControlAlive(child, RGUIVevoMapConnection::kType) && child->bVisible &&
          static_cast<RGUIVevoMapConnection*>(child)->pathState)
        lines.push_back(static_cast<RGUIVevoMapConnection*>(child));
    }
    return lines;
  }

  // A small map: two or three trees with titles, a second text in some
  // nodes, a node with notes, a collapsed branch, a cross-link, a labelled
  // line.
  void BuildMap(std::mt19937& rng) {
    const int count = 2 + static_cast<int>(rng() % 2);
    for (int t = 0; t < count; ++t) {
      RGUIVevoMapNode* top =
          Tree(60.0f + 420 * t, 60.0f + 90 * (t % 2), 2 + static_cast<int>(rng() % 3),
               static_cast<int>(rng() % 2), 0);
      if (RGUIVevoMapNode* sub = top->GetSubNode(0)) Titled(u"Leaf", sub);
    }
    std::vector<RGUIVevoMapNode*> nodes = Nodes();
    for (int i = 0; i < 3; ++i) {
      auto* box = static_cast<RGUIEditTextMultiline*>(RGUIEditTextMultiline::Create(true));
      box->SetText(u"Body text");
      box->SetSignificance(3);
      RVevoMapNodeGeometry::InsertContentChild(nodes[rng() % nodes.size()], box, true);
      editor->DeselectAll(true, true, true, false);
    }
    nodes[rng() % nodes.size()]->sNotes = u"A note";
    for (RGUIVevoMapNode* node : nodes) {
      if (node->GetParentNode() && node->GetSubNodeCount() > 0 && rng() % 2) {
        RVevoMapLayout::Collapse(node);
        break;
      }
    }
    RVevoMapConnectionPaths::CreateCrossLink(editor, nodes.front(), nodes.back(), false);
    Settle();
    const std::vector<RGUIVevoMapConnection*> lines = Lines();
    if (!lines.empty()) lines[rng() % lines.size()]->SetText(u"A line's label");
    Settle();
    for (int i = 0; i < 4; ++i) Frame();
  }

  // A point the user might press: on a node, at its edges or badges, on
  // or beside a line, or anywhere.
  RPointF SomePoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0, 1);
    const std::vector<RGUIVevoMapNode*> nodes = Nodes();
    const std::vector<RGUIVevoMapConnection*> lines = Lines();
    const int kind = static_cast<int>(rng() % 6);
    if (kind <= 2 && !nodes.empty()) {
      const RRectF r = nodes[rng() % nodes.size()]->GetScreenRect(true, false);
      if (kind == 0) return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      if (kind == 1)
        return {r.left + unit(rng) * (r.right - r.left), r.top + unit(rng) * (r.bottom - r.top)};
      // Around the edge, where the badges hang.
      const float dx = unit(rng) * 80 - 40, dy = unit(rng) * 80 - 40;
      return {(rng() % 2 ? r.left : r.right) + dx, (rng() % 2 ? r.top : r.bottom) + dy};
    }
    if (kind <= 4 && !lines.empty()) {
      const RGUIVevoMapConnection* line = lines[rng() % lines.size()];
      if (!line->pathPoints.empty()) {
        const RPointF p = line->pathPoints[rng() % line->pathPoints.size()];
        const RRectF frame = canvas->GetScreenRect(true, false);
        const float spread = kind == 3 ? 2.0f : 14.0f;
        return {frame.left + line->iRelativeX + p.x + (unit(rng) - 0.5f) * 2 * spread,
                frame.top + line->iRelativeY + p.y + (unit(rng) - 0.5f) * 2 * spread};
      }
    }
    return {unit(rng) * kWidth, unit(rng) * kHeight};
  }

  // One random step of the user's.
  void Step(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0, 1);
    const RPointF p = SomePoint(rng);
    const int kind = static_cast<int>(rng() % 14);
    switch (kind) {
      case 0:
      case 1:  // a tap
        PushRecord(513, p.x, p.y, 1);
        AdvanceClock(40);
        PushRecord(514, p.x, p.y, 1);
        break;
      case 2:
      case 3: {  // a drag
        const float dx = unit(rng) * 160 - 80, dy = unit(rng) * 160 - 80;
        PushRecord(513, p.x, p.y, 1);
        for (int step = 1; step <= 4; ++step) {
          AdvanceClock(16);
          PushRecord(512, p.x + dx * step / 4, p.y + dy * step / 4, 1);
        }
        AdvanceClock(16);
        PushRecord(514, p.x + dx, p.y + dy, 1);
        break;
      }
      case 4:
      case 5:  // the pointer passing over the map, no button down
        for (int step = 0; step < 3; ++step) {
          PushRecord(512, p.x + 30.0f * step, p.y + 12.0f * step, 0);
          AdvanceClock(16);
        }
        break;
      case 6: {  // a long press, then a drag
        PushRecord(513, p.x, p.y, 1);
        for (int i = 0; i < 40; ++i) Frame();
        const float dx = unit(rng) * 200 - 100, dy = unit(rng) * 200 - 100;
        for (int step = 1; step <= 4; ++step) {
          AdvanceClock(16);
          PushRecord(512, p.x + dx * step / 4, p.y + dy * step / 4, 1);
          Frame();
        }
        PushRecord(514, p.x + dx, p.y + dy, 1);
        break;
      }
      case 7:  // a double tap
        for (int tap = 0; tap < 2; ++tap) {
          PushRecord(513, p.x, p.y, 1);
          AdvanceClock(30);
          PushRecord(514, p.x, p.y, 1);
          AdvanceClock(60);
        }
        break;
      case 8:  // the wheel
        PushRecord(522, p.x, p.y, 0, (rng() % 2 ? 120u : 0xFF88u) << 16);
        break;
      case 9:  // a right click
        PushRecord(516, p.x, p.y, 1);
        PushRecord(517, p.x, p.y, 1);
        break;
      case 10: {  // keys: navigation, deletion, history, typing
        struct Stroke {
          uint32_t code;
          bool ctrl, shift, alt;
        };
        static const Stroke strokes[] = {{37, false, false, true}, {38, false, false, true},
                                         {39, false, false, true}, {40, false, false, true},
                                         {46, false, false, false}, {90, true, false, false},
                                         {89, true, false, false},  {45, true, false, false},
                                         {65, false, false, false}, {8, false, false, false}};
        const Stroke& s = strokes[rng() % std::size(strokes)];
        Key(s.code, s.ctrl, s.shift, s.alt);
        if (s.code == 65) Char(u'a');
        break;
      }
      case 11:
        Escape();
        break;
      case 12: {  // chosen outside the input: the selection moves, or undo
        const std::vector<RGUIVevoMapNode*> nodes = Nodes();
        const int what = static_cast<int>(rng() % 3);
        if (what == 0 && !nodes.empty()) {
          editor->DeselectAll(true, true, true, false);
          Select(nodes[rng() % nodes.size()]);
        } else if (what == 1) {
          editor->Undo();
        } else {
          editor->Redo();
        }
        break;
      }
      default:  // a while without input
        AdvanceClock(600);
        break;
    }
    Frame();
  }

  // The marks of a control and everything inside it, addresses as places.
  std::string Marks(const RGUIControl* c, int depth = 0) {
    std::string f;
    const std::pair<bool, const char*> marks[] = {
        {c->bPressed, "P"},       {c->bRightPressed, "R"},     {c->bHandleCaptured, "H"},
        {c->bPointerInside, "I"}, {c->bDragging, "D"},         {c->bActivated, "A"},
        {c->bHighlighted, "L"},   {c->bDoubleTapPending, "2"}, {c->bToggled, "T"},
        {c->bVisible, "v"}};
    for (const auto& [on, mark] : marks) {
      if (on) f += mark;
    }
    const RGUIPressState& press = c->GetPressState();
    std::string s = std::string(static_cast<size_t>(depth), ' ') +
                    std::to_string(c->ctControlType) + " " + f + " " +
                    std::to_string(press.tLongPressStart) + " " + Num(c->iRelativeX) + "," +
                    Num(c->iRelativeY) + " " + Num(c->iWidth) + "x" + Num(c->iHeight) + " " +
                    Num(c->GetTargetX()) + "," + Num(c->GetTargetY());
    if (c->ctControlType == RGUIVevoMapNode::kType) {
      const auto* node = static_cast<const RGUIVevoMapNode*>(c);
      s += std::string(" node") + (node->bBeingDragged ? " lifted" : "") +
           (node->bActivatedSelection ? " activated" : "") +
           (node->bContentButtonsShown ? " buttons" : "") +
           (node->bSubNodesExpanded ? "" : " collapsed");
      // A badge is made when first needed: only its marks count.
      for (const RGUIButton* badge : {node->FindNotesButton(), node->FindSecondButton()}) {
        if (badge && Filter::IsBusy(badge)) s += " badge " + Marks(badge, 0);
      }
    }
    if (c->ctControlType == RGUIVevoMapConnection::kType &&
        static_cast<const RGUIVevoMapConnection*>(c)->bPathEditMode)
      s += " pathedit";
    s += "\n";
    for (const RGUIControl* child : c->childList) {
      if (child) s += Marks(child, depth + 1);
    }
    return s;
  }
  // What a child could change beyond itself.
  std::string Globals() {
    RVevoMapDragState& drag = RVevoMapDragState::Get();
    std::string s =
        "selected " + Path(editor->pSelectedNode, editor) + " " +
        Path(editor->pSelectedChild, editor) + " " + Path(editor->pSelectedConnection, editor) +
        "\ntool bar " + std::to_string(editor->bContentToolBarShown) + " history " +
        std::to_string(editor->GetCount()) + "@" + std::to_string(editor->GetCurrentIndex()) +
        " modified " + std::to_string(editor->IsModified()) + " children " +
        std::to_string(canvas->GetChildCount()) + "\ncanvas " + std::to_string(canvas->bPressed) +
        std::to_string(canvas->bPointerInside) + std::to_string(canvas->bDragging) + " " + Num(canvas->GetHorizontalScrollPosition()) + "," +
        Num(canvas->GetVerticalScrollPosition()) + " scrolling " +
        std::to_string(canvas->IsScrollDragging()) + "\ncaptures " +
        Path(GetPressCapture(), editor) + " " + Path(GetHandleCapture(), editor) + " " +
        Path(GetRightPressCapture(), editor) + " " + Path(GetLastPressedControl(), editor) + " " +
        Path(GetLastClickedControl(), editor) + "\nactivated";
    std::vector<std::string> activated;
    for (RGUIControl* c : GetActivatedControls()) activated.push_back(Path(c, editor));
    std::sort(activated.begin(), activated.end());
    for (const std::string& a : activated) s += " " + a;
    s += "\ndrag " + std::to_string(drag.moveActive.load()) +
         std::to_string(drag.nodeReordered.load()) + " " + Path(drag.pressedConnection, editor) +
         " " + Path(drag.contentOrigin, editor) + " " + Num(drag.nodeStartPos.x) + "," +
         Num(drag.nodeStartPos.y) + " " + Num(drag.contentStartPos.x) + "," +
         Num(drag.contentStartPos.y) + " " + std::to_string(drag.nodePressTime.load()) + " " +
         std::to_string(drag.contentPressTime.load()) + "\n";
    return s;
  }

  // Offers the record to every child the filter left out, as the canvas
  // without a filter would: each must answer no and change nothing, on
  // itself, inside it or around it.
  void CheckLeftOut(RGUIPanel& panel, const RRectF& content, float scale,
                    const RInputEvent& event, const std::vector<int>& chosen) {
    if (checking) return;
    checking = true;
    ++records;
    for (int i = panel.GetChildCount() - 1; i >= 0; --i) {
      if (std::binary_search(chosen.begin(), chosen.end(), i)) continue;
      RGUIControl* child = panel.GetChild(i);
      if (!child || child->parentRelationship != 0) continue;
      const std::string before = Marks(child) + Globals();
      const bool took = child->HandleInput(content, scale, &event, true);
      const std::string after = Marks(child) + Globals();
      ++leftOut;
      if (took || before != after) {
        faults.push_back("record " + std::to_string(event.uMessage) + " at " + Num(event.fX) +
                         "," + Num(event.fY) + (took ? " taken" : "") + " by child " +
                         std::to_string(i) + ":\n" + before + "----\n" + after);
        break;
      }
    }
    checking = false;
  }

  // A random map through random steps, every record checked.
  void Run(unsigned seed, int steps) {
    std::mt19937 rng(seed);
    BuildMap(rng);
    Filter::SetChecker([this](RGUIPanel& panel, const RRectF& content, float scale,
                              const RInputEvent& event, const std::vector<int>& chosen) {
      CheckLeftOut(panel, content, scale, event, chosen);
    });
    for (int step = 0; step < steps && faults.empty() && !HasFatalFailure(); ++step) {
      Step(rng);
      most = std::max(most, Filter::GetWatchedCount(editor));
    }
    Filter::SetChecker(nullptr);
    // Leave nothing pressed, selected or open for the next map.
    AdvanceClock(600);
    PushRecord(514, 1, 1, 1);
    Escape();
    editor->DeselectAll(true, true, true, false);
    ReleaseMouseCapture();
    DeactivateOtherControls(nullptr, false, false);
    CloseAllActionBars();
    editor->Clear();
    trees = 0;
    Frames(2);
    DeleteQueuedControls();
    RVevoMapDragState::Reset();
  }

  std::vector<std::string> faults;
  bool checking = false;
  int records = 0;
  int leftOut = 0;
  size_t most = 0;
};

TEST_F(CanvasInputFilterTest, EveryChildLeftOutWouldHaveIgnoredTheRecord) {
  for (unsigned seed : {53u, 1053u, 2053u, 3053u}) {
    Run(seed, 60);
    ASSERT_TRUE(faults.empty()) << "seed " << seed << "\n" << faults.front();
  }
  // Records went through the filter, most children were left out of them,
  // and the busy set stayed a handful of children (hovered nodes piled on
  // one spot count each).
  EXPECT_GT(records, 250);
  EXPECT_GT(leftOut, 10 * records);
  EXPECT_LE(most, 12u);
}

// A child that counts the records offered to it; like a map item it
// takes its own rectangle for its input, and it takes the presses on it.
class Spy : public TestControl {
 public:
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override {
    ++offered;
    return RGUIControl::HandleInput(ControlRectIn(*this, rect, scale), scale, event, fromParent);
  }
  bool OnPress(const RRectF&, float, float, float) override { return true; }
  int offered = 0;
};

// Which records reach a child 500 units from the point: with the filter
// none but those it must hear; without it, all.
TEST_F(CanvasInputFilterTest, AFarChildHearsOnlyWhatConcernsIt) {
  struct Case {
    const char* name;
    bool hoveredFirst;  // the pointer passed over the spy before
    bool pressedFirst;  // the spy holds a press
    uint32_t message;
    int pointers;
    bool filtered;
    int expectOffered;
  };
  const Case cases[] = {
      {"a far press", false, false, 513, 1, true, 0},
      {"a far move", false, false, 512, 0, true, 0},
      {"a far wheel", false, false, 522, 0, true, 0},
      {"a key", false, false, 256, 0, true, 0},
      {"the move that leaves it", true, false, 512, 0, true, 1},
      {"a release ending its press", false, true, 514, 1, true, 1},
      {"a two-finger record", false, false, 512, 2, true, 1},
      {"a far press, unfiltered", false, false, 513, 1, false, 1},
      {"a far move, unfiltered", false, false, 512, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Filter::SetEnabled(c.filtered);
    auto* spy = new Spy();
    canvas->AddChild(spy);
    spy->SetPosition(700, 500);
    spy->SetSize(60, 40);
    canvas->OnLayoutInvalidated();
    // One record anywhere first: the filter learns the canvas.
    PushRecord(512, 5, 5, 0);
    if (c.hoveredFirst) {
      PushRecord(512, 720, 520, 0);
      ASSERT_TRUE(spy->bPointerInside);
    }
    if (c.pressedFirst) {
      PushRecord(513, 720, 520, 1);
      ASSERT_TRUE(spy->bPressed);
    }
    spy->offered = 0;
    if (c.message == 256) {
      Key(65);
    } else {
      PushRecord(c.message, 100, 100, c.pointers, c.message == 522 ? 120u << 16 : 0);
    }
    EXPECT_EQ(spy->offered, c.expectOffered);
    EXPECT_FALSE(spy->bPointerInside);
    EXPECT_FALSE(spy->bPressed);
    canvas->RemoveChild(spy);
    spy->DeleteLater();
    ReleaseMouseCapture();
    DeleteQueuedControls();
    Filter::SetEnabled(true);
  }
}

// A child near the point hears the record, one 200 units away does not; a selected node far away hears a press (it lets
// go of its selection).
TEST_F(CanvasInputFilterTest, NearChildrenAndTheSelectedNodeHearThePress) {
  auto* spy = new Spy();
  canvas->AddChild(spy);
  spy->SetPosition(300, 300);
  spy->SetSize(60, 40);
  RGUIVevoMapNode* node = Node(900, 600, 100, 50);
  canvas->OnLayoutInvalidated();
  PushRecord(512, 5, 5, 0);
  Select(node);
  struct Case {
    float x, y;
    int expectOffered;
  };
  // 30 units beyond the spy's edge: within reach; 200 units: not.
  for (const Case& c : {Case{390, 320, 1}, Case{560, 320, 0}, Case{330, 320, 1}}) {
    spy->offered = 0;
    PushRecord(513, c.x, c.y, 1);
    PushRecord(514, c.x, c.y, 1);
    EXPECT_EQ(spy->offered, 2 * c.expectOffered) << c.x << ", " << c.y;
  }
  // The selected node heard the press far from it and let go.
  EXPECT_FALSE(node->bHighlighted);
  canvas->RemoveChild(spy);
  spy->DeleteLater();
}

}  // namespace
