// Targets over the stored forms of the user interface: the XML element of
// every control type the program registers at start-up, the rich-text
// editor's element with its text and size limits, and menu items with
// their nested sub-items. The factory rows come from the program's own
// start-up calls, made once in the driver so that the children inherit
// them. Each case reads the element, saves what it read, reads that save
// again and saves it once more: the two saves must be the same text, and
// what the element holds (an editor's text, a menu's items) must survive.
#include <cmath>
#include <memory>
#include <set>

#include "app/RMain.h"
#include "foundation/RXMLDocument.h"
#include "fuzz/FuzzTarget.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIMenuItem.h"
#include "render/RAnimation.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

namespace {

// Picks the editor's element name out of ControlTypeNames. The hand-written editor seed repeats
// the number as ctControlType="42", so the two have to change together.
constexpr int32_t kEditorType = 42;
// Inclusive upper end of the seed loop in ControlsTarget. Numbers below it without a class are
// passed over there, so gaps do no harm, but a type above 97 would get no seed.
constexpr int32_t kLastCreatableType = 97;

// The program's start-up registrations, the skin catalogue and the fonts,
// once per process (the driver's, inherited by its children; a replay in a
// process of its own makes them there).
void SetUpInterface() {
  // The initialiser of a static local runs on the first call and not again, so MakeSeeds and Run
  // can both call this without counting calls.
  static const bool done = [] {
    InstallAllHooks();
    ClearGuiRegistriesAtStart();
    ReRegisterSharedControls();
    // A fixed DPI and a fixed 600 x 800 screen stand in for the host's values, so a replay in a
    // process of its own meets the same numbers as the driver's children.
    SetDpi(150, 150);
    SetScreenRect({0, 0, 600, 800});
    RAnimation::EnumerateAnimations(u"");
    RAnimation::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
    return true;
  }();
  (void)done;
}

// Controls go as the program lets them go: queued, then deleted.
void Release(RGUIControl* control) {
  if (control == nullptr) return;
  control->DeleteLater();
  // The pending count is looked at before each round, so controls queued by a deletion get a
  // further round. The limit of 8 ends the loop even if the queue does not run empty.
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
}

// Lets a unique_ptr give its control up through Release, so the early returns in the targets take
// the same way out as a full run. A unique_ptr does not call its deleter for null.
struct ControlDeleter {
  void operator()(RGUIControl* control) const { Release(control); }
};
using ControlPtr = std::unique_ptr<RGUIControl, ControlDeleter>;

// Copies the element into a document of its own and writes that, so the caller keeps ownership of
// `tag`. A null tag and a failed write both give an empty string; SaveText and SaveEditor rule out
// the null case beforehand.
std::string WriteTag(const RXMLTag* tag) {
  if (tag == nullptr) return std::string();
  RXMLDocument document;
  document.GetRoot() = *tag;
  std::u16string text;
  if (!document.Write(text, nullptr, false, true, u"", true)) return std::string();
  return FuzzNarrow(text);
}

// Saves, with the tag freed afterwards.
std::string SaveText(RGUIControl* control) {
  std::unique_ptr<RXMLTag> tag(SaveControlXml(control));
  // FuzzFail does not return, so the tag is known to be there below. The message reads the
  // control's type, so `control` must not be null.
  if (!tag) FuzzFail("a loaded control of type %d does not save", control->ctControlType);
  return WriteTag(tag.get());
}

// The element that a written save gives back, or a finding.
void Reread(const std::string& saved, RXMLDocument& document) {
  // `saved` is UTF-8 and goes back to UTF-16 for the parser. The caller owns the document, because
  // the elements it reads afterwards live inside it.
  if (!document.Parse(FuzzWide(saved))) {
    FuzzFail("a saved element does not read back: \"%s\"", FuzzPrintable(saved, 200).c_str());
  }
}

// Where two saves part, with some text before it.
[[noreturn]] void FailDifferentSaves(const char* what, const std::string& first,
                                     const std::string& second) {
  // Ends at the first differing byte, or at the shorter length when one save begins the other:
  // "abcd" and "abXd" give 2, and so do "ab" and "abc".
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  // Up to 60 bytes of shared text go in front: a difference at 100 is shown from 40, one at 25
  // from 0. The test keeps the unsigned subtraction from wrapping, and `from` stays within both
  // strings, as substr requires.
  const size_t from = at > 60 ? at - 60 : 0;
  FuzzFail("%s read back saves other text from byte %zu: \"%s\" vs \"%s\"", what, at,
           FuzzPrintable(first.substr(from), 200).c_str(),
           FuzzPrintable(second.substr(from), 200).c_str());
}

const std::vector<std::string>& ElementTokens() {
  // Many pieces stop inside an open quote so that whatever follows becomes the value. The numbers
  // sit at edges: 2147483648 is one above the largest int32_t, and 1e40 fits a double but not a
  // float. The single NUL needs the counted constructor, since a plain "\0" literal would make an
  // empty string. "e\xCC\x81" is a letter with a combining accent, which NFC turns into one
  // character.
  static const std::vector<std::string> tokens = {
      "<", ">", "</", "/>", "=\"", "\"", " ", "&amp;", "&lt;", "&#0;", "&#10;", "&#xD800;",
      "&#x10FFFF;", std::string(1, '\0'), "\xF0\x9F\x98\x80", "e\xCC\x81", "-1", "0", "1",
      "-1e30", "1e30", "1e40", "nan", "inf", "-inf", "2147483648", "-2147483649", "0.0000001",
      "255,0,0,255", "1,2,3,4", "/", "\\", " ctControlType=\"", " bUseDPI=\"1\"",
      " rControlMargins=\"", " rRegisterClickMargins=\"", " parentRelationship=\"",
      " sCurrentResource=\"", " iWidth=\"", " iHeight=\"", " iRelativeX=\"", " iRelativeY=\"",
      " sHiddenInfo=\"", " contentAlignH=\"", " contentAlignV=\"", " toggleStyle=\"",
      " cBackgroundColor=\"", " sBackgroundResource=\"", " bShowBackground=\"1\"",
      " bZoomEnabled=\"1\"", "<pBackShape ", "GUI/Misc/WhitePixel", "GUI/Misc/NoSuchPicture",
      "No/Such/Group/Picture", "GUI/Panels/Default/Panel1", "Icons/Simple/64x64/Play"};
  return tokens;
}

// ---- Every registered control type ----

class ControlsTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "controls"; }
  std::vector<std::string> Tokens() const override { return ElementTokens(); }

  // One element per type the start-up registers, as a control of that type
  // saves itself; a panel also with a background that names no picture.
  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    SetUpInterface();
    for (int32_t type = 0; type <= kLastCreatableType; ++type) {
      ControlPtr control(CreateControlByType(type, true));
      // Null means that no class answers to this number, which is expected for gaps in the range.
      if (!control) continue;
      control->SetSize(160, 48);
      seeds.push_back(SaveText(control.get()));
      // The static_cast below is unchecked and rests on this test. A panel yields two seeds from
      // the same object: as created, and again after its background and back shape are set.
      if (control->IsPanel()) {
        auto* panel = static_cast<RGUIPanel*>(control.get());
        panel->SetBackgroundColor({10, 20, 30, 255});
        panel->SetBackShape(5, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {0, 0, 0, 0},
                            false, 2, 10, 0, 0, 0);
        seeds.push_back(SaveText(control.get()));
      }
    }
    seeds.push_back(
        "<Panel ctControlType=\"7\" bUseDPI=\"1\" iWidth=\"100\" iHeight=\"50\" "
        "sBackgroundResource=\"No/Such/Group/Picture\" rControlMargins=\"4,8,4,8\"/>");
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    SetUpInterface();
    RXMLDocument document;
    // Input that is no XML document counts as a sound refusal, not as a finding.
    if (!document.Parse(FuzzWide(data))) return false;
    ControlPtr control(CreateControlFromXml(&document.GetRoot(), nullptr, true));
    if (!control) return false;  // no class for the number, or too deep
    const int32_t type = control->ctControlType;
    const std::string first = SaveText(control.get());
    // The first control is gone before the second is loaded, so the second pass works from the
    // saved text and not from a live object. `type` was copied out earlier for this reason.
    control.reset();

    RXMLDocument reread;
    Reread(first, reread);
    ControlPtr again(CreateControlFromXml(&reread.GetRoot(), nullptr, true));
    // A null control was a refusal for the input, but here it is a finding, since this element was
    // written by the program's own save.
    if (!again) FuzzFail("a saved control of type %d does not load", type);
    if (again->ctControlType != type) {
      FuzzFail("a control of type %d read back as type %d", type, again->ctControlType);
    }
    const std::string second = SaveText(again.get());
    // The saves are compared with each other and not with the input, because loading may drop or
    // normalise parts of foreign XML. After one load and save the text has to be settled: another
    // pass must give the same bytes.
    if (second != first) FailDifferentSaves("a control", first, second);
    return true;
  }
};

