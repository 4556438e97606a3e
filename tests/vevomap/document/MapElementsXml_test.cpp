// The XML elements of a node, a line and a content wrapper: the stored
// names and values, the values an element without attributes reads as,
// and the repairs that reading one element makes.
#include <memory>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapReadContext.h"
#include "vevomap/document/RVevoMapWriteContext.h"

namespace {

// A content type that no class of this program makes.
constexpr int kUnmadeType = 91;

// One row of a table for ExpectAttributes(). The pointers only borrow string literals. A null
// value demands that the attribute is missing, while u"" would demand one that is present and
// empty.
struct Expected {
  const char16_t* name;
  const char16_t* value;  // null: the attribute is absent
};

// Checks only the names listed in the rows, so an attribute that no row mentions passes unnoticed.
// A test that wants a key left out has to list it with a null value.
void ExpectAttributes(const RXMLTag& tag, const std::vector<Expected>& rows) {
  for (const Expected& row : rows) {
    SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
    const std::u16string* value = tag.GetAttribute(row.name);
    if (!row.value) {
      EXPECT_EQ(value, nullptr);
      continue;
    }
    // This assertion returns from the helper alone: the remaining rows are skipped, but the
    // calling test runs on with the failure recorded.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, row.value);
  }
}

// Names come in document order with repeats kept, so comparing the list pins the order and the
// number of the children as well.
std::vector<std::u16string> ChildNames(const RXMLTag& tag) {
  std::vector<std::u16string> names;
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) names.push_back(tag.GetChildAt(i)->GetName());
  return names;
}

// Copies the tag into the root of a temporary document and writes that, so the caller keeps its
// tag untouched. The text serves both as a form to compare and as input for Element().
std::u16string Written(const RXMLTag& tag) {
  RXMLDocument document;
  document.GetRoot() = tag;
  std::u16string text;
  EXPECT_TRUE(document.Write(text, nullptr, false, true, u"", true));
  return text;
}

