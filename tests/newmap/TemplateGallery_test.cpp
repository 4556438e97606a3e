// The template gallery and its tiles against a web location on 127.0.0.1
// over TLS: the revision, the index and the template files as the server
// answers them (sizes, ranges, redirects, missing files, server errors,
// slow and dropped bodies, a hostile index), what is kept in the local
// template folder, and the retries on the injected clock. Downloads and
// the online probe run on threads of this test; their posts are delivered
// here, as the main loop does.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "cloud/RCloudDriveBaseAPI.h"
#include "cloud/RUrlDownloader.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIPanelWithFadeMargins.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/WidgetTestSupport.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RNewMapSetup.h"
#include "newmap/RTemplateFiles.h"
#include "render/RGLCaps.h"
#include "render/RJpegWriter.h"
#include "support/ArchiveFixtures.h"
#include "support/FakeFileServer.h"
#include "support/TestEnv.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextSetup.h"

namespace {

std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }
std::string N(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

constexpr char kBase[] = "/resources/templates/vevomaps/";

// Background jobs on threads of their own. While `hold` is set, URL
// downloads and jobs without an argument (the online probe) wait queued
// until the test runs them; pictures always load.
struct HeldJob {
  RProcessRequest request;
  bool download = false;
};
struct Jobs {
  std::mutex mutex;
  std::vector<std::thread> threads;
  std::vector<HeldJob> held;
  bool hold = false;
  bool nextIsDownload = false;
  void JoinAll() {
    std::vector<std::thread> running;
    std::vector<HeldJob> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex);
      running.swap(threads);
      dropped.swap(held);
    }
    for (HeldJob& job : dropped)
      if (job.download) delete static_cast<UrlDownloadRequest*>(job.request.argument);
    for (std::thread& thread : running) thread.join();
  }
  void Run(RProcessRequest request) {
    std::lock_guard<std::mutex> lock(mutex);
    threads.emplace_back([procedure = std::move(request.procedure), argument = request.argument]() {
      procedure(RProcessInterface::Key(), argument);
    });
  }
  // Runs the held downloads whose address ends so (or every held job);
  // the others stay held.
  void RunHeld(const std::vector<std::string>& endings = {}) {
    std::vector<RProcessRequest> chosen;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto it = held.begin(); it != held.end();) {
        bool match = endings.empty();
        if (!match && it->download) {
          const std::string url =
              RStringUtils::ToUTF8(static_cast<const UrlDownloadRequest*>(it->request.argument)->url);
          for (const std::string& e : endings)
            if (url.size() >= e.size() && url.compare(url.size() - e.size(), e.size(), e) == 0)
              match = true;
        }
        if (match) {
          chosen.push_back(it->request);
          it = held.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (RProcessRequest& request : chosen) Run(std::move(request));
  }
};
Jobs g_jobs;

void NoteDownloadStart() { g_jobs.nextIsDownload = true; }

bool StartJob(RProcessRequest& request) {
  {
    std::lock_guard<std::mutex> lock(g_jobs.mutex);
    const bool download = std::exchange(g_jobs.nextIsDownload, false);
    if (g_jobs.hold && (download || request.argument == nullptr)) {
      g_jobs.held.push_back({request, download});
      return true;
    }
  }
  g_jobs.Run(request);
  return true;
}

// Records what the tiles post to the gallery's receiver.
class Picks : public RGUIControl {
 public:
  Picks() : RGUIControl(0, true) {}
  void Draw(RRectF&, float) override {}
  bool OnCommand(int id, RGUIControl*, void* data1, void*) override {
    ids.push_back(id);
    texts.push_back(data1 ? static_cast<const char16_t*>(data1) : u"");
    return true;
  }
  std::vector<int> ids;
  std::vector<std::u16string> texts;
};

std::string Jpeg(uint8_t grey) {
  const std::string path = TestEnv::MakeTempDir("jpg") + "/p.jpg";
  std::vector<uint8_t> pixels(16 * 16 * 3, grey);
  EXPECT_TRUE(WriteJpegFile(U16(path), pixels.data(), 16, 16, 3, 90));
  return TestEnv::ReadBytes(path);
}

std::string Map(const std::string& marker) {
  const std::string path = TestEnv::MakeTempDir("map") + "/m.nodl";
  ArchiveFixtures::WriteRawArchive(path, {{"Content.xml", "<Map>" + marker + "</Map>"}});
  return TestEnv::ReadBytes(path);
}

std::string Header(int64_t modified) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Header tModificationTime=\"" +
         std::to_string(modified) + "\" cBackgroundColor=\"30,30,60,255\"/>";
}

