// The map's two XML parts: the stored names, the Header's settings, the
// reading of damaged Content files (small files made here, one per case),
// cancelled reads, long chains and wide families, and whole round trips.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RDevice.h"
#include "foundation/RProcessInterface.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextSetup.h"
#include "vevomap/document/RVevoMapWriteContext.h"
#include "vevomap/document/RVevoMapXml.h"

namespace {

// The control and XML interfaces take UTF-16, while the tests build file text and paths as UTF-8;
// expected labels pass through here as well.
std::u16string U(const std::string& text) { return RStringUtils::ToUTF16(text); }

// A node element as a file holds it; the label travels in sHiddenInfo.
std::string Node(const std::string& label, uint64_t id, uint64_t parent, int index,
                 const std::string& inner = "") {
  // The label and the inner text go in unescaped, so a caller has to pass text that is already
  // valid inside an XML attribute or element. Type 28 is what makes the reader take the element as
  // a node.
  std::string text = "<VevoMapNode ctControlType=\"28\" sHiddenInfo=\"" + label +
                     "\" iNodeID=\"" + std::to_string(id) + "\" iParentID=\"" +
                     std::to_string(parent) + "\"";
  // An index of -2 means no iIndex attribute is written, which is how a case asks for a node with
  // an absent index. Other values, -1 included, are written as they stand.
  if (index != -2) text += " iIndex=\"" + std::to_string(index) + "\"";
  // Without inner text the element closes itself; with it, lines and content controls become child
  // elements of the node. Both forms end in a line break.
  return inner.empty() ? text + "/>\r\n" : text + ">" + inner + "</VevoMapNode>\r\n";
}

std::string Line(uint64_t origin, uint64_t target, bool crossLink, const std::string& extra = "") {
  // Type 39 marks a line. The extra text lands directly behind the last attribute's quote, so it
  // has to begin with a space. A line belongs inside the element of its origin node; cases put it
  // elsewhere to check that it is dropped.
  return "<VevoMapConnection ctControlType=\"39\" bIsCrossLink=\"" +
         std::string(crossLink ? "1" : "0") + "\" iOriginNodeID=\"" + std::to_string(origin) +
         "\" iTargetNodeID=\"" + std::to_string(target) + "\"" + extra + "/>";
}

std::string Content(const std::string& nodes) {
  // The background is stored with alpha 4, so a test can tell a colour taken over as it stands
  // from one made opaque.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Content cBackgroundColor=\"1,2,3,4\">\r\n" +
         nodes + "</Content>\r\n";
}

// "" when equal, otherwise both texts around the first difference.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // After this return the texts do differ, so the position found below is either a differing byte
  // or the end of the shorter text.
  if (a == b) return "";
  // When one text is a prefix of the other, the loop stops at the shorter one's size. For "abc"
  // and "abcd" it stops at 3.
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // The excerpt starts up to 80 bytes before the difference: a difference at 200 shows bytes 120
  // to 319 of both texts. Since the start is not past the difference, it lies within both texts
  // and substr cannot throw.
  const size_t from = at > 80 ? at - 80 : 0;
  return "at " + std::to_string(at) + ":\n" + a.substr(from, 200) + "\n----\n" + b.substr(from, 200);
}

// The editor hooks used for cancelling capture nothing, so they reach the job to stop through this
// global. TearDown clears it, as the job itself is local to a test.
RProcessInterface::Key gCancelJob;
// A value of zero or more is the number of calls still let through before the cancel. -1 means
// off, and -2 is a separate signal that the toolbar hook of the cancel test looks for.
int gCancelCountdown = -1;

// Counts the calls of one editor operation and asks the job to stop at
// the chosen one.
void CountTowardsCancel() {
  // Negative values pass through untouched, so the -2 meant for the other hook is not counted away
  // here.
  if (gCancelCountdown < 0) return;
  // The count is compared before it is lowered. Starting at 1, the first call leaves 0, the second
  // requests the cancel and leaves -1, and later calls return above.
  if (gCancelCountdown-- == 0) RProcessInterface::RequestCancel(gCancelJob);
}

// Each test gets a fresh editor from the base fixture and a folder of its own. The tests write
// small files there, read them into the editor, and compare short text descriptions of the tree,
// the links and the canvas.
class MapXmlTest : public MapTest {
 protected:
  void SetUp() override {
    // The base fixture has to come first: it provides the editor and canvas that the helpers below
    // work on.
    MapTest::SetUp();
    // Node content is made through the control factory.
    InstallTextEditing();
    folder = TestEnv::MakeTempDir("mapxml");
  }
  void TearDown() override {
    // These are globals, so a value left by a test that stopped early would otherwise cancel
    // something in the next one.
    gCancelCountdown = -1;
    gCancelJob = nullptr;
    // A failed or cancelled read can leave the editor in its loading state. It is ended while the
    // editor still exists, before the base fixture takes it down.
    editor->SetLoading(false);
    MapTest::TearDown();
  }

  std::u16string Path(const std::string& name) const { return U(folder + "/" + name); }

  // Reads the text as Content.xml into the editor, as the open job does.
  bool ReadContent(const std::string& text, RProcessInterface::Key job = nullptr) {
    // The same file is overwritten by each call, so a test that needs an earlier text again has to
    // keep it under another name.
    const std::string path = folder + "/Content.xml";
    EXPECT_TRUE(TestEnv::WriteBytes(path, text));
    // The loading state is entered before the read. A successful read ends it by itself, which
    // ContentRepairsTheTree checks; tests of failing reads end it by hand before they clean up.
    editor->SetLoading(true);
    const bool read = ReadMapContent(editor, U(path), job, false);
    return read;
  }

  using Label = std::string (*)(const RGUIVevoMapNode*);
  // A missing node gives "?", so a broken link shows up as a readable difference in the compared
  // text instead of a crash.
  static std::string Hidden(const RGUIVevoMapNode* node) {
    return node ? RStringUtils::ToUTF8(node->GetHiddenInfo()) : "?";
  }
  static std::string Title(const RGUIVevoMapNode* node) {
    // The title is reached in three steps, node, title control and text, and a null at any of them
    // gives "?". Tests that build nodes in code compare by title, while files made by Node()
    // compare by hidden info.
    RGUIControl* title = node ? node->GetNodeTitleControl() : nullptr;
    const char16_t* text = title ? title->GetText() : nullptr;
    return text ? RStringUtils::ToUTF8(text) : "?";
  }

  // The nodes depth first, each parent's sub-nodes in index order.
  std::vector<const RGUIVevoMapNode*> TreeOrder() const {
    std::vector<const RGUIVevoMapNode*> order;
    const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
    // The stack is filled back to front so that the first node is popped first. With top-level
    // nodes t1 and t2, and s0 and s1 under t1, the result is t1, s0, s1, t2.
    std::vector<const RGUIVevoMapNode*> stack(tops.rbegin(), tops.rend());
    while (!stack.empty()) {
      const RGUIVevoMapNode* node = stack.back();
      stack.pop_back();
      order.push_back(node);
      // Sub-nodes are pushed in reverse for the same reason: the one with the lowest index ends on
      // top of the stack and is visited next, before its siblings.
      for (auto it = node->subNodes.rbegin(); it != node->subNodes.rend(); ++it)
        stack.push_back(it->second);
    }
    return order;
  }

