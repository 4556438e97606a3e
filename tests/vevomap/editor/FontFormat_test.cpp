// The font format panel with the real editor: how far one text's change
// reaches by scope, the one undo step it makes, how it ends (Escape, a
// click outside, being hidden by another bottom panel), the size slider,
// fonts that load later, and the selection form (switches, Cancel, the
// record by "ControlIndex", deleted nodes).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "foundation/RXMLTag.h"
#include "gui/core/RFontPickerMenu.h"
#include "gui/core/RGUIButton.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RGUISwitch.h"
#include "gui/core/RGUISwitchWithText.h"
#include "gui/widgets/RGUISliderH.h"
#include "gui/widgets/RGUIToolBar.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIFontFormatSlideIn.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RUndoRedoEntry.h"
#include "vevomap/document/RVevoMapFontChange.h"
#include "vevomap/editor/RVevoMapMultiSelect.h"
#include "StructureTestSupport.h"

namespace {

using Panel = RGUIFontFormatSlideIn;

const RColorRGBA kRed{200, 10, 10, 255};

class FontFormatTest : public StructureTest {
 public:
  void SetUp() override {
    StructureTest::SetUp();
    panel = dynamic_cast<Panel*>(editor->pFontFormatSlideIn);
    ASSERT_NE(panel, nullptr);
    receiver = new RecordingReceiver();
    root->AddChild(receiver);
    // As the application's view delivers a record: the docked slide-ins
    // first, then the screen's controls.
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it)
        if (IsControlAlive(*it) && (*it)->bVisible &&
            (*it)->HandleInput(::GetScreenRect(), 1.0f, &event, true))
          return;
      for (RGUIControl* slideIn : GetDockedSlideIns())
        if (IsControlAlive(slideIn) && slideIn->HandleInput(::GetScreenRect(), 1.0f, &event, false)) {
          return;
        }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    SetFontPickerMenuHook(nullptr);
    StructureTest::TearDown();
  }

