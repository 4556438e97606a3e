// The map document and its pieces: the flags and the busy hook, clearing,
// the grouped-node index, fresh nodes and their copies, line copies, the
// content wrapper's detach and the factory rows of this folder.
#include <cstdlib>

#include "MapTestSupport.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGuiHooks.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

using MapDocumentTest = MapTest;

// Either value passed to SetModified must raise the auto-save flag, so marking the document
// unmodified still leaves a save pending.
TEST_F(MapDocumentTest, SetModifiedAlwaysRaisesAutoSavePending) {
  for (const bool value : {true, false}) {
    // Lowered on each pass, because the flag left up by the pass with true would otherwise make
    // the pass with false succeed by itself.
    editor->ClearAutoSavePending();
    editor->SetModified(value);
    EXPECT_EQ(editor->IsModified(), value);
    EXPECT_TRUE(editor->IsAutoSavePending());
  }
}

// DeleteLater only queues a control. DeleteQueuedControls must leave the queue alone while the
// editor is busy and free the control on a later call.
TEST_F(MapDocumentTest, DeletionWaitsWhileAnEditorIsBusy) {
  for (const int flag : {0, 1, 2}) {
    SCOPED_TRACE(flag);
    // Each pass raises just one of the three flags, which proves that any one of them is enough to
    // make the editor busy.
    auto set = [&](bool on) {
      if (flag == 0) editor->SetLoading(on);
      if (flag == 1) editor->SetImporting(on);
      if (flag == 2) editor->SetSaving(on);
    };
    auto* doomed = new TestControl();
    set(true);
    EXPECT_TRUE(editor->IsBusy());
    doomed->DeleteLater();
    DeleteQueuedControls();
    EXPECT_TRUE(IsControlLive(doomed));
    set(false);
    DeleteQueuedControls();
    // The pointer dangles by now, so it may be handed to the liveness check but not dereferenced.
    EXPECT_FALSE(IsControlLive(doomed));
  }
}

TEST_F(MapDocumentTest, ClearDocumentEmptiesTheMapAndKeepsAutoSavePending) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  editor->SetDocumentPath(u"/maps/a.nodl");
  editor->SetModified(true);
  // Only the side panel hook is filled in. The lambda captures nothing and counts through the
  // shared call record instead.
  RVevoMapEditorUi::Table counting;
  counting.closeSidePanels = [](RGUIVevoMapEditor*, bool, bool) {
    ++GetVevoMapEditorCalls().closeSidePanels;
  };
  RVevoMapEditorUi::Install(counting);
  editor->ClearDocument(false);
  EXPECT_EQ(editor->uNodeCount, 0u);
  EXPECT_TRUE(editor->GetTopLevelNodes().empty());
  EXPECT_TRUE(editor->GetDocumentPath().empty());
  EXPECT_FALSE(editor->IsModified());
  // SetModified(true) raised this flag above. Clearing resets the modified state but must not drop
  // the pending save with it.
  EXPECT_TRUE(editor->IsAutoSavePending());
  EXPECT_EQ(canvas->GetBackgroundColor(), RColorRGBA(255, 255, 255, 255));
  EXPECT_GE(GetVevoMapEditorCalls().closeSidePanels, 1);
}

TEST_F(MapDocumentTest, OnlyGroupedNodesEnterTheIndexUnderTheirCanvasPosition) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(top);
  b->SetGrouping(RColorRGBA(1, 2, 3), RColorRGBA(4, 5, 6), false, false);
  // The index is read only after this ordering call. Node a has no grouping and must stay out,
  // which leaves b as the single entry.
  editor->OrderCanvasChildren();
  ASSERT_EQ(editor->groupedNodes.size(), 1u);
  EXPECT_TRUE(editor->groupedNodes.count(b));
  // Positions count every canvas child, lines included.
  EXPECT_EQ(editor->groupedNodePositions.begin()->first, canvas->GetChildIndex(b));
  EXPECT_GT(canvas->GetChildIndex(b), canvas->GetChildIndex(a));
  // Both containers must drop the node as soon as it is queued, without waiting for
  // DeleteQueuedControls, or they would keep a pointer to a dying node.
  b->DeleteLater();
  EXPECT_TRUE(editor->groupedNodes.empty());
  EXPECT_TRUE(editor->groupedNodePositions.empty());
}