// Cuts each UTF-16 unit down to one char, which is right only for ASCII. The traces and notes
// passed here are ASCII.
std::string Text(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string Colour(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}

// std::to_string prints six decimals, 1.5 as "1.500000", so two values that differ only beyond the
// sixth decimal count as equal in the field lists.
std::string Number(float value) { return std::to_string(value); }

std::string Rect(const RRectF& r) {
  return Number(r.top) + "," + Number(r.left) + "," + Number(r.bottom) + "," + Number(r.right);
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Every field a node's element gives, by the attribute it comes from, with
// what the read reports of the node's place.
Fields NodeFields(const RGUIVevoMapNode& n, const RVevoMapReadContext& context) {
  // Changed() pairs two of these lists by position, so each call must give the same rows in the
  // same order. Three kinds of row are not plain fields of the node: bGroupingSet shows whether a
  // group frame exists, bNodeSelected compares the context's pointer with this very node, and the
  // last four come from nodePlace. The context therefore has to be the one this node was read
  // with.
  return {{"nsNodeShape", std::to_string(n.nsNodeShape)},
          {"fNodeShapeAspectRatio", Number(n.fNodeShapeAspectRatio)},
          {"eSubNodeLayout", std::to_string(n.eSubNodeLayout)},
          {"eSubNodeLayoutDirection", std::to_string(n.eSubNodeLayoutDirection)},
          {"fSubNodeLayoutSpacing", Number(n.fSubNodeLayoutSpacing)},
          {"bLayoutSchemaRoot", std::to_string(n.bLayoutSchemaRoot)},
          {"iDefaultTitleTextHeight", Number(n.iDefaultTitleTextHeight)},
          {"iDefaultBodyTextHeight", Number(n.iDefaultBodyTextHeight)},
          {"fFrameThickness", Number(n.fFrameThickness)},
          {"cBackgroundColor", Colour(n.cBackgroundColor)},
          {"cFrameColor", Colour(n.cFrameColor)},
          {"cNotesBackgroundColor", Colour(n.cNotesBackgroundColor)},
          {"notesAlignment", std::to_string(n.notesAlignment)},
          {"notesAlignmentV", std::to_string(n.notesAlignmentV)},
          {"bShowFrame", std::to_string(n.bShowFrame)},
          {"bShowShadow", std::to_string(n.bShowShadow)},
          {"bForceShape", std::to_string(n.bForceShape)},
          {"bForceColor", std::to_string(n.bForceColor)},
          {"bForceSize", std::to_string(n.bForceSize)},
          {"bDoTextInTheNextColorSchemaApplication",
           std::to_string(n.bDoTextInTheNextColorSchemaApplication)},
          {"ptUserSize", Number(n.ptUserSize.x) + "," + Number(n.ptUserSize.y)},
          {"rHardMargins", Rect(n.margins->hard)},
          {"rPercentMargins", Rect(n.margins->percent)},
          {"bGroupingSet", std::to_string(n.HasGroupFrame())},
          {"cGroupFrame", Colour(n.cGroupFrame)},
          {"cGroupFill", Colour(n.cGroupFill)},
          {"bOverrideGroupColor", std::to_string(n.bOverrideGroupColor)},
          {"bSubNodesExpanded", std::to_string(n.bSubNodesExpanded)},
          {"bNodeSelected", std::to_string(context.selectedNode == &n)},
          {"sNotes", Text(n.sNotes)},
          {"ctControlType", std::to_string(context.nodePlace.type)},
          {"iNodeID", std::to_string(context.nodePlace.id)},
          {"iParentID", std::to_string(context.nodePlace.parentId)},
          {"iIndex", std::to_string(context.nodePlace.index)}};
}

// The fields of `after` that differ from `before`, by name.
std::vector<std::string> Changed(const Fields& before, const Fields& after) {
  std::vector<std::string> names;
  // Rows past the end of the shorter list are ignored, so lists built by different functions would
  // hide differences here.
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    if (before[i].second != after[i].second) names.push_back(after[i].first);
  return names;
}

// Holds the parsed documents for the length of a test and offers reads that go from text straight
// to a control. A helper that fails to parse or load records the failure and still returns its
// object.
class MapElementsXmlTest : public MapTest {
 protected:
  // The base fixture comes first, and both installers have run before a test body creates or reads
  // its first control.
  void SetUp() override {
    MapTest::SetUp();
    InstallGuiContent();
    InstallTextEditing();
  }

  // The element of `text`, owned by the fixture.
  RXMLTag* Element(const std::u16string& text) {
    // The returned tag lives inside the stored document, so it stays valid until the fixture goes
    // and must not be deleted by the caller.
    documents.push_back(std::make_unique<RXMLDocument>());
    EXPECT_TRUE(documents.back()->Parse(text));
    return &documents.back()->GetRoot();
  }
  // Reads through LoadXmlFields(), which takes the context as an argument; without one nothing is
  // reported to the test. Lines that the read leaves in loadedConnections have to be deleted by
  // the test, as no map read follows that would link them.
  std::unique_ptr<RGUIVevoMapNode> ReadNode(const std::u16string& text,
                                            RVevoMapReadContext* context = nullptr) {
    auto node = std::make_unique<RGUIVevoMapNode>(false);
    EXPECT_TRUE(node->LoadXmlFields(Element(text), context));
    return node;
  }
  // Adds the control type itself, so a case lists only the attributes it is about. The space
  // before them keeps the element well formed when the list is empty too.
  std::unique_ptr<RGUIVevoMapConnection> ReadLine(const std::u16string& attributes) {
    auto line = std::make_unique<RGUIVevoMapConnection>(false);
    EXPECT_TRUE(line->LoadXml(
        Element(u"<VevoMapConnection ctControlType=\"39\" " + attributes + u"/>")));
    return line;
  }
  // Compares the type number before the static_cast, since a node can hold other controls. Null
  // stands for no child or a child of another kind, so tests assert on the result before using it.
  static RGUIVevoMapNodeChild* Wrapper(RGUIVevoMapNode* node, int index) {
    RGUIControl* child = node->GetChild(index);
    if (!child || child->ctControlType != RGUIVevoMapNodeChild::kType) return nullptr;
    return static_cast<RGUIVevoMapNodeChild*>(child);
  }

  // Each document sits behind its own pointer, so growth of the vector moves the pointers and not
  // the documents, and tags handed out earlier stay valid.
  std::vector<std::unique_ptr<RXMLDocument>> documents;
};

// The node is the second sub node of a top-level node, so its parent number and its index are both
// other than zero and can be told from the values a plain node writes.
TEST_F(MapElementsXmlTest, ANodeWritesItsAttributesAndChildrenUnderTheirNames) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* first = AddSub(top);
  RGUIVevoMapNode* node = AddSub(top);
  // Gives the node a line that it owns, and the cross link gives it a second one. These are the
  // two VevoMapConnection children expected below; the line from the top node to this one belongs
  // to the top node and must not appear.
  AddSub(node);
  AddCrossLink(node, first);
  node->SetTitleText(u"Title", nullptr);
  node->nsNodeShape = 3;
  node->fNodeShapeAspectRatio = 1.5f;
  node->eSubNodeLayout = 2;
  node->eSubNodeLayoutDirection = 1;
  node->fSubNodeLayoutSpacing = 40;
  node->bLayoutSchemaRoot = true;
  node->iDefaultTitleTextHeight = 31;
  node->iDefaultBodyTextHeight = 21;
  node->fFrameThickness = 2.5f;
  node->cBackgroundColor = RColorRGBA(10, 20, 30, 254);
  node->cFrameColor = RColorRGBA(40, 50, 60, 255);
  node->cNotesBackgroundColor = RColorRGBA(1, 2, 3, 4);
  node->notesAlignment = 2;
  // A missing notesAlignmentV reads as 1, so the 0 has to be written out. The same holds for the
  // two show flags set to false and for bSubNodesExpanded, which read as true when they are
  // missing.
  node->notesAlignmentV = 0;
  node->bShowFrame = false;
  node->bShowShadow = false;
  node->bForceShape = true;
  node->bForceColor = true;
  node->bForceSize = true;
  node->bDoTextInTheNextColorSchemaApplication = true;
  node->ptUserSize = RPointF{120, 80};
  node->margins.Edit().hard = RRectF{1, 2, 3, 4};
  // One side other than zero is enough for the rectangle to be written whole, as "0,0,0,0.5".
  node->margins.Edit().percent = RRectF{0, 0, 0, 0.5f};
  // The frame is made before its colours are set, so that the test's colours are the last ones
  // stored.
  node->CreateGroupFrame();
  node->cGroupFrame = RColorRGBA(5, 6, 7, 8);
  node->cGroupFill = RColorRGBA(9, 10, 11, 12);
  node->bOverrideGroupColor = true;
  node->bSubNodesExpanded = false;
  node->sNotes = u"Notes";
  // The selection is kept by the editor and not by the node; bNodeSelected is worked out from this
  // pointer while saving.
  editor->pSelectedNode = node;

  RVevoMapWriteContext ids;
  // SaveXml() takes no argument, so the scope is what makes it draw its node numbers from this
  // context.
  RVevoMapWriteContext::Scope scope(&ids);
  // Numbers go out in the order in which nodes are first asked for. Asking for the top node now
  // fixes it at 1, so the saved node becomes 2 with iParentID 1.
  ASSERT_EQ(ids.IdOf(top), 1u);
  // The caller owns the tag that SaveXml() returns.
  std::unique_ptr<RXMLTag> tag(node->SaveXml());
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->GetName(), u"VevoMapNode");
  // The last row wants no sNotes attribute, because the notes are written as a child element,
  // which is checked further down.
  ExpectAttributes(*tag, {{u"ctControlType", u"28"},
                          {u"nsNodeShape", u"3"},
                          {u"fNodeShapeAspectRatio", u"1.5"},
                          {u"eSubNodeLayout", u"2"},
                          {u"eSubNodeLayoutDirection", u"1"},
                          {u"fSubNodeLayoutSpacing", u"40"},
                          {u"bLayoutSchemaRoot", u"1"},
                          {u"iDefaultTitleTextHeight", u"31"},
                          {u"iDefaultBodyTextHeight", u"21"},
                          {u"fFrameThickness", u"2.5"},
                          {u"cBackgroundColor", u"10,20,30,254"},
                          {u"cFrameColor", u"40,50,60,255"},
                          {u"cNotesBackgroundColor", u"1,2,3,4"},
                          {u"notesAlignment", u"2"},
                          {u"notesAlignmentV", u"0"},
                          {u"bShowFrame", u"0"},
                          {u"bShowShadow", u"0"},
                          {u"bForceShape", u"1"},
                          {u"bForceColor", u"1"},
                          {u"bForceSize", u"1"},
                          {u"bDoTextInTheNextColorSchemaApplication", u"1"},
                          {u"ptUserSize", u"120,80"},
                          {u"rHardMargins", u"1,2,3,4"},
                          {u"rPercentMargins", u"0,0,0,0.5"},
                          {u"bGroupingSet", u"1"},
                          {u"cGroupFrame", u"5,6,7,8"},
                          {u"cGroupFill", u"9,10,11,12"},
                          {u"bOverrideGroupColor", u"1"},
                          {u"bSubNodesExpanded", u"0"},
                          {u"bNodeSelected", u"1"},
                          {u"iNodeID", u"2"},
                          {u"iParentID", u"1"},
                          {u"iIndex", u"1"},
                          {u"sNotes", nullptr}});
  // The order is part of the check: content wrapper, lines, colour schema, notes, text format. The
  // wrapper comes from SetTitleText(). The sub node is not nested in its parent's element.
  EXPECT_EQ(ChildNames(*tag),
            (std::vector<std::u16string>{u"VevoMapNodeChild", u"VevoMapConnection",
                                         u"VevoMapConnection", u"colorSchema", u"sNotes",
                                         u"RSpriteTextFormat"}));
  // Stops the test before the lookups by index below could reach past the children.
  ASSERT_EQ(tag->GetChildCount(), 6u);
  EXPECT_EQ(tag->FindChild(u"sNotes")->GetValue(), u"Notes");
  // Both lines start at this node, number 2. The line to its own sub node comes first and the
  // cross link after it.
  ExpectAttributes(*tag->GetChildAt(1), {{u"bIsCrossLink", u"0"}, {u"iOriginNodeID", u"2"}});
  ExpectAttributes(*tag->GetChildAt(2), {{u"bIsCrossLink", u"1"}, {u"iOriginNodeID", u"2"}});

  // A plain top-level node leaves out what is zero or unselected.
  RGUIVevoMapNode* plain = AddTop();
  // Clears the hard margins explicitly, so that leaving out their key can be tested whatever
  // margins a new node starts with. The percent margins are not touched: the test relies on them
  // being zero in a new node.
  plain->margins.Edit().hard = RRectF{};
  std::unique_ptr<RXMLTag> plainTag(plain->SaveXml());
  // The two flags follow different rules: bGroupingSet is written even as 0, while bNodeSelected
  // appears only for the selected node. A parent number of 0 means that there is no parent, and
  // iIndex is 0 although this is the second top-level node.
  ExpectAttributes(*plainTag, {{u"rHardMargins", nullptr},
                               {u"rPercentMargins", nullptr},
                               {u"bNodeSelected", nullptr},
                               {u"bGroupingSet", u"0"},
                               {u"iParentID", u"0"},
                               {u"iIndex", u"0"}});
}

