// The image view without a display: pictures are real files loaded by the
// view's own job (run by the test when it likes), results delivered as the
// frame tick delivers posted messages, input through the input ring.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RTime.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGuiHooks.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "support/TestEnv.h"
#include "tests/render/ImageFixtures.h"

namespace {

using ImageFixtures::Corners;
using ImageFixtures::Png;

std::u16string U(const std::string& s) { return RStringUtils::ToUTF16(s); }
std::string N(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

std::vector<RProcessRequest>& StartedJobs() {
  static std::vector<RProcessRequest> jobs;
  return jobs;
}

// A view whose pressed highlight the tests can read.
class PeekView : public RGUIImageView {
 public:
  using RGUIImageView::RGUIImageView;
  bool PressedShown() const { return bPressedCopy; }
};

// A document editor stand-in: its cache folder is the test's.
class CacheOwner : public TestControl {
 public:
  bool IsDocumentEditor() const override { return true; }
  static std::u16string& Folder() {
    static std::u16string folder;
    return folder;
  }
};

class ImageViewTest : public WidgetTest {
 public:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallGuiContent();
    // Uploads wait for no frame: the bitmaps keep their pixels, no texture.
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    StartedJobs().clear();
    RBackgroundTasks::SetStarter([](RProcessRequest& job) {
      StartedJobs().push_back(std::move(job));
      return true;
    });
    RGuiHooks::Table hooks = RGuiHooks::Get();
    hooks.getDocumentCacheFolder = [](RGUIControl*) { return CacheOwner::Folder(); };
    RGuiHooks::Install(hooks);
    folder = TestEnv::MakeTempDir("pictures");
    data = N(RFile::GetAppDataFolder());
    RFile::CreateFolderTree(U(data));
    CacheOwner::Folder() = U(TestEnv::MakeTempDir("cache"));
    // Cache folders live in the data folder's ".TEMP".
    CacheOwner::Folder() = U(data + "/.TEMP/" + std::to_string(++cacheCount) + "_nodl");
    RFile::CreateFolderTree(CacheOwner::Folder());
  }
  void TearDown() override {
    RunJobs();
    RInput::DeliverQueuedMessages();
    RTime::SetNowFunction(nullptr);
    RBackgroundTasks::SetStarter(nullptr);
    RGLCaps::SetQuitting(false);
    WidgetTest::TearDown();
  }

  // Runs the started jobs in the given order (all in start order when
  // empty), on this thread, as the job runner would on its own.
  static void RunJobs(std::vector<int> order = {}) {
    std::vector<RProcessRequest> jobs;
    jobs.swap(StartedJobs());
    if (order.empty()) {
      for (size_t i = 0; i < jobs.size(); ++i) order.push_back(static_cast<int>(i));
    }
    for (int i : order) jobs[i].procedure(nullptr, jobs[i].argument);
  }
  static void Deliver() { RInput::DeliverQueuedMessages(); }

  std::string Picture(const std::string& name, int w, int h, const std::string& in = "") {
    return ImageFixtures::WriteFile(in.empty() ? folder : in, name, Png(Corners(w, h, 3), w, h, 3));
  }
  PeekView* NewView(float w, float h) {
    auto* view = new PeekView(false);
    view->SetSize(w, h);
    root->AddChild(view);
    return view;
  }
  // Loads a file into the view and lets its job and result through.
  void LoadNow(RGUIImageView* view, const std::string& path) {
    view->LoadImage(U(path), u"", false, false, 0, 0);
    RunJobs();
    Deliver();
  }
  std::vector<int> ReceivedIds() const {
    std::vector<int> ids;
    for (const RecordedCommand& c : receiver->received) ids.push_back(c.id);
    return ids;
  }

  std::string folder;
  std::string data;
  static inline int cacheCount = 0;
};

std::string Base64Of(const std::string& bytes) {
  std::u16string out;
  RStringUtils::Base64EncodeW(bytes.data(), bytes.size(), out);
  return N(out);
}

}  // namespace