TEST_F(MapDocumentTest, AFreshNodeHasShapeFiveSizeAndRandomColours) {
  // A fixed seed for std::rand keeps the sequence the same from run to run.
  std::srand(7);
  RGUIVevoMapNode first(true);
  RGUIVevoMapNode second(true);
  for (const RGUIVevoMapNode* node : {&first, &second}) {
    EXPECT_EQ(node->nsNodeShape, 5);
    EXPECT_EQ(node->iWidth, 100.0f);
    EXPECT_EQ(node->iHeight, 50.0f);
    for (const uint8_t channel : {node->cFrameColor.r, node->cFrameColor.g, node->cFrameColor.b}) {
      // Colour channels lie in the half-open range 70 to 200, so 199 is the highest value allowed.
      EXPECT_GE(channel, 70);
      EXPECT_LT(channel, 200);
    }
    EXPECT_EQ(node->cFrameColor.a, 254);
    // The background is derived from the frame colour and not drawn separately. Alpha is set
    // afterwards because the expected value is 254 whatever the mapping returns.
    RColorRGBA lighter = node->cFrameColor.MapToRange(150, 255);
    lighter.a = 254;
    EXPECT_EQ(node->cBackgroundColor, lighter);
  }
  EXPECT_NE(first.cFrameColor, second.cFrameColor);
}