TEST_F(MapElementsXmlTest, ALineWritesItsAttributesUnderTheirNames) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  // AddSub() has stored the line to the new node in the parent's connections, which makes it the
  // top node's first line.
  RGUIVevoMapConnection* line = top->connections.at(0);
  line->bConnectionVisible = false;
  // The seven numbers from here to eLayoutType, 2, 1, 3, 4, 5, 6 and 7, all differ, so a key
  // written from a neighbour's field fails the comparison.
  line->type = 2;
  line->style = 1;
  line->epParent = 3;
  line->epChild = 4;
  line->eShapeOrigin = 5;
  line->eShapeTarget = 6;
  line->cColor = RColorRGBA(7, 8, 9, 10);
  line->fLineWidth = 2.5f;
  line->eLayoutType = 7;
  line->bUserSet = true;
  line->ptUserAdjustedOrigin = RPointF{1, 2};
  line->ptUserAdjustedTarget = RPointF{3, 4.5f};
  // The points are written as one key each, counted from [0]. The row that wants no [2] proves
  // that exactly the two points were written.
  line->vecUserAdjustedMidPts.Assign({RPointF{5, 6}, RPointF{7, 8}});
  // The label's text is what brings the label element into the output; a label without text is
  // left out, as the cross link below shows.
  line->GetLabel()->SetText(u"Label");
  editor->pSelectedConnection = line;

  RVevoMapWriteContext ids;
  RVevoMapWriteContext::Scope scope(&ids);
  // The target is asked for first and gets 1, so the origin gets 2 when the line is saved. Two
  // different known numbers make swapped ends visible.
  ASSERT_EQ(ids.IdOf(sub), 1u);
  std::unique_ptr<RXMLTag> tag(line->SaveXml());
  EXPECT_EQ(tag->GetName(), u"VevoMapConnection");
  ExpectAttributes(*tag, {{u"ctControlType", u"39"},
                          {u"bConnectionVisible", u"0"},
                          {u"type", u"2"},
                          {u"style", u"1"},
                          {u"epParent", u"3"},
                          {u"epChild", u"4"},
                          {u"eShapeOrigin", u"5"},
                          {u"eShapeTarget", u"6"},
                          {u"cColor", u"7,8,9,10"},
                          {u"fLineWidth", u"2.5"},
                          {u"eLayoutType", u"7"},
                          {u"bIsCrossLink", u"0"},
                          {u"bUserSet", u"1"},
                          {u"ptUserAdjustedOrigin", u"1,2"},
                          {u"ptUserAdjustedTarget", u"3,4.5"},
                          {u"vecUserAdjustedMidPts[0]", u"5,6"},
                          {u"vecUserAdjustedMidPts[1]", u"7,8"},
                          {u"vecUserAdjustedMidPts[2]", nullptr},
                          {u"bConnectionSelected", u"1"},
                          {u"iTargetNodeID", u"1"},
                          {u"iOriginNodeID", u"2"}});
  // The label is the line's only child and is written as an ordinary text box element.
  EXPECT_EQ(ChildNames(*tag), std::vector<std::u16string>{u"EditTextMultiline"});

  // Zero points, no selection and an empty label leave their keys and the
  // label element out.
  RGUIVevoMapConnection* link = AddCrossLink(sub, top);
  // Creates the label but gives it no text, so the check below is about an empty label and not
  // merely a missing one.
  link->GetLabel();
  std::unique_ptr<RXMLTag> linkTag(link->SaveXml());
  // The context is still in scope, so the numbers hold: this link runs from the sub node, 1, to
  // the top node, 2, the reverse of the line above. The editor still has the first line selected,
  // hence no selection key.
  ExpectAttributes(*linkTag, {{u"bIsCrossLink", u"1"},
                              {u"ptUserAdjustedOrigin", nullptr},
                              {u"ptUserAdjustedTarget", nullptr},
                              {u"vecUserAdjustedMidPts[0]", nullptr},
                              {u"bConnectionSelected", nullptr},
                              {u"iOriginNodeID", u"1"},
                              {u"iTargetNodeID", u"2"}});
  EXPECT_EQ(linkTag->GetChildCount(), 0u);
}

// The title text gives the node one wrapper, at child index 0, with a text box as its content.
TEST_F(MapElementsXmlTest, AWrapperWritesItsSelectionAndItsContent) {
  RGUIVevoMapNode* node = AddTop();
  node->SetTitleText(u"Title", nullptr);
  RGUIVevoMapNodeChild* wrapper = Wrapper(node, 0);
  ASSERT_NE(wrapper, nullptr);
  // A selected wrapper writes the key as 1 and an unselected one leaves it out; 0 is never
  // expected. The content element must be the same in both rounds.
  for (const bool selected : {true, false}) {
    SCOPED_TRACE(selected);
    editor->pSelectedChild = selected ? wrapper : nullptr;
    std::unique_ptr<RXMLTag> tag(wrapper->SaveXml());
    EXPECT_EQ(tag->GetName(), u"VevoMapNodeChild");
    ExpectAttributes(*tag, {{u"ctControlType", u"29"},
                            {u"bNodeChildSelected", selected ? u"1" : nullptr}});
    EXPECT_EQ(ChildNames(*tag), std::vector<std::u16string>{u"EditTextMultiline"});
  }
}

