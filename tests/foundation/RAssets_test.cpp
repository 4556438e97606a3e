// The embedded asset table and RFile's asset readers, on the real pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RAssetRegistry.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "support/ScopedAssetTable.h"
#include "support/TestEnv.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace {

#ifdef TARLEN_ASSETS_STRICT
// Decides what a missing asset means: with TARLEN_ASSETS_STRICT it fails the test, otherwise
// REQUIRE_EMBEDDED skips and the content test only counts it.
constexpr bool kStrict = true;
#else
constexpr bool kStrict = false;
#endif

using Bytes = std::string;

std::string U8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// The bytes embedded for a resource id; false when the build has none.
bool ResourceBytes(int32_t id, Bytes& bytes) {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  // GetResourceId answers 0 for a name it does not know, so 0 is turned away here. On failure
  // bytes keeps what it held.
  if (id == 0 || !RAssetRegistry::FindResource(id, data, size)) return false;
  bytes.assign(reinterpret_cast<const char*>(data), size);
  return true;
}

// Goes from name to id to bytes. An unknown name and a registered name without data both give
// false, so a caller cannot tell the two apart. The name must come without its extension.
bool NameBytes(const std::u16string& name, Bytes& bytes) {
  return ResourceBytes(RAssetRegistry::GetResourceId(name), bytes);
}

// Files whose content comes with the map documents, and the one preview
// no theme uses.
bool IsPending(const std::u16string& file) {
  // Files matched here are passed over by the content test even in a strict build.
  return RStringUtils::StartsWith(file, u"Templates/Simple/") || file == u"Themes/Nautical.png";
}

// While content is still being produced a missing asset skips its check.
#define REQUIRE_EMBEDDED(name, bytes)                                          \
  do {                                                                         \
    if (!NameBytes(name, bytes)) {                                             \
      if (kStrict) FAIL() << U8(name) << " is not embedded";                   \
      GTEST_SKIP() << U8(name) << " is not produced yet";                      \
    }                                                                          \
  } while (0)

std::u16string Extension(const std::u16string& file) {
  // Without a dot, rfind gives npos and npos + 1 wraps to 0, so the whole name comes back.
  // CheckContent then reports it as an unexpected kind.
  return file.substr(file.rfind(u'.') + 1);
}

struct Image {
  int width = 0, height = 0;
};

// Asks for four channels whatever the file holds, because only success and the pixel size matter
// here. A failed decode yields null, which stbi_image_free accepts, so one call covers both
// outcomes.
bool DecodeImage(const Bytes& bytes, Image& image) {
  int channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &image.width, &image.height,
                            &channels, 4);
  stbi_image_free(pixels);
  return pixels && image.width > 0 && image.height > 0;
}

// An XML table parses (declaration required where one is written) and writes
// back byte for byte: the files are in the program's own text form.
void CheckXml(const std::u16string& file, const Bytes& bytes) {
  // rfind with position 0 is a prefix test. The flag goes to both Parse and Write, so a file
  // without a declaration is not expected to gain one when written back.
  bool declared = bytes.rfind("<?xml", 0) == 0;
  std::u16string text = RStringUtils::ToUTF16(bytes);
  RXMLDocument document;
  // An ASSERT in a void helper leaves only the helper. The loop that called it goes on with the
  // next file.
  ASSERT_TRUE(document.Parse(text, nullptr, declared, true)) << U8(file);
  std::u16string written;
  ASSERT_TRUE(document.Write(written, nullptr, declared, true, u"", true));
  EXPECT_EQ(RStringUtils::ToUTF8(written), bytes) << U8(file) << " is not in the written form";
}