// Where the picture lands in a 200 x 100 view: fit never enlarges, zoom
// covers (and clips), stretch fills; alignment 3 places like 0.
TEST_F(ImageViewTest, PictureBoxFollowsModeAndAlignment) {
  enum Mode { kFit, kZoom, kStretch };
  struct Case {
    Mode mode;
    int alignH, alignV;
    int picW, picH;
    RRectF box;  // top, left, bottom, right
  };
  const Case cases[] = {
      {kFit, 0, 0, 40, 20, {0, 0, 20, 40}},
      {kFit, 1, 1, 40, 20, {40, 80, 60, 120}},
      {kFit, 2, 2, 40, 20, {80, 160, 100, 200}},
      {kFit, 3, 3, 40, 20, {0, 0, 20, 40}},
      {kFit, 7, 7, 40, 20, {0, 0, 20, 40}},
      {kFit, 1, 1, 400, 100, {25, 0, 75, 200}},
      {kFit, 2, 0, 100, 200, {0, 150, 100, 200}},
      {kZoom, 1, 1, 40, 40, {-50, 0, 150, 200}},
      {kZoom, 0, 0, 40, 40, {0, 0, 200, 200}},
      {kZoom, 1, 1, 20, 40, {-150, 0, 250, 200}},
      {kStretch, 2, 2, 40, 40, {0, 0, 100, 200}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index++);
    const std::string path = Picture("p" + std::to_string(index) + ".png", c.picW, c.picH);
    PeekView* view = NewView(200, 100);
    view->SetStretchImage(c.mode == kStretch);
    view->SetZoomImage(c.mode == kZoom);
    view->SetImageAlignment(c.alignH, c.alignV);
    LoadNow(view, path);
    ASSERT_TRUE(view->IsImageReady());
    view->Update();
    const RRectF box = view->GetImageSprite()->GetRect();
    EXPECT_FLOAT_EQ(box.left, c.box.left);
    EXPECT_FLOAT_EQ(box.top, c.box.top);
    EXPECT_FLOAT_EQ(box.right, c.box.right);
    EXPECT_FLOAT_EQ(box.bottom, c.box.bottom);
  }
}

