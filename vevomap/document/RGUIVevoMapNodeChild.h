#pragma once
// RGUIVevoMapNodeChild (control type 29, element "VevoMapNodeChild"): the
// wrapper around one piece of node content (text, image, audio, link,
// check box, list, table, alarm ...). The wrapper is a child of its node;
// the content control is the wrapper's only child (child 0). A wrapper
// without a child is invalid (the reader drops it). DetachFromNode takes the
// wrapper out of its node without deleting it, so that the undo history
// can put it back. Main thread, or a reading job inside the application
// lock.
#include <memory>
#include <string>

#include "gui/core/RGUIControl.h"
#include "vevomap/document/RSideRecord.h"
#include "vevomap/document/RUndoRedoObject.h"

class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RSpritePathAdvance;

class RGUIVevoMapNodeChild : public RGUIControl, public RUndoRedoObject {
 public:
  static constexpr int kType = 29;
  // The six notification ids of a text content: typed, editing began,
  // editing ended, selection changed, changed by one of the text's own
  // commands, caret or handle moved (the size id goes with the size
  // limits).
  static constexpr int32_t kTextIds[6] = {4038, 4041, 4042, 4040, 4039, 4043};
  // Gives an edit text six notification ids in that order and a receiver.
  static void SetTextNotifications(RGUIControl* editText, const int32_t (&ids)[6],
                                   RInput* receiver);

  RGUIVevoMapNodeChild(RGUIControl* content, RGUIVevoMapEditor* editor, bool bUseDPI);
  ~RGUIVevoMapNodeChild() override;

  // The factory's routines for type 29: an empty wrapper without editor.
  static RGUIControl* CreateForFactory(bool bUseDPI);
  static void CopyNodeChild(RGUIControl& target, const RGUIControl& source);

  // All parts of the item at once (an item inside its node).
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  // One pass over the item: its backdrop, its content, its selection
  // outline, as asked (a node draws the items outside it in two passes, so
  // that all their backdrops lie under all their contents).
  virtual void DrawPass(RRectF& rect, float scale, bool backdrop, bool content, bool selection);
  virtual void ExportSvgPass(RRectF& rect, float scale, bool backdrop, bool content,
                             RXMLTag* tag);
  virtual void ExportPdfPass(RRectF& rect, float scale, bool backdrop, bool content,
                             RPdfImageCache* pdfDocument, RPdfDoc* doc, RPdfPage* page);
  // The map editor's update (the base control's until installed).
  void Update() override;
  // The item ticks as the base control does (its content is not ticked).
  bool IsTickIdle() const override { return IsBaseTickIdle(); }
  // Attached outside its node, the wrapper is part of the node's rectangle
  // with attached controls: a move or resize outdates the node's layout
  // measurement.
  void OnLayoutInvalidated() override;
  // The wrapped control with the wrapper.
  void InvalidateAll(bool bRecurse) override;
  // The map editor's: the wrapper takes its content's fitted size.
  void FitToContent() override;
  // The map editor's command slot, input, long press and double click (the
  // base control's until installed).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;
  void OnHistoryRelease() override;
  // Element "VevoMapNodeChild" (RGUIVevoMapNodeChildXml.cpp).
  RXMLTag* SaveXml() override;
  void WriteXml(RXMLOut& out) override;
  // The element, begun and left open.
  void BeginWrapperXml(RXMLOut& out);
  bool LoadXml(RXMLTag* tag) override;

  RGUIControl* GetContent() const { return GetChild(0); }
  // Stores the editor; a text content reports to the wrapper.
  void SetEditor(RGUIVevoMapEditor* editor);
  RGUIVevoMapEditor* GetEditor() const { return pEditor; }
  // Ends the content's editing, remembers the node, leaves it.
  void DetachFromNode();
  RGUIVevoMapNode* GetDetachedFromNode() const;
  // An image content loads the picture from the file (upright, unmirrored);
  // other contents ignore it.
  void SetImageFile(const std::u16string& path);
  // An audio content loads the file (RGUIAudioPlayer::LoadAudioFile) and
  // answers its result; other contents answer false.
  bool SetAudioFile(const std::u16string& path);

  // ---- Content operations (RGUIVevoMapNodeContent.cpp) ----
  // The control type of the wrapped control; -1 when the item wraps none.
  int GetContentType() const;
  // An image content drops its picture and starts loading the file, copied
  // into the map's cache folder "Images"; the item hears 4026 when it is
  // loaded and 4027 when loading fails. Other contents ignore it.
  void ReplaceImage(const std::u16string& path);
  // ---- end of content operations ----

  RGUIVevoMapEditor* pEditor = nullptr;
  RRectF rLastRect;
  // What few wrappers hold, one side record made on the first write
  // (RSideRecord.h; read with ->, changed through Edit()): the selection
  // outline (made while highlighted), the node a removal took the wrapper
  // from (for its undo), and the content element of a type this program
  // cannot make, kept as read and written back unchanged (such a wrapper
  // has no child).
  struct Rare {
    std::unique_ptr<RSpritePathAdvance> outlineSprite;
    RGUIVevoMapNode* pDetachedFrom = nullptr;
    std::unique_ptr<RXMLTag> pUnreadContent;
  };
  RSideRecord<Rare> rare;
  // Made without its content (read from a file): the first update gives
  // the shadow, as the content asks.
  bool bShadowDue = false;
};
