// What most nodes never set is kept off the node: the cross-link maps,
// the held and read-time sets, the rare parts (buttons, callouts, the held
// line), the shape sprites, a line's placed middle points and the notes
// text are made on the first write and dropped with their last entry; the
// colour schema, the notes format and the margins are shared between nodes
// that carry them equal, and a change of one node's copy leaves the others
// as they were. Every answer stays a plain value's.
#include <memory>

#include "MapTestSupport.h"
#include "foundation/RXMLTag.h"
#include "vevomap/document/RSharedRecord.h"
#include "vevomap/document/RSideRecord.h"
#include "vevomap/document/RSideText.h"

namespace {

using NodeSideRecordsTest = MapTest;

// Every side record of the node, by name, that holds a made value.
std::string MadeRecords(const RGUIVevoMapNode* node) {
  std::string made;
  const std::pair<const char*, bool> records[] = {
      {"crossLinks", node->crossLinks.IsMade()},
      {"crossLinkIndexes", node->crossLinkIndexes.IsMade()},
      {"incomingCrossLinks", node->incomingCrossLinks.IsMade()},
      {"loadedConnections", node->loadedConnections.IsMade()},
      {"heldControls", node->heldControls.IsMade()},
      {"rare", node->rare.IsMade()},
      {"frameSprites", node->frameSprites.IsMade()},
  };
  for (const auto& [name, isMade] : records) {
    if (isMade) made += std::string(made.empty() ? "" : " ") + name;
  }
  return made;
}

TEST(SideRecordTest, ReadsAnswerTheDefaultUntilTheFirstWrite) {
  RSideRecord<std::set<int>> record;
  EXPECT_FALSE(record.IsMade());
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(record.count(3), 0u);
  EXPECT_EQ(record.find(3), record.end());
  EXPECT_EQ(&*record, &RSideRecord<std::set<int>>::Default());
  record.Edit().insert(3);
  EXPECT_TRUE(record.IsMade());
  EXPECT_EQ(record.size(), 1u);
  EXPECT_NE(record.find(3), record.end());
  EXPECT_TRUE(RSideRecord<std::set<int>>::Default().empty());
  const RSideRecord<std::set<int>> copy(record);
  record.Reset();
  EXPECT_FALSE(record.IsMade());
  EXPECT_TRUE(record.empty());
  EXPECT_EQ(copy.size(), 1u);
}

TEST(SideTextTest, AnEmptyTextHoldsNothingAndReadsAsAString) {
  RSideText text;
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(&text.Get(), &RSideText::Empty());
  text = u"notes";
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text, u"notes");
  const std::u16string& read = text;
  EXPECT_EQ(read, u"notes");
  const RSideText copy(text);
  text = std::u16string();
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(&text.Get(), &RSideText::Empty());
  EXPECT_EQ(copy.Get(), u"notes");
}

TEST(SharedRecordTest, EqualValuesShareOneInstanceAndAChangeCopiesFirst) {
  struct Step {
    const char* name;
    int a, b;             // values set on the two holders
    bool shared;          // the holders then share one instance
  };
  const Step steps[] = {
      {"equal", 5, 5, true},
      {"different", 5, 6, false},
      {"equal again", 6, 6, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    RSharedRecord<int> a, b;
    EXPECT_EQ(*a, 0);
    a.Set(s.a);
    b.Set(s.b);
    EXPECT_EQ(*a, s.a);
    EXPECT_EQ(*b, s.b);
    EXPECT_EQ(&*a == &*b, s.shared);
    // A change of one holder never shows in the other.
    b.Edit() = 99;
    EXPECT_EQ(*a, s.a);
    EXPECT_EQ(*b, 99);
    EXPECT_NE(&*a, &*b);
    // A change that leaves the value as it is keeps the instance.
    const int* before = &*b;
    b.Change([](int& v) { v = 99; });
    EXPECT_EQ(&*b, before);
  }
}

TEST_F(NodeSideRecordsTest, CrossLinkRecordsAreMadeWithTheFirstLinkAndDroppedWithTheLast) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* to = AddSub(top);
  EXPECT_EQ(MadeRecords(top), "");
  EXPECT_EQ(MadeRecords(to), "");
  RGUIVevoMapConnection* links[2] = {AddCrossLink(top, to), AddCrossLink(top, to)};
  EXPECT_EQ(MadeRecords(top), "crossLinks crossLinkIndexes");
  EXPECT_EQ(MadeRecords(to), "incomingCrossLinks");
  top->RemoveCrossLink(links[0]);
  EXPECT_EQ(top->crossLinks.at(0), links[1]);
  EXPECT_EQ(MadeRecords(to), "incomingCrossLinks");
  top->RemoveCrossLink(links[1]);
  EXPECT_EQ(MadeRecords(top), "");
  EXPECT_EQ(MadeRecords(to), "");
  EXPECT_TRUE(top->crossLinks.empty());
  EXPECT_TRUE(to->incomingCrossLinks.empty());
  // Removing a line the node does not hold changes nothing.
  top->RemoveCrossLink(links[1]);
  EXPECT_EQ(MadeRecords(top), "");
  EXPECT_EQ(CheckTree(), "");
  for (RGUIVevoMapConnection* link : links) link->DeleteLater();
}