// These values are the meaning of a key that is left out. Changing one changes how stored elements
// without that key are read, even though no writing code was touched.
TEST_F(MapElementsXmlTest, ElementsWithoutAttributesReadAsTheReadDefaults) {
  auto node = ReadNode(u"<VevoMapNode ctControlType=\"28\"/>");
  EXPECT_EQ(node->nsNodeShape, 0);
  EXPECT_EQ(node->fNodeShapeAspectRatio, 0);
  EXPECT_EQ(node->eSubNodeLayout, 0);
  EXPECT_EQ(node->eSubNodeLayoutDirection, 0);
  // Not all defaults are zero: the spacing reads as 50, the frame thickness as 4 and both
  // alignments as 1.
  EXPECT_EQ(node->fSubNodeLayoutSpacing, 50);
  EXPECT_FALSE(node->bLayoutSchemaRoot);
  EXPECT_EQ(node->iDefaultTitleTextHeight, 0);
  EXPECT_EQ(node->iDefaultBodyTextHeight, 0);
  EXPECT_EQ(node->fFrameThickness, 4);
  // A missing colour reads as opaque black, alpha 255, and not as transparent. Only the notes
  // background has a default colour of its own.
  EXPECT_EQ(node->cBackgroundColor, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(node->cFrameColor, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(node->cNotesBackgroundColor, RColorRGBA(255, 255, 200, 254));
  EXPECT_EQ(node->notesAlignment, 1);
  EXPECT_EQ(node->notesAlignmentV, 1);
  EXPECT_TRUE(node->bShowFrame);
  EXPECT_TRUE(node->bShowShadow);
  EXPECT_FALSE(node->bForceShape || node->bForceColor || node->bForceSize);
  EXPECT_FALSE(node->bDoTextInTheNextColorSchemaApplication);
  EXPECT_EQ(node->ptUserSize, RPointF{});
  EXPECT_EQ(node->margins->hard, RRectF{});
  EXPECT_EQ(node->margins->percent, RRectF{});
  EXPECT_FALSE(node->HasGroupFrame());
  EXPECT_FALSE(node->bOverrideGroupColor);
  EXPECT_TRUE(node->bSubNodesExpanded);
  EXPECT_EQ(node->sNotes, u"");
  EXPECT_EQ(node->GetChildCount(), 0);

  // ReadLine() still adds the control type, so this element has that one attribute and nothing
  // else.
  auto line = ReadLine(u"");
  EXPECT_TRUE(line->bConnectionVisible);
  EXPECT_EQ(line->type, 0);
  EXPECT_EQ(line->style, 0);
  EXPECT_EQ(line->epParent, 0);
  EXPECT_EQ(line->epChild, 0);
  EXPECT_EQ(line->eShapeOrigin, 0);
  EXPECT_EQ(line->eShapeTarget, 0);
  EXPECT_EQ(line->cColor, RColorRGBA(0, 0, 0, 255));
  EXPECT_EQ(line->fLineWidth, 0);
  EXPECT_EQ(line->eLayoutType, 0);
  EXPECT_FALSE(line->bIsCrossLink);
  EXPECT_FALSE(line->bUserSet);
  EXPECT_EQ(line->ptUserAdjustedOrigin, RPointF{});
  EXPECT_EQ(line->ptUserAdjustedTarget, RPointF{});
  EXPECT_TRUE(line->vecUserAdjustedMidPts.empty());
  // Asking for nothing makes no label.
  EXPECT_FALSE(line->HasLabel());
}

// Each attribute of a node's element moves its own field and no other; a
// name one unit off, of the same length, moves none.
TEST_F(MapElementsXmlTest, EachNodeAttributeIsReadIntoItsOwnField) {
  // The value in each case differs from what a missing key reads as; otherwise the field would not
  // show up as changed. Only the fact of a change is checked, not the new value. Setting
  // bGroupingSet alone also changes both group colours, because the new frame brings colours that
  // differ from those of an ungrouped node. The names in a row follow the order of NodeFields().
  const struct {
    const char16_t* attributes;
    std::vector<std::string> changed;
  } cases[] = {
      {u"nsNodeShape=\"3\"", {"nsNodeShape"}},
      {u"fNodeShapeAspectRatio=\"1.5\"", {"fNodeShapeAspectRatio"}},
      {u"eSubNodeLayout=\"2\"", {"eSubNodeLayout"}},
      {u"eSubNodeLayoutDirection=\"1\"", {"eSubNodeLayoutDirection"}},
      {u"fSubNodeLayoutSpacing=\"40\"", {"fSubNodeLayoutSpacing"}},
      {u"bLayoutSchemaRoot=\"1\"", {"bLayoutSchemaRoot"}},
      {u"iDefaultTitleTextHeight=\"31\"", {"iDefaultTitleTextHeight"}},
      {u"iDefaultBodyTextHeight=\"21\"", {"iDefaultBodyTextHeight"}},
      {u"fFrameThickness=\"2.5\"", {"fFrameThickness"}},
      {u"cBackgroundColor=\"10,20,30,254\"", {"cBackgroundColor"}},
      {u"cFrameColor=\"40,50,60,253\"", {"cFrameColor"}},
      {u"cNotesBackgroundColor=\"1,2,3,4\"", {"cNotesBackgroundColor"}},
      {u"notesAlignment=\"2\"", {"notesAlignment"}},
      {u"notesAlignmentV=\"0\"", {"notesAlignmentV"}},
      {u"bShowFrame=\"0\"", {"bShowFrame"}},
      {u"bShowShadow=\"0\"", {"bShowShadow"}},
      {u"bForceShape=\"1\"", {"bForceShape"}},
      {u"bForceColor=\"1\"", {"bForceColor"}},
      {u"bForceSize=\"1\"", {"bForceSize"}},
      {u"bDoTextInTheNextColorSchemaApplication=\"1\"",
       {"bDoTextInTheNextColorSchemaApplication"}},
      {u"ptUserSize=\"120,-80\"", {"ptUserSize"}},
      {u"rHardMargins=\"1,2,3,4\"", {"rHardMargins"}},
      {u"rPercentMargins=\"0,0,0,0.5\"", {"rPercentMargins"}},
      {u"bGroupingSet=\"1\"", {"bGroupingSet", "cGroupFrame", "cGroupFill"}},
      {u"bGroupingSet=\"1\" cGroupFrame=\"5,6,7,8\" cGroupFill=\"0,0,0,255\"",
       {"bGroupingSet", "cGroupFrame", "cGroupFill"}},
      {u"bGroupingSet=\"1\" bOverrideGroupColor=\"1\"",
       {"bGroupingSet", "cGroupFrame", "cGroupFill", "bOverrideGroupColor"}},
      // Without grouping its colours are not read.
      {u"cGroupFrame=\"5,6,7,8\" cGroupFill=\"9,10,11,12\" bOverrideGroupColor=\"1\"", {}},
      {u"bSubNodesExpanded=\"0\"", {"bSubNodesExpanded"}},
      {u"bNodeSelected=\"1\"", {"bNodeSelected"}},
      {u"sNotes=\"older\"", {"sNotes"}},
      {u"ctControlType=\"28\"", {"ctControlType"}},
      {u"iNodeID=\"12345678901\"", {"iNodeID"}},
      {u"iParentID=\"7\"", {"iParentID"}},
      {u"iIndex=\"3\"", {"iIndex"}},
      // Names of a field's length, one unit off or in another case.
      {u"nsNodeShapE=\"3\" bShowFramE=\"0\" bshowShadow=\"0\" iNodeId=\"4\" "
       u"iIndeX=\"2\" ptUserSizE=\"1,1\" cFrameColoR=\"1,1,1,1\" "
       u"bDoTextInTheNextColorSchemaApplicatioN=\"1\"",
       {}},
  };
  // The baseline is an element read without attributes, not a newly made node, so read defaults
  // that differ from a constructor's values do not count as changes.
  RVevoMapReadContext plainContext;
  auto plain = ReadNode(u"<VevoMapNode/>", &plainContext);
  const Fields defaults = NodeFields(*plain, plainContext);
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.attributes));
    // A new context for each case keeps the selection and place of the previous element out of the
    // comparison.
    RVevoMapReadContext context;
    auto node = ReadNode(u"<VevoMapNode " + std::u16string(c.attributes) + u"/>", &context);
    // Equality of the whole list rejects both a field that failed to change and any other field
    // that moved along with it.
    EXPECT_EQ(Changed(defaults, NodeFields(*node, context)), c.changed);
  }

  // The place the read reports is the element's, also after a node's read
  // that gave another.
  RVevoMapReadContext context;
  // The node is thrown away at once, since only the place reported in the context matters here.
  ReadNode(u"<VevoMapNode ctControlType=\"28\" iNodeID=\"9\" iParentID=\"4\" iIndex=\"2\"/>",
           &context);
  EXPECT_EQ(context.nodePlace.type, 28);
  EXPECT_EQ(context.nodePlace.id, 9u);
  EXPECT_EQ(context.nodePlace.parentId, 4u);
  EXPECT_EQ(context.nodePlace.index, 2);
  // Reads into the same context on purpose: values left over from the previous element would show.
  // The missing index becomes -1, because 0 is a real position, while a missing type or number
  // becomes 0.
  ReadNode(u"<VevoMapNode/>", &context);
  EXPECT_EQ(context.nodePlace.type, 0);
  EXPECT_EQ(context.nodePlace.id, 0u);
  EXPECT_EQ(context.nodePlace.parentId, 0u);
  EXPECT_EQ(context.nodePlace.index, -1);
}

