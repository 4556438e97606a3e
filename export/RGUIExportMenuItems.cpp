// RGUIExportMenu: the twelve item builders. Each appends one item, built
// from the stored settings, with the options its caller asks for.
#include <map>

#include "export/RExportFormats.h"
#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPagePreview.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"

namespace {

using F = RExportFormats;

// The group picks the translation context; the "Notes" checkbox is the caller here that passes
// one.
std::u16string Tr(const std::u16string& text, const std::u16string& group = u"") {
  return RLang::GetInstance().Translate(text, group);
}

}  // namespace

// The item joins the menu's children before it is filled, so callers only add options and buttons
// to it and must not delete it: Reset() disposes of items. Icon, title and description are set
// only when the menu's flags ask for them. Tick() finds the item to expand by its title text.
RGUIExportItem* RGUIExportMenu::NewItem(int format, const char16_t* icon,
                                        const std::u16string& title,
                                        const std::u16string& description) {
  auto* item = new RGUIExportItem(format, true);
  AddChild(item);
  if (bShowIcons) item->SetIcon(icon);
  if (bShowTitles) item->SetTitle(title);
  if (bShowDescriptions) item->SetDescription(description);
  return item;
}

// Each flag decides whether a checkbox appears, not whether it is ticked. The prefix keeps the
// formats' settings apart: "PNG" and "JPG" in front of the same option name give two stored
// values. The boxes appear in the order shadows, notes, selection, background, which differs from
// the order of the parameters. Clear Background is the one created with false.
void RGUIExportMenu::AddImageOptions(RGUIExportItem* item, const std::u16string& prefix,
                                     bool dropShadows, bool clearBackground, bool notes,
                                     bool selectedOnly) {
  if (dropShadows) {
    item->AddOptionCheckBox(Tr(u"Drop Shadows"), prefix + F::kDropShadowOption, true);
  }
  if (notes) item->AddOptionCheckBox(Tr(u"Notes", u"ToolBars"), prefix + F::kIncludeNotesOption, true);
  if (selectedOnly) {
    item->AddOptionCheckBox(Tr(u"Selected Items Only"), prefix + F::kOnlySelectedOption, true);
  }
  if (clearBackground) {
    item->AddOptionCheckBox(Tr(u"Clear Background"), prefix + F::kClearBackgroundOption, false);
  }
}

// Takes three consecutive command ids from `first`: for JPEG, 100 is the preview, 101 SD and 102
// HD. Callers start at different hundreds, so the ranges do not overlap.
void RGUIExportMenu::AddImageButtons(RGUIExportItem* item, int first) {
  item->AddButton(Tr(u"Preview"), first, this);
  item->AddButton(u"SD", first + 1, this)->SetBold(true);
  item->AddButton(u"HD", first + 2, this)->SetBold(true);
}

// Has no options, only its button, whose id 98 lies below the ranges of the picture formats.
void RGUIExportMenu::AddMapItem() {
  RGUIExportItem* item =
      NewItem(F::kVevoMap, u"App/ZozuVedOdod", u"Tarlen",
              Tr(u"It can be opened and edited on any device with this app installed."));
  item->AddButton(Tr(u"Create") + u" " + Tr(u"Map"), 98, this)->SetBold(true);
}

// Clear background is fixed to false because JPEG cannot store transparency. Buttons use 100 to
// 102.
void RGUIExportMenu::AddJpegItem(bool dropShadows, bool notes, bool selectedOnly) {
  RGUIExportItem* item =
      NewItem(F::kJpg, u"Icons/Colored/Jpg?Diffuse=0xFFFFFFFF", u"JPEG",
              Tr(u"An image with good compression when there are lots of photographs."));
  AddImageOptions(item, u"JPG", dropShadows, false, notes, selectedOnly);
  AddImageButtons(item, 100);
}

// PNG can store transparency, so here the caller decides about the clear background box. Buttons
// use 200 to 202.
void RGUIExportMenu::AddPngItem(bool dropShadows, bool clearBackground, bool notes,
                                bool selectedOnly) {
  RGUIExportItem* item = NewItem(F::kPng, u"Icons/Colored/Png?Diffuse=0xFFFFFFFF", u"PNG",
                                 Tr(u"A popular image format with good compression."));
  AddImageOptions(item, u"PNG", dropShadows, clearBackground, notes, selectedOnly);
  AddImageButtons(item, 200);
}

