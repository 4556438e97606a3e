#pragma once
// Shared pieces of the multi-select tests: a structure-test editor with its
// history on; a style slide-in stand-in (a plain control as the editor's
// slide-in, driven through RVevoMapBulkStyleSlideIn) that records what it is
// asked and, when told to apply, groups its target nodes as one undo step
// and posts its applied id as a real slide-in would; taps and drags through
// the input ring; the multi-select bar's buttons pressed on screen; and a
// path test for lines while none is installed (a point inside the line's
// rectangle, grown by 10 units, is on it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "gui/core/RGUIButton.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "vevomap/document/RVevoMapNodeGroupingInfo.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "StructureTestSupport.h"

// A style slide-in stand-in.
class FakeStyleSlideIn : public RVevoMapBulkStyleSlideIn {
 public:
  bool Open(RGUIControl* slideIn, const Request& request) override {
    calls.push_back("open");
    last = request;
    slideIn->SetVisible(true);
    return true;
  }
  void EndEditing(RGUIControl* slideIn) override {
    calls.push_back("end");
    slideIn->SetVisible(false);
  }
  void Revert(RGUIControl* slideIn) override {
    calls.push_back("revert");
    slideIn->SetVisible(false);
  }
  void ApplyToTargets(RGUIControl*) override { calls.push_back("apply"); }

  // The user's "apply": every target node gets a group frame of the colour,
  // recorded as one step, and the editor hears the applied id.
  void UserApplies(RGUIControl* slideIn, uint8_t red) {
    bool first = true;
    for (RGUIControl* target : *last.targets) {
      if (!IsControlAlive(target, RGUIVevoMapNode::kType)) continue;
      auto* node = static_cast<RGUIVevoMapNode*>(target);
      auto* before = Capture(node);
      node->SetGrouping({red, 20, 30, 255}, {40, 50, 60, 128}, false, true);
      last.editor->AddChanged(node, 7043, before, Capture(node), !first);
      first = false;
    }
    RInput::PostMessageFrom(last.editor, last.appliedId, slideIn);
  }
  void UserCancels(RGUIControl* slideIn) {
    RInput::PostMessageFrom(last.editor, last.cancelledId, slideIn);
  }

  static RVevoMapNodeGroupingInfo* Capture(const RGUIVevoMapNode* node) {
    auto* info = new RVevoMapNodeGroupingInfo();
    info->bGrouped = node->HasGroupFrame();
    info->cGroupFrame = node->cGroupFrame;
    info->cGroupFill = node->cGroupFill;
    info->bOverrideGroupColor = node->bOverrideGroupColor;
    return info;
  }

  std::vector<std::string> calls;
  Request last;
};