// Checks that bytes are a sound file of the kind the extension names.
void CheckContent(const std::u16string& file, const Bytes& bytes) {
  // The failures below do not all name the file themselves; the trace adds it to each of them.
  SCOPED_TRACE(U8(file));
  ASSERT_FALSE(bytes.empty());
  std::u16string ext = Extension(file);
  if (ext == u"png" || ext == u"jpg") {
    if (ext == u"png") {
      // The PNG signature holds both a CR LF pair and a lone LF, so a pack whose line ends were
      // converted is caught here.
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n"));
    }
    Image image;
    // A jpg has no signature check of its own; decoding is its whole test.
    EXPECT_TRUE(DecodeImage(bytes, image)) << stbi_failure_reason();
  } else if (ext == u"ttf" || ext == u"otf") {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    stbtt_fontinfo font;
    // Gives 0 for a plain single font and -1 for data that is no font, so InitFont is not reached
    // with a negative offset.
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    ASSERT_GE(offset, 0);
    ASSERT_NE(stbtt_InitFont(&font, data, offset), 0);
    EXPECT_GT(font.numGlyphs, 1);
  } else if (ext == u"xml") {
    CheckXml(file, bytes);
  } else if (ext == u"xcf") {
    EXPECT_EQ(bytes.rfind("gimp xcf ", 0), 0u);
  } else if (ext == u"js") {
    // The version text may stand anywhere in the script. Embedding another release of the library
    // means changing this string too.
    EXPECT_NE(bytes.find("svg-pan-zoom v3.6.0"), std::string::npos);
  } else if (ext == u"nodl") {
    // The length is given outright, so exactly the six signature bytes of a 7z archive are
    // compared with the start of the file.
    EXPECT_EQ(bytes.rfind(std::string("7z\xbc\xaf\x27\x1c", 6), 0), 0u);
  } else {
    ADD_FAILURE() << "unexpected kind of asset";
  }
}

// The eight names registered twice: the earlier file keeps its resource.
struct Shadowed {
  // Resource of the earlier file. No name leads to it any more; it is reached only through
  // FindResource.
  int32_t hiddenId;
  const char16_t* name;
  // What the name resolves to now, the resource of the later file.
  int32_t id;
  const char16_t* file;
};
// In each row the hidden id is one below the visible one: GotaRegular gives 1019, while 1018 stays
// behind it. The id count in the first test depends on this table being complete.
const Shadowed kShadowed[] = {
    {1001, u"App/CopyrightText", 1002, u"App/CopyrightText.xcf"},
    {1016, u"Fonts/FNT/GotaLightRegular", 1017, u"Fonts/FNT/GotaLightRegular.ttf"},
    {1018, u"Fonts/FNT/GotaRegular", 1019, u"Fonts/FNT/GotaRegular.ttf"},
    {1022, u"Fonts/FNT/KaushanScriptRegular", 1023, u"Fonts/FNT/KaushanScriptRegular.ttf"},
    {1042, u"Fonts/FNT/PecitaRegular", 1043, u"Fonts/FNT/PecitaRegular.ttf"},
    {1065, u"Fonts/FNT/SofiaRegular", 1066, u"Fonts/FNT/SofiaRegular.ttf"},
    {1068, u"Fonts/FNT/SpinCycle3DRegular", 1069, u"Fonts/FNT/SpinCycle3DRegular.ttf"},
    {1070, u"Fonts/FNT/SpinCycleRegular", 1071, u"Fonts/FNT/SpinCycleRegular.ttf"},
};

// EXPECT is used because ASSERT cannot return from a function with a result. If the call fails,
// the failure is recorded and the callers go on with whatever was listed.
std::vector<std::u16string> FileList() {
  std::vector<std::u16string> files;
  EXPECT_TRUE(RFile::GetAssetFileList(files));
  return files;
}

}  // namespace