// No clear background box, in line with ExportForSharing(), which keeps the background for BMP.
// Buttons use 300 to 302.
void RGUIExportMenu::AddBmpItem(bool dropShadows, bool notes, bool selectedOnly) {
  RGUIExportItem* item = NewItem(F::kBmp, u"Icons/Colored/Bmp?Diffuse=0xFFFFFFFF", u"BMP",
                                 Tr(u"Bitmap images are uncompressed and large."));
  AddImageOptions(item, u"BMP", dropShadows, false, notes, selectedOnly);
  AddImageButtons(item, 300);
}

// Offers no clear background box either. Buttons use 400 to 402.
void RGUIExportMenu::AddTgaItem(bool dropShadows, bool notes, bool selectedOnly) {
  RGUIExportItem* item = NewItem(F::kTga, u"Icons/Colored/Tga?Diffuse=0xFFFFFFFF", u"TGA",
                                 Tr(u"Truevision TGA is a raster graphics file format."));
  AddImageOptions(item, u"TGA", dropShadows, false, notes, selectedOnly);
  AddImageButtons(item, 400);
}

// Has the same format and the same "PDF" prefix as the advanced item, so a box ticked in one
// changes the stored value the other reads. The ids differ: 500 to 502 here, 600 there.
void RGUIExportMenu::AddPdfSimpleItem(bool dropShadows, bool clearBackground, bool notes,
                                      bool selectedOnly) {
  RGUIExportItem* item =
      NewItem(F::kPdf, u"Icons/Colored/Pdf?Diffuse=0xFFFFFFFF", u"PDF - " + Tr(u"Simple"),
              Tr(u"A simple PDF document."));
  AddImageOptions(item, u"PDF", dropShadows, clearBackground, notes, selectedOnly);
  AddImageButtons(item, 500);
}

// Builds the item whose controls feed the paged exports: page size, order, orientation, zoom and
// margins are stored settings that the PDF code reads again when it runs. `source` is handed to
// the zoom slider only.
void RGUIExportMenu::AddPdfAdvancedItem(bool dropShadows, bool clearBackground, bool notes,
                                        bool selectedOnly, RGUIControl* source) {
  RGUIExportItem* item = NewItem(
      F::kPdf, u"Icons/Colored/Pdf?Diffuse=0xFFFFFFFF", u"PDF - " + Tr(u"Advanced"),
      Tr(u"PDF document with advanced options including pagination, margins, and scale."));
  AddImageOptions(item, u"PDF", dropShadows, clearBackground, notes, selectedOnly);
  // Every opening starts from vector pages.
  const std::u16string outputKey = std::u16string(u"PDF") + F::kOutputTypeOption;
  // Stored before the radio group is built, so the setting and the group's starting value agree
  // even if the last visit ended on 2 or 3.
  RSettings::SetInt(F::kSection, F::kGroup, outputKey, 1);
  item->AddRadioGroup({{1, Tr(u"Vector Image")}, {2, Tr(u"Pixel Image")}, {3, Tr(u"Outline")}},
                      outputKey, 1);
  item->AddPageSizeButton(std::u16string(u"PDF") + F::kPageSizeOption, 998, this);
  item->AddPageOrderButton(std::u16string(u"PDF") + F::kColumnMajorOption);
  item->AddOrientationButton(std::u16string(u"PDF") + F::kOriginalOrientationOption);
  item->AddFitToPageButton();
  item->AddZoomSlider(source);
  item->AddMarginsSlider();
  item->AddPageGridPreview();
  // Kept because the outline export writes the pages of this very preview. The pointer is not
  // cleared when the item goes, so its users check that the control is alive.
  pPdfPagePreview = item->AddPagePreview();
  // Id 600 shares its hundred with the result commands 603 to 606 of the PDF exports, so new
  // buttons here must avoid those.
  item->AddButton(Tr(u"Create") + u" PDF", 600, this)->SetBold(true);
}