  // R with A (A1 with A11, A2), B and C; a top-level T; the line R-A and
  // A-A1 carry texts.
  void BuildMap() {
    r = Titled(u"R", nullptr);
    a = Titled(u"A", r);
    b = Titled(u"B", r);
    c = Titled(u"C", r);
    a1 = Titled(u"A1", a);
    a11 = Titled(u"A11", a1);
    a2 = Titled(u"A2", a);
    t = Titled(u"T", nullptr);
    t->SetPosition(600, 500);
    LineInto(a)->GetLabel()->SetText(u"r-a");
    LineInto(a1)->GetLabel()->SetText(u"a-a1");
    Settle();
  }
  // Frames as the application's view runs them: the docked slide-ins are
  // laid out and ticked beside the screen.
  void Run(int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      ProcessTopLayerQueue();
      for (RGUIControl* slideIn : GetDockedSlideIns()) {
        if (!IsControlAlive(slideIn)) continue;
        slideIn->Update();
        slideIn->Tick();
      }
      for (RGUIControl* top : GetTopLayerOrder()) {
        if (!IsControlAlive(top)) continue;
        top->Update();
        if (top->bVisible) top->Tick();
      }
    }
  }
  // The map's XML without the places and sizes that relayout and line
  // paths settle on over frames: the styles the edit is about.
  // Undo gives the formats before back, redo the formats after.
  void ExpectUndoAndRedo(const std::string& before, const std::string& after) {
    ASSERT_TRUE(editor->Undo());
    Settle();
    EXPECT_EQ(Formats(), before);
    ASSERT_TRUE(editor->Redo());
    Settle();
    EXPECT_EQ(Formats(), after);
  }
  std::string Formats() {
    // By hand: a regular expression over the whole map costs seconds in the
    // sanitizer build.
    static const std::string_view kPlaces[] = {" iRelativeX=\"", " iRelativeY=\"",
                                               " iWidth=\"", " iHeight=\""};
    const std::string map = Map();
    std::string out;
    out.reserve(map.size());
    size_t i = 0;
    while (i < map.size()) {
      size_t skip = std::string::npos;
      if (map[i] == ' ') {
        for (std::string_view place : kPlaces) {
          if (map.compare(i, place.size(), place) != 0) continue;
          const size_t close = map.find('"', i + place.size());
          if (close != std::string::npos) skip = close + 1;
          break;
        }
      }
      if (skip != std::string::npos) {
        i = skip;
      } else {
        out += map[i++];
      }
    }
    return out;
  }
  static RGUIVevoMapConnection* LineInto(RGUIVevoMapNode* node) {
    return node->GetParentNode()->connections.at(node->GetIndexInParent());
  }
  static RGUIControl* Title(RGUIVevoMapNode* node) { return node->GetNodeTitleControl(); }

  bool OpenOn(RGUIControl* source, int doneId = 4047) {
    return panel->OpenFor(editor, source, doneId, 0, receiver, nullptr, 1, 7052);
  }
  void Command(int id, RGUIControl* sender = nullptr) { panel->OnCommand(id, sender, nullptr, nullptr); }
  // The bold toggle pressed as the style bar's item does it.
  void ToggleBold() {
    RGUIButton* bold = panel->GetStyleBar()->GetButton(0);
    bold->SetToggled(!bold->bToggled);
    Command(401, bold);
  }
  // Bold under "Apply to Subnodes" on the root's title, then Done.
  void BoldSubnodesOfRoot() {
    ASSERT_TRUE(OpenOn(Title(r)));
    Command(507);
    ToggleBold();
    Command(501);
    Run(2);
    ASSERT_EQ(editor->LastChangeCode(), 7052);
  }
  // A colour confirmed in the picker.
  void PickColour(const RColorRGBA& colour) {
    panel->GetSample()->SetTextColor(colour);
    Command(200);
    ASSERT_NE(panel->GetColorPicker(), nullptr);
    Command(201, panel->GetColorPicker());
  }
  int Steps() const { return editor->GetCount(); }
  const RXMLTag* LastRecord(bool redo) const {
    const RUndoRedoEntry* entry = editor->GetEntry(editor->GetCount() - 1);
    return dynamic_cast<const RXMLTag*>(redo ? entry->redoData : entry->undoData);
  }
  // A single text's record ("FontChanges").
  const RVevoMapFontChange* LastFontRecord(bool redo) const {
    const RUndoRedoEntry* entry = editor->GetEntry(editor->GetCount() - 1);
    return dynamic_cast<const RVevoMapFontChange*>(redo ? entry->redoData : entry->undoData);
  }

  Panel* panel = nullptr;
  RecordingReceiver* receiver = nullptr;
  RGUIVevoMapNode *r = nullptr, *a = nullptr, *b = nullptr, *c = nullptr, *a1 = nullptr,
                  *a11 = nullptr, *a2 = nullptr, *t = nullptr;
};

// ---- One text: scope table ----

struct ScopeCase {
  const char* name;
  int scopeId;  // 504 node, 505 control, 506 siblings, 507 sub-nodes
  bool colour;  // a text colour instead of bold
  char on;      // 'a' or 't': the node whose title is edited
  std::vector<std::string> changed;
  int nodeEntries;
  int lineEntries;
  const char* siblingsAttr;
  bool forceColor;
};

