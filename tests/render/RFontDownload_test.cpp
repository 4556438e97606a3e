// The font download manager's state machine: requests become downloads,
// finished files are checked and moved into place, failures and cancels
// reach the user and the requester, and the interface returns to English
// when its language's font cannot be had. Driven by a fake downloader and
// by the file downloader over a folder of this test ("file://" location),
// with background jobs run inline.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/RCrypt.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RBackgroundTask.h"
#include "render/RFont.h"
#include "render/RFontDownloadManager.h"
#include "render/RFontDownloader.h"
#include "render/RTextLayoutKinds.h"
#include "foundation/RReceiverHooks.h"
#include "support/TestEnv.h"

namespace {

using Manager = RFontDownloadManager;
const std::u16string kOtf = Manager::kCjkFont;
const std::u16string kTtf = Manager::kCjkFontTrueType;

std::u16string W(const std::string& text) { return RStringUtils::ToUTF16(text); }

// Posted (target, id) pairs; receivers are only addresses here.
std::vector<std::pair<RInput*, int32_t>> g_posts;
int g_addresses[2];
RInput* const kCaller = reinterpret_cast<RInput*>(&g_addresses[0]);
RInput* const kDialog = reinterpret_cast<RInput*>(&g_addresses[1]);

std::vector<int32_t> PostsTo(RInput* target) {
  std::vector<int32_t> ids;
  for (const auto& [to, id] : g_posts) {
    if (to == target) ids.push_back(id);
  }
  return ids;
}

bool InlineStarter(RProcessRequest& task) {
  auto body = std::move(task.procedure);
  body(RProcessInterface::Key(), task.argument);
  return true;
}

class FakeDownloader : public RFontDownloader {
 public:
  bool StartDownload(const RFontDownloadRequest& request, Report report) override {
    requests.push_back(request);
    this->report = std::move(report);
    return accept;
  }
  std::vector<RFontDownloadRequest> requests;
  Report report;
  bool accept = true;
};

class RecordingUi : public RFontDownloadUserInterface {
 public:
  int32_t ChooseProgressDisplay() override { return display; }
  void InvalidateAllControls() override { ++invalidations; }
  void QueueActionBarMessage(const std::u16string& text, int32_t style) override {
    messages.push_back(text);
    EXPECT_EQ(style, 1);
  }
  int32_t display = 1;
  int invalidations = 0;
  std::vector<std::u16string> messages;
};

const std::u16string kFailed = u"Download Fonts - Failed. Check connection.";
const std::u16string kCanceled = u"Download Fonts - Canceled. Try again later.";

class RFontDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_posts.clear();
    RReceiverHooks::Table hooks;
    hooks.postMessageId = [](RInput* target, int32_t id) { g_posts.emplace_back(target, id); };
    RReceiverHooks::Install(hooks);
    RBackgroundTasks::SetStarter(&InlineStarter);
    Manager::SetUserInterface(&ui);
    Manager::SetDownloader(&fake);
    // A location of this test: one file it serves, listed with its MD5.
    server = TestEnv::MakeTempDir("server");
    content = std::string(5000, 'x') + "font bytes";
    ASSERT_TRUE(TestEnv::WriteBytes(server + "/cjk.otf", content));
    Manager::SetDownloadSource(ServingSource(W(server + "/cjk.otf")));
    address = Manager::GetDownloadUrl(kOtf);
  }

  void TearDown() override {
    Manager& manager = Manager::GetInstance();
    manager.SetFontDownloadTarget(nullptr);
    manager.ProcessQueuedDownloads();
    manager.ClearQueuedRequests();
    // A finished move forgets a font's state.
    Manager::SetUserInterface(nullptr);
    manager.OnCommand(Manager::kMoveFinished, Manager::GetDownloadedFontPath(kOtf).c_str(),
                      nullptr);
    manager.OnCommand(Manager::kMoveFinished, Manager::GetDownloadedFontPath(kTtf).c_str(),
                      nullptr);
    manager.RemoveDownloadInfo(address);
    RFile::DeleteFile(Manager::GetDownloadedFontPath(kOtf));
    Manager::SetDownloader(nullptr);
    Manager::SetDownloadSource(Manager::SystemFontSource());
    RBackgroundTasks::SetStarter(nullptr);
    RReceiverHooks::Install({});
    RLang& lang = RLang::GetInstance();
    if (lang.GetCurrentCode() != u"en" && !lang.GetCurrentCode().empty()) lang.LoadLanguage(u"en");
  }

  Manager::Source ServingSource(const std::u16string& file,
                                const std::u16string& checksum = std::u16string()) {
    Manager::Source source;
    source.baseUrl = u"file://" + RFile::GetFolderPath(file);
    source.files.push_back({kOtf, u"/" + RFile::GetFileNameWithExtension(file),
                            checksum.empty() ? W(RCrypt::FileMD5Hex(file)) : checksum, 0});
    return source;
  }

  // The fake's download arrives as `content` in its destination folder.
  std::u16string DeliverDownload(const std::string& bytes) {
    const RFontDownloadRequest& request = fake.requests.back();
    const std::u16string file = request.destinationFolder + u"/cjk.otf";
    EXPECT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(file), bytes));
    fake.report(Manager::kDownloadFinished, request.address, file);
    return file;
  }

  Manager& manager = Manager::GetInstance();
  FakeDownloader fake;
  RecordingUi ui;
  std::string server;
  std::string content;
  std::u16string address;
};

