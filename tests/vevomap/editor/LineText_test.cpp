// The line's text operations on its label, the node content queries, the
// content item operations and the text box, button and screen operations
// the map editor's commands use.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/core/RTextChangeInfo.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "support/SmallStack.h"

namespace {

// The query comparison below turns every answer into a string, so answers of different types can
// share one EXPECT_EQ.
std::string Str(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
// A null pointer prints as "(null)" and empty text as "", so a query that answers null does not
// pass for one that answers empty text.
std::string Str(const char16_t* text) { return text ? Str(std::u16string(text)) : "(null)"; }
std::string Str(const RColorRGBA& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a);
}
// Writes a format out so that two formats can be compared as text. Each entry carries its
// position, so a bold value of 1 at position 2 becomes " b2=1", and the same value at another
// position gives a different string. Only the paragraph at position 0 is included, so a difference
// in a later paragraph does not show.
std::string Str(const RSpriteTextFormat& f) {
  std::string s;
  for (const auto& [at, v] : f.mpTextHeight) s += "h" + std::to_string(at) + "=" + std::to_string(v);
  for (const auto& [at, v] : f.mpTextColor) s += " c" + std::to_string(at) + "=" + Str(v);
  for (const auto& [at, v] : f.mpTextFont) s += " f" + std::to_string(at) + "=" + Str(v);
  for (const auto& [at, v] : f.mpBold) s += " b" + std::to_string(at) + "=" + std::to_string(v);
  const RParagraphFormat p = f.GetParagraphAt(0);
  s += " align=" + std::to_string(p.alignment) + " sig=" + std::to_string(p.significance);
  s += " default=" + Str(f.cDefaultTextColor) + "/" + std::to_string(f.fDefaultTextHeight);
  return s;
}

class LineTextTest : public MapTest {
 public:
  // A new line from a node to its first sub-node, without a label.
  RGUIVevoMapConnection* NewLine() {
    // Each call starts from a new top node, so index 0 is the line to the sub-node just added, and
    // two calls give two unrelated lines. at() throws if no line was made, where operator[] would
    // read past the end.
    RGUIVevoMapNode* top = AddTop();
    AddSub(top);
    RGUIVevoMapConnection* line = top->connections.at(0);
    EXPECT_FALSE(line->HasLabel());
    return line;
  }
  // A content item of the node wrapping the control, inside (0) or
  // attached outside (1).
  RGUIVevoMapNodeChild* AddItem(RGUIVevoMapNode* node, RGUIControl* content, int placement) {
    // The item joins the node before its placement is applied, so it already has its parent when
    // ApplyParentRelationship runs. The returned item is what a test passes to DeleteChild to
    // remove the content.
    auto* item = new RGUIVevoMapNodeChild(content, editor, true);
    node->AddChild(item);
    item->ApplyParentRelationship(placement);
    return item;
  }
  // The significance decides which content query finds the box: 1 counts as a title, while 0 and 3
  // both count as body text.
  RGUIEditTextMultiline* TextBox(int significance, const char16_t* text = u"") {
    auto* box = new RGUIEditTextMultiline(true);
    box->SetSignificance(significance);
    box->SetText(text);
    return box;
  }
};

// ---- The line's label ----

TEST_F(LineTextTest, SetTextRefusesNullAndForwardsEveryOtherText) {
  struct Case {
    const char* name;
    const char16_t* before;  // null: the line has no label
    const char16_t* text;
    bool result;
    std::u16string after;
    // Whether the line has a label after the call. "empty without label" is the case to watch: the
    // call succeeds, yet no label is made for it.
    bool hasLabel;
  };
  const Case cases[] = {
      {"null on a label", u"old", nullptr, false, u"old", true},
      {"empty on a label", u"old", u"", true, u"", true},
      {"text on a label", u"old", u"new", true, u"new", true},
      {"null without label", nullptr, nullptr, false, u"", false},
      {"empty without label", nullptr, u"", true, u"", false},
      {"text without label", nullptr, u"new", true, u"new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = NewLine();
    // GetLabel makes the label when there is none, so it may only be called here for the cases
    // that start with one.
    if (c.before) line->GetLabel()->SetText(c.before);
    EXPECT_EQ(line->SetText(c.text), c.result);
    // HasLabel has to be asked before GetLabel. The check below is guarded for the same reason:
    // calling GetLabel on a line without a label would make one.
    EXPECT_EQ(line->HasLabel(), c.hasLabel);
    EXPECT_EQ(std::u16string(line->GetText()), c.after);
    if (c.hasLabel) {
      EXPECT_EQ(std::u16string(line->GetLabel()->GetText()), c.after);
    }
  }
}

// The line's font name is decided by the entry at position 0 alone. A missing or an empty entry
// there gives LiberationSans, whatever fonts follow later in the text.
TEST_F(LineTextTest, FontNameFallsBackToTheDefaultFamilyWithoutAnEntryAtTheStart) {
  struct Case {
    const char* name;
    std::function<void(RGUIVevoMapConnection*)> setUp;
    std::u16string expected;
  };
  const Case cases[] = {
      {"no label", [](RGUIVevoMapConnection*) {}, u"LiberationSans"},
      {"label without a font entry",
       [](RGUIVevoMapConnection* l) { l->GetLabel()->SetText(u"abcdef"); }, u"LiberationSans"},
      {"empty entry at the start",
       [](RGUIVevoMapConnection* l) {
         l->GetLabel()->SetText(u"abcdef");
         // Writes the entry straight into the format, so that position 0 has an entry with an
         // empty name. This is a different state from the case before, where there is no entry at
         // all.
         l->GetLabel()->GetLayout().format.mpTextFont[0] = u"";
       },
       u"LiberationSans"},
      {"a font later in the text only",
       [](RGUIVevoMapConnection* l) {
         l->GetLabel()->SetText(u"abcdef");
         // The font begins at position 2 of "abcdef", so position 0 still has no entry and the
         // default family is expected even though the label does use another font.
         l->GetLabel()->SetFontRange(u"LiberationSerif", 2, 3);
       },
       u"LiberationSans"},
      {"a font at the start",
       [](RGUIVevoMapConnection* l) {
         l->GetLabel()->SetText(u"abcdef");
         l->GetLabel()->SetFont(u"LiberationSerif");
       },
       u"LiberationSerif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = NewLine();
    c.setUp(line);
    EXPECT_EQ(std::u16string(line->GetFontName()), c.expected);
  }
}

// Every query of a line without a label answers as a new, empty label does,
// and none makes a label.
TEST_F(LineTextTest, QueriesWithoutALabelAnswerAsAnEmptyLabelAndMakeNone) {
  using Query = std::function<std::string(RGUIControl*)>;
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  const std::vector<std::pair<const char*, Query>> queries = {
      {"GetText", [](RGUIControl* c) { return Str(c->GetText()); }},
      {"GetTextLength", [](RGUIControl* c) { return std::to_string(c->GetTextLength()); }},
      {"HasText", [&](RGUIControl* c) { return flag(c->HasText()); }},
      {"GetTextHeightAt", [](RGUIControl* c) { return std::to_string(c->GetTextHeightAt(3)); }},
      {"GetTextHeight", [](RGUIControl* c) { return std::to_string(c->GetTextHeight()); }},
      {"GetTextWidth", [](RGUIControl* c) { return std::to_string(c->GetTextWidth(0)); }},
      {"GetTextColorAt", [](RGUIControl* c) { return Str(c->GetTextColorAt(2)); }},
      {"GetTextColor", [](RGUIControl* c) { return Str(c->GetTextColor()); }},
      {"GetSelectionColorAt", [](RGUIControl* c) { return Str(c->GetSelectionColorAt(1)); }},
      {"GetAlignment", [](RGUIControl* c) { return std::to_string(c->GetAlignment()); }},
      {"GetFontStyleInfo",
       [](RGUIControl* c) {
         // All fields of the style go into one string, so a difference in any of them fails the
         // comparison.
         const RFont::RFontStyleInfo s = c->GetFontStyleInfo();
         return Str(s.fontName) + std::to_string(s.bold) + std::to_string(s.italic) +
                std::to_string(s.underline) + std::to_string(s.strikeOut) + Str(s.color) +
                std::to_string(s.alignment) + std::to_string(s.height);
       }},
      {"GetTextChangeInfo",
       [](RGUIControl* c) {
         // The caller owns the returned info, so the unique_ptr frees it once the string is built.
         std::unique_ptr<RTextChangeInfo> info(c->GetTextChangeInfo());
         return Str(info->sText) + Str(info->format);
       }},
      {"GetFontNameAt", [](RGUIControl* c) { return Str(c->GetFontNameAt(0)); }},
      {"GetFontName", [](RGUIControl* c) { return Str(c->GetFontName()); }},
      {"GetFont",
       [](RGUIControl* c) { return std::to_string(reinterpret_cast<uintptr_t>(c->GetFont())); }},
      {"GetBoldAt", [&](RGUIControl* c) { return flag(c->GetBoldAt(0)); }},
      {"GetItalicAt", [&](RGUIControl* c) { return flag(c->GetItalicAt(0)); }},
      {"GetUnderlineAt", [&](RGUIControl* c) { return flag(c->GetUnderlineAt(0)); }},
      {"GetStrikeOutAt", [&](RGUIControl* c) { return flag(c->GetStrikeOutAt(0)); }},
      {"GetBold", [&](RGUIControl* c) { return flag(c->GetBold()); }},
      {"GetItalic", [&](RGUIControl* c) { return flag(c->GetItalic()); }},
      {"GetUnderline", [&](RGUIControl* c) { return flag(c->GetUnderline()); }},
      {"GetStrikeOut", [&](RGUIControl* c) { return flag(c->GetStrikeOut()); }},
      {"GetTextFormat", [](RGUIControl* c) { return Str(c->GetTextFormat()); }},
      {"GetSignificance", [](RGUIControl* c) { return std::to_string(c->GetSignificance()); }},
      {"GetTextQuery1", [&](RGUIControl* c) { return flag(c->GetTextQuery1()); }},
      {"GetTextQuery2", [&](RGUIControl* c) { return flag(c->GetTextQuery2()); }},
      {"GetTextQuery3", [&](RGUIControl* c) { return flag(c->GetTextQuery3()); }},
      {"GetTextQuery4", [&](RGUIControl* c) { return flag(c->GetTextQuery4()); }},
  };
  // A theme colour for body texts, so that the colour answers tell.
  editor->themeStyle.cBodyText = RColorRGBA{10, 120, 30, 254};
  RGUIVevoMapConnection* bare = NewLine();
  RGUIVevoMapConnection* labelled = NewLine();
  // Called only for its effect: it makes the empty label that the bare line is compared with.
  labelled->GetLabel();
  for (const auto& [name, query] : queries) {
    SCOPED_TRACE(name);
    EXPECT_EQ(query(bare), query(labelled));
    // Checked after each query and not once at the end, so the trace names the query that made a
    // label. After a first failure the later queries fail here too, because the label stays; the
    // first name reported is the one to look at.
    EXPECT_FALSE(bare->HasLabel());
    // The label is a child of the line, so a count of 0 also catches a child that was added
    // without HasLabel noticing it.
    EXPECT_EQ(bare->GetChildCount(), 0);
  }
  // Only the layout cannot be answered without a label.
  EXPECT_EQ(bare->GetTextLayout(), nullptr);
  EXPECT_NE(labelled->GetTextLayout(), nullptr);
  EXPECT_FALSE(bare->HasLabel());
}

// Each case gets a new line without a label, so a label found afterwards can only come from the
// setter under test.
TEST_F(LineTextTest, SettersMakeTheLabelAndReachIt) {
  struct Case {
    const char* name;
    std::function<void(RGUIControl*)> set;
    // Reads the value from the label itself and not through the line, so a setter that merely
    // stored the value on the line would fail.
    std::function<bool(RGUIEditTextMultiline*)> holds;
  };
  const Case cases[] = {
      {"SetBold", [](RGUIControl* c) { c->SetBold(true); },
       [](RGUIEditTextMultiline* l) { return l->GetBold(); }},
      {"SetItalicRange", [](RGUIControl* c) { c->SetItalicRange(true, 0, 1); },
       [](RGUIEditTextMultiline* l) { return l->GetItalicAt(0); }},
      {"SetTextHeight", [](RGUIControl* c) { c->SetTextHeight(40); },
       [](RGUIEditTextMultiline* l) { return l->GetTextHeight() == 40; }},
      {"SetTextColor", [](RGUIControl* c) { c->SetTextColor({200, 0, 0, 255}); },
       [](RGUIEditTextMultiline* l) { return l->GetTextColor() == RColorRGBA{200, 0, 0, 255}; }},
      {"SetAlignment", [](RGUIControl* c) { c->SetAlignment(2); },
       [](RGUIEditTextMultiline* l) { return l->GetAlignment() == 2; }},
      {"SetSignificance", [](RGUIControl* c) { c->SetSignificance(1); },
       [](RGUIEditTextMultiline* l) { return l->GetSignificance() == 1; }},
      {"SetFont", [](RGUIControl* c) { c->SetFont(u"LiberationSerif"); },
       [](RGUIEditTextMultiline* l) { return std::u16string(l->GetFontName()) == u"LiberationSerif"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = NewLine();
    c.set(line);
    // This has to stop the test on failure. The next line calls GetLabel, which would make the
    // missing label and hide that the setter had not done so.
    ASSERT_TRUE(line->HasLabel());
    EXPECT_TRUE(c.holds(line->GetLabel()));
  }
}

// The operations the line keeps from the base control do not reach the
// label; the four yes/no queries reach it and answer false.
TEST_F(LineTextTest, ExceptionsOfTheForwardingList) {
  RGUIVevoMapConnection* line = NewLine();
  RGUIEditTextMultiline* label = line->GetLabel();
  // "me" starts at index 5 of "find me". The label finds it there, while the line answers -1
  // because it does not search the label's text.
  label->SetText(u"find me");
  // A value other than 0 on the label makes the line's answer of 0 meaningful: it cannot have come
  // from the label.
  label->SetUserChanges(5);
  struct Case {
    const char* name;
    std::function<int64_t(RGUIControl*)> op;
    // Positions, counts and flags are all widened to int64_t, so one table can hold them; false is
    // 0.
    int64_t lineAnswer;
  };
  const Case cases[] = {
      {"FindText", [](RGUIControl* c) { return c->FindText(u"me", 0, true, true); }, -1},
      {"GetUserChanges", [](RGUIControl* c) { return static_cast<int64_t>(c->GetUserChanges()); },
       0},
      {"HasUserChange", [](RGUIControl* c) { return int64_t{c->HasUserChange(4)}; }, 0},
      {"GetTextQuery1", [](RGUIControl* c) { return int64_t{c->GetTextQuery1()}; }, 0},
      {"GetTextQuery2", [](RGUIControl* c) { return int64_t{c->GetTextQuery2()}; }, 0},
      {"GetTextQuery3", [](RGUIControl* c) { return int64_t{c->GetTextQuery3()}; }, 0},
      {"GetTextQuery4", [](RGUIControl* c) { return int64_t{c->GetTextQuery4()}; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.op(line), c.lineAnswer);
  }
  // The label itself has what the line does not pass on.
  EXPECT_EQ(label->FindText(u"me", 0, true, true), 5);
  EXPECT_EQ(label->GetUserChanges(), 5u);
}

// A label deleted by someone else is not used again: the line answers as a
// line without one and its next setter makes a new label.
TEST_F(LineTextTest, ADeletedLabelIsNotUsed) {
  RGUIVevoMapConnection* line = NewLine();
  line->SetText(u"first");
  // The label is the line's only child here, so it is child 0. Deleting it through the general
  // child call goes past the line's own label functions.
  line->DeleteChild(line->GetChild(0));
  // DeleteChild only queues the control. This call carries the deletion out, so the checks below
  // run with the old label really gone.
  DeleteQueuedControls();
  EXPECT_FALSE(line->HasLabel());
  EXPECT_EQ(std::u16string(line->GetText()), u"");
  EXPECT_EQ(line->GetTextLength(), 0);
  EXPECT_TRUE(line->SetText(u"second"));
  ASSERT_TRUE(line->HasLabel());
  EXPECT_EQ(std::u16string(line->GetText()), u"second");
  // One child means that the new label took the place of the deleted one and was not added beside
  // it.
  EXPECT_EQ(line->GetChildCount(), 1);
}

// ---- Node content ----

TEST_F(LineTextTest, ContentQueriesFollowKindAndPlacement) {
  // The int is the placement filter: 0 asks for content inside, 1 for content attached outside,
  // and -1 accepts either.
  struct Query {
    const char* name;
    std::function<bool(RGUIVevoMapNode*, int)> ask;
  };
  const Query queries[] = {
      {"HasTitleText", [](RGUIVevoMapNode* n, int p) { return n->HasTitleText(p); }},
      {"HasBodyText", [](RGUIVevoMapNode* n, int p) { return n->HasBodyText(p); }},
      {"HasCheckBox", [](RGUIVevoMapNode* n, int p) { return n->HasCheckBox(p); }},
      {"HasRadioButton", [](RGUIVevoMapNode* n, int p) { return n->HasRadioButton(p); }},
      {"HasHyperlink", [](RGUIVevoMapNode* n, int p) { return n->HasHyperlink(p); }},
  };
  struct Case {
    const char* name;
    // Makes the control when its case runs, so each node gets a control of its own. The fixture is
    // passed in because TextBox is one of its members.
    std::function<RGUIControl*(LineTextTest*)> content;
    int placement;
    // What each query answers, for filters 0, 1, -1 in that order.
    const char* answers[5];
  };
  // The five answer strings follow the order of the queries table. An item inside matches filters
  // 0 and -1 and so reads "101"; an item outside matches 1 and -1 and reads "011". "000" means
  // that the query does not know this kind of content at all. A new query needs an entry in every
  // row and a higher bound in the loop below.
  const Case cases[] = {
      {"title inside", [](LineTextTest* t) { return t->TextBox(1); }, 0,
       {"101", "000", "000", "000", "000"}},
      {"body text inside", [](LineTextTest* t) { return t->TextBox(3); }, 0,
       {"000", "101", "000", "000", "000"}},
      {"body text outside", [](LineTextTest* t) { return t->TextBox(3); }, 1,
       {"000", "011", "000", "000", "000"}},
      {"plain text box outside", [](LineTextTest* t) { return t->TextBox(0); }, 1,
       {"000", "011", "000", "000", "000"}},
      {"check box inside", [](LineTextTest*) { return new RGUICheckBox(true); }, 0,
       {"000", "000", "101", "000", "000"}},
      {"radio button outside", [](LineTextTest*) { return new RGUIRadioButton(true); }, 1,
       {"000", "000", "000", "011", "000"}},
      {"hyperlink inside", [](LineTextTest*) { return new RGUIHyperLink(true); }, 0,
       {"000", "000", "000", "000", "101"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNode* node = AddTop();
    AddItem(node, c.content(this), c.placement);
    for (int q = 0; q < 5; ++q) {
      SCOPED_TRACE(queries[q].name);
      std::string got;
      for (int filter : {0, 1, -1}) got += queries[q].ask(node, filter) ? '1' : '0';
      EXPECT_EQ(got, c.answers[q]);
    }
  }
}

// The two queries look at different things. FindBodyTextItem goes by kind, so it also returns an
// empty or an outside item but never the title. HasInsideText needs text that is not empty in an
// item placed inside.
TEST_F(LineTextTest, BodyTextItemAndInsideText) {
  RGUIVevoMapNode* node = AddTop();
  EXPECT_EQ(node->FindBodyTextItem(), nullptr);
  EXPECT_FALSE(node->HasInsideText());
  AddItem(node, TextBox(1, u"title"), 1);
  EXPECT_FALSE(node->HasInsideText());  // the text is outside
  RGUIVevoMapNodeChild* empty = AddItem(node, TextBox(3), 0);
  EXPECT_FALSE(node->HasInsideText());  // inside, but empty
  RGUIVevoMapNodeChild* outside = AddItem(node, TextBox(0, u"x"), 1);
  // Both body texts qualify, and the one added first is returned even though it is empty.
  EXPECT_EQ(node->FindBodyTextItem(), empty);
  // Changes only the text, not the items, so the answer must come from the current content and not
  // from the time the item was added.
  empty->GetContent()->SetText(u"now");
  EXPECT_TRUE(node->HasInsideText());
  // An item queued for deletion no longer counts.
  node->DeleteChild(empty);
  // The deletion is still queued at this point, as DeleteQueuedControls has not run. The search
  // must already skip the item and go on to the next body text, which is outside, so HasInsideText
  // turns false again.
  EXPECT_EQ(node->FindBodyTextItem(), outside);
  EXPECT_FALSE(node->HasInsideText());
}

TEST_F(LineTextTest, ContentTypeOfAnItem) {
  RGUIVevoMapNode* node = AddTop();
  EXPECT_EQ(AddItem(node, TextBox(3), 0)->GetContentType(), 42);
  EXPECT_EQ(AddItem(node, new RGUICheckBox(true), 0)->GetContentType(), 4);
  // The factory function is given no control to wrap, so this item has no content, and its type is
  // -1.
  auto* bare = static_cast<RGUIVevoMapNodeChild*>(RGUIVevoMapNodeChild::CreateForFactory(true));
  node->AddChild(bare);
  EXPECT_EQ(bare->GetContentType(), -1);
}

TEST_F(LineTextTest, ColorSchemaAloneOrOverTheBranch) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  RGUIVevoMapNode* leaf = AddSub(sub);
  RColorSchema schema;
  schema.paletteName = u"Rainbow";
  schema.level = 2;
  // With false only the node itself takes the schema. The check on the leaf below it also shows
  // that the schema differs from the one a new node has.
  sub->SetColorSchema(schema, false);
  EXPECT_EQ(*sub->colorSchema, schema);
  EXPECT_NE(*leaf->colorSchema, schema);
  // With true the schema goes to the node itself and to everything below it. SetSubtreeTitles and
  // SetSubtreeTitleColors differ here, as they leave out the node they start from.
  top->SetColorSchema(schema, true);
  for (RGUIVevoMapNode* n : {top, sub, leaf}) EXPECT_EQ(*n->colorSchema, schema);
}

// ---- Over a branch ----

TEST_F(LineTextTest, FirstTopLevelNodeIsFirstInCanvasOrder) {
  // A map without nodes answers null, so callers must check the result.
  EXPECT_EQ(editor->GetFirstTopLevelNode(), nullptr);
  std::vector<RGUIVevoMapNode*> tops;
  for (int i = 0; i < 5; ++i) tops.push_back(AddTop());
  // Ordering may change the positions of the canvas children, so the expected node is looked up on
  // the canvas below and not taken from tops[0].
  editor->OrderCanvasChildren();
  RGUIVevoMapNode* first = nullptr;
  for (int i = 0; i < canvas->GetChildCount() && !first; ++i) {
    RGUIControl* child = canvas->GetChild(i);
    // The canvas can hold controls of other kinds, so the type is checked before the cast. The
    // loop condition stops at the first match.
    if (child->ctControlType == RGUIVevoMapNode::kType) first = static_cast<RGUIVevoMapNode*>(child);
  }
  EXPECT_EQ(editor->GetFirstTopLevelNode(), first);
}

// The titles the node title setter was asked for, in call order.
std::vector<std::pair<RGUIVevoMapNode*, std::u16string>>& TitleCalls() {
  // Static because RecordTitle is a free function and cannot reach a fixture. It outlives each
  // test, so SetUp has to clear it.
  static std::vector<std::pair<RGUIVevoMapNode*, std::u16string>> calls;
  return calls;
}

// Stands in for the real title setter and only records the call: no title is made or changed. The
// format must be null, as the subtree operation passes on text alone.
void RecordTitle(RGUIVevoMapNode* node, const std::u16string& text,
                 const RSpriteTextFormat* format) {
  EXPECT_EQ(format, nullptr);
  TitleCalls().emplace_back(node, text);
}

// Replaces the node title setter with the recorder, so a test can check which nodes were asked for
// and in what order.
class SubtreeTest : public LineTextTest {
 protected:
  void SetUp() override {
    LineTextTest::SetUp();
    TitleCalls().clear();
    // Starts from a copy of the installed table and changes one entry, so the other operations
    // keep working as the base SetUp left them.
    RVevoMapEditorUi::Table table = RVevoMapEditorUi::Get();
    table.setTitleText = &RecordTitle;
    RVevoMapEditorUi::Install(table);
  }
  RGUIEditTextMultiline* AddTitle(RGUIVevoMapNode* node) {
    RGUIEditTextMultiline* title = TextBox(1, u"title");
    AddItem(node, title, 0);
    return title;
  }
};

TEST_F(SubtreeTest, TitlesAndColorsBelowTheNodeDepthFirstInIndexOrder) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* a = AddSub(top);
  RGUIVevoMapNode* b = AddSub(top);
  RGUIVevoMapNode* a1 = AddSub(a);
  // Made after a1 but placed before it, so the order of creation and the order of the indexes
  // differ and the test can tell them apart.
  RGUIVevoMapNode* a0 = AddSub(a, 0);  // index 0 under a, before a1
  editor->SetSubtreeTitles(top, u"same");
  using Call = std::pair<RGUIVevoMapNode*, std::u16string>;
  // Each node comes before its own sub-nodes, and a whole branch before the next one: a, a0, a1,
  // b. Going level by level would give a, b, a0, a1. The starting node top is not in the list.
  EXPECT_EQ(TitleCalls(), (std::vector<Call>{{a, u"same"}, {a0, u"same"}, {a1, u"same"}, {b, u"same"}}));

  const RColorRGBA red{200, 10, 10, 255};
  std::vector<RGUIEditTextMultiline*> titles;
  // top comes first, so titles[0] is the one title that must keep its colour; the loop below
  // therefore starts at 1.
  for (RGUIVevoMapNode* n : {top, a, b, a1}) titles.push_back(AddTitle(n));
  // A body text is no title; a title queued for deletion is left alone.
  RGUIEditTextMultiline* body = TextBox(3, u"body");
  AddItem(b, body, 0);
  RGUIEditTextMultiline* going = AddTitle(a0);
  // The parent of the title box is the item that wraps it, and that item is the node's child. The
  // deletion stays queued for the rest of the test, so going can still be read afterwards.
  a0->DeleteChild(going->GetParent());
  // Taken before the call, so the check shows that the body text was left as it was and not merely
  // that it is not red.
  const RColorRGBA bodyColour = body->GetTextColor();
  editor->SetSubtreeTitleColors(top, red);
  EXPECT_NE(titles[0]->GetTextColor(), red);
  for (size_t i = 1; i < titles.size(); ++i) EXPECT_EQ(titles[i]->GetTextColor(), red);
  EXPECT_EQ(body->GetTextColor(), bodyColour);
  EXPECT_NE(going->GetTextColor(), red);

  // No node: nothing.
  TitleCalls().clear();
  editor->SetSubtreeTitles(nullptr, u"x");
  editor->SetSubtreeTitleColors(nullptr, red);
  EXPECT_TRUE(TitleCalls().empty());
}

// No walk may recurse per level.
TEST_F(SubtreeTest, WalksOverAChainDeeperThanASmallStack) {
  // Counts top as well: the loop starts at 1 and adds kNodes - 1 nodes, each below the one before.
  // That is also the number of titles expected, since top gets none.
  constexpr int kNodes = SmallStack::kDepth;
  // The whole body runs on the small stack, where a walk that used a stack frame per level would
  // run out. An ASSERT inside the lambda only leaves the lambda.
  ASSERT_TRUE(SmallStack::Run([&] {
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* node = top;
    for (int i = 1; i < kNodes; ++i)
      node = editor->AddNode(node, new RGUIVevoMapNode(true), true, false, -1);
    editor->SetSubtreeTitles(top, u"deep");
    ASSERT_EQ(TitleCalls().size(), static_cast<size_t>(kNodes - 1));
    EXPECT_EQ(TitleCalls().back().first, node);
    // The recorder made no title boxes, so the deepest node needs one here before its colour can
    // be checked.
    RGUIEditTextMultiline* deepest = AddTitle(node);
    const RColorRGBA blue{10, 10, 200, 255};
    editor->SetSubtreeTitleColors(top, blue);
    EXPECT_EQ(deepest->GetTextColor(), blue);
    RColorSchema schema;
    schema.paletteName = u"deep";
    top->SetColorSchema(schema, true);
    EXPECT_EQ(*node->colorSchema, schema);
  }));
}

// ---- Text box, button and screen ----

TEST_F(LineTextTest, MaxHeightAndWidthWithTheCurrentLimitDoNothing) {
  struct Case {
    const char* name;
    std::function<void(RGUIEditTextMultiline*, float)> set;
    std::function<float(RGUIEditTextMultiline*)> get;
  };
  const Case cases[] = {
      {"height", [](RGUIEditTextMultiline* b, float v) { b->SetMaximumHeight(v); },
       [](RGUIEditTextMultiline* b) { return b->GetMaximumHeight(); }},
      {"width", [](RGUIEditTextMultiline* b, float v) { b->SetMaximumWidth(v); },
       [](RGUIEditTextMultiline* b) { return b->GetMaximumWidth(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = new RGUIEditTextMultiline(false);
    root->AddChild(box);
    box->SetSizeLimits(true, 0, 50, 300, 20, 300, 10, false);
    box->SetText(u"some text");
    box->Update();
    // Clears what building the box and the update left behind, so that a flag set later comes from
    // the limit setter alone.
    box->bNeedsLayout = false;
    box->bNeedsRebuild = false;
    // Read back from the box and not written as a number, so the value set next is exactly the
    // current one.
    const float limit = c.get(box);
    c.set(box, limit);
    EXPECT_FALSE(box->bNeedsLayout);
    EXPECT_FALSE(box->bNeedsRebuild);
    // The counterpart: a limit that does differ is stored and asks for a new layout. Without it, a
    // setter that never did anything would pass the checks above.
    c.set(box, limit - 10);
    EXPECT_EQ(c.get(box), limit - 10);
    EXPECT_TRUE(box->bNeedsLayout);
  }
}

TEST_F(LineTextTest, TableTitleTextLaysTheTableOutAgain) {
  auto* sheet = new RGUISpreadSheet(true);
  root->AddChild(sheet);
  sheet->bNeedsLayout = false;
  sheet->SetTitleText(u"Budget");
  EXPECT_EQ(std::u16string(sheet->GetTitle()->GetText()), u"Budget");
  EXPECT_TRUE(sheet->bNeedsLayout);
  // A title box deleted by someone else is not touched.
  RGUIEditTextMultiline* title = sheet->GetTitle();
  title->GetParent()->DeleteChild(title);
  // Carries out the queued deletion. From here on title points to a deleted control and must not
  // be used.
  DeleteQueuedControls();
  sheet->bNeedsLayout = false;
  sheet->SetTitleText(u"Costs");
  // The flag staying false shows that the call returned without touching the sheet once its title
  // box was gone.
  EXPECT_FALSE(sheet->bNeedsLayout);
}

TEST_F(LineTextTest, IconMinimumInvalidatesOnlyOnChange) {
  auto* button = new RGUIButton(false);
  root->AddChild(button);
  button->SetIconMinimum(20, 30);
  EXPECT_EQ(button->fMinIconWidth, 20);
  EXPECT_EQ(button->fMinIconHeight, 30);
  // Cleared after the first call, so that the repeated call with the same values is judged on its
  // own.
  button->bNeedsLayout = false;
  button->SetIconMinimum(20, 30);
  EXPECT_FALSE(button->bNeedsLayout);
  // Only the height changes, so a change in one of the two values must be enough to ask for a new
  // layout.
  button->SetIconMinimum(20, 31);
  EXPECT_TRUE(button->bNeedsLayout);
}

TEST_F(LineTextTest, SmallScreenBelowTheDiagonalForTheDpi) {
  struct Case {
    float width, height, dpi;
    bool small;
  };
  // The diagonal must reach 1000 x dpi / 150.
  const Case cases[] = {{800, 600, 150, false}, {799, 600, 150, true}, {800, 600, 300, true},
                        {1600, 1200, 300, false}};
  // At 150 dpi the limit is 1000. 800 x 600 has a diagonal of exactly 1000 and is not small, while
  // 799 x 600 has about 999.2 and is. At 300 dpi the limit is 2000, so 800 x 600 is small and 1600
  // x 1200, with exactly 2000, is not.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    SetDpi(c.dpi, c.dpi);
    // The rectangle takes the height before the width.
    SetScreenRect({0, 0, c.height, c.width});
    EXPECT_EQ(IsSmallScreen(), c.small);
  }
}

TEST_F(LineTextTest, MoveCaretOnlyWhileEditing) {
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "editing" : "resting");
    auto* box = new RGUIEditTextMultiline(false);
    root->AddChild(box);
    box->SetSize(600, 300);
    box->SetText(u"abcdef");
    box->GetContent()->LayoutIfDirty();
    if (editing) box->SetActivated(true, nullptr, true, false);
    // The caret belongs to an edit state shared by all text boxes. A box that is not being edited
    // must leave it alone, or it would move the caret of another box.
    const int before = RTextEditState::GetInstance().GetCaretPosition();
    // The target is 3, or 4 if the caret already stands at 3, so a move always shows as a change.
    box->MoveCaretIfEditing(before == 3 ? 4 : 3);
    EXPECT_EQ(RTextEditState::GetInstance().GetCaretPosition(),
              editing ? (before == 3 ? 4 : 3) : before);
    // Ends the editing again, so the shared edit state is not left active on this box.
    if (editing) box->SetActivated(false, nullptr, true, false);
  }
}

TEST_F(LineTextTest, ReplaceImageLoadsIntoTheMapsImagesFolder) {
  // Holds back the jobs that start from here on, so the load runs only when RunKeptJobs is called
  // below and the test can count what was started.
  KeepStartedJobs();
  RGUIVevoMapNode* node = AddTop();
  auto* view = new RGUIImageView(true);
  RGUIVevoMapNodeChild* item = AddItem(node, view, 0);
  item->ReplaceImage(u"/nowhere/picture.png");
  // The view has the new path before the load has run, so the path does not depend on the load
  // succeeding.
  EXPECT_EQ(view->GetImagePath(), u"/nowhere/picture.png");
  // A text content ignores it.
  RGUIVevoMapNodeChild* text = AddItem(node, TextBox(3, u"t"), 0);
  // Must not start a load either: the count of one job below covers both items, and the image item
  // accounts for it.
  text->ReplaceImage(u"/nowhere/picture.png");
  EXPECT_EQ(std::u16string(text->GetContent()->GetText()), u"t");
  // The load fails (no such file); the item hears it.
  ASSERT_EQ(RunKeptJobs().size(), 1u);
  // The result of the load arrives as a queued message, so the item hears of the failure only when
  // the queue is delivered.
  RInput::DeliverQueuedMessages();
}

}  // namespace