TEST_F(FontFormatTest, OneTextReachesItsScopeAndUndoesInOneStep) {
  const std::vector<ScopeCase> cases = {
      {"this node", 504, false, 'a', {"A"}, 1, 0, "0", false},
      {"siblings of a top-level node", 506, false, 't', {"T"}, 1, 0, "1", false},
      {"siblings", 506, false, 'a', {"A", "B", "C"}, 3, 0, "1", false},
      {"sub-nodes", 507, false, 'a', {"A", "A1", "A11", "A2"}, 4, 1, "0", false},
      {"colour on this node", 504, true, 'a', {"A"}, 1, 0, "0", true},
      {"colour on sub-nodes", 507, true, 'a', {"A", "A1", "A11", "A2"}, 4, 1, "0", true},
      {"colour on siblings", 506, true, 'a', {"A", "B", "C"}, 3, 0, "1", false},
  };
  for (const ScopeCase& test : cases) {
    SCOPED_TRACE(test.name);
    BuildMap();
    RGUIVevoMapNode* node = test.on == 'a' ? a : t;
    const std::string before = Formats();
    const int steps = Steps();
    ASSERT_TRUE(OpenOn(Title(node)));
    EXPECT_EQ(panel->GetScope(), Panel::kScopeNode);
    Command(test.scopeId);
    if (test.colour)
      PickColour(kRed);
    else
      ToggleBold();
    // Which titles took the change.
    std::vector<std::string> changed;
    for (auto [n, name] : std::vector<std::pair<RGUIVevoMapNode*, std::string>>{
             {r, "R"}, {a, "A"}, {b, "B"}, {c, "C"}, {a1, "A1"}, {a11, "A11"}, {a2, "A2"},
             {t, "T"}}) {
      const bool hit = test.colour ? Title(n)->GetTextColor() == kRed : Title(n)->GetBold();
      if (hit) changed.push_back(name);
    }
    EXPECT_EQ(changed, test.changed);
    const bool lineChanged = test.colour ? LineInto(a1)->GetLabel()->GetTextColor() == kRed
                                         : LineInto(a1)->GetLabel()->GetBold();
    EXPECT_EQ(lineChanged, test.lineEntries > 0);
    EXPECT_EQ(node->bForceColor, test.forceColor);
    Command(501);
    Run(2);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(editor->LastChangeCode(), 7052);
    const RVevoMapFontChange* after = LastFontRecord(true);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->bApplySiblings, std::string(test.siblingsAttr) == "1");
    EXPECT_EQ(after->bApplySubNodes, test.scopeId == 507);
    EXPECT_EQ(static_cast<int>(after->nodes.size()), test.nodeEntries);
    EXPECT_EQ(static_cast<int>(after->lines.size()), test.lineEntries);
    const RVevoMapFontChange* beforeRecord = LastFontRecord(false);
    ASSERT_NE(beforeRecord, nullptr);
    EXPECT_EQ(beforeRecord->nodes.size(), after->nodes.size());
    EXPECT_EQ(beforeRecord->lines.size(), after->lines.size());
    // Each node's forced-colour mark on both sides: the edited node's is set
    // by a colour under "this node" and "Subnodes".
    EXPECT_FALSE(beforeRecord->nodes.front().bForceColor);
    EXPECT_EQ(after->nodes.front().bForceColor, test.forceColor);
    EXPECT_TRUE(editor->IsModified());
    const std::string done = Formats();
    EXPECT_NE(done, before);
    ASSERT_TRUE(editor->Undo());
    Settle();
    EXPECT_EQ(Formats(), before);
    EXPECT_FALSE(node->bForceColor);
    EXPECT_FALSE(LineInto(a1)->GetLabel()->GetBold());
    ASSERT_TRUE(editor->Redo());
    Settle();
    EXPECT_EQ(Formats(), done);
    EXPECT_EQ(receiver->received, std::vector<RecordedCommand>({{4047, 0}}));
    receiver->received.clear();
    editor->Clear();
  }
}

// "Apply to Subnodes" at the root of a deep branch: both records name the
// same nodes and line texts by their paths, in the order the change
// reached them (paths longer than a short string's own room included),
// and undo and redo bring back the two forms exactly.
TEST_F(FontFormatTest, SubnodesRecordsNameEveryNodeByItsPathInReachOrder) {
  BuildMap();
  RGUIVevoMapNode* deep = a11;
  for (const char16_t* title : {u"D1", u"D2", u"D3", u"D4"}) deep = Titled(title, deep);
  Settle();
  const std::string before = Formats();
  ASSERT_NO_FATAL_FAILURE(BoldSubnodesOfRoot());
  // The nodes in the order the change reached them; the line texts by path.
  const std::vector<std::u16string> nodes = {
      u"",          u"0",           u"0.0",           u"0.0.0",
      u"0.0.0.0",   u"0.0.0.0.0",   u"0.0.0.0.0.0",   u"0.0.0.0.0.0.0",
      u"0.1",       u"1",           u"2"};
  const std::set<std::u16string> lines = {u"0", u"0.0"};
  for (const bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "after" : "before");
    const RVevoMapFontChange* record = LastFontRecord(redo);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->bApplySubNodes);
    std::vector<std::u16string> nodePaths;
    std::set<std::u16string> linePaths;
    for (const RVevoMapNodeFontState& state : record->nodes) {
      nodePaths.push_back(state.sNodePath);
      EXPECT_TRUE(state.bHasTitle);
      ASSERT_NE(state.title.format, nullptr);
      EXPECT_EQ(GetRunValueAt(state.title.format->mpBold, 0u, false), redo);
    }
    for (const RVevoMapFontChange::LineText& line : record->lines) {
      linePaths.insert(line.sNodePath);
      ASSERT_NE(line.style, nullptr);
      EXPECT_EQ(line.style->GetName(), u"RGUIVevoMapConnection");
      EXPECT_NE(line.style->FindChild(u"LabelFormat"), nullptr);
    }
    EXPECT_EQ(nodePaths, nodes);
    EXPECT_EQ(linePaths, lines);
  }
  EXPECT_TRUE(Title(deep)->GetBold());
  const std::string done = Formats();
  ExpectUndoAndRedo(before, done);
}