TEST_F(RFontDownloadTest, ARequestIsDownloadedCheckedAndMovedIntoPlace) {
  RFont::EnumerateFonts(u"");
  // Texts laid out with a missing-glyph mark, and one without.
  RTextLayout1Line1Format marked;
  marked.SetText(u"\u1234");
  marked.Update(false);
  RTextLayout1Line1Format plain;
  plain.SetText(u"plain");
  plain.Update(false);
  manager.SetFontDownloadTarget(kDialog);
  manager.RequestDownload(kOtf, 1, 2, 3, nullptr);
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);  // the later caller wins
  manager.ProcessQueuedDownloads();
  ASSERT_EQ(fake.requests.size(), 1u);
  const RFontDownloadRequest& request = fake.requests[0];
  EXPECT_EQ(request.address, address);
  EXPECT_EQ(request.destinationFolder, RFile::GetDocumentsAppFolder() + u"/Downloads/fonts");
  EXPECT_EQ(request.displayKind, 1);
  EXPECT_EQ(request.title, u"");  // not the interface language's font
  EXPECT_TRUE(manager.IsDownloading());
  EXPECT_TRUE(manager.CopyQueuedRequests().empty());

  // A new request while the download runs starts nothing.
  manager.RequestDownload(kOtf, 0, 0, 0, nullptr);
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(fake.requests.size(), 1u);

  const std::u16string downloaded = DeliverDownload(content);
  manager.ProcessQueuedDownloads();  // 90: checked, moved (inline job), caller told
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{11});
  EXPECT_FALSE(RFile::FileExists(downloaded));
  EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(Manager::GetDownloadedFontPath(kOtf))),
            content);
  EXPECT_TRUE(manager.IsDownloading());  // until the move is reported
  ASSERT_EQ(marked.iDirty, 0);
  manager.ProcessQueuedDownloads();      // 93
  EXPECT_FALSE(manager.IsDownloading());
  EXPECT_FALSE(manager.IsFontMissing(kOtf));
  // Only the text with a mark is laid out again, not every control.
  EXPECT_EQ(ui.invalidations, 0);
  EXPECT_NE(marked.iDirty, 0);
  EXPECT_EQ(plain.iDirty, 0);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(PostsTo(kDialog), (std::vector<int32_t>{90, 93}));
  EXPECT_TRUE(Manager::IsFontFileAvailable(kOtf));
  RFont::DeleteAllFamilies();
}