// ---- The rich-text editor's element ----

std::string SaveEditor(RGUIEditTextMultiline& editor) {
  // The editor's own SaveXml is called here, matching the direct LoadXml in Run. The caller owns
  // the returned element, hence the unique_ptr.
  std::unique_ptr<RXMLTag> tag(editor.SaveXml());
  if (!tag) FuzzFail("a loaded editor does not save");
  return WriteTag(tag.get());
}

// The editor's element as the first element of that name, else the root.
const RXMLTag* EditorElement(const RXMLTag& root) {
  const char16_t* name = ControlTypeNames::Find(kEditorType);
  const RXMLTag* tag = name ? FuzzFindTag(root, name) : nullptr;
  // Falling back to the root lets a case whose element name was mutated still reach the editor's
  // loader. The pointer leads into the caller's document and lasts as long as that does.
  return tag ? tag : &root;
}

// Builds the editor directly and not through the factory, so whatever element parses is loaded as
// an editor. Run therefore refuses an input only when the XML itself does not parse.
class EditorTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "editor"; }
  std::vector<std::string> Tokens() const override {
    // A copy, since the list behind ElementTokens is shared by the three targets and must not grow
    // here.
    std::vector<std::string> tokens = ElementTokens();
    tokens.insert(tokens.end(),
                  {"<Text>", "</Text>", "<Text/>", "<RSpriteTextFormat ", "</RSpriteTextFormat>",
                   "<mpBold ", "<mpTextFont ", "<mpTextHeight ", "<mpTextColor ", " 0=\"1\"",
                   " 3=\"", " bGrowControlWithText=\"1\"", " fMinWidth=\"", " fMaxWidth=\"",
                   " fMinHeight=\"", " fMaxHeight=\"", " fMaxVisibleLines=\"", " fSpacing=\"",
                   " rMargins=\"", " fMargins=\"", " bReadOnly=\"1\"", " fsControlTextHeight=\"",
                   " cTextColor=\"", " sFont=\"FNT/LiberationMonoBold\"", " iTextHeight=\"",
                   " alignment=\"2\"", " bBold=\"1\"", " sText=\"", "\n", "\r\n"});
    return tokens;
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    SetUpInterface();
    // Makes one editor per seed: text first, then the limits, then the formats, because the format
    // ranges refer to positions in the text.
    auto add = [&seeds](const std::u16string& text, bool grow) {
      auto editor = std::make_unique<RGUIEditTextMultiline>(true);
      editor->SetSize(300, 120);
      editor->GetContent()->layout.SetText(text);
      if (grow) editor->SetSizeLimits(true, 7, 120, 360, 40, 400, 6, false);
      // The ranges below lie within the first few characters, so the empty text is saved without
      // formats.
      if (text.size() > 4) {
        editor->SetBoldRange(true, 1, 3);
        editor->SetTextColorRange(RColorRGBA(200, 10, 10, 255), 2, 2);
        editor->SetFontRange(u"LiberationSerif", 0, 2);
      }
      seeds.push_back(SaveEditor(*editor));
    };
    add(u"", false);
    add(u"A note\nwith two lines", true);
    // The length of 21 is spelled out because the text holds a NUL: built from the bare literal,
    // the string would stop after the 4 units of "zero".
    add(std::u16string(u"zero\0inside\nand after", 21), false);
    // Right-to-left Hebrew, Chinese, and a character beyond U+FFFF that takes two UTF-16 units.
    add(u"\u05e9\u05dc\u05d5\u05dd and \u4e2d\u6587 \U0001F600", true);
    // Taken from the type table so that the seed's element has the name EditorElement looks for.
    const std::string name = FuzzNarrow(ControlTypeNames::Find(kEditorType));
    // Written by hand to hold what a save would hardly contain: a character reference to NUL,
    // which XML forbids, and widths of -1e30 and 1e30, far outside the 0 to 1e8 that Run accepts
    // after loading.
    seeds.push_back("<" + name +
                    " ctControlType=\"42\" cTextColor=\"255,255,255,255\" "
                    "sFont=\"FNT/LiberationMonoBold\" bBold=\"1\" iTextHeight=\"31\" "
                    "bGrowControlWithText=\"1\" fMinWidth=\"-1e30\" fMaxWidth=\"1e30\">"
                    "<Text>Old &#0;note</Text></" + name + ">");
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    SetUpInterface();
    RXMLDocument document;
    if (!document.Parse(FuzzWide(data))) return false;
    // LoadXml takes a non-const element. The cast is sound because the document is a non-const
    // local of this run.
    RXMLTag* element = const_cast<RXMLTag*>(EditorElement(document.GetRoot()));

    auto editor = std::make_unique<RGUIEditTextMultiline>(true);
    editor->LoadXml(element);
    // A reference into the editor, read again after the first save, so the editor has to live
    // until the checks are done.
    const RTextRenderMLineMFormat& layout = editor->GetContent()->layout;
    // The text of the "Text" child is the editor's text, whole.
    if (const RXMLTag* text = element->FindChild(u"Text")) {
      // Both sides are counted strings, so a NUL inside the text and everything after it take part
      // in the comparison. An element without a "Text" child is not checked here.
      if (layout.sText != text->GetValue()) {
        FuzzFail("an element's text \"%s\" loaded as \"%s\"",
                 FuzzPrintable(text->GetValue()).c_str(), FuzzPrintable(layout.sText).c_str());
      }
    }
    // The size limits are sizes.
    for (float limit : {layout.fMinContentWidth, layout.fWrapWidth, layout.fMinHeight,
                        layout.fMaxHeight, layout.fMaxVisibleLines}) {
      // The test for finite values is needed for NaN, which compares false with both bounds and
      // would pass as a size. A limit of -1 fails the second test and 1e30 the third.
      if (!std::isfinite(limit) || limit < 0 || limit > 1e8f) {
        FuzzFail("an editor took the size limit %g", static_cast<double>(limit));
      }
    }
    // Its outputs, over whatever format the element held.
    std::set<std::u16string> fonts;
    // The results of the two exports are not compared with anything; the calls are there to run
    // the export code over the loaded formats, where a crash or a sanitizer report would show.
    std::unique_ptr<RXMLTag> html(editor->ToHtml(true, fonts));
    editor->GetInlineMarkupText();

    const std::string first = SaveEditor(*editor);
    RXMLDocument reread;
    Reread(first, reread);
    const RXMLTag* savedText = reread.GetRoot().FindChild(u"Text");
    // An empty text may be saved without a "Text" child. For a non-empty one a missing child is as
    // much a finding as a changed value.
    if (!layout.sText.empty() && (!savedText || savedText->GetValue() != layout.sText)) {
      FuzzFail("an editor's text \"%s\" saved as \"%s\"", FuzzPrintable(layout.sText).c_str(),
               savedText ? FuzzPrintable(savedText->GetValue()).c_str() : "nothing");
    }
    auto again = std::make_unique<RGUIEditTextMultiline>(true);
    again->LoadXml(&reread.GetRoot());
    const std::string second = SaveEditor(*again);
    if (second != first) FailDifferentSaves("an editor", first, second);
    // The editors are held by plain unique_ptrs, which would delete them directly; release() hands
    // them to the deletion queue instead. `layout` must not be used from here on.
    Release(editor.release());
    Release(again.release());
    return true;
  }
};

