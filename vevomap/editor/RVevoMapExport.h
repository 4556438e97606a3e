#pragma once
// RVevoMapExport: the SVG and PDF twins of the map drawing (RVevoMapDrawing)
// for nodes, content items, lines and the canvas's render hook, in the
// screen's order with these differences: a node's shadow becomes the
// "url(#dropshadow)" filter on its frame or fill element (SVG only, with
// the export option "bDropShadowOption"); a node's notes become "title"
// tool tips on what its inside items and its notes button wrote (option
// "bIncludeNotesOption"); a line is written from its key points with its
// dash style rather than from its drawn strip. Only the controls' visible
// flags count. Main thread.
#include "gui/core/RGUIControl.h"
#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIVevoMapConnection;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapExport {
 public:
  RVevoMapExport() = delete;

  // Sets the output entries (nodeExportSvg, nodeExportPdf, the content
  // passes, connectionExportSvg, connectionExportPdf, editorRenderSvg,
  // editorRenderPdf).
  static void Install(RVevoMapEditorUi::Table& t);

  static void NodeSvg(RGUIVevoMapNode* node, RRectF& rect, float scale, RXMLTag* tag);
  static void NodePdf(RGUIVevoMapNode* node, RRectF& rect, float scale, RPdfImageCache* cache,
                      RPdfDoc* doc, RPdfPage* page);
  static void ChildSvgPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale, bool backdrop,
                           bool content, RXMLTag* tag);
  static void ChildPdfPass(RGUIVevoMapNodeChild* child, RRectF& rect, float scale, bool backdrop,
                           bool content, RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page);
  static void ConnectionSvg(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                            RXMLTag* tag);
  static void ConnectionPdf(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                            RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page);
  static void RenderSvg(RGUIVevoMapEditor* editor, int id, const RRectF& rect, float scale,
                        RXMLTag* tag);
  static void RenderPdf(RGUIVevoMapEditor* editor, int id, const RRectF& rect, float scale,
                        RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page);

  // The PDF dash of a line style at a scale (none for the solid styles):
  // each value max(1, v / scale), truncated to 16 bits. Answers the count.
  static int PdfDash(int style, float scale, uint16_t out[2]);
};