// An index with the named categories, each with its template names.
std::string Index(const std::vector<std::pair<std::string, std::vector<std::string>>>& categories) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Templates>";
  for (const auto& [name, templates] : categories) {
    xml += "<Category name=\"" + name + "\">";
    for (const std::string& t : templates) xml += "<Template name=\"" + t + "\"/>";
    xml += "</Category>";
  }
  return xml + "</Templates>";
}

std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

class TemplateGallery : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    InstallTextEditing();
    InstallNewMap();
    RBackgroundTasks::SetStarter(&StartJob);
    SetUrlDownloadStartHook(&NoteDownloadStart);
    g_jobs.hold = false;
    RCloudDriveBaseAPI::SetExtraTrustedCertificate(web.server.CertificatePem());
    RTemplateFiles::SetWebHost(U16(web.server.BaseUrl()));
    RDevice::SetInternetProbeUrl(web.server.BaseUrl() + "/probe");
    web.Put("/probe", "ok");
    RFile::DeleteFolder(Local(""));
    // The ranged download's retries pause on this clock: no real waits.
    RDevice::SetSleepFunction([](int64_t) {});
    // Pictures load without a frame: their bitmaps keep their pixels.
    RGLCaps::SetGraphicsInitialized(false);
    RGLCaps::SetQuitting(true);
    RSettings::SetInt64(u"Templates", u"Revision", u"uCurrentRevision", 0);
    picks = new Picks();
  }
  void TearDown() override {
    if (gallery) gallery->DeleteLater();
    picks->DeleteLater();
    web.server.ReleaseHeld();
    g_jobs.JoinAll();
    RInput::DeliverQueuedMessages();
    RBackgroundTasks::SetStarter(nullptr);
    SetUrlDownloadStartHook(nullptr);
    RCloudDriveBaseAPI::SetExtraTrustedCertificate("");
    RTemplateFiles::SetWebHost(u"");
    RDevice::SetInternetProbeUrl("");
    RDevice::SetSleepFunction(nullptr);
    RGLCaps::SetQuitting(false);
    WidgetTest::TearDown();
  }

  static std::u16string Local(const std::string& below) {
    return RTemplateFiles::GetLocalFolder() + (below.empty() ? u"" : u"/" + U16(below));
  }
  static bool WriteLocal(const std::string& below, const std::string& bytes) {
    RFile::CreateFolderTree(RFile::GetFolderPath(Local(below)));
    return TestEnv::WriteBytes(N(Local(below)), bytes);
  }
  static bool Exists(const std::string& below) { return RFile::FileExists(Local(below)); }
  static bool IsFolder(const std::string& below) { return RFile::IsFolder(Local(below)); }
  void PutWeb(const std::string& path, std::string bytes) { web.Put(kBase + path, std::move(bytes)); }
  size_t Sent(const std::string& method, const std::string& path) const {
    return web.Sent(method, kBase + path).size();
  }

  RGUITemplateManager* MakeGallery() {
    gallery = new RGUITemplateManager(-96, -97, picks, true);
    root->AddChild(gallery);
    gallery->SetPosition(0, 0);
    gallery->SetSize(600, 800);
    // As the wizard does when its Templates tab is shown.
    gallery->Refresh();
    return gallery;
  }
  // One main-loop pass: posts delivered, the gallery ticked and laid out.
  void Frame() {
    RInput::DeliverQueuedMessages();
    gallery->Tick();
    gallery->Update();
    for (int step = 0; step < 4 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  }
  bool FramesUntil(const std::function<bool()>& done) {
    return TestEnv::WaitUntil([&] {
      Frame();
      return done();
    });
  }
  // Frames until every download and job has ended and its post arrived.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      g_jobs.JoinAll();
      Frame();
    }
  }
  std::vector<std::string> TileNames(size_t k) const {
    std::vector<std::string> names;
    for (RGUITemplatePreview* tile : gallery->GetTiles(k)) names.push_back(N(tile->GetName()));
    return names;
  }
  RGUITemplatePreview* Tile(size_t k, const std::string& name) const {
    for (RGUITemplatePreview* tile : gallery->GetTiles(k))
      if (N(tile->GetName()) == name) return tile;
    return nullptr;
  }
  // Every file below the data folder but the settings store's.
  static std::set<std::string> DataFiles() {
    std::vector<std::u16string> files;
    RFile::ListFolder(RFile::GetAppDataFolder(), files, true, false, true);
    std::set<std::string> out;
    for (const std::u16string& file : files) out.insert(N(file));
    return out;
  }

  FakeFileServer web{true};
  Picks* picks = nullptr;
  RGUITemplateManager* gallery = nullptr;
};