// A branch record shares one format copy among consecutive titles that
// read alike and keeps a title that reads differently (one made italic
// before) apart, in both records; undo and redo still bring back the map's
// XML exactly.
TEST_F(FontFormatTest, SubnodesRecordsShareEqualFormatsAndKeepDifferentOnesApart) {
  BuildMap();
  static_cast<RGUIEditTextMultiline*>(Title(a1))->SetItalic(true);
  Settle();
  const std::string before = Formats();
  ASSERT_NO_FATAL_FAILURE(BoldSubnodesOfRoot());
  auto alike = [](const RSpriteTextFormat& x, const RSpriteTextFormat& y) {
    return x.Equals(y) && x.uUserChanges == y.uUserChanges && x.bDpiScaled == y.bDpiScaled &&
           x.cDefaultTextColor == y.cDefaultTextColor &&
           x.fDefaultTextHeight == y.fDefaultTextHeight;
  };
  for (const bool redo : {false, true}) {
    SCOPED_TRACE(redo ? "after" : "before");
    const RVevoMapFontChange* record = LastFontRecord(redo);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->nodes.size(), 7u);
    int shared = 0;
    for (size_t i = 0; i < record->nodes.size(); ++i) {
      const RVevoMapNodeFontState& state = record->nodes[i];
      ASSERT_NE(state.title.format, nullptr);
      EXPECT_EQ(GetRunValueAt(state.title.format->mpItalic, 0u, false), state.sNodePath == u"0.0")
          << std::string(state.sNodePath.begin(), state.sNodePath.end());
      if (i == 0) continue;
      const auto& previous = record->nodes[i - 1].title.format;
      const bool same = previous == state.title.format;
      EXPECT_EQ(same, alike(*previous, *state.title.format)) << i;
      shared += same;
    }
    EXPECT_GT(shared, 0);
  }
  const std::string done = Formats();
  ASSERT_TRUE(editor->Undo());
  Settle();
  EXPECT_EQ(Formats(), before);
  EXPECT_TRUE(static_cast<RGUIEditTextMultiline*>(Title(a1))->GetItalic());
  EXPECT_FALSE(static_cast<RGUIEditTextMultiline*>(Title(a1))->GetBold());
  ASSERT_TRUE(editor->Redo());
  Settle();
  EXPECT_EQ(Formats(), done);
}

// A branch with body texts and line texts: every change the panel makes
// (alignment, vertical alignment, size, font, colour, bold) under "Apply to
// Subnodes" is undone and redone in one step each, the map's XML coming
// back exactly; the record keeps each body text and the alignments.
TEST_F(FontFormatTest, SubnodesUndoAndRedoBringBackTheMapsXmlWithBodiesAndLineTexts) {
  BuildMap();
  std::vector<RGUIEditTextMultiline*> bodies;
  for (RGUIVevoMapNode* n : {a, a1, a2}) {
    auto* body = new RGUIEditTextMultiline(true);
    body->SetText(u"body of a node");
    body->SetSignificance(3);
    n->AddChild(new RGUIVevoMapNodeChild(body, editor, true));
    bodies.push_back(body);
  }
  Settle();
  const std::string before = Formats();
  const int titleAlignV = Title(a)->contentAlignV;
  const int bodyAlignV = bodies[1]->contentAlignV;
  ASSERT_NE(titleAlignV, 2);
  ASSERT_NE(bodyAlignV, 2);
  const int steps = Steps();
  ASSERT_TRUE(OpenOn(Title(a)));
  Command(507);
  Command(303);  // right
  Command(306);  // bottom
  ToggleBold();
  PickColour(kRed);
  EXPECT_EQ(bodies[1]->contentAlignV, 2);
  EXPECT_EQ(Title(a11)->contentAlignV, 2);
  EXPECT_TRUE(LineInto(a1)->GetLabel()->GetBold());
  Command(501);
  Run(2);
  ASSERT_EQ(Steps(), steps + 1);
  const RVevoMapFontChange* record = LastFontRecord(false);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->nodes.size(), 4u);
  EXPECT_EQ(record->nodes[0].bodies.size(), 1u);
  EXPECT_EQ(record->nodes[0].title.iContentAlignV, titleAlignV);
  EXPECT_EQ(LastFontRecord(true)->nodes[0].title.iContentAlignV, 2);
  EXPECT_EQ(LastFontRecord(true)->nodes[0].bodies.at(0).iContentAlignV, 2);
  Settle();
  const std::string done = Formats();
  EXPECT_NE(done, before);
  EXPECT_NE(done.find("contentAlignV=\"2\""), std::string::npos);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(editor->Undo());
    Settle();
    EXPECT_EQ(Formats(), before);
    EXPECT_EQ(bodies[1]->contentAlignV, bodyAlignV);
    ASSERT_TRUE(editor->Redo());
    Settle();
    EXPECT_EQ(Formats(), done);
  }
}