  // "a(b,c(d)) e": the top-level nodes in order, each with its sub-nodes
  // in index order.
  std::string Describe(Label label = &Hidden) const {
    std::string text;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference.
    // It recurses once per level, which suits small trees; the test of long chains walks them with
    // a loop instead.
    std::function<void(const RGUIVevoMapNode*)> describe = [&](const RGUIVevoMapNode* node) {
      text += label(node);
      // A leaf is written without brackets, so "a" and "a()" cannot both stand for the same tree.
      if (node->subNodes.empty()) return;
      text += "(";
      bool first = true;
      for (const auto& [index, sub] : node->subNodes) {
        if (!first) text += ",";
        first = false;
        describe(sub);
      }
      text += ")";
    };
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) {
      if (!text.empty()) text += " ";
      describe(top);
    }
    return text;
  }

  // "a>b a>c": every cross-link, in tree order and number order.
  std::string CrossLinks(Label label = &Hidden) const {
    std::string text;
    // A link is listed under the node whose crossLinks hold it, so the text also shows on which
    // side the link is kept.
    for (const RGUIVevoMapNode* node : TreeOrder()) {
      for (const auto& [number, link] : node->crossLinks) {
        if (!text.empty()) text += " ";
        text += label(link->origin) + ">" + label(link->target);
      }
    }
    return text;
  }

  int NodesOnCanvas() const {
    int nodes = 0;
    // The comparison gives 0 or 1, so the sum counts the nodes. The canvas also holds lines, which
    // are skipped this way.
    for (RGUIControl* child : CanvasOrder()) nodes += child->ctControlType == RGUIVevoMapNode::kType;
    return nodes;
  }

  // "" when the canvas lies in the order a whole ordering would give it.
  std::string CheckCanvasOrder() const {
    // The editor computes the order afresh from the tree, and the children as they lie on the
    // canvas must match it element by element, lines included.
    const std::vector<RGUIControl*> expected = editor->ComputeCanvasOrder();
    return CanvasOrder() == expected ? "" : "the canvas is not in its drawing order";
  }

  static void DrainDeletions() {
    // Deleting a control may queue further ones, so the queue is worked off in rounds. The limit
    // of 8 keeps a queue that refills itself from hanging the test; what is left then shows in the
    // count of live controls.
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  }

  // Made anew in SetUp, without a trailing slash; Path() and the direct uses add it.
  std::string folder;
};

// ---- Stored names ----

TEST_F(MapXmlTest, HeaderIsWrittenUnderItsStoredNames) {
  // List 2 is written as LineColorPresets. It gets one preset here so that the last check has a
  // child element to find.
  editor->colorPresets[2]->AddNewChild(u"RGUIColorPreset");
  ASSERT_TRUE(WriteMapHeader(editor, Path("Header.xml")));
  RXMLDocument file;
  ASSERT_TRUE(file.LoadFile(Path("Header.xml")));
  const RXMLTag& root = file.GetRoot();
  EXPECT_EQ(root.GetName(), u"Header");
  std::vector<std::u16string> attributes;
  // The name is taken from the attribute's own record and not from the container's key, because
  // the spelling in the file is what is being checked.
  for (const auto& entry : root.GetAttributes()) attributes.push_back(entry.second.name);
  EXPECT_EQ(attributes, (std::vector<std::u16string>{
                            u"cBackgroundColor", u"mapTheme", u"sDeviceModel", u"sDeviceName",
                            u"sSystemName", u"sSystemVersion", u"tCreationTime",
                            u"tModificationTime", u"uNodeCount"}));
  EXPECT_EQ(*root.GetAttribute(u"sSystemName"), RDevice::GetPlatformName());
  // The literal pins the stored word itself, so the test expects to run on Linux.
  EXPECT_EQ(*root.GetAttribute(u"sSystemName"), u"Linux");

  std::vector<std::u16string> children;
  for (uint32_t i = 0; i < root.GetChildCount(); ++i)
    children.push_back(root.GetChildAt(i)->GetName());
  // The order counts too: the two default elements come first, then the six preset lists. List i
  // is therefore child 2 + i, which makes the line presets child 4 below.
  EXPECT_EQ(children, (std::vector<std::u16string>{
                          u"VevoMapNode", u"VevoMapConnection", u"NodeColorPresets",
                          u"DrawColorPresets", u"LineColorPresets", u"BackColorPresets",
                          u"TextColorPresets", u"SelectColorPresets"}));
  EXPECT_EQ(*root.GetChildAt(0)->GetAttribute(u"NodeType"), u"Default");
  // The test asks for the presence of the flag and not its value, so it must be written for an
  // unselected default as well.
  EXPECT_TRUE(root.GetChildAt(0)->HasAttribute(u"IsSelected"));
  EXPECT_EQ(*root.GetChildAt(1)->GetAttribute(u"ConnectionType"), u"Default");
  EXPECT_TRUE(root.GetChildAt(1)->HasAttribute(u"IsSelected"));
  EXPECT_EQ(root.GetChildAt(4)->FindChild(u"RGUIColorPreset")->GetName(), u"RGUIColorPreset");
}

TEST_F(MapXmlTest, ContentIsWrittenUnderItsStoredNamesWithoutSelectionPointers) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(top);
  top->Select();
  // With a selected node in place there is a pointer that could be written. The search below looks
  // for the shared prefix, which covers the pointers to the selected node, child and connection.
  editor->pSelectedNode = top;
  // The writer follows the order of the canvas children, so that order is brought up to date
  // before the map is saved.
  editor->OrderCanvasChildren();
  ASSERT_TRUE(WriteMapContent(editor, Path("Content.xml"), nullptr));
  const std::string bytes = TestEnv::ReadBytes(folder + "/Content.xml");
  EXPECT_EQ(bytes.find("pSelected"), std::string::npos);
  RXMLDocument file;
  ASSERT_TRUE(file.LoadFile(Path("Content.xml")));
  EXPECT_EQ(file.GetRoot().GetName(), u"Content");
  ASSERT_EQ(file.GetRoot().GetAttributes().size(), 1u);
  EXPECT_TRUE(file.GetRoot().HasAttribute(u"cBackgroundColor"));
  // Two nodes give two children: the line between them is not an element of the root but belongs
  // inside its origin node's element.
  ASSERT_EQ(file.GetRoot().GetChildCount(), 2u);
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(file.GetRoot().GetChildAt(i)->GetName(), u"VevoMapNode");
}

// ---- Header ----