TEST_F(MapDocumentTest, CopyFromCarriesTheStyleAndTheGroupFrame) {
  struct Case {
    const char* name;
    bool sourceGrouped;
    bool targetGrouped;
  };
  // The target's group frame follows the source: it is created when only the source has one,
  // removed when only the target has one, and recoloured when both do.
  const Case cases[] = {{"made", true, false}, {"deleted", false, true}, {"kept", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode source(true);
    RGUIVevoMapNode target(true);
    if (c.sourceGrouped) source.SetGrouping({9, 9, 9}, {8, 8, 8}, false, true);
    if (c.targetGrouped) target.SetGrouping({1, 1, 1}, {2, 2, 2}, false, true);
    // Shape 12 differs from the 5 of a fresh node, so the check on the target cannot pass on a
    // default.
    source.BuildFrameSprites(12, 1.5f, false, true, false, false, false);
    source.sNotes = u"notes";
    source.colorSchema.Edit().bPaletteChosen = true;
    source.eSubNodeLayout = 4;
    target.CopyFrom(source);
    EXPECT_EQ(target.HasGroupFrame(), c.sourceGrouped);
    // Without a source frame the colours fall back to zero, alpha included. In the "deleted" case
    // the target's own 1, 1, 1 must not survive.
    EXPECT_EQ(target.cGroupFrame, c.sourceGrouped ? RColorRGBA(9, 9, 9) : RColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(target.cGroupFill, c.sourceGrouped ? RColorRGBA(8, 8, 8) : RColorRGBA(0, 0, 0, 0));
    if (!c.sourceGrouped) {
      EXPECT_FALSE(target.bOverrideGroupColor);
    }
    EXPECT_EQ(target.nsNodeShape, 12);
    EXPECT_EQ(target.fNodeShapeAspectRatio, 1.5f);
    EXPECT_FALSE(target.bShowShadow);
    EXPECT_EQ(target.sNotes, u"notes");
    EXPECT_TRUE(target.colorSchema->bPaletteChosen);
    EXPECT_EQ(target.eSubNodeLayout, 4);
    // Fresh nodes draw random colours, so equality here comes from the copy.
    EXPECT_EQ(target.cFrameColor, source.cFrameColor);
    EXPECT_EQ(target.cBackgroundColor, source.cBackgroundColor);
  }
}

TEST_F(MapDocumentTest, ACopiedCrossLinkIsNoCrossLink) {
  RGUIVevoMapConnection link(true);
  link.bIsCrossLink = true;
  link.style = 3;
  link.fLineWidth = 7;
  link.ptUserAdjustedOrigin = {5, 5};
  // The copy keeps style and line width but loses the cross-link mark and the origin adjusted by
  // the user, which returns to the default point.
  RGUIVevoMapConnection* copy = RGUIVevoMapConnection::CopyConstruct(link);
  EXPECT_FALSE(copy->bIsCrossLink);
  EXPECT_EQ(copy->style, 3);
  EXPECT_EQ(copy->fLineWidth, 7.0f);
  EXPECT_EQ(copy->ptUserAdjustedOrigin, RPointF{});
  copy->DeleteLater();
}

TEST_F(MapDocumentTest, CopyStyleClampsTheWidth) {
  RGUIVevoMapConnection source(true);
  RGUIVevoMapConnection target(true);
  // Widths are held between 2 and 16: 30 comes down to 16, 0.5 goes up to 2 and 6 passes
  // unchanged. The first entry spells out std::pair so the list type can be deduced.
  for (const auto& [width, expected] : {std::pair{30.0f, 16.0f}, {0.5f, 2.0f}, {6.0f, 6.0f}}) {
    source.fLineWidth = width;
    source.eShapeTarget = 2;
    target.CopyStyle(source);
    EXPECT_EQ(target.fLineWidth, expected);
    EXPECT_EQ(target.eShapeTarget, 2);
  }
}

TEST_F(MapDocumentTest, DetachFromNodeEndsEditingFirst) {
  RGUIVevoMapNode* top = AddTop();
  top->SetTitleText(u"Title", nullptr);
  auto* text = new RGUIEditTextMultiline(true);
  auto* wrapper = new RGUIVevoMapNodeChild(text, editor, true);
  top->AddChild(wrapper);
  wrapper->SetEditor(editor);
  EXPECT_EQ(text->iTextChangedId, 4038);
  text->SetActivated(true, nullptr, false, true);
  // Editing must really be active here, or the check after the detach would prove nothing.
  ASSERT_TRUE(text->bActivated);
  const int before = top->GetChildCount();
  wrapper->DetachFromNode();
  EXPECT_FALSE(text->bActivated);
  // Only the wrapper leaves the node. The title stays, and the wrapper remembers which node it
  // came from.
  EXPECT_EQ(top->GetChildCount(), before - 1);
  EXPECT_EQ(wrapper->GetDetachedFromNode(), top);
  EXPECT_NE(top->GetNodeTitleControl(), nullptr);
  // The wrapper is no longer a child of the node, so the test has to release it itself.
  wrapper->DeleteLater();
}

TEST_F(MapDocumentTest, TheFactoryMakesTheFourMapControls) {
  for (const int type : {27, 28, 29, 39}) {
    SCOPED_TRACE(type);
    RGUIControl* made = CreateControlByType(type, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ctControlType, type);
    // Cloning must give back the same control type, which covers the copying path of each type as
    // well as its creation.
    RGUIControl* clone = RGUIControl::Clone(made);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ctControlType, type);
    made->DeleteLater();
    clone->DeleteLater();
  }
  RGUIControl* wrapper = CreateControlByType(29, true);
  // A wrapper from the factory starts empty, unlike one constructed around a text control.
  EXPECT_EQ(wrapper->GetChildCount(), 0);
  wrapper->DeleteLater();
}

TEST_F(MapDocumentTest, CreateNodeMakesATitledTopLevelNode) {
  RGUIVevoMapNode* node = editor->CreateNode(u"Hello", 10, 20, false);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(editor->GetTopLevelNodes().count(node));
  RGUIControl* title = node->GetNodeTitleControl();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(std::u16string(title->GetText()), u"Hello");
  EXPECT_EQ(title->GetSignificance(), 1);
  // The shape comes from the editor's default node, not from a fixed number.
  EXPECT_EQ(node->nsNodeShape, editor->defaultNode->nsNodeShape);
  editor->SetLoading(true);
  // While loading, CreateNode refuses and returns null, so callers must check the result.
  EXPECT_EQ(editor->CreateNode(u"Later", 0, 0, false), nullptr);
  // Loading counts as busy and holds back queued deletions, so the flag is lowered before the test
  // ends.
  editor->SetLoading(false);
}

}  // namespace