TEST_F(FontFormatTest, TheEditorsFontCommandOpensItForTheEditedText) {
  BuildMap();
  auto* child = static_cast<RGUIVevoMapNodeChild*>(Title(b)->GetParent());
  editor->pSelectedChild = child;
  child->SetHighlighted(true);
  Send(4046);
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_TRUE(panel->IsSingleMode());
  EXPECT_EQ(panel->GetScope(), Panel::kScopeNode);
  EXPECT_TRUE(panel->GetScopeButton()->bVisible);
  EXPECT_FALSE(panel->GetCancelButton()->bVisible);
  ToggleBold();
  const int steps = Steps();
  Escape();
  Run(2);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7052);
  EXPECT_TRUE(Title(b)->GetBold());
}

TEST_F(FontFormatTest, BulkTextEditingOpensItForTheSelection) {
  BuildMap();
  RVevoMapMultiSelect::EnterMultiSelectEditing(editor);
  editor->multiSelection = {a, b};
  ASSERT_TRUE(RVevoMapMultiSelect::BulkEditText(editor));
  ASSERT_TRUE(panel->IsOpen());
  EXPECT_FALSE(panel->IsSingleMode());
  ToggleBold();
  const int changes = editor->iMultiSelectChanges;
  Command(501);
  Run(2);
  EXPECT_EQ(editor->LastChangeCode(), 7055);
  EXPECT_EQ(editor->iMultiSelectChanges, changes + 1);
  EXPECT_TRUE(Title(a)->GetBold());
}

TEST_F(FontFormatTest, ThisControlChangesTheCheckBoxAlone) {
  BuildMap();
  auto* box = new RGUICheckBox(true);
  box->SetText(u"task");
  auto* item = new RGUIVevoMapNodeChild(box, editor, true);
  a->AddChild(item);
  Settle();
  ASSERT_TRUE(OpenOn(box));
  EXPECT_EQ(panel->GetScope(), Panel::kScopeNode);
  Command(505);
  EXPECT_EQ(panel->GetScope(), Panel::kScopeControl);
  // Under "this control" the switches follow the source: only Check Box.
  EXPECT_TRUE(panel->IsKindOn(Panel::kCheckBox));
  EXPECT_FALSE(panel->IsKindOn(Panel::kTitle));
  EXPECT_FALSE(panel->GetSwitchPanel()->bEnabled);
  ToggleBold();
  EXPECT_TRUE(box->GetBold());
  EXPECT_FALSE(Title(a)->GetBold());
  EXPECT_FALSE(Title(b)->GetBold());
  const int steps = Steps();
  Command(501);
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_TRUE(editor->Undo());
  EXPECT_FALSE(box->GetBold());
}

// Check boxes, radio buttons and links keep their font state in tag form:
// undo and redo of an alignment change bring the map's form back exactly.
TEST_F(FontFormatTest, AlignmentOfListTextsComesBackWithUndo) {
  struct Kind {
    const char* name;
    std::function<RGUIControl*()> make;
  };
  const Kind kinds[] = {
      {"check box", [] { auto* c = new RGUICheckBox(true); c->SetText(u"task"); return c; }},
      {"radio button", [] { auto* c = new RGUIRadioButton(true); c->SetText(u"one"); return c; }},
      {"link", [] { auto* c = new RGUIHyperLink(true); c->SetText(u"site"); return c; }},
  };
  BuildMap();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    RGUIControl* text = kind.make();
    a->AddChild(new RGUIVevoMapNodeChild(text, editor, true));
    Settle();
    const std::string before = Formats();
    const int steps = Steps();
    ASSERT_TRUE(OpenOn(text));
    Command(505);
    Command(303);  // right
    Command(306);  // bottom
    Command(501);
    Run(2);
    ASSERT_EQ(Steps(), steps + 1);
    Settle();
    const std::string done = Formats();
    EXPECT_NE(done, before);
    ExpectUndoAndRedo(before, done);
  }
}