TEST_F(MapXmlTest, HeaderReadsSettingsAndRepairsPresets) {
  struct Case {
    // The theme and its style are expected values after the read, themeRead tells whether the file
    // had a theme attribute at all, and drawPresets is the expected length of list 1.
    const char* name;
    std::string attributes;
    std::string children;
    int32_t theme;
    uint8_t themeRead;
    uint32_t drawPresets;
  };
  const std::string linePreset =
      "<LineColorPresets><RGUIColorPreset cPresetBackColor=\"1,2,3,255\" "
      "cPresetFrameColor=\"4,5,6,255\" cPresetTextColor=\"7,8,9,255\"/></LineColorPresets>";
  const std::string drawPreset =
      "<DrawColorPresets><RGUIColorPreset cPresetBackColor=\"9,9,9,255\"/>"
      "<RGUIColorPreset/></DrawColorPresets>";
  // A theme outside the table falls back to 0 but still counts as read. 4294967297 is 2^32 + 1:
  // cut to 32 bits it would become 1, a theme in the table, so the range has to be checked before
  // the value is narrowed. A file without draw presets still ends up with one, and a file with two
  // keeps both.
  const Case cases[] = {
      {"no theme, empty draw presets", "", linePreset, 0, 0, 1},
      {"theme in the table", " mapTheme=\"7\"", linePreset + drawPreset, 7, 1, 2},
      {"last theme of the table", " mapTheme=\"25\"", linePreset, 25, 1, 1},
      {"theme past the table", " mapTheme=\"26\"", linePreset, 0, 1, 1},
      {"theme far past the table", " mapTheme=\"4294967297\"", linePreset, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from theme 3, a result of 0 must come from the read and cannot be a value left from
    // before.
    editor->mapTheme = 3;
    // The lists are emptied so that the presets counted below come from this read and not from the
    // case before it.
    for (auto& presets : editor->colorPresets) presets->ClearChildren();
    const std::string text = "<Header cBackgroundColor=\"10,20,30,40\" tCreationTime=\"111\"" +
                             c.attributes + ">" + c.children + "</Header>";
    ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Header.xml", text));
    ASSERT_TRUE(ReadMapHeader(editor, Path("Header.xml")));
    EXPECT_EQ(editor->mapTheme, c.theme);
    EXPECT_EQ(editor->bThemeRead, c.themeRead);
    EXPECT_EQ(editor->themeStyle, FindThemeLevelStyle(c.theme));
    EXPECT_EQ(editor->tCreationTime, 111);
    // The header keeps the stored alpha of 40, unlike the content read, which makes the background
    // opaque.
    EXPECT_EQ(canvas->GetBackgroundColor(), RColorRGBA(10, 20, 30, 40));
    const RXMLTag* line = editor->colorPresets[2]->GetChildAt(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAttributeColor(u"cPresetBackColor", {}), RColorRGBA(1, 2, 3, 255));
    // A line preset keeps just its back colour: the file's 4,5,6 and 7,8,9 must be replaced by
    // zero. The fallback of 1,1,1,1 tells an attribute that holds zero from one that is absent.
    EXPECT_EQ(line->GetAttributeColor(u"cPresetFrameColor", {1, 1, 1, 1}), RColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(line->GetAttributeColor(u"cPresetTextColor", {1, 1, 1, 1}), RColorRGBA(0, 0, 0, 0));
    // One preset is expected when the file had no draw list, which is the one the read adds; two
    // are expected when the file's own two were kept.
    ASSERT_EQ(editor->colorPresets[1]->GetChildCount(), c.drawPresets);
    if (c.drawPresets == 1) {
      EXPECT_EQ(editor->colorPresets[1]->GetChildAt(0)->GetAttributeColor(u"cPresetFrameColor", {}),
                RColorRGBA(0, 0, 0, 0));
    }
  }
}

TEST_F(MapXmlTest, HeaderDefaultsTakeTheSelectedFlags) {
  editor->defaultNode->SetHighlighted(true);
  editor->defaultConnection->SetHighlighted(false);
  editor->tCreationTime = 5;
  editor->tModificationTime = 6;
  ASSERT_TRUE(WriteMapHeader(editor, Path("Header.xml")));
  // The flags and times are turned to other values between write and read, so the checks below
  // hold only if the read brings them back from the file.
  editor->defaultNode->SetHighlighted(false);
  editor->defaultConnection->SetHighlighted(true);
  editor->tCreationTime = 0;
  editor->tModificationTime = 0;
  ASSERT_TRUE(ReadMapHeader(editor, Path("Header.xml")));
  EXPECT_TRUE(editor->defaultNode->bHighlighted);
  EXPECT_FALSE(editor->defaultConnection->bHighlighted);
  EXPECT_EQ(editor->tCreationTime, 5);
  EXPECT_EQ(editor->tModificationTime, 6);
}

TEST_F(MapXmlTest, ModifiedMapsStoreTheCurrentTime) {
  // A fixed clock makes the time stored for a modified map predictable.
  RTime::SetNowFunction([]() -> int64_t { return 1700000000; });
  editor->tModificationTime = 42;
  // An unmodified map must keep the time it holds, 42, while a modified one gets the clock's value
  // at the moment of writing.
  for (const bool modified : {false, true}) {
    editor->SetModified(modified);
    ASSERT_TRUE(WriteMapHeader(editor, Path("Header.xml")));
    RXMLDocument file;
    ASSERT_TRUE(file.LoadFile(Path("Header.xml")));
    EXPECT_EQ(file.GetRoot().GetAttributeInt64(u"tModificationTime", 0),
              modified ? 1700000000 : 42);
  }
  // The clock function is shared by the whole process, so it is taken out again before other tests
  // run.
  RTime::SetNowFunction(nullptr);
}

TEST_F(MapXmlTest, HeaderFailures) {
  const std::pair<const char*, std::string> cases[] = {
      {"wrong root", "<Content cBackgroundColor=\"1,2,3,4\"/>"},
      {"malformed", "<Header cBackgroundColor=\"1,2,3,4\"><VevoMapNode></Header>"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Header.xml", text));
    // Neither text has a theme, and a header that is read without one sets the theme to 0. A
    // remaining 4 shows that the failed read did not get as far as the settings.
    editor->mapTheme = 4;
    EXPECT_FALSE(ReadMapHeader(editor, Path("Header.xml")));
    EXPECT_EQ(editor->mapTheme, 4);
  }
  EXPECT_FALSE(ReadMapHeader(editor, Path("missing.xml")));
}

// ---- Content: the tree a damaged file gives ----

TEST_F(MapXmlTest, ContentRepairsTheTree) {
  struct Case {
    const char* name;
    std::string nodes;
    std::string tree;
  };
  // Identity 0 is no node and parent 0 means top level. In a loop, the members themselves become
  // top-level nodes and branches hanging from them stay: in the loop of three, a is under c, c
  // under b and b under a, so the three are set free while x stays under b. With indexes b1 c0 d1
  // e0, sorting by index and then by file position gives c, e, b, d.
  const Case cases[] = {
      {"a plain tree", Node("a", 1, 0, 0) + Node("b", 2, 1, 0) + Node("c", 3, 1, 1), "a(b,c)"},
      {"repeated identity: the first wins",
       Node("a", 1, 0, 0) + Node("b", 2, 1, 0) + Node("dup", 2, 0, 0), "a(b)"},
      {"no identity", Node("a", 1, 0, 0) + Node("zero", 0, 1, 0), "a"},
      {"own parent", Node("a", 1, 1, 0) + Node("b", 2, 1, 0), "a(b)"},
      {"parent never read", Node("a", 1, 0, 0) + Node("b", 2, 9, 0), "a b"},
      {"two nodes under each other", Node("a", 1, 2, 0) + Node("b", 2, 1, 0) + Node("c", 3, 1, 0),
       "a(c) b"},
      {"a loop of three with a branch into it",
       Node("x", 4, 2, 0) + Node("a", 1, 3, 0) + Node("b", 2, 1, 0) + Node("c", 3, 2, 1),
       "a b(x) c"},
      {"gaps between indexes",
       Node("p", 1, 0, 0) + Node("c9", 2, 1, 9) + Node("c0", 3, 1, 0) + Node("c5", 4, 1, 5),
       "p(c0,c5,c9)"},
      {"repeated indexes keep file order",
       Node("p", 1, 0, 0) + Node("b", 2, 1, 1) + Node("c", 3, 1, 0) + Node("d", 4, 1, 1) +
           Node("e", 5, 1, 0),
       "p(c,e,b,d)"},
      {"an absent index goes last",
       Node("p", 1, 0, 0) + Node("none", 2, 1, -2) + Node("c", 3, 1, 3), "p(c,none)"},
      {"sub-nodes before their parent",
       Node("c", 3, 2, 0) + Node("b", 2, 1, 0) + Node("a", 1, 0, 0), "a(b(c))"},
      {"top-level nodes keep file order", Node("t2", 7, 0, 0) + Node("t1", 3, 0, 0), "t2 t1"},
      {"elements that are no node",
       Node("a", 1, 0, 0) + "<VevoMapConnection ctControlType=\"39\" iNodeID=\"5\"/>", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run in one editor, so each read also has to clear away the map of the case before
    // it.
    ASSERT_TRUE(ReadContent(Content(c.nodes)));
    EXPECT_EQ(Describe(), c.tree);
    EXPECT_EQ(CheckTree(), "");
    EXPECT_EQ(CheckCanvasOrder(), "");
    // The read itself must end the loading state that ReadContent entered, and leave the editor
    // open for input.
    EXPECT_FALSE(editor->IsLoading());
    EXPECT_EQ(editor->bContentRead, 1);
    EXPECT_TRUE(editor->IsEnabled());
    // The file stores alpha 4, but the canvas background of a map is made opaque by the content
    // read.
    EXPECT_EQ(canvas->GetBackgroundColor(), RColorRGBA(1, 2, 3, 255));
  }
}

TEST_F(MapXmlTest, ContentFailuresLeaveNoPartOfTheFile) {
  const std::pair<const char*, std::string> cases[] = {
      {"no node elements", Content("")},
      {"malformed", Content(Node("a", 1, 0, 0) + "<VevoMapNode ctControlType=\"28\">")},
      {"not XML", "just text"},
  };
  // Taken while the map is empty, so after the cleanup of each case a higher count means that a
  // failed read left controls behind.
  const size_t baseline = GetLiveControlCount();
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // A map is loaded first so that the failing read has an old one to keep or to remove.
    ASSERT_TRUE(ReadContent(Content(Node("old", 1, 0, 0))));
    EXPECT_FALSE(ReadContent(text));
    // A file that cannot be opened leaves the old map; a failure after
    // that leaves no nodes.
    const std::string tree = Describe();
    EXPECT_TRUE(tree == "" || tree == "old") << tree;
    // This text is well formed, so the file opens and the old map is removed before the read finds
    // that there are no nodes. Here an empty canvas is required, and not the old map.
    if (std::string(name) == "no node elements") {
      EXPECT_EQ(NodesOnCanvas(), 0);
    }
    editor->SetLoading(false);
    editor->RemoveAllNodes();
    // Removed controls wait in the deletion queue and count as live until it is worked off, so the
    // comparison with the baseline has to come after this.
    DrainDeletions();
    EXPECT_EQ(GetLiveControlCount(), baseline);
  }
  EXPECT_FALSE(ReadMapContent(editor, Path("missing.xml"), nullptr, false));
}

TEST_F(MapXmlTest, CancelledReadsLeaveNoNodes) {
  // Where the cancel arrives: before the read, while the old map is
  // removed, while the second node is made.
  enum class At { Before, Clearing, Reading };
  // Each round installs its own hooks, uses its own job and puts the editor's hooks back at the
  // end, so one cancel cannot reach into the next round.
  for (const At at : {At::Before, At::Clearing, At::Reading}) {
    SCOPED_TRACE(static_cast<int>(at));
    RProcessInterface job;
    gCancelJob = job.GetKey();
    RVevoMapEditorUi::Table hooks;
    // This hook runs while the old map is being removed, which makes it the place to cancel at
    // that stage. It acts on the value -2 alone.
    hooks.hideNodeToolBar = [](RGUIVevoMapEditor*) {
      if (gCancelCountdown == -2) RProcessInterface::RequestCancel(gCancelJob);
    };
    // The hook runs while a node is being made, so counting its calls places the cancel between
    // nodes. Starting at 1, it lets the first node through and stops the job during the second.
    hooks.buildFrameSprites = [](RGUIVevoMapNode*, int, float, bool, bool, bool, bool, bool) {
      CountTowardsCancel();
    };
    RVevoMapEditorUi::Install(hooks);
    const size_t baseline = GetLiveControlCount();
    // The two signals exclude each other: -2 arms the toolbar hook, -1 arms neither, and the count
    // for the reading stage is set just below.
    gCancelCountdown = at == At::Clearing ? -2 : -1;
    if (at == At::Before) RProcessInterface::RequestCancel(job.GetKey());
    if (at == At::Reading) gCancelCountdown = 1;
    EXPECT_FALSE(ReadContent(
        Content(Node("a", 1, 0, 0) + Node("b", 2, 1, 0) + Node("c", 3, 1, 1)), job.GetKey()));
    // In the reading stage the first node was already made when the cancel came, so the read has
    // to take back what it built and not merely stop.
    EXPECT_EQ(NodesOnCanvas(), 0);
    gCancelCountdown = -1;
    editor->SetLoading(false);
    DrainDeletions();
    EXPECT_EQ(GetLiveControlCount(), baseline);
    // The hooks above act on the globals of this test, so the editor's own table is installed
    // again.
    InstallVevoMapEditor();
  }
}

TEST_F(MapXmlTest, LongChainsEndAtTheDepthBound) {
  // Two whole chains past the bound and a short rest.
  constexpr int kChain = RGUIVevoMapEditor::kMaxLoadedDepth + 1;
  // In the file this is one single chain, since node i names i - 1 as its parent and node 1 names
  // 0. With a bound of 10,000 that is 20,007 nodes, and the read must cut it into chains of
  // 10,001, 10,001 and 5.
  constexpr int kNodes = 2 * kChain + 5;
  std::string nodes;
  nodes.reserve(kNodes * 90);
  for (int i = 1; i <= kNodes; ++i) nodes += Node("n", i, i - 1, 0);
  ASSERT_TRUE(ReadContent(Content(nodes)));
  // Cutting the chain must not lose nodes: the ones past the bound become new top-level nodes.
  EXPECT_EQ(editor->uNodeCount, static_cast<uint32_t>(kNodes));
  // 10,001 nodes a chain: depths 0 .. 10,000.
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  ASSERT_EQ(tops.size(), 3u);
  int deepest = 0;
  for (RGUIVevoMapNode* top : tops) {
    int depth = 0;
    // A node here has at most one sub-node, so following the first one measures the whole chain.
    // It is a loop because a recursion ten thousand levels deep could exhaust the call stack.
    for (const RGUIVevoMapNode* n = top; !n->subNodes.empty(); n = n->subNodes.begin()->second)
      ++depth;
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, RGUIVevoMapEditor::kMaxLoadedDepth);
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(MapXmlTest, ManySiblingsWithOneIndexKeepFileOrder) {
  // Far more than a sort orders by insertion, all with the same index.
  constexpr int kSiblings = 5000;
  std::string nodes = Node("p", 1, 0, 0);
  // The identities start at 2 because the parent has 1. The label is the position in the file,
  // which the loop below counts along with.
  for (int i = 0; i < kSiblings; ++i) nodes += Node(std::to_string(i), i + 2, 1, 0);
  ASSERT_TRUE(ReadContent(Content(nodes)));
  const std::vector<RGUIVevoMapNode*> tops = editor->GetTopLevelNodesInOrder();
  ASSERT_EQ(tops.size(), 1u);
  // Checked first, so that a lost sibling is reported as a wrong count and not as a shifted label
  // further down.
  ASSERT_EQ(tops[0]->GetSubNodeCount(), kSiblings);
  int expected = 0;
  for (const auto& [index, sub] : tops[0]->subNodes) {
    ASSERT_EQ(sub->GetHiddenInfo(), U(std::to_string(expected)));
    ++expected;
  }
  EXPECT_EQ(CheckTree(), "");
}

// ---- Writing ----

TEST_F(MapXmlTest, WriterWritesEveryNodeWhateverTheCount) {
  RGUIVevoMapNode* top = AddTop();
  AddSub(AddSub(top));
  AddTop();
  editor->OrderCanvasChildren();
  // The tree has four nodes. The stored count is set too low, right and too high in turn, and the
  // file must hold four elements each time: the count may not limit or pad what is written.
  for (const uint32_t count : {0u, 1u, 4u, 100u}) {
    SCOPED_TRACE(count);
    editor->uNodeCount = count;
    ASSERT_TRUE(WriteMapContent(editor, Path("Content.xml"), nullptr));
    RXMLDocument file;
    ASSERT_TRUE(file.LoadFile(Path("Content.xml")));
    EXPECT_EQ(file.GetRoot().CountChildren(u"VevoMapNode"), 4u);
  }
}

TEST_F(MapXmlTest, CancelledWriteKeepsTheOldFile) {
  AddTop();
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/Content.xml", "old"));
  RProcessInterface job;
  // The cancel is requested before the write begins, so the job is already stopping when the
  // writer first looks.
  RProcessInterface::RequestCancel(job.GetKey());
  EXPECT_FALSE(WriteMapContent(editor, Path("Content.xml"), job.GetKey()));
  // The old bytes must still be there, so a cancelled write may not have truncated or replaced the
  // target file.
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/Content.xml"), "old");
}

// ---- Lines and content through the element readers ----

TEST_F(MapXmlTest, ContentKeepsOnlyLinesBetweenReadNodes) {
  struct Case {
    const char* name;
    std::string nodes;
    std::string links;
    int lines;
  };
  // A line is kept if it starts at the node whose element holds it and its target was read; a
  // parent line must also lead to a sub-node of its origin. A parent line that is absent or
  // dropped is made anew, so the second case still has one line although its cross-link is gone.
  // Cross-links may repeat a target, so d appears twice, while a second parent line to one
  // sub-node is dropped.
  const Case cases[] = {
      {"a line to a sub-node and a cross-link",
       Node("a", 1, 0, 0, Line(1, 2, false) + Line(1, 3, true)) + Node("b", 2, 1, 0) +
           Node("c", 3, 0, 0),
       "a>c", 2},
      {"a line from another node's element",
       Node("a", 1, 0, 0, Line(2, 1, true)) + Node("b", 2, 1, 0), "", 1},
      {"a cross-link to a node never read", Node("a", 1, 0, 0, Line(1, 9, true)), "", 0},
      {"a parent line to a node that is no sub-node",
       Node("a", 1, 0, 0, Line(1, 2, false)) + Node("b", 2, 0, 0), "", 0},
      {"two lines to one sub-node",
       Node("a", 1, 0, 0, Line(1, 2, false) + Line(1, 2, false)) + Node("b", 2, 1, 0), "", 1},
      {"cross-links keep their order",
       Node("a", 1, 0, 0,
            Line(1, 4, true) + Line(1, 2, true) + Line(1, 3, true) + Line(1, 4, true)) +
           Node("b", 2, 0, 0) + Node("c", 3, 0, 0) + Node("d", 4, 0, 0),
       "a>d a>b a>c a>d", 4},
      {"the lines of a dropped node go with it",
       Node("a", 1, 0, 0) + Node("dup", 1, 0, 0, Line(1, 1, true)), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadContent(Content(c.nodes)));
    // Checks the links between nodes and lines from both sides, which matters here because dropped
    // lines must leave no trace in the nodes they named.
    EXPECT_EQ(CheckTree(), "");
    EXPECT_EQ(CheckCanvasOrder(), "");
    EXPECT_EQ(CrossLinks(), c.links);
    // Placed, the nodes keep no set of the lines their elements brought.
    for (const RGUIVevoMapNode* node : TreeOrder()) EXPECT_FALSE(node->loadedConnections.IsMade());
    int lines = 0;
    // Counts parent lines and cross-links together, which is why the expected number can be higher
    // than the links listed in the case.
    for (RGUIControl* child : CanvasOrder()) lines += child->ctControlType == RGUIVevoMapConnection::kType;
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(MapXmlTest, ReadNodesHoldTheirSubNodesAndLinesWithoutSpareRoom) {
  // A large map's parents each hold four small maps (sub-nodes and lines,
  // both ways): read, each has room for its entries and no more, and a
  // leaf holds no block at all. Each node: entries/room of its sub-nodes,
  // their indexes, its lines and theirs.
  struct Case {
    const char* name;
    std::string nodes;
    std::string held;
  };
  // Five sub-nodes without any line elements, so the read has to make the five lines itself and
  // still end with exact room.
  const std::string leaves = Node("b", 2, 1, 0) + Node("c", 3, 1, 1) + Node("d", 4, 1, 2) +
                             Node("e", 5, 1, 3) + Node("f", 6, 1, 4);
  // A cross-link is not among the connections counted here: in the last case node a has one
  // sub-node and one cross-link, and its lines are still 1/1. Nodes are listed in tree order.
  const Case cases[] = {
      {"a leaf", Node("a", 1, 0, 0), "a 0/0 0/0 0/0 0/0"},
      {"one sub-node", Node("a", 1, 0, 0, Line(1, 2, false)) + Node("b", 2, 1, 0),
       "a 1/1 1/1 1/1 1/1 b 0/0 0/0 0/0 0/0"},
      {"three sub-nodes, their lines read",
       Node("a", 1, 0, 0, Line(1, 2, false) + Line(1, 3, false) + Line(1, 4, false)) +
           Node("b", 2, 1, 0) + Node("c", 3, 1, 1) + Node("d", 4, 1, 2),
       "a 3/3 3/3 3/3 3/3 b 0/0 0/0 0/0 0/0 c 0/0 0/0 0/0 0/0 d 0/0 0/0 0/0 0/0"},
      {"five sub-nodes, their lines made after the read", Node("a", 1, 0, 0) + leaves,
       "a 5/5 5/5 5/5 5/5 b 0/0 0/0 0/0 0/0 c 0/0 0/0 0/0 0/0 d 0/0 0/0 0/0 0/0 "
       "e 0/0 0/0 0/0 0/0 f 0/0 0/0 0/0 0/0"},
      {"a sub-node and a cross-link",
       Node("a", 1, 0, 0, Line(1, 2, false) + Line(1, 3, true)) + Node("b", 2, 1, 0) +
           Node("c", 3, 0, 0),
       "a 1/1 1/1 1/1 1/1 b 0/0 0/0 0/0 0/0 c 0/0 0/0 0/0 0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadContent(Content(c.nodes)));
    EXPECT_EQ(CheckTree(), "");
    std::string held;
    for (const RGUIVevoMapNode* node : TreeOrder()) {
      if (!held.empty()) held += " ";
      held += Hidden(node);
      // The four calls below have to stay in the order of the expected text: sub-nodes, their
      // indexes, lines, their indexes.
      auto add = [&](size_t size, size_t room) {
        held += " " + std::to_string(size) + "/" + std::to_string(room);
      };
      add(node->subNodes.size(), node->subNodes.capacity());
      add(node->subNodeIndexes.size(), node->subNodeIndexes.capacity());
      add(node->connections.size(), node->connections.capacity());
      add(node->connectionIndexes.size(), node->connectionIndexes.capacity());
    }
    EXPECT_EQ(held, c.held);
  }
}

TEST_F(MapXmlTest, ReadNodesAndLinesEnterTheCanvasInDrawingOrder) {
  // Nodes and lines go onto the canvas once, where a whole ordering puts
  // them: lines under both their nodes, cross-links under everything.
  struct Case {
    const char* name;
    std::string nodes;
    int lines;
  };
  // The line counts follow from the trees. In the first case r1(a(a1,a2),b) r2(c) has 5 parent
  // lines, and 3 cross-links bring it to 8. In the second, r(a(a1,a2),b) has 4 and one cross-link,
  // so 5. In the third, x and y are each other's parent and both become top level, so the lines
  // between them are dropped and the one from x to z is left.
  const Case cases[] = {
      {"two roots, three levels, lines read and made, cross-links across branches",
       Node("r1", 1, 0, 0, Line(1, 3, false) + Line(1, 7, true)) +
           Node("r2", 2, 0, 0, Line(2, 6, false)) +
           Node("a", 3, 1, 0, Line(3, 5, false) + Line(3, 2, true)) + Node("b", 4, 1, 1) +
           Node("a1", 5, 3, 0) + Node("c", 6, 2, 0, Line(6, 1, true)) + Node("a2", 7, 3, 1),
       8},
      {"sub-nodes before their parents, out of index order",
       Node("a2", 5, 3, 1) + Node("a1", 4, 3, 0, Line(4, 1, true)) +
           Node("a", 3, 1, 0, Line(3, 4, false)) + Node("r", 1, 0, 0) + Node("b", 2, 1, 1),
       5},
      {"a loop broken into top-level nodes",
       Node("x", 1, 2, 0, Line(1, 2, false)) + Node("y", 2, 1, 0, Line(2, 1, false)) +
           Node("z", 3, 1, 0),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ReadContent(Content(c.nodes)));
    EXPECT_EQ(CheckTree(), "");
    EXPECT_EQ(CheckCanvasOrder(), "");
    int lines = 0;
    for (RGUIControl* child : CanvasOrder()) lines += child->ctControlType == RGUIVevoMapConnection::kType;
    EXPECT_EQ(lines, c.lines);
    // The order is known: an edit re-places only what it changes.
    EXPECT_FALSE(editor->IsWholeOrderingDue());
    // The order left by the read is kept, a whole ordering is then forced, and the canvas must
    // come out the same. That shows the read placed its children exactly where a full pass would.
    const std::vector<RGUIControl*> before = CanvasOrder();
    editor->InvalidateCanvasOrder();
    editor->OrderCanvasChildren();
    EXPECT_EQ(CanvasOrder(), before);
    // The ordered list of top-level nodes must be complete, so it is compared in size with the
    // unordered one.
    EXPECT_EQ(editor->GetTopLevelNodesInOrder().size(), editor->GetTopLevelNodes().size());
  }
}

TEST_F(MapXmlTest, AutomaticTextColoursOfOlderFilesAreMarked) {
  // Older files stored the four automatic text colours opaque; a read
  // marks them (alpha 254) in text boxes, line labels and notes formats,
  // and leaves every other colour alone.
  RGUIVevoMapNode* a = AddTop();
  RGUIVevoMapNode* b = AddSub(a);
  a->SetTitleText(u"title", nullptr);
  b->SetTitleText(u"other", nullptr);
  // Black, white, 20,20,20 and 255,255,200 are the automatic colours. The test spreads them over a
  // title, a label and the notes format, next to other colours that must come back untouched.
  a->GetNodeTitleControl()->SetTextColor({0, 0, 0, 255});
  b->GetNodeTitleControl()->SetTextColor({1, 2, 3, 255});
  AddCrossLink(a, b)->GetLabel()->SetText(u"label");
  a->crossLinks.at(0)->GetLabel()->SetTextColor({255, 255, 255, 255});
  a->textFormat.Change([](RSpriteTextFormat& f) {
    f.SetTextColor({20, 20, 20, 255}, 0, 5);
    f.SetTextColor({255, 255, 200, 255}, 5, 5);
    f.SetTextColor({4, 5, 6, 255}, 10, 5);
  });
  editor->OrderCanvasChildren();
  ASSERT_TRUE(WriteMapContent(editor, Path("Older.xml"), nullptr));
  // Changed after the file was written, so the notes backgrounds checked at the end come from the
  // theme of the reading editor and not from the file.
  editor->themeStyle.cBackground = {9, 8, 7, 254};
  ASSERT_TRUE(ReadContent(TestEnv::ReadBytes(folder + "/Older.xml")));
  const std::vector<const RGUIVevoMapNode*> nodes = TreeOrder();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->GetNodeTitleControl()->GetTextColor(), RColorRGBA(0, 0, 0, 254));
  EXPECT_EQ(nodes[1]->GetNodeTitleControl()->GetTextColor(), RColorRGBA(1, 2, 3, 255));
  ASSERT_EQ(nodes[0]->crossLinks->size(), 1u);
  EXPECT_EQ(nodes[0]->crossLinks.at(0)->GetLabel()->GetTextColor(),
            RColorRGBA(255, 255, 255, 254));
  std::vector<RColorRGBA> runs;
  // The three spans set above cover positions 0 to 14 in steps of five. The fourth run in the
  // expected list was not set here; it is what follows those spans, and it is marked as automatic
  // black too.
  for (const auto& run : nodes[0]->textFormat->mpTextColor) runs.push_back(run.second);
  EXPECT_EQ(runs, (std::vector<RColorRGBA>{
                      {20, 20, 20, 254}, {255, 255, 200, 254}, {4, 5, 6, 255}, {0, 0, 0, 254}}));
  for (const RGUIVevoMapNode* node : nodes)
    EXPECT_EQ(node->cNotesBackgroundColor, RColorRGBA(9, 8, 7, 254));
}

// The same marking on nodes of many boxes, past the controls the pass
// holds at hand: every box of every node, in turns automatic or not.
TEST_F(MapXmlTest, AutomaticTextColoursOfNodesWithManyBoxesAreMarked) {
  // The title is a text box as well, so the nodes have 2, 16, 17 and 41 boxes, which puts one case
  // on each side of the step from 16 to 17.
  for (const int boxes : {1, 15, 16, 40}) {
    SCOPED_TRACE("boxes " + std::to_string(boxes));
    editor->RemoveAllNodes();
    RGUIVevoMapNode* node = AddTop();
    node->SetTitleText(u"title", nullptr);
    node->GetNodeTitleControl()->SetTextColor({20, 20, 20, 255});
    for (int i = 0; i < boxes; ++i) {
      auto* body = new RGUIEditTextMultiline(true);
      body->SetText(u"body");
      // Boxes with an even number get automatic black and the others a colour of their own, so a
      // pass that skips or repeats a box shows up as a shifted pattern.
      body->SetTextColor(i % 2 == 0 ? RColorRGBA(0, 0, 0, 255) : RColorRGBA(1, 2, 3, 255));
      node->AddChild(new RGUIVevoMapNodeChild(body, editor, true));
    }
    editor->OrderCanvasChildren();
    ASSERT_TRUE(WriteMapContent(editor, Path("Boxes.xml"), nullptr));
    ASSERT_TRUE(ReadContent(TestEnv::ReadBytes(folder + "/Boxes.xml")));
    const std::vector<const RGUIVevoMapNode*> nodes = TreeOrder();
    ASSERT_EQ(nodes.size(), 1u);
    std::vector<RColorRGBA> colours;
    for (int i = 0; i < nodes[0]->GetChildCount(); ++i) {
      const RGUIControl* wrapper = nodes[0]->GetChild(i);
      // A node may have children other than content wrappers, and an empty slot is passed over
      // too, so the colours collected are those of the boxes alone.
      if (!wrapper || wrapper->ctControlType != RGUIVevoMapNodeChild::kType) continue;
      const RGUIControl* box = static_cast<const RGUIVevoMapNodeChild*>(wrapper)->GetContent();
      ASSERT_NE(box, nullptr);
      colours.push_back(box->GetTextColor());
    }
    // The title comes first, as it was the first box of the node; the bodies follow in the order
    // they were added.
    std::vector<RColorRGBA> expected{{20, 20, 20, 254}};
    for (int i = 0; i < boxes; ++i)
      expected.push_back(i % 2 == 0 ? RColorRGBA(0, 0, 0, 254) : RColorRGBA(1, 2, 3, 255));
    EXPECT_EQ(colours, expected);
  }
}

TEST_F(MapXmlTest, UnknownContentIsWrittenBackUnchanged) {
  // The element sits in an ordinary wrapper, but neither its name nor its type number -7 belongs
  // to a control. Attributes, an escaped character, a nested element and its text are all there to
  // be kept.
  const std::string unknown =
      "<VevoMapNodeChild ctControlType=\"29\" iWidth=\"40\" iHeight=\"30\"><Gizmo "
      "ctControlType=\"-7\" sMystery=\"a &amp; b\"><Inner v=\"1\">text</Inner></Gizmo>"
      "</VevoMapNodeChild>";
  ASSERT_TRUE(ReadContent(Content(Node("a", 1, 0, 0, unknown))));
  ASSERT_TRUE(WriteMapContent(editor, Path("Saved.xml"), nullptr));
  RXMLDocument saved;
  ASSERT_TRUE(saved.LoadFile(Path("Saved.xml")));
  const RXMLTag* node = saved.GetRoot().FindChild(u"VevoMapNode");
  ASSERT_NE(node, nullptr);
  const RXMLTag* wrapper = node->FindChild(u"VevoMapNodeChild");
  ASSERT_NE(wrapper, nullptr);
  const RXMLTag* gizmo = wrapper->FindChild(u"Gizmo");
  ASSERT_NE(gizmo, nullptr);
  // The count makes sure that saving adds no attributes of its own to an element it does not know.
  ASSERT_EQ(gizmo->GetAttributes().size(), 2u);
  EXPECT_EQ(*gizmo->GetAttribute(u"ctControlType"), u"-7");
  // The document decodes the entity when it loads, so a plain ampersand here means it was escaped
  // exactly once in the saved file.
  EXPECT_EQ(*gizmo->GetAttribute(u"sMystery"), u"a & b");
  ASSERT_EQ(gizmo->GetChildCount(), 1u);
  EXPECT_EQ(gizmo->GetChildAt(0)->GetName(), u"Inner");
  EXPECT_EQ(*gizmo->GetChildAt(0)->GetAttribute(u"v"), u"1");
  EXPECT_EQ(gizmo->GetChildAt(0)->GetValue(), u"text");
  // A second round changes nothing.
  ASSERT_TRUE(ReadContent(TestEnv::ReadBytes(folder + "/Saved.xml")));
  ASSERT_TRUE(WriteMapContent(editor, Path("Again.xml"), nullptr));
  EXPECT_EQ(TestEnv::ReadBytes(folder + "/Again.xml"), TestEnv::ReadBytes(folder + "/Saved.xml"));
}

TEST_F(MapXmlTest, MapsRoundTripToTheSameBytes) {
  editor->mapTheme = 3;
  // The theme number and its style are separate fields, so both are set to agree, as they do after
  // a header is read.
  editor->themeStyle = FindThemeLevelStyle(3);
  RGUIVevoMapNode* r1 = AddTop();
  RGUIVevoMapNode* r2 = AddTop();
  RGUIVevoMapNode* a = AddSub(r1);
  RGUIVevoMapNode* b = AddSub(r1);
  RGUIVevoMapNode* a1 = AddSub(a);
  RGUIVevoMapNode* a2 = AddSub(a);
  RGUIVevoMapNode* c = AddSub(r2);
  const std::pair<RGUIVevoMapNode*, const char16_t*> titles[] = {
      {r1, u"r1"}, {r2, u"r2"}, {a, u"a"}, {b, u"b"}, {a1, u"a1"}, {a2, u"a2"}, {c, u"c"}};
  for (const auto& [node, title] : titles) {
    node->SetTitleText(title, nullptr);
    node->GetNodeTitleControl()->GetParent()->SetSize(120, 30);
    node->cNotesBackgroundColor = editor->themeStyle.cBackground;
  }
  // An XML parser turns a literal CR LF into a single LF, so the pair comes back whole only if the
  // writer keeps the CR in escaped form.
  a->sNotes = u"Notes of a\r\nsecond line";
  {
    auto* body = new RGUIEditTextMultiline(true);
    body->SetText(u"A body text under the title");
    c->AddChild(new RGUIVevoMapNodeChild(body, editor, true));
  }
  r2->SetGrouping({10, 20, 30, 255}, {40, 50, 60, 128}, false, true);
  RGUIVevoMapConnection* line = r1->connections.at(0);
  line->ptUserAdjustedOrigin = {3, 4};
  line->ptUserAdjustedTarget = {5, 6};
  line->vecUserAdjustedMidPts.Assign({{1, 2}, {7, 8}});
  // The order of these calls fixes the link numbers: for a1, the link to c is 0 and the labelled
  // one to b is 1, which is looked up at the end.
  AddCrossLink(a1, c);
  AddCrossLink(a1, b)->GetLabel()->SetText(u"see b");
  AddCrossLink(r1, r2);
  for (int i = 0; i < 6; ++i) {
    RXMLTag* preset = editor->colorPresets[i]->AddNewChild(u"RGUIColorPreset");
    // The first colour channel carries the number of the list, so presets that end up in the wrong
    // list are noticed.
    preset->SetAttributeColor(u"cPresetBackColor", {static_cast<uint8_t>(i), 2, 3, 255});
    preset->SetAttributeColor(u"cPresetFrameColor", {0, 0, 0, 0});
    preset->SetAttributeColor(u"cPresetTextColor", {0, 0, 0, 0});
  }
  editor->defaultNode->nsNodeShape = 2;
  editor->defaultNode->SetHighlighted(true);
  editor->defaultConnection->style = 3;
  editor->defaultConnection->SetHighlighted(true);
  a2->Select();
  // A node, a child and a connection are selected at once. The content file holds no selection
  // pointers, so the ones checked after the reads must have been found again from the elements.
  editor->pSelectedNode = a2;
  auto* selectedChild = static_cast<RGUIVevoMapNodeChild*>(b->GetNodeTitleControl()->GetParent());
  selectedChild->SetHighlighted(true);
  editor->pSelectedChild = selectedChild;
  editor->pSelectedConnection = line;
  editor->tCreationTime = 1000;
  editor->tModificationTime = 2000;
  // A modified map would store the current time in its header, and two saves could then differ.
  // Unmodified, it keeps writing 2000.
  editor->bModified.exchange(0);
  editor->OrderCanvasChildren();

  auto save = [&](const std::string& name) {
    EXPECT_TRUE(WriteMapHeader(editor, Path(name + "Header.xml")));
    EXPECT_TRUE(WriteMapContent(editor, Path(name + "Content.xml"), nullptr));
  };
  save("built");
  const std::string tree = Describe(Title);
  const std::string links = CrossLinks(Title);
  ASSERT_EQ(tree, "r1(a(a1,a2),b) r2(c)");

  auto readIntoFreshEditor = [&](const std::string& name) {
    // The fixture's editor and canvas are pointed at the new pair, so that save, Describe and the
    // other helpers work on what was just read and not on the map built above.
    editor = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(editor);
    canvas = editor->GetCanvas();
    // The header goes first because it sets the theme, and reading the content takes colours from
    // the theme in force.
    ASSERT_TRUE(ReadMapHeader(editor, Path(name + "Header.xml")));
    editor->SetLoading(true);
    ASSERT_TRUE(ReadMapContent(editor, Path(name + "Content.xml"), nullptr, false));
  };
  // The content made here is not in the form a read gives it (map scale,
  // size limits, margins): the first read settles it.
  readIntoFreshEditor("built");
  save("first");
  readIntoFreshEditor("first");
  save("second");
  // The files compared are the second and third generation. The tree and links further down are
  // compared with the map as it was built, so the first read may change the form of the data but
  // not the map.
  for (const char* part : {"Header.xml", "Content.xml"}) {
    SCOPED_TRACE(part);
    EXPECT_EQ(FirstDifference(TestEnv::ReadBytes(folder + "/second" + part),
                              TestEnv::ReadBytes(folder + "/first" + part)),
              "");
  }
  EXPECT_EQ(CheckTree(), "");
  EXPECT_EQ(Describe(Title), tree);
  EXPECT_EQ(CrossLinks(Title), links);
  ASSERT_TRUE(editor->pSelectedNode);
  EXPECT_EQ(Title(editor->pSelectedNode), "a2");
  ASSERT_TRUE(editor->pSelectedChild);
  // The selected child is the wrapper around the title, and its parent is the node itself, which
  // makes the cast valid.
  EXPECT_EQ(Title(static_cast<RGUIVevoMapNode*>(editor->pSelectedChild->GetParent())), "b");
  ASSERT_TRUE(editor->pSelectedConnection);
  EXPECT_EQ(Title(editor->pSelectedConnection->origin), "r1");
  EXPECT_EQ(Title(editor->pSelectedConnection->target), "a");
  EXPECT_TRUE(editor->defaultNode->bHighlighted);
  EXPECT_TRUE(editor->defaultConnection->bHighlighted);
  EXPECT_EQ(editor->mapTheme, 3);
  // A read regenerates the lists behind the user's own presets.
  for (int i = 0; i < 6; ++i) {
    ASSERT_GE(editor->colorPresets[i]->GetChildCount(), 1u);
    EXPECT_EQ(editor->colorPresets[i]->GetChildAt(0)->GetAttributeColor(u"cPresetBackColor", {}),
              RColorRGBA(static_cast<uint8_t>(i), 2, 3, 255));
  }
  // In tree order the nodes are r1, a, a1, a2, b, r2, c. The checks below use these positions: 0
  // is r1, 1 is a, 2 is a1 and 5 is r2.
  const std::vector<const RGUIVevoMapNode*> nodes = TreeOrder();
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_EQ(nodes[1]->sNotes, u"Notes of a\r\nsecond line");
  EXPECT_TRUE(nodes[5]->HasGroupFrame());
  EXPECT_EQ(nodes[5]->cGroupFill, RColorRGBA(40, 50, 60, 128));
  const RGUIVevoMapConnection* adjusted = nodes[0]->connections.at(0);
  EXPECT_EQ(adjusted->ptUserAdjustedOrigin, (RPointF{3, 4}));
  EXPECT_EQ(adjusted->ptUserAdjustedTarget, (RPointF{5, 6}));
  EXPECT_EQ(*adjusted->vecUserAdjustedMidPts, (std::vector<RPointF>{{1, 2}, {7, 8}}));
  RGUIVevoMapConnection* labelled = nodes[2]->crossLinks.at(1);
  ASSERT_TRUE(labelled->HasLabel());
  EXPECT_EQ(std::u16string(labelled->GetLabel()->GetText()), u"see b");
}

}  // namespace

// The writer sends each node's element to the file as it is made, without
// a tag tree: the bytes are those of a whole document of the same
// elements saved as tags and copied (which sorts them), on random maps with
// every kind of element a node holds (one not written directly too).
TEST_F(MapXmlTest, StreamedContentEqualsTheWholeTreeWrite) {
  // Tables are made through the content factory.
  InstallGuiContent();
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed fixes the sequence, so a failing seed named in the trace can be run again with the
    // same map.
    std::mt19937 random(seed);
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    editor->RemoveAllNodes();
    DrainDeletions();
    std::vector<RGUIVevoMapNode*> nodes;
    for (int i = 0; i < 24; ++i) {
      // The empty check has to come first: with no nodes yet, below(0) would ask for a number from
      // an empty range. After that about one node in five is top level, and the others go under a
      // random earlier node.
      RGUIVevoMapNode* node = nodes.empty() || below(5) == 0
                                  ? AddTop()
                                  : AddSub(nodes[below(static_cast<int>(nodes.size()))]);
      nodes.push_back(node);
      // Angle brackets, an ampersand, quotes and a non-ASCII letter make both ways of writing go
      // through their escaping.
      node->SetTitleText(u"Node \u00e9 <" + RStringUtils::ToUTF16(std::to_string(i)) + u"> & \"q\"",
                         nullptr);
      node->nsNodeShape = below(4);
      // Halves from 0 to 4 are exact as floats, so the printed number does not depend on rounding.
      node->fFrameThickness = static_cast<float>(below(9)) / 2;
      node->cBackgroundColor = {static_cast<uint8_t>(below(256)), 20, 30, 254};
      // Negative numbers too: the minus sign is written escaped.
      node->ptUserSize = {static_cast<float>(below(300) - 150), -12.25f};
      if (below(3) == 0) node->margins.Edit().hard = {1, 2.5f, 3, 4};
      // The text has a line break, a character that takes two UTF-16 units and the sequence that
      // ends a CDATA section, which are the places where two writers are most likely to differ.
      if (below(3) == 0) node->sNotes = u"Notes\r\nline \u4e2d\U0001F600 ]]>";
      if (below(4) == 0) node->SetGrouping({10, 20, 30, 255}, {40, 50, 60, 128}, false, true);
      RGUIControl* content = nullptr;
      // Seven outcomes for six kinds of content: 6 falls through to the default and leaves the
      // node with its title alone.
      switch (below(7)) {
        case 5: {
          // A subclass of the node text box: written through its tag.
          auto* line = new RGUIEditTextSingleline(true);
          line->SetText(u"one line & <more>");
          content = line;
          break;
        }
        case 0: {
          auto* body = new RGUIEditTextMultiline(true);
          body->SetText(u"Body text\twith <markup> & more");
          content = body;
          break;
        }
        case 1:
          content = new RGUICheckBox(true);
          break;
        case 2:
          content = new RGUIImageView(true);
          break;
        case 3: {
          auto* link = new RGUIHyperLink(true);
          link->SetText(u"https://example.org/?a=1&b=2");
          content = link;
          break;
        }
        case 4: {
          auto* table =
              dynamic_cast<RGUISpreadSheet*>(CreateControlByType(RGUISpreadSheet::kType, false));
          ASSERT_NE(table, nullptr);
          table->AddColumn(u"C1");
          table->AddRow(u"R1");
          table->GetCell(0, 0)->SetText(u"cell");
          content = table;
          break;
        }
        default:
          break;
      }
      if (content) node->AddChild(new RGUIVevoMapNodeChild(content, editor, true));
    }
    for (int i = 0; i < 5; ++i) {
      // The two ends are drawn independently, so a link may lead back to its own node or repeat
      // another one; both ways of writing have to cope with that alike.
      RGUIVevoMapConnection* link = AddCrossLink(nodes[below(24)], nodes[below(24)]);
      if (i % 2 == 0)
        link->GetLabel()->SetText((u"label " + RStringUtils::ToUTF16(std::to_string(i))).c_str());
    }
    // About half of the parent lines get moved ends and middle points, so the maps hold adjusted
    // lines next to plain ones.
    for (RGUIVevoMapNode* node : nodes) {
      for (const auto& [index, line] : node->connections) {
        if (below(2) == 0) continue;
        line->ptUserAdjustedOrigin = {3, 4};
        line->vecUserAdjustedMidPts.Assign({{1, 2}, {7.5f, 8}});
      }
    }
    // Both files below are made from the canvas children, so their order is settled once before
    // the first write.
    editor->OrderCanvasChildren();

    ASSERT_TRUE(WriteMapContent(editor, Path("streamed.xml"), nullptr));
    RXMLDocument document;
    // The comparison document is put together by hand: the same root name and colour as the
    // writer's, and then one element per node.
    RXMLTag& root = document.GetRoot();
    root.SetName(u"Content");
    root.SetAttributeColor(u"cBackgroundColor", canvas->GetBackgroundColor());
    {
      // One context stays in force for the whole loop, because the elements refer to nodes by
      // identity and have to agree across the file. The inner block ends it before the document is
      // saved.
      RVevoMapWriteContext identities;
      RVevoMapWriteContext::Scope scope(&identities);
      for (RGUIControl* child : CanvasOrder()) {
        // Lines also lie on the canvas, but they are written inside the elements of their nodes,
        // so as children of the root they would appear twice.
        if (child->ctControlType != RGUIVevoMapNode::kType) continue;
        // The tag returned belongs to the caller and is freed at the end of each round; the
        // document receives a copy of its own.
        std::unique_ptr<RXMLTag> element(SaveControlXml(child));
        ASSERT_NE(element, nullptr);
        root.AddChild(new RXMLTag(*element));
      }
    }
    ASSERT_TRUE(document.SaveFile(Path("tree.xml"), nullptr, true));
    const std::string tree = TestEnv::ReadBytes(folder + "/tree.xml");
    // Two files without such an element would be equal as well. This makes sure that the random
    // map really held each of these kinds, down to a second middle point on a line, before the
    // comparison counts for anything.
    for (const char* kind :
         {"VevoMapNodeChild", "VevoMapConnection", "bIsCrossLink=\"1\"", "bGroupingSet=\"1\"",
          "colorSchema", "RSpriteTextFormat", "vecUserAdjustedMidPts[1]"}) {
      EXPECT_NE(tree.find(kind), std::string::npos) << kind;
    }
    EXPECT_EQ(FirstDifference(TestEnv::ReadBytes(folder + "/streamed.xml"), tree), "");
  }
}
