// The editor's three colour pickers: their targets (with the role of each
// target of the node picker, so that its answer is read by role), start
// colours, options, titles, preset lists, command ids and anchor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestSupport.h"
#include "foundation/RLang.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIToolBar.h"
#include "render/RSpritePath.h"
#include "render/RSpritePathAdvance.h"
#include "styles/RGUIColorPicker.h"
#include "gui/core/RGUITextWithIcon.h"
#include "vevomap/editor/RVevoMapColorPickers.h"
#include "vevomap/editor/RVevoMapNodeShapes.h"

namespace {

// The picker's own record of what it was shown with.
class PickerPeek : public RGUIColorPicker {
 public:
  // A pointer to member named through the derived class reaches the protected field of an ordinary
  // RGUIColorPicker. No cast is needed and no PickerPeek object is created; the same technique
  // serves the other readers here.
  static int ConfirmId(const RGUIColorPicker* p) { return p->*(&PickerPeek::iConfirmId); }
  static int CancelId(const RGUIColorPicker* p) { return p->*(&PickerPeek::iCancelId); }
  static RRectF Anchor(const RGUIColorPicker* p) { return p->*(&PickerPeek::rAnchor); }
  // This is the picker's own list pointer, so tests can check that it is the very list the editor
  // holds and not one with equal contents.
  static RXMLTag* Presets(const RGUIColorPicker* p) { return p->*(&PickerPeek::pPresets); }
  // There is one entry per option box, holding the index of the target the box belongs to, or -1
  // when it has none.
  static std::vector<int> OptionTargets(const RGUIColorPicker* p) {
    return p->*(&PickerPeek::vOptionTargets);
  }
  // The index is not checked, so callers compare it with GetTargetCount first.
  static RPointF Position(const RGUIColorPicker* p, int i) {
    return (p->*(&PickerPeek::vTargets))[size_t(i)].position;
  }
  static RPointF Size(const RGUIColorPicker* p, int i) {
    return (p->*(&PickerPeek::vTargets))[size_t(i)].size;
  }
  // The definition follows BarPeek, since it calls into that class and needs it to be complete.
  static bool Shown(const RGUIColorPicker* p, int i);
};

// Whether the bar shows an item (a hidden one keeps its index).
class BarPeek : public RGUIToolBar {
 public:
  BarPeek() : RGUIToolBar(0, true) {}
  // Visibility is looked up by the child control and not by its index, so the child at i is
  // fetched first.
  static bool Shown(const RGUIToolBar* bar, int i) {
    return (bar->*(&BarPeek::mpVisible)).at(bar->GetChild(i));
  }
};

bool PickerPeek::Shown(const RGUIColorPicker* p, int i) {
  return BarPeek::Shown(p->*(&PickerPeek::pTargetBar), i);
}

const RColorRGBA kFill(200, 120, 40, 255);
const RColorRGBA kFrame(30, 60, 90, 255);

// ShapedNode prepares a node with known colours, a Show call of RVevoMapColorPickers opens the
// picker, and Picker returns it for PickerPeek to read. The editor holds one current picker, so
// Done has to run between two pickers in a test.
class ColorPickersTest : public EditorCommandTest {
 public:
  void SetUp() override {
    EditorCommandTest::SetUp();
    // One preset in each list the pickers open: preset mode needs one.
    for (int list : {0, 3}) editor->colorPresets[list]->AddChild(new RXMLTag(u"RGUIColorPreset"));
  }
  // The picker is removed while the editor still exists, because Done reaches it through the
  // editor.
  void TearDown() override {
    Done();
    EditorCommandTest::TearDown();
  }
  // With made false the sprites are left to be made at their first use.
  RGUIVevoMapNode* ShapedNode(int shape, bool made = true) {
    RGUIVevoMapNode* node = Node(300, 200, 220, 90);
    node->nsNodeShape = shape;
    node->bNeedsRebuild = true;
    RVevoMapNodeShapes::BuildShapeGeometry(node);
    node->cBackgroundColor = kFill;
    node->cFrameColor = kFrame;
    // The colours the sprites show, as the appearance pass leaves them.
    if (!made) return node;
    RVevoMapNodeShapes::MakeShapeSprites(node);
    // Sprite 0 carries the fill and sprite 2 the outline; sprite 1, the shadow, is left alone. The
    // null checks are needed because some shapes, such as 2 in the role test, make no sprites.
    if (node->frameSprites[0]) node->frameSprites[0]->cFillColor = kFill;
    if (node->frameSprites[2]) node->frameSprites[2]->SetLineColor(kFrame);
    return node;
  }
  // A missing or wrong picker is a non-fatal failure, and the pointer is returned either way, so
  // callers that read from it assert on it first.
  RGUIColorPicker* Picker() {
    RGUIColorPicker* picker = editor->pColorPicker;
    EXPECT_TRUE(picker && IsControlAlive(picker, RGUIColorPicker::kType));
    return picker;
  }
  // Closed and gone: a closed picker would delete itself at a later draw.
  void Done() {
    // A missing or already dead picker is simply skipped, so TearDown can call this again after a
    // test has done so. The editor's pointer is cleared to keep the next Picker call from seeing
    // the old one.
    RGUIColorPicker* picker = editor->pColorPicker;
    if (!picker || !IsControlAlive(picker)) return;
    picker->Close();
    picker->DeleteLater();
    editor->pColorPicker = nullptr;
  }
  static std::u16string TitleOf(RGUIColorPicker* picker) {
    // A title without text comes back as an empty string, so tests can compare with u"" and never
    // build a string from null.
    const char16_t* text = picker->GetTitle()->GetText();
    return text ? text : u"";
  }
  // The node tool bar's horizontal arm at a known place.
  RRectF PlaceNodeBar() {
    // The corner bar and its horizontal arm are both shown and sized, so the rectangle returned
    // has a real height for the anchor to be multiplied from.
    RGUIToolBar* bar = editor->pCornerBar2->GetHorizontalBar();
    editor->pCornerBar2->SetVisible(true);
    editor->pCornerBar2->SetPosition(100, 500);
    editor->pCornerBar2->SetSize(500, 60);
    bar->SetVisible(true);
    bar->SetPosition(20, 0);
    bar->SetSize(400, 50);
    return bar->GetTargetScreenRect(true, false);
  }
};

TEST_F(ColorPickersTest, TheBackgroundPickerHasOneTargetAndATitleButNoAnchor) {
  const RColorRGBA back(10, 200, 120, 255);
  canvas->SetBackgroundColor(back);
  // Roles are planted as if a node picker had been open before; finding the list empty at the end
  // then proves that this picker cleared it.
  editor->nodeColorTargetRoles = {0, 1, 2, 3};
  RVevoMapColorPickers::ShowBackgroundColorPicker(editor);
  RGUIColorPicker* picker = Picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->IsOpen());
  EXPECT_EQ(picker->GetTargetCount(), 1);
  EXPECT_EQ(picker->FindValue(0), back);
  EXPECT_TRUE(PickerPeek::Shown(picker, 0));
  EXPECT_EQ(PickerPeek::Position(picker, 0), (RPointF{-3, 25}));
  EXPECT_EQ(PickerPeek::Size(picker, 0), (RPointF{380, 60}));
  EXPECT_EQ(picker->GetTargetSprite(0)->cDiffuse, back);
  EXPECT_EQ(TitleOf(picker), u"Select Background Color");
  EXPECT_EQ(PickerPeek::ConfirmId(picker), 3002);
  EXPECT_EQ(PickerPeek::CancelId(picker), 0);
  EXPECT_EQ(PickerPeek::Presets(picker), editor->colorPresets[3].get());
  // SetUp put a preset into list 3, so an empty list is not the reason the picker opens in full.
  EXPECT_FALSE(picker->IsPresetMode());
  EXPECT_EQ(PickerPeek::Anchor(picker), RRectF{});
  EXPECT_EQ(picker->GetTransparentButton(), nullptr);
  // Roles belong to the node picker only.
  EXPECT_TRUE(editor->nodeColorTargetRoles.empty());
}

