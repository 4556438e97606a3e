// RGUIExportMenu::OnCommand: every export the items start, the targets the
// save picker answers, the render, save and PDF results, the page-size
// dialog and the preview.
#include <filesystem>
#include <system_error>

#include "export/RExportFile.h"
#include "export/RExportFormats.h"
#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPageSelectDialog.h"
#include "export/RPageSize.h"
#include "export/RPanelExport.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RShare.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RBitmap.h"
#include "foundation/RXMLTag.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RVevoMapDrawing.h"

namespace {

using F = RExportFormats;

constexpr int kFloatingBar = 1;
constexpr uint64_t kFailureMs = 5000;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

std::u16string SharingFolder() { return RFile::GetAppDataFolder() + u"/.TEMP/Sharing"; }

// The path as the file system resolves it: "..", "." and links of the
// part that exists are gone.
std::filesystem::path Canonical(const std::u16string& path) {
  // The error_code overload reports a failure instead of throwing; the fallback then removes "."
  // and ".." from the text alone.
  std::error_code error;
  std::filesystem::path resolved =
      std::filesystem::weakly_canonical(std::filesystem::path(RFile::PathToSystem(path)), error);
  if (error) resolved = std::filesystem::path(RFile::PathToSystem(path)).lexically_normal();
  return resolved;
}

// Compares whole components, so "/data/app2" is not below "/data/app" although the text begins
// alike, while "/data/app/x" and "/data/app" itself both count. A root without components would
// hold every path, so the caller passes over empty roots.
bool IsAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    // A trailing separator of the root is an empty last component.
    if (r->empty()) continue;
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

// One outline or SVG format's commands and files.
struct OutlineFormat {
  int format;
  int start;
  int result;
  int quality;
  const char16_t* key;
  const char16_t* filterPrefix;
  const char16_t* sharingFile;
  int sharingKind;
};

constexpr OutlineFormat kOutlineFormats[] = {
    {F::kSvg, 700, 701, 3, u"SaveSVG", u"SVG Files|*.", u"outline.svg", 3},
    {F::kXml, 801, 802, 4, u"SaveXML", u"XML Files|*.", u"outline.xml", 4},
    {F::kTxt, 803, 804, 4, u"SaveTXT", u"Text Files|*.", u"outline.txt", 2},
    {F::kOpml, 805, 806, 4, u"SaveOPML", u"OPML documents|*.", u"outline.opml", 2},
    {F::kHtml, 807, 808, 4, u"SaveHTML", u"HTML documents|*.", u"outline.html", 2},
};

}  // namespace

bool RGUIExportMenu::IsInsideAppFolders(const std::u16string& path) {
  const std::filesystem::path target = Canonical(path);
  for (const std::u16string& root : {RFile::GetAppDataFolder(), RFile::GetDocumentsAppFolder()}) {
    if (!root.empty() && IsAtOrBelow(target, Canonical(root))) return true;
  }
  return false;
}

// Returns without a path: the choice arrives later as command resultId, with the text in data1.
// For PDF, the prefix "PDF Files|*." and the extension "pdf" make the filter "PDF Files|*.pdf".
void RGUIExportMenu::AskForTarget(int resultId, const std::u16string& key,
                                  const std::u16string& filterPrefix,
                                  const std::u16string& extension) {
  RFile::PickSaveAsFile(resultId, 0, this, key, RFile::GetSpecialFolder(RFile::kFolderDocuments),
                        RFile::GetFileName(sFileName) + u"." + extension, u"",
                        filterPrefix + extension);
}

// An empty answer is dropped without a message. The extension is forced before the folder check,
// so the check sees the very path that will be written, and the folder is made only once the path
// has passed. A refused path stays in sTargetPath, so callers must stop on false.
bool RGUIExportMenu::AcceptTarget(const char16_t* chosen, const std::u16string& extension) {
  if (chosen == nullptr || *chosen == 0) return false;
  sTargetPath = RFile::ChangeExtension(chosen, extension);
  if (IsInsideAppFolders(sTargetPath)) {
    ShowAlertMessage(Tr(u"Please select a folder outside the app folder to export to."));
    return false;
  }
  const std::u16string folder = RFile::GetFolderPath(sTargetPath);
  if (!RFile::IsFolder(folder)) RFile::CreateFolderTree(folder);
  return true;
}

