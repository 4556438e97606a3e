// FreeVevo import into a map editor: the hand-written map with what other
// programs' maps carry (styles, clouds, edges, rich content, hooks, unknown
// elements), the direction from the positions, encodings and upper-case
// names, failures, cancel, and pictures named outside the map's folder.
#include <sys/stat.h>
#include <unistd.h>

#include "gui/content/RGUIImageView.h"
#include "newmap/RFreeVevoImport.h"
#include "newmap/RImportJob.h"
#include "tests/newmap/ImportTestSupport.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"

using namespace importtest;

namespace {

// A 1 x 1 PNG, byte for byte.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89"
    "\0\0\0\rIDATx\x9c" "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae" "B`\x82",
    67);

// The warning icons among the node's pictures.
int WarningIcons(const RGUIVevoMapNode* node) {
  int count = 0;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* child = node->GetChild(i);
    if (child->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = static_cast<RGUIVevoMapNodeChild*>(child)->GetContent();
    if (content != nullptr && content->ctControlType == RGUIImageView::kType &&
        static_cast<RGUIImageView*>(content)->GetImagePath() == RFreeVevoImport::kWarningIcon)
      ++count;
  }
  return count;
}

RGUIVevoMapNode* ByTitle(const RGUIVevoMapNode* parent, const std::u16string& title) {
  for (int i = 0; i < parent->GetSubNodeCount(); ++i)
    if (Title(parent->GetSubNode(i)) == title) return parent->GetSubNode(i);
  return nullptr;
}

class FreeVevoImportTest : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // The map in a folder of its own, a picture beside it and one in the
    // folder above, which the map must not reach.
    const std::string top = TestEnv::MakeTempDir("mm");
    folder = top + "/maps";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(TestEnv::WriteBytes(folder + "/pic.png", kPng));
    ASSERT_TRUE(TestEnv::WriteBytes(top + "/outside.png", kPng));
    for (const char* name : {"map.mm", "left.mm", "right.mm", "upper.mm", "broken.mm"})
      ASSERT_TRUE(TestEnv::WriteBytes(folder + "/" + name, TestEnv::ReadBytes(N(Fixture(name)))));
  }
  bool Import(const std::string& name) {
    return ImportFreeVevoFile(W(folder + "/" + name), editor, 72, 73, 74, receiver);
  }
  std::string folder;
};