// The web location refuses every request; the built-in index shows at the
// first frame, written to the local folder, with the built-in files.
TEST_F(TemplateGallery, OfflineTheBuiltInTemplatesShowAtOnce) {
  g_jobs.hold = true;
  MakeGallery();
  Frame();
  ASSERT_TRUE(gallery->IsIndexLoaded());
  ASSERT_EQ(gallery->GetPanels().size(), 1u);
  EXPECT_EQ(TileNames(0), (std::vector<std::string>{"Tarlen", "Tarlen Dark", "Beehive", "Engineer",
                                                    "Explore", "Minty", "Pastel", "Tron Green",
                                                    "Tron Orange"}));
  EXPECT_TRUE(gallery->IsExpanded(0));
  EXPECT_TRUE(Exists("index.xml"));
  EXPECT_FALSE(gallery->GetMoreButtons()[0]->bVisible);
  // The built-in files are extracted; "Beehive" has none.
  for (const char* name : {"Tarlen", "Tarlen Dark", "Engineer", "Explore", "Minty", "Pastel",
                           "Tron Green", "Tron Orange"}) {
    SCOPED_TRACE(name);
    const std::string folder = std::string("Simple/") + name + "/";
    EXPECT_TRUE(Exists(folder + "Header.xml"));
    EXPECT_TRUE(Exists(folder + "Preview.jpg"));
    EXPECT_TRUE(Tile(0, name)->IsLocalMapValid());
  }
  EXPECT_FALSE(IsFolder("Simple/Beehive") && Exists("Simple/Beehive/Beehive.nodl"));
  // A built-in template is never offered for removal.
  Tile(0, "Tarlen")->OnCommand(RGUITemplatePreview::kMenuButton, nullptr, nullptr, nullptr);
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 1);
  EXPECT_EQ(MenuPeek::Item(menu, 0).iCommand, RGUITemplatePreview::kMenuCreate);
  menu->Close(false);
  // The web is asked all the same; its failure keeps what is shown.
  g_jobs.RunHeld({"/revision.txt"});
  Settle();
  EXPECT_GE(Sent("HEAD", "revision.txt"), 1u);
  EXPECT_EQ(gallery->GetTiles(0).size(), 9u);
  EXPECT_EQ(gallery->GetRevision(), 0u);
}

// Revision, then the index of a 45-entry category: 20 tiles, More gives 40
// then 45; the first new tile scrolls into view; both downloads once.
TEST_F(TemplateGallery, ALongCategoryGrowsByTwentyPerMore) {
  PutWeb("revision.txt", "7\n");
  PutWeb("index.xml", Index({{"Big", Numbered("T", 45)}}));
  // Only the gallery's own downloads run: the tiles' would only fail.
  g_jobs.hold = true;
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] {
    g_jobs.RunHeld({"/revision.txt", "/index.xml"});
    return gallery->GetRevision() == 7 && !gallery->GetTitles().empty() &&
                                       gallery->GetIndex().GetRoot().GetChildCount() == 1 &&
                                       gallery->GetTiles(0).size() == 20; }));
  Settle();
  EXPECT_EQ(RSettings::GetInt64(u"Templates", u"Revision", u"uCurrentRevision", 0), 7u);
  EXPECT_EQ(Sent("HEAD", "revision.txt"), 1u);
  EXPECT_EQ(Sent("GET", "revision.txt"), 1u);
  EXPECT_EQ(Sent("GET", "index.xml"), 1u);
  EXPECT_FALSE(Exists(".incoming/index.xml"));
  RGUIButton* more = gallery->GetMoreButtons()[0];
  EXPECT_TRUE(more->bVisible);
  for (const size_t expected : {40u, 45u}) {
    gallery->OnCommand(RGUITemplateManager::kMore, more, nullptr, nullptr);
    Frame();
    EXPECT_EQ(gallery->GetTiles(0).size(), expected);
    EXPECT_EQ(gallery->GetEntryCounts()[0].first, expected);
  }
  EXPECT_FALSE(more->bVisible);
  EXPECT_EQ(TileNames(0).back(), "T45");
  // A third press adds nothing.
  gallery->OnCommand(RGUITemplateManager::kMore, more, nullptr, nullptr);
  EXPECT_EQ(gallery->GetTiles(0).size(), 45u);
}

