// Targets over the colour schema readers: a palette list file (the user's
// list is written by other installations and edited by hand) and a node's
// "colorSchema" tag from a map's Content.xml.
#include "foundation/RFile.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "fuzz/FuzzTarget.h"
#include "styles/RColorSchemaList.h"
#include "vevomap/document/RColorSchema.h"

namespace {

// Both targets below share this vocabulary. Attribute tokens start with a space so that they can
// land inside an open tag. The closing std::string(1, '\0') gives a one-byte token, where a plain
// "\0" literal would convert to an empty string.
std::vector<std::string> SchemaTokens() {
  return {"<",  ">",  "</", "/>", "=",  "\"", " ",  ";",  ":",  "#",  ",",  "&amp;", "&#59;",
          "<ColorGroup/>", "<Palette name=\"p\">", "</Palette>",
          "<ColorGroup cColorBackground=\"1,2,3,4\" cColorFrame=\"5,6,7,8\"/>",
          " cThemeBackColors=\"Pastel:#302AB9FE\"", "Pastel:#112233", ":#", "#GG", "99999",
          "-1", "256,256,256,256", " level=\"1\"", " level=\"0\"", " type=\"3\"",
          " startsAtRoot=\"true\"", " paletteName=\"rainbow\"", "\xFF", std::string(1, '\0')};
}

std::string Utf8(const std::u16string& text) { return FuzzNarrow(text); }

// ---- Palette lists ----

class ColorSchemaListTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "colorschemalist"; }
  std::vector<std::string> Tokens() const override { return SchemaTokens(); }

  // The bundled list is an optional seed: if the asset cannot be read, the handwritten one below
  // still gives the target a valid start.
  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    std::string asset;
    if (RFile::ReadAssetString(u"XML/ColorSchemaList.xml", asset)) seeds.push_back(asset);
    // Two palettes, one with a single group and one empty. Run expects group counts of 1 and 0 for
    // them, and the backgrounds show both the six-digit and the eight-digit colour form.
    seeds.push_back(
        "<Schema><Palette name=\"mine\" cThemeBackColors=\"Pastel:#112233;Minty:#44556677\">"
        "<ColorGroup cColorBackground=\"1,2,3,255\" cColorFrame=\"4,5,6,255\" "
        "cColorText=\"7,8,9,255\"/></Palette><Palette/></Schema>");
  }

  bool Run(const FuzzBytes& data, const std::string& folder) override {
    const std::string path = folder + "/UserColorSchemaList.xml";
    FuzzWriteFile(path, data);
    RXMLDocument document;
    if (!document.LoadFile(FuzzWide(path))) return false;
    std::vector<RColorPalette> palettes;
    ReadPalettesFromXml(document, palettes);
    const RXMLTag& root = document.GetRoot();
    // One palette is due for each child of the root, whatever the child is called. The loop below
    // pairs palette i with child i, so it depends on the counts being equal.
    if (palettes.size() != root.GetChildCount())
      FuzzFail("%zu palettes read from %u elements", palettes.size(), root.GetChildCount());
    for (size_t i = 0; i < palettes.size(); ++i) {
      const RXMLTag* element = root.GetChildAt(static_cast<uint32_t>(i));
      // The same rule one level down: a child of a palette that is no ColorGroup still has to
      // yield a group, or later groups would shift.
      if (palettes[i].groups.size() != element->GetChildCount())
        FuzzFail("palette %zu: %zu groups from %u elements", i, palettes[i].groups.size(),
                 element->GetChildCount());
      for (const auto& [name, colour] : palettes[i].cThemeBackColors) {
        // In "Pastel:#112233;Minty:#44556677" the semicolon parts the entries and the colon ends
        // the name, so a name holding either could not be written back in this form.
        if (name.find(u':') != std::u16string::npos || name.find(u';') != std::u16string::npos)
          FuzzFail("background name \"%s\" holds a separator", FuzzPrintable(name).c_str());
      }
    }
    return true;
  }
};

// ---- Schema tags ----

class ColorSchemaTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "colorschema"; }
  std::vector<std::string> Tokens() const override { return SchemaTokens(); }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    RColorSchema schema;
    schema.paletteName = u"rainbow";
    // Only the middle of the three groups gets a colour, so the seeds also show how groups left at
    // their defaults are saved.
    schema.groups.resize(3);
    schema.groups[1].cColorFrame = {1, 2, 3, 254};
    schema.cThemeBackColors[u"Pastel"] = {0x30, 0x2A, 0xB9, 0xFE};
    // The document is made anew in each pass, so nothing saved for level 0 is left in the seed for
    // level 2.
    for (int level : {0, 2}) {
      schema.level = level;
      RXMLDocument document;
      document.GetRoot().SetName(u"colorSchema");
      schema.SaveXml(&document.GetRoot());
      std::u16string text;
      if (document.Write(text, nullptr, false, true, u"", true)) seeds.push_back(Utf8(text));
    }
    // Four malformed backgrounds: two digits, no colon, no name, and ten digits.
    seeds.push_back("<colorSchema cThemeBackColors=\"a:#11;b;:#112233;c:#1122334455\"/>");
  }

  // What is read writes and reads back as the same schema.
  bool Run(const FuzzBytes& data, const std::string&) override {
    RXMLDocument document;
    if (!document.Parse(FuzzWide(data))) return false;
    RColorSchema read;
    // The root is handed over whatever its name, so an input need not spell "colorSchema" to reach
    // the reader.
    read.LoadXml(&document.GetRoot());
    RXMLTag written(u"colorSchema");
    read.SaveXml(&written);
    RColorSchema reread;
    reread.LoadXml(&written);
    // The comparison is between the two schemas read, not with the input: LoadXml may drop or
    // adjust bad values, but what it kept has to survive SaveXml and a second LoadXml.
    if (!(reread == read)) {
      FuzzFail("a schema read as \"%s\" level %d with %zu groups and %zu backgrounds reads back "
               "otherwise",
               FuzzPrintable(read.paletteName).c_str(), read.level, read.groups.size(),
               read.cThemeBackColors.size());
    }
    return true;
  }
};

}  // namespace

std::vector<std::unique_ptr<RFuzzTarget>> MakeStyleFuzzTargets() {
  std::vector<std::unique_ptr<RFuzzTarget>> targets;
  targets.push_back(std::make_unique<ColorSchemaListTarget>());
  targets.push_back(std::make_unique<ColorSchemaTarget>());
  return targets;
}