TEST(RAssetRegistry, HoldsFourHundredNinetyTwoNamesOverIdsOneThousandToFourteenNinetyNine) {
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"App/CopyrightText"), 1002);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"App/AppBar"), 1000);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"Icons/Lang/FontPreview"), 1239);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"Templates/index"), 1442);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"Templates/Simple/Tron Green/Tron Green"), 1463);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"Web/svg_pan_zoom"), 1494);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"XML/PageSizes"), 1497);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"GUI/Buttons/Default/Up"), 1499);
  // Lookup is exact: an added extension, another letter case and the empty name each give 0.
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"App/CopyrightText.xcf"), 0);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u"app/copyrighttext"), 0);
  EXPECT_EQ(RAssetRegistry::GetResourceId(u""), 0);

  const auto& names = RAssetRegistry::GetFileNames();
  ASSERT_EQ(names.size(), 492u);
  std::set<int32_t> ids;
  for (const auto& [name, file] : names) {
    EXPECT_EQ(RFile::RemoveExtension(file), name);
    // The set drops duplicates, so two names sharing an id would make the count below fall short
    // of 500.
    ids.insert(RAssetRegistry::GetResourceId(name));
  }
  for (const Shadowed& s : kShadowed) {
    EXPECT_EQ(RAssetRegistry::GetResourceId(s.name), s.id);
    EXPECT_EQ(names.at(s.name), s.file);
    // insert reports true only for a new value, which shows that no name leads to the hidden id.
    EXPECT_TRUE(ids.insert(s.hiddenId).second) << s.hiddenId;
  }
  // 492 names plus the 8 files no name reaches: ids 1000..1499, all used.
  ASSERT_EQ(ids.size(), 500u);
  // 500 distinct ids between 1000 and 1499 leave no gap, since 1499 - 1000 + 1 = 500.
  EXPECT_EQ(*ids.begin(), 1000);
  EXPECT_EQ(*ids.rbegin(), 1499);
}

TEST(RAssetRegistry, ResourceBytesAreFoundByIdOnly) {
  Bytes bytes;
  ASSERT_TRUE(ResourceBytes(1497, bytes));
  EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
  const uint8_t* data = nullptr;
  // A marker value: the three failing lookups must leave size alone, which the last line checks.
  uint64_t size = 7;
  EXPECT_FALSE(RAssetRegistry::FindResource(999, data, size));
  EXPECT_FALSE(RAssetRegistry::FindResource(1500, data, size));
  // This id lies inside the registered range, yet it fails like the ids outside it because it has
  // no bytes.
  EXPECT_FALSE(RAssetRegistry::FindResource(1476, data, size));  // a preview no theme uses, pending
  EXPECT_EQ(size, 7u);
}