// The common part of the outline formats XML, text, OPML and HTML. Shadows and clear background
// are never offered, and the option prefix comes from GetExportFormatName(), not from a literal as
// in the picture items. The caller adds the create button.
RGUIExportItem* RGUIExportMenu::AddCreateItem(int format, const char16_t* icon,
                                              const std::u16string& title,
                                              const std::u16string& description, bool notes,
                                              bool selectedOnly) {
  RGUIExportItem* item = NewItem(format, icon, title, description);
  AddImageOptions(item, GetExportFormatName(format), false, false, notes, selectedOnly);
  return item;
}

// Takes the same options as PNG, but has one create button, 700, in place of the preview, SD and
// HD buttons.
void RGUIExportMenu::AddSvgItem(bool dropShadows, bool clearBackground, bool notes,
                                bool selectedOnly) {
  RGUIExportItem* item = NewItem(
      F::kSvg, u"Icons/Colored/Svg?Diffuse=0xFFFFFFFF", u"SVG",
      Tr(u"Scalable graphics. Selectable text. Hyperlinks. Great for websites and browsers."));
  AddImageOptions(item, u"SVG", dropShadows, clearBackground, notes, selectedOnly);
  item->AddButton(Tr(u"Create") + u" SVG", 700, this)->SetBold(true);
}

// The outline formats' button ids go up in twos: 801 here, then 803 for text, 805 for OPML and 807
// for HTML.
void RGUIExportMenu::AddXmlItem(bool notes, bool selectedOnly) {
  RGUIExportItem* item =
      AddCreateItem(F::kXml, u"Icons/Colored/Xml?Diffuse=0xFFFFFFFF", u"XML",
                    Tr(u"An xml outline that resembles the node structure."), notes, selectedOnly);
  item->AddButton(Tr(u"Create") + u" XML", 801, this)->SetBold(true);
}

// The button's caption joins three separately translated words in a fixed order.
void RGUIExportMenu::AddTxtItem(bool notes, bool selectedOnly) {
  RGUIExportItem* item =
      AddCreateItem(F::kTxt, u"Icons/Colored/Txt?Diffuse=0xFFFFFFFF", u"Text",
                    Tr(u"A simple text outline of the document."), notes, selectedOnly);
  item->AddButton(Tr(u"Create") + u" " + Tr(u"Text") + u" " + Tr(u"File"), 803, this)
      ->SetBold(true);
}

void RGUIExportMenu::AddOpmlItem(bool notes, bool selectedOnly) {
  RGUIExportItem* item =
      AddCreateItem(F::kOpml, u"Icons/Colored/Opml?Diffuse=0xFFFFFFFF", u"OPML",
                    u"Xml-based outline that can be imported into other apps.", notes,
                    selectedOnly);
  item->AddButton(Tr(u"Create") + u" OPML", 805, this)->SetBold(true);
}

// Adds font embedding and the output type to the common options. Both use the literal prefix
// "HTML".
void RGUIExportMenu::AddHtmlItem(bool notes, bool selectedOnly) {
  RGUIExportItem* item = AddCreateItem(
      F::kHtml, u"Icons/Colored/Html?Diffuse=0xFFFFFFFF", u"HTML",
      u"An html outline and map with colored elements that resemble the document.", notes,
      selectedOnly);
  item->AddOptionCheckBox(u"Embed Fonts", std::u16string(u"HTML") + F::kEmbedFontsOption, true);
  const std::u16string outputKey = std::u16string(u"HTML") + F::kOutputTypeOption;
  // Unlike the PDF item, this one reopens with the last stored choice; 4, image and outline
  // together, applies when nothing is stored. The values start at 2, so a stored number is not a
  // position in the list.
  item->AddRadioGroup(
      {{2, Tr(u"Image")}, {3, Tr(u"Outline")}, {4, Tr(u"Image") + u", " + Tr(u"Outline")}},
      outputKey, RSettings::GetInt(F::kSection, F::kGroup, outputKey, 4));
  item->AddButton(Tr(u"Create") + u" HTML", 807, this)->SetBold(true);
}