class MultiSelectTest : public StructureTest {
 public:
  void SetUp() override {
    StructureTest::SetUp();
    // Undoing a deletion puts nodes back where the canvas ordering puts
    // them: the maps are compared as trees.
    byTrees = true;
    if (!RGuiHooks::Get().hitTestConnection) {
      RGuiHooks::Table hooks;
      hooks.hitTestConnection = [](RGUIControl* control, const RRectF&, float, const RPointF& p,
                                   float* distance) {
        RPointF a, b;
        if (!LineEnds(control, a, b)) return false;
        const float d = SegmentDistance(p, a, b);
        if (distance) *distance = d;
        return d <= 10;
      };
      RGuiHooks::Install(hooks);
    }
  }
  // The centres of the line's two nodes on screen (a straight line's ends
  // as far as its hit test goes).
  static bool LineEnds(RGUIControl* control, RPointF& a, RPointF& b) {
    auto* line = static_cast<RGUIVevoMapConnection*>(control);
    if (!line->origin || !line->target) return false;
    a = Centre(line->origin);
    b = Centre(line->target);
    return true;
  }
  static float SegmentDistance(const RPointF& p, const RPointF& a, const RPointF& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    float t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
  }
  // Half way along the line: on it for a straight line between nodes of
  // one size, whichever of their edges it joins.
  static RPointF LinePoint(RGUIVevoMapConnection* line) {
    RPointF a, b;
    LineEnds(line, a, b);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
  void TearDown() override {
    for (int k = 0; k < RVevoMapBulkStyleSlideIn::kKindCount; ++k)
      RVevoMapMultiSelect::SetBulkStyleSlideIn(static_cast<RVevoMapBulkStyleSlideIn::Kind>(k),
                                               nullptr);
    CloseSharedAlert();
    StructureTest::TearDown();
  }

  // A stand-in slide-in of the kind: a hidden control of the editor's.
  RGUIControl* AddSlideIn(RVevoMapBulkStyleSlideIn::Kind kind) {
    auto* control = new TestControl();
    control->SetVisible(false);
    editor->AddChild(control);
    RGUIControl** field = kind == RVevoMapBulkStyleSlideIn::kFontFormat ? &editor->pFontFormatSlideIn
                          : kind == RVevoMapBulkStyleSlideIn::kNodeStyle
                              ? &editor->pNodeStyleSlideIn
                              : &editor->pLineStyleSlideIn;
    *field = control;
    RVevoMapMultiSelect::SetBulkStyleSlideIn(kind, &fakes[kind]);
    return control;
  }
  FakeStyleSlideIn fakes[RVevoMapBulkStyleSlideIn::kKindCount];

  // As StructureTest's, then every content item sized to its content (a
  // text without a measured size taken as 100 x 24) and the canvas's
  // animations run out, as drawn frames leave them.
  void Settle() {
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      RGUIControl* child = canvas->GetChild(i);
      if (child->ctControlType != RGUIVevoMapNode::kType) continue;
      auto* node = static_cast<RGUIVevoMapNode*>(child);
      for (int k = 0; k < node->GetChildCount(); ++k) {
        if (node->GetChild(k)->ctControlType != RGUIVevoMapNodeChild::kType) continue;
        auto* item = static_cast<RGUIVevoMapNodeChild*>(node->GetChild(k));
        if (RGUIControl* content = item->GetContent(); content && content->iWidth == 0)
          content->SetSize(100, 24);
        RVevoMapNodeAppearance::FitToContent(item);
      }
    }
    StructureTest::Settle();
    TickCanvas(60);
  }
  void TickCanvas(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      canvas->Tick();
    }
  }
  // The map as StructureTest gives it, numbers to two decimals: a relayout
  // after an undo may reach the same places by other float steps.
  std::string Map() {
    static const std::regex number(R"(-?\d+\.\d+)");
    const std::string xml = StructureTest::Map();
    std::string out;
    auto at = xml.cbegin();
    for (std::sregex_iterator it(xml.begin(), xml.end(), number), end; it != end; ++it) {
      out.append(at, xml.cbegin() + it->position());
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", std::stod(it->str()) + 0.0);
      out += std::string(text) == "-0.00" ? "0.00" : text;
      at = xml.cbegin() + it->position() + it->length();
    }
    out.append(at, xml.cend());
    return out;
  }
  // The mode as the menu starts it, with the bar grown.
  void Enter() {
    ASSERT_TRUE(Send(3053));
    TickCanvas(40);
  }
  static RPointF Centre(RGUIControl* control) {
    const RPointF at = control->GetScreenPosition();
    return {at.x + control->iWidth / 2, at.y + control->iHeight / 2};
  }
  void Tap(const RPointF& p) {
    Press(p.x, p.y);
    Release(p.x, p.y);
  }
  void Drag(const RPointF& from, const RPointF& to) {
    Press(from.x, from.y);
    Move((from.x + to.x) / 2, (from.y + to.y) / 2);
    Move(to.x, to.y);
    Release(to.x, to.y);
  }
  // The bar's button for the command, pressed and released on screen; the
  // command arrives with the next frame.
  void PressBarButton(int command) {
    RGUIToolBar* bar = editor->pMultiSelectToolBar;
    for (int i = 0; i < bar->GetItemCount(); ++i) {
      RGUIButton* button = bar->GetButton(i);
      if (!button || button->iCommandId != command) continue;
      Tap(Centre(button));
      Frames(1);
      return;
    }
    ADD_FAILURE() << "no bar button for " << command;
  }
  bool InSet(RGUIControl* control) const { return editor->multiSelection.count(control) > 0; }
  // The first content item of a node.
  static RGUIVevoMapNodeChild* Item(RGUIVevoMapNode* node) {
    for (int i = 0; i < node->GetChildCount(); ++i)
      if (node->GetChild(i)->ctControlType == RGUIVevoMapNodeChild::kType)
        return static_cast<RGUIVevoMapNodeChild*>(node->GetChild(i));
    return nullptr;
  }
  // A point of the node inside its frame but off its content items.
  static RPointF NodeEdge(RGUIVevoMapNode* node) {
    const RPointF at = node->GetScreenPosition();
    const float w = node->iWidth, h = node->iHeight;
    const RPointF candidates[] = {{3, h / 2}, {w - 3, h / 2}, {w / 2, 3}, {w / 2, h - 3},
                                  {3, 3},     {w - 3, h - 3}};
    for (const RPointF& c : candidates) {
      bool onItem = false;
      for (int i = 0; i < node->GetChildCount(); ++i) {
        const RGUIControl* child = node->GetChild(i);
        if (!child->bVisible) continue;
        onItem = onItem || (c.x >= child->iRelativeX && c.x <= child->iRelativeX + child->iWidth &&
                            c.y >= child->iRelativeY && c.y <= child->iRelativeY + child->iHeight);
      }
      if (!onItem) return {at.x + c.x, at.y + c.y};
    }
    ADD_FAILURE() << "no free point on the node";
    return {at.x + 1, at.y + 1};
  }
};