TEST_F(RFontDownloadTest, AFileWithTheWrongChecksumIsAFailedDownloadAndIsNotFetchedAgain) {
  RFont::EnumerateFonts(u"");
  RFont::RFontTTF* face = RFont::Find(u"NotoSansCJKsc")->GetFace(false, false);
  EXPECT_FALSE(face->_LoadInfo());  // no file: asks for it
  ASSERT_EQ(manager.CopyQueuedRequests().size(), 1u);
  manager.ProcessQueuedDownloads();
  ASSERT_EQ(fake.requests.size(), 1u);

  const std::u16string downloaded = DeliverDownload("not the listed file");
  manager.ProcessQueuedDownloads();
  EXPECT_FALSE(RFile::FileExists(downloaded));
  EXPECT_FALSE(RFile::FileExists(Manager::GetDownloadedFontPath(kOtf)));
  EXPECT_TRUE(manager.IsFontMissing(kOtf));
  EXPECT_FALSE(manager.IsDownloading());
  EXPECT_EQ(ui.messages, std::vector<std::u16string>{kFailed});

  // Laying text out again tries the face again: it stays unloaded and
  // does not start another download of the bad file.
  EXPECT_FALSE(face->_LoadInfo());
  EXPECT_TRUE(manager.CopyQueuedRequests().empty());
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(fake.requests.size(), 1u);
  // The user can still ask.
  StartMissingFontsDownload();
  EXPECT_EQ(fake.requests.size(), 2u);
  RFont::DeleteAllFamilies();
}

TEST_F(RFontDownloadTest, AFileInPlaceWithTheWrongChecksumIsDeletedAtTheNextLoad) {
  RFont::EnumerateFonts(u"");
  const std::u16string path = Manager::GetDownloadedFontPath(kOtf);
  ASSERT_TRUE(RFile::CreatePathFolders(path, true, true, false));
  ASSERT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(path), "damaged"));
  EXPECT_FALSE(RFont::Find(u"NotoSansCJKsc")->GetFace(false, false)->_LoadInfo());
  EXPECT_FALSE(RFile::FileExists(path));
  EXPECT_EQ(manager.CopyQueuedRequests().count(kOtf), 1u);
  RFont::DeleteAllFamilies();
}

// Even a file with the listed checksum is checked before the font library
// reads it: a directory pointing outside the file leaves the face unloaded.
TEST_F(RFontDownloadTest, AListedFileThatIsNoSoundFontLeavesTheFaceUnloaded) {
  std::string bogus("\x00\x01\x00\x00\x00\x09", 6);  // claims nine tables
  bogus += std::string(20, '\x7f');
  for (const std::string& bytes :
       {bogus, std::string("ttcf\x00\x02\x00\x00\xff\xff\xff\xff", 12)}) {
    const std::string file = server + "/bogus.otf";
    ASSERT_TRUE(TestEnv::WriteBytes(file, bytes));
    Manager::SetDownloadSource(ServingSource(W(file)));
    const std::u16string path = Manager::GetDownloadedFontPath(kOtf);
    ASSERT_TRUE(RFile::CreateParentFolder(path));
    ASSERT_TRUE(TestEnv::WriteBytes(RStringUtils::ToUTF8(path), bytes));
    RFont::EnumerateFonts(u"");
    EXPECT_FALSE(RFont::Find(u"NotoSansCJKsc")->GetFace(false, false)->_LoadInfo());
    EXPECT_TRUE(RFile::FileExists(path));  // the listed file stays
    RFont::DeleteAllFamilies();
  }
}