TEST_F(FontFormatTest, OpeningRecordsNothingUntilAChangeReachesANode) {
  BuildMap();
  const int steps = Steps();
  ASSERT_TRUE(OpenOn(Title(a)));
  Command(501);
  EXPECT_EQ(Steps(), steps);
  // Scope chosen without a change: nothing to record either.
  ASSERT_TRUE(OpenOn(Title(a)));
  Command(507);
  Command(501);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(FontFormatTest, ATextOutsideANodeChangesWithoutARecord) {
  BuildMap();
  auto* loose = new RGUIEditTextMultiline(true);
  loose->SetText(u"loose");
  root->AddChild(loose);
  const int steps = Steps();
  ASSERT_TRUE(OpenOn(loose));
  EXPECT_EQ(panel->GetScope(), Panel::kScopeControl);
  ToggleBold();
  EXPECT_TRUE(loose->GetBold());
  Command(501);
  EXPECT_EQ(Steps(), steps);
}

// ---- Ending ----

TEST_F(FontFormatTest, EscapeCommitsAndPostsTheDoneCommand) {
  BuildMap();
  ASSERT_TRUE(OpenOn(Title(a)));
  Run(2);
  ToggleBold();
  const int steps = Steps();
  Escape();
  Run(2);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(receiver->received, std::vector<RecordedCommand>({{4047, 0}}));
}

TEST_F(FontFormatTest, AClickOutsideCommitsWithoutPosting) {
  BuildMap();
  ASSERT_TRUE(OpenOn(Title(a)));
  Run(20);
  ToggleBold();
  const int steps = Steps();
  // A wheel first: the release after it (a scroll's end) keeps the panel
  // open.
  Push(522, 600, 100);
  Release(600, 100);
  Run(2);
  ASSERT_TRUE(panel->IsOpen());
  Press(600, 100);
  Release(600, 100);
  Run(2);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(receiver->received.empty());
}

TEST_F(FontFormatTest, HiddenByAnotherBottomPanelCommitsWithoutPosting) {
  BuildMap();
  ASSERT_TRUE(OpenOn(Title(a)));
  Run(20);
  ToggleBold();
  editor->bModified = 0;
  const int steps = Steps();
  auto* other = new RGUIPanel(true);
  root->AddChild(other);
  other->ShowSlideInFromBottom(100, false, false);
  Run(2);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7052);
  EXPECT_TRUE(editor->IsModified());
  EXPECT_TRUE(editor->IsAutoSavePending());
  EXPECT_TRUE(receiver->received.empty());
  EXPECT_TRUE(Title(a)->GetBold());
  ASSERT_TRUE(editor->Undo());
  EXPECT_FALSE(Title(a)->GetBold());
}

TEST_F(FontFormatTest, TheSliderChangesOnlyTheSampleUntilReleased) {
  // The knob and track pieces take the presses.
  ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/Sliders/Default"}));
  panel->GetSizeSlider()->ApplySkin();
  BuildMap();
  ASSERT_TRUE(OpenOn(Title(a)));
  Run(20);
  RGUISliderH* slider = panel->GetSizeSlider();
  const RRectF rect = slider->GetScreenRect(true, false);
  ASSERT_GT(rect.right - rect.left, 20);
  const float y = (rect.top + rect.bottom) / 2;
  const float w = rect.right - rect.left;
  // The press applies the value it sets; the drag after it only the sample.
  Press(rect.left + w * 0.4f, y);
  Run(1);
  const float pressed = Title(a)->GetTextHeight();
  EXPECT_EQ(pressed, slider->fVal);
  Move(rect.left + w * 0.6f, y);
  Move(rect.left + w * 0.9f, y);
  Run(1);
  const float dragged = slider->fVal;
  EXPECT_GT(dragged, pressed + 10);
  EXPECT_EQ(panel->GetSample()->GetTextHeight(), dragged);
  EXPECT_EQ(Title(a)->GetTextHeight(), pressed);
  Release(rect.left + w * 0.9f, y);
  Run(1);
  EXPECT_EQ(Title(a)->GetTextHeight(), dragged);
  EXPECT_TRUE(panel->IsOpen());
}