// Collapsing stores "0" and hides the panel; a new gallery (a restart)
// builds the category collapsed.
TEST_F(TemplateGallery, ACollapsedCategoryStaysCollapsedAfterARestart) {
  RSettings::SetBool(u"App", u"TemplatesExpanededCategories", u"Folded", true);
  g_jobs.hold = true;
  ASSERT_TRUE(WriteLocal("index.xml", Index({{"Folded", Numbered("F", 25)}, {"Open", {"O1"}}})));
  MakeGallery();
  Frame();
  ASSERT_EQ(gallery->GetPanels().size(), 2u);
  gallery->OnCommand(RGUITemplateManager::kToggle, gallery->GetToggleButtons()[0], nullptr,
                     nullptr);
  Frame();
  EXPECT_FALSE(gallery->IsExpanded(0));
  EXPECT_FALSE(gallery->GetPanels()[0]->bVisible);
  EXPECT_FALSE(gallery->GetMoreButtons()[0]->bVisible);
  EXPECT_EQ(gallery->GetHeaders()[0]->backShape.uCornerBitToRound, 0);
  EXPECT_EQ(RSettings::GetString(u"App", u"TemplatesExpanededCategories", u"Folded", u""), u"0");
  gallery->DeleteLater();
  MakeGallery();
  Frame();
  ASSERT_EQ(gallery->GetPanels().size(), 2u);
  EXPECT_FALSE(gallery->IsExpanded(0));
  EXPECT_FALSE(gallery->GetPanels()[0]->bVisible);
  EXPECT_TRUE(gallery->IsExpanded(1));
  EXPECT_TRUE(gallery->GetPanels()[1]->bVisible);
  RSettings::SetBool(u"App", u"TemplatesExpanededCategories", u"Folded", true);
}

// An index whose names would leave the template folder: those entries are
// skipped, an empty category vanishes, nothing is written or deleted
// outside "Templates", and stale folders go while every named template's
// folder (also beyond the first twenty) and the download folder stay.
TEST_F(TemplateGallery, AHostileIndexWritesNothingOutsideTheTemplates) {
  const std::string outside = N(RFile::GetAppDataFolder()) + "/Keep";
  RFile::CreateFolderTree(U16(outside));
  ASSERT_TRUE(TestEnv::WriteBytes(outside + "/mine.txt", "mine"));
  for (const char* folder : {"Long/L25", "Long/L3", "Long/Gone", "Old/X", ".incoming/Long/L25"})
    RFile::CreateFolderTree(Local(folder));
  ASSERT_TRUE(WriteLocal("Long/L25/L25.nodl", Map("25")));
  // The index of the last visit named them all.
  ASSERT_TRUE(WriteLocal("index.xml", Index({{"Long", Numbered("L", 25)}, {"Old", {"X"}}})));
  PutWeb("revision.txt", "3");
  PutWeb("index.xml",
         "<Templates><Category name=\"..\"><Template name=\"x\"/></Category>"
         "<Category name=\"../../Keep\"><Template name=\"x\"/></Category>"
         "<Category name=\"Empty\"/>"
         "<Category name=\"Long\"><Template name=\"../../../Keep\"/><Template name=\".hidden\"/>"
         "<Template name=\"a/b\"/><Template name=\"tab&#9;x\"/>" +
             [] {
               std::string t;
               for (const std::string& n : Numbered("L", 25)) t += "<Template name=\"" + n + "\"/>";
               return t;
             }() +
             "</Category></Templates>");
  const std::set<std::string> before = DataFiles();
  g_jobs.hold = true;
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] {
    g_jobs.RunHeld({"/revision.txt", "/index.xml"});
    return gallery->GetRevision() == 3 && !gallery->GetPanels().empty() &&
                                       gallery->GetTitles().size() == 1; }));
  Settle();
  ASSERT_EQ(gallery->GetTitles().size(), 1u);
  // The four refused names still count as entries: 16 of the first 20 are
  // tiles.
  EXPECT_EQ(gallery->GetTiles(0).size(), 16u);
  EXPECT_EQ(gallery->GetEntryCounts()[0], (std::pair<uint32_t, uint32_t>{20, 29}));
  EXPECT_EQ(gallery->GetIndex().GetRoot().GetChildCount(), 3u);  // "Empty" removed
  EXPECT_TRUE(IsFolder("Long/L25"));
  EXPECT_TRUE(Exists("Long/L25/L25.nodl"));
  EXPECT_TRUE(IsFolder("Long/L3"));
  EXPECT_FALSE(IsFolder("Long/Gone"));
  EXPECT_FALSE(IsFolder("Old"));
  EXPECT_TRUE(IsFolder(".incoming/Long/L25"));
  EXPECT_EQ(TestEnv::ReadBytes(outside + "/mine.txt"), "mine");
  // Outside "Templates" the data folder holds what it held.
  auto outsideTemplates = [](const std::set<std::string>& files) {
    std::set<std::string> out;
    const std::string templates = N(RTemplateFiles::GetLocalFolder()) + "/";
    const std::string settings = N(RFile::GetAppDataFolder()) + "/AppSettings";
    for (const std::string& f : files)
      if (f.rfind(templates, 0) != 0 && f.rfind(settings, 0) != 0) out.insert(f);
    return out;
  };
  EXPECT_EQ(outsideTemplates(DataFiles()), outsideTemplates(before));
  RFile::DeleteFolder(U16(outside));
}