TEST_F(FreeVevoImportTest, MapOfAnotherProgramBecomesTheMap) {
  ASSERT_TRUE(Import("map.mm"));
  const JobEnd end = RunJob();
  ASSERT_EQ(end.state, RProcessInterface::kFinished) << N(end.result);
  ASSERT_EQ(Tops().size(), 1u);
  RGUIVevoMapNode* root = Tops()[0];
  RGUIControl* rootTitle = RVevoMapNodeGeometry::GetNodeTitleControl(root);
  EXPECT_EQ(Title(root), u"Root");
  ASSERT_NE(rootTitle, nullptr);
  EXPECT_EQ(rootTitle->GetTextColor(), RColorRGBA(255, 0, 0, 254));
  EXPECT_EQ(rootTitle->GetTextHeight(), 36.0f);
  EXPECT_TRUE(rootTitle->GetBold());
  EXPECT_EQ(root->iDefaultTitleTextHeight, 36.0f);
  // A background without a cloud: opaque, shape 5, a thinner frame.
  EXPECT_EQ(root->cBackgroundColor, RColorRGBA(255, 255, 255, 255));
  EXPECT_EQ(root->nsNodeShape, 5);
  EXPECT_EQ(root->fFrameThickness, 2.0f);
  // Both sides: "Left-Right", the right-hand nodes after the others and the
  // left-hand one last.
  EXPECT_EQ(root->eSubNodeLayout, 9);
  EXPECT_EQ(root->eSubNodeLayoutDirection, 6);
  std::vector<std::u16string> order;
  for (int i = 0; i < root->GetSubNodeCount(); ++i) order.push_back(Title(root->GetSubNode(i)));
  ASSERT_EQ(order.size(), 11u);
  EXPECT_EQ(order[8], u"Right one");
  EXPECT_EQ(order[9], u"Leaf cloud");
  EXPECT_EQ(order[10], u"Left one");

  RGUIVevoMapNode* right = ByTitle(root, u"Right one");
  ASSERT_NE(right, nullptr);
  EXPECT_FALSE(right->bSubNodesExpanded);
  EXPECT_EQ(right->cGroupFrame, RColorRGBA(50, 50, 255, 255));
  EXPECT_EQ(right->cGroupFill, RColorRGBA(50, 50, 255, 255).Lighten(0.75f));
  RGUIVevoMapConnection* rightLine = right->GetParentConnection();
  ASSERT_NE(rightLine, nullptr);
  EXPECT_EQ(rightLine->cColor, RColorRGBA(0, 0, 255, 254));
  EXPECT_EQ(rightLine->fLineWidth, 3.0f);
  EXPECT_EQ(rightLine->type, 0);
  ASSERT_EQ(right->GetSubNodeCount(), 1);
  EXPECT_EQ(RVevoMapNodeGeometry::GetNodeTitleControl(right->GetSubNode(0))->GetTextColor(),
            RColorRGBA(0, 0, 0, 255));

  // The style fills in background, font and edge.
  RGUIVevoMapNode* left = ByTitle(root, u"Left one");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->cBackgroundColor, RColorRGBA(255, 204, 0, 255));
  EXPECT_EQ(left->iDefaultTitleTextHeight, 60.0f);
  EXPECT_EQ(RVevoMapNodeGeometry::GetNodeTitleControl(left)->GetTextHeight(), 60.0f);
  EXPECT_EQ(left->GetParentConnection()->fLineWidth, 6.0f);
  EXPECT_EQ(left->GetParentConnection()->type, 1);
  EXPECT_EQ(left->GetParentConnection()->cColor, RColorRGBA(0, 255, 0, 254));

  RGUIVevoMapNode* leafCloud = ByTitle(root, u"Leaf cloud");
  ASSERT_NE(leafCloud, nullptr);
  EXPECT_EQ(leafCloud->nsNodeShape, 16);
  EXPECT_EQ(leafCloud->GetParentConnection()->fLineWidth, 16.0f);

  RGUIVevoMapNode* linked = root->GetSubNode(0);
  EXPECT_EQ(Title(linked), u"");
  EXPECT_EQ(Links(linked), std::vector<std::u16string>{u"Linked|https://example.com/x?a=1&b=2"});
  RGUIVevoMapNode* noText = root->GetSubNode(1);
  EXPECT_TRUE(Links(noText).empty());

  // Rich content: the formatted title, the picture beside the map, the
  // warning icon for the one above it, and the notes.
  // Without TEXT the node has no title: the rich text goes into a body text.
  RGUIVevoMapNode* rich = root->GetSubNode(2);
  ASSERT_NE(rich->FindBodyTextItem(), nullptr);
  RGUIControl* richTitle = rich->FindBodyTextItem()->GetContent();
  ASSERT_NE(richTitle, nullptr);
  const std::u16string richText = richTitle->GetText();
  EXPECT_EQ(richText.rfind(u"Rich\u00a0bold & it\u00a0end", 0), 0u) << N(richText);
  EXPECT_EQ(richTitle->GetTextColorAt(1), RColorRGBA(0, 0, 0, 254));
  EXPECT_TRUE(richTitle->GetBoldAt(6));
  EXPECT_FALSE(richTitle->GetBoldAt(1));
  EXPECT_EQ(WarningIcons(rich), 1);
  EXPECT_NE(rich->sNotes.Get().find(u"two"), std::u16string::npos) << N(rich->sNotes);
  EXPECT_NE(rich->sNotes.Get().find(u"red"), std::u16string::npos);
  EXPECT_EQ(rich->cNotesBackgroundColor, RColorRGBA(255, 255, 255, 255));

  // Hooks: an empty title goes for the picture; other extensions are not
  // pictures; a missing, absolute or climbing path gives the warning icon.
  RGUIVevoMapNode* hooked = root->GetSubNode(3);
  EXPECT_EQ(hooked->FindTitleItem(), nullptr);
  EXPECT_EQ(WarningIcons(hooked), 0);
  const struct {
    std::u16string title;
    int icons;
  } hooks[] = {{u"gif", 0}, {u"missing", 1}, {u"absolute", 1}, {u"climb", 1}};
  for (const auto& h : hooks) {
    SCOPED_TRACE(N(h.title));
    RGUIVevoMapNode* node = ByTitle(root, h.title);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(WarningIcons(node), h.icons);
  }
  EXPECT_EQ(editor->GetDocumentPath(), MapsFolder() + u"/map.nodl");
  EXPECT_TRUE(editor->IsModified());
}