// ---- Menu items ----

size_t CountItems(const RGUIMenuItem& item) {
  // Counts the item itself plus its whole subtree: the nested seed below has the root, three
  // sub-items and one item under the second, which makes 5.
  size_t count = 1;
  for (const auto& [key, sub] : item.subItems) count += CountItems(sub);
  return count;
}

// The counterpart of CountItems on the XML side. Names are ignored, so a <Foo/> counts like a
// <MenuItem/>.
size_t CountElements(const RXMLTag& tag) {
  size_t count = 1;
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) count += CountElements(*tag.GetChildAt(i));
  return count;
}

std::string SaveItem(const RGUIMenuItem& item) {
  std::unique_ptr<RXMLTag> tag(item.SaveXml());
  return WriteTag(tag.get());
}

// Handles items as plain values: neither the seeds nor the cases go through the control factory,
// and SetUpInterface is not called.
class MenuItemTarget : public RFuzzTarget {
 public:
  const char* Name() const override { return "menuitem"; }
  std::vector<std::string> Tokens() const override {
    std::vector<std::string> tokens = ElementTokens();
    tokens.insert(tokens.end(), {"<MenuItem ", "<MenuItem>", "</MenuItem>", "<MenuItem/>",
                                 "<Foo/>", " type=\"2\"", " sIcon=\"", " sText=\"",
                                 " sStateIcon=\"", " iCommand=\"", " bEnabled=\"", "YES", " t ",
                                 "TRUE"});
    return tokens;
  }

