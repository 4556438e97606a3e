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
    if (!RGuiHooks::Get().hitTestConnection) {
      RGuiHooks::Table hooks;
      hooks.hitTestConnection = [](RGUIControl*, const RRectF& rect, float, const RPointF& p,
                                   float* distance) {
        const bool in = p.x >= rect.left - 10 && p.x <= rect.right + 10 &&
                        p.y >= rect.top - 10 && p.y <= rect.bottom + 10;
        if (in && distance) *distance = 0;
        return in;
      };
      RGuiHooks::Install(hooks);
    }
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

  // The mode as the menu starts it, with the bar grown.
  void Enter() {
    ASSERT_TRUE(Send(3053));
    Frames(40);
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