TEST_F(FreeVevoImportTest, DirectionFromThePositionsAndNamesInAnyCase) {
  const struct {
    const char* file;
    int direction;
    std::vector<std::u16string> tops;
    std::vector<std::u16string> subs;
  } cases[] = {
      {"left.mm", 3, {u"r"}, {u"a", u"b"}},
      {"right.mm", 4, {u"r"}, {u"a", u"b"}},
      {"upper.mm", 6, {u"r", u"second top"}, {u"\u00e9t\u00e9", u"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(Import(c.file));
    ASSERT_EQ(RunJob().state, RProcessInterface::kFinished);
    std::vector<std::u16string> tops;
    for (RGUIVevoMapNode* top : Tops()) tops.push_back(Title(top));
    EXPECT_EQ(tops, c.tops);
    ASSERT_FALSE(Tops().empty());
    RGUIVevoMapNode* first = Tops()[0];
    EXPECT_EQ(first->eSubNodeLayout, 9);
    EXPECT_EQ(first->eSubNodeLayoutDirection, c.direction);
    std::vector<std::u16string> subs;
    for (int i = 0; i < first->GetSubNodeCount(); ++i) subs.push_back(Title(first->GetSubNode(i)));
    EXPECT_EQ(subs, c.subs);
    // No cloud and no background: top shape 13, sub-nodes shape 5.
    EXPECT_EQ(first->nsNodeShape, 13);
  }
}

TEST_F(FreeVevoImportTest, FailuresAndCancel) {
  RVevoMapContentInsertion::CreateNode(editor, u"Old", 0, 0, false);
  for (const char* file : {"broken.mm", "missing.mm"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(Import(file));
    const JobEnd end = RunJob();
    EXPECT_EQ(end.state, RProcessInterface::kFailed);
    EXPECT_EQ(end.result, u"Failed to load FreeVevo xml");
    EXPECT_FALSE(editor->IsImporting());
    ASSERT_EQ(Tops().size(), 1u);
    EXPECT_EQ(Title(Tops()[0]), u"Old");
  }
  ASSERT_TRUE(Import("map.mm"));
  EXPECT_EQ(RunJob(true).state, RProcessInterface::kCancelled);
  EXPECT_TRUE(Tops().empty());
  EXPECT_TRUE(MapFiles().empty());
  EXPECT_EQ(editor->tDelayedSaveDue, 0);
}

// Picture references resolve inside the map's folder only.
TEST_F(FreeVevoImportTest, PicturesOnlyFromTheMapsFolder) {
  const std::u16string base = W(folder);
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(TestEnv::WriteBytes(folder + "/sub/in sub.png", kPng));
  ASSERT_EQ(symlink((folder + "/../outside.png").c_str(), (folder + "/link.png").c_str()), 0);
  const struct {
    std::u16string ref;
    std::u16string expected;  // relative to the folder, "" for none
  } cases[] = {
      {u"pic.png", u"pic.png"},
      {u"sub/in%20sub.png", u"sub/in sub.png"},
      {u"sub\\in sub.png", u"sub/in sub.png"},
      {u"file:pic.png", u"pic.png"},
      {u"sub/../pic.png", u"pic.png"},
      {base + u"/pic.png", u"pic.png"},
      {u"file://" + base + u"/pic.png", u"pic.png"},
      {u"../outside.png", u""},
      {u"..%2Foutside.png", u""},
      {u"sub/../../outside.png", u""},
      {base + u"/../outside.png", u""},
      {u"link.png", u""},
      {u"/etc/hostname", u""},
      {u"sub", u""},
      {u"missing.png", u""},
      {u"pic.png%00.txt", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(N(c.ref));
    const std::u16string found = RFreeVevoImport::ResolvePicture(base, c.ref);
    EXPECT_EQ(found, c.expected.empty() ? u"" : base + u"/" + c.expected);
  }
}

}  // namespace
