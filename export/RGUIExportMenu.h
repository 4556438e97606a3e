#pragma once
// RGUIExportMenu (control type 91, a panel): the map editor's export menu.
// Here it holds what the writers read - the target path, the source editor
// and its canvas - and the outline writers themselves; every export
// command first makes its format current (SelectExportFormat), whose
// options the writers then read from the plain keys of App/ExportOptions.
// Each writer writes every node of the map ("Selected Items Only" is
// stored, not consulted).
//
// Main thread only: the writers run inside the menu's command and walk the
// map, which must not change meanwhile. Writers answer true or false and
// show no message; a failed export leaves the file at the target path as
// it was.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "export/RHtmlWriter.h"
#include "export/ROpmlWriter.h"
#include "export/RPdfExportState.h"
#include "export/RTextOutlineWriter.h"
#include "export/RXmlOutlineWriter.h"
#include "foundation/RProcessInterface.h"
#include "gui/core/RGUIPanel.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RXMLTag;

class RGUIExportMenu : public RGUIPanel {
 public:
  static constexpr int kType = 91;

  explicit RGUIExportMenu(bool bUseDPI);
  ~RGUIExportMenu() override;

  // Copies the format's options onto the plain keys and records the
  // format id, its extension and the quality level.
  void SelectExportFormat(int format, int quality);

  // ---- The outline writers, to sTargetPath from pSourceEditor ----
  bool ExportText();
  void ExportTextOutline(std::string& out, RGUIVevoMapNode* node, int depth);
  bool ExportXml();
  RXMLTag* ExportXmlOutline(RGUIVevoMapNode* node);
  bool ExportOpml();
  RXMLTag* ExportOpmlOutline(RGUIVevoMapNode* node);
  // Also draws pCanvas for the picture (restoring its zoom and scroll).
  bool ExportHtml();
  RXMLTag* ExportHtmlOutline(RGUIVevoMapNode* node, std::u16string& keywords, RXMLTag* style,
                             std::set<std::u16string>& fonts);
  static void ExportHtmlTextStyle(RXMLTag* element, const RColorRGBA& colour, float height,
                                  bool bold, bool italic, bool underline, bool strikeOut);

  // ---- SVG, pictures and the result (RGUIExportMenuImage.cpp) ----
  // The canvas as SVG at sTargetPath; its zoom, scroll and background are
  // given back.
  bool ExportSvgFile();
  // Opens the save dialog for a picture or PDF (ids 1 to 5); its answer is
  // command 2003.
  bool ExportImage(int format);
  // iQuality 0, the target size of the canvas content at the scale, fScale.
  void StoreImageExportOptions(float scale);
  // Starts the canvas's render job into ".TEMP/Sharing" (ids 1 to 5); its
  // answers are 2011 and 2012.
  bool ExportForSharing(int format);
  void PrepareEditorForExport();
  void RestoreEditorAfterExport();
  // (top, left, bottom, right) of a page of w x h for the format's margin
  // fraction; under 0.01 counts as none.
  static RRectF GetExportPageMargins(int format, float w, float h);
  // The canvas as a vector PDF export found it; false (and nothing done)
  // while no PDF export is active.
  bool RestoreCanvasAfterPdfExport();
  // The action bar that reports a finished export ("Open" posts 2002).
  void ShowExportResult(bool success);

  // ---- Paged PDF (RGUIExportMenuPdf.cpp) ----
  // Output type 3: the outline written from the PDF item's page preview;
  // true only when it asked for the CJK font's download.
  bool ExportPdfOutline(bool checkCjkFont);
  // Lays the outline preview out anew from the first top-level node.
  bool LoadPdfPageOptions();
  void LayoutPdfOutlineNode(RGUIVevoMapNode* node);
  // Output type 2: the canvas's render job writes one picture a page into
  // pixelPdf (605 done, 606 failed).
  bool ExportPdfAdvanced();
  // Output type 1: the canvas as vector pages.
  bool ExportPdfPages();
  // The CJK font's download asked for by ExportPdfPages (4001 to 4003) or
  // ExportPdfOutline (4100, 4102, 4103) has ended, whichever way: the
  // export goes on, with the font or without it.
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool ExportPdfPaged();
  bool StartPdfExportTask();
  static void PdfExportTask(RProcessInterface::Key job, RGUIExportMenu* menu);
  // One slice of the current page; true while there is more to write.
  bool WritePdfVectorPageStep();
  bool WritePdfOutlinePageStep();
  // The menu's per-frame step while a PDF export or the outline layout
  // runs: slices and layout steps within about 8 ms; at the end the
  // document is saved to sTargetPath (command 603, or 604 when it fails).
  void StepPdfExport();
  // Saves a finished pixel-page document (605) to sTargetPath, making its
  // folder first.
  bool SavePixelPdf();
  // The PDF item's page preview (set by the item; null while none is
  // shown).
  RGUIControl* pPdfPagePreview = nullptr;

  // ---- What the writers read (set by the menu before each command) ----
  std::u16string sTargetPath;
  RGUIVevoMapEditor* pSourceEditor = nullptr;
  RGUIPanel* pCanvas = nullptr;
  // The map's file name with its extension, as the menu was opened with.
  std::u16string sFileName;
  // The editor was in edit mode before a picture was made.
  bool bEditorWasInEditMode = false;
  // The paged vector and outline exports, and the pixel-page document.
  RPdfExportState pdfState;
  RPdfDocument pixelPdf;
  // The outline layout's cursor: null while idle.
  RGUIVevoMapNode* pOutlineNode = nullptr;
  float fOutlineIndentX = 0;
  float fOutlineNextY = 0;
  int iOutlineLaidOut = 0;
  std::vector<RGUIVevoMapNode*> vecOutlineTopLevel;

 private:
  RTextOutlineWriter textWriter;
  RXmlOutlineWriter xmlWriter;
  ROpmlWriter opmlWriter;
  RHtmlWriter htmlWriter;
};