  void MakeSeeds(std::vector<FuzzBytes>& seeds, const std::string&) override {
    auto item = [](const char16_t* text, int command) {
      return RGUIMenuItem::ConstructFromSpec(u"Icons/Simple/64x64/Play", text, command, nullptr,
                                             true, true, u"");
    };
    RGUIMenuItem root = item(u"Root", 1);
    seeds.push_back(SaveItem(root));
    // The ampersand and the angle brackets have to be escaped in an attribute, so this seed takes
    // the writer and the reader through the entities.
    root.subItems[0] = item(u"A & <b>", 10);
    root.subItems[1] = item(u"B", 11);
    // Has to follow the assignment of item 1, which would otherwise replace the item together with
    // what is nested in it.
    root.subItems[1].subItems[0] = item(u"B1", 110);
    root.subItems[1].subItems[0].bEnabled = false;
    root.subItems[2] = item(u"", 12);
    root.subItems[2].type = RGUIMenuItem::kSeparatorType;
    root.subItems[2].sStateIcon = u"Icons/Simple/64x64/Tick";
    seeds.push_back(SaveItem(root));
    // Four elements, two of them not named MenuItem, so Run expects 4 items. The bEnabled values
    // have spaces around them or are shortened, unlike a plain number.
    seeds.push_back(
        "<MenuItem sText=\"Only text\" bEnabled=\" yes \"><Foo sText=\"foo\"/>"
        "<MenuItem bEnabled=\"t\"><x/></MenuItem></MenuItem>");
  }