TEST_F(FontFormatTest, AColourConfirmedInThePickerReachesTheTitle) {
  BuildMap();
  ASSERT_TRUE(OpenOn(Title(a)));
  Run(20);
  // The picker starts from the text's colour; the one it shows is chosen.
  panel->GetSample()->SetTextColor(kRed);
  Command(200);
  RGUIColorPicker* picker = panel->GetColorPicker();
  ASSERT_NE(picker, nullptr);
  Run(30);
  ASSERT_TRUE(picker->IsShown());
  const RRectF ok = picker->GetOkButton()->GetScreenRect(true, false);
  ASSERT_GT(ok.right - ok.left, 4);
  const float x = (ok.left + ok.right) / 2, y = (ok.top + ok.bottom) / 2;
  Press(x, y);
  Release(x, y);
  Run(3);
  EXPECT_EQ(Title(a)->GetTextColor(), kRed);
  EXPECT_EQ(panel->GetColorButton()->GetIconColor(), kRed);
  EXPECT_TRUE(a->bForceColor);
  EXPECT_TRUE(panel->IsOpen());
}

// ---- Fonts ----

TEST_F(FontFormatTest, AFontWhoseFacesLoadLaterRefitsTheTargetsOnce) {
  BuildMap();
  static std::u16string family;
  family = u"LiberationSerif";
  SetFontPickerMenuHook([](RGUIControl*, std::map<int32_t, std::u16string>& items, int32_t first,
                           RInput*, int32_t, int32_t) {
    items.clear();
    items[first] = family;
    items[first + 1] = u"NoSuchFamily";
  });
  ASSERT_TRUE(OpenOn(Title(a)));
  Command(100);
  ASSERT_EQ(panel->GetFontMenuMap().size(), 2u);
  // An id the menu does not hold changes nothing.
  Command(1005);
  EXPECT_EQ(panel->GetChangeFlags(), 0u);
  // A family that never loads stays pending.
  Command(1001);
  EXPECT_EQ(panel->GetPendingFont(), u"NoSuchFamily");
  Run(3);
  EXPECT_EQ(panel->GetPendingFont(), u"NoSuchFamily");
  Command(1000);
  EXPECT_EQ(panel->GetPendingFont(), family);
  EXPECT_EQ(std::u16string(Title(a)->GetFontName()), family);
  EXPECT_EQ(panel->GetFontButton()->GetIconName().find(u"LiberationSerif") != std::u16string::npos,
            true);
  for (int i = 0; i < 3600 && !panel->GetPendingFont().empty(); ++i) Run(1);
  EXPECT_TRUE(panel->GetPendingFont().empty());
}

// ---- The selection ----

class FontFormatSelectionTest : public FontFormatTest {
 public:
  bool OpenSelection() {
    return panel->OpenForNodes(editor, &editor->multiSelection, 106, 107, receiver, nullptr, 0,
                               7055);
  }
  bool SwitchShown(Panel::Kind kind) { return panel->GetSwitch(kind)->bVisible; }
};