// Targets are added only for the parts a node has, so an index alone does not tell what a target
// is. The test compares the recorded roles with the expected ones and then checks each target by
// its role.
TEST_F(ColorPickersTest, TheNodePickerRecordsTheRoleOfEachTargetItAdds) {
  struct Case {
    const char* name;
    int shape;
    bool dropShadowOnly;  // no shadow path, but the control's outline
    bool noShadow;        // neither
    bool notMade;         // the sprites wait to be made: the picker makes them
    // The roles stand in target order: 0 is the shadow, 1 the background, 2 the frame and 3 the
    // title's line of text.
    std::vector<int> roles;
    // Background, Frame, Shadow, Apply to Subnodes
    std::vector<int> optionTargets;
  };
  // Without a shadow the later targets move down by one. The roles 0,1,2,3 put the background at
  // index 1 and the frame at index 2, while 1,2,3 put them at 0 and 1 and leave the shadow option
  // at -1.
  const Case cases[] = {
      {"outline shape", 5, false, false, false, {0, 1, 2, 3}, {1, 2, 0, -1}},
      {"outline shape, sprites not made", 5, false, false, true, {0, 1, 2, 3}, {1, 2, 0, -1}},
      {"drop-shadow outline", 5, true, false, false, {0, 1, 2, 3}, {1, 2, 0, -1}},
      {"no shadow at all", 5, false, true, false, {1, 2, 3}, {0, 1, -1, -1}},
      {"a shape without sprites", 2, false, false, false, {3}, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = ShapedNode(c.shape, !c.notMade);
    if (c.notMade) {
      ASSERT_EQ(node->frameSprites[0], nullptr);
    }
    // The shadow sprite is taken away after the sprites were made. In the drop-shadow case the
    // control's own shadow then stands in for it, and the shadow target is still expected.
    if (c.dropShadowOnly || c.noShadow) node->frameSprites.Edit()[1].reset();
    if (c.dropShadowOnly) node->AddDropShadow();
    RVevoMapColorPickers::ShowNodeColorPicker(editor, node);
    RGUIColorPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(editor->nodeColorTargetRoles, c.roles);
    // The count has to match before the loop, because the loop uses the target index to read the
    // expected roles.
    ASSERT_EQ(picker->GetTargetCount(), int(c.roles.size()));
    for (int i = 0; i < picker->GetTargetCount(); ++i) {
      SCOPED_TRACE(i);
      switch (c.roles[size_t(i)]) {
        case 0:
          EXPECT_EQ(picker->FindValue(i), (RColorRGBA{0, 0, 0, 255}));
          // The shadow target exists from the start but its item on the target bar is hidden.
          EXPECT_FALSE(PickerPeek::Shown(picker, i));
          EXPECT_EQ(PickerPeek::Position(picker, i), (RPointF{15, 15}));
          EXPECT_EQ(PickerPeek::Size(picker, i), (RPointF{143, 78}));
          break;
        case 1:
          // In the case with sprites not made, frameSprites[0] was null before the picker opened.
          // Reading it here relies on the picker having made the sprites, and the next line shows
          // that they took the node's colours.
          EXPECT_EQ(picker->FindValue(i), node->frameSprites[0]->cFillColor);
          EXPECT_EQ(picker->FindValue(i), kFill);
          EXPECT_TRUE(PickerPeek::Shown(picker, i));
          EXPECT_EQ(PickerPeek::Size(picker, i), (RPointF{149, 86}));
          break;
        case 2:
          EXPECT_EQ(picker->FindValue(i), kFrame);
          EXPECT_EQ(PickerPeek::Size(picker, i), (RPointF{150, 85}));
          break;
        case 3: {
          EXPECT_TRUE(PickerPeek::Shown(picker, i));
          EXPECT_TRUE(picker->GetTargetSprite(i)->IsTextSingleline());
          // Centred in 170 x 105.
          const RPointF at = PickerPeek::Position(picker, i);
          const RPointF size = PickerPeek::Size(picker, i);
          // Twice the offset plus the size gives the whole area when the text is centred: a title
          // 120 wide has to start at 25, as 50 + 120 = 170.
          EXPECT_NEAR(at.x * 2 + size.x, 170, 0.01);
          EXPECT_NEAR(at.y * 2 + size.y, 105, 0.01);
          EXPECT_LE(size.x, 120.5);
          break;
        }
      }
    }
    EXPECT_EQ(PickerPeek::OptionTargets(picker), c.optionTargets);
    // The second argument is the opposite of the expected answer in all four checks, so an answer
    // that merely echoed it would fail.
    EXPECT_TRUE(picker->IsOptionChecked(0, false));
    EXPECT_TRUE(picker->IsOptionChecked(1, false));
    EXPECT_TRUE(picker->IsOptionChecked(2, false));
    EXPECT_FALSE(picker->IsOptionChecked(3, true));
    EXPECT_EQ(TitleOf(picker), u"");
    EXPECT_EQ(PickerPeek::ConfirmId(picker), 6053);
    EXPECT_EQ(PickerPeek::CancelId(picker), 6054);
    EXPECT_EQ(PickerPeek::Presets(picker), editor->colorPresets[0].get());
    EXPECT_TRUE(picker->IsPresetMode());
    EXPECT_EQ(picker->GetTransparentButton(), nullptr);
    // Each case needs its picker gone before the next one opens, or Picker could return the old
    // one.
    Done();
  }
}

TEST_F(ColorPickersTest, TheGroupingPickerFillsItsRectangleOnlyForAGroupingFill) {
  struct Case {
    const char* name;
    RColorRGBA groupFill;
    bool filled;
  };
  // The two cases differ only in the grouping fill: fully transparent, which counts as none, and
  // opaque.
  const Case cases[] = {
      {"no grouping fill", {0, 0, 0, 0}, false},
      {"a grouping fill", {90, 90, 200, 255}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = ShapedNode(5);
    node->cGroupFill = c.groupFill;
    // This red differs from the node's own frame colour, so the outline check below can tell which
    // of the two the picker starts with.
    node->cGroupFrame = RColorRGBA(250, 10, 10, 255);
    RVevoMapColorPickers::ShowGroupingColorPicker(editor, node);
    RGUIColorPicker* picker = Picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->GetTargetCount(), 2);
    // The start values are the node's own fill and frame, even in the case where the node has a
    // grouping fill of its own.
    EXPECT_EQ(picker->FindValue(0), kFill);
    EXPECT_EQ(picker->FindValue(1), kFrame);
    // Both targets have the same place and size, so the outline lies around the filled rectangle.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(PickerPeek::Shown(picker, i));
      EXPECT_EQ(PickerPeek::Position(picker, i), (RPointF{10, 10}));
      EXPECT_EQ(PickerPeek::Size(picker, i), (RPointF{150, 80}));
    }
    // The target is read as a path sprite because the fill flag and the line colour are not taken
    // from the general sprite type.
    auto* fill = static_cast<RSpritePath*>(picker->GetTargetSprite(0));
    EXPECT_EQ(fill->bFill, c.filled);
    if (c.filled) {
      EXPECT_EQ(fill->cFillColor, kFill);
    }
    // The outline first shows the node's own frame colour.
    auto* frame = static_cast<RSpritePath*>(picker->GetTargetSprite(1));
    EXPECT_EQ(frame->cLineColor, kFrame);
    EXPECT_EQ(frame->fLineWidth, 4);
    EXPECT_EQ(TitleOf(picker), u"Select Grouping Color");
    EXPECT_EQ(PickerPeek::ConfirmId(picker), 6029);
    EXPECT_EQ(PickerPeek::CancelId(picker), 6030);
    EXPECT_EQ(PickerPeek::Presets(picker), editor->colorPresets[0].get());
    EXPECT_TRUE(picker->IsPresetMode());
    EXPECT_TRUE(editor->nodeColorTargetRoles.empty());
    Done();
  }
}

