#pragma once
// RVevoMapContentCommands: the map editor's content and selection commands
// 4001-4063: the selection and move notifications of nodes and content
// items, and the content tool bar's commands on the selected item: edit by
// kind, resize, crop, rotate, flip, replace image and audio, delete, the
// text clipboard, font, notes, lists and text box sizes. Reached through
// the editor's command slot after its entry checks; data1 is the command's
// text (const char16_t*, may be null), data2 its payload. Every stored
// control pointer is checked with IsControlAlive and its type before use;
// a command whose item is gone does nothing and answers true. Main thread;
// false for an id that is not of this group.
//
// Sources: RVevoMapContentCommands.cpp (dispatch, selection, edit, delete,
// text, font, notes, text box size), RVevoMapContentMedia.cpp (pictures,
// sound and lists with their undo steps).
class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNodeChild;

class RVevoMapContentCommands {
 public:
  RVevoMapContentCommands() = delete;

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);

  // A picture that failed to load, reported by the node (6065, one of the
  // two views a replacement records) or by the item (4027, its own view).
  // A failure of the old picture's record is ignored; the first failure of
  // the picked picture reverts exactly that replacement (the item shows
  // its old picture, the replacement's step leaves the history wherever it
  // stands) and shows "Failed to load the image" once; later reports of the
  // same replacement show nothing. True when the view belonged to the last
  // replacement (the caller shows nothing then), false for any other view.
  static bool OnReplacedImageFailed(RGUIVevoMapEditor* editor, RGUIControl* view);

  // ---- Media (RVevoMapContentMedia.cpp) ----
  static void ReplaceImage(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                           const char16_t* path);
  static void ReplaceAudio(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                           const char16_t* path);
  // 4016: data1 the crop (four floats: top, left, bottom, right), data2
  // the frame rectangle.
  static void FinishCrop(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child,
                         const void* crop, const void* frame);
  // 4060-4063.
  static void TurnImage(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child, int id);
  static void RecordListEdit(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child);
  // A new list whose editor was cancelled leaves the map with its
  // creation step, and nothing else is undone.
  static void DiscardNewList(RGUIVevoMapEditor* editor, RGUIVevoMapNodeChild* child);
};