TEST(RFileAssets, RemoveExtensionCutsAtTheLastDotOfTheWholePath) {
  // A path without a dot gives the empty string, not the path itself. A dot in a folder name
  // counts too, so "dir.d/file" is cut to "dir".
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Icons/Simple/64x64/Star.png", u"Icons/Simple/64x64/Star"},
      {u"a.b.c", u"a.b"},
      {u"dir.d/file", u"dir"},
      {u"Icons/Simple/64x64/Star", u""},
      {u".png", u""},
      {u"", u""},
      {u"x.", u"x"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(RFile::RemoveExtension(path), expected);
}

TEST(RFileAssets, ExistenceNeedsAnExtensionAndEmbeddedBytes) {
  // With no dot the name is cut to nothing, and the registry knows no empty name.
  EXPECT_FALSE(RFile::AssetExists(u"XML/Lang"));
  EXPECT_TRUE(RFile::AssetExists(u"XML/Lang.xml"));
  EXPECT_TRUE(RFile::AssetExists(u"XML/Lang.whatever"));  // any extension finds the name
  EXPECT_TRUE(RFile::AssetExists(u"XML/Lang.xml"));       // cached answer
  EXPECT_FALSE(RFile::AssetExists(u"XML/lang.xml"));
  EXPECT_FALSE(RFile::AssetExists(u"Themes/Nautical.png"));  // registered, no bytes yet
  EXPECT_FALSE(RFile::AssetExists(u"No/Such.png"));
  EXPECT_FALSE(RFile::AssetExists(u""));
  // The PNG and JPG forms only settle which extension is put on, and the lookup drops it again. So
  // an XML table answers true here.
  EXPECT_TRUE(RFile::AssetExistsAsPNG(u"XML/Lang"));
  // Neither the old extension nor the part from the question mark on hinders the lookup.
  EXPECT_TRUE(RFile::AssetExistsAsJPG(u"XML/Lang.xml?x=1"));
  EXPECT_FALSE(RFile::AssetExistsAsPNG(u"Themes/Nautical"));
}

TEST(RFileAssets, ExistenceOfIconsByChangedExtension) {
  Bytes bytes;
  // The macro returns from the test when the asset is missing, so it can stand only in a void
  // function. The bytes are not used further here.
  REQUIRE_EMBEDDED(u"Icons/Simple/64x64/Star", bytes);
  EXPECT_FALSE(RFile::AssetExists(u"Icons/Simple/64x64/Star"));
  EXPECT_TRUE(RFile::AssetExists(u"Icons/Simple/64x64/Star.png"));
  EXPECT_TRUE(RFile::AssetExists(u"Icons/Simple/64x64/Star.jpg"));
  EXPECT_TRUE(RFile::AssetExistsAsPNG(u"Icons/Simple/64x64/Star"));
  // Asked for only now, so a build that has Star but not CautionGrey still runs the checks above
  // before it skips.
  REQUIRE_EMBEDDED(u"Icons/Colored/CautionGrey", bytes);
  EXPECT_TRUE(RFile::AssetExistsAsJPG(u"Icons/Colored/CautionGrey?Diffuse=0xFFFFFFFF"));
}

TEST(RFileAssets, ReadAssetDataAssumesPngAndCopiesTheBytes) {
  Bytes expected;
  REQUIRE_EMBEDDED(u"Icons/Simple/64x64/Star", expected);
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  ASSERT_TRUE(RFile::ReadAssetData(u"Icons/Simple/64x64/Star", data, size));
  ASSERT_EQ(size, expected.size());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole picture.
  EXPECT_TRUE(Bytes(reinterpret_cast<char*>(data.get()), size) == expected);
  EXPECT_NE(static_cast<const void*>(data.get()), static_cast<const void*>(expected.data()));
}

TEST(RFileAssets, ReadersLeaveTheirOutputsOnFailure) {
  // 42 and 5 are markers. The two failures below differ: one name is unknown, the other is
  // registered but has no bytes.
  std::unique_ptr<uint8_t[]> data(new uint8_t[1]{42});
  uint64_t size = 5;
  EXPECT_FALSE(RFile::ReadAssetData(u"No/Such", data, size));
  EXPECT_FALSE(RFile::ReadAssetData(u"Themes/Nautical", data, size));
  EXPECT_EQ(data[0], 42);
  EXPECT_EQ(size, 5u);

  std::string narrow = "keep";
  // ReadAssetData finds this same path because it supplies an extension; the text readers do not,
  // so they fail.
  EXPECT_FALSE(RFile::ReadAssetString(u"XML/Lang", narrow));  // no extension, no ".png"
  EXPECT_FALSE(RFile::ReadAssetString(u"Themes/Nautical.png", narrow));
  EXPECT_EQ(narrow, "keep");
  std::u16string wide = u"keep";
  EXPECT_FALSE(RFile::ReadAssetText(u"XML/Lang", wide));
  EXPECT_FALSE(RFile::ReadAssetBase64(u"No/Such.png", wide));
  EXPECT_EQ(wide, u"keep");
}

TEST(RFileAssets, TextReadersGiveTheFileBytes) {
  Bytes expected;
  ASSERT_TRUE(NameBytes(u"XML/Lang", expected));
  // The old content must be replaced, not added to.
  std::string narrow = "old";
  ASSERT_TRUE(RFile::ReadAssetString(u"XML/Lang.xml", narrow));
  EXPECT_EQ(narrow, expected);
  std::u16string wide;
  ASSERT_TRUE(RFile::ReadAssetText(u"XML/Lang.xml", wide));
  EXPECT_EQ(wide, RStringUtils::ToUTF16(expected));
  // A word with non-ASCII letters shows that the bytes were read as UTF-8 and not widened one by
  // one.
  EXPECT_NE(wide.find(u"Čeština"), std::u16string::npos);

  // ReadAssetData appends ".png" only to find the name: XML/Lang reads the table.
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  ASSERT_TRUE(RFile::ReadAssetData(u"XML/Lang", data, size));
  EXPECT_EQ(size, expected.size());

  // Unlike the text readers, this one appends: the ">" put in first must still lead the result,
  // and substr(1) takes it off before decoding.
  std::u16string base64 = u">";
  ASSERT_TRUE(RFile::ReadAssetBase64(u"XML/PageSizes.xml", base64));
  std::string encoded = RStringUtils::ToUTF8(base64.substr(1)), decoded;
  RStringUtils::Base64Decode(encoded, decoded);
  Bytes pageSizes;
  ASSERT_TRUE(NameBytes(u"XML/PageSizes", pageSizes));
  EXPECT_EQ(base64[0], u'>');
  EXPECT_EQ(decoded, pageSizes);
}

TEST(RFileAssets, LaterRegistrationWinsForTheFontsRegisteredTwice) {
  Bytes ttf;
  REQUIRE_EMBEDDED(u"Fonts/FNT/GotaRegular", ttf);
  // Overwrites the bytes found by name with those of id 1019, so the comparison below rests on the
  // id of the later file.
  ASSERT_TRUE(ResourceBytes(1019, ttf));
  std::unique_ptr<uint8_t[]> data;
  uint64_t size = 0;
  // Asking for .otf still gives the .ttf bytes, since the extension plays no part in the lookup.
  ASSERT_TRUE(RFile::ReadAssetData(u"Fonts/FNT/GotaRegular.otf", data, size));
  EXPECT_TRUE(Bytes(reinterpret_cast<char*>(data.get()), size) == ttf);

  std::vector<std::u16string> files = FileList();
  std::set<std::u16string> listed(files.begin(), files.end());
  EXPECT_TRUE(listed.count(u"Fonts/FNT/GotaRegular.ttf"));
  EXPECT_FALSE(listed.count(u"Fonts/FNT/GotaRegular.otf"));
}

TEST(RFileAssets, FileListIsInNameOrder) {
  // The stale entry must be gone afterwards; if the list were appended to, the count would be 493.
  std::vector<std::u16string> files = {u"stale"};
  ASSERT_TRUE(RFile::GetAssetFileList(files));
  ASSERT_EQ(files.size(), 492u);
  for (size_t i = 1; i < files.size(); ++i) {
    // Strictly less also rules out duplicates. The extensions must come off first: "A/B" sorts
    // before "A/B C", but "A/B C.png" sorts before "A/B.png", because a space is less than a dot.
    EXPECT_LT(RFile::RemoveExtension(files[i - 1]), RFile::RemoveExtension(files[i]));
  }
  // A name registered twice is listed once, with the file of the later registration.
  EXPECT_EQ(std::count(files.begin(), files.end(), u"App/CopyrightText.xcf"), 1);
  EXPECT_EQ(std::count(files.begin(), files.end(), u"App/CopyrightText.png"), 0);
}

TEST(RFileAssets, ExtractsOneAssetOrAWholeFolder) {
  std::u16string dir = RStringUtils::ToUTF16(TestEnv::MakeTempDir("extract")) + u"/out";
  std::string dir8 = RStringUtils::ToUTF8(dir);
  Bytes lang, pageSizes;
  ASSERT_TRUE(NameBytes(u"XML/Lang", lang));
  ASSERT_TRUE(NameBytes(u"XML/PageSizes", pageSizes));

  ASSERT_TRUE(RFile::ExtractAsset(u"XML/PageSizes.xml", dir, false));  // creates the folder
  // The asset's own folder is dropped: XML/PageSizes.xml lands directly in the target folder.
  EXPECT_EQ(TestEnv::ReadBytes(dir8 + "/PageSizes.xml"), pageSizes);

  // Existing files stay unless overwrite is asked for.
  ASSERT_TRUE(TestEnv::WriteBytes(dir8 + "/Lang.xml", "mine"));
  // Skipping the existing Lang.xml counts as success and does not stop the others, as
  // ColorSchemaList.xml shows.
  ASSERT_TRUE(RFile::ExtractAsset(u"XML", dir, false));
  EXPECT_EQ(TestEnv::ReadBytes(dir8 + "/Lang.xml"), "mine");
  EXPECT_EQ(TestEnv::ReadBytes(dir8 + "/ColorSchemaList.xml").size() > 0, true);
  ASSERT_TRUE(RFile::ExtractAsset(u"XML/Lang.xml", dir, false));
  EXPECT_EQ(TestEnv::ReadBytes(dir8 + "/Lang.xml"), "mine");
  ASSERT_TRUE(RFile::ExtractAsset(u"XML", dir, true));
  EXPECT_EQ(TestEnv::ReadBytes(dir8 + "/Lang.xml"), lang);

  // A folder name matches whole folders only; nothing is written for "XM".
  std::u16string other = dir + u"/other";
  // A name that matches nothing is still a success.
  ASSERT_TRUE(RFile::ExtractAsset(u"XM", other, false));
  std::vector<std::u16string> written;
  RFile::ListFolder(other, written, true, true, true);
  EXPECT_TRUE(written.empty());
}

TEST(RFileAssets, ExtractFailsWhenAFileCannotBeWrittenOrRead) {
  std::string base = TestEnv::MakeTempDir("extract-fail");
  ASSERT_TRUE(TestEnv::WriteBytes(base + "/file", "x"));
  // A path below a regular file can never become a folder, so writing fails whatever rights the
  // test runs with.
  std::u16string underFile = RStringUtils::ToUTF16(base + "/file/sub");
  EXPECT_FALSE(RFile::ExtractAsset(u"XML", underFile, false));
  EXPECT_FALSE(RFile::ExtractAsset(u"XML/Lang.xml", underFile, false));
  EXPECT_FALSE(RFile::ExtractAsset(u"Themes/Nautical.png", RStringUtils::ToUTF16(base), false));

  // An asset that cannot be read never costs the file it would replace.
  ASSERT_TRUE(TestEnv::WriteBytes(base + "/Nautical.png", "mine"));
  // With overwrite on, the asset must be read before the old file is touched, or "mine" would be
  // lost.
  EXPECT_FALSE(RFile::ExtractAsset(u"Themes/Nautical.png", RStringUtils::ToUTF16(base), true));
  EXPECT_EQ(TestEnv::ReadBytes(base + "/Nautical.png"), "mine");
}

TEST(RAssetContent, EveryEmbeddedFileIsSoundForItsKind) {
  int notYet = 0;
  for (const std::u16string& file : FileList()) {
    Bytes bytes;
    if (!NameBytes(RFile::RemoveExtension(file), bytes)) {
      // Checked before the strict flag, so pending files are neither failures nor part of the
      // count.
      if (IsPending(file)) continue;
      // ADD_FAILURE lets the loop go on, so one run names all the missing files.
      if (kStrict) ADD_FAILURE() << U8(file) << " is not embedded";
      ++notYet;
      continue;
    }
    CheckContent(file, bytes);
  }
  // FileList does not show these files, so they are fetched by id. One without bytes is passed
  // over, even in a strict build.
  for (const Shadowed& s : kShadowed) {
    Bytes bytes;
    if (!ResourceBytes(s.hiddenId, bytes)) continue;
    std::u16string file = s.name;
    // The table holds only the later file's extension, so that of the hidden one is added here:
    // .png for 1001, .otf for the other seven.
    file += s.hiddenId == 1001 ? u".png" : u".otf";
    CheckContent(file, bytes);
  }
  if (notYet) std::printf("[  NOTE    ] %d asset files are not produced yet\n", notYet);
}

TEST(RAssetContent, IconAndLanguagePicturesHaveTheirPixelSizes) {
  const struct {
    const char16_t* folder;
    int width, height;
  } kSizes[] = {
      {u"Icons/Simple/64x64/", 64, 64},
      {u"Icons/Simple/32x32/", 32, 32},
      {u"Icons/Lang/black/", 300, 64},
      {u"Icons/Lang/white/", 300, 64},
  };
  for (const std::u16string& file : FileList()) {
    for (const auto& expected : kSizes) {
      Bytes bytes;
      // The folder is tested first, so bytes are copied only for files that belong to it. Files
      // not embedded are passed over without a word.
      if (!RStringUtils::StartsWith(file, expected.folder) ||
          !NameBytes(RFile::RemoveExtension(file), bytes)) {
        continue;
      }
      Image image;
      // A picture that cannot be decoded ends the test, while a wrong size is recorded and the
      // loop goes on.
      ASSERT_TRUE(DecodeImage(bytes, image)) << U8(file);
      EXPECT_EQ(image.width, expected.width) << U8(file);
      EXPECT_EQ(image.height, expected.height) << U8(file);
    }
  }
}

TEST(RAssetContent, TablesHoldTheirRows) {
  const struct {
    const char16_t* file;
    const char16_t* root;
    uint32_t children;
    // The sum over all children: 18 * 7 = 126 for the colour schemas. Only the total is compared,
    // not how the rows are spread.
    uint32_t grandChildren;
  } kTables[] = {
      {u"XML/ColorSchemaList.xml", u"Content", 18, 18 * 7},
      {u"XML/PageSizes.xml", u"PageSizes", 9, 65},
      {u"Templates/index.xml", u"Templates", 1, 9},
  };
  for (const auto& table : kTables) {
    std::u16string text;
    ASSERT_TRUE(RFile::ReadAssetText(table.file, text));
    RXMLDocument document;
    // Here a declaration is not required, unlike in CheckXml; this test looks only at the tree.
    ASSERT_TRUE(document.Parse(text, nullptr, false, true));
    const RXMLTag& root = document.GetRoot();
    EXPECT_EQ(root.GetName(), table.root);
    ASSERT_EQ(root.GetChildCount(), table.children);
    uint32_t grandChildren = 0;
    for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
      grandChildren += root.GetChildAt(i)->GetChildCount();
    }
    EXPECT_EQ(grandChildren, table.grandChildren) << U8(table.file);
  }
}