void RGUIExportMenu::PostToItems(int id) {
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child->parentRelationship == 0) RInput::PostMessageFrom(child, id, this);
  }
}

// Reads the output type under the PDF key with a default of its own, not the plain copy that
// SelectExportFormat wrote. A value outside 1 to 3 starts nothing.
void RGUIExportMenu::RunPdfDispatch() {
  switch (RSettings::GetInt(F::kSection, F::kGroup, F::Key(F::kPdf, F::kOutputTypeOption),
                            F::kPdfDispatchOutputTypeDefault)) {
    case 1: ExportPdfPages(); break;
    case 2: ExportPdfAdvanced(); break;
    case 3: ExportPdfOutline(true); break;
    default: break;
  }
}

void RGUIExportMenu::FinishNativeCopy() {
  // While the save is still running bCopyAfterSave stays set, so a later call can finish the copy.
  // Without a live editor there is no telling whether the edits reached the file, and the export
  // counts as failed.
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  if (editor != nullptr && editor->IsSaving()) return;
  bCopyAfterSave = false;
  // A save that failed leaves the map modified: the file lacks the edits.
  if (editor == nullptr || editor->IsModified()) {
    ShowExportResult(false);
    return;
  }
  ShowExportResult(RFile::CopyFile(editor->GetDocumentPath(), sTargetPath, true));
}

void RGUIExportMenu::ReportPdfSaved(bool saved) {
  if (!saved) {
    ShowExportResult(false);
  } else if (iTargetMode == 1) {
    RShare::ShareImageFile(sTargetPath, 5);
  } else {
    ShowExportResult(true);
  }
}

// The id holds the format in its hundreds and the level in its last digit: 201 is format 2 at
// level 1, scale 1.0. An id such as 203 is not taken, because 203 % 100 exceeds 2; the same test
// keeps level within the three scales.
bool RGUIExportMenu::OnRasterCommand(int id) {
  const int format = id / 100;
  const int level = id % 10;
  if (format < F::kJpg || format > F::kPdf || id % 100 > 2) return false;
  static constexpr float kScales[] = {0.5f, 1.0f, 2.0f};
  SelectExportFormat(format, level);
  StoreImageExportOptions(kScales[level]);
  if (iTargetMode == 0) {
    ExportImage(format);
  } else {
    ExportForSharing(format);
  }
  return true;
}

bool RGUIExportMenu::OnOutlineCommand(int id, const char16_t* text) {
  for (const OutlineFormat& f : kOutlineFormats) {
    const std::u16string extension = F::GetExtension(f.format);
    // Both branches below share this call. The writers read sTargetPath, so it has to be set
    // before write() runs.
    auto write = [this, &f]() {
      switch (f.format) {
        case F::kSvg: return ExportSvgFile();
        case F::kXml: return ExportXml();
        case F::kTxt: return ExportText();
        case F::kOpml: return ExportOpml();
        default: return ExportHtml();
      }
    };
    if (id == f.start) {
      SelectExportFormat(f.format, f.quality);
      if (iTargetMode == 0) {
        AskForTarget(f.result, f.key, f.filterPrefix, extension);
        return true;
      }
      // The sharing folder lies in the data folder, which AcceptTarget refuses, so the path is set
      // here directly and not passed through it.
      sTargetPath = SharingFolder() + u"/" + f.sharingFile;
      if (write()) {
        RShare::ShareImageFile(sTargetPath, f.sharingKind);
      } else {
        ShowActionBarMessage(Tr(u"Error: Failed to generate node data."), kFloatingBar,
                             kFailureMs);
      }
      return true;
    }
    if (id == f.result) {
      // An empty or refused target ends here without a result; only a writer that ran is reported.
      if (AcceptTarget(text, extension)) ShowExportResult(write());
      return true;
    }
  }
  return false;
}