// A category without a name has an empty title and keeps its templates in
// the template folder itself, fetched from the web location's top; stale
// folders beside them still go; its collapsed state is stored and read back.
TEST_F(TemplateGallery, ACategoryWithoutANameUsesTheTemplateFolderItself) {
  for (const char* folder : {"Solo", "Stale", "Named/N1", "Named/Gone"})
    RFile::CreateFolderTree(Local(folder));
  ASSERT_TRUE(WriteLocal("Solo/mine.txt", "mine"));
  RSettings::SetInt64(u"Templates", u"Revision", u"uCurrentRevision", 5);
  ASSERT_TRUE(WriteLocal("index.xml",
                         "<Templates><Category><Template name=\"Solo\"/></Category>"
                         "<Category name=\"Named\"><Template name=\"N1\"/></Category>"
                         "</Templates>"));
  PutWeb("Solo/Header.xml", Header(1));
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] { return Exists("Solo/Header.xml"); }));
  Settle();
  ASSERT_EQ(gallery->GetTitles().size(), 2u);
  EXPECT_EQ(N(gallery->GetTitles()[0]->GetText()), "");
  EXPECT_EQ(TileNames(0), std::vector<std::string>{"Solo"});
  EXPECT_EQ(TileNames(1), std::vector<std::string>{"N1"});
  EXPECT_EQ(Tile(0, "Solo")->GetLocalFolder(), Local("Solo"));
  EXPECT_EQ(Tile(1, "N1")->GetLocalFolder(), Local("Named/N1"));
  EXPECT_EQ(Sent("GET", "Solo/Header.xml"), 1u);
  EXPECT_TRUE(Exists("Solo/mine.txt"));
  EXPECT_TRUE(IsFolder("Named/N1"));
  EXPECT_FALSE(IsFolder("Stale"));
  EXPECT_FALSE(IsFolder("Named/Gone"));

  RSettings::SetBool(u"App", u"Probe", u"kept", true);
  gallery->OnCommand(RGUITemplateManager::kToggle, gallery->GetToggleButtons()[0], nullptr,
                     nullptr);
  Frame();
  EXPECT_FALSE(gallery->IsExpanded(0));
  RSettings::Save();
  RSettings::Load();
  EXPECT_FALSE(RSettings::GetBool(u"App", u"TemplatesExpanededCategories", u"", true));
  EXPECT_TRUE(RSettings::GetBool(u"App", u"Probe", u"kept", false));
}

// An information tile: its title bold and larger than the text under it,
// the link as what a press opens.
TEST_F(TemplateGallery, AnInformationTileShowsItsTitleBoldAndLarger) {
  g_jobs.hold = true;
  ASSERT_TRUE(WriteLocal("index.xml",
                         "<Templates><Category name=\"Info\"><Button title=\"Read me\" "
                         "info=\"How templates work\" link=\"https://127.0.0.1/x\" "
                         "alert=\"\"/></Category></Templates>"));
  MakeGallery();
  Frame();
  ASSERT_EQ(gallery->GetPanels().size(), 1u);
  ASSERT_EQ(gallery->GetPanels()[0]->GetChildCount(), 1);
  auto* box = static_cast<RGUIEditTextMultiline*>(gallery->GetPanels()[0]->GetChild(0));
  ASSERT_EQ(box->ctControlType, 42);
  EXPECT_EQ(N(box->GetText()), "Read me\nHow templates work");
  EXPECT_EQ(N(box->GetHiddenInfo()), "https://127.0.0.1/x");
  const int under = static_cast<int>(std::u16string(u"Read me\n").size());
  for (const int at : {0, 6}) {
    EXPECT_TRUE(box->GetBoldAt(at));
    EXPECT_FLOAT_EQ(box->GetTextHeightAt(at), DpiScaleY(25));
  }
  EXPECT_FALSE(box->GetBoldAt(under));
  EXPECT_FLOAT_EQ(box->GetTextHeightAt(under), DpiScaleY(18));
}