// Two loads in a row: whichever result arrives first, the newer request's
// picture is shown and the other bitmap is deleted (the leak checker and
// ASan see to the deletion); a late failure of the older request leaves
// the newer picture alone.
TEST_F(ImageViewTest, TheNewerRequestWinsInEitherDeliveryOrder) {
  const std::string first = Picture("first.png", 30, 10);
  const std::string second = Picture("second.png", 10, 30);
  const std::string damaged = folder + "/damaged.png";
  ASSERT_TRUE(TestEnv::WriteBytes(damaged, "not a picture"));
  struct Case {
    std::string older;
    std::vector<int> order;
  };
  const Case cases[] = {{first, {0, 1}}, {first, {1, 0}}, {damaged, {1, 0}}, {damaged, {0, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.older + " " + std::to_string(c.order[0]));
    PeekView* view = NewView(100, 100);
    view->LoadImage(U(c.older), u"", false, false, 0, 0);
    view->LoadImage(U(second), u"", false, false, 0, 0);
    ASSERT_EQ(StartedJobs().size(), 2u);
    RunJobs(c.order);
    Deliver();
    ASSERT_TRUE(view->IsImageReady());
    EXPECT_FALSE(view->HasFailed());
    EXPECT_EQ(N(view->GetImagePath()), second);
    ASSERT_NE(view->GetImageSprite()->GetImage(), nullptr);
    EXPECT_EQ(N(view->GetImageSprite()->GetImage()->GetName()), second);
    EXPECT_EQ(view->GetImageSprite()->GetImageWidth(), 10);
  }
}

// The answers that need no job: the same file again, an asset, no path.
TEST_F(ImageViewTest, ShortcutAssetAndEmptyPathAnswerAtOnce) {
  const std::string picture = Picture("same.png", 8, 8);
  struct Case {
    const char* name;
    std::u16string path;
    bool preload;
    std::vector<int> ids;
    bool ready;
  };
  const Case cases[] = {
      {"same file, same time", U(picture), true, {11}, true},
      {"asset", u"Icons/Simple/64x64/Pencil1", false, {11}, true},
      {"empty path", u"", false, {12}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeekView* view = NewView(50, 50);
    if (c.preload) LoadNow(view, picture);
    receiver->received.clear();
    view->LoadImage(c.path, u"", 11, 12, receiver, false, false, 0, 0);
    EXPECT_EQ(StartedJobs().size(), 0u);
    Deliver();
    EXPECT_EQ(ReceivedIds(), c.ids);
    EXPECT_EQ(view->IsImageReady(), c.ready);
  }
}

// Imports into a folder that already holds the name get the timed name;
// two in one second get two names, and every picture stays as it was.
TEST_F(ImageViewTest, ImportsNeverOverwriteEachOther) {
  RTime::SetNowFunction([] { return int64_t(1700000000); });
  const std::string media = TestEnv::MakeTempDir("media");
  const std::string existing = Picture("a.png", 5, 5, media);
  const std::string existingBytes = TestEnv::ReadBytes(existing);
  const std::string one = TestEnv::MakeTempDir("one");
  const std::string two = TestEnv::MakeTempDir("two");
  const std::string sources[2] = {Picture("a.png", 20, 10, one), Picture("a.png", 10, 30, two)};
  PeekView* views[2] = {NewView(50, 50), NewView(50, 50)};
  for (int i = 0; i < 2; ++i) views[i]->LoadImage(U(sources[i]), U(media), false, false, 0, 0);
  RunJobs();
  Deliver();
  const std::string paths[2] = {N(views[0]->GetImagePath()), N(views[1]->GetImagePath())};
  EXPECT_EQ(paths[0], media + "/a1700000000.png");
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_TRUE(std::regex_match(paths[1], std::regex(".*/a1700000000.+\\.png")));
  EXPECT_EQ(TestEnv::ReadBytes(existing), existingBytes);
  const int sizes[2][2] = {{20, 10}, {10, 30}};
  for (int i = 0; i < 2; ++i) {
    RBitmap bitmap;
    ASSERT_TRUE(bitmap.Load1(U(paths[i]), nullptr)) << paths[i];
    EXPECT_EQ(bitmap.GetWidth(), sizes[i][0]);
    EXPECT_EQ(bitmap.GetHeight(), sizes[i][1]);
  }
}

// Turning by 90: sizes swap, also the wrapper's; the angle wraps.
TEST_F(ImageViewTest, RotationWrapsAndSwapsSizes) {
  const std::string picture = Picture("turn.png", 40, 20);
  struct Case {
    int clockwise;
    int counter;
    float rotation;
    bool swapped;
  };
  const Case cases[] = {{3, 0, 270, true}, {4, 0, 0, false}, {3, 1, 180, false},
                        {0, 1, 270, true}, {1, 2, 270, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clockwise * 10 + c.counter);
    auto* wrapper = new TestControl(29, false);
    wrapper->SetSize(60, 30);
    root->AddChild(wrapper);
    auto* view = new PeekView(false);
    view->SetSize(40, 20);
    wrapper->AddChild(view);
    LoadNow(view, picture);
    for (int i = 0; i < c.clockwise; ++i) view->RotateClockwise();
    for (int i = 0; i < c.counter; ++i) view->RotateCounterClockwise();
    EXPECT_FLOAT_EQ(view->GetRotation(), c.rotation);
    EXPECT_FLOAT_EQ(view->iWidth, c.swapped ? 20 : 40);
    EXPECT_FLOAT_EQ(wrapper->iWidth, c.swapped ? 30 : 60);
    // Mirroring left to right is the picture's own vertical mirror when it
    // lies across.
    view->FlipHorizontal();
    EXPECT_EQ(view->IsFlippedH(), !c.swapped);
    EXPECT_EQ(view->IsFlippedV(), c.swapped);
  }
}

// A map's "Image" element: the file itself, else the cache's "Images"
// copy, else a copy from "SourcePath" or the work folders into the cache;
// paths outside the data folder are neither read nor copied.
TEST_F(ImageViewTest, StoredPicturesAreFoundInOrderAndOnlyInsideTheDataFolder) {
  const std::string cache = N(CacheOwner::Folder());
  const std::string outside = TestEnv::MakeTempDir("private");
  const std::string secret = Picture("secret.png", 9, 9, outside);
  const std::string inside = data + "/Maps";
  RFile::CreateFolderTree(U(inside));
  RFile::CreateFolderTree(U(data + "/.TEMP/Loading/Images"));
  const std::string linkFolder = data + "/link";
  std::error_code ignored;
  std::filesystem::remove(linkFolder, ignored);
  std::filesystem::create_directory_symlink(outside, linkFolder);
  struct Case {
    const char* name;
    std::string file;        // "File"
    std::string sourcePath;  // "SourcePath", empty for none
    std::function<void(ImageViewTest&)> prepare;
    std::string loaded;  // the path the job loads, empty for no job
  };
  const std::vector<Case> cases = {
      {"the file in the data folder", "___APPFOLDER_PLACEHOLDER___/Maps/m1.png", "",
       [&](ImageViewTest& t) { t.Picture("m1.png", 4, 4, inside); }, inside + "/m1.png"},
      {"backslashes and dots inside", "___APPFOLDER_PLACEHOLDER___\\Maps\\x\\..\\m2.png", "",
       [&](ImageViewTest& t) { t.Picture("m2.png", 4, 4, inside); }, inside + "/m2.png"},
      {"missing file, cached copy", "___APPFOLDER_PLACEHOLDER___/Maps/m3.png", "",
       [&](ImageViewTest& t) {
         RFile::CreateFolderTree(U(cache + "/Images"));
         t.Picture("m3.png", 4, 4, cache + "/Images");
       },
       cache + "/Images/m3.png"},
      {"missing file, source path copied", "___APPFOLDER_PLACEHOLDER___/Maps/m4.png",
       "___APPFOLDER_PLACEHOLDER___/Maps/src4.png",
       [&](ImageViewTest& t) { t.Picture("src4.png", 4, 4, inside); }, cache + "/Images/m4.png"},
      {"missing file, loading copy", "___APPFOLDER_PLACEHOLDER___/Maps/m5.png", "",
       [&](ImageViewTest& t) { t.Picture("m5.png", 4, 4, t.data + "/.TEMP/Loading/Images"); },
       cache + "/Images/m5.png"},
      {"file outside", secret, "", nullptr, ""},
      {"file climbing out", "___APPFOLDER_PLACEHOLDER___/" +
                                std::filesystem::relative(secret, data).string(),
       "", nullptr, ""},
      {"file through a link", "___APPFOLDER_PLACEHOLDER___/link/secret.png", "", nullptr, ""},
      {"source path outside", "___APPFOLDER_PLACEHOLDER___/Maps/m6.png", secret, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare(*this);
    auto* owner = new CacheOwner();
    root->AddChild(owner);
    auto* view = new PeekView(false);
    owner->AddChild(view);
    RXMLTag tag(u"ImageView");
    RXMLTag* image = tag.AddNewChild(u"Image");
    image->SetAttribute(u"File", U(c.file));
    if (!c.sourcePath.empty()) image->SetAttribute(u"SourcePath", U(c.sourcePath));
    ASSERT_TRUE(view->LoadXml(&tag));
    if (c.loaded.empty()) {
      EXPECT_EQ(StartedJobs().size(), 0u);
      EXPECT_TRUE(view->HasFailed());
      EXPECT_FALSE(RFile::FileExists(U(cache + "/Images/secret.png")));
      EXPECT_FALSE(RFile::FileExists(U(cache + "/Images/m6.png")));
    } else {
      ASSERT_EQ(StartedJobs().size(), 1u);
      RunJobs();
      Deliver();
      EXPECT_TRUE(view->IsImageReady());
      EXPECT_FALSE(view->HasFailed());
      EXPECT_EQ(N(view->GetImagePath()), c.loaded);
    }
  }
  std::filesystem::remove(linkFolder, ignored);
}

// A picture that cannot be decoded keeps its file through a save.
TEST_F(ImageViewTest, AFailedLoadKeepsItsFileThroughASave) {
  const std::string damaged = data + "/Maps/damaged.png";
  RFile::CreateFolderTree(U(data + "/Maps"));
  ASSERT_TRUE(TestEnv::WriteBytes(damaged, "\x89PNG not really"));
  RXMLTag tag(u"ImageView");
  tag.AddNewChild(u"Image")->SetAttribute(u"File", u"___APPFOLDER_PLACEHOLDER___/Maps/damaged.png");
  PeekView* view = NewView(50, 50);
  ASSERT_TRUE(view->LoadXml(&tag));
  EXPECT_TRUE(IsAnyImageLoading(root));
  RunJobs();
  Deliver();
  EXPECT_TRUE(view->HasFailed());
  EXPECT_FALSE(IsAnyImageLoading(nullptr));
  EXPECT_EQ(N(view->GetImagePath()), damaged);
  std::unique_ptr<RXMLTag> saved(view->SaveXml());
  const RXMLTag* image = saved->FindChild(u"Image");
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->GetAttribute(u"File"), nullptr);
  EXPECT_EQ(*image->GetAttribute(u"File"), u"___APPFOLDER_PLACEHOLDER___/Maps/damaged.png");
  EXPECT_EQ(image->GetAttribute(u"Resource"), nullptr);
}

// Crafted crops are clamped when read: no side beyond 0.99, no pair
// summing to 0.99 or more.
TEST_F(ImageViewTest, CropIsClampedWhenRead) {
  for (const char16_t* text : {u"0.5,0.5,0.5,0.5", u"1,0,0,1", u"-3,2,0.2,0.9", u"nan,0.1,inf,0"}) {
    SCOPED_TRACE(N(text));
    RXMLTag tag(u"ImageView");
    tag.SetAttribute(u"rCropping", text);
    PeekView* view = NewView(50, 50);
    view->LoadXml(&tag);
    const RRectF c = view->GetCropping();
    for (float side : {c.top, c.left, c.bottom, c.right}) {
      EXPECT_GE(side, 0.0f);
      EXPECT_LE(side, 0.99f);
    }
    EXPECT_LT(c.top + c.bottom, 0.99f);
    EXPECT_LT(c.left + c.right, 0.99f);
  }
}

// The data URI's prefix follows the extension; a mirrored, turned, cropped
// or tinted picture is encoded again; an unreadable file leaves the
// prefix alone.
TEST_F(ImageViewTest, ExportElementsCarryTheirPictureAsADataUri) {
  const std::string pngBytes = Png(Corners(16, 8, 3), 16, 8, 3);
  const std::string jpegBytes = ImageFixtures::Jpeg(Corners(16, 8, 3), 16, 8, 8);
  struct Case {
    const char* name;
    const char* file;
    const std::string* bytes;
    std::function<void(RGUIImageView*)> change;
    std::string prefix;
    bool asFile;   // the data is the file's own bytes
    bool removed;  // the file is gone before the export
  };
  const std::vector<Case> cases = {
      {"png", "p.png", &pngBytes, nullptr, "data:image/png;base64,", true, false},
      {"jpg", "j.jpg", &jpegBytes, nullptr, "data:image/jpeg;base64,", true, false},
      {"jfif upper", "j.JFIF", &jpegBytes, nullptr, "data:image/jpeg;base64,", true, false},
      {"jpe", "j.jpe", &jpegBytes, nullptr, "data:image/jpeg;base64,", true, false},
      {"other", "o.img", &pngBytes, nullptr, "data:application/octet-stream;base64,", true, false},
      {"cropped", "c.png", &pngBytes, [](RGUIImageView* v) { v->SetCropping({0.1f, 0, 0, 0.5f}); },
       "data:image/png;base64,", false, false},
      {"rotated", "r.png", &pngBytes, [](RGUIImageView* v) { v->RotateClockwise(); },
       "data:image/png;base64,", false, false},
      {"mirrored", "m.png", &pngBytes, [](RGUIImageView* v) { v->FlipHorizontal(); },
       "data:image/png;base64,", false, false},
      {"tinted", "t.png", &pngBytes,
       [](RGUIImageView* v) { v->SetIconColor(RColorRGBA(255, 0, 0, 255)); },
       "data:image/png;base64,", false, false},
      {"unreadable", "u.png", &pngBytes, nullptr, "data:image/png;base64,", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = ImageFixtures::WriteFile(folder, c.file, *c.bytes);
    PeekView* view = NewView(40, 40);
    LoadNow(view, path);
    ASSERT_TRUE(view->IsImageReady());
    if (c.change) c.change(view);
    if (c.removed) std::filesystem::remove(path);
    std::unique_ptr<RXMLTag> tag(view->MakeExportElement(u"image", u"src"));
    ASSERT_NE(tag->GetAttribute(u"src"), nullptr);
    const std::string uri = N(*tag->GetAttribute(u"src"));
    ASSERT_EQ(uri.substr(0, c.prefix.size()), c.prefix);
    const std::string payload = uri.substr(c.prefix.size());
    if (c.removed) {
      EXPECT_EQ(payload, "");
    } else if (c.asFile) {
      EXPECT_EQ(payload, Base64Of(*c.bytes));
    } else {
      EXPECT_NE(payload, "");
      EXPECT_NE(payload, Base64Of(*c.bytes));
    }
  }
}

// A quick tap stays highlighted until 100 ms after the press (clock
// injected); a longer press ends with its release.
TEST_F(ImageViewTest, ATapKeepsItsHighlightFor100Ms) {
  struct Case {
    int64_t releaseAfter;
    int64_t checkAt;
    bool shown;
  };
  const Case cases[] = {{20, 20, true}, {20, 90, true}, {20, 101, false},
                        {150, 150, false}, {0, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.releaseAfter) + " " + std::to_string(c.checkAt));
    PeekView* view = NewView(100, 100);
    view->SetShowSelection(true);
    const int64_t start = RAppClock::GetFrameTime();
    Press(50, 50);
    view->Tick();
    EXPECT_TRUE(view->PressedShown());
    RAppClock::SetFrameTime(start + c.releaseAfter);
    Release(50, 50);
    view->Tick();
    RAppClock::SetFrameTime(start + c.checkAt);
    view->Tick();
    EXPECT_EQ(view->PressedShown(), c.shown);
    AdvanceClock(1000);
    view->Tick();
    EXPECT_FALSE(view->PressedShown());
  }
}

// XML keys: written only when set; a view read without alignment keys
// aligns at the start, a new one at the centre.
TEST_F(ImageViewTest, XmlWritesOnlySetKeysAndReadsDefaultsAsStart) {
  PeekView* fresh = NewView(10, 10);
  EXPECT_EQ(fresh->GetImageAlignH(), 1);
  fresh->SetResourceImage(u"Icons/Simple/64x64/Pencil1");
  std::unique_ptr<RXMLTag> saved(fresh->SaveXml());
  EXPECT_EQ(*saved->GetAttribute(u"imageAlignH"), u"1");
  for (const char16_t* key : {u"bShowBackground", u"bZoomImage", u"rCropping"}) {
    EXPECT_EQ(saved->GetAttribute(key), nullptr) << N(key);
  }
  EXPECT_EQ(*saved->FindChild(u"Image")->GetAttribute(u"Resource"), u"Icons/Simple/64x64/Pencil1");
  PeekView* read = NewView(10, 10);
  RXMLTag bare(u"ImageView");
  read->LoadXml(&bare);
  EXPECT_EQ(read->GetImageAlignH(), 0);
  EXPECT_EQ(read->GetImageAlignV(), 0);
  PeekView* back = NewView(10, 10);
  back->LoadXml(saved.get());

  EXPECT_TRUE(back->IsResourceImage());
  EXPECT_EQ(back->GetImageAlignH(), 1);
}