// The same for a line's element.
TEST_F(MapElementsXmlTest, EachLineAttributeIsReadIntoItsOwnField) {
  // Plays the part of NodeFields() for a line, with the same need for fixed rows.
  auto fields = [](const RGUIVevoMapConnection& l) {
    auto point = [](const RPointF& p) { return Number(p.x) + "," + Number(p.y); };
    std::string mids;
    // All points go into one string with a closing mark after each, so no points give an empty
    // string and a change in their number shows as well as a change in a value.
    for (const RPointF& p : *l.vecUserAdjustedMidPts) mids += point(p) + ";";
    return Fields{{"bConnectionVisible", std::to_string(l.bConnectionVisible)},
                  {"type", std::to_string(l.type)},
                  {"style", std::to_string(l.style)},
                  {"epParent", std::to_string(l.epParent)},
                  {"epChild", std::to_string(l.epChild)},
                  {"eShapeOrigin", std::to_string(l.eShapeOrigin)},
                  {"eShapeTarget", std::to_string(l.eShapeTarget)},
                  {"cColor", Colour(l.cColor)},
                  {"fLineWidth", Number(l.fLineWidth)},
                  {"eLayoutType", std::to_string(l.eLayoutType)},
                  {"bIsCrossLink", std::to_string(l.bIsCrossLink)},
                  {"bUserSet", std::to_string(l.bUserSet)},
                  {"ptUserAdjustedOrigin", point(l.ptUserAdjustedOrigin)},
                  {"ptUserAdjustedTarget", point(l.ptUserAdjustedTarget)},
                  {"vecUserAdjustedMidPts", mids}};
  };
  // As with the nodes, each value is chosen to differ from the read default, for instance 0 for
  // the visibility, which reads as 1 when it is missing.
  const struct {
    const char16_t* attributes;
    std::vector<std::string> changed;
  } cases[] = {
      {u"bConnectionVisible=\"0\"", {"bConnectionVisible"}},
      {u"type=\"2\"", {"type"}},
      {u"style=\"1\"", {"style"}},
      {u"epParent=\"3\"", {"epParent"}},
      {u"epChild=\"4\"", {"epChild"}},
      {u"eShapeOrigin=\"5\"", {"eShapeOrigin"}},
      {u"eShapeTarget=\"6\"", {"eShapeTarget"}},
      {u"cColor=\"1,2,3,4\"", {"cColor"}},
      {u"fLineWidth=\"2.5\"", {"fLineWidth"}},
      {u"eLayoutType=\"7\"", {"eLayoutType"}},
      {u"bIsCrossLink=\"1\"", {"bIsCrossLink"}},
      {u"bUserSet=\"1\"", {"bUserSet"}},
      {u"ptUserAdjustedOrigin=\"1,-2\"", {"ptUserAdjustedOrigin"}},
      {u"ptUserAdjustedTarget=\"3,4.5\"", {"ptUserAdjustedTarget"}},
      {u"vecUserAdjustedMidPts[0]=\"1,2\"", {"vecUserAdjustedMidPts"}},
      // Without the first, later points are not read.
      {u"vecUserAdjustedMidPts[1]=\"1,2\"", {}},
      {u"bConnectionVisiblE=\"0\" typE=\"2\" cColoR=\"1,2,3,4\" bUserSeT=\"1\" "
       u"ptUserAdjustedOrigiN=\"1,2\"",
       {}},
  };
  // Gives bUserSet explicitly, as the loop below does, so baseline and cases both use the current
  // key.
  auto plain = ReadLine(u"bUserSet=\"0\"");
  const Fields defaults = fields(*plain);
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.attributes));
    // With the current name of the flag, unless the case gives it.
    const std::u16string attributes(c.attributes);
    // The key is added only when the case lacks it, because XML forbids the same attribute twice
    // in one element. The search is case sensitive, so the misspelt bUserSeT does not count as
    // present.
    auto line = ReadLine(attributes.find(u"bUserSet=") == std::u16string::npos
                             ? attributes + u" bUserSet=\"0\""
                             : attributes);
    EXPECT_EQ(Changed(defaults, fields(*line)), c.changed);
  }
}

TEST_F(MapElementsXmlTest, AColourSchemaReadsEachAttributeIntoItsOwnField) {
  // The first case gives the values of an element without attributes. In the second the theme
  // colour string holds two entries parted by a semicolon, hence a count of 2. In the third the
  // level is 2, so con is still read as 4 while the theme colour is skipped.
  const struct {
    const char16_t* attributes;
    std::u16string paletteName;
    int type, con, level;
    bool startsAtRoot;
    size_t themeColours;
  } cases[] = {
      {u"", u"", 0, 0, 0, false, 0},
      {u"paletteName=\"rainbow\" type=\"3\" con=\"1\" startsAtRoot=\"1\" "
       u"cThemeBackColors=\"a:#102030;b:#405060\"",
       u"rainbow", 3, 1, 0, true, 2},
      // A level past the first keeps its groups and theme colours unread.
      {u"level=\"2\" con=\"4\" cThemeBackColors=\"a:#102030\"", u"", 0, 4, 2, false, 0},
      {u"paletteNamE=\"x\" typE=\"3\" coN=\"1\" leveL=\"2\" startsAtRooT=\"1\"", u"", 0, 0,
       0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.attributes));
    // A new schema for each case, so a value can come only from the element or from the read
    // defaults.
    RColorSchema schema;
    schema.LoadXml(Element(u"<colorSchema " + std::u16string(c.attributes) + u"/>"));
    EXPECT_EQ(schema.paletteName, c.paletteName);
    EXPECT_EQ(schema.type, c.type);
    EXPECT_EQ(schema.con, c.con);
    EXPECT_EQ(schema.level, c.level);
    EXPECT_EQ(schema.startsAtRoot, c.startsAtRoot);
    // Only the number of theme colours is compared, not their names or values.
    EXPECT_EQ(schema.cThemeBackColors.size(), c.themeColours);
  }
}