TEST_F(NodeSideRecordsTest, AReinsertedNodeHoldsNothingMore) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* victim = AddSub(top);
  RGUIVevoMapConnection* incoming = AddCrossLink(a, victim);
  editor->DeleteNodeSubtree(victim, true);
  EXPECT_EQ(MadeRecords(victim), "heldControls rare");
  EXPECT_NE(victim->rare->pHeldParentConnection, nullptr);
  EXPECT_EQ(MadeRecords(a), "");
  editor->ReinsertNode(top, victim, true, 1);
  EXPECT_EQ(MadeRecords(victim), "incomingCrossLinks");
  EXPECT_EQ(MadeRecords(a), "crossLinks crossLinkIndexes");
  EXPECT_EQ(a->crossLinks.at(0), incoming);
  editor->OrderCanvasChildren();
  EXPECT_EQ(CheckTree(), "");
}

// A line's placed middle points are a side record: made by the first
// points, dropped when they go.
TEST_F(NodeSideRecordsTest, ALinesMiddlePointsAreMadeWithTheFirstAndDroppedWithTheLast) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapConnection* line = AddSub(top)->GetParentConnection();
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->vecUserAdjustedMidPts.IsMade());
  EXPECT_FALSE(line->sprites.IsMade());
  line->vecUserAdjustedMidPts.Assign({});
  EXPECT_FALSE(line->vecUserAdjustedMidPts.IsMade());
  line->vecUserAdjustedMidPts.Assign({{1, 2}, {3, 4}});
  ASSERT_TRUE(line->vecUserAdjustedMidPts.IsMade());
  EXPECT_EQ(line->vecUserAdjustedMidPts[1], (RPointF{3, 4}));
  line->vecUserAdjustedMidPts.Assign({});
  EXPECT_FALSE(line->vecUserAdjustedMidPts.IsMade());
  EXPECT_TRUE(line->vecUserAdjustedMidPts.empty());
}

TEST_F(NodeSideRecordsTest, NodesShareTheirFormatAndSchemaUntilOneChanges) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(a);
  // New nodes share the one notes format: black text.
  EXPECT_EQ(&*a->textFormat, &*b->textFormat);
  ASSERT_EQ(a->textFormat->mpTextColor.size(), 1u);
  EXPECT_EQ(a->textFormat->mpTextColor.begin()->second, RColorRGBA(0, 0, 0, 254));

  RColorSchema schema;
  schema.paletteName = u"navy";
  schema.level = 2;
  top->SetColorSchema(schema, true);
  for (RGUIVevoMapNode* n : {top, a, b}) EXPECT_EQ(*n->colorSchema, schema);
  EXPECT_EQ(&*a->colorSchema, &*b->colorSchema);

  // One node's change stays its own.
  a->colorSchema.Edit().level = 5;
  a->textFormat.Edit().SetBold(true, 0, 4);
  EXPECT_EQ(a->colorSchema->level, 5);
  EXPECT_EQ(b->colorSchema->level, 2);
  EXPECT_EQ(top->colorSchema->level, 2);
  EXPECT_TRUE(b->textFormat->mpBold.empty());
  EXPECT_FALSE(a->textFormat->mpBold.empty());

  // A copied node shares the source's values and writes them the same.
  RGUIVevoMapNode copy(true);
  copy.CopyFrom(*a);
  EXPECT_EQ(&*copy.colorSchema, &*a->colorSchema);
  EXPECT_EQ(&*copy.textFormat, &*a->textFormat);
  std::unique_ptr<RXMLTag> fromSource(a->SaveXml());
  std::unique_ptr<RXMLTag> fromCopy(copy.SaveXml());
  EXPECT_EQ(fromCopy->FindChild(u"colorSchema")->ToString(true, true),
            fromSource->FindChild(u"colorSchema")->ToString(true, true));
  EXPECT_EQ(fromCopy->FindChild(u"RSpriteTextFormat")->ToString(true, true),
            fromSource->FindChild(u"RSpriteTextFormat")->ToString(true, true));
}

}  // namespace
