#pragma once
// RGUIExportMenu (control type 91, a panel): the map editor's export menu,
// sliding in at the right edge with one RGUIExportItem per format. Its
// editor fills it (Reset, the twelve builders, Open) at every opening; an
// item's button sends the menu a command, which makes the format current
// (SelectExportFormat; the writers read the plain keys of
// App/ExportOptions), asks for a target through the save picker or builds
// one in ".TEMP/Sharing", refuses targets inside the program's own folders
// (compared as canonical paths, so ".." and links cannot reach them), runs
// the format's writer and reports the result. Each writer writes every
// node of the map ("Selected Items Only" is stored, not consulted). The
// native document is saved first when it has unsaved edits and copied once
// that save has ended.
//
// Main thread only: the writers run inside the menu's command and walk the
// map, which must not change meanwhile; render jobs, image saves and the
// PDF progress task reach it only by posted ids. Writers answer true or
// false and show no message; a failed export leaves the file at the target
// path as it was.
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
#include "render/RSprite.h"

namespace RImg {
class RBitmap;
}
class RGUIButton;
class RGUIExportItem;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RXMLTag;

class RGUIExportMenu : public RGUIPanel {
 public:
  static constexpr int kType = 91;

  // Every display flag true.
  explicit RGUIExportMenu(bool bUseDPI);
  RGUIExportMenu(bool showIcons, bool showTitles, bool showDescriptions, bool showSeparators);
  ~RGUIExportMenu() override;

  // ---- The menu (RGUIExportMenuPanel.cpp) ----
  void BuildParts();
  // Target mode 0 saves through the picker, 1 shares.
  void Open(RGUIVevoMapEditor* editor, RGUIPanel* canvas, const std::u16string& documentPath,
            int targetMode, bool leaveEditorAfterSharing);
  void Close();
  // Removes every item (deferred) and forgets the map.
  void Reset();
  // The first expanded item, or null.
  RGUIExportItem* GetSelectedItem() const;
  bool IsOpen() const { return bShown; }
  int GetTargetMode() const { return iTargetMode; }
  RGUIButton* GetBackButton() const { return pBackButton; }
  // The data folder's ".TEMP/ExportPreview/ExportPreview.png".
  static std::u16string GetPreviewImagePath();
  // The items lay out again at the next update (animated).
  void RequestLayout();

  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void Update() override;
  // The items' laid-out extent, not their rectangles mid-animation: an item
  // growing as it expands would otherwise leave the last ones out of reach.
  bool GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) override;
  void Draw(RRectF& rect, float scale) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;

  // ---- The commands (RGUIExportMenuCommands.cpp) ----
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // A target inside the data folder or the documents application folder,
  // compared as canonical paths component by component.
  static bool IsInsideAppFolders(const std::u16string& path);

  // ---- The item builders (RGUIExportMenuItems.cpp) ----
  void AddMapItem();
  void AddJpegItem(bool dropShadows, bool notes, bool selectedOnly);
  void AddPngItem(bool dropShadows, bool clearBackground, bool notes, bool selectedOnly);
  void AddBmpItem(bool dropShadows, bool notes, bool selectedOnly);
  void AddTgaItem(bool dropShadows, bool notes, bool selectedOnly);
  void AddPdfSimpleItem(bool dropShadows, bool clearBackground, bool notes, bool selectedOnly);
  void AddPdfAdvancedItem(bool dropShadows, bool clearBackground, bool notes, bool selectedOnly,
                          RGUIControl* source);
  void AddSvgItem(bool dropShadows, bool clearBackground, bool notes, bool selectedOnly);
  void AddXmlItem(bool notes, bool selectedOnly);
  void AddTxtItem(bool notes, bool selectedOnly);
  void AddOpmlItem(bool notes, bool selectedOnly);
  void AddHtmlItem(bool notes, bool selectedOnly);

  bool bShowIcons = true;
  bool bShowTitles = true;
  bool bShowDescriptions = true;
  bool bShowSeparators = true;
  // The first item was expanded (by Tick after 500 ms, or by the user).
  bool bAutoExpandDone = false;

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
  bool ExportPdfPaged();
  bool StartPdfExportTask();
  static void PdfExportTask(RProcessInterface::Key job, RGUIExportMenu* menu);
  // One slice of the current page; true while there is more to write.
  bool WritePdfVectorPageStep();
  bool WritePdfOutlinePageStep();
  // The menu's per-frame step while a PDF export or the outline layout
  // runs: slices and layout steps within about 8 ms; at the end the
  // document is saved (SavePdfDocument).
  void StepPdfExport();
  // Saves a finished document to sTargetPath, making its folder first, in
  // a background job: command 603 once the file is in place, 604 when it
  // could not be written (or the document has no pages). Without a job
  // runner it is written here. The pixel pages' document is saved so on
  // 605.
  void SavePdfDocument(RPdfDocument& document);
  // The PDF item's page preview (set by the item; null while none is
  // shown).
  RGUIControl* pPdfPagePreview = nullptr;

  // ---- What the writers read (set by the menu before each command) ----
  std::u16string sTargetPath;
  RGUIVevoMapEditor* pSourceEditor = nullptr;
  RGUIPanel* pCanvas = nullptr;
  // The open map's document path, as the menu was opened with (its file
  // name names the exports).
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
  // The native copy waits for this save of the map to end.
  bool bCopyAfterSave = false;

 private:
  RGUIExportItem* NewItem(int format, const char16_t* icon, const std::u16string& title,
                          const std::u16string& description);
  void AddImageOptions(RGUIExportItem* item, const std::u16string& prefix, bool dropShadows,
                       bool clearBackground, bool notes, bool selectedOnly);
  void AddImageButtons(RGUIExportItem* item, int first);
  RGUIExportItem* AddCreateItem(int format, const char16_t* icon, const std::u16string& title,
                                const std::u16string& description, bool notes,
                                bool selectedOnly);
  // The save picker for a format's target.
  void AskForTarget(int resultId, const std::u16string& key, const std::u16string& filterPrefix,
                    const std::u16string& extension);
  // The steps every chosen target takes; false when it was refused.
  bool AcceptTarget(const char16_t* chosen, const std::u16string& extension);
  void PostToItems(int id);
  void RunPdfDispatch();
  void FinishNativeCopy();
  // 603's report (shared in share mode), or 604's when not saved.
  void ReportPdfSaved(bool saved);
  bool OnRasterCommand(int id);
  bool OnOutlineCommand(int id, const char16_t* text);
  bool OnRenderCommand(int id, void* data1);

  bool bShown = false;
  int64_t tOpenTime = 0;
  int iTargetMode = 0;
  bool bLeaveEditorAfterSharing = false;
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;
  float fContentWidth = 0;
  float fContentHeight = 0;
  RSprite sprBackdrop;
  RGUIButton* pBackButton = nullptr;
  RImg::RBitmap* pRenderedBitmap = nullptr;

  RTextOutlineWriter textWriter;
  RXmlOutlineWriter xmlWriter;
  ROpmlWriter opmlWriter;
  RHtmlWriter htmlWriter;
};