namespace {

// The pack's bytes, in id order, as copies.
std::vector<std::vector<uint8_t>> CopyEveryResource() {
  // Walks the names, so the order is the same on each call and two results can be compared
  // directly.
  std::vector<std::vector<uint8_t>> copies;
  for (const auto& [name, fileName] : RAssetRegistry::GetFileNames()) {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!RAssetRegistry::FindResource(RAssetRegistry::GetResourceId(name), data, size)) continue;
    // Real copies are needed: pointers into the pack would show the same memory before and after a
    // release.
    copies.emplace_back(data, data + size);
  }
  return copies;
}

TEST(RAssetRegistry, LettingGoOfReadPagesKeepsEveryByte) {
  const std::vector<std::vector<uint8_t>> before = CopyEveryResource();
  // With no resources the comparisons below would hold without proving anything.
  ASSERT_FALSE(before.empty());
  // The pack lies in the program's read-only data: its pages go and come
  // back unchanged, as often as asked.
  EXPECT_TRUE(RAssetRegistry::ReleaseReadPages());
  // Copying reads the whole content again, so the second release has pages to let go of once more.
  EXPECT_EQ(CopyEveryResource(), before);
  EXPECT_TRUE(RAssetRegistry::ReleaseReadPages());
  EXPECT_EQ(CopyEveryResource(), before);
}