TEST_F(MapElementsXmlTest, ALineReadsOlderKeysAndItsPointsUpToTheFirstGap) {
  // bForceColor is the older key for bUserSet and counts only when bUserSet is missing: with
  // bUserSet at 0 and bForceColor at 1 the result is false. In the last case the points 0, 1 and 3
  // are given; reading stops at the missing 2, so two points remain.
  const struct {
    const char16_t* attributes;
    bool userSet;
    size_t midPoints;
  } cases[] = {
      {u"bForceColor=\"1\"", true, 0},
      {u"bUserSet=\"0\" bForceColor=\"1\"", false, 0},
      {u"bUserSet=\"1\"", true, 0},
      {u"vecUserAdjustedMidPts[0]=\"1,2\" vecUserAdjustedMidPts[1]=\"3,4\" "
       u"vecUserAdjustedMidPts[3]=\"5,6\"",
       false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attributes, c.attributes + std::char_traits<char16_t>::length(c.attributes)));
    auto line = ReadLine(c.attributes);
    EXPECT_EQ(line->bUserSet, c.userSet);
    EXPECT_EQ(line->vecUserAdjustedMidPts.size(), c.midPoints);
  }
}

TEST_F(MapElementsXmlTest, ANodeReadsItsNotesColoursAndGrouping) {
  // Notes in a child element win over the older attribute, and with neither of them the notes
  // become empty. An alpha of exactly 253 is raised to 254 for both colours: "1,2,3,253" reads as
  // 1,2,3,254. The neighbouring 252 is kept, and so is 255.
  const struct {
    const char16_t* element;
    const char16_t* notes;
    RColorRGBA background;
    RColorRGBA frame;
    bool grouped;
  } cases[] = {
      {u"<VevoMapNode sNotes=\"older\"/>", u"older", {0, 0, 0, 255}, {0, 0, 0, 255}, false},
      {u"<VevoMapNode sNotes=\"older\"><sNotes>newer</sNotes></VevoMapNode>", u"newer",
       {0, 0, 0, 255}, {0, 0, 0, 255}, false},
      {u"<VevoMapNode cBackgroundColor=\"1,2,3,253\" cFrameColor=\"4,5,6,253\"/>", u"",
       {1, 2, 3, 254}, {4, 5, 6, 254}, false},
      {u"<VevoMapNode cBackgroundColor=\"1,2,3,252\" cFrameColor=\"4,5,6,255\"/>", u"",
       {1, 2, 3, 252}, {4, 5, 6, 255}, false},
      {u"<VevoMapNode bGroupingSet=\"1\" cGroupFrame=\"1,1,1,1\" cGroupFill=\"2,2,2,2\" "
       u"bOverrideGroupColor=\"1\"/>",
       u"", {0, 0, 0, 255}, {0, 0, 0, 255}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element, c.element + std::char_traits<char16_t>::length(c.element)));
    // Reads each element into a node with and without an earlier group frame. The result must be
    // the same, so a read has to clear old state and not only add what the element names.
    for (const bool groupedBefore : {false, true}) {
      auto node = std::make_unique<RGUIVevoMapNode>(false);
      // This text must not survive the read, not even when the element has no notes at all.
      node->sNotes = u"before";
      if (groupedBefore) {
        node->CreateGroupFrame();
        node->cGroupFrame = RColorRGBA(9, 9, 9, 9);
        node->bOverrideGroupColor = true;
      }
      // Calls LoadXml() directly, as ReadNode() would make a new node and lose the state prepared
      // above.
      ASSERT_TRUE(node->LoadXml(Element(c.element)));
      EXPECT_EQ(node->sNotes, c.notes);
      EXPECT_EQ(node->cBackgroundColor, c.background);
      EXPECT_EQ(node->cFrameColor, c.frame);
      EXPECT_EQ(node->HasGroupFrame(), c.grouped);
      // One expected value serves for both checks, because the only grouped case also sets the
      // override flag.
      EXPECT_EQ(node->bOverrideGroupColor, c.grouped);
      // Without grouping both colours go back to all zeros, including the 9,9,9,9 set before the
      // read.
      EXPECT_EQ(node->cGroupFrame, c.grouped ? RColorRGBA(1, 1, 1, 1) : RColorRGBA(0, 0, 0, 0));
      EXPECT_EQ(node->cGroupFill, c.grouped ? RColorRGBA(2, 2, 2, 2) : RColorRGBA(0, 0, 0, 0));
    }
  }
}

// A single-line text element, type 13, and a multiline one, type 42, must both end up as the
// multiline box that a node edits, wired to its wrapper.
TEST_F(MapElementsXmlTest, ATextContentBecomesANodeTextBoxWithItsLimits) {
  const struct {
    const char16_t* content;
    // In order: minimum width, wrap width, minimum height, maximum height, maximum number of
    // visible lines.
    float limits[5];
  } cases[] = {
      {u"<EditText ctControlType=\"13\" iWidth=\"90\" iHeight=\"30\"/>", {50, 801, 20, 801, 500}},
      {u"<EditTextMultiline ctControlType=\"42\" iWidth=\"90\" iHeight=\"30\"/>",
       {50, 801, 20, 801, 500}},
      {u"<EditTextMultiline ctControlType=\"42\" iWidth=\"90\" iHeight=\"30\" "
       u"bGrowControlWithText=\"1\" fMinWidth=\"60\" fMaxWidth=\"300\" fMinHeight=\"25\" "
       u"fMaxHeight=\"400\" fMaxVisibleLines=\"12\"/>",
       {60, 300, 25, 400, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.content, c.content + std::char_traits<char16_t>::length(c.content)));
    auto node = ReadNode(u"<VevoMapNode><VevoMapNodeChild ctControlType=\"29\" iWidth=\"90\" "
                         u"iHeight=\"30\">" +
                         std::u16string(c.content) + u"</VevoMapNodeChild></VevoMapNode>");
    ASSERT_EQ(node->GetChildCount(), 1);
    RGUIVevoMapNodeChild* wrapper = Wrapper(node.get(), 0);
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->GetChildCount(), 1);
    RGUIControl* content = wrapper->GetContent();
    // Guards the static_cast on the next line; a content of another type has to stop the test
    // here.
    ASSERT_EQ(content->ctControlType, 42);
    auto* text = static_cast<RGUIEditTextMultiline*>(content);
    // None of the elements carries these command numbers, so they are set by the read itself. The
    // box must send the wrapper exactly these, and 0 for pressed and clicked.
    EXPECT_EQ((std::vector<int32_t>{text->iTextChangedId, text->iActivatedId,
                                    text->iDeactivatedId, text->iSelectionChangedId,
                                    text->iFormatChangedId, text->iHandleMovedId,
                                    text->iPressedId, text->iClickedId}),
              (std::vector<int32_t>{4038, 4041, 4042, 4040, 4039, 4043, 0, 0}));
    // Both receivers have to be the wrapper made by this read, as commands sent elsewhere would
    // not reach the node that shows the text.
    EXPECT_EQ(text->commandReceiver, wrapper);
    EXPECT_EQ(text->pReceiver, wrapper);
    const auto& layout = text->GetContent()->layout;
    // Growing is on even for the first two elements, which do not ask for it. Those get the limits
    // 50, 801, 20, 801 and 500, while the third, which has the attribute set, keeps its own; its
    // fMaxWidth of 300 arrives as the wrap width.
    EXPECT_TRUE(layout.bGrowControlWithText);
    EXPECT_EQ((std::vector<float>{layout.fMinContentWidth, layout.fWrapWidth, layout.fMinHeight,
                                  layout.fMaxHeight, layout.fMaxVisibleLines}),
              std::vector<float>(std::begin(c.limits), std::end(c.limits)));
    EXPECT_EQ(text->GetSignificance(), 3);
  }
}