// A failed or broken index keeps the one in use (and its local file); a
// server error on the revision keeps asking every 15 s of the clock.
TEST_F(TemplateGallery, AFailedIndexKeepsTheOldOne) {
  const std::string old = Index({{"Kept", {"K1", "K2"}}});
  ASSERT_TRUE(WriteLocal("index.xml", old));
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    bool body;  // the size query passes, the body is what is wrong
  };
  std::vector<Case> cases = {{"404", FakeHttpAnswer::Status(404), false},
                             {"500", FakeHttpAnswer::Status(500), false},
                             {"broken", FakeHttpAnswer::Status(200, "<Templates><Category"), true}};
  PutWeb("revision.txt", "9");
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    web.Inject(std::string("HEAD ") + kBase + "index.xml", c.answer);
    if (c.body) web.Inject(std::string("GET ") + kBase + "index.xml", c.answer);
    if (gallery) gallery->DeleteLater();
    g_jobs.hold = true;
    MakeGallery();
    const size_t asked = Sent("HEAD", "index.xml");
    ASSERT_TRUE(FramesUntil([&] {
      g_jobs.RunHeld({"/revision.txt", "/index.xml"});
      return Sent("HEAD", "index.xml") > asked;
    }));
    Settle();
    EXPECT_EQ(TileNames(0), (std::vector<std::string>{"K1", "K2"}));
    EXPECT_EQ(TestEnv::ReadBytes(N(Local("index.xml"))), old);
    EXPECT_FALSE(Exists(".incoming/index.xml"));
  }
  // The revision fails with 500: asked again only after 15 s of the clock.
  g_jobs.hold = false;
  g_jobs.JoinAll();
  gallery->DeleteLater();
  web.Inject(std::string("HEAD ") + kBase + "revision.txt", FakeHttpAnswer::Status(500));
  web.Inject(std::string("HEAD ") + kBase + "revision.txt", FakeHttpAnswer::Status(500));
  MakeGallery();
  const size_t first = Sent("HEAD", "revision.txt");
  Frame();
  Settle();
  EXPECT_EQ(Sent("HEAD", "revision.txt"), first + 1);
  EXPECT_EQ(gallery->GetRevision(), 0u);
  AdvanceClock(14000);
  Settle();
  EXPECT_EQ(Sent("HEAD", "revision.txt"), first + 1);
  AdvanceClock(2000);
  Settle();
  EXPECT_EQ(Sent("HEAD", "revision.txt"), first + 2);
}

// A redirected revision and an index served slowly arrive all the same.
TEST_F(TemplateGallery, RedirectsAndSlowBodiesArrive) {
  web.Redirect(std::string(kBase) + "revision.txt", 301, web.Url("/moved/revision.txt"));
  web.Put("/moved/revision.txt", "11");
  FakeHttpAnswer slow = FakeHttpAnswer::Status(200, Index({{"Slow", {"S1", "S2", "S3"}}}));
  slow.mode = FakeHttpAnswer::Mode::kTrickle;
  slow.trickleChunk = 16;
  slow.trickleDelayMs = 1;
  web.Inject(std::string("GET ") + kBase + "index.xml", slow);
  PutWeb("index.xml", Index({{"Slow", {"S1", "S2", "S3"}}}));
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] { return gallery->GetRevision() == 11 && !gallery->GetTitles().empty() &&
                                       TileNames(0).size() == 3 && TileNames(0)[0] == "S1"; }));
}

// A tile's files by revision: an equal revision asks nothing and ends at
// step 4; a lower one fetches the header; a newer header deletes the map
// (the next pick downloads it again) and fetches the picture.
TEST_F(TemplateGallery, TilesFetchByRevision) {
  struct Case {
    const char* name;
    int64_t localRevision;
    int64_t webModified;
    bool headerAsked;
    bool mapKept;
  };
  const Case cases[] = {
      {"equal revision", 5, 200, false, true},
      {"older revision, same header", 4, 100, true, true},
      {"older revision, newer header", 4, 200, true, false},
  };
  RSettings::SetInt64(u"Templates", u"Revision", u"uCurrentRevision", 5);
  ASSERT_TRUE(WriteLocal("index.xml", Index({{"Cat", {"One"}}})));
  PutWeb("Cat/One/Preview.jpg", Jpeg(90));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RFile::CreateFolderTree(Local("Cat/One"));
    ASSERT_TRUE(WriteLocal("Cat/One/Header.xml", Header(100)));
    ASSERT_TRUE(WriteLocal("Cat/One/Preview.jpg", Jpeg(40)));
    ASSERT_TRUE(WriteLocal("Cat/One/One.nodl", Map("old")));
    ASSERT_TRUE(WriteLocal("Cat/One/revision.txt", std::to_string(c.localRevision)));
    PutWeb("Cat/One/Header.xml", Header(c.webModified));
    const size_t headers = Sent("GET", "Cat/One/Header.xml");
    const size_t pictures = Sent("GET", "Cat/One/Preview.jpg");
    if (gallery) gallery->DeleteLater();
    MakeGallery();
    // A picture fetched ends at step 3, none to fetch at step 4.
    const int last = c.mapKept ? 4 : 3;
    ASSERT_TRUE(FramesUntil([&] { return Tile(0, "One") && Tile(0, "One")->GetStep() == last; }));
    Settle();
    RGUITemplatePreview* tile = Tile(0, "One");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetStep(), last);
    EXPECT_EQ(Sent("GET", "Cat/One/Header.xml") - headers, c.headerAsked ? 1u : 0u);
    EXPECT_EQ(Sent("GET", "Cat/One/Preview.jpg") - pictures, c.mapKept ? 0u : 1u);
    EXPECT_EQ(Exists("Cat/One/One.nodl"), c.mapKept);
    EXPECT_EQ(tile->IsLocalMapValid(), c.mapKept);
    EXPECT_EQ(TestEnv::ReadBytes(N(Local("Cat/One/revision.txt"))), "5");
    EXPECT_EQ(tile->GetHeader().GetRoot().GetAttributeInt64(u"tModificationTime", 0),
              c.headerAsked ? c.webModified : 100);
    EXPECT_EQ(TestEnv::ReadBytes(N(Local("Cat/One/Preview.jpg"))) == Jpeg(90), !c.mapKept);
  }
}

