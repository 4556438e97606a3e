#pragma once
// RVevoMapContentInsertion: content of every kind added to a node (title,
// body text, image, audio, hyperlink, check box, radio button, list, alarm,
// calendar event, table), placed inside the node or attached beside it and
// recorded as one undo step; new top-level nodes and new sub-nodes; the
// choice where a new body text goes. Each Add operation answers the new
// content control (not its wrapper), null when nothing was added. select
// highlights the new item, reports it to the editor and, for a text, starts
// typing into it. Main thread; failures are null results.
#include <cstdint>
#include <string>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIEditTextMultiline;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapNodeChild;

class RVevoMapContentInsertion {
 public:
  RVevoMapContentInsertion() = delete;

  // Sets createNode.
  static void Install(RVevoMapEditorUi::Table& t);

  // ---- Node operations ----
  static RGUIControl* SetTitle(RGUIVevoMapNode* node, const std::u16string& title, bool inside,
                               bool select);
  // A text box as a typed title (true) or body text is made, growing with
  // its text, not yet in a node.
  static RGUIEditTextMultiline* MakeTextBox(RGUIVevoMapEditor* editor, const std::u16string& text,
                                            bool title);
  static RGUIControl* AddBodyText(RGUIVevoMapNode* node, const std::u16string& text, bool inside,
                                  bool select);
  static RGUIControl* AddImageFromMapFolder(RGUIVevoMapNode* node, const std::u16string& path,
                                            bool inside, bool select);
  static RGUIControl* AddImageFromFile(RGUIVevoMapNode* node, const std::u16string& path,
                                       bool inside);
  static RGUIControl* AddAudio(RGUIVevoMapNode* node, const std::u16string& path, bool inside,
                               bool select);
  static RGUIControl* AddHyperlinkDialog(RGUIVevoMapNode* node, const std::u16string& label,
                                         const std::u16string& link, bool inside, bool select,
                                         bool showDialog);
  static RGUIControl* AddCheckBoxDialog(RGUIVevoMapNode* node, const std::u16string& label,
                                        bool inside, bool select, bool showDialog);
  static RGUIControl* AddRadioButtonDialog(RGUIVevoMapNode* node, const std::u16string& label,
                                           bool inside, bool select, bool showDialog);
  static RGUIControl* AddList(RGUIVevoMapNode* node, const std::u16string& title, bool inside,
                              bool select, bool openEditor);
  static RGUIControl* AddAlarm(RGUIVevoMapNode* node, const std::u16string& title, bool inside,
                               bool select);
  static RGUIControl* AddCalendarEvent(RGUIVevoMapNode* node, const std::u16string& eventId,
                                       const std::u16string& title, int64_t start, int64_t end,
                                       bool inside, bool select);
  static RGUIControl* AddTable(RGUIVevoMapNode* node, const std::u16string& header, bool inside,
                               bool select);
  static void PlaceNewContent(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, bool inside,
                              float minWidth, float maxWidth, float height, float outsideWidth,
                              float outsideHeight, bool animate);
  static void RecordContentCreated(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, int code);

  // ---- Editor operations ----
  // Null while a map loads.
  static RGUIVevoMapNode* CreateNode(RGUIVevoMapEditor* editor, const std::u16string& title,
                                     float x, float y, bool scrollTo);
  // parent null: a top-level node. index -1 appends.
  static RGUIVevoMapNode* CreateChildNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* parent,
                                          const std::u16string& title, bool withConnection,
                                          bool scrollTo, int index, bool record);
  // Answers 5005 (inside) or 5006 (outside) through the editor's command
  // slot, or offers the choice.
  static void ChooseBodyTextPlacement(RGUIVevoMapEditor* editor);
};