TEST_F(MapElementsXmlTest, ASmallWrapperGrowsToTwentyWithItsContent) {
  // The second case makes sense only while no control can be made for this type. Should a new
  // control take the number 91, this line fails first and says why.
  ASSERT_EQ(CreateControlByType(kUnmadeType, false), nullptr);
  const struct {
    std::u16string content;
    bool made;
  } cases[] = {
      {u"<View ctControlType=\"0\" iWidth=\"10\" iHeight=\"5\"/>", true},
      {u"<Control ctControlType=\"91\" iWidth=\"10\" iHeight=\"5\"/>", false},
  };
  // Both cases start at 10 by 5 and must reach 20 by 20. The wrapper grows even when no control
  // could be made for its content.
  for (const auto& [content, made] : cases) {
    SCOPED_TRACE(std::string(content.begin(), content.end()));
    auto node = ReadNode(u"<VevoMapNode><VevoMapNodeChild ctControlType=\"29\" iWidth=\"10\" "
                         u"iHeight=\"5\">" +
                         content + u"</VevoMapNodeChild></VevoMapNode>");
    RGUIVevoMapNodeChild* wrapper = Wrapper(node.get(), 0);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetPreferredWidth(), 20);
    EXPECT_EQ(wrapper->GetPreferredHeight(), 20);
    EXPECT_EQ(wrapper->GetContent() != nullptr, made);
    // Only the first case has a content to measure; the check above has already compared its
    // presence with the expected flag.
    if (RGUIControl* inner = wrapper->GetContent()) {
      EXPECT_EQ(inner->GetPreferredWidth(), 20);
      EXPECT_EQ(inner->GetPreferredHeight(), 20);
    }
  }
}

TEST_F(MapElementsXmlTest, AContentOfAnUnknownTypeIsWrittenBackUnchanged) {
  // Has escaped characters, nested elements and an empty element, so a copy that kept only the top
  // tag's attributes would not match.
  const std::u16string content =
      u"<Control ctControlType=\"91\" iWidth=\"140\" iHeight=\"60\" zeta=\"1\" "
      u"alpha=\"a&amp;b\"><Row n=\"1\"><Cell>x &lt; y</Cell></Row><Row n=\"2\"/></Control>";
  const RXMLTag* original = Element(content);
  auto node = ReadNode(u"<VevoMapNode iNodeID=\"1\"><VevoMapNodeChild ctControlType=\"29\" "
                       u"iWidth=\"140\" iHeight=\"60\">" +
                       content + u"</VevoMapNodeChild></VevoMapNode>");
  RGUIVevoMapNodeChild* wrapper = Wrapper(node.get(), 0);
  ASSERT_NE(wrapper, nullptr);
  // No control stands in for the unknown type. The wrapper keeps the element itself, so its data
  // can be written back.
  EXPECT_EQ(wrapper->GetContent(), nullptr);
  // Both sides are above the minimum of 20, so 140 by 60 stays as stored.
  EXPECT_EQ(wrapper->GetPreferredWidth(), 140);
  EXPECT_EQ(wrapper->GetPreferredHeight(), 60);

  // Through two saves and a read between them.
  for (int round = 0; round < 2; ++round) {
    // The second round saves what the first one wrote and read again, so a loss that shows only
    // after reading back is caught as well.
    SCOPED_TRACE(round);
    std::unique_ptr<RXMLTag> saved(node->SaveXml());
    const RXMLTag* savedWrapper = saved->FindChild(u"VevoMapNodeChild");
    ASSERT_NE(savedWrapper, nullptr);
    ASSERT_EQ(savedWrapper->GetChildCount(), 1u);
    // Both sides pass through Written(), so the comparison is between tag contents and does not
    // depend on how the source string was laid out.
    EXPECT_EQ(Written(*savedWrapper->GetChildAt(0)), Written(*original));
    // Replaces the node and so destroys the wrapper found above. From here on that pointer is
    // dangling, and the wrapper has to be looked up again, as the Clone() call below does.
    node = ReadNode(Written(*saved));
  }

  // A copy of the wrapper keeps the element too.
  std::unique_ptr<RGUIControl> copy(RGUIControl::Clone(Wrapper(node.get(), 0)));
  ASSERT_NE(copy, nullptr);
  std::unique_ptr<RXMLTag> copied(copy->SaveXml());
  ASSERT_EQ(copied->GetChildCount(), 1u);
  // The clone has no content control to compare, so what it saves is the only evidence that the
  // element came along.
  EXPECT_EQ(Written(*copied->GetChildAt(0)), Written(*original));
}

TEST_F(MapElementsXmlTest, ATableContentIsReadAsALiveTable) {
  std::unique_ptr<RGUIControl> made(CreateControlByType(RGUISpreadSheet::kType, false));
  // The cast pointer only borrows the table; made remains its owner.
  auto* table = dynamic_cast<RGUISpreadSheet*>(made.get());
  ASSERT_NE(table, nullptr);
  for (const char16_t* title : {u"Column 1", u"Column 2"}) table->AddColumn(title);
  for (const char16_t* title : {u"Row 1", u"Row 2", u"Row 3"}) table->AddRow(title);
  // Row 2, column 1, counted from zero, is the last cell of three rows and two columns. Unequal
  // counts make swapped rows and columns visible.
  table->GetCell(2, 1)->SetText(u"last");
  RXMLTag element(u"VevoMapNode");
  // The parent takes ownership of the new tag and AddChild() returns it, so neither this tag nor
  // the table's element is deleted by the test.
  RXMLTag* wrapperElement = element.AddChild(new RXMLTag(u"VevoMapNodeChild"));
  wrapperElement->SetAttributeInt(u"ctControlType", 29);
  wrapperElement->AddChild(table->SaveXml());

  // Goes through text and a parse, so the table is rebuilt from what would be stored and not from
  // the tags made above.
  auto node = ReadNode(Written(element));
  RGUIVevoMapNodeChild* wrapper = Wrapper(node.get(), 0);
  ASSERT_NE(wrapper, nullptr);
  // The cast fails unless a real table control was made, so an element merely kept as unknown
  // content does not pass.
  auto* read = dynamic_cast<RGUISpreadSheet*>(wrapper->GetContent());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetColumnCount(), 2);
  EXPECT_EQ(read->GetRowCount(), 3);
  EXPECT_EQ(std::u16string(read->GetCell(2, 1)->GetText()), u"last");
  // A table just read shows its cells and is not being edited.
  EXPECT_FALSE(read->GetEditMode());
}

