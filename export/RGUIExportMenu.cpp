/*
 * Builds the menu, ends its background work on destruction, makes one export format current and
 * passes the outline exports on. SelectExportFormat copies a format's stored options to the plain
 * keys, and later export steps read them there, so it has to run before an export starts. The
 * text, XML, OPML and HTML methods hold no logic of their own: they hand the target path, the
 * source editor and, for HTML, the canvas to a writer member, so those fields must be set first.
 */
#include "export/RGUIExportMenu.h"

#include "export/RExportFormats.h"
#include "foundation/RDevice.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

RGUIExportMenu::RGUIExportMenu(bool bUseDPIValue) : RGUIPanel(bUseDPIValue) {
  ctControlType = kType;
  BuildParts();
}

// The delegated constructor finishes first, so BuildParts runs while the four flags still have
// their default of true.
RGUIExportMenu::RGUIExportMenu(bool showIcons, bool showTitles, bool showDescriptions,
                               bool showSeparators)
    : RGUIExportMenu(true) {
  bShowIcons = showIcons;
  bShowTitles = showTitles;
  bShowDescriptions = showDescriptions;
  bShowSeparators = showSeparators;
}


// The wait has to end before the members are destroyed, because the progress task was given a
// pointer to this menu.
RGUIExportMenu::~RGUIExportMenu() {
  // The PDF progress task reads pdfState: it ends once the state is idle.
  pdfState.state = RPdfExportState::kIdle;
  while (pdfState.taskRunning.load()) RDevice::Sleep(5);
  if (pBackButton && IsControlAlive(pBackButton)) pBackButton->DeleteLater();
}

// An option never stored for this format takes its default, so each plain key is overwritten and
// no value of the format chosen before remains. For PDF, the drop shadow is read under
// F::Key(format, option) and written under the bare option name.
void RGUIExportMenu::SelectExportFormat(int format, int quality) {
  using F = RExportFormats;
  auto copyBool = [format](const char16_t* option, bool fallback) {
    RSettings::SetBool(F::kSection, F::kGroup, option,
                       RSettings::GetBool(F::kSection, F::kGroup, F::Key(format, option), fallback));
  };
  copyBool(F::kDropShadowOption, F::kDropShadowDefault);
  copyBool(F::kIncludeNotesOption, F::kIncludeNotesDefault);
  copyBool(F::kOnlySelectedOption, F::kOnlySelectedDefault);
  copyBool(F::kClearBackgroundOption, F::kClearBackgroundDefault);
  RSettings::SetInt(F::kSection, F::kGroup, F::kOutputTypeOption,
                    RSettings::GetInt(F::kSection, F::kGroup, F::Key(format, F::kOutputTypeOption),
                                      F::kOutputTypeDefault));
  copyBool(F::kEmbedFontsOption, F::kEmbedFontsDefault);
  RSettings::SetInt(F::kSection, F::kGroup, F::kFormatKey, format);
  RSettings::SetString(F::kSection, F::kGroup, F::kExtensionKey, F::GetExtension(format));
  RSettings::SetInt(F::kSection, F::kGroup, F::kQualityKey, quality);
}

bool RGUIExportMenu::ExportText() { return textWriter.Write(sTargetPath, pSourceEditor); }

void RGUIExportMenu::ExportTextOutline(std::string& out, RGUIVevoMapNode* node, int depth) {
  textWriter.WriteOutline(out, node, depth);
}

bool RGUIExportMenu::ExportXml() { return xmlWriter.Write(sTargetPath, pSourceEditor); }

RXMLTag* RGUIExportMenu::ExportXmlOutline(RGUIVevoMapNode* node) {
  return xmlWriter.MakeOutline(node);
}

bool RGUIExportMenu::ExportOpml() { return opmlWriter.Write(sTargetPath, pSourceEditor); }

RXMLTag* RGUIExportMenu::ExportOpmlOutline(RGUIVevoMapNode* node) {
  return opmlWriter.MakeOutline(node);
}

bool RGUIExportMenu::ExportHtml() {
  return htmlWriter.Write(sTargetPath, pSourceEditor, pCanvas);
}

RXMLTag* RGUIExportMenu::ExportHtmlOutline(RGUIVevoMapNode* node, std::u16string& keywords,
                                           RXMLTag* style, std::set<std::u16string>& fonts) {
  return htmlWriter.MakeOutline(node, keywords, style, fonts);
}

void RGUIExportMenu::ExportHtmlTextStyle(RXMLTag* element, const RColorRGBA& colour,
                                         float height, bool bold, bool italic, bool underline,
                                         bool strikeOut) {
  RHtmlWriter::TextStyle(element, colour, height, bold, italic, underline, strikeOut);
}