// Picking a tile posts its local map path; a missing map is downloaded
// (resumed from a partial file by a range), checked and placed; a broken
// or dropped map keeps the working copy and says "Check connection".
TEST_F(TemplateGallery, PickingDownloadsTheMapIntoTheIncomingFolderFirst) {
  ASSERT_TRUE(WriteLocal("index.xml", Index({{"Cat", {"Two Words"}}})));
  RFile::CreateFolderTree(Local("Cat/Two Words"));
  ASSERT_TRUE(WriteLocal("Cat/Two Words/Header.xml", Header(1)));
  ASSERT_TRUE(WriteLocal("Cat/Two Words/Preview.jpg", Jpeg(60)));
  const std::string map = Map(std::string(3000, 'm'));
  const std::string webMap = std::string(kBase) + "Cat/Two%20Words/Two%20Words.nodl";
  web.Put(std::string(kBase) + "Cat/Two Words/Two Words.nodl", map);
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] { return Tile(0, "Two Words") && Tile(0, "Two Words")->GetStep() == 4; }));
  RGUITemplatePreview* tile = Tile(0, "Two Words");
  const std::u16string path = Local("Cat/Two Words/Two Words.nodl");

  // A partial download waits in the incoming folder: it is continued.
  RFile::CreateFolderTree(Local(".incoming/Cat/Two Words"));
  ASSERT_TRUE(WriteLocal(".incoming/Cat/Two Words/Two Words.nodl", map.substr(0, 1000)));
  tile->OnCommand(RGUITemplatePreview::kMenuDownload, nullptr, nullptr, nullptr);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(picks->ids, std::vector<int>{-96});
  EXPECT_EQ(picks->texts[0], path);
  EXPECT_FALSE(tile->bEnabled);
  ASSERT_TRUE(FramesUntil([&] { return tile->bEnabled; }));
  EXPECT_TRUE(TestEnv::ReadBytes(N(path)) == map);
  EXPECT_TRUE(tile->IsLocalMapValid());
  const auto gets = web.Sent("GET", std::string(kBase) + "Cat/Two Words/Two Words.nodl");
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0].Header("range"), "bytes=1000-" + std::to_string(map.size() - 1));
  (void)webMap;

  // A double click on a valid map posts the activation id.
  tile->OnCommand(RGUITemplatePreview::kMenuCreate, nullptr, nullptr, nullptr);
  RInput::DeliverQueuedMessages();
  ASSERT_EQ(picks->ids.back(), -97);
  EXPECT_EQ(picks->texts.back(), path);

  // "Remove" deletes only the map; the menu then offers "Download".
  tile->OnCommand(RGUITemplatePreview::kMenuButton, nullptr, nullptr, nullptr);
  RGUIContextMenu* menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 2);
  EXPECT_EQ(MenuPeek::Item(menu, 0).iCommand, RGUITemplatePreview::kMenuCreate);
  EXPECT_EQ(MenuPeek::Item(menu, 1).iCommand, RGUITemplatePreview::kMenuRemove);
  menu->Close(false);
  tile->OnCommand(RGUITemplatePreview::kMenuRemove, nullptr, nullptr, nullptr);
  EXPECT_FALSE(RFile::FileExists(path));
  EXPECT_TRUE(Exists("Cat/Two Words/Header.xml"));
  EXPECT_TRUE(Exists("Cat/Two Words/Preview.jpg"));
  EXPECT_TRUE(Exists("Cat/Two Words/revision.txt"));
  tile->OnCommand(RGUITemplatePreview::kMenuButton, nullptr, nullptr, nullptr);
  menu = RGUIContextMenu::GetOpenContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->GetMenuItemCount(), 1);
  EXPECT_EQ(MenuPeek::Item(menu, 0).iCommand, RGUITemplatePreview::kMenuDownload);
  menu->Close(false);

  // A body dropped midway is continued from where it broke; a broken,
  // missing or refused map keeps the working copy, and the tile says so.
  FakeHttpAnswer dropped = FakeHttpAnswer::Status(200, map);
  dropped.mode = FakeHttpAnswer::Mode::kCloseAfter;
  dropped.closeAfterBytes = 500;
  // The size query's answer (null: the file's) and the bodies' answers.
  struct Case {
    const char* name;
    std::optional<FakeHttpAnswer> head;
    std::vector<FakeHttpAnswer> gets;
    bool placed;
  };
  const FakeHttpAnswer junk = FakeHttpAnswer::Status(200, "junk bytes");
  const std::vector<Case> cases = {{"not an archive", junk, {junk}, false},
                                   {"dropped twice", std::nullopt, {dropped, dropped}, true},
                                   {"missing", FakeHttpAnswer::Status(404), {}, false},
                                   {"server error", FakeHttpAnswer::Status(500), {}, false}};
  const std::string webPath = std::string(kBase) + "Cat/Two Words/Two Words.nodl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The working copy is not a map yet: a pick downloads one.
    ASSERT_TRUE(TestEnv::WriteBytes(N(path), "not a map yet"));
    const std::string keep = TestEnv::ReadBytes(N(path));
    if (c.head) web.Inject("HEAD " + webPath, *c.head);
    for (const FakeHttpAnswer& get : c.gets) web.Inject("GET " + webPath, get);
    tile->OnCommand(RGUITemplatePreview::kMenuDownload, nullptr, nullptr, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return tile->bEnabled; }));
    EXPECT_TRUE(TestEnv::ReadBytes(N(path)) == (c.placed ? map : keep));
    EXPECT_EQ(tile->ShowsCautionIcon(), !c.placed);
    EXPECT_EQ(tile->GetFailTime() != 0, !c.placed);
    EXPECT_FALSE(Exists(".incoming/Cat/Two Words/Two Words.nodl"));
  }
}