  bool Run(const FuzzBytes& data, const std::string&) override {
    RXMLDocument document;
    if (!document.Parse(FuzzWide(data))) return false;
    const RXMLTag& element = document.GetRoot();
    RGUIMenuItem item;
    // Loading reports no failure, so every input that parses goes on to the checks and counts as
    // accepted.
    item.LoadXml(&element, nullptr);
    // Every element is an item, whatever its name.
    const size_t elements = CountElements(element);
    // A loader that skipped unknown names would give 2 items for the 4 elements of the
    // hand-written seed and end here.
    if (CountItems(item) != elements) {
      FuzzFail("%zu elements loaded as %zu menu items", elements, CountItems(item));
    }
    const std::u16string* text = element.GetAttribute(u"sText");
    // Compares the root's text with the input, and only when the attribute is present. Sub-items
    // are covered by their count and by the comparison of the two saves.
    if (text && *text != item.sText) FuzzFail("a menu item's text changed on loading");

    const std::string first = SaveItem(item);
    RXMLDocument reread;
    Reread(first, reread);
    // Counted again on the saved side, since an item lost while saving would be missing from both
    // saves and their comparison would not show it.
    if (CountElements(reread.GetRoot()) != elements) {
      FuzzFail("%zu menu items saved as %zu elements", elements,
               CountElements(reread.GetRoot()));
    }
    RGUIMenuItem again;
    again.LoadXml(&reread.GetRoot(), nullptr);
    const std::string second = SaveItem(again);
    if (second != first) FailDifferentSaves("a menu item", first, second);
    return true;
  }
};

}  // namespace

// Building the targets does no set-up; SetUpInterface runs at the first MakeSeeds or Run that
// needs it.
std::vector<std::unique_ptr<RFuzzTarget>> MakeControlFuzzTargets() {
  std::vector<std::unique_ptr<RFuzzTarget>> targets;
  targets.push_back(std::make_unique<ControlsTarget>());
  targets.push_back(std::make_unique<EditorTarget>());
  targets.push_back(std::make_unique<MenuItemTarget>());
  return targets;
}
