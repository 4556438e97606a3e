// The language font tables, paths and download bookkeeping.
#include <gtest/gtest.h>

#include <string>

#include "foundation/RFile.h"
#include "render/RFontDownloadManager.h"

namespace {

using Manager = RFontDownloadManager;
// The names the manager's tables are keyed by; they are not file paths.
const std::u16string kOtf = Manager::kCjkFont;
const std::u16string kTtf = Manager::kCjkFontTrueType;

// Receivers are only pointed to, never reached, so any address serves.
int g_receivers[2];
// Two different addresses, so that a test can tell which caller was remembered.
RInput* Receiver(int i) { return reinterpret_cast<RInput*>(&g_receivers[i]); }

TEST(RFontDownloadManager, TablesNameTheCjkFontAndItsTrueTypeVariant) {
  // The maker's location; the default one is the system's font folder.
  Manager::SetDownloadSource(Manager::WebFontSource(u"https://www.larkspinel.com"));
  EXPECT_EQ(Manager::GetLocalPath(kOtf), u"fonts/NotoSansCJKscRegular.otf");
  EXPECT_EQ(Manager::GetLocalPath(kTtf), u"fonts/NotoSansCJKscRegular.ttf");
  EXPECT_EQ(Manager::GetChecksum(kOtf), u"cca5efc0e02fb1bf62349bd68ef30fc1");
  EXPECT_EQ(Manager::GetChecksum(kTtf), u"ab7815424dd7ab8ec6c5f91b3354a7c4");
  EXPECT_EQ(Manager::GetDownloadUrl(kOtf),
            u"https://www.larkspinel.com/resources/fonts/NotoSansCJKscRegular.otf");
  // Only the front of the address changes; the resources folder and the local path are appended as
  // before.
  Manager::SetDownloadBaseUrl(u"http://127.0.0.1:8123");
  EXPECT_EQ(Manager::GetDownloadUrl(kTtf),
            u"http://127.0.0.1:8123/resources/fonts/NotoSansCJKscRegular.ttf");
  Manager::SetDownloadBaseUrl(u"https://www.larkspinel.com");
  // A name the tables do not hold, or an empty one, gives empty strings rather than an error.
  for (const std::u16string& unknown : {std::u16string(u"Fonts/FNT/LiberationSansRegular.ttf"),
                                        std::u16string(u"")}) {
    EXPECT_EQ(Manager::GetLocalPath(unknown), u"");
    EXPECT_EQ(Manager::GetDownloadUrl(unknown), u"");
    EXPECT_EQ(Manager::GetChecksum(unknown), u"");
  }
  auto table = Manager::CopyLocalPathTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table.begin()->first, kOtf);  // ordinal order
  // The source is shared by the whole process, so it is set back for the tests that follow.
  Manager::SetDownloadSource(Manager::SystemFontSource());
}

// The code must match in full and in case: "kor" begins with "ko" and "KO" differs only in case,
// yet neither matches. The TrueType variant belongs to no language.
TEST(RFontDownloadManager, LanguagesMatchWholePiecesOnly) {
  EXPECT_TRUE(Manager::IsFontForLanguage(u"ko", kOtf));
  EXPECT_TRUE(Manager::IsFontForLanguage(u"zh", kOtf));
  EXPECT_FALSE(Manager::IsFontForLanguage(u"kor", kOtf));
  EXPECT_FALSE(Manager::IsFontForLanguage(u"KO", kOtf));
  EXPECT_FALSE(Manager::IsFontForLanguage(u"", kOtf));
  EXPECT_FALSE(Manager::IsFontForLanguage(u"ja", kTtf));
  for (const char16_t* language : {u"zh", u"ja", u"ko"}) {
    EXPECT_EQ(Manager::GetFontForLanguage(language), kOtf);
  }
  EXPECT_EQ(Manager::GetFontForLanguage(u"en"), u"");
  EXPECT_EQ(Manager::GetLanguageFontPath(u"de"), u"");
  EXPECT_EQ(Manager::GetLanguageFontPath(u"ja"), Manager::GetDownloadedFontPath(kOtf));
}