bool RGUIExportMenu::OnRenderCommand(int id, void* data1) {
  auto* bitmap = static_cast<RImg::RBitmap*>(data1);
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
  switch (id) {
    case 2004:
    case 2011:
      // Both ids save pending edits and differ in the argument to AutoSave. They part again at the
      // image save: 2004 leads to 2006, which reports the result, and 2011 to 2013, which shares
      // the file. A failed save answers 2007 in both cases.
      if (editor != nullptr && editor->IsModified()) editor->AutoSave(id == 2011);
      RestoreEditorAfterExport();
      pRenderedBitmap = bitmap;
      if (RImg::RBitmap::IsRegistered(bitmap)) {
        bitmap->SaveImageFile(sTargetPath, 100, id == 2004 ? 2006 : 2013, 2007, this, true);
      }
      // Command 2003 may have switched shadows off for this render. The switch is not tied to one
      // canvas, so the success and failure answers both turn it on again; otherwise later drawing
      // would go without shadows.
      RVevoMapDrawing::SetShadowsEnabled(true);
      return true;
    case 2005:
    case 2012:
      // A failed render puts the editor back in its mode in either mode.
      RestoreEditorAfterExport();
      RVevoMapDrawing::SetShadowsEnabled(true);
      return true;
    // The preview picture takes a path of its own: once saved it answers 3002, which posts 3004 to
    // the items so that they rebuild their previews. A failed save answers 3003, which is ignored.
    case 3000:
      RestoreEditorAfterExport();
      pRenderedBitmap = bitmap;
      if (RImg::RBitmap::IsRegistered(bitmap)) {
        RFile::CreateParentFolder(GetPreviewImagePath());
        bitmap->SaveImageFile(GetPreviewImagePath(), 100, 3002, 3003, this, false);
      }
      return true;
    default:
      return false;
  }
}