TEST_F(RFontDownloadTest, ACancelLeavesTheFontMissingUntilTheUserAsksAgain) {
  ui.display = 2;
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);
  manager.ProcessQueuedDownloads();
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_EQ(fake.requests[0].displayKind, 2);
  fake.report(Manager::kDownloadCanceled, address, u"");
  manager.ProcessQueuedDownloads();
  EXPECT_TRUE(manager.HasMissingFonts());
  EXPECT_FALSE(manager.IsDownloading());
  EXPECT_EQ(ui.messages, std::vector<std::u16string>{kCanceled});
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{13});
  EXPECT_EQ(manager.GetDownloadInfo(address), Manager::CallerRecord());

  StartMissingFontsDownload();  // forced, with no caller
  ASSERT_EQ(fake.requests.size(), 2u);
  EXPECT_TRUE(manager.IsDownloading());
}

TEST_F(RFontDownloadTest, AFailedLanguageFontSwitchesTheInterfaceBackToEnglish) {
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"ja"));
  ASSERT_EQ(lang.GetCurrentCode(), u"ja");
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);
  manager.ProcessQueuedDownloads();
  ASSERT_EQ(fake.requests.size(), 1u);
  EXPECT_FALSE(fake.requests[0].title.empty());
  EXPECT_FALSE(fake.requests[0].cancelText.empty());
  fake.report(Manager::kDownloadFailed, address, u"");
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(lang.GetCurrentCode(), u"en");
  EXPECT_EQ(ui.invalidations, 1);
  EXPECT_EQ(ui.messages, std::vector<std::u16string>{kFailed});
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{12});
  EXPECT_TRUE(manager.HasFontForLanguage(u"ja"));
}

TEST_F(RFontDownloadTest, AFontTheLocationDoesNotServeFailsAtOnceAndKeepsTheLanguage) {
  RLang& lang = RLang::GetInstance();
  ASSERT_TRUE(lang.LoadLanguage(u"ja"));
  // The export's request for the TrueType variant, which this location
  // lacks: the requester hears of it instead of waiting.
  manager.RequestDownload(kTtf, 4001, 4002, 4003, kCaller);
  manager.ProcessQueuedDownloads();
  EXPECT_TRUE(fake.requests.empty());
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{4002});
  EXPECT_TRUE(manager.IsFontMissing(kTtf));
  EXPECT_EQ(lang.GetCurrentCode(), u"ja");  // the variant serves no language
}

TEST_F(RFontDownloadTest, CommandsCopyTheirIdAndRefuseMissingTexts) {
  manager.SetFontDownloadTarget(kDialog);
  for (int32_t id : {90, 91, 92, 93}) EXPECT_FALSE(manager.OnCommand(id, nullptr, nullptr));
  EXPECT_FALSE(manager.OnCommand(89, u"x", nullptr));
  EXPECT_FALSE(manager.OnCommand(96, u"x", nullptr));
  EXPECT_TRUE(manager.OnCommand(94, nullptr, nullptr));
  EXPECT_TRUE(manager.OnCommand(95, nullptr, nullptr));
  EXPECT_EQ(PostsTo(kDialog), (std::vector<int32_t>{90, 91, 92, 93, 94, 95}));
  EXPECT_EQ(ui.messages,
            (std::vector<std::u16string>{u"Download File - Done. Moving File - Failed",
                                         u"Download File - Done. Moving File - Canceled"}));
}

TEST_F(RFontDownloadTest, ADownloadThatCannotStartOrMoveIsReported) {
  fake.accept = false;
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);
  manager.ProcessQueuedDownloads();  // refused: failure queued
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{12});
  EXPECT_TRUE(manager.IsFontMissing(kOtf));

  // No job runner: the move runs at once; a folder in the font's place
  // makes it fail, and that is reported.
  fake.accept = true;
  StartMissingFontsDownload();
  RBackgroundTasks::SetStarter(nullptr);
  const std::u16string finalPath = Manager::GetDownloadedFontPath(kOtf);
  ASSERT_TRUE(RFile::CreateFolderTree(finalPath));
  DeliverDownload(content);
  manager.ProcessQueuedDownloads();
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(ui.messages.back(), u"Download File - Done. Moving File - Failed");
  EXPECT_TRUE(manager.IsDownloading());  // stays so after a failed move
  EXPECT_FALSE(RFile::FileExists(finalPath));
  RFile::DeleteFolder(finalPath);
}