TEST(RFontDownloadManager, DownloadedFontsLiveInTheDataFolder) {
  const std::u16string data = RFile::GetAppDataFolder();
  const std::u16string path = Manager::GetDownloadedFontPath(kOtf);
  // The folder name appears twice because the local path, which starts with "fonts/" itself, is
  // appended to the data folder's "/fonts/".
  EXPECT_EQ(path, data + u"/fonts/fonts/NotoSansCJKscRegular.otf");
  EXPECT_EQ(Manager::GetDownloadedFontPath(u"Fonts/FNT/Unknown.ttf"), data + u"/fonts/");
  EXPECT_EQ(Manager::GetTemporaryDownloadPath(kTtf),
            RFile::GetDocumentsAppFolder() + u"/Downloads/fonts/NotoSansCJKscRegular.ttf");

  EXPECT_FALSE(Manager::IsFontFileAvailable(kOtf));
  // The test supplies no font data, so being available means that the path exists, not that the
  // checksum matches.
  ASSERT_TRUE(RFile::CreatePathFolders(path, true, true, false));
  EXPECT_TRUE(Manager::IsFontFileAvailable(kOtf));
  // An unknown name resolves to the fonts folder itself, which exists by now but must not pass for
  // a font.
  EXPECT_FALSE(Manager::IsFontFileAvailable(u"Fonts/FNT/Unknown.ttf"));
  // Removed again, since the check before the creation expects no font there on the next run.
  RFile::DeleteFile(path);
}

TEST(RFontDownloadManager, FontStatesTellDownloadsAndMissingFonts) {
  Manager& manager = Manager::GetInstance();
  // True marks a font as downloading and false as missing. The states live in the single shared
  // manager, so the checks below count on no missing font having been recorded earlier in the
  // process.
  manager.SetFontState(kTtf, true);
  EXPECT_TRUE(manager.IsDownloading());
  EXPECT_FALSE(manager.HasMissingFonts());
  EXPECT_FALSE(manager.HasFontForLanguage(u"ja"));  // the variant serves no language

  manager.SetFontState(kOtf, false);
  EXPECT_TRUE(manager.HasMissingFonts());
  // The Japanese font is marked as missing and still counts here: what matters is that a state is
  // recorded for it, whichever it is.
  EXPECT_TRUE(manager.HasFontForLanguage(u"ja"));
  EXPECT_FALSE(manager.HasFontForLanguage(u"de"));

  manager.SetFontState(kTtf, false);
  EXPECT_FALSE(manager.IsDownloading());
}

// The queue is keyed by font, so three requests leave two entries. The second request for the same
// font replaces the whole record, receiver included.
TEST(RFontDownloadManager, RequestsForOneFontCollapseAndTheLaterCallerWins) {
  Manager& manager = Manager::GetInstance();
  manager.RequestDownload(kTtf, 4001, 4002, 4003, Receiver(0));
  manager.RequestDownload(kTtf, 4100, 4102, 4103, Receiver(1));
  manager.RequestDownload(kOtf, 0, 0, 0, nullptr);
  auto queue = manager.CopyQueuedRequests();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[kTtf], (Manager::CallerRecord{4100, 4102, 4103, Receiver(1)}));
  // Zeros and a null receiver equal a default record, so the size check above is what shows that
  // this request was queued at all.
  EXPECT_EQ(queue[kOtf], Manager::CallerRecord());
  manager.ClearQueuedRequests();
  EXPECT_TRUE(manager.CopyQueuedRequests().empty());
}

TEST(RFontDownloadManager, RunningDownloadsRememberTheirCaller) {
  Manager& manager = Manager::GetInstance();
  // The address serves only as a key here, so it does not matter which source is set.
  const std::u16string address = Manager::GetDownloadUrl(kOtf);
  EXPECT_EQ(manager.GetDownloadInfo(address), Manager::CallerRecord());
  manager.SetDownloadInfo(address, {1, 2, 3, Receiver(0)});
  EXPECT_EQ(manager.GetDownloadInfo(address), (Manager::CallerRecord{1, 2, 3, Receiver(0)}));
  manager.RemoveDownloadInfo(address);
  EXPECT_EQ(manager.GetDownloadInfo(address), Manager::CallerRecord());

  // The setter returns the manager itself, so calls can be chained.
  EXPECT_EQ(&manager.SetFontDownloadTarget(Receiver(1)), &manager);
  EXPECT_EQ(manager.GetFontDownloadTarget(), Receiver(1));
  manager.SetFontDownloadTarget(nullptr);
  EXPECT_EQ(manager.GetFontDownloadTarget(), nullptr);
}

}  // namespace