bool RGUIExportMenu::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // What data1 points to depends on the id: text from the save picker, a bitmap from a render, an
  // RPageSize from the page dialog. The pointer may be read as text only under the picker's ids.
  const auto* text = static_cast<const char16_t*>(data1);
  // Each helper returns false for an id that is not its own. For 801 the raster helper computes
  // format 8, beyond PDF, and declines; the outline helper then finds the XML row.
  if (OnRasterCommand(id) || OnOutlineCommand(id, text) || OnRenderCommand(id, data1)) return true;
  switch (id) {
    case 98:
      SelectExportFormat(F::kVevoMap, F::kQualityDocument);
      if (iTargetMode == 0) {
        AskForTarget(99, u"SaveVEVOMAP", u"Tarlen Files|*.", u"nodl");
      } else {
        RShare::ShareImageFile(sFileName, 1);
      }
      return true;
    case 99: {
      if (!AcceptTarget(text, u"nodl")) return true;
      // Edits not saved yet would be missing from a copy of the file.
      RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
      if (editor != nullptr && editor->IsModified()) {
        // A started save defers the copy to FinishNativeCopy, which also reports the result. A
        // save that cannot start is reported at once, as nothing would follow.
        bCopyAfterSave = editor->StartSave(editor->GetDocumentPath(), false, 0, 0);
        if (!bCopyAfterSave) ShowExportResult(false);
        return true;
      }
      ShowExportResult(RFile::CopyFile(sFileName, sTargetPath, true));
      return true;
    }
    case 2003:
      // SelectExportFormat stored the extension when the item's button was pressed, so the answer
      // needs no format of its own.
      if (!AcceptTarget(text, RSettings::GetString(F::kSection, F::kGroup, F::kExtensionKey,
                                                   u"png"))) {
        return true;
      }
      // The render's answers, 2004 or 2005, restore the editor, so this must be paired with a
      // render that reports back.
      PrepareEditorForExport();
      {
        const float scale = RSettings::GetFloat(F::kSection, F::kGroup, F::kScaleKey, 1.0f);
        const bool clear = RSettings::GetBool(F::kSection, F::kGroup, F::kClearBackgroundOption,
                                              false);
        const int format = RSettings::GetInt(F::kSection, F::kGroup, F::kFormatKey, 0);
        if (!RSettings::GetBool(F::kSection, F::kGroup, F::kDropShadowOption, true)) {
          RVevoMapDrawing::SetShadowsEnabled(false);
        }
        // False only when a clear background is stored and the format is neither JPG nor BMP: PNG
        // with the option set gives false, JPG with the same option gives true.
        const bool paint = !(clear && format != F::kJpg && format != F::kBmp);
        if (pCanvas != nullptr && IsControlAlive(pCanvas)) {
          StartPanelRenderJob(pCanvas, scale, 2004, 2005, this, 0, paint, false, nullptr, true);
        }
      }
      return true;
    case 2006: ShowExportResult(true); return true;
    case 2007:
      ShowActionBarMessage(Tr(u"Failed to save image"), kFloatingBar, kFailureMs);
      return true;
    case 2002:
      RFile::ShowInExplorer(sTargetPath);
      CloseAllActionBars();
      return true;
    case 2013: {
      // Upper-casing the extension makes "pdf" and "PDF" choose the same kind, 5; any other file
      // is shared as kind 10.
      RShare::ShareImageFile(sTargetPath,
                             RStringUtils::ToUpper(RFile::GetExtension(sTargetPath)) == u"PDF"
                                 ? 5
                                 : 10);
      RGUIVevoMapEditor* editor = RExportFile::LiveEditor(pSourceEditor);
      if (editor != nullptr && bLeaveEditorAfterSharing) {
        editor->ClearIfIdle();
        editor->LeaveEditor();
      }
      return true;
    }
    case 600:
      SelectExportFormat(F::kPdf, F::kQualityPages);
      if (iTargetMode == 0) {
        AskForTarget(601, u"SavePDF", u"PDF Files|*.", u"pdf");
      } else {
        // Share mode names the file after the open map and starts at once; no picker is involved,
        // and so no AcceptTarget.
        sTargetPath = SharingFolder() + u"/" + RFile::GetFileName(sFileName) + u".pdf";
        RunPdfDispatch();
      }
      return true;
    case 601:
      if (AcceptTarget(text, u"pdf")) RunPdfDispatch();
      return true;
    case 4001:
    case 4002:
    case 4003: ExportPdfPaged(); return true;
    case 4100:
    case 4102:
    // False leaves out the font check that RunPdfDispatch asks for, so this call does not request
    // the font's download again.
    case 4103: ExportPdfOutline(false); return true;
    case 603: ReportPdfSaved(true); return true;
    case 604:
    case 606: ShowExportResult(false); return true;
    // 605 means only that the pages are drawn. The document still has to be saved, and that save
    // answers 603 or 604.
    case 605: SavePdfDocument(pixelPdf); return true;
    case 998: {
      RGUIExportItem* item = GetSelectedItem();
      if (item == nullptr) return true;
      const RPageSize stored = RPageSize::ReadOption(item->GetFormat());
      auto* dialog = new RGUIPageSelectDialog(true);
      // The dialog starts on the stored size of the selected item's format and answers 997 with a
      // size or 996, which changes nothing.
      dialog->Show(997, 996, this, stored.name);
      return true;
    }
    case 997: {
      RGUIExportItem* item = GetSelectedItem();
      if (item == nullptr || data1 == nullptr) return true;
      const auto* size = static_cast<const RPageSize*>(data1);
      RXMLTag tag;
      size->ToXml(&tag);
      // The size is stored before 3004 is posted, because the items read it back from the settings
      // when they rebuild their previews.
      RSettings::SetTag(F::kSection, F::kGroup, F::Key(item->GetFormat(), F::kPageSizeOption), tag);
      item->SetPageSizeName(size->name);
      PostToItems(3004);
      return true;
    }
    case 996:
    case 3001:
    case 3003: return true;
    case 3002: PostToItems(3004); return true;
    default: return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}