// The built-in file downloader over a "file://" folder, the same steps.
TEST_F(RFontDownloadTest, TheFileDownloaderFetchesFromAFileLocation) {
  Manager::SetDownloader(nullptr);
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);
  manager.ProcessQueuedDownloads();  // copied by the inline job, 90 posted
  manager.ProcessQueuedDownloads();  // checked and moved, 93 posted
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(PostsTo(kCaller), std::vector<int32_t>{11});
  EXPECT_EQ(TestEnv::ReadBytes(RStringUtils::ToUTF8(Manager::GetDownloadedFontPath(kOtf))),
            content);
  EXPECT_FALSE(manager.IsDownloading());

  // A listed checksum the served file does not have: nothing lands.
  RFile::DeleteFile(Manager::GetDownloadedFontPath(kOtf));
  Manager::SetDownloadSource(
      ServingSource(W(server + "/cjk.otf"), u"00000000000000000000000000000000"));
  manager.RequestDownload(kOtf, 11, 12, 13, kCaller);
  manager.ProcessQueuedDownloads();
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(PostsTo(kCaller), (std::vector<int32_t>{11, 12}));
  EXPECT_FALSE(RFile::FileExists(Manager::GetDownloadedFontPath(kOtf)));
  EXPECT_FALSE(RFile::FileExists(RFile::GetDocumentsAppFolder() + u"/Downloads/fonts/cjk.otf"));

  // A missing source file fails; other schemes cannot start here.
  Manager::SetDownloadSource(
      ServingSource(W(server + "/gone.otf"), u"00000000000000000000000000000000"));
  StartMissingFontsDownload();
  manager.ProcessQueuedDownloads();
  EXPECT_EQ(PostsTo(kCaller), (std::vector<int32_t>{11, 12}));
  EXPECT_TRUE(manager.IsFontMissing(kOtf));
  EXPECT_EQ(RFontFileDownloader::PathFromFileUrl(u"file:///a%20b/c.ttc"), u"/a b/c.ttc");
  EXPECT_EQ(RFontFileDownloader::PathFromFileUrl(u"https://host/c.ttc"), u"");
  EXPECT_EQ(RFontFileDownloader::PathFromFileUrl(u"file://host/c.ttc"), u"");
}

// The default location is the system's Noto CJK font: Chinese, Japanese
// and Korean text gets its family without a network.
TEST_F(RFontDownloadTest, CjkTextFindsItsFamilyFromTheSystemFonts) {
  const Manager::Source system = Manager::SystemFontSource();
  const std::u16string systemFile =
      RFontFileDownloader::PathFromFileUrl(system.baseUrl + system.files[0].remotePath);
  if (!RFile::FileExists(systemFile)) GTEST_SKIP() << "fonts-noto-cjk is not installed";
  Manager::SetDownloadSource(system);
  Manager::SetDownloader(nullptr);
  RFont::EnumerateFonts(u"");
  RFont::InitFallbackRanges();

  EXPECT_EQ(RFont::FindFamilyForChar(0x4E2D, u""), nullptr);  // requests the font
  manager.ProcessQueuedDownloads();
  manager.ProcessQueuedDownloads();
  manager.ProcessQueuedDownloads();
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_TRUE(Manager::IsFontFileAvailable(kOtf));
  for (const std::u16string& text :
       {std::u16string(u"\u4E2D\u6587"), std::u16string(u"\u65E5\u672C\u8A9E\u3072\u3089"),
        std::u16string(u"\uD55C\uAD6D\uC5B4")}) {
    for (char16_t code : text) {
      RFont* family = RFont::FindFamilyForChar(code, u"LiberationSans");
      ASSERT_NE(family, nullptr) << std::hex << static_cast<int>(code);
      EXPECT_EQ(family->GetName(), u"NotoSansCJKsc");
    }
  }
  RFont::DeleteAllFamilies();
}

}  // namespace