TEST_F(FontFormatSelectionTest, SwitchesShowOnlyTheKindsPresent) {
  BuildMap();
  auto* box = new RGUICheckBox(true);
  box->SetText(u"task");
  a2->AddChild(new RGUIVevoMapNodeChild(box, editor, true));
  Settle();
  editor->multiSelection = {a, b};
  ASSERT_TRUE(OpenSelection());
  EXPECT_TRUE(SwitchShown(Panel::kTitle));
  EXPECT_FALSE(SwitchShown(Panel::kCheckBox));
  EXPECT_FALSE(SwitchShown(Panel::kLine));
  EXPECT_TRUE(panel->IsKindOn(Panel::kTitle));
  EXPECT_FALSE(panel->IsKindOn(Panel::kLine));
  EXPECT_FALSE(panel->GetScopeButton()->bVisible);
  EXPECT_TRUE(panel->GetCancelButton()->bVisible);
  panel->Cancel(true);
  editor->multiSelection = {a2, LineInto(a1)};
  ASSERT_TRUE(OpenSelection());
  EXPECT_TRUE(SwitchShown(Panel::kCheckBox));
  EXPECT_TRUE(SwitchShown(Panel::kLine));
  EXPECT_TRUE(panel->IsKindOn(Panel::kCheckBox));
  EXPECT_TRUE(panel->IsKindOn(Panel::kLine));
  // Check Box re-applies at once when switched; Title waits for the next
  // change.
  panel->GetSwitch(Panel::kCheckBox)->GetSwitch()->SetOn(false, false);
  panel->GetSwitch(Panel::kTitle)->GetSwitch()->SetOn(false, false);
  ToggleBold();
  EXPECT_FALSE(box->GetBold());
  EXPECT_FALSE(Title(a2)->GetBold());
  EXPECT_TRUE(LineInto(a1)->GetLabel()->GetBold());
  panel->GetSwitch(Panel::kCheckBox)->GetSwitch()->SetOn(true, false);
  Command(510);
  EXPECT_TRUE(box->GetBold());
  panel->GetSwitch(Panel::kTitle)->GetSwitch()->SetOn(true, false);
  Command(509);
  EXPECT_FALSE(Title(a2)->GetBold());
  PickColour(kRed);
  EXPECT_TRUE(Title(a2)->GetBold());
}

TEST_F(FontFormatSelectionTest, CancelRestoresNodesAndLineTexts) {
  BuildMap();
  const std::string before = Formats();
  editor->multiSelection = {a, b, LineInto(a1)};
  ASSERT_TRUE(OpenSelection());
  ToggleBold();
  PickColour(kRed);
  EXPECT_TRUE(Title(a)->GetBold());
  EXPECT_TRUE(LineInto(a1)->GetLabel()->GetBold());
  const int steps = Steps();
  Command(502);
  Run(2);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(Title(a)->GetBold());
  EXPECT_FALSE(LineInto(a1)->GetLabel()->GetBold());
  Settle();
  EXPECT_EQ(Formats(), before);
  EXPECT_EQ(receiver->received, std::vector<RecordedCommand>({{107, 0}}));
}

TEST_F(FontFormatSelectionTest, DoneRecordsByControlIndexAndUndoRestoresLineTexts) {
  BuildMap();
  const std::string before = Formats();
  editor->multiSelection = {a, LineInto(a1)};
  ASSERT_TRUE(OpenSelection());
  ToggleBold();
  const int steps = Steps();
  Command(501);
  Run(2);
  ASSERT_EQ(Steps(), steps + 1);
  EXPECT_EQ(editor->LastChangeCode(), 7055);
  const RXMLTag* after = LastRecord(true);
  ASSERT_EQ(after->GetChildCount(), 2u);
  EXPECT_EQ(after->GetChildAt(0)->GetAttributeInt(u"ControlIndex", -1), canvas->GetChildIndex(a));
  EXPECT_EQ(after->GetChildAt(1)->GetAttributeInt(u"ControlIndex", -1),
            canvas->GetChildIndex(LineInto(a1)));
  const std::string done = Formats();
  ASSERT_TRUE(editor->Undo());
  Settle();
  EXPECT_FALSE(LineInto(a1)->GetLabel()->GetBold());
  EXPECT_EQ(Formats(), before);
  ASSERT_TRUE(editor->Redo());
  Settle();
  EXPECT_TRUE(LineInto(a1)->GetLabel()->GetBold());
  EXPECT_EQ(Formats(), done);
  EXPECT_EQ(receiver->received, std::vector<RecordedCommand>({{106, 0}}));
}

TEST_F(FontFormatSelectionTest, ANodeDeletedWhileOpenLeavesTheOthersRestored) {
  BuildMap();
  editor->multiSelection = {b, c};
  ASSERT_TRUE(OpenSelection());
  ToggleBold();
  editor->multiSelection.erase(b);
  editor->DestroyNodeSubtree(b, true);
  Run(2);
  Command(502);
  EXPECT_FALSE(Title(c)->GetBold());
}

TEST_F(FontFormatSelectionTest, ASelectionWithoutTextOpensNothing) {
  BuildMap();
  auto* bare = new RGUIVevoMapNode(true);
  editor->AddTopLevelNode(bare, false);
  editor->multiSelection = {bare};
  EXPECT_FALSE(OpenSelection());
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_FALSE(panel->OpenForNodes(editor, nullptr, 106, 107, receiver, nullptr, 0, 7055));
}

}  // namespace