TEST_F(ColorPickersTest, TheNodePickersOpenAtTheNodeToolBar) {
  struct Case {
    float dpi;
    bool editorScales;
    float width;
  };
  // 150 DPI leaves lengths as they are. At 300 DPI the width doubles to 530, but only if the
  // editor scales; with bUseDPI off it stays 265.
  const Case cases[] = {{150, true, 265}, {300, true, 530}, {300, false, 265}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + (c.editorScales ? " scaled" : " unscaled"));
    SetDpi(c.dpi, c.dpi);
    editor->bUseDPI = c.editorScales;
    const RRectF bar = PlaceNodeBar();
    // A bar without height would make the expected anchor collapse, and the comparison would prove
    // little.
    ASSERT_GT(bar.bottom - bar.top, 0);
    // The height comes from the bar's own rectangle and is not scaled again; only the width is
    // taken from the case.
    const RRectF expected{bar.top, bar.left, bar.bottom + 2 * (bar.bottom - bar.top),
                          bar.left + c.width};
    RGUIVevoMapNode* node = ShapedNode(5);
    RVevoMapColorPickers::ShowNodeColorPicker(editor, node);
    EXPECT_EQ(PickerPeek::Anchor(Picker()), expected);
    Done();
    RVevoMapColorPickers::ShowGroupingColorPicker(editor, node);
    EXPECT_EQ(PickerPeek::Anchor(Picker()), expected);
    Done();
  }
  // The DPI and the editor's flag were changed by the loop, so they are put back to the unscaled
  // setting.
  SetDpi(150, 150);
  editor->bUseDPI = true;
}

// All three calls are made before the one check, so a picker opened by any of them would show up
// in the editor's pointer.
TEST_F(ColorPickersTest, APreviewEditorOpensNoPicker) {
  RGUIVevoMapNode* node = ShapedNode(5);
  editor->bInteractive = false;
  RVevoMapColorPickers::ShowBackgroundColorPicker(editor);
  RVevoMapColorPickers::ShowNodeColorPicker(editor, node);
  RVevoMapColorPickers::ShowGroupingColorPicker(editor, node);
  EXPECT_EQ(editor->pColorPicker, nullptr);
  // The editor is made interactive again before the teardown works with it.
  editor->bInteractive = true;
}

}  // namespace