TEST(RAssetRegistry, ATableOutsideAReadOnlyFileMappingIsLeftAlone) {
  const ScopedAssetTable pack;
  const std::vector<RAssetRegistry::Entry> packEntries = pack.Entries();
  // Heap memory, and heap memory beside the pack: releasing either would
  // zero live bytes.
  std::vector<uint8_t> heap(3 * 4096 + 17);
  // The pattern is zero at only one byte in 256, so a zeroed page cannot pass for the original.
  for (size_t i = 0; i < heap.size(); ++i) heap[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> expected = heap;
  const RAssetRegistry::Entry alone = {900001, u"Test/Heap", u"Test/Heap.bin", heap.data(),
                                       heap.size()};
  std::vector<RAssetRegistry::Entry> mixed = {alone};
  for (const RAssetRegistry::Entry& entry : packEntries) {
    // One pack entry with real bytes is enough to make the mixed table.
    if (entry.data && entry.size > 0) {
      mixed.push_back(entry);
      break;
    }
  }
  // The first table has one entry and the second has the heap block beside a pack resource; the
  // size printed on failure tells which it was.
  for (const auto& table : {std::vector<RAssetRegistry::Entry>{alone}, mixed}) {
    ASSERT_TRUE(ScopedAssetTable::Install(table));
    // A single entry outside the pack makes the call answer false for the whole table, even with a
    // pack entry in it.
    EXPECT_FALSE(RAssetRegistry::ReleaseReadPages()) << table.size();
    EXPECT_EQ(heap, expected) << table.size();
  }
}

}  // namespace