// A failed picture is retried after 11 to 15 s of the clock, and only
// after the online probe answered, which runs as a job off this thread.
TEST_F(TemplateGallery, RetriesWaitForTheClockAndAskTheProbeOffTheMainThread) {
  ASSERT_TRUE(WriteLocal("index.xml", Index({{"Cat", {"Pic"}}})));
  RSettings::SetInt64(u"Templates", u"Revision", u"uCurrentRevision", 2);
  PutWeb("Cat/Pic/Header.xml", Header(10));
  web.Inject(std::string("HEAD ") + kBase + "Cat/Pic/Preview.jpg", FakeHttpAnswer::Status(500));
  MakeGallery();
  ASSERT_TRUE(FramesUntil([&] { return Tile(0, "Pic") && Tile(0, "Pic")->GetFailTime() != 0; }));
  Settle();
  RGUITemplatePreview* tile = Tile(0, "Pic");
  EXPECT_EQ(tile->GetStep(), 1);
  EXPECT_TRUE(tile->ShowsCautionIcon());
  EXPECT_EQ(Sent("HEAD", "Cat/Pic/Preview.jpg"), 1u);
  PutWeb("Cat/Pic/Preview.jpg", Jpeg(120));
  g_jobs.hold = true;
  AdvanceClock(10999);
  Frame();
  EXPECT_FALSE(tile->IsProbing());
  AdvanceClock(4002);
  const size_t probes = web.Sent("GET", "/probe").size() + web.Sent("HEAD", "/probe").size();
  const size_t connections = web.server.ConnectionCount();
  Frame();
  // The probe waits as a job: this thread made no connection.
  EXPECT_TRUE(tile->IsProbing());
  EXPECT_EQ(web.server.ConnectionCount(), connections);
  Frame();
  {
    // The probe; the gallery's own revision request may wait beside it.
    std::lock_guard<std::mutex> lock(g_jobs.mutex);
    EXPECT_EQ(std::count_if(g_jobs.held.begin(), g_jobs.held.end(),
                            [](const HeldJob& job) { return !job.download; }),
              1);
  }
  g_jobs.hold = false;
  g_jobs.RunHeld();
  ASSERT_TRUE(FramesUntil([&] { return tile->GetStep() == 3; }));
  (void)probes;
  EXPECT_GT(web.server.ConnectionCount(), connections);
  EXPECT_EQ(Sent("GET", "Cat/Pic/Preview.jpg"), 1u);
  EXPECT_FALSE(tile->ShowsCautionIcon());
  EXPECT_EQ(tile->GetFailTime(), 0u);
}

}  // namespace