TEST_F(MapElementsXmlTest, AReadKeepsTheNodesOwnLinesAndReportsTheSelection) {
  RVevoMapReadContext context;
  // Of the two wrappers only the first has content. Of the two lines only the first starts at this
  // node, number 5; the second starts at 6 and merely ends here. The button is no child that a
  // node keeps.
  auto node = ReadNode(
      u"<VevoMapNode ctControlType=\"28\" iNodeID=\"5\" bNodeSelected=\"1\">"
      u"<VevoMapNodeChild ctControlType=\"29\" bNodeChildSelected=\"1\">"
      u"<CheckBox ctControlType=\"4\" sFont=\"LiberationSerif\"/></VevoMapNodeChild>"
      u"<VevoMapNodeChild ctControlType=\"29\"/>"
      u"<VevoMapConnection ctControlType=\"39\" iOriginNodeID=\"5\" iTargetNodeID=\"7\"/>"
      u"<VevoMapConnection ctControlType=\"39\" iOriginNodeID=\"6\" iTargetNodeID=\"5\" "
      u"bConnectionSelected=\"1\"/>"
      u"<Button ctControlType=\"3\"/>"
      u"</VevoMapNode>",
      &context);
  // The empty wrapper and the button are dropped.
  EXPECT_EQ(node->GetChildCount(), 1);
  // The context holds plain pointers to the node and its wrapper, so they are good only while the
  // node lives.
  EXPECT_EQ(context.selectedNode, node.get());
  EXPECT_EQ(context.selectedChild, Wrapper(node.get(), 0));
  // The selected line came from another node: it is dropped with its mark.
  EXPECT_EQ(context.selectedConnection, nullptr);
  // A read node does not link its lines, since the node at the other end may not exist yet. The
  // line waits in loadedConnections, and the context records its ends as numbers, here 5 and 7.
  ASSERT_EQ(node->loadedConnections.size(), 1u);
  RGUIVevoMapConnection* kept = *node->loadedConnections.begin();
  ASSERT_EQ(context.nodeLines.size(), 1u);
  ASSERT_EQ(context.nodeLines[0].line, kept);
  EXPECT_EQ(context.nodeLines[0].ends.origin, 5u);
  EXPECT_EQ(context.nodeLines[0].ends.target, 7u);
  EXPECT_EQ(context.fonts, std::set<std::u16string>{u"LiberationSerif"});
  // Runs the pending deletions, so a kept line that had been queued together with the dropped one
  // would be gone by the next check.
  DeleteQueuedControls();
  EXPECT_TRUE(IsControlLive(kept));
  // No map read follows that would link the line, so the test has to delete it.
  delete kept;

  // Read alone, a node reports nothing, even inside a map read.
  RVevoMapReadContext outer;
  // Makes the outer context the current one, as it would be while a whole map is read. LoadXml()
  // must not pick it up: only a context passed to LoadXmlFields() gets reports.
  RVevoMapReadContext::Scope scope(&outer);
  auto alone = std::make_unique<RGUIVevoMapNode>(false);
  alone->LoadXml(Element(u"<VevoMapNode iNodeID=\"5\" bNodeSelected=\"1\">"
                         u"<VevoMapNodeChild ctControlType=\"29\" bNodeChildSelected=\"1\">"
                         u"<EditTextMultiline ctControlType=\"42\"/></VevoMapNodeChild>"
                         u"</VevoMapNode>"));
  EXPECT_EQ(outer.selectedNode, nullptr);
  EXPECT_EQ(outer.selectedChild, nullptr);
  EXPECT_TRUE(outer.fonts.empty());
  // Nothing could link its own lines: they go rather than leak.
  alone->LoadXml(Element(u"<VevoMapNode iNodeID=\"5\"><VevoMapConnection ctControlType=\"39\" "
                         u"iOriginNodeID=\"5\" iTargetNodeID=\"7\"/></VevoMapNode>"));
  EXPECT_TRUE(alone->loadedConnections.empty());
  EXPECT_TRUE(outer.nodeLines.empty());
}

// Compares the save after the first read with the save after the second. The first save of all
// cannot serve, because it was made inside a map and still has lines and a parent.
TEST_F(MapElementsXmlTest, ANodeElementReadTwiceWritesTheSameBytes) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* node = AddSub(top);
  node->SetTitleText(u"Title", nullptr);
  node->sNotes = u"Notes";
  node->margins.Edit().hard = RRectF{1, 2, 3, 4};
  node->CreateGroupFrame();
  // The sub node and the cross link give the node two lines, the 2 expected from the first read.
  AddSub(node);
  AddCrossLink(node, top)->GetLabel()->SetText(u"why");
  std::unique_ptr<RXMLTag> written(node->SaveXml());
  std::vector<std::u16string> texts;
  // Keeps both read nodes to the end of the test, where the lines still waiting in them are
  // deleted.
  std::vector<std::unique_ptr<RGUIVevoMapNode>> reads;
  for (int round = 0; round < 2; ++round) {
    RVevoMapReadContext context;
    reads.push_back(ReadNode(Written(*written), &context));
    // The first text has both lines. Lines that were read but not linked are not saved again, so
    // the second text has none.
    EXPECT_EQ(context.nodeLines.size(), round == 0 ? 2u : 0u);
    // Each read node stands alone: identity 1, no parent, no lines in its
    // maps.
    written.reset(reads.back()->SaveXml());
    texts.push_back(Written(*written));
  }
  EXPECT_EQ(texts[0], texts[1]);
  const RXMLTag* firstRead = Element(texts[0]);
  // Two equal texts could both have lost the same data, so the contents of the first one are
  // checked as well.
  ExpectAttributes(*firstRead, {{u"rHardMargins", u"1,2,3,4"}, {u"bGroupingSet", u"1"}});
  ASSERT_NE(firstRead->FindChild(u"sNotes"), nullptr);
  EXPECT_EQ(firstRead->FindChild(u"sNotes")->GetValue(), u"Notes");
  // Compared with a node saved inside a map, only the line elements are missing; the order of the
  // others is the same.
  EXPECT_EQ(ChildNames(*firstRead),
            (std::vector<std::u16string>{u"VevoMapNodeChild", u"colorSchema", u"sNotes",
                                         u"RSpriteTextFormat"}));
  for (auto& read : reads) {
    // The lines were never linked to other nodes, so the test deletes them. Only the first read
    // brought any.
    for (RGUIVevoMapConnection* line : read->loadedConnections) delete line;
  }
}

}  // namespace
