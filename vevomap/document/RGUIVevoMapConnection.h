#pragma once
// RGUIVevoMapConnection (control type 39, element "VevoMapConnection"): one
// line of a map, lying directly on the editor's canvas like the nodes. A
// parent-to-child line is registered in its origin under the sub-node's
// index; a cross-link in its origin's cross-link maps and its target's
// incoming set. The line holds its style (shape, dash style, colour, width,
// end shapes) and an optional label, a multi-line edit text that is its
// only child; the label and the four path sprites are made on first use,
// so that the many lines that never show them stay small. The path, the
// drawing and the handles are the map editor's. Main thread, or a reading
// job inside the application lock.
#include <memory>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RUndoRedoObject.h"

class RGUIEditTextMultiline;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePathAdvance;
class RXMLTag;

class RGUIVevoMapConnection : public RGUIControl, public RUndoRedoObject {
 public:
  static constexpr int kType = 39;
  // The clamp of line widths that one line takes from another.
  static float ClampWidth(float width);

  explicit RGUIVevoMapConnection(bool bUseDPI);
  ~RGUIVevoMapConnection() override;
  RGUIVevoMapConnection(const RGUIVevoMapConnection&) = delete;
  RGUIVevoMapConnection& operator=(const RGUIVevoMapConnection&) = delete;

  // A new connection with the other's bUseDPI, copied with CopyFrom.
  static RGUIVevoMapConnection* CopyConstruct(const RGUIVevoMapConnection& other);
  // The factory's routines for type 39.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyConnection(RGUIControl& target, const RGUIControl& source);

  // The line style as a snapshot tag the caller owns, and back (true);
  // missing attributes take a visible, user-set, opaque black line's
  // defaults.
  virtual RXMLTag* StoreStyleSnapshot();
  virtual bool RestoreStyleSnapshot(const RXMLTag* tag);
  // The path handles while the line is selected for path editing.
  virtual void DrawPathHandles(RRectF& rect, float scale);

  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  // The map editor's path rebuild (the base control's until installed).
  void Update() override;
  // Element "VevoMapConnection" (RGUIVevoMapConnectionXml.cpp).
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void CopyFrom(const RGUIControl* other) override;
  void OnHistoryRelease() override;
  // Style, ends and path; not the cross-link flag, the user points or the
  // label. Self-assignment does nothing.
  void CopyFrom(const RGUIVevoMapConnection& other);

  void SetEditor(RGUIVevoMapEditor* editor);
  RGUIVevoMapEditor* GetEditor() const { return pEditor; }

  // The label, made on first use.
  RGUIEditTextMultiline* GetLabel();
  bool HasLabel() const { return pLabel != nullptr; }

  // ---- The map editor's operations on a line ----
  // Line type, end shapes, style, colour and width (clamped) of the other.
  void CopyStyle(const RGUIVevoMapConnection& other);
  void SetLineShapeForLayout(int layoutType, int direction);

  // ---- Members ----
  bool bIsCrossLink = false;
  RGUIVevoMapEditor* pEditor = nullptr;
  bool bConnectionVisible = true;
  bool bUserSet = false;
  std::vector<RPointF> pathPoints;
  RPointF ptUserAdjustedOrigin;
  RPointF ptUserAdjustedTarget;
  std::vector<RPointF> vecUserAdjustedMidPts;
  // Line, origin shape, target shape and selection outline.
  std::unique_ptr<RSpritePathAdvance> sprites[4];
  int32_t type = 0;
  int32_t style = 0;
  RColorRGBA cColor{0, 0, 0, 255};
  float fLineWidth = 4.0f;
  RGUIVevoMapNode* origin = nullptr;
  RGUIVevoMapNode* target = nullptr;
  int32_t epParent = 0;
  int32_t epChild = 0;
  int32_t eShapeOrigin = 0;
  int32_t eShapeTarget = 0;
  int32_t eLayoutType = 0;
  // The layout direction the line was last shaped for (editor state).
  int32_t eLayoutDirection = 0;

  // ---- Path working state (the map editor's; not stored) ----
  // ---- end of path working state ----

 private:
  RGUIEditTextMultiline* pLabel = nullptr;
};
